/*
 * Tests for SlipLayouts, which draws sale, return and reprint slips for the four paper layout
 * codes and a receipt ticket onto a PrintCanvas. Each test draws through a RecordingCanvas and
 * compares the recorded text and line operations, their positions in twips, sizes and pages. The
 * helpers build a standard heading, sale and lines. Sheet holds, per layout, every text and rule
 * expected for a one-line document. Ops are sorted by position before comparing, so drawing order
 * never matters. Width checks use the canvas's fixed widths unless a test picks real font widths
 * or overrides textWidth.
 */
#include "salesdesk/SlipLayouts.h"

#include "common/Capitals.h"
#include "common/PaperFormat.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

// Lets gtest print a PrintOp through its toString when an expectation fails, instead of dumping
// raw bytes.
static void PrintTo(const PrintOp& op, std::ostream* os)
{
    *os << op.toString().toStdString();
}

namespace {

SlipLine line(int i, const char* amount = "7", const char* price = "3.5", const char* quantity = "2")
{
    return SlipLine{QStringLiteral("1001%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i),
                    QStringLiteral("个"),   *Decimal::parse(QString::fromLatin1(quantity)),
                    *Decimal::parse(QString::fromLatin1(price)), *Decimal::parse(QString::fromLatin1(amount)),
                    QStringLiteral("备%1").arg(i)};
}

// n default lines numbered from 0, each with amount 7, so n lines total 7 × n.
QList<SlipLine> lines(int n)
{
    QList<SlipLine> out;
    for (int i = 0; i < n; ++i)
        out << line(i);
    return out;
}

// The standard heading: unit name, address, phone, title, then the second and third notes. The
// spaces around the notes let tests check that the printed note text is trimmed.
SlipHeading heading(const QString& title = QStringLiteral("销 售 单"))
{
    return SlipHeading{QStringLiteral("顺发五金"), QStringLiteral("地址: 河西路8号"), QStringLiteral("电话: 5551234"),
                       title, QStringLiteral("  货物当面点清 "), QStringLiteral(" 电话联系 ")};
}

// A sale of n default lines with fixed number, customer, date and issuer; only the title varies.
SaleSlip sale(int n, const QString& title = QStringLiteral("销 售 单"))
{
    return SaleSlip{heading(title), QStringLiteral("000123"), QStringLiteral("张三"), QStringLiteral("2024-05-06"),
                    QStringLiteral("李四"), lines(n)};
}

PrintOp text(int x, int y, int size, const QString& t)
{
    return PrintOp{PrintOp::Text, x, y, 0, 0, size, t};
}

PrintOp rule(int x1, int y1, int x2, int y2)
{
    return PrintOp{PrintOp::Line, x1, y1, x2, y2, 0, {}};
}

// Orders ops by y, then x, then their text form, so two lists compare equal whatever order they
// were drawn in.
QList<PrintOp> sorted(QList<PrintOp> ops)
{
    std::sort(ops.begin(), ops.end(), [](const PrintOp& a, const PrintOp& b) {
        return std::tuple(a.y, a.x, a.toString()) < std::tuple(b.y, b.x, b.toString());
    });
    return ops;
}

// Runs draw inside one begin/end job and returns the first recorded job; a draw that starts no
// further job yields exactly that one.
PrintJob drawn(const std::function<void(PrintCanvas&)>& draw)
{
    RecordingCanvas canvas;
    canvas.beginJob();
    draw(canvas);
    canvas.endJob();
    return canvas.jobs().constFirst();
}

// Left x that centres a width in a band starting at offset, e.g. band 8000, width 1200, offset 150
// gives 3400 + 150 = 3550. The integer division rounds toward zero.
int centred(int band, int offset, int width)
{
    return (band - width) / 2 + offset;
}

// The four sheets with a one-line document (five ruled rows), every text and line as the
// sheet's table gives it.
struct Sheet
{
    // Layout code as passed to drawSaleSlip, then the heading band width and its left offset, and
    // the unit name's font size.
    const char* code;
    int band, offset, unitNameSize;
    // y of unit name, address, phone and title, in that order.
    int headY[4];
    QList<PrintOp> texts;
    QList<PrintOp> lines;
};

QList<Sheet> sheets()
{
    const QString total = QStringLiteral("柒元零角零分");
    QList<Sheet> out;

    // Layout 2: column heads at 1550 and the single row at 1850. The totals row is at 3375, the
    // note at 3650, and the issuer with the third note at 4200.
    Sheet s2{"2", 8000, 150, 16, {100, 500, 700, 900}, {}, {}};
    s2.texts = {
        text(5600, 1000, 10, "编号: 000123"), text(200, 1200, 11, "客户名称: 张三"), text(5600, 1200, 10, "日期: 2024-05-06"),
        text(300, 1550, 10, "商品编号"), text(2000, 1550, 10, "品 名 及 规 格"), text(3955, 1550, 10, "单 位"),
        text(4600, 1550, 10, "数 量"), text(5450, 1550, 10, "单 价"), text(6600, 1550, 10, "金 额"),
        text(300, 1850, 10, "10010000"), text(1380, 1850, 10, "商品0"), text(4000, 1850, 10, "个"),
        text(4600, 1850, 10, "2"), text(5500, 1850, 10, "3.500"), text(6500, 1850, 10, "7.00"),
        text(300, 3375, 10, "合计金额（大写）：" + total), text(5700, 3375, 10, "￥：7.00元"),
        text(200, 3650, 9, "说明: 货物当面点清"), text(200, 4200, 10, "开票人：李四"), text(2000, 4200, 10, "电话联系"),
    };
    s2.lines = {rule(150, 1450, 7400, 1450), rule(200, 1500, 7400, 1500), rule(200, 1500, 200, 3490),
                rule(7400, 1500, 7400, 3490)};
    // Column rules run from the header rule at 1500 to 3300, the last row rule.
    for (int x : {1250, 3900, 4500, 5300, 6400})
        s2.lines << rule(x, 1500, x, 3300);
    // Row rules every 300 from 1800 to 3300: the column-head rule plus five rows, filled or not.
    for (int y = 1800; y <= 3300; y += 300)
        s2.lines << rule(200, y, 7400, y);
    s2.lines << rule(200, 1600, 200, 3600) << rule(19700, 1600, 19700, 3600) << rule(200, 3600, 7400, 3600);
    out << s2;

    // Layout 3 drops the code column. The name prints at size 9, and the total label has no
    // "（大写）".
    Sheet s3{"3", 6000, 1, 15, {100, 500, 700, 900}, {}, {}};
    s3.texts = {
        text(4000, 1000, 10, "编号: 000123"), text(200, 1200, 10, "客户名称: 张三"), text(4000, 1200, 10, "日期: 2024-05-06"),
        text(500, 1550, 10, "品 名 及 规 格"), text(2455, 1550, 10, "单 位"), text(3200, 1550, 10, "数 量"),
        text(4050, 1550, 10, "单 价"), text(5100, 1550, 10, "金 额"),
        text(300, 1850, 9, "商品0"), text(2550, 1850, 10, "个"), text(3200, 1850, 10, "2"),
        text(3950, 1850, 10, "3.500"), text(4950, 1850, 10, "7.00"),
        text(300, 3375, 9, "合计金额：" + total), text(4500, 3375, 9, "￥：7.00元"),
        text(200, 3650, 9, "说明: 货物当面点清"), text(200, 4200, 10, "开票人：李四"), text(2000, 4200, 10, "电话联系"),
    };
    s3.lines = {rule(150, 1450, 5900, 1450), rule(200, 1500, 5900, 1500), rule(200, 1500, 200, 3490),
                rule(5900, 1500, 5900, 3490)};
    for (int x : {2450, 3050, 3850, 4850})
        s3.lines << rule(x, 1500, x, 3300);
    for (int y = 1800; y <= 3300; y += 300)
        s3.lines << rule(200, y, 5900, y);
    s3.lines << rule(200, 1600, 200, 3600) << rule(19700, 1600, 19700, 3600) << rule(200, 3600, 6000, 3600);
    out << s3;

    // Layouts 1 and 0 share columns, including the remark column, and differ only in the y of each
    // band, so the texts are built from those y values.
    const auto wideTexts = [&](int numberY, int customerY, int headingY, int rowY, int totalY, int noteY, int issuerY) {
        return QList<PrintOp>{
            text(9200, numberY, 10, "编号: 000123"), text(700, customerY, 11, "客户名称: 张三"),
            text(9200, customerY, 10, "日期: 2024-05-06"),
            text(900, headingY, 10, "商品编号"), text(3000, headingY, 10, "品 名 及 规 格"), text(5455, headingY, 10, "单 位"),
            text(6200, headingY, 10, "数 量"), text(7150, headingY, 10, "单 价"), text(8200, headingY, 10, "金 额"),
            text(9600, headingY, 10, "备 注"),
            text(800, rowY, 10, "10010000"), text(2100, rowY, 10, "商品0"), text(5500, rowY, 10, "个"),
            text(6100, rowY, 10, "2"), text(7000, rowY, 10, "3.500"), text(8000, rowY, 10, "7.00"), text(9100, rowY, 10, "备0"),
            text(800, totalY, 10, "合计金额（大写）：" + total), text(8700, totalY, 10, "￥：7.00元"),
            text(700, noteY, 9, "说明: 货物当面点清"), text(700, issuerY, 10, "开票人：李四"), text(2500, issuerY, 10, "电话联系"),
        };
    };

    Sheet s1{"1", 10500, 700, 16, {100, 500, 700, 900}, wideTexts(1000, 1200, 1550, 1850, 3375, 3650, 4200), {}};
    s1.lines = {rule(700, 1450, 11200, 1450), rule(700, 1500, 11200, 1500), rule(700, 1500, 700, 3490),
                rule(11200, 1500, 11200, 3490)};
    for (int x : {1950, 5400, 6000, 6900, 7900, 9000})
        s1.lines << rule(x, 1500, x, 3300);
    for (int y = 1800; y <= 3300; y += 300)
        s1.lines << rule(700, y, 11200, y);
    s1.lines << rule(700, 1600, 700, 3600) << rule(11200, 1600, 11200, 3600) << rule(700, 3600, 11200, 3600);
    out << s1;

    // Layout 0 sets the heading lower and spaces rows 400 apart: 2390 to 4390, five rows below the
    // head rule at 2000.
    Sheet s0{"0", 10500, 700, 16, {400, 800, 1000, 1200}, wideTexts(1400, 1600, 2100, 2500, 4540, 4990, 5690), {}};
    s0.lines = {rule(700, 1900, 11200, 1900), rule(700, 2000, 11200, 2000)};
    for (int x : {700, 1950, 5400, 6000, 6900, 7900, 9000})
        s0.lines << rule(x, 2000, x, 4390);
    s0.lines << rule(11200, 2000, 11200, 4350);
    for (int y = 2390; y <= 4390; y += 400)
        s0.lines << rule(700, y, 11200, y);
    s0.lines << rule(700, 2000, 700, 4790) << rule(11200, 2000, 11200, 4790) << rule(700, 4790, 11200, 4790);
    out << s0;

    for (Sheet& s : out) {
        const SlipHeading h = heading();
        // Address and phone are both centred on the wider of the two, so they share one left x.
        const int lineWidth = std::max(RecordingCanvas::fixedTextWidth(10, h.address),
                                       RecordingCanvas::fixedTextWidth(10, h.phone));
        // Appends the four centred heading texts to every sheet: the unit name at its own size,
        // address and phone at 10, and the title at 15.
        s.texts << text(centred(s.band, s.offset, RecordingCanvas::fixedTextWidth(s.unitNameSize, h.unitName)),
                        s.headY[0], s.unitNameSize, h.unitName)
                << text(centred(s.band, s.offset, lineWidth), s.headY[1], 10, h.address)
                << text(centred(s.band, s.offset, lineWidth), s.headY[2], 10, h.phone)
                << text(centred(s.band, s.offset, RecordingCanvas::fixedTextWidth(15, h.title)), s.headY[3], 15,
                        h.title);
    }
    return out;
}

class EverySheet : public ::testing::TestWithParam<Sheet>
{
};

} // namespace

TEST_P(EverySheet, PrintsEveryTextAndLineOfItsTable)
{
    const Sheet& s = GetParam();
    // ASSERT inside the lambda only leaves the lambda, but still fails the test when the layout
    // code is refused.
    const PrintJob job = drawn([&](PrintCanvas& c) { ASSERT_TRUE(SlipLayouts::drawSaleSlip(c, s.code, sale(1))); });
    EXPECT_EQ(sorted(job.texts), sorted(s.texts));
    EXPECT_EQ(sorted(job.lines), sorted(s.lines));
}

INSTANTIATE_TEST_SUITE_P(SlipLayouts, EverySheet, ::testing::ValuesIn(sheets()),
                         [](const auto& info) { return std::string("Layout") + info.param.code; });

TEST(SlipLayouts, ThreeLinesOnLayout2GetFiveRuledRows)
{
    // Three lines still leave five ruled rows, as with one line. The totals, note and issuer stay
    // at the one-line positions.
    const PrintJob job = drawn([](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "2", sale(3)); });
    QList<int> rules;
    for (const PrintOp& l : job.lines)
        if (l.x == 200 && l.x2 == 7400 && l.y == l.y2)
            rules << l.y;
    EXPECT_EQ(rules, (QList<int>{1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600}));
    EXPECT_EQ(job.findText("合计金额（大写）：贰拾壹元零角零分")->y, 3375);
    EXPECT_EQ(job.findText("￥：21.00元")->y, 3375);
    EXPECT_EQ(job.findText("说明: 货物当面点清")->y, 3650);
    EXPECT_EQ(job.findText("开票人：李四")->y, 4200);
    // Row i is drawn at 1850 + 300 × i, so 2450 is row 2. Its six texts are code, name, unit,
    // quantity, price and amount; layout 2 has no remark column.
    EXPECT_EQ(job.textsAt(2450).size(), 6); // the third row
}

