#include "DecimalPrinter.h"

#include "common/Capitals.h"

#include <gtest/gtest.h>

TEST(Capitals, AmountsInCapitalNumerals)
{
    struct Case { const char* amount; const char* capitals; };
    const Case cases[] = {
        {"0", "零元零角零分"},
        {"0.05", "零元零角伍分"},
        {"8", "捌元零角零分"},
        {"10", "壹拾零元零角零分"},
        {"100.5", "壹佰零拾零元伍角零分"},
        {"305.004", "叁佰零拾伍元零角零分"},
        {"2.675", "贰元陆角捌分"},
        {"12345.67", "壹万贰仟叁佰肆拾伍元陆角柒分"},
        {"100000", "壹拾万零仟零佰零拾零元零角零分"},
        {"120000.3", "壹拾贰万零仟零佰零拾零元叁角零分"},
        {"999999.99", "玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"-25.5", "贰拾伍元伍角零分"},
        {"9.995", "壹拾零元零角零分"},       // rounding adds a digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(AmountToCapitals(dec(c.amount)), QString::fromUtf8(c.capitals));
    }
}

// A year's statement runs past a million: the 万 group grows to four digits and the 亿 group
// follows, written the same way (a zero last digit of a group folds into its 拾, as 100000
// does).
TEST(Capitals, LargeAmountsGroupUnderWanAndYi)
{
    struct Case { const char* amount; const char* capitals; };
    const Case cases[] = {
        {"1000000", "壹佰零拾万零仟零佰零拾零元零角零分"},
        {"-1000000", "壹佰零拾万零仟零佰零拾零元零角零分"},
        {"999999.995", "壹佰零拾万零仟零佰零拾零元零角零分"},
        {"1234567.89", "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {"1010000", "壹佰零拾壹万零仟零佰零拾零元零角零分"},
        {"10000000", "壹仟零佰零拾万零仟零佰零拾零元零角零分"},
        {"98765432.1", "玖仟捌佰柒拾陆万伍仟肆佰叁拾贰元壹角零分"},
        {"100000000", "壹亿零仟零佰零拾万零仟零佰零拾零元零角零分"},
        {"1200050000.05", "壹拾贰亿零仟零佰零拾伍万零仟零佰零拾零元零角伍分"},
        {"1000000000", "壹拾亿零仟零佰零拾万零仟零佰零拾零元零角零分"},
        {"999999999999.99", "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"999999999999.995", ""},
        {"9223372036854.775807", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(AmountToCapitals(dec(c.amount)), QString::fromUtf8(c.capitals));
    }
}

TEST(Capitals, FigureFormDropsTheSign)
{
    EXPECT_EQ(AmountFigureForm(dec("-25.5")), QStringLiteral("￥：25.50元"));
    EXPECT_EQ(AmountFigureForm(dec("1234.5")), QStringLiteral("￥：1234.50元"));
    EXPECT_EQ(AmountFigureForm(dec("2.675")), QStringLiteral("￥：2.68元"));
}
