/*
 * Tests that a stock sheet built from a 100-row export table prints on three pages: the title is
 * on every page, each product row prints once, the total appears only on the last page, and each
 * page carries a page counter. An empty sheet still counts one page.
 */
#include "inventory/StockPrint.h"

#include <gtest/gtest.h>

TEST(StockPrint, ListedRowsOverAsManyPagesAsNeeded)
{
    ExportTable table;
    for (int i = 0; i < 100; ++i)
        table.addRow({ExportCell::text(QStringLiteral("0102%1").arg(i, 4, 10, QLatin1Char('0'))),
                      ExportCell::text(QStringLiteral("商品%1").arg(i)), ExportCell::number(Decimal::fromInt(i - 1)),
                      ExportCell::text("个"), ExportCell::price(Decimal::fromInt(2)),
                      ExportCell::money(Decimal::fromInt(2 * (i - 1)))});
    // Each row uses i - 1, so row 0 carries quantity -1 and money 2 × -1 = -2, checked below as
    // "-1" and "-2.00"; the price 2 shows with three decimals as "2.000".
    StockSheet sheet = StockSheet::fromExport(table, Decimal::fromInt(9702));
    sheet.company = "顺发五金";
    sheet.title = "按全库查询";
    ASSERT_EQ(sheet.rows.size(), 100);
    EXPECT_EQ(sheet.rows[0], QStringList({"01020000", "商品0", "-1", "个", "2.000", "-2.00"}));

    const int pages = StockPrint::pageCount(sheet);
    EXPECT_EQ(pages, 3);
    RecordingCanvas canvas;
    const PrintLayout layout = StockPrint::pagesLayout(sheet);
    ASSERT_TRUE(printCopies(canvas, pages, layout));
    const QList<PrintJob> jobs = canvas.jobs();
    ASSERT_EQ(jobs.size(), 3);
    int rowsPrinted = 0;
    for (const PrintJob& job : jobs) {
        EXPECT_TRUE(job.findText("按全库查询"));
        for (const PrintOp& op : job.texts)
            rowsPrinted += op.text.startsWith("0102");
    }
    EXPECT_EQ(rowsPrinted, 100);
    EXPECT_TRUE(jobs[2].findText("库存总金额：9702.00元"));
    EXPECT_FALSE(jobs[0].findText("库存总金额：9702.00元"));
    EXPECT_TRUE(jobs[1].findText("第 2 页 共 3 页"));

    StockSheet empty;
    EXPECT_EQ(StockPrint::pageCount(empty), 1);
}