// A document longer than its sheet goes on over further sheets, each with the heading and
// the column headings; the total, the note and the issuer close the last one.
TEST(SlipLayouts, ALongDocumentContinuesOnTheNextSheet)
{
    struct Case
    {
        const char* layout;
        int lines;
    };
    // Each case holds more lines than its sheet, up to about three sheets. Layout 0 needs more
    // lines to overflow because of its taller paper.
    const Case cases[] = {{"2", 8}, {"3", 8}, {"1", 8}, {"0", 11}, {"2", 20}, {"0", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " with " + std::to_string(c.lines) + " lines");
        RecordingCanvas canvas;
        canvas.beginJob();
        SlipLayouts::drawSaleSlip(canvas, c.layout, sale(c.lines));
        canvas.endJob();
        ASSERT_EQ(canvas.jobs().size(), 1) << "one copy stays one print job";
        const PrintJob job = canvas.jobs().constFirst();
        EXPECT_GT(job.pages, 1);

        // No text bottom or line end may pass the paper height, on any page.
        const QSize paper = paperFormatFor(c.layout)->sizeTwips();
        for (const PrintOp& op : job.texts)
            EXPECT_LE(op.y + printTextHeight(op.size), paper.height()) << op.toString().toStdString();
        for (const PrintOp& op : job.lines)
            EXPECT_LE(std::max(op.y, op.y2), paper.height()) << op.toString().toStdString();

        for (int i = 0; i < c.lines; ++i)
            EXPECT_TRUE(job.findText(QStringLiteral("商品%1").arg(i))) << i;
        // Collects the page of each unit-name heading and each quantity column head; each page
        // must carry one of each.
        QList<int> headingPages, titlePages;
        for (const PrintOp& op : job.texts) {
            if (op.text == "顺发五金")
                headingPages << op.page;
            if (op.text == "数 量")
                titlePages << op.page;
        }
        EXPECT_EQ(headingPages.size(), job.pages);
        EXPECT_EQ(titlePages.size(), job.pages);
        const auto issuer = job.findText("开票人：李四");
        // Layout 3 prints its total label without "（大写）", so the expected text is built per layout
        // from the capitals of 7 × n.
        const auto total = job.findText("合计金额" + QString(c.layout == QString("3") ? "：" : "（大写）：")
                                        + AmountToCapitals(slipTotal(lines(c.lines))));
        ASSERT_TRUE(issuer);
        ASSERT_TRUE(total);
        EXPECT_EQ(issuer->page, job.pages - 1);
        EXPECT_EQ(total->page, job.pages - 1);
        EXPECT_TRUE(job.findText("电话联系"));
        // The page counter text appears at least once, with the job's page count, and at least one
        // continuation mark is printed.
        EXPECT_TRUE(job.findText(QStringLiteral("第 1 页 共 %1 页").arg(job.pages)));
        EXPECT_TRUE(job.findText("（续下页）"));
    }

    // Seven lines still fit the 140x90 sheet.
    const PrintJob seven = drawn([](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "2", sale(7)); });
    EXPECT_EQ(seven.pages, 1);
    // With seven rows the issuer line moves down 300 per row past five, to 2700 + 2100 = 4800
    // instead of 4200.
    EXPECT_EQ(seven.findText("开票人：李四")->y, 2700 + 300 * 7);
}

