/*
 * Tests the sales analysis with today fixed at 2026-12-13. It covers how long stock lasts at the
 * recent daily sales rate, how category entries map to code prefixes, how stock and sales rankings
 * order products, and which suppliers offered the lowest prices. SetUp seeds one category and four
 * products, with sales inside, before and after the period, so each expected figure can be worked
 * out by hand.
 */
#include "TempShop.h"

#include "datastore/ScratchTables.h"
#include "inventory/SalesAnalysis.h"
#include "masterdata/ProductCatalog.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class SalesAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('1', '1、五金')").finish();
        // Stock 35 with 14 sold in the period; stock as stored text "9" and "100" must
        // rank as numbers.
        product("01010001", "扳手", "35");
        product("01010002", "钳子", "9");
        product("01010003", "锤子", "100");
        product("10010001", "胶带", "500");
        // 扳手 sells 6 + 8 = 14 pieces within the last ten days.
        sale("扳手", "6", "75", "2026-12-05");
        sale("扳手", "8", "100", "2026-12-12");
        sale("扳手", "100", "1250", "2026-11-01"); // before the period
        sale("钳子", "9", "135", "2026-12-10");
        sale("锤子", "10", "20", "2026-12-04");
        sale("胶带", "2", "5", "2026-12-13");
        sale("胶带", "40", "100", "2027-01-13"); // dated after today
    }

    void product(const QString& code, const QString& name, const QString& stock)
    {
        shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang) VALUES (?, ?, ?)", {code, name, stock}).finish();
    }
    void sale(const QString& name, const QString& quantity, const QString& amount, const QString& date)
    {
        shop.db.exec("INSERT INTO songhuodan(pinming, shuliang, jine, shijian, bianhao) VALUES (?, ?, ?, ?, '000001')",
                     {name, quantity, amount, date})
            .finish();
    }
    static QStringList column(const SalesAnalysis::Ranking& r, int c)
    {
        QStringList out;
        for (const QStringList& row : r.rows)
            out << row.at(c);
        return out;
    }

    TempShop shop;
    // Today is fixed so that the ten-day and seven-day windows never move with the clock.
    SalesAnalysis analysis{shop.db, QDate(2026, 12, 13)};
};

} // namespace

TEST_F(SalesAnalysisTest, StockLastsAsLongAsTheDailyAverageSays)
{
    // Over ten days, 14 / 10 = 1.4 a day, and 35 × 10 / 14 = 25 days of stock.
    const auto sold = analysis.estimate("扳手", 10);
    EXPECT_EQ(sold.stock.toString(), "35");
    EXPECT_EQ(sold.dailyAverage.toString(), "1.4");
    ASSERT_TRUE(sold.daysLeft);
    EXPECT_EQ(*sold.daysLeft, 25);

    product("01010004", "螺丝", "50");
    // With no sales, the average is 0 and there is no estimate at all, rather than a division by
    // zero.
    const auto unsold = analysis.estimate("螺丝", 10);
    EXPECT_EQ(unsold.dailyAverage.toString(), "0");
    EXPECT_FALSE(unsold.daysLeft);

    // The days box divides: 14 over 7 days (2026-12-06 on) is only the 8 of the 12th.
    EXPECT_EQ(analysis.estimate("扳手", 7).dailyAverage.toString(), "1.142857");
    // 35 × 7 / 8 = 30.625, which truncates to 30.
    EXPECT_EQ(*analysis.estimate("扳手", 7).daysLeft, 30);

    // Stock × days ÷ sold, truncated once: an average rounded first loses a day.
    const struct
    {
        const char* stock;
        const char* sold;
        int days;
        qint64 left;
    } cases[] = {
        {"5", "5", 7, 7},     // 0.714286 a day would give 6
        {"10", "3", 7, 23},   // 23.33…
        {"1", "3", 1, 0},     // less than a day
        {"-4", "3", 10, -13}, // oversold: truncated toward zero, as Fix does
    };
    // Each case gets its own product and code so that earlier sales never mix in. Every sale is
    // dated today, which lies inside any window.
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("样品%1").arg(++n);
        product(QStringLiteral("0201000%1").arg(n), name, QString::fromLatin1(c.stock));
        sale(name, QString::fromLatin1(c.sold), "1", "2026-12-13");
        const auto e = analysis.estimate(name, c.days);
        ASSERT_TRUE(e.daysLeft) << c.stock << "/" << c.sold;
        EXPECT_EQ(*e.daysLeft, c.left) << c.stock << "/" << c.sold << " in " << c.days;
    }
}

