/*
 * Tests the printing layer in twips (1440 per inch). The tests cover paper formats, text measuring
 * and wrapping, and the RecordingCanvas, which records drawing operations grouped into jobs. They
 * also cover printCopies across copies and failures, PDF and image output, the rule-based fillRect
 * fallback, and drawnExtent. Most cases draw the same sample slip through drawSample. PDF results
 * are checked by parsing page counts and media boxes out of the written file. Image results are
 * checked by scanning pixels for dark ink with inkBounds.
 */
#include "common/ListPrint.h"
#include "common/PrintCanvas.h"

#include "SmallDisk.h"
#include "pdf_inspect.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument lookup and uses it to show a PrintOp in failure
// messages.
void PrintTo(const PrintOp& op, std::ostream* os)
{
    *os << op.toString().toStdString();
}

namespace {

// A slip in the manner of the real layouts: a heading centred on a band of 8000 twips,
// a ruled grid, a total in capitals and the band line at x 19700 that falls off the page.
void drawSample(PrintCanvas& c, const QString& title = QStringLiteral("销 售 单"))
{
    const int w = c.textWidth(15, title);
    // The heading is centred on a 8000-twip band that starts at x 150; the x depends on the
    // canvas's own measured width.
    c.printAt((8000 - w) / 2 + 150, 900, 15, title);
    c.printAt(200, 1200, 11, QStringLiteral("客户名称: 张三"));
    c.line(150, 1450, 7400, 1450);
    c.printAt(300, 1550, 10, QStringLiteral("商品编号"));
    c.printAt(2000, 1550, 10, QStringLiteral("品 名 及 规 格"));
    for (int k = 0; k <= 2; ++k)
        c.line(200, 1800 + 300 * k, 7400, 1800 + 300 * k);
    c.printAt(300, 2475, 10, QStringLiteral("合计金额（大写）：壹拾零元零角零分"));
    // x 19700 lies beyond the widest format tested below (11906 twips), so every paper leaves this
    // line outside the page.
    c.line(19700, 1600, 19700, 2700);
}

PaperFormat paper(const char* code)
{
    // The optional is dereferenced unchecked, so only codes that the first test shows as valid are
    // passed in.
    return *paperFormatFor(QString::fromLatin1(code));
}

// Bounding box of the dark pixels inside `area` (the whole image when empty).
QRect inkBounds(const QImage& image, QRect area = {})
{
    // A default QRect is null, which selects the whole image.
    if (area.isNull())
        area = image.rect();
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(PaperFormat, CodesGiveTheSlipSheetsAndOthersNone)
{
    const struct
    {
        const char* code;
        QSizeF mm;
        QSize twips;
    } rows[] = {
        {"1", {210, 90}, {11906, 5102}},
        {"0", {210, 140}, {11906, 7937}},
        {"2", {140, 90}, {7937, 5102}},
        {"3", {105, 90}, {5953, 5102}},
        {"ticket", {80, 200}, {4535, 11339}},
    };
    // The twips are millimetres rounded to the nearest twip: 210 / 25.4 × 1440 = 11905.5 gives
    // 11906, and 90 mm = 5102.4 gives 5102.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const auto format = paperFormatFor(QString::fromLatin1(row.code));
        ASSERT_TRUE(format);
        EXPECT_EQ(format->code, QString::fromLatin1(row.code));
        EXPECT_EQ(format->sizeMm, row.mm);
        EXPECT_EQ(format->sizeTwips(), row.twips);
    }
    // Lookup is exact: no trimming, no leading zero, and case matters.
    for (const char* code : {"", "4", " 1", "1 ", "01", "Ticket"})
        EXPECT_FALSE(paperFormatFor(QString::fromLatin1(code))) << code;
}

TEST(PaperFormat, TicketIsAsLongAsItsContent)
{
    // 20 rows of the ticket end near y 9700 twips (171 mm): the roll must not cut them.
    const PaperFormat longTicket = ticketPaper(1700 + 400 * 20);
    EXPECT_EQ(longTicket.sizeMm.width(), 80);
    EXPECT_GE(longTicket.sizeTwips().height(), 1700 + 400 * 20 + 500);
    // 2000 twips is about 35 mm, yet the paper is 60 mm long, so a short ticket still gets at
    // least 60 mm.
    EXPECT_EQ(ticketPaper(2000).sizeMm, QSizeF(80, 60));
}

// One em is size × 20 twips: at size 15, each Chinese character is 300 and each blank 150, so "销 售
// 单" is 1200; full-width forms such as "：", "￥" and "元" also count as a whole em.
TEST(RecordingCanvas, FixedWidthsCountChineseAsOneEmAndOthersAsHalf)
{
    const struct
    {
        int size;
        const char* text;
        int width;
    } rows[] = {
        {15, "销 售 单", 3 * 300 + 2 * 150},
        {10, "ABC 12", 6 * 100},
        {10, "合计：", 3 * 200},  // full-width colon
        {10, "￥：12.50元", 3 * 200 + 5 * 100},
        {9, "", 0},
    };
    const RecordingCanvas canvas;
    for (const auto& row : rows)
        EXPECT_EQ(canvas.textWidth(row.size, QString::fromUtf8(row.text)), row.width) << row.text;
}

// Lines break after a blank or between Chinese characters; a word wider than the line goes
// over character by character; nothing is dropped but the blank at a break.
TEST(WrapToWidth, BreaksWhereALineMayBreakAndKeepsEveryCharacter)
{
    // At size 10 a Chinese character is 200 twips, so 800 twips holds four; in "YJV22 电力电缆" at
    // 600, "YJV22" plus its blank fills the line, the blank at the break is dropped, and the
    // remaining characters go three to a line.
    const struct
    {
        const char* text;
        int width;
        QStringList lines;
    } rows[] = {
        {"", 1000, {""}},
        {"扳手", 1000, {"扳手"}},
        {"铜芯线铜芯线铜芯线", 800, {"铜芯线铜", "芯线铜芯", "线"}},
        {"ABCDEFGHIJ", 400, {"ABCD", "EFGH", "IJ"}},
        {"YJV22 电力电缆", 600, {"YJV22", "电力电", "缆"}},
        {"YJV22 电力电缆", 2000, {"YJV22 电力电缆"}},
    };
    const RecordingCanvas canvas;
    for (const auto& row : rows)
        EXPECT_EQ(wrapToWidth(canvas, QString::fromUtf8(row.text), row.width, 10), row.lines) << row.text;
}

TEST(RecordingCanvas, RecordsEachCopyAsItsOwnIdenticalJob)
{
    RecordingCanvas canvas;
    // printCopies runs the layout once per copy, each inside its own begun and ended job, so the
    // two recorded jobs compare equal.
    ASSERT_TRUE(printCopies(canvas, 2, [](PrintCanvas& c) { drawSample(c); }));

    const auto jobs = canvas.jobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0], jobs[1]);
    EXPECT_TRUE(jobs[0].begun && jobs[0].ended);

    const PrintJob& job = jobs[0];
    // 1200 twips wide at size 15, centred on the band: (8000 - 1200) / 2 + 150.
    EXPECT_EQ(job.findText(QStringLiteral("销 售 单")), (PrintOp{PrintOp::Text, 3550, 900, 0, 0, 15, QStringLiteral("销 售 单")}));
    const auto headings = job.textsAt(1550);
    ASSERT_EQ(headings.size(), 2);
    EXPECT_EQ(headings[0].text, QStringLiteral("商品编号"));
    EXPECT_EQ(headings[1].x, 2000);
    // The five lines are the rule at 1450, three grid rules and the off-page band line; the
    // recording keeps that line even though it falls off the page.
    EXPECT_EQ(job.lines.size(), 5);
    EXPECT_EQ(job.lines.last(), (PrintOp{PrintOp::Line, 19700, 1600, 19700, 2700, 0, {}}));
    // findText matches the whole string exactly, so the heading without its blanks is not found.
    EXPECT_FALSE(job.findText(QStringLiteral("销售单")));

    // The canvas-wide helpers see both copies.
    EXPECT_EQ(canvas.lines().size(), 10);
    EXPECT_EQ(canvas.textsAt(900).size(), 2);
    EXPECT_EQ(canvas.ops().first().kind, PrintOp::BeginJob);
    EXPECT_EQ(canvas.ops().last().kind, PrintOp::EndJob);
}