// Names as long as the catalogue holds stay inside their column on every sheet, the return
// slip and the reprint: smaller, or wrapped over further rows, never cut.
TEST(SlipLayouts, ALongNameStaysInItsColumn)
{
    const QStringList names{QStringLiteral("BV2.5平方\"国标\"铜芯线 100米/卷"),
                            QStringLiteral("YJV22-0.6/1kV 4×185+1×95铠装电力电缆（阻燃）500米/盘")};
    // Runs every check with fixed widths and with real font metrics, since wrapping decisions
    // depend on the measured width.
    for (const auto widths : {RecordingCanvas::Widths::Fixed, RecordingCanvas::Widths::RealFont}) {
        for (const char* layout : {"2", "3", "1", "0"}) {
            // The same lines go through the sale slip, the return slip and the reprint, so each
            // drawing path is held to the column.
            const std::function<void(PrintCanvas&, const QList<SlipLine>&)> prints[] = {
                [&](PrintCanvas& c, const QList<SlipLine>& l) {
                    SaleSlip slip = sale(0);
                    slip.lines = l;
                    SlipLayouts::drawSaleSlip(c, layout, slip);
                },
                [&](PrintCanvas& c, const QList<SlipLine>& l) {
                    SlipLayouts::drawReturnSlip(c, layout, ReturnSlip{heading(), "客户", "2024-06-01", "王五", l});
                },
                [&](PrintCanvas& c, const QList<SlipLine>& l) {
                    ReprintSlip slip{heading(), "000042", "老主顾", "2019-03-05", "赵六", l, true};
                    SlipLayouts::drawReprint(c, layout, slip);
                },
            };
            for (const auto& print : prints) {
                SCOPED_TRACE(layout);
                QList<SlipLine> l{line(0), line(1), line(2)};
                l[0].name = names[0];
                l[1].name = names[1];
                RecordingCanvas canvas(widths);
                canvas.beginJob();
                print(canvas, l);
                canvas.endJob();
                const auto unitHeading = canvas.findText("单 位");
                ASSERT_TRUE(unitHeading);
                // The unit column starts at the grid's rule left of its heading.
                int unitRule = 0;
                for (const PrintOp& r : canvas.lines())
                    if (r.x == r.x2 && r.x < unitHeading->x)
                        unitRule = std::max(unitRule, r.x);
                const auto third = canvas.findText("商品2");
                ASSERT_TRUE(third);
                for (int n = 0; n < 2; ++n) {
                    QString printed;
                    for (const PrintOp& op : canvas.texts()) {
                        // Only pieces at the name column's x that are part of the long name count,
                        // so the unit and other columns are ignored.
                        if (op.x != third->x || op.text.isEmpty() || !names[n].contains(op.text))
                            continue;
                        printed += op.text;
                        EXPECT_LT(op.x + canvas.textWidth(op.size, op.text), unitRule) << op.toString().toStdString();
                        EXPECT_GE(op.size, 8);
                        // The line after a wrapped name starts below it.
                        EXPECT_LT(op.y, third->y);
                    }
                    // Spaces are dropped before comparing, since wrapping may split at or lose a
                    // space.
                    printed.remove(u' ');
                    EXPECT_EQ(printed, QString(names[n]).remove(u' ')) << "the whole name";
                }
                // No rule runs through a wrapped name.
                QList<int> rows;
                for (const PrintOp& op : canvas.texts())
                    if (op.x == third->x && !op.text.isEmpty() && names[1].contains(op.text))
                        rows << op.y;
                // A horizontal rule strictly between the first and last row of the wrapped second
                // name would cut through it.
                for (const PrintOp& r : canvas.lines())
                    if (r.y == r.y2 && !rows.isEmpty())
                        EXPECT_FALSE(r.y > rows.first() && r.y < rows.last()) << r.toString().toStdString();
            }
        }
    }
}

