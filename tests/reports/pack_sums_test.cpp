// Lines sold and bought in packs: every screen that sums quantities over lines sums base
// units, listings show each line as it was entered, and amounts stay as stored.
#include "PgTestFolder.h"
#include "TempShop.h"
#include "XlsxReader.h"

#include "inventory/SalesAnalysis.h"
#include "purchasing/PurchaseQueries.h"
#include "reports/ExportTable.h"
#include "reports/SalesQuery.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Adds one sale line with quantity in the entered unit plus its factor; the tests count it as
// quantity times factor in base units, so 2 at 200 is 400.
void sale(const Database& db, const char* number, const char* customer, const char* product, const char* unit,
          const char* quantity, const char* factor, const char* price, const char* amount, const char* date)
{
    db.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, huansuan, danjia, jine, shijian) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {number, QString::fromUtf8(customer), QString::fromUtf8(product), QString::fromUtf8(unit), quantity, factor,
             price, amount, date})
        .finish();
}

// Purchase lines all share one date, and the supplier passed here is the name estimate() lists
// against its price.
void purchase(const Database& db, const char* number, const char* product, const char* unit, const char* quantity,
              const char* factor, const char* price, const char* amount, const char* supplier)
{
    db.exec("INSERT INTO jinhuo(b, pinming, danwei, shuliang, huansuan, danjia, jine, beizhu, shijian) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '2026-12-09')",
            {number, QString::fromUtf8(product), QString::fromUtf8(unit), quantity, factor, price, amount,
             QString::fromUtf8(supplier)})
        .finish();
}

// 螺丝 is kept by the piece (个) and sold also by the box of 200; 扳手 has no pack.
// Sold in the ten days to 2026-12-13: 50 个 + 2 箱 to 张三, 1 箱 to 李四, 1 箱 back from
// 张三, so 450 pieces; bought: 5 箱 at 30.00 (0.15 a piece) and 100 个 at 0.16.
class PackSumsTest : public ::testing::Test
{
public:
    // Static so the PostgreSQL test fills a server database with the same rows as the SQLite
    // fixture.
    static void fill(const Database& db)
    {
        db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('1', '1、五金')").finish();
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang) VALUES ('01010001', '螺丝', '个', 900), "
                "('01010002', '扳手', '把', 20)")
            .finish();
        // The box row takes the screw's id through a subquery on its code, so it matches whatever
        // id the insert above gave.
        db.exec("INSERT INTO baozhuang(spid, mingcheng, huansuan, tiaoma, xuhao) "
                "SELECT id, '箱', 200, '6900000000017', 1 FROM pinming WHERE bianma = '01010001'")
            .finish();
        // The screw's base-unit sum is 50 + 2 × 200 + 200 − 200 = 450, and its amount sum is 10 +
        // 72 + 38 − 36 = 84; the wrench sold 3 for 36.
        sale(db, "000001", "张三", "螺丝", "个", "50", "1", "0.2", "10", "2026-12-10");
        sale(db, "000001", "张三", "螺丝", "箱", "2", "200", "36", "72", "2026-12-10");
        sale(db, "000002", "李四", "螺丝", "箱", "1", "200", "38", "38", "2026-12-11");
        sale(db, "000002", "李四", "扳手", "把", "3", "1", "12", "36", "2026-12-11");
        sale(db, "000003", "张三", "螺丝", "箱", "-1", "200", "36", "-36", "2026-12-12");
        // By the piece this is 30 / 200 = 0.15 against 0.16, so the first supplier ranks cheaper.
        purchase(db, "1", "螺丝", "箱", "5", "200", "30", "150", "甲公司");
        purchase(db, "2", "螺丝", "个", "100", "1", "0.16", "16", "乙公司");
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        fill(shop.db);
    }

    // Flattens a ranking to one string, with cells joined by spaces and rows by ' / ', so a whole
    // ranking is compared at once.
    static QString joined(const SalesAnalysis::Ranking& r)
    {
        QStringList out;
        for (const QStringList& row : r.rows)
            out << row.join(QLatin1Char(' '));
        return out.join(QStringLiteral(" / "));
    }

    TempShop shop;
    // Declared after shop, so shop.db already exists when this is built; the fixed day makes the
    // ten-day window take in every sale above.
    SalesAnalysis analysis{shop.db, QDate(2026, 12, 13)};
};

} // namespace

TEST_F(PackSumsTest, AnalysisSumsBaseUnitsAndSaysSo)
{
    using S = SalesAnalysis::Sales;
    const struct
    {
        S which;
        const char* heading;
        const char* rows;
    } cases[] = {
        {S::QuantityLargest, "销售数量（按基本单位）", "螺丝 450 / 扳手 3"},
        {S::QuantitySmallest, "销售数量（按基本单位）", "扳手 3 / 螺丝 450"},
        {S::AmountLargest, "销售金额", "螺丝 84.00 / 扳手 36.00"},
        {S::AverageAgainstStock, "平均每天销售量（近10天，按基本单位）", "扳手 20 0.3 / 螺丝 900 45"},
    };
    for (const auto& c : cases) {
        const auto r = analysis.salesRanking(c.which, 10);
        EXPECT_EQ(r.valueHeading, QString::fromUtf8(c.heading)) << int(c.which);
        EXPECT_EQ(joined(r), QString::fromUtf8(c.rows)) << int(c.which);
    }

    // 450 over ten days against 900: twenty days; the cheapest supplier by the piece.
    const auto e = analysis.estimate("螺丝", 10);
    EXPECT_EQ(e.stock.toString(), "900");
    EXPECT_EQ(e.dailyAverage.toString(), "45");
    EXPECT_EQ(e.daysLeft.value_or(-1), 20);
    EXPECT_EQ(e.baseUnit, "个");
    // Supplier prices are per base unit, shown with three decimals: 30 for 200 pieces is 0.150.
    EXPECT_EQ(joined(e.suppliers), "螺丝 0.150 甲公司 / 螺丝 0.160 乙公司");
    EXPECT_EQ(analysis.estimate("扳手", 10).baseUnit, "") << "a product without packs shows its figures as before";
}

