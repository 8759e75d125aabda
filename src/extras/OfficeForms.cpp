/*
 * Draws printed forms on a PrintCanvas, in the twip units that sizeTwips gives. There is a blank
 * sales slip for the two wide paper codes, an A4 letterhead, and an office requisition form. The
 * blank slip takes its vertical positions from a BlankGeometry table chosen by paper code, then
 * shifts everything below the item grid down by Rows row heights. Slip type texts and option
 * indices map both ways through one fixed list of five.
 */
#include "extras/OfficeForms.h"

#include "common/Session.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

QString tr(const char* text)
{
    // The strings are looked up under the "OfficeForms" translation context.
    return QCoreApplication::translate("OfficeForms", text);
}

int centred(const PrintCanvas& c, int left, int right, int size, const QString& text)
{
    // The text's left x, so that it sits centred between left and right, clamped at 0. With left
    // 800, right 11000 and a text 2000 wide, it gives 4900.
    return std::max(0, (right - left - c.textWidth(size, text)) / 2 + left);
}

// The wide slip sheets of the sales desk, where an empty document puts each thing.
struct BlankGeometry
{
    // These are the vertical positions only; the bottoms are for an empty grid and grow by Rows
    // rows when drawn.
    std::array<int, 4> headY; // unit name, address, phone, title
    int numberY, customerY, topLineY, headingY, gridTop, ruleY, rowStep;
    int leftBottom, innerBottom, rightBottom, totalY, bandTop, bandBottom, noteY, signY;
};

constexpr BlankGeometry Wide90{{100, 500, 700, 900}, 1000, 1200, 1450, 1550, 1500, 1800, 300,
                               1990, 1800, 1990, 1875, 1600, 2100, 2150, 2700};
constexpr BlankGeometry Wide140{{400, 800, 1000, 1200}, 1400, 1600, 1900, 2100, 2000, 2390, 400,
                                2390, 2390, 2350, 2540, 2000, 2790, 2990, 3690};

const BlankGeometry* blankGeometry(const QString& code)
{
    // An unknown paper code gives null, which hasBlankDocument and drawBlankDocument report as
    // false.
    if (code == u"1")
        return &Wide90;
    if (code == u"0")
        return &Wide140;
    return nullptr;
}

// The item rows drawn on a blank slip. For Wide90, the grid grows by 300 * 5 = 1500, so the total
// line moves from 1875 to 3375.
constexpr int Rows = 5;

} // namespace