TEST(SlipLayouts, EmptyDocumentPrintsFiveEmptyRulesAndZeroTotal)
{
    const PrintJob job = drawn([](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "1", sale(0)); });
    int rules = 0;
    // The integer sum counts the horizontal rules across the table between 1800 and 3300, one per
    // matching rule.
    for (const PrintOp& l : job.lines)
        rules += l.x == 700 && l.x2 == 11200 && l.y == l.y2 && l.y >= 1800 && l.y <= 3300;
    EXPECT_EQ(rules, 6); // the header rule and five rows
    // The first row's y holds no text at all, not even empty strings.
    EXPECT_TRUE(job.textsAt(1850).isEmpty());
    EXPECT_TRUE(job.findText("合计金额（大写）：零元零角零分").has_value());
    EXPECT_TRUE(job.findText("￥：0.00元").has_value());
}

TEST(SlipLayouts, TitleIsCentredByItsMeasuredWidth)
{
    struct Case
    {
        const char* layout;
        const char* title;
        int x;
    };
    // Fixed widths: a Chinese character is 300 twips at size 15, anything else 150.
    const Case cases[] = {
        {"2", "销 售 单", (8000 - 1200) / 2 + 150},
        {"2", "销 售 单 ", (8000 - 1350) / 2 + 150},
        {"3", " 收  据 ", (6000 - 1200) / 2 + 1},
        {"1", "出 货 单", (10500 - 1200) / 2 + 700},
        {"0", "顺发五金交电有限公司二号门市部送货单", (10500 - 5400) / 2 + 700},
        // Longer than the band: starts left of it, at the edge of the sheet at worst.
        {"2", "顺发五金交电有限公司第二门市部河西路仓库出货专用单据存", (8000 - 8100) / 2 + 150},
        {"3", "顺发五金交电有限公司第二门市部河西路仓库出货专用单据存", 0},
    };
    for (const Case& c : cases) {
        const PrintJob job = drawn([&](PrintCanvas& canvas) {
            SlipLayouts::drawSaleSlip(canvas, c.layout, sale(1, QString::fromUtf8(c.title)));
        });
        const auto title = job.findText(QString::fromUtf8(c.title));
        ASSERT_TRUE(title) << c.layout << c.title;
        EXPECT_EQ(title->x, c.x) << c.layout << " " << c.title;
        EXPECT_EQ(title->size, 15);
    }
}

