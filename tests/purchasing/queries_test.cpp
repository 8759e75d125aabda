/*
 * Tests purchase queries, supplier upkeep, product lookups for the line fields, purchase orders,
 * and the printing and export of query results, all on a shop from the PurchasingTest fixture.
 * QueryTest's SetUp commits a stock-in, a return and a back-dated stock-in on one shared document,
 * switching its mode between them. So every query runs against the same three numbered documents.
 * PurchaseQueries::run produces a listing, which PurchaseSheets turns into a sheet for
 * PurchasePrint paging or into an ExportTable for XlsxWriter.
 */
#include "PurchasingFixture.h"

#include "purchasing/PurchaseOrder.h"
#include "purchasing/PurchasePrint.h"
#include "purchasing/PurchaseProducts.h"
#include "purchasing/PurchaseQueries.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "purchasing/Suppliers.h"
#include "masterdata/ProductImages.h"

#include "XlsxReader.h"

#include <QDir>
#include <QImage>

// 5 received at 2.00 and 1 returned at 2.00 on one day (documents 000001, 000002), and an
// earlier delivery of another product from another supplier (000003).
class QueryTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        // This StockIn is reused for the third document: after switching back to Entry, its next
        // addLine starts a new document, which commits as 000003.
        StockIn in(shop.db, shop.session, document);
        ASSERT_TRUE(in.addLine(line("笔", "5", "2")).done);
        ASSERT_TRUE(in.commit().done);
        document.switchTo(PurchaseDocument::Mode::Return);
        ReturnToSupplier back(shop.db, shop.session, document);
        ASSERT_TRUE(back.addLine(line("笔", "1", "2")).done);
        ASSERT_TRUE(back.commit().done);
        document.switchTo(PurchaseDocument::Mode::Entry);
        // 3 at 1.5 from 乙公司 gives an amount of 4.50, dated before the other two.
        PurchaseLineInput older = line("纸", "3", "1.5", "乙公司");
        older.date = "2025-06-01";
        ASSERT_TRUE(in.addLine(older).done);
        ASSERT_TRUE(in.commit().done);
    }

    // "total / rows (pinming shuliang b)" of a query.
    QString run(int mode, const QString& condition, QString* notice = nullptr) const
    {
        // Writes the notice only when a pointer is given. The string always keeps the total part,
        // so a query with no rows reads " / ".
        PurchaseQueries queries(shop.db, shop.session);
        const auto out = queries.run(mode, condition);
        if (notice)
            *notice = out.notice.text;
        QStringList rows;
        for (const PurchaseRow& r : queries.rows(out.listing))
            rows << r.name + " " + r.quantity.toString() + " " + r.number;
        return out.total + " / " + rows.join(", ");
    }
};

TEST_F(QueryTest, SevenModes)
{
    // Date and product queries (1, 2) find both 笔 rows, 10 - 2 = 8.00, while the return queries
    // (4, 5, 6) keep only the -1 line. Supplier query 3 finds only the stock-in, and number query
    // 7 matches "3" to 000003.
    const struct
    {
        int mode;
        const char* condition;
        const char* result;
    } cases[] = {
        {1, "2025-06-30", "8.00 / 笔 5 000001, 笔 -1 000002"},
        {4, "2025-06-30", "-2.00 / 笔 -1 000002"},
        {2, "笔", "8.00 / 笔 5 000001, 笔 -1 000002"},
        {5, "笔", "-2.00 / 笔 -1 000002"},
        {3, "甲公司", "10.00 / 笔 5 000001"},
        {6, "甲公司", "-2.00 / 笔 -1 000002"},
        {3, "乙公司", "4.50 / 纸 3 000003"},
        {7, "000002", "-2.00 / 笔 -1 000002"},
        {7, "3", "4.50 / 纸 3 000003"},
        {2, "钢笔", " / "},
        {1, "2025-06-01", "4.50 / 纸 3 000003"},
    };
    for (const auto& c : cases) {
        QString notice;
        // No case gives a notice, not even the product query that finds no rows.
        EXPECT_EQ(run(c.mode, c.condition, &notice), QString::fromUtf8(c.result)) << c.mode << " " << c.condition;
        EXPECT_TRUE(notice.isEmpty()) << c.mode;
    }
}

