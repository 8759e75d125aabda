/*
 * Tests for OfficeForms, which draw office forms onto a RecordingCanvas; each test reads back the
 * canvas's texts and lines and checks their positions in twips. The blank document is drawn only
 * on papers "1" and "0", and the canvas is left empty on the others. Slip titles map to option
 * numbers and back. The letterhead and the requisition must fit their paper.
 */
#include "extras/OfficeForms.h"

#include <gtest/gtest.h>

namespace {

// Shared letterhead text: shop name, address line, phone line.
const OfficeForms::Heading heading{"顺发五金交电", "地址：河西路88号", "电话：0371-5551234"};

// Y of every horizontal line that spans exactly x1 to x2; a line with any other span is left out.
QList<int> horizontalRules(const RecordingCanvas& c, int x1, int x2)
{
    QList<int> ys;
    for (const PrintOp& op : c.lines())
        if (op.y == op.y2 && op.x == x1 && op.x2 == x2)
            ys << op.y;
    return ys;
}

} // namespace

TEST(OfficeForms, BlankDocumentOnTheWideSheetsOnly)
{
    // One case per paper code: whether anything is drawn, the y of the title and of both signature
    // labels, and the y of each full-width rule.
    const struct
    {
        QString paper;
        bool drawn;
        int titleY, signY;
        QList<int> rules; // the top line, the grid's top, five ruled rows, the band's bottom
    } cases[] = {
        {"1", true, 900, 2700 + 1500, {1450, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600}},
        {"0", true, 1200, 3690 + 2000, {1900, 2000, 2390, 2790, 3190, 3590, 3990, 4390, 4790}},
        {"2", false, 0, 0, {}},
        {"3", false, 0, 0, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.paper.toStdString());
        RecordingCanvas c;
        EXPECT_EQ(OfficeForms::drawBlankDocument(c, k.paper, heading, "送 货 单 ", "货物当面点清"), k.drawn);
        // A paper the form is not drawn on must leave no operations at all on the canvas.
        if (!k.drawn) {
            EXPECT_TRUE(c.ops().isEmpty());
            continue;
        }
        EXPECT_EQ(c.findText("送 货 单 ")->y, k.titleY);
        EXPECT_EQ(c.findText("收款人：")->y, k.signY);
        EXPECT_EQ(c.findText("收货单位及经手人：")->y, k.signY);
        for (const char* label : {"编号: ", "客户名称: ", "日期: ", "合计金额（大写）：", "￥：", "说明: 货物当面点清"})
            EXPECT_TRUE(c.findText(label)) << label;
        // The same y can be ruled more than once, and drawing order is not part of the check, so
        // the ys are sorted and duplicates dropped before comparing.
        QList<int> rules = horizontalRules(c, 700, 11200);
        std::sort(rules.begin(), rules.end());
        rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
        EXPECT_EQ(rules, k.rules);
    }
}

TEST(OfficeForms, SlipTypesOfTheOptions)
{
    // Titles are compared with their exact spacing; option 2's title ends in a space.
    const QStringList types = {"销 售 单", "收  据", "送 货 单 ", "出 货 单", "退 货 单"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(OfficeForms::slipTypeOf(i), types.at(i));
        EXPECT_EQ(OfficeForms::optionOf(types.at(i)), i);
    }
    // The title without its trailing space still maps to option 2, and an unknown title maps to
    // -1.
    EXPECT_EQ(OfficeForms::optionOf("送 货 单"), 2);
    EXPECT_EQ(OfficeForms::optionOf("报 价 单"), -1);
}

TEST(OfficeForms, LetterheadAndRequisition)
{
    RecordingCanvas letter;
    OfficeForms::drawLetterhead(letter, heading);
    const auto name = letter.findText("顺发五金交电");
    ASSERT_TRUE(name);
    // Centred on the A4 sheet between margins of 700.
    EXPECT_EQ(name->x, (11906 - RecordingCanvas::fixedTextWidth(18, "顺发五金交电")) / 2);
    EXPECT_TRUE(letter.findText("电话：0371-5551234"));
    // Two rules run from 700 to 11206, 700 in from each edge of the 11906-wide sheet.
    EXPECT_EQ(horizontalRules(letter, 700, 11206).size(), 2);
    // A name as long as the notes screen takes prints smaller and stays on the sheet too.
    RecordingCanvas longLetter;
    // A 50-character name and a 60-character address; every text, measured at its own size, must
    // stay between 700 and 11206.
    OfficeForms::drawLetterhead(longLetter, {QString(50, QChar(u'顺')), "地址：" + QString(60, QChar(u'路')), "电话"});
    for (const PrintOp& t : longLetter.texts()) {
        EXPECT_GE(t.x, 700);
        EXPECT_LE(t.x + longLetter.textWidth(t.size, t.text), 11206) << t.text.toStdString();
    }
    EXPECT_TRUE(longLetter.findText(QString(50, QChar(u'顺'))));
    for (const PrintOp& l : longLetter.lines())
        EXPECT_LE(std::max(l.x, l.x2), OfficeForms::letterheadPaper().sizeTwips().width());

    RecordingCanvas form;
    OfficeForms::drawRequisition(form, "顺发五金交电");
    EXPECT_EQ(form.findText("顺发五金交电")->y, 100);
    EXPECT_TRUE(form.findText("办公用品申领单"));
    // Seven full-width rules from 800 to 11000; each label is size 16 and sits in one of two
    // columns, at x 1000 or x 6100.
    EXPECT_EQ(horizontalRules(form, 800, 11000), (QList<int>{1400, 2000, 2600, 3600, 5000, 5600, 7000}));
    for (const char* label : {"申请人", "申请日期", "部门", "部门负责人", "申领物品", "申领说明", "审批结果", "审批意见"}) {
        const auto at = form.findText(label);
        ASSERT_TRUE(at) << label;
        EXPECT_EQ(at->size, 16);
        EXPECT_TRUE(at->x == 1000 || at->x == 6100) << label;
    }
    // The paper must be at least as tall as the lowest rule at 7000.
    EXPECT_LE(7000, OfficeForms::requisitionPaper().sizeTwips().height());
}
