// Integer conversions between text and 32-bit signed integers.
#pragma once

#include <QString>
#include <stdexcept>

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Accepts optional leading blanks, an optional sign and ASCII decimal digits, nothing after them,
// within the 32-bit signed range. Anything else throws EConvertError.
int StrToInt(const QString& s);
int StrToIntDef(const QString& s, int def);
QString IntToStr(int value);