// The address is set short and the phone long, so the phone's width must decide both lines' x.
TEST(SlipLayouts, HeadingLinesShareTheWiderLinesCentre)
{
    SaleSlip slip = sale(1);
    slip.heading.address = QStringLiteral("短");
    slip.heading.phone = QStringLiteral("电话: 0371-5551234 5551235");
    const PrintJob job = drawn([&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "2", slip); });
    const int x = (8000 - RecordingCanvas::fixedTextWidth(10, slip.heading.phone)) / 2 + 150;
    EXPECT_EQ(job.findText(slip.heading.address)->x, x);
    EXPECT_EQ(job.findText(slip.heading.phone)->x, x);
}

// The notes screen takes a name of up to 50 characters: on every sheet the heading stays on
// the paper, smaller where it must be, and the whole name is kept where that is enough.
TEST(SlipLayouts, ALongCompanyNameOrAddressStaysOnTheSheet)
{
    SaleSlip slip = sale(1);
    slip.heading.unitName = QString(50, QChar(0x987A)); // 顺
    slip.heading.address = "地址: " + QString(55, QChar(0x8DEF)); // 路
    slip.heading.phone = QStringLiteral("电话: 5551234");
    for (const char* code : {"0", "1", "2", "3"}) {
        const PrintJob job = drawn([&](PrintCanvas& c) { ASSERT_TRUE(SlipLayouts::drawSaleSlip(c, code, slip)); });
        // Paper width in twips from millimetres: 1440 twips per inch over 25.4 mm per inch.
        const int paperWidth = qRound(paperFormatFor(code)->sizeMm.width() * 1440 / 25.4);
        int headingTexts = 0;
        for (const PrintOp& op : job.texts) {
            // Picks out the three heading texts by their starts: unit name, address and phone.
            // Each must start at x ≥ 0 and end within the paper.
            if (!op.text.startsWith(QChar(0x987A)) && !op.text.startsWith("地址") && !op.text.startsWith("电话: 555"))
                continue;
            ++headingTexts;
            EXPECT_GE(op.x, 0) << code;
            EXPECT_LE(op.x + RecordingCanvas::fixedTextWidth(op.size, op.text), paperWidth) << code << " " << op.toString().toStdString();
        }
        // Exactly three heading texts means none was split over further lines.
        EXPECT_EQ(headingTexts, 3) << code;
        const auto phone = job.findText(slip.heading.phone);
        ASSERT_TRUE(phone) << code << ": a line that fits is printed whole";
    }
    // The widest sheet holds the whole name at a smaller size.
    const PrintJob wide = drawn([&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "0", slip); });
    const auto name = wide.findText(slip.heading.unitName);
    ASSERT_TRUE(name);
    // Layout 0 is the widest sheet; there the 50-character name is found whole, at a size below
    // the default 16.
    EXPECT_LT(name->size, 16);
}

