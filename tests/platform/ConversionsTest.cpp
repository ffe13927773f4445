// Text to integer and back: what converts, and what is refused.
#include <gtest/gtest.h>

#include "platform/Conversions.h"

namespace {

TEST(ConversionsTest, AcceptsSignedDecimalsWithLeadingBlanks)
{
    struct Case {
        const char* text;
        int value;
    };
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {{"5", 5},   {"  15", 15},        {"+5", 5},          {"-0", 0},
                          {"-7", -7}, {"007", 7},          {"2147483647", 2147483647},
                          {"-2147483648", -2147483647 - 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << c.text;
        // The default 42 is none of the expected values, so it cannot pass for a conversion.
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), 42), c.value) << c.text;
    }
}

TEST(ConversionsTest, RefusesEverythingElse)
{
    // A blank is refused behind the digits though accepted in front, and so are the first values
    // past either int limit.
    const char* const cases[] = {"",     " ",           "abc",         "2.5",  "5 ",         "+",
                                 "-",    "1e3",         "0x10",        "$F",   "2147483648", "-2147483649",
                                 "5a",   "\xef\xbc\x95" /* full-width 5 */,    "- 5", "<b>1</b>"};
    for (const char* text : cases) {
        EXPECT_THROW(StrToInt(QString::fromUtf8(text)), EConvertError) << text;
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(text), 42), 42) << text;
    }
    // Ten thousand nines must be caught as an overflow however long the text is, not wrapped into
    // some int.
    EXPECT_THROW(StrToInt(QString(10000, QLatin1Char('9'))), EConvertError);
}

TEST(ConversionsTest, WritesDecimalText)
{
    EXPECT_EQ(IntToStr(0), QStringLiteral("0"));
    EXPECT_EQ(IntToStr(-12), QStringLiteral("-12"));
    EXPECT_EQ(IntToStr(2147483647), QStringLiteral("2147483647"));
}

}  // namespace