TEST_F(PackSumsTest, WithoutPacksTheHeadingsStayAsBefore)
{
    // With every pack row gone, the same sales read as plain quantities, so both headings lose
    // their base-unit note.
    shop.db.exec("DELETE FROM baozhuang").finish();
    EXPECT_EQ(analysis.salesRanking(SalesAnalysis::Sales::QuantityLargest, 10).valueHeading, "销售数量");
    EXPECT_EQ(analysis.salesRanking(SalesAnalysis::Sales::AverageAgainstStock, 10).valueHeading,
              "平均每天销售量（近10天）");
    EXPECT_EQ(analysis.estimate("螺丝", 10).baseUnit, "");
}

TEST_F(PackSumsTest, SalesListingsShowLinesAsEnteredAndAmountsAsStored)
{
    const SalesQuery query(shop.db, shop.session);
    // Type 35 lists one document's lines; grid columns 4 and 3 are quantity and unit, so the box
    // line reads 2 箱, not 400.
    const auto out = query.run(35, {}, "000001");
    QSqlQuery grid = shop.db.exec(out.grid.sql, out.grid.params);
    QStringList lines;
    while (grid.next())
        lines << grid.value(4).toString() + " " + grid.value(3).toString();
    EXPECT_EQ(lines, QStringList({"50 个", "2 箱"}));
    // Totals add stored amounts without any factor: the day's two lines give 10 + 72 = 82, and the
    // customer's return on its own day gives -36.
    EXPECT_EQ(query.total(11, "2026-12-10", {}).toString(), "82");
    EXPECT_EQ(query.total(31, "张三", "2026-12-12").toString(), "-36");

    // By customer and year this gives that customer's three lines, where mid(3, 3) takes unit,
    // quantity and price, and a total of 10 + 72 − 36 = 46.
    const ListSheet sheet = query.statement(33, "张三", "2026", "客户按年份查询");
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows[1].mid(3, 3), QStringList({"箱", "2", "36"}));
    EXPECT_EQ(sheet.rows[2].mid(3, 3), QStringList({"箱", "-1", "36"}));
    EXPECT_EQ(sheet.totalLine, "￥：46.00");

    ASSERT_TRUE(xlsxReaderAvailable());
    const QString path = shop.dir.filePath("sales.xlsx");
    QString error;
    ASSERT_TRUE(XlsxWriter::write(query.exportTable(33, "张三", "2026", false, {}), path, &error))
        << error.toStdString();
    const XlsxContents c = readXlsx(path);
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    // The export puts the three lines on sheet rows 6 to 8, so the box lines are rows 7 and 8 and
    // the total is on 3 + 7 = 10.
    EXPECT_EQ(c.text("D7"), "箱");
    EXPECT_EQ(c.number("E7"), 2);
    EXPECT_EQ(c.number("E8"), -1);
    EXPECT_EQ(c.text("A10"), "合计金额：46.00元");
}

TEST_F(PackSumsTest, PurchaseListingShowsBoxesAndTheTotalInMoney)
{
    PurchaseQueries queries(shop.db, shop.session);
    const auto out = queries.run(PurchaseQueries::ByDate, "2026-12-09");
    QStringList rows;
    for (const PurchaseRow& r : queries.rows(out.listing))
        rows << r.quantity.toString() + " " + r.unit + " " + r.price.toString();
    // Purchase rows keep the unit and price as entered, and the total is the stored amounts 150 +
    // 16 = 166.00.
    EXPECT_EQ(rows, QStringList({"5 箱 30", "100 个 0.16"}));
    EXPECT_EQ(out.total, "166.00");
}

// The same sums and price comparison in the server's SQL.
TEST(PackSumsOnPostgreSql, AnalysisSumsBaseUnits)
{
    PgTestFolder server(QStringLiteral("pack_sums"));
    NEED_PG_DATABASE(server);
    Database db;
    QString msg;
    ASSERT_TRUE(server.open(db, &msg)) << msg.toStdString();
    // Same rows as the SQLite fixture, so the expected 450, 45 and 0.15 are the figures worked out
    // there.
    PackSumsTest::fill(db);
    const SalesAnalysis analysis(db, QDate(2026, 12, 13));
    const auto ranking = analysis.salesRanking(SalesAnalysis::Sales::QuantityLargest, 10);
    ASSERT_EQ(ranking.values.size(), 2);
    EXPECT_EQ(ranking.values[0].toString(), "450");
    const auto e = analysis.estimate("螺丝", 10);
    EXPECT_EQ(e.dailyAverage.toString(), "45");
    EXPECT_EQ(e.baseUnit, "个");
    ASSERT_EQ(e.suppliers.values.size(), 2);
    // Compared as Decimal text, without the three-decimal display of the joined ranking.
    EXPECT_EQ(e.suppliers.values[0].toString(), "0.15");
    EXPECT_EQ(e.suppliers.rows[0].last(), "甲公司");
}