TEST(RecordingCanvas, DrawingOutsideAJobShowsInTheJobs)
{
    // Text drawn before beginJob forms a job of its own that is reported as never begun; the
    // explicit job stays unended because endJob is not called.
    RecordingCanvas canvas;
    canvas.printAt(100, 100, 9, QStringLiteral("早"));
    canvas.beginJob();
    canvas.line(0, 0, 10, 10);
    const auto jobs = canvas.jobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_FALSE(jobs[0].begun);
    EXPECT_TRUE(jobs[1].begun);
    EXPECT_FALSE(jobs[1].ended);
}

TEST(PrintCopies, StopsAtTheFirstFailedCopyAndKeepsTheReason)
{
    RecordingCanvas canvas;
    canvas.failJobs(QStringLiteral("缺纸"));
    // With jobs set to fail, only the first copy is attempted, and its failure reason is kept in
    // errorText.
    EXPECT_FALSE(printCopies(canvas, 3, [](PrintCanvas& c) { drawSample(c); }));
    EXPECT_EQ(canvas.jobs().size(), 1);
    EXPECT_EQ(canvas.errorText(), QStringLiteral("缺纸"));

    RecordingCanvas none;
    // Zero copies count as success and record nothing, not even a begin or end of a job.
    EXPECT_TRUE(printCopies(none, 0, [](PrintCanvas& c) { drawSample(c); }));
    EXPECT_TRUE(none.ops().isEmpty());
}