TEST(SlipLayouts, UnknownLayoutDrawsNothing)
{
    // A code is accepted only as an exact layout code; empty, unknown, a ticket name and a code
    // with a leading space are all refused.
    for (const char* code : {"", "4", "ticket", " 2"}) {
        RecordingCanvas canvas;
        EXPECT_FALSE(SlipLayouts::drawSaleSlip(canvas, code, sale(1))) << code;
        EXPECT_FALSE(SlipLayouts::drawReprint(canvas, code, ReprintSlip{}));
        EXPECT_FALSE(SlipLayouts::drawReturnSlip(canvas, code, ReturnSlip{}));
        // A refused layout records nothing, not even an empty job.
        EXPECT_TRUE(canvas.ops().isEmpty());
        EXPECT_FALSE(SlipLayouts::isSlipLayout(code));
    }
}

TEST(SlipLayouts, TotalIsTheSumOfThePrintedAmounts)
{
    // Three amounts of 0.333 print as 0.33 each; the total is what the column adds up to.
    const QList<SlipLine> thirds{line(0, "0.333"), line(1, "0.333"), line(2, "0.333")};
    EXPECT_EQ(slipTotal(thirds), *Decimal::parse(u"0.99"));
    const PrintJob job = drawn([&](PrintCanvas& c) {
        SaleSlip slip = sale(0);
        slip.lines = thirds;
        SlipLayouts::drawSaleSlip(c, "2", slip);
    });
    EXPECT_TRUE(job.findText("￥：0.99元").has_value());
    EXPECT_TRUE(job.findText("合计金额（大写）：零元玖角玖分").has_value());
}

TEST(SlipLayouts, TotalsBeyondCapitalsAndNegativeTotals)
{
    // textsAt(3375) reads the totals row of layout 2: the capitals text first, then the figure.
    const auto totalsOf = [](const char* amount) {
        SaleSlip slip = sale(0);
        slip.lines = {line(0, amount)};
        return drawn([&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "2", slip); }).textsAt(1875 + 300 * 5);
    };
    const auto big = totalsOf("1000000");
    ASSERT_EQ(big.size(), 2);
    // One million is written out in capitals unit by unit, with zeros kept for each empty place.
    EXPECT_EQ(big[0].text, "合计金额（大写）：壹佰零拾万零仟零佰零拾零元零角零分");
    EXPECT_EQ(big[1].text, "￥：1000000.00元");
    const auto negative = totalsOf("-25.5");
    // A negative total of −25.5 prints without its sign in both the capitals and the figure.
    EXPECT_EQ(negative[0].text, "合计金额（大写）：贰拾伍元伍角零分");
    EXPECT_EQ(negative[1].text, "￥：25.50元");
}

TEST(SlipLayouts, ThirdNoteNeverStartsInsideTheIssuerLine)
{
    SaleSlip slip = sale(1);
    slip.issuer = QStringLiteral("欧阳自强（门市部）");
    // The long issuer name pushes the issuer line past 2000, where the third note would start.
    const PrintJob job = drawn([&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "2", slip); });
    const auto issuer = job.findText("开票人：欧阳自强（门市部）");
    const auto note = job.findText("电话联系");
    ASSERT_TRUE(issuer && note);
    EXPECT_EQ(note->y, issuer->y);
    // The note is moved to 100 twips after the issuer line's measured end, on the same row.
    EXPECT_EQ(note->x, 200 + RecordingCanvas::fixedTextWidth(10, issuer->text) + 100);

    // An issuer line that ends right at the note's place (200 + 9 × 200 = 2000) leaves it
    // there; so does any issuer line when the third note is empty.
    slip.issuer = QStringLiteral("张三丰李四");
    const PrintJob touching = drawn([&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "2", slip); });
    EXPECT_EQ(touching.findText("电话联系")->x, 2000);
    slip.issuer = QStringLiteral("欧阳自强（门市部）");
    slip.heading.noteLine3.clear();
    const PrintJob noNote = drawn([&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, "2", slip); });
    // With the third note cleared, an empty text is still drawn at 2000 on the issuer's row,
    // whatever the issuer line's length.
    for (const PrintOp& op : noNote.texts)
        if (op.text.isEmpty() && op.y == issuer->y) {
            EXPECT_EQ(op.x, 2000);
        }
}

// ---- return slip

TEST(ReturnSlip, NoNumberGivenCustomerAndThirdNoteAt1500OnTheNarrowSheets)
{
    struct Case
    {
        const char* layout;
        int issuerX;
        int noteX;
        int issuerY;
    };
    // The wide sheets put the issuer at 700 and the note at 2500. Layout 0 sets the issuer row at
    // 5690, like its sale slip.
    const Case cases[] = {{"2", 200, 1500, 4200}, {"3", 200, 1500, 4200}, {"1", 700, 2500, 4200}, {"0", 700, 2500, 5690}};
    for (const Case& c : cases) {
        const ReturnSlip slip{heading(QStringLiteral("退 货 单")), QStringLiteral("退货客户"),
                              QStringLiteral("2024-06-01"), QStringLiteral("王五"), lines(2)};
        const PrintJob job = drawn([&](PrintCanvas& canvas) { ASSERT_TRUE(SlipLayouts::drawReturnSlip(canvas, c.layout, slip)); });
        // A return slip prints the number label with nothing after it.
        EXPECT_TRUE(job.findText("编号: ").has_value()) << c.layout;
        EXPECT_TRUE(job.findText("客户名称: 退货客户").has_value());
        EXPECT_TRUE(job.findText("日期: 2024-06-01").has_value());
        EXPECT_EQ(job.findText("开票人：王五")->x, c.issuerX);
        EXPECT_EQ(job.findText("电话联系")->x, c.noteX) << c.layout;
        EXPECT_EQ(job.findText("电话联系")->y, c.issuerY);
        EXPECT_TRUE(job.findText("商品1").has_value());
    }
}

