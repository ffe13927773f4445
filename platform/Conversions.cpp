// Strict decimal parsing: a count or a speed the user typed either is an integer or is refused.
#include "platform/Conversions.h"

#include <cstdint>
#include <optional>

namespace {

// Reads a number digit by digit and reports failure as an empty optional, which StrToInt turns
// into an exception and StrToIntDef into the caller's default.
std::optional<int> Parse(const QString& s)
{
    int i = 0;
    const int n = s.size();
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // Catches empty text, blanks alone and a lone sign.
    if (i == n)
        return std::nullopt;
    // The negative side reaches one further: -2147483648 passes, 2147483648 is refused.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Checking after each digit keeps value below 21474836490, so long input cannot overflow
        // 64 bits.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

int StrToInt(const QString& s)
{
    const std::optional<int> v = Parse(s);
    if (!v)
        throw EConvertError("'" + s.toStdString() + "' is not a valid integer value");
    return *v;
}

int StrToIntDef(const QString& s, int def)
{
    return Parse(s).value_or(def);
}

QString IntToStr(int value)
{
    return QString::number(value);
}