namespace OfficeForms {

Heading Heading::of(const Session& s)
{
    return {s.PrintUnitName, s.PrintAddress, s.PrintPhone};
}

bool hasBlankDocument(const QString& paperCode)
{
    return blankGeometry(paperCode) != nullptr;
}

QStringList blankOptions()
{
    return {tr("发货单"), tr("收  据"), tr("送货单"), tr("出货单"), tr("退货单")};
}

QString slipTypeOf(int option)
{
    // The delivery note's type has always carried a trailing blank.
    const QString types[] = {tr("销 售 单"), tr("收  据"), tr("送 货 单 "), tr("出 货 单"), tr("退 货 单")};
    // Indices outside 0 to 4 give an empty string, which optionOf never matches for a real slip
    // type.
    return option >= 0 && option < 5 ? types[option] : QString();
}

int optionOf(const QString& slipType)
{
    // Both sides are trimmed, so a stored type with or without the delivery note's trailing blank
    // finds its option; a type not in the list gives -1.
    for (int i = 0; i < 5; ++i)
        if (slipTypeOf(i).trimmed() == slipType.trimmed())
            return i;
    return -1;
}

bool drawBlankDocument(PrintCanvas& c, const QString& paperCode, const Heading& h, const QString& title,
                       const QString& noteLine2)
{
    const BlankGeometry* g = blankGeometry(paperCode);
    if (!g)
        return false;
    // Address and phone are centred on the wider of the two, so both lines start at the same x.
    const int lineWidth = std::max(c.textWidth(10, h.address), c.textWidth(10, h.phone));
    // (10500 - w) / 2 + 700 centres the text between 700 and 11200, the grid's outer edges: a name
    // 3000 wide starts at 4450.
    c.printAt(std::max(0, (10500 - c.textWidth(16, h.unitName)) / 2 + 700), g->headY[0], 16, h.unitName);
    c.printAt(std::max(0, (10500 - lineWidth) / 2 + 700), g->headY[1], 10, h.address);
    c.printAt(std::max(0, (10500 - lineWidth) / 2 + 700), g->headY[2], 10, h.phone);
    c.printAt(std::max(0, (10500 - c.textWidth(15, title)) / 2 + 700), g->headY[3], 15, title);
    c.printAt(9200, g->numberY, 10, tr("编号: "));
    c.printAt(700, g->customerY, 11, tr("客户名称: "));
    c.printAt(9200, g->customerY, 10, tr("日期: "));
    c.line(700, g->topLineY, 11200, g->topLineY);
    const std::pair<int, const char*> headings[] = {{900, "商品编号"}, {3000, "品 名 及 规 格"}, {5455, "单 位"},
                                                    {6200, "数 量"},   {7150, "单 价"},         {8200, "金 额"},
                                                    {9600, "备 注"}};
    for (const auto& [x, text] : headings)
        c.printAt(x, g->headingY, 10, tr(text));
    const int grow = g->rowStep * Rows;
    c.line(700, g->gridTop, 11200, g->gridTop);
    c.line(700, g->gridTop, 700, g->leftBottom + grow);
    // The inner column rules stop at innerBottom while the outer ones stop at leftBottom and
    // rightBottom, which differ on Wide90 (1800 against 1990).
    for (int x : {1950, 5400, 6000, 6900, 7900, 9000})
        c.line(x, g->gridTop, x, g->innerBottom + grow);
    c.line(11200, g->gridTop, 11200, g->rightBottom + grow);
    // k runs from 0 to Rows inclusive, so Rows + 1 rules bound Rows rows.
    for (int k = 0; k <= Rows; ++k)
        c.line(700, g->ruleY + g->rowStep * k, 11200, g->ruleY + g->rowStep * k);
    c.printAt(800, g->totalY + grow, 10, tr("合计金额（大写）："));
    c.printAt(8700, g->totalY + grow, 10, tr("￥："));
    // The band's sides start at the fixed bandTop, but its bottom moves down with the grid.
    for (int x : {700, 11200})
        c.line(x, g->bandTop, x, g->bandBottom + grow);
    c.line(700, g->bandBottom + grow, 11200, g->bandBottom + grow);
    c.printAt(700, g->noteY + grow, 9, tr("说明: ") + noteLine2.trimmed());
    c.printAt(700, g->signY + grow, 10, tr("收款人："));
    c.printAt(5500, g->signY + grow, 10, tr("收货单位及经手人："));
    return true;
}

PaperFormat letterheadPaper()
{
    return {QStringLiteral("A4"), QSizeF(210, 297)};
}

void drawLetterhead(PrintCanvas& c, const Heading& h)
{
    // The same margin on both sides of the A4 sheet; a heading wider than that prints smaller.
    const int pageWidth = letterheadPaper().sizeTwips().width();
    // A 700 margin on each side of the sheet's width in twips.
    const int Left = 700, Right = pageWidth - 700;
    const auto centredLine = [&](int y, int size, const QString& text) {
        // The size and text that fitToWidth returns are used for both centring and printing, so a
        // shrunk heading is still centred.
        const FittedText shown = fitToWidth(c, text, Right - Left, size);
        c.printAt(centred(c, Left, Right, shown.size, shown.text), y, shown.size, shown.text);
    };
    centredLine(500, 18, h.unitName);
    centredLine(1000, 10, h.address);
    centredLine(1250, 10, h.phone);
    // Two rules 50 apart close the heading.
    c.line(Left, 1550, Right, 1550);
    c.line(Left, 1600, Right, 1600);
}

PaperFormat requisitionPaper()
{
    return *paperFormatFor(QStringLiteral("0"));
}

void drawRequisition(PrintCanvas& c, const QString& unitName)
{
    constexpr int Left = 800, Right = 11000, LabelEnd = 2900, SecondLabel = 5900, SecondField = 8000;
    // The unit name and title are centred between the form's frame edges, Left and Right.
    c.printAt(centred(c, Left, Right, 16, unitName), 100, 16, unitName);
    const QString title = tr("办公用品申领单");
    c.printAt(centred(c, Left, Right, 18, title), 700, 18, title);
    const int rules[] = {1400, 2000, 2600, 3600, 5000, 5600, 7000};
    for (int y : rules)
        c.line(Left, y, Right, y);
    // The outer frame and the label column run the full height, from the first rule to the last.
    c.line(Left, 1400, Left, 7000);
    c.line(Right, 1400, Right, 7000);
    c.line(LabelEnd, 1400, LabelEnd, 7000);
    // The first two rows hold two fields each.
    c.line(SecondLabel, 1400, SecondLabel, 2600);
    c.line(SecondField, 1400, SecondField, 2600);
    const struct
    {
        int x, y;
        const char* text;
    } labels[] = {{1000, 1500, "申请人"},   {6100, 1500, "申请日期"}, {1000, 2100, "部门"},
                  {6100, 2100, "部门负责人"}, {1000, 2700, "申领物品"}, {1000, 3700, "申领说明"},
                  {1000, 5100, "审批结果"}, {1000, 5700, "审批意见"}};
    // Every label prints at size 16 through the translation context.
    for (const auto& l : labels)
        c.printAt(l.x, l.y, 16, tr(l.text));
}

} // namespace OfficeForms