TEST_F(QueryTest, MissingConditionsAndEmptyReturnQueries)
{
    // Blank conditions, with a space counting as blank, each get their own prompt, and only the
    // return queries report that nothing was found. No case yields a total.
    const struct
    {
        int mode;
        const char* condition;
        const char* notice;
    } cases[] = {
        {0, "x", "请在菜单中选择查询项目。"}, {1, "", "选择日期。"},     {2, " ", "请选择商品。"},
        {3, "", "请选择供货单位。"},          {4, "", "选择日期。"},     {5, "", "请选择商品名称。"},
        {6, "", "请选择供货单位。"},          {7, "", "请输入进货单号。"}, {4, "2025-06-01", "     没有查询记录！"},
        {5, "纸", "     没有查询记录！"},     {6, "乙公司", "     没有查询记录！"},
    };
    PurchaseQueries queries(shop.db, shop.session);
    for (const auto& c : cases) {
        const auto out = queries.run(c.mode, QString::fromUtf8(c.condition));
        EXPECT_EQ(out.notice.text, QString::fromUtf8(c.notice)) << c.mode;
        EXPECT_TRUE(out.total.isEmpty()) << c.mode;
    }

    // An operator's query is refused silently: not run, no listing and no notice.
    Session operatorSession = shop.session;
    operatorSession.AdminKey.clear();
    const auto none = PurchaseQueries(shop.db, operatorSession).run(1, "2025-06-30");
    EXPECT_FALSE(none.ran);
    EXPECT_TRUE(none.listing.isEmpty());
    EXPECT_TRUE(none.notice.isEmpty());
}

TEST_F(QueryTest, SupplierListsAndDeletion)
{
    Suppliers suppliers(shop.db, &shop.session);
    // The stock-in supplier list comes from stock-in rows only; the return row, whose remark names
    // 甲公司, adds nothing.
    EXPECT_EQ(suppliers.stockInSuppliers(), (QStringList{"乙公司", "甲公司"})) << "no return rows";
    EXPECT_EQ(suppliers.suppliersOf("笔"), QStringList{"甲公司"});
    EXPECT_EQ(suppliers.registered(), (QStringList{"乙公司", "甲公司"}));

    SupplierDetails d{"甲公司", "甲有限公司", "123", "张三", "某路1号", "中国银行", "老客户", "6222"};
    ASSERT_TRUE(suppliers.save(d).done);
    EXPECT_EQ(suppliers.details("甲公司")->zhanghao, "6222");
    // A supplier never committed gets its row instead of losing what was typed.
    ASSERT_TRUE(suppliers.save({"丙公司", "丙", "", "", "", "", "", ""}).done);
    EXPECT_EQ(suppliers.details("丙公司")->quanming, "丙");

    // Removing a supplier deletes its details and clears the name from its stock-in lines, so
    // query 3 finds nothing. The return keeps its remark text, which query 6 still matches.
    ASSERT_TRUE(suppliers.remove("甲公司").done);
    EXPECT_FALSE(suppliers.details("甲公司").has_value());
    EXPECT_EQ(suppliers.stockInSuppliers(), QStringList{"乙公司"});
    EXPECT_EQ(run(3, "甲公司"), " / ") << "its stock-in lines lost the name";
    EXPECT_EQ(run(6, "甲公司"), "-2.00 / 笔 -1 000002") << "its returns are still found";
    EXPECT_EQ(rowsOf("jinhuo", "beizhu"), (QStringList{"", "退货给： 甲公司", "乙公司"}));
}