TEST(PrintFont, RealWidthsScaleWithSizeAndMatchThePrinterCanvas)
{
    const RecordingCanvas real(RecordingCanvas::Widths::RealFont);
    const QString title = QStringLiteral("销 售 单");
    const int w10 = real.textWidth(10, title);
    const int w20 = real.textWidth(20, title);
    EXPECT_GT(w10, 0);
    // Doubling the size doubles the measured width within 2 twips of rounding, and an ImageCanvas
    // measures exactly as the RealFont recording does.
    EXPECT_NEAR(w20, 2 * w10, 2);
    EXPECT_GT(real.textWidth(10, QStringLiteral("销售单")), real.textWidth(10, QStringLiteral("abc")));
    EXPECT_EQ(real.textWidth(10, QString()), 0);
    EXPECT_EQ(ImageCanvas(paper("2")).textWidth(10, title), w10);
    EXPECT_TRUE(printFont(10).bold());
}

TEST(PdfCanvas, WritesOnePagePerCopyAtThePaperSize)
{
    QTemporaryDir dir;
    for (const char* code : {"1", "0", "2", "3", "ticket"}) {
        SCOPED_TRACE(code);
        const PaperFormat format = paper(code);
        const QString path = dir.filePath(QStringLiteral("slip-%1.pdf").arg(QString::fromLatin1(code)));
        {
            PdfCanvas canvas(path, format);
            ASSERT_TRUE(printCopies(canvas, 2, [](PrintCanvas& c) { drawSample(c); })) << canvas.errorText().toStdString();
            EXPECT_EQ(canvas.pageCount(), 2);
            EXPECT_TRUE(canvas.finish());
        }
        const QByteArray pdf = readFileBytes(path);
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(pdfPageCount(pdf), 2);
        // For example, 140 × 90 mm is 396.9 × 255.1 points; each media box may differ by at most 1
        // point.
        const QSizeF points = mmToPoints(format.sizeMm);
        const auto boxes = pdfMediaBoxes(pdf);
        ASSERT_EQ(boxes.size(), 2);
        for (const QSizeF& box : boxes) {
            EXPECT_NEAR(box.width(), points.width(), 1.0);
            EXPECT_NEAR(box.height(), points.height(), 1.0);
        }
    }
}