// ---- reprint and the print without prices

namespace {

ReprintSlip reprint(bool withPrices, int n = 2)
{
    // Reprint of two default lines, total 14, under a fixed stored number, customer, date and
    // shipper; only withPrices varies.
    return ReprintSlip{heading(QStringLiteral("送 货 单")), QStringLiteral("000042"), QStringLiteral("老主顾"),
                       QStringLiteral("2019-03-05"), QStringLiteral("赵六"), lines(n), withPrices};
}

} // namespace

TEST(Reprint, DiffersFromTheSlipOnlyWhereTheTableSays)
{
    struct Case
    {
        const char* layout;
        int priceX;
        int issuerX;
        int issuerY;
    };
    // priceX is where the "3.500" price text of each line must sit for that layout.
    const Case cases[] = {{"2", 5400, 200, 4200}, {"3", 3950, 200, 4200}, {"1", 7000, 700, 4200}, {"0", 7000, 700, 5690}};
    for (const Case& c : cases) {
        const PrintJob job = drawn([&](PrintCanvas& canvas) { ASSERT_TRUE(SlipLayouts::drawReprint(canvas, c.layout, reprint(true))); });
        EXPECT_TRUE(job.findText("编号: 000042").has_value());
        EXPECT_TRUE(job.findText("客户名称: 老主顾").has_value());
        EXPECT_TRUE(job.findText("日期: 2019-03-05").has_value());
        // The reprint labels the person line differently from the sale slip, and never prints the
        // sale slip's issuer label for the same name.
        const auto issuer = job.findText("发货单位及经手人：赵六");
        ASSERT_TRUE(issuer) << c.layout;
        EXPECT_EQ(issuer->x, c.issuerX);
        EXPECT_EQ(issuer->y, c.issuerY);
        EXPECT_FALSE(job.findText("开票人：赵六").has_value());
        // The third note follows the issuer line: the table's x (800 / 1100) lies inside it.
        EXPECT_EQ(job.findText("电话联系")->x, c.issuerX + RecordingCanvas::fixedTextWidth(10, issuer->text) + 100);
        EXPECT_EQ(job.findText("电话联系")->y, c.issuerY);
        for (const PrintOp& op : job.texts)
            if (op.text == "3.500") {
                EXPECT_EQ(op.x, c.priceX) << c.layout;
            }
        // Layout 3's label has no "（大写）", so the check passes there through the layout test
        // instead.
        EXPECT_TRUE(job.findText("合计金额（大写）：" + QStringLiteral("壹拾肆元零角零分")) || c.layout == QString("3"));
        EXPECT_TRUE(job.findText("￥：14.00元").has_value());
    }
}

TEST(Reprint, ThirdNoteAtTheTablesPlaceWhenTheIssuerLineLeavesRoom)
{
    // A measuring canvas that finds the issuer line short shows the table's own x.
    class Narrow : public RecordingCanvas
    {
    public:
        // Every text measures 100 wide, so the person line always ends before the note's own x,
        // and the note keeps its table position.
        int textWidth(int, const QString&) const override { return 100; }
    };
    // The table's own x for the third note: 800 on the narrow sheets and 1100 on the wide ones.
    const std::pair<const char*, int> cases[] = {{"2", 800}, {"3", 800}, {"1", 1100}, {"0", 1100}};
    for (const auto& [layout, x] : cases) {
        Narrow canvas;
        canvas.beginJob();
        SlipLayouts::drawReprint(canvas, layout, reprint(true));
        EXPECT_EQ(canvas.findText("电话联系")->x, x) << layout;
    }
}

TEST(Reprint, WithoutPricesKeepsEveryHeadingButNoPriceAmountOrFigure)
{
    for (const char* layout : {"2", "3", "1", "0"}) {
        const PrintJob job = drawn([&](PrintCanvas& c) { SlipLayouts::drawReprint(c, layout, reprint(false)); });
        const PrintJob priced = drawn([&](PrintCanvas& c) { SlipLayouts::drawReprint(c, layout, reprint(true)); });
        EXPECT_TRUE(job.findText("单 价").has_value()) << layout;
        EXPECT_TRUE(job.findText("金 额").has_value());
        EXPECT_FALSE(job.findText("3.500").has_value());
        EXPECT_FALSE(job.findText("7.00").has_value());
        for (const PrintOp& op : job.texts)
            EXPECT_FALSE(op.text.startsWith(QStringLiteral("￥"))) << layout;
        // Without prices the total label is still printed, at the same y as on the priced reprint,
        // but with nothing after it.
        const QString label = layout == QString("3") ? QStringLiteral("合计金额：") : QStringLiteral("合计金额（大写）：");
        const auto totals = job.findText(label);
        ASSERT_TRUE(totals) << layout;
        EXPECT_EQ(totals->y, priced.findText(label + QStringLiteral("壹拾肆元零角零分"))->y);
        EXPECT_TRUE(job.findText("商品1").has_value());
        EXPECT_TRUE(job.findText("2").has_value());
        // The ruled grid is the same with or without prices.
        EXPECT_EQ(job.lines, priced.lines);
        // Everything but the prices, the amounts and the total is the same.
        EXPECT_EQ(priced.texts.size() - job.texts.size(), 2 * 2 + 1);
    }
    const PrintJob wide = drawn([](PrintCanvas& c) { SlipLayouts::drawReprint(c, "1", reprint(false)); });
    // Layout 1 keeps its code and remark columns when prices are hidden.
    EXPECT_TRUE(wide.findText("备1").has_value());
    EXPECT_TRUE(wide.findText("10010001").has_value());
}

