/*
 * Checks the text helpers built on Decimal: pattern formatting with its money and price forms,
 * zero-padded document numbers and codes, and val(). val() reads the leading number of any text
 * and clamps when it is out of range.
 */
#include "DecimalPrinter.h"

#include "common/Formats.h"

#include <gtest/gtest.h>

// The count of 0s after the point sets the decimals, rounded half away from zero. A 0 before the
// point forces a digit and # does not, so 0.5 as "####.00" gives ".50". A value that rounds to
// zero loses its sign. A sign goes ahead of the padding: -3 as "0000" gives "-0003".
TEST(Formats, Patterns)
{
    struct Case { const char* value; const char* pattern; const char* expected; };
    const Case cases[] = {
        {"2.675", "####0.00", "2.68"},
        {"-2.675", "####0.00", "-2.68"},
        {"0", "####0.00", "0.00"},
        {"-25.5", "####0.00", "-25.50"},
        {"1234567.891", "####0.00", "1234567.89"},
        {"0.005", "####0.00", "0.01"},
        {"-0.004", "####0.00", "0.00"},   // no "-0.00"
        {"999.995", "####0.00", "1000.00"},
        {"2.0005", "####0.000", "2.001"},
        {"12", "####0.000", "12.000"},
        {"0.5", "###0.00", "0.50"},
        {"1234.5678", "###0.000", "1234.568"},
        {"0.5", "####.00", ".50"},
        {"7", "000000", "000007"},
        {"7.5", "000000", "000008"},
        {"-3", "0000", "-0003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " as " << c.pattern);
        EXPECT_EQ(formatPattern(dec(c.value), QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(formatMoney(dec("1234567.891")), QStringLiteral("1234567.89"));
    EXPECT_EQ(formatPrice(dec("3.14159")), QStringLiteral("3.142"));
}

TEST(Formats, DeskAmountShownAsMoney)
{
    // 0.0049 × 1 keeps three decimals as 0.005, and the money pattern then shows 0.01.
    EXPECT_EQ(formatMoney(Decimal::lineAmount(dec("0.0049"), dec("1"))), QStringLiteral("0.01"));
}

// Document numbers pad to six digits and codes to eight; longer numbers print whole.
TEST(Formats, NumbersWithLeadingZeros)
{
    EXPECT_EQ(formatDocNumber(1), QStringLiteral("000001"));
    EXPECT_EQ(formatDocNumber(0), QStringLiteral("000000"));
    EXPECT_EQ(formatDocNumber(999999), QStringLiteral("999999"));
    EXPECT_EQ(formatDocNumber(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(formatCode(10010001), QStringLiteral("10010001"));
    EXPECT_EQ(formatCode(1010001), QStringLiteral("01010001"));
    EXPECT_EQ(formatCode(123456789), QStringLiteral("123456789"));
}

// val() skips leading blanks, then reads one sign, digits and at most one point. It stops at the
// first other character, and text with no digits gives 0. The result rounds to six decimals, so
// 0.0049999 gives 0.005.
TEST(Formats, ValReadsTheLeadingNumber)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"  12.5abc", "12.5"},
        {"abc", "0"},
        {"", "0"},
        {"   ", "0"},
        {"-3", "-3"},
        {"+4", "4"},
        {"1.2.3", "1.2"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"5.", "5"},
        {"-", "0"},
        {".", "0"},
        {"\t 8", "8"},
        {" 7", "7"},          // the text written for stored quantities
        {"12 34", "12"},
        {"1e3", "1"},
        {"0.0049999", "0.005"},
        {"3件", "3"},
        {"￥5", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(val(QString::fromUtf8(c.text)), dec(c.expected));
    }
}

// valIsInRange is false only for a number too large; text with no number counts as in range.
TEST(Formats, ValOutOfRange)
{
    const QString huge = QStringLiteral("99999999999999999999999999999999999999999");
    EXPECT_EQ(val(huge), Decimal::max());
    EXPECT_EQ(val(u'-' + huge), Decimal::min());
    EXPECT_FALSE(valIsInRange(huge));
    EXPECT_FALSE(valIsInRange(QStringLiteral("9223372036854.775808")));
    EXPECT_TRUE(valIsInRange(QStringLiteral("9223372036854.775807")));
    EXPECT_TRUE(valIsInRange(QStringLiteral("12.5")));
    EXPECT_TRUE(valIsInRange(QStringLiteral("abc")));
}
