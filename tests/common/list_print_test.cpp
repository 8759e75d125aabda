#include "common/ListPrint.h"

#include <gtest/gtest.h>

TEST(ListPrint, ColumnsAlignAndCutTextsAndTheTotalIsOptional)
{
    ListSheet sheet;
    sheet.title = "客户欠款";
    sheet.columns = {{"客户", 1000}, {"欠款", 1000, true}};
    sheet.rows = {{"一个名字很长很长的客户", "12.50"}, {"短"}};
    RecordingCanvas canvas;
    ASSERT_TRUE(printCopies(canvas, ListPrint::pageCount(sheet), ListPrint::pagesLayout(sheet)));

    // 1000 twips less the padding hold four characters of size 9 and the ellipsis.
    EXPECT_TRUE(canvas.findText("一个名字…"));
    const auto amount = canvas.findText("12.50");
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->x + RecordingCanvas::fixedTextWidth(9, "12.50"), 700 + 2000 - 60);
    EXPECT_EQ(canvas.texts().size(), 1 + 2 + 4 + 1) << "title, headings, cells, page number; no total";
    EXPECT_TRUE(canvas.findText("第 1 页 共 1 页"));
}