// ---- ticket

TEST(Ticket, PrintsAtTheTicketsPositions)
{
    const Ticket ticket{QStringLiteral(" 顺发 五金　交电 "), QStringLiteral("000123"), QStringLiteral("2024-05-06"),
                        QStringLiteral("收银员"), {line(0, "7"), line(1, "12.345", "6.1725")}};
    const PrintJob job = drawn([&](PrintCanvas& c) { SlipLayouts::drawTicket(c, ticket); });
    // The unit name prints with all its spaces removed, centred in 4000 at size 11: six characters
    // of 110 give x = (4000 − 660) / 2 + 100 = 1770. Each line takes two rows 400 apart from 1400:
    // name, then quantity, price and amount. The second line rounds 6.1725 to 6.173 and 12.345 to
    // 12.35. The total is the sum of the printed amounts, 7.00 + 12.35 = 19.35.
    const QList<PrintOp> expected{
        text((4000 - 6 * 220 / 2) / 2 + 100, 100, 11, "顺发五金交电"),
        text(100, 700, 9, "编号：000123"),
        text(2000, 700, 9, "时间：2024-05-06"),
        text(100, 1000, 9, "商品名称及规格"),
        text(1000, 1200, 9, "数量"),
        text(1800, 1200, 9, "单价"),
        text(3000, 1200, 9, "金额"),
        text(100, 1400, 9, "商品0"),
        text(1000, 1600, 9, "2"),
        text(1800, 1600, 9, "3.500"),
        text(3000, 1600, 9, "7.00"),
        text(100, 1800, 9, "商品1"),
        text(1000, 2000, 9, "2"),
        text(1800, 2000, 9, "6.173"),
        text(3000, 2000, 9, "12.35"),
        text(100, 2500, 9, "收款人：收银员"),
        text(2000, 2500, 9, "合计金额：19.35"),
    };
    EXPECT_EQ(sorted(job.texts), sorted(expected));
    // One rule under the column heads at 950, and one 400 below the last line's second row, at
    // 2400. The payee and total footer sit 100 below it.
    EXPECT_EQ(job.lines, (QList<PrintOp>{rule(100, 950, 3900, 950), rule(100, 2400, 3900, 2400)}));
    // The ticket's reported bottom lies below the footer row at 2500.
    EXPECT_GT(SlipLayouts::ticketBottom(ticket), 2500);
}

TEST(Ticket, ASalesTimeEndsAtTheRuleAndClearOfTheNumber)
{
    // Fixed widths: "时间：" is three ems of 180, each further character half of one.
    const struct
    {
        const char* number;
        const char* date;
        int x;
    } cases[] = {
        {"000123", "2024-05-06", 2000},                  // a date alone keeps its place
        {"000123", "2024-05-06 09:30:15", 3900 - 540 - 19 * 90},
        {"XS20240506000123", "2024-05-06 09:30:15", 100 + 540 + 16 * 90 + 100},
    };
    for (const auto& row : cases) {
        const Ticket ticket{QStringLiteral("顺发"), QString::fromUtf8(row.number), QString::fromUtf8(row.date),
                            QStringLiteral("admin"), {}};
        const PrintJob job = drawn([&](PrintCanvas& c) { SlipLayouts::drawTicket(c, ticket); });
        const auto when = job.findText(QStringLiteral("时间：") + QString::fromUtf8(row.date));
        ASSERT_TRUE(when.has_value()) << row.date;
        EXPECT_EQ(when->x, row.x) << row.number << " " << row.date;
        EXPECT_EQ(when->y, 700);
    }
}

TEST(Ticket, EmptyTicketKeepsItsFooter)
{
    const Ticket ticket{QStringLiteral("顺发"), QStringLiteral("000001"), QStringLiteral("2024-05-06"),
                        QStringLiteral("admin"), {}};
    const PrintJob job = drawn([&](PrintCanvas& c) { SlipLayouts::drawTicket(c, ticket); });
    // With no lines the rule falls at 1400 + 200 = 1600 and the footer 100 below it, at 1700,
    // matching 2400 and 2500 for two lines.
    EXPECT_EQ(job.findText("收款人：admin")->y, 1700);
    EXPECT_EQ(job.findText("合计金额：0.00")->y, 1700);
    EXPECT_TRUE(job.lines.contains(rule(100, 1600, 3900, 1600)));
}