TEST_F(SalesAnalysisTest, RankingsAreNumericAndCategoryOneIsZeroOne)
{
    const auto categories = analysis.categories();
    // The category is found by its entry text, which carries the number 1.
    const auto one = std::find_if(categories.begin(), categories.end(), [](const auto& c) { return c.entry == "1、五金"; });
    ASSERT_NE(one, categories.end());
    // The number 1 becomes the two-digit prefix 01, which matches product codes such as 01010001.
    EXPECT_EQ(one->prefix, "01");
    const auto names = [&](const ListQuery& list) {
        QStringList out;
        QSqlQuery q = ProductCatalog(shop.db).open(list);
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // 胶带, coded 10010001, falls outside prefix 01, and the three others come back in code order.
    EXPECT_EQ(names(SalesAnalysis::products(one->prefix)), QStringList({"扳手", "钳子", "锤子"}));
    // With no prefix, every product is listed.
    EXPECT_EQ(names(SalesAnalysis::products()).size(), 4);

    // An empty category gives no ranking at all.
    EXPECT_FALSE(analysis.stockRanking("", SalesAnalysis::Stock::Largest));
    EXPECT_EQ(SalesAnalysis::chooseCategoryText(), "     请选择商品类别    ");
    const auto most = analysis.stockRanking("01", SalesAnalysis::Stock::Largest);
    // Stock stored as text must rank by number: 100, 35, 9. A descending text sort would have put
    // "9" first.
    EXPECT_EQ(column(*most, 1), QStringList({"锤子", "扳手", "钳子"}));
    EXPECT_EQ(column(*analysis.stockRanking("01", SalesAnalysis::Stock::Smallest), 2), QStringList({"9", "35", "100"}));

    const struct
    {
        SalesAnalysis::Sales which;
        QStringList names;
        QStringList values;
    } cases[] = {
        {SalesAnalysis::Sales::QuantityLargest, {"扳手", "锤子", "钳子", "胶带"}, {"14", "10", "9", "2"}},
        {SalesAnalysis::Sales::QuantitySmallest, {"胶带", "钳子", "锤子", "扳手"}, {"2", "9", "10", "14"}},
        {SalesAnalysis::Sales::AmountLargest, {"扳手", "钳子", "锤子", "胶带"}, {"175.00", "135.00", "20.00", "5.00"}},
        {SalesAnalysis::Sales::AmountSmallest, {"胶带", "锤子", "钳子", "扳手"}, {"5.00", "20.00", "135.00", "175.00"}},
        {SalesAnalysis::Sales::AverageAgainstStock, {"扳手", "胶带", "钳子", "锤子"}, {"1.4", "0.2", "0.9", "1"}},
    };
    // Each ranking covers 10 days, so 扳手's November sale and 胶带's sale dated after today stay out.
    // That gives 扳手 a count of 14, and the average column is each count over 10.
    for (const auto& c : cases) {
        const auto r = analysis.salesRanking(c.which, 10);
        EXPECT_EQ(column(r, 0), c.names);
        // The figure is read from the last column, whatever the number of headings.
        EXPECT_EQ(column(r, r.headings.size() - 1), c.values);
        // values holds one entry for each displayed row.
        EXPECT_EQ(r.values.size(), r.rows.size());
    }
}

TEST(SalesAnalysisCaptions, SalesChoicesNameTheDays)
{
    // Captions name the day count, which is 10 when none is given.
    EXPECT_EQ(SalesAnalysis::salesChoices().first(), "近10日销售数量最大10名");
    EXPECT_EQ(SalesAnalysis::salesChoices(7).mid(0, 4),
              QStringList({"近7日销售数量最大10名", "近7日销售数量最小10名", "近7日销售金额最大10名", "近7日销售金额最小10名"}));
}

TEST_F(SalesAnalysisTest, ThreeCheapestSuppliersAndTheDeskLeftAlone)
{
    const struct
    {
        const char* supplier;
        const char* price;
    } deliveries[] = {{"甲厂", "9"}, {"乙厂", "7.5"}, {"丙厂", "8"}, {"丁厂", "12"}, {"乙厂", "8.2"}};
    for (const auto& d : deliveries)
        shop.db.exec("INSERT INTO jinhuo(pinming, danjia, beizhu) VALUES ('扳手', ?, ?)",
                     {QString::fromLatin1(d.price), QString::fromUtf8(d.supplier)})
            .finish();
    // A desk line goes into the scratch table so the test can check that ranking leaves it
    // untouched.
    ScratchTables::DeskLine line;
    line.pinming = "胶带";
    ScratchTables(shop.db).addDeskLine(line);

    // A return to a supplier and a voided delivery are no offers.
    shop.db.exec("INSERT INTO jinhuo(pinming, shuliang, danjia, beizhu) VALUES ('扳手', -2, 1, '退货给： 丁厂'), "
                 "('扳手', 0, 0, '说明：开错了')")
        .finish();
    // If they counted as offers, the return's price of 1 and the voided price of 0 would head the
    // list.
    const auto e = analysis.estimate("扳手", 10);
    // 乙厂 appears once, at its lower price of 7.5, and 丁厂 at 12 falls outside the cheapest three.
    EXPECT_EQ(column(e.suppliers, 2), QStringList({"乙厂", "丙厂", "甲厂"}));
    EXPECT_EQ(column(e.suppliers, 1), QStringList({"7.500", "8.000", "9.000"}));
    analysis.salesRanking(SalesAnalysis::Sales::QuantityLargest, 10);
    // The ranking's work leaves the single desk line in place.
    EXPECT_EQ(ScratchTables(shop.db).deskLines().size(), 1);
}
