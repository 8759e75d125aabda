#include "common/ListPrint.h"

#include <algorithm>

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

// Notes that would run into each other on their shared line are cut short instead.
TEST(ListPrint, NotesNeverOverlap)
{
    ListSheet sheet;
    sheet.title = "对 帐 单";
    sheet.noteLeft = "查询对象： " + QString(40, QChar(u'钉'));
    sheet.noteCentre = "地址: " + QString(20, QChar(u'路'));
    sheet.noteRight = "查询类型： 商品按月份查询";
    RecordingCanvas canvas;
    ASSERT_TRUE(printCopies(canvas, 1, ListPrint::pagesLayout(sheet)));
    QList<PrintOp> notes;
    for (const PrintOp& t : canvas.texts())
        if (t.text.startsWith("查询") || t.text.startsWith("地址"))
            notes << t;
    ASSERT_EQ(notes.size(), 3);
    std::sort(notes.begin(), notes.end(), [](const PrintOp& a, const PrintOp& b) { return a.x < b.x; });
    for (int i = 0; i + 1 < notes.size(); ++i) {
        EXPECT_EQ(notes[i].y, notes[i + 1].y);
        EXPECT_LT(notes[i].x + canvas.textWidth(notes[i].size, notes[i].text), notes[i + 1].x)
            << notes[i].text.toStdString();
    }
    EXPECT_TRUE(notes[0].text.endsWith("…"));
    EXPECT_EQ(notes[2].text, sheet.noteRight);
}

// A company name of the 50 characters the notes screen allows, and a long address line,
// stay on the paper: smaller when they must, cut only past that.
TEST(ListPrint, LongHeadingsStayWithinThePaper)
{
    ListSheet sheet;
    sheet.company = QString(50, QChar(u'顺'));
    sheet.contact = "地址：" + QString(120, QChar(u'路'));
    sheet.title = "进 货 单";
    RecordingCanvas canvas;
    ASSERT_TRUE(printCopies(canvas, 1, ListPrint::pagesLayout(sheet)));
    for (const PrintOp& t : canvas.texts()) {
        EXPECT_GE(t.x, 700) << t.text.toStdString();
        EXPECT_LE(t.x + canvas.textWidth(t.size, t.text), 11906 - 700) << t.text.toStdString();
    }
    const QList<PrintOp> texts = canvas.texts();
    const auto company =
        std::find_if(texts.begin(), texts.end(), [](const PrintOp& t) { return t.text.startsWith(u'顺'); });
    ASSERT_NE(company, texts.end());
    EXPECT_EQ(company->text, sheet.company) << "shrunk, not cut";
}