TEST_F(QueryTest, SupplierDeletionIsOneTransaction)
{
    // The trigger aborts any update of jinhuo, which removal needs for clearing the supplier from
    // stock-in lines. So the whole removal must roll back, and the details stay.
    shop.db.exec("CREATE TRIGGER fail_jinhuo BEFORE UPDATE ON jinhuo BEGIN SELECT RAISE(ABORT, 'forced'); END")
        .finish();
    EXPECT_FALSE(Suppliers(shop.db, &shop.session).remove("甲公司").done);
    EXPECT_TRUE(Suppliers(shop.db).details("甲公司").has_value());
}

TEST_F(QueryTest, ProductFactsForTheLineFields)
{
    PurchaseProducts products(shop.db, shop.session);
    const auto pen = products.byName("笔");
    ASSERT_TRUE(pen);
    // The category is the code's first four digits, the stock of 4 is 5 received less 1 returned,
    // and the cost comes with three decimals.
    EXPECT_EQ(pen->code, "03050001");
    EXPECT_EQ(pen->category, "0305");
    EXPECT_EQ(pen->stock, "4");
    EXPECT_EQ(pen->cost, "2.000");
    EXPECT_FALSE(products.uniqueMatch("").has_value());
    EXPECT_EQ(products.uniqueMatch("纸")->name, "纸");
    addProduct("纸巾", "03050003", "0", "0");
    // uniqueMatch needs exactly one name containing the text. "%" is matched literally rather than
    // as a wildcard, and no product name holds it.
    EXPECT_FALSE(products.uniqueMatch("纸").has_value()) << "two names contain it";
    EXPECT_FALSE(products.uniqueMatch("%").has_value()) << "% matches itself";

    Session operatorSession = shop.session;
    operatorSession.AdminKey.clear();
    // With the admin key cleared, the cost comes back empty.
    EXPECT_EQ(PurchaseProducts(shop.db, operatorSession).byName("笔")->cost, QString())
        << "the average cost is for administrators";
    // Trims the ends and turns each inner run of whitespace into one space.
    EXPECT_EQ(PurchaseProducts::newProductName("  新\t商品\n "), "新 商品");
}

TEST_F(QueryTest, PurchaseOrderTouchesNoStock)
{
    document.switchTo(PurchaseDocument::Mode::Order);
    PurchaseOrder order(shop.db, document);
    // The order line has no supplier and is still accepted; its blank-field message, unlike the
    // stock-in one, does not ask for a supplier.
    PurchaseLineInput l = line("新订货", "2", "3");
    l.supplier.clear();
    EXPECT_EQ(order.addLine(line("新订货", "", "3")).notice.text, "商品名称规格、单位、数量、单价、金额不能空白！");
    ASSERT_TRUE(order.addLine(l).done);
    // The line reaches the scratch table with 2 × 3 = 6, but jinhuo keeps only its three setup
    // rows and no product is created.
    EXPECT_EQ(rowsOf("songhuodantmp", "pinming, shuliang, jine"), QStringList{"新订货|2|6"});
    EXPECT_EQ(rowsOf("jinhuo", "b").size(), 3);
    EXPECT_EQ(stockOf("新订货"), "missing");

    // The sheet is requested with number 000004, yet an order prints no number.
    const PurchaseSheet sheet = PurchaseSheets(shop.db, shop.session).forDocument(
        PurchaseDocument::Mode::Order, "000004", "2025-06-30");
    RecordingCanvas canvas;
    printCopies(canvas, PurchasePrint::pageCount(sheet), PurchasePrint::pagesLayout(sheet));
    EXPECT_TRUE(canvas.findText("采 购 单"));
    EXPECT_TRUE(canvas.findText("新订货"));
    EXPECT_TRUE(canvas.findText("合计金额：6.00元"));
    EXPECT_FALSE(canvas.findText("单号：000004")) << "an order has no purchase number";
}