// A file that cannot be written is named, and the reason is told in words, never as
// "Unknown error".
TEST(PdfCanvas, AnUnwritablePathFailsTheJobWithTheFileNameAndWhy)
{
    QTemporaryDir dir;
    // Three failures are set up: a parent folder that does not exist, a folder already holding the
    // target name, and a plain file standing where a parent folder should be.
    QDir(dir.path()).mkdir(QStringLiteral("taken.pdf"));
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct
    {
        const char* name;
        QString why;
    } cases[] = {
        {"missing/slip.pdf", QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(dir.filePath("missing")))},
        {"taken.pdf", QStringLiteral("同名的文件夹已经存在")},
        {"plain/slip.pdf", QStringLiteral("不是文件夹")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        PdfCanvas canvas(path, paper("2"));
        EXPECT_FALSE(printCopies(canvas, 2, [](PrintCanvas& c) { drawSample(c); }));
        const QString error = canvas.errorText();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Unknown"), Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_FALSE(canvas.finish());
        // A failed job must also leave no file behind at the target path.
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
}

TEST(ImageCanvas, OneWhitePagePerCopyAtThePaperSizeAndResolution)
{
    const struct
    {
        const char* code;
        int dpi;
        QSize pixels;
    } rows[] = {
        {"2", 96, {529, 340}},
        {"1", 150, {1240, 531}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        ImageCanvas canvas(paper(row.code), row.dpi);
        ASSERT_TRUE(printCopies(canvas, 2, [](PrintCanvas& c) { drawSample(c); }));
        const auto pages = canvas.pages();
        ASSERT_EQ(pages.size(), 2);
        EXPECT_EQ(pages[0].size(), row.pixels);
        EXPECT_EQ(pages[0], pages[1]);
        // The bottom-right corner, where the sample draws nothing, shows that the page starts
        // white.
        EXPECT_EQ(pages[0].pixel(pages[0].width() - 1, pages[0].height() - 1), qRgb(255, 255, 255));
        EXPECT_FALSE(inkBounds(pages[0]).isEmpty());
    }
}

TEST(ImageCanvas, TwipsLandWhereTheyBelongOnTheDevice)
{
    ImageCanvas canvas(paper("2"), 144);  // 10 twips per pixel
    canvas.beginJob();
    canvas.line(1440, 720, 2880, 720);
    canvas.printAt(1440, 1440, 20, QStringLiteral("销"));
    canvas.line(19700, 1600, 19700, 2700);  // off the page: nothing to draw, nothing to fail
    ASSERT_TRUE(canvas.endJob());
    const QImage page = canvas.pages().first();

    // The rule at y 720 twips is 72 px down, from x 144 to 288; searching only the top 100 px
    // keeps the glyph out of the measurement.
    const QRect rule = inkBounds(page, QRect(0, 0, page.width(), 100));
    EXPECT_NEAR(rule.left(), 144, 2);
    EXPECT_NEAR(rule.right(), 288, 2);
    EXPECT_NEAR(rule.center().y(), 72, 1);

    // y is the top of the text line, not its baseline: the glyph hangs below (144, 144).
    const int em = 20 * 144 / 72;
    const QRect glyph = inkBounds(page, QRect(0, 100, page.width(), page.height() - 100));
    EXPECT_GE(glyph.top(), 144);
    EXPECT_LT(glyph.top(), 144 + em / 2);
    EXPECT_GE(glyph.left(), 143);
    EXPECT_LT(glyph.left(), 144 + em / 4);
    EXPECT_LT(glyph.bottom(), 144 + 3 * em / 2);
    EXPECT_GT(glyph.width(), em / 2);
}

TEST(ImageCanvas, MeasuredWidthCentresTheInkOnTheBand)
{
    ImageCanvas canvas(paper("2"), 144);
    const QString title = QStringLiteral("合计金额（大写）");
    canvas.beginJob();
    // The width comes from the image canvas itself, so the centring uses the same font that draws
    // the ink; the 6 px tolerance allows for glyph side bearings.
    canvas.printAt((8000 - canvas.textWidth(15, title)) / 2 + 150, 900, 15, title);
    ASSERT_TRUE(canvas.endJob());
    const QRect ink = inkBounds(canvas.pages().first());
    // The band is 150..8150 twips, centre 4150 twips = 415 px.
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 415, 6);
}

// A filled box (the bars of a barcode) is solid ink where it belongs; a canvas that only draws
// rules covers the same area with rules a rule's width apart; the extent counts it exactly.
TEST(FillRect, IsSolidOnPaperRuledOnALineOnlyCanvasAndMeasuredExactly)
{
    ImageCanvas image(paper("2"), 144); // 10 twips per pixel
    image.beginJob();
    image.fillRect(1440, 720, 300, 200);
    ASSERT_TRUE(image.endJob());
    const QImage page = image.pages().first();
    // A fill of 300 × 200 twips at (1440, 720) covers pixels 144–173 and 72–91 inclusive: 30 × 20
    // px at 10 twips per pixel.
    EXPECT_EQ(inkBounds(page), QRect(QPoint(144, 72), QPoint(173, 91)));
    EXPECT_EQ(QColor(page.pixel(150, 80)), QColor(Qt::black));
    EXPECT_EQ(QColor(page.pixel(172, 90)), QColor(Qt::black));

    struct LinesOnly : RecordingCanvas
    {
        // Calling PrintCanvas::fillRect makes the base class's rule-drawing fallback the thing
        // that is recorded.
        void fillRect(int x, int y, int width, int height) override { PrintCanvas::fillRect(x, y, width, height); }
    };
    const int half = PainterCanvas::RuleWidth / 2;
    for (const int width : {8, 12, 13, 50, 301}) {
        SCOPED_TRACE(width);
        LinesOnly ruled;
        ruled.fillRect(100, 200, width, 30);
        const QList<PrintOp> rules = ruled.lines();
        ASSERT_FALSE(rules.isEmpty());
        for (const PrintOp& r : rules) {
            EXPECT_EQ(r.x, r.x2);
            // Every rule is vertical; when the box is no wider than one rule, a rule may overhang
            // by half a rule width on each side, and otherwise it must stay inside the box.
            EXPECT_GE(r.x - half, width <= PainterCanvas::RuleWidth ? 100 - half : 100);
            EXPECT_LE(r.x + half, width <= PainterCanvas::RuleWidth ? 100 + width + half : 100 + width);
        }
        // For wider boxes, the outer edges of the first and last rules meet the box sides, rules
        // sit at most one rule width apart so no gap shows, and each rule's ends are inset by half
        // a width to meet the box's top and bottom.
        if (width > PainterCanvas::RuleWidth) {
            EXPECT_EQ(rules.first().x - half, 100);
            EXPECT_EQ(rules.last().x + half, 100 + width);
            for (qsizetype i = 1; i < rules.size(); ++i)
                EXPECT_LE(rules[i].x - rules[i - 1].x, PainterCanvas::RuleWidth);
            EXPECT_EQ(rules.first().y - half, 200);
            EXPECT_EQ(rules.first().y2 + half, 230);
        }
    }

    // drawnExtent reports a filled box at exactly its own bounds.
    EXPECT_EQ(drawnExtent([](PrintCanvas& c) { c.fillRect(1440, 720, 300, 200); }, 1, paper("2")),
              QRect(1440, 720, 300, 200));
}

TEST(DrawnExtent, MeasuresOnThePaperAndLeavesAPagedLayoutAtItsFirstPage)
{
    const PaperFormat slip = paper("2");
    const QRect box = drawnExtent([](PrintCanvas& c) { drawSample(c); }, 2, slip);
    // From the title's top to the foot of the total; the band line at x 19700 is off the paper.
    EXPECT_EQ(box.top(), 900);
    EXPECT_EQ(box.right(), 7400 + PainterCanvas::RuleWidth / 2);
    EXPECT_EQ(box.bottom(), 2475 + printTextHeight(10) - 1);
    // A drawing that lies only off the paper measures as empty.
    EXPECT_TRUE(drawnExtent([](PrintCanvas& c) { c.line(19700, 0, 19700, 100); }, 1, slip).isEmpty());

    ListSheet sheet;
    sheet.title = QStringLiteral("库存");
    sheet.columns = {{QStringLiteral("品名"), 4000}};
    for (int i = 0; i < 100; ++i)
        sheet.rows.append({QStringLiteral("商品%1").arg(i)});
    const int pages = ListPrint::pageCount(sheet);
    const PrintLayout layout = ListPrint::pagesLayout(sheet);
    // The extent is measured and discarded; printing afterwards must still start on page 1, so
    // measuring must not leave the paged layout advanced.
    drawnExtent(layout, pages, ListPrint::paper());
    RecordingCanvas canvas;
    // For a paged layout, each "copy" is one page of the sheet.
    ASSERT_TRUE(printCopies(canvas, pages, layout));
    EXPECT_TRUE(canvas.jobs().first().findText(QStringLiteral("第 1 页 共 %1 页").arg(pages)));
}

// A slip saved as PDF onto a full disk (no printer installed, the PDF offered instead): the
// save is told as failed and leaves no cut-off file that looks like the slip.
TEST(PdfCanvas, AFullDiskFailsTheSaveAndLeavesNoFile)
{
    SmallDisk disk(1);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    disk.fill();
    const QString path = disk.path() + QStringLiteral("/slip.pdf");
    {
        PdfCanvas canvas(path, paper("0"));
        const bool printed = printCopies(canvas, 3, [](PrintCanvas& c) { drawSample(c); });
        // The failure may come either from printing the copies or from finishing the file.
        EXPECT_FALSE(printed && canvas.finish());
        EXPECT_TRUE(canvas.errorText().contains(QStringLiteral("磁盘空间已满"))) << canvas.errorText().toStdString();
    }
    // A full disk must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(path)) << QFile(path).size();
}
