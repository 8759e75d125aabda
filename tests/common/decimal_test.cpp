/*
 * Checks Decimal, a signed number kept to six decimal places. The tests cover parsing, the text
 * forms, exact arithmetic and comparison, the rounding modes, the two desk rounding formulas,
 * clamping at the ends of the range, and reading SQL variants. Inputs are built with dec(), which
 * calls value() on the parse result, so an invalid literal throws instead of giving a number.
 * Parsing already rounds to six decimals, so extra digits in a literal are gone before the method
 * under test sees them.
 */
#include "DecimalPrinter.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QVariant>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// Parsing trims surrounding spaces and allows one sign directly before the digits. A point may
// have digits on only one side. Exponents, inner spaces and non-ASCII digits are refused.
// 9223372036854.775807 is the largest value that parses; one millionth more fails rather than
// clamping.
TEST(Decimal, ParseAcceptsPlainNumbersOnly)
{
    struct Case { const char* text; std::optional<const char*> value; };
    const Case cases[] = {
        {"7", "7"},
        {"  -2.50  ", "-2.5"},
        {"+3", "3"},
        {".5", "0.5"},
        {"5.", "5"},
        {"0.0000004", "0"},
        {"0.0000005", "0.000001"},   // 7th decimal rounds half away from zero
        {"-0.0000005", "-0.000001"},
        {"1.9999995", "2"},          // the carry reaches the integer digits
        {"9223372036854.775807", "9223372036854.775807"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
        {"1e5", std::nullopt},
        {"1 000", std::nullopt},
        {"- 5", std::nullopt},
        {"１２", std::nullopt},      // full-width digits are not digits here
        {"9223372036854.775808", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Decimal::parse(QString::fromUtf8(c.text));
        // ASSERT stops the case on a mismatch, so when parsed is set below, c.value is set too and
        // the dereference is never of an empty optional.
        ASSERT_EQ(parsed.has_value(), c.value.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->toString(), QString::fromUtf8(*c.value));
        }
    }
}

// toString drops trailing zeros and the sign of negative zero. toDisplayText gives the same digits
// with a space in front of any value that is not negative, so "-0" shows as " 0".
TEST(Decimal, TextForms)
{
    struct Case { const char* value; const char* plain; const char* display; };
    const Case cases[] = {
        {"7", "7", " 7"},
        {"-2", "-2", "-2"},
        {"0", "0", " 0"},
        {"-0", "0", " 0"},
        {"1.50", "1.5", " 1.5"},
        {"12.500", "12.5", " 12.5"},
        {"0.005", "0.005", " 0.005"},
        {"-0.5", "-0.5", "-0.5"},
        {"123456789.000001", "123456789.000001", " 123456789.000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(dec(c.value).toString(), QString::fromUtf8(c.plain));
        EXPECT_EQ(dec(c.value).toDisplayText(), QString::fromUtf8(c.display));
    }
}

// Division and multiplication round to six decimals half away from zero. 2/3 gives 0.666667 and
// -1/3 gives -0.333333. 0.000001 × 0.5 is 0.0000005, which goes to 0.000001, not 0.
TEST(Decimal, ArithmeticIsExact)
{
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_EQ(dec("0.3") - dec("0.1"), dec("0.2"));
    EXPECT_EQ(dec("1.1") * dec("1.1"), dec("1.21"));
    EXPECT_EQ(dec("-2.5") * dec("4"), dec("-10"));
    EXPECT_EQ(dec("10") / dec("4"), dec("2.5"));
    EXPECT_EQ(dec("-1") / dec("3"), dec("-0.333333"));
    EXPECT_EQ(dec("2") / dec("3"), dec("0.666667"));
    EXPECT_EQ(dec("0.000001") * dec("0.5"), dec("0.000001")); // half away from zero
    EXPECT_EQ(dec("-0.000001") * dec("0.5"), dec("-0.000001"));
    EXPECT_EQ(-dec("3.5"), dec("-3.5"));
    EXPECT_EQ(dec("-3.5").abs(), dec("3.5"));

    // A default Decimal is zero, and ten additions of 0.1 land exactly on 1.
    Decimal sum;
    for (int i = 0; i < 10; ++i)
        sum += dec("0.1");
    EXPECT_EQ(sum, Decimal::fromInt(1));
}

TEST(Decimal, ComparesNumerically)
{
    EXPECT_LT(dec("-10"), dec("-9.99"));
    EXPECT_LT(dec("9.99"), dec("10"));
    EXPECT_GT(dec("0.001"), Decimal());
    EXPECT_EQ(dec("2.50"), dec("2.5"));
    EXPECT_TRUE(dec("-0.000001").isNegative());
    EXPECT_FALSE(Decimal().isNegative());
    EXPECT_TRUE(dec("-0").isZero());
}

// The operator gives zero for a zero divisor, while divided() reports it as an empty optional.
TEST(Decimal, DivisionByZero)
{
    EXPECT_EQ(dec("5") / Decimal(), Decimal());
    EXPECT_FALSE(dec("5").divided(Decimal()).has_value());
    EXPECT_EQ(dec("5").divided(dec("2")), dec("2.5"));
}

// rounded() goes half away from zero, roundedHalfUp() goes half toward plus infinity (-2.675 gives
// -2.67), truncated() goes toward zero and floorTo() toward minus infinity. Asking for nine
// decimals acts as six. The parse already made 1.2345678 into 1.234568, so every mode returns
// that.
TEST(Decimal, RoundingDirections)
{
    struct Case { const char* value; int decimals; const char* away; const char* halfUp; const char* trunc; const char* floor; };
    const Case cases[] = {
        {"2.675", 2, "2.68", "2.68", "2.67", "2.67"},
        {"-2.675", 2, "-2.68", "-2.67", "-2.67", "-2.68"},
        {"2.674999", 2, "2.67", "2.67", "2.67", "2.67"},
        {"-0.0005", 3, "-0.001", "0", "0", "-0.001"},
        {"0.0049", 3, "0.005", "0.005", "0.004", "0.004"},
        {"-7.5", 0, "-8", "-7", "-7", "-8"},
        {"7.5", 0, "8", "8", "7", "7"},
        {"-7", 0, "-7", "-7", "-7", "-7"},
        {"1.2345678", 9, "1.234568", "1.234568", "1.234568", "1.234568"}, // clamped to 6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " to " << c.decimals);
        const Decimal v = dec(c.value);
        EXPECT_EQ(v.rounded(c.decimals), dec(c.away));
        EXPECT_EQ(v.roundedHalfUp(c.decimals), dec(c.halfUp));
        EXPECT_EQ(v.truncated(c.decimals), dec(c.trunc));
        EXPECT_EQ(v.floorTo(c.decimals), dec(c.floor));
    }
}

// Int(q × p × 1000 + 0.5) / 1000 and Int(price × discount × 100 + 0.5) / 1000.
TEST(Decimal, DeskRoundingRules)
{
    // lineAmount takes the floor of the exact product × 1000 + 0.5, then divides by 1000. For 1.5
    // × 2.333 = 3.4995: 3499.5 + 0.5 = 3500, giving 3.5. For -1 × 0.0005: -0.5 + 0.5 = 0, giving 0
    // where half away from zero would give -0.001.
    struct Case { const char* a; const char* b; const char* expected; };
    const Case amounts[] = {
        {"3", "0.3333", "1"},
        {"0.0049", "1", "0.005"},
        {"2", "1.0005", "2.001"},
        {"1", "0.000499", "0"},
        {"1", "0.0005", "0.001"},
        {"1.5", "2.333", "3.5"},          // 3.4995 goes up
        {"-1", "0.0005", "0"},            // Int() goes toward minus infinity
        {"-1", "0.0015", "-0.001"},
        {"0.333333", "0.0015", "0"},      // 0.0004999995: rounding the product first would give 0.001
        {"1000000", "1000000", "1000000000000"},
    };
    for (const auto& c : amounts) {
        SCOPED_TRACE(::testing::Message() << c.a << " x " << c.b);
        EXPECT_EQ(Decimal::lineAmount(dec(c.a), dec(c.b)), dec(c.expected));
    }

    // A discount of 10 leaves the price whole. For 9.99 at 8.5: 84.915 × 100 = 8491.5, plus 0.5
    // floors to 8492, giving 8.492.
    const Case discounts[] = {
        {"12.5", "10", "12.5"},
        {"12.5", "9", "11.25"},
        {"9.99", "8.5", "8.492"},      // 8.4915 goes up
        {"1", "0.05", "0.005"},
        {"0.333", "3.33", "0.111"},    // 0.1108889
    };
    for (const auto& c : discounts) {
        SCOPED_TRACE(::testing::Message() << c.a << " at " << c.b);
        EXPECT_EQ(Decimal::discountedPrice(dec(c.a), dec(c.b)), dec(c.expected));
    }
}

// The operators clamp results to max() or min(), while times() and plus() return an empty
// optional. 10^9 × 10^6 = 10^15 lies past the largest value, about 9.2 × 10^12.
TEST(Decimal, RangeSaturatesInsteadOfWrapping)
{
    const Decimal big = dec("1000000000"); // 10^9
    const Decimal price = dec("1000000");  // 10^6
    EXPECT_EQ(dec("1000000") * price, dec("1000000000000"));
    EXPECT_EQ(big * price, Decimal::max());
    EXPECT_EQ(-big * price, Decimal::min());
    EXPECT_FALSE(big.times(price).has_value());
    EXPECT_EQ(Decimal::max() + dec("1"), Decimal::max());
    EXPECT_FALSE(Decimal::max().plus(dec("0.000001")).has_value());
    EXPECT_EQ(Decimal::min() - dec("1"), Decimal::min());
    EXPECT_EQ(Decimal::min().abs(), Decimal::max());
    // fromInt takes whole units, so the qint64 maximum is far out of range and clamps.
    EXPECT_EQ(Decimal::fromInt(std::numeric_limits<qint64>::max()), Decimal::max());
    EXPECT_EQ(Decimal::max().rounded(0), Decimal::max());
    // 128-bit intermediates: large operands with a small result stay exact.
    EXPECT_EQ(dec("9000000000000") * dec("0.000001"), dec("9000000"));
    EXPECT_EQ(dec("9000000000000") / dec("3000000000000"), dec("3"));
}

// Empty variants, SQL NULL and NaN read as zero. A double reads through its shortest text, rounded
// to six decimals, so 2.675, which is not exact in binary, still reads as 2.675. Strings and byte
// arrays read their leading number, so "3件" gives 3.
TEST(Decimal, FromSqlValues)
{
    struct Case { QVariant value; const char* expected; };
    const Case cases[] = {
        {QVariant(), "0"},
        {QVariant(QMetaType::fromType<double>()), "0"},   // SQL NULL
        {QVariant(42), "42"},
        {QVariant(qlonglong(-7)), "-7"},
        {QVariant(0.1), "0.1"},
        {QVariant(0.1 + 0.2), "0.3"},   // 0.30000000000000004 rounds at 6 decimals
        {QVariant(2.675), "2.675"},
        {QVariant(-1234.5), "-1234.5"},
        {QVariant(1e300), "9223372036854.775807"},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), "0"},
        {QVariant(QStringLiteral(" 12.5")), "12.5"},
        {QVariant(QStringLiteral("")), "0"},
        {QVariant(QStringLiteral("3件")), "3"},
        {QVariant(QByteArray("8.25")), "8.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(Decimal::fromVariant(c.value), dec(c.expected));
    }
}

// A stored double reads as the number its shortest text names, with or without the text.
TEST(Decimal, DoublesReadAsTheirShortestText)
{
    // The fixed seed makes the 60,000 drawn values the same on every run.
    std::mt19937_64 draw(7);
    std::vector<double> values = {0.1, 0.3, 12.34, -2.5, 1234.5, 999999999.999999, 3422188874.4, 1e-7,
                                  0.0000005, 123.4567891, -0.0, 1e15, 0.1 + 0.2};
    for (int i = 0; i < 20000; ++i) {
        const qint64 millionths = qint64(draw() % 2'000'000'000'000'000ULL) - 1'000'000'000'000'000LL;
        values.push_back(double(millionths) / 1e6);                  // a whole number of millionths
        values.push_back(double(millionths % 100'000'000'000LL) / 1e6); // below the fast range's edge
        // A mantissa below 2^52 scaled by 2^0 to 2^-59 spans about 4.5 × 10^15, which is past the
        // range, down to fractions far below one millionth.
        values.push_back(std::ldexp(double(draw() % (1ULL << 52)), -int(draw() % 60))); // any double
    }
    for (const double d : values) {
        const Decimal viaText = Decimal::scan(QString::number(d, 'f', QLocale::FloatingPointShortest)).value;
        ASSERT_EQ(Decimal::fromVariant(QVariant(d)), viaText) << d;
    }
}