TEST_F(QueryTest, PrintedQueryListsEveryRowOverPages)
{
    // 60 one-unit lines at 1.00 under number 000009, inserted straight into jinhuo so that the
    // result needs more than one page.
    for (int i = 0; i < 60; ++i)
        shop.db.exec("INSERT INTO jinhuo(bianma, pinming, shuliang, danjia, jine, beizhu, shijian, b) "
                     "VALUES ('03050009', ?, 1, 1, 1, '丁', '2025-05-05', '000009')",
                     {QString("货%1").arg(i)})
            .finish();
    PurchaseQueries queries(shop.db, shop.session);
    const auto out = queries.run(PurchaseQueries::ByNumber, "000009");
    const PurchaseSheet sheet = PurchaseSheets(shop.db, shop.session).forQuery(PurchaseQueries::ByNumber, out.listing, {});
    ASSERT_EQ(sheet.rows.size(), 60);
    const int pages = PurchasePrint::pageCount(sheet);
    EXPECT_EQ(pages, 2);
    // The recording canvas gives each printed page as a job and every drawn text with its position
    // and size, which the page and width checks read.
    RecordingCanvas canvas;
    printCopies(canvas, pages, PurchasePrint::pagesLayout(sheet));
    const auto jobs = canvas.jobs();
    ASSERT_EQ(jobs.size(), 2);
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(canvas.findText(QString("货%1").arg(i))) << i;
    EXPECT_TRUE(jobs[0].findText("进货查询"));
    EXPECT_TRUE(jobs[0].findText("单号：000009"));
    // The 60.00 total prints only on the last page, next to the page-count footer.
    EXPECT_FALSE(jobs[0].findText("合计金额：60.00元"));
    EXPECT_TRUE(jobs[1].findText("合计金额：60.00元"));
    EXPECT_TRUE(jobs[1].findText("第 2 页 共 2 页"));
    // Nothing drawn past the page's printable width.
    for (const PrintOp& t : canvas.texts())
        EXPECT_LE(t.x + RecordingCanvas::fixedTextWidth(t.size, t.text), 11906 - 600) << t.text.toStdString();
}

TEST_F(QueryTest, ExportOfAQueryWithPicturesAtColumnJ)
{
    // Asserted rather than skipped: a missing reader fails this test.
    ASSERT_TRUE(xlsxReaderAvailable());
    ASSERT_TRUE(shop.addPicture("笔", {40, 30}, Qt::blue));
    shop.session.PrintUnitName = "顺发五金";

    PurchaseQueries queries(shop.db, shop.session);
    const auto out = queries.run(PurchaseQueries::ByProduct, "笔");
    PurchaseSheets sheets(shop.db, shop.session);
    const ExportTable table =
        sheets.exportTable(sheets.forQuery(PurchaseQueries::ByProduct, out.listing, {}), true, shop.folder->imageDir());
    const QString path = shop.dir.filePath("out.xlsx");
    QString error;
    ASSERT_TRUE(XlsxWriter::write(table, path, &error)) << error.toStdString();
    const XlsxContents x = readXlsx(path);
    ASSERT_TRUE(x.ok) << x.error.toStdString();
    EXPECT_EQ(x.text("A1"), "顺发五金");
    EXPECT_EQ(x.text("A5"), "商品编号");
    EXPECT_EQ(x.text("H5"), "时间");
    EXPECT_EQ(x.text("A6"), "03050001");
    // A number cell would drop the leading zero of 03050001.
    EXPECT_TRUE(x.isText("A6")) << "the code keeps its leading zero";
    EXPECT_EQ(x.number("D7"), -1);
    EXPECT_EQ(x.number("F6"), 10);
    EXPECT_EQ(x.text("G7"), "退货给： 甲公司");
    EXPECT_EQ(x.text("A9"), "合计金额：8.00元");
    // The picture of 笔 sits beside each of its two rows, in column J of rows 6 and 7.
    EXPECT_EQ(x.pictureCells(), (QStringList{"J6", "J7"}));
}
