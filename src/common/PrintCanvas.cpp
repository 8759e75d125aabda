/*
 * Turns a layout's drawing calls, given in twips and points, into output on several kinds of
 * canvas, and gives layouts helpers that fit text to a width. All measuring goes through
 * printTextWidth() and printTextHeight(), which use one unhinted bold font at 1440 pixels per
 * inch, so widths computed for placement agree with what a painter later draws. PainterCanvas
 * converts twips to device units. PagedCanvas makes successive jobs pages of one document and
 * needs finish() (also run by its destructor) to complete it. PdfCanvas keeps the PDF in memory
 * until that point, ImageCanvas keeps one image per sheet, ExtentCanvas only measures, and
 * RecordingCanvas stores every call.
 */
#include "common/PrintCanvas.h"

#include "common/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextBoundaryFinder>
#include <QtMath>

#include <algorithm>

namespace {
const QString PreferredFamily = QStringLiteral("WenQuanYi Micro Hei");

QFont basePrintFont()
{
    // The family is chosen once per process (a function-local static), so a font installed while
    // the program runs is not picked up until a restart.
    static const QString family = QFontDatabase::families().contains(PreferredFamily)
                                      ? PreferredFamily
                                      : QFont().family();
    QFont font(family);
    font.setBold(true);
    // Unhinted glyphs scale linearly, so a width measured once holds on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
}

bool printCopies(PrintCanvas& canvas, int copies, const PrintLayout& layout)
{
    // Every copy is begun and ended on the canvas. Zero or negative copies run no layout and
    // return true.
    for (int copy = 0; copy < copies; ++copy) {
        canvas.beginJob();
        layout(canvas);
        if (!canvas.endJob())
            return false;
    }
    return true;
}

void PrintCanvas::fillRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Rules a rule's width apart cover the area on any canvas that draws lines.
    constexpr int step = PainterCanvas::RuleWidth;
    const int half = step / 2;
    // A bar no wider than one rule becomes a single rule down its middle.
    if (width <= step) {
        line(x + width / 2, y, x + width / 2, y + height);
        return;
    }
    // Rules sit half a rule inside each edge and step one rule width apart, the last one clamped
    // to the right edge. Width 30 at x 0 gives rules at 6, 18 and 24, which, each 12 twips wide,
    // cover 0 to 30.
    for (int at = x + half;; at += step) {
        const int lineX = std::min(at, x + width - half);
        line(lineX, y + half, lineX, y + height - half);
        if (lineX >= x + width - half)
            break;
    }
}

QString cutToWidth(const PrintCanvas& canvas, const QString& text, int width, int size)
{
    // Text that already fits comes back unchanged, without an ellipsis.
    if (canvas.textWidth(size, text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("…");
    QString t = text;
    // Drops one UTF-16 unit at a time from the end until the rest plus "…" fits. If not even the
    // ellipsis alone fits, only "…" is returned, and it is still wider than width.
    while (!t.isEmpty() && canvas.textWidth(size, t + ellipsis) > width)
        t.chop(1);
    return t + ellipsis;
}

FittedText fitToWidth(const PrintCanvas& canvas, const QString& text, int width, int size, int smallest)
{
    // Shrinks one point at a time. At size 12 with smallest 7, text that first fits at 9 comes
    // back at size 9, uncut. Text too wide even at 7 is cut with "…" at size 7.
    while (size > smallest && canvas.textWidth(size, text) > width)
        --size;
    return {size, cutToWidth(canvas, text, width, size)};
}

namespace {

// The pieces between the places a line may break, each with the blanks that follow it.
QStringList breakPieces(const QString& text, QTextBoundaryFinder::BoundaryType type)
{
    QStringList pieces;
    QTextBoundaryFinder finder(type, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        // Line boundaries that are not break opportunities are passed over, except the one at the
        // text's end. Each piece therefore runs from one allowed break to the next.
        if (type == QTextBoundaryFinder::Line && !(finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
            && at < text.size())
            continue;
        if (at > start)
            pieces << text.mid(start, at - start);
        start = at;
    }
    // Any tail after the last boundary kept becomes the final piece, so no text is lost.
    if (start < text.size())
        pieces << text.mid(start);
    return pieces;
}

int widthOf(const PrintCanvas& canvas, int size, const QString& text)
{
    // Blanks at a line's end take no room on paper.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    // Only the measurement is trimmed; the text itself keeps its blanks.
    return canvas.textWidth(size, text.left(end));
}

} // namespace

QStringList wrapToWidth(const PrintCanvas& canvas, const QString& text, int width, int size)
{
    QStringList lines;
    QString current;
    // Each finished line is trimmed, because pieces carry their trailing blanks. An empty current
    // line adds nothing.
    const auto flush = [&] {
        if (!current.isEmpty())
            lines << current.trimmed();
        current.clear();
    };
    for (const QString& piece : breakPieces(text, QTextBoundaryFinder::Line)) {
        // Greedy fill: a piece joins the current line as long as the line, with blanks at its end
        // ignored, stays within width.
        if (widthOf(canvas, size, current + piece) <= width) {
            current += piece;
            continue;
        }
        flush();
        // A piece that fits on a line of its own starts the next line.
        if (widthOf(canvas, size, piece) <= width) {
            current = piece;
            continue;
        }
        // A word wider than the line goes over, character by character.
        for (const QString& character : breakPieces(piece, QTextBoundaryFinder::Grapheme)) {
            // The first character of a line is always taken, even when it is wider than width, so
            // the loop always moves on.
            if (!current.isEmpty() && widthOf(canvas, size, current + character) > width)
                flush();
            current += character;
        }
    }
    flush();
    // An empty text gives one empty line rather than none.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

WrappedText fitInLines(const PrintCanvas& canvas, const QString& text, int width, int maxLines, int size,
                       int smallest)
{
    for (int s = size; s > smallest; --s) {
        // A text that fits on one line is kept whole rather than wrapped. Sizes are tried from
        // size down to smallest + 1: with size 10, smallest 7 and maxLines 2, the first of 10, 9
        // and 8 that gives at most two lines wins.
        QStringList lines = canvas.textWidth(s, text) <= width ? QStringList{text} : wrapToWidth(canvas, text, width, s);
        if (lines.size() <= maxLines)
            return {s, lines};
    }
    // At smallest, every line is returned even when there are more than maxLines.
    if (canvas.textWidth(smallest, text) <= width)
        return {smallest, {text}};
    return {smallest, wrapToWidth(canvas, text, width, smallest)};
}

QFont printFont(int size)
{
    QFont font = basePrintFont();
    // Sizes below 1 are raised to 1 point.
    font.setPointSize(std::max(1, size));
    return font;
}

int printTextWidth(int size, const QString& text)
{
    QFont font = basePrintFont();
    // A point is TwipsPerPoint twips, so a pixel size of size * TwipsPerPoint, at the assumed 1440
    // pixels per inch, makes one pixel one twip.
    font.setPixelSize(std::max(1, size) * TwipsPerPoint);
    return qRound(QFontMetricsF(font).horizontalAdvance(text));
}

int printTextHeight(int size)
{
    QFont font = basePrintFont();
    font.setPixelSize(std::max(1, size) * TwipsPerPoint);
    // Rounded up, so the height in whole twips never falls short of the font's line height.
    return qCeil(QFontMetricsF(font).height());
}

QPageLayout printPageLayout(const PaperFormat& paper)
{
    // ExactMatch keeps the paper's own millimetre size rather than snapping it to a nearby
    // standard size.
    const QPageSize size(paper.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

// ---- PainterCanvas

PainterCanvas::PainterCanvas(PaperFormat paper)
    : m_paper(std::move(paper))
{
}

bool PainterCanvas::startPainting(QPaintDevice& device)
{
    // A device that refuses a painter leaves the scale and pen unchanged, and the caller sets the
    // error text.
    if (!m_painter.begin(&device))
        return false;
    // Device units per twip are the logical dpi over 1440. A PDF writer set to 1440 dpi gives
    // exactly 1; a 96 dpi image gives about 0.067.
    m_unitsPerTwipX = double(device.logicalDpiX()) / TwipsPerInch;
    m_unitsPerTwipY = double(device.logicalDpiY()) / TwipsPerInch;
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    m_pen = QPen(Qt::black);
    // A rule is RuleWidth twips wide but at least one device unit. At 96 dpi, 12 twips would be
    // 0.8 pixels, so it becomes 1.
    m_pen.setWidthF(std::max(1.0, RuleWidth * m_unitsPerTwipX));
    // Square caps extend each rule by half its width past both ends.
    m_pen.setCapStyle(Qt::SquareCap);
    return true;
}

bool PainterCanvas::stopPainting()
{
    // Stopping a painter that is not active counts as success, so this may be called more than
    // once.
    return !m_painter.isActive() || m_painter.end();
}

QPointF PainterCanvas::toDevice(int x, int y) const
{
    return {x * m_unitsPerTwipX, y * m_unitsPerTwipY};
}

void PainterCanvas::printAt(int x, int y, int size, const QString& text)
{
    if (!m_painter.isActive() || text.isEmpty())
        return;
    const QFont font = printFont(size);
    m_painter.setFont(font);
    // drawText places text by its baseline, so the ascent measured on this device is added to turn
    // the layout's top-of-line y into a baseline.
    const qreal ascent = QFontMetricsF(font, m_painter.device()).ascent();
    m_painter.drawText(toDevice(x, y) + QPointF(0, ascent), text);
}

void PainterCanvas::line(int x1, int y1, int x2, int y2)
{
    if (!m_painter.isActive())
        return;
    // Set every time: a new page may start from a fresh graphics state.
    m_painter.setPen(m_pen);
    m_painter.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

void PainterCanvas::fillRect(int x, int y, int width, int height)
{
    if (!m_painter.isActive() || width <= 0 || height <= 0)
        return;
    // The rectangle is filled directly, not drawn with rules as in the base class.
    m_painter.fillRect(QRectF(toDevice(x, y), toDevice(x + width, y + height)), Qt::black);
}

int PainterCanvas::textWidth(int size, const QString& text) const
{
    return printTextWidth(size, text);
}

QString PainterCanvas::errorText() const
{
    return m_error;
}

// ---- PagedCanvas

PagedCanvas::PagedCanvas(QPagedPaintDevice& device, PaperFormat paper)
    : PainterCanvas(std::move(paper))
    , m_device(device)
{
}

PagedCanvas::~PagedCanvas()
{
    finish();
}

void PagedCanvas::beginJob()
{
    // After a failure or after finish(), every further job is ignored and endJob() reports false.
    if (m_failed || m_finished)
        return;
    // The first job starts the painter, which opens the first page; each later job asks the device
    // for a new page instead. m_pages counts jobs, so newPage() within a job does not raise it.
    if (m_pages == 0) {
        if (!canStart() || !startPainting(m_device)) {
            m_failed = true;
            setErrorText(startFailureText());
            return;
        }
    } else if (!m_device.newPage()) {
        m_failed = true;
        setErrorText(tr("无法开始新的一页。"));
        return;
    }
    ++m_pages;
}

void PagedCanvas::newPage()
{
    // Before the first job there is no page to turn, so the call does nothing.
    if (m_failed || m_finished || m_pages == 0)
        return;
    if (!m_device.newPage()) {
        m_failed = true;
        setErrorText(tr("无法开始新的一页。"));
    }
}

QString PagedCanvas::startFailureText() const
{
    return tr("无法开始输出，请检查打印机是否可用。");
}

bool PagedCanvas::endJob()
{
    // Nothing is output here. The job's result is whatever beginJob() and newPage() left, and any
    // job on a finished canvas fails.
    return !m_failed && !m_finished && m_pages > 0;
}

bool PagedCanvas::finish()
{
    // A second call returns the first result without touching the device again.
    if (m_finished)
        return !m_failed;
    m_finished = true;
    // Ending the painter completes the document on the device. completeOutput() runs only when
    // that worked, no earlier step failed and at least one page was made, so an empty canvas
    // writes nothing.
    if (!stopPainting()) {
        m_failed = true;
        setErrorText(tr("输出没有完成。"));
    } else if (!m_failed && m_pages > 0 && !completeOutput()) {
        m_failed = true;
    }
    return !m_failed;
}

// ---- PdfCanvas

QString writeFailureReason(const QString& path, const QString& engineText, qint64 bytes)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString where = QDir::toNativeSeparators(folder.absoluteFilePath());
    // A full disk named in the engine text is checked first. After that the place itself is
    // examined, from the file out to its disk, and the first cause found is the one reported.
    if (Messages::isDiskFull(engineText))
        return PagedCanvas::tr("磁盘空间已满") + QLatin1Char('\n') + Messages::diskFullAdvice();
    if (file.isDir())
        return PagedCanvas::tr("同名的文件夹已经存在，请换一个文件名");
    if (!folder.exists())
        return PagedCanvas::tr("文件夹“%1”不存在").arg(where);
    if (!folder.isDir())
        return PagedCanvas::tr("“%1”不是文件夹").arg(where);
    if (engineText.contains(QLatin1String("Read-only file system"), Qt::CaseInsensitive))
        return PagedCanvas::tr("文件夹“%1”所在的磁盘只能读不能写").arg(where);
    if (file.exists() && !file.isWritable())
        return PagedCanvas::tr("同名的文件是只读的，请换一个文件名");
    if (!folder.isWritable() || engineText.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive))
        return PagedCanvas::tr("没有在文件夹“%1”里写文件的权限，请选择别的文件夹").arg(where);
    const QStorageInfo disk(folder.absoluteFilePath());
    if (disk.isValid() && disk.isReadOnly())
        return PagedCanvas::tr("文件夹“%1”所在的磁盘只能读不能写").arg(where);
    // With no byte count, less than 64 KiB free counts as a full disk. With bytes given, free
    // space below the larger of that size and 64 KiB does.
    if (disk.isValid() && disk.bytesAvailable() < std::max<qint64>(64 * 1024, bytes))
        return PagedCanvas::tr("磁盘空间已满") + QLatin1Char('\n') + Messages::diskFullAdvice();
    // When nothing more specific was found and the engine text says nothing useful, a general hint
    // replaces it. Any other engine text is passed through.
    if (engineText.isEmpty() || engineText.contains(QLatin1String("Unknown error"), Qt::CaseInsensitive))
        return PagedCanvas::tr("请检查文件夹是否可以写入、磁盘是否已满");
    return engineText;
}

namespace {

// The target is opened at once, so that a path that cannot be written fails the first page.
detail::PdfWriterHolder pdfInMemory(const QString& path)
{
    detail::PdfWriterHolder h;
    h.file = std::make_unique<QSaveFile>(path);
    h.buffer = std::make_unique<QBuffer>();
    // Neither open result is checked here. canStart() looks at the file later, so an unwritable
    // path fails the first job rather than the constructor.
    h.file->open(QIODevice::WriteOnly);
    h.buffer->open(QIODevice::WriteOnly);
    // The writer draws into the memory buffer; the save file receives the bytes only in
    // completeOutput().
    h.writer = std::make_unique<QPdfWriter>(h.buffer.get());
    return h;
}

} // namespace

// PdfWriterHolder comes first among the bases, so it is built before PagedCanvas, and *writer
// already exists when PagedCanvas takes it.
PdfCanvas::PdfCanvas(const QString& path, PaperFormat paper)
    : detail::PdfWriterHolder(pdfInMemory(path))
    , PagedCanvas(*writer, paper)
    , m_path(path)
{
    // One device unit per twip keeps the layout's numbers exact in the file.
    writer->setResolution(TwipsPerInch);
    writer->setPageLayout(printPageLayout(paper));
    writer->setCreator(QCoreApplication::applicationName());
}

// Once ~PagedCanvas runs, calls to completeOutput() no longer reach this class's override, so
// finishing here is what actually saves the file.
PdfCanvas::~PdfCanvas()
{
    // Here, while the file is still this canvas's to write.
    finish();
}

bool PdfCanvas::completeOutput()
{
    // Flushed and checked before the commit: QSaveFile's commit alone was seen to report a
    // file cut off by a full disk as written.
    const bool written = file->write(buffer->data()) == buffer->size() && file->flush()
        && file->error() == QFileDevice::NoError;
    // If any step fails, the commit is not tried.
    if (written && file->commit())
        return true;
    // cancelWriting() drops the temporary file, so a file already under the name is left as it
    // was.
    const QString why = file->errorString();
    file->cancelWriting();
    setErrorText(tr("无法写入文件：%1\n原因：%2")
                     .arg(QDir::toNativeSeparators(m_path), writeFailureReason(m_path, why, buffer->size())));
    return false;
}

QString PdfCanvas::startFailureText() const
{
    // Used when the file could not be opened. No byte count is known yet, so only the 64 KiB room
    // check applies.
    return tr("无法写入文件：%1\n原因：%2")
        .arg(QDir::toNativeSeparators(m_path), writeFailureReason(m_path, file->errorString()));
}

// ---- ImageCanvas

ImageCanvas::ImageCanvas(PaperFormat paper, int dpi)
    : PainterCanvas(std::move(paper))
    , m_dpi(dpi)
{
}

QSize ImageCanvas::pagePixelSize() const
{
    // Millimetres to inches to pixels: 80 mm at 96 dpi is 3.15 inches, or 302 pixels.
    const QSizeF inches = paper().sizeMm / 25.4;
    return {qRound(inches.width() * m_dpi), qRound(inches.height() * m_dpi)};
}

void ImageCanvas::beginJob()
{
    // A job begun while another is still painting throws away that unfinished sheet.
    stopPainting();
    m_current = QImage(pagePixelSize(), QImage::Format_RGB32);
    // The image's dots per metre carry the dpi (96 / 0.0254 rounds to 3780), so the logical dpi
    // read by startPainting() matches m_dpi and twips map to the intended pixels.
    const int dotsPerMeter = qRound(m_dpi / 0.0254);
    m_current.setDotsPerMeterX(dotsPerMeter);
    m_current.setDotsPerMeterY(dotsPerMeter);
    m_current.fill(Qt::white);
    // On failure the image stays blank, and endJob() later returns false.
    if (!startPainting(m_current))
        setErrorText(tr("无法生成预览图像。"));
}

void ImageCanvas::newPage()
{
    // The finished sheet is kept, and a fresh white sheet of the same size is begun.
    if (!painting())
        return;
    stopPainting();
    m_pages.append(m_current);
    beginJob();
}

bool ImageCanvas::endJob()
{
    // Without an active painter (no job begun, or painting refused), nothing is appended and the
    // job fails.
    if (!painting())
        return false;
    stopPainting();
    m_pages.append(m_current);
    m_current = QImage();
    return true;
}

// ---- ExtentCanvas

ExtentCanvas::ExtentCanvas(const PaperFormat& paper)
    : m_paper(QPoint(0, 0), paper.sizeTwips())
{
}

void ExtentCanvas::add(const QRect& box)
{
    // Parts outside the paper are cut off, and a box wholly outside adds nothing. The first box on
    // the paper becomes the extent, because uniting with an empty QRect gives the other rectangle.
    const QRect onPaper = box.intersected(m_paper);
    if (!onPaper.isEmpty())
        m_extent |= onPaper;
}

void ExtentCanvas::printAt(int x, int y, int size, const QString& text)
{
    // Each text counts as its measured width by one line height, from its top-left corner.
    if (!text.isEmpty())
        add(QRect(x, y, textWidth(size, text), printTextHeight(size)));
}

void ExtentCanvas::line(int x1, int y1, int x2, int y2)
{
    // A rule is counted with half its width on every side, past its ends as well. A line from (0,
    // 100) to (500, 100) covers 6 twips above, below and beyond each end.
    const int half = PainterCanvas::RuleWidth / 2;
    add(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
            .adjusted(-half, -half, half, half));
}

void ExtentCanvas::fillRect(int x, int y, int width, int height)
{
    if (width > 0 && height > 0)
        add(QRect(x, y, width, height));
}

int ExtentCanvas::textWidth(int size, const QString& text) const
{
    return printTextWidth(size, text);
}

QRect drawnExtent(const PrintLayout& layout, int jobs, const PaperFormat& paper)
{
    ExtentCanvas canvas(paper);
    // The jobs run as copies, so the extent covers everything that each run drew.
    printCopies(canvas, jobs, layout);
    return canvas.extent();
}

// ---- RecordingCanvas

QString PrintOp::toString() const
{
    // Ops on sheets after the first get a 1-based page suffix; ops on the first sheet have none.
    switch (kind) {
    case BeginJob:
        return QStringLiteral("BeginJob");
    case EndJob:
        return QStringLiteral("EndJob");
    case NewPage:
        return QStringLiteral("NewPage");
    case Line:
        return QStringLiteral("Line(%1, %2)-(%3, %4)").arg(x).arg(y).arg(x2).arg(y2)
               + (page > 0 ? QStringLiteral(" page %1").arg(page + 1) : QString());
    case Box:
        return QStringLiteral("Box(%1, %2)-(%3, %4)").arg(x).arg(y).arg(x2).arg(y2)
               + (page > 0 ? QStringLiteral(" page %1").arg(page + 1) : QString());
    case Text:
        break;
    }
    // Text falls through the switch to here.
    return QStringLiteral("Text(%1, %2, %3, \"%4\")").arg(x).arg(y).arg(size).arg(text)
           + (page > 0 ? QStringLiteral(" page %1").arg(page + 1) : QString());
}

QList<PrintOp> PrintJob::textsAt(int y) const
{
    QList<PrintOp> out;
    for (const auto& op : texts)
        if (op.y == y)
            out.append(op);
    return out;
}

std::optional<PrintOp> PrintJob::findText(const QString& text) const
{
    for (const auto& op : texts)
        if (op.text == text)
            return op;
    return std::nullopt;
}

void RecordingCanvas::beginJob()
{
    // Sheet numbers restart for each job, so op.page counts within its job.
    m_page = 0;
    m_ops.append(PrintOp{PrintOp::BeginJob, 0, 0, 0, 0, 0, {}});
}

void RecordingCanvas::printAt(int x, int y, int size, const QString& text)
{
    m_ops.append(PrintOp{PrintOp::Text, x, y, 0, 0, size, text, m_page});
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2)
{
    m_ops.append(PrintOp{PrintOp::Line, x1, y1, x2, y2, 0, {}, m_page});
}

void RecordingCanvas::fillRect(int x, int y, int width, int height)
{
    // A box is stored by its corners: fillRect(10, 20, 5, 8) is recorded as (10, 20)-(15, 28).
    m_ops.append(PrintOp{PrintOp::Box, x, y, x + width, y + height, 0, {}, m_page});
}

void RecordingCanvas::newPage()
{
    ++m_page;
    // The NewPage op carries the number of the sheet it starts.
    m_ops.append(PrintOp{PrintOp::NewPage, 0, 0, 0, 0, 0, {}, m_page});
}

int RecordingCanvas::fixedTextWidth(int size, const QString& text)
{
    int halfEms = 0;
    // Counts half-ems per code point. At size 10, two Latin letters and one Chinese character give
    // 1 + 1 + 2 = 4 half-ems, which is 4 × 10 × TwipsPerPoint / 2 twips.
    for (char32_t c : text.toUcs4())
        halfEms += c >= 0x2E80 ? 2 : 1;
    return halfEms * size * TwipsPerPoint / 2;
}

int RecordingCanvas::textWidth(int size, const QString& text) const
{
    return m_widths == Widths::Fixed ? fixedTextWidth(size, text) : printTextWidth(size, text);
}

bool RecordingCanvas::endJob()
{
    // The EndJob op is recorded even when the job fails. The failure text becomes errorText() for
    // every job that fails.
    m_ops.append(PrintOp{PrintOp::EndJob, 0, 0, 0, 0, 0, {}});
    if (m_failure.isEmpty())
        return true;
    m_error = m_failure;
    return false;
}

QList<PrintJob> RecordingCanvas::jobs() const
{
    QList<PrintJob> out;
    // Drawing outside a begun job opens a job marked not begun and not ended. A BeginJob always
    // starts a new job, even when the previous one never ended.
    bool open = false;
    auto current = [&]() -> PrintJob& {
        if (!open) {
            out.append(PrintJob{{}, {}, false, false, 1, {}});
            open = true;
        }
        return out.last();
    };
    for (const auto& op : m_ops) {
        switch (op.kind) {
        case PrintOp::BeginJob:
            out.append(PrintJob{});
            open = true;
            break;
        case PrintOp::EndJob:
            // An EndJob with no open job produces an empty job that is ended but not begun.
            current().ended = true;
            open = false;
            break;
        case PrintOp::Text:
            current().texts.append(op);
            break;
        case PrintOp::Line:
            current().lines.append(op);
            break;
        case PrintOp::Box:
            current().boxes.append(op);
            break;
        case PrintOp::NewPage:
            // A job's page count is the highest sheet number seen plus one; a job with no NewPage
            // stays at 1.
            current().pages = op.page + 1;
            break;
        }
    }
    return out;
}

QList<PrintOp> RecordingCanvas::texts() const
{
    QList<PrintOp> out;
    for (const auto& op : m_ops)
        if (op.kind == PrintOp::Text)
            out.append(op);
    return out;
}

QList<PrintOp> RecordingCanvas::textsAt(int y) const
{
    QList<PrintOp> out;
    // Matches the exact y of a text's top, across every job and sheet.
    for (const auto& op : m_ops)
        if (op.kind == PrintOp::Text && op.y == y)
            out.append(op);
    return out;
}

std::optional<PrintOp> RecordingCanvas::findText(const QString& text) const
{
    // Returns the first recorded text equal to text, across all jobs.
    for (const auto& op : m_ops)
        if (op.kind == PrintOp::Text && op.text == text)
            return op;
    return std::nullopt;
}

QList<PrintOp> RecordingCanvas::lines() const
{
    QList<PrintOp> out;
    for (const auto& op : m_ops)
        if (op.kind == PrintOp::Line)
            out.append(op);
    return out;
}

QList<PrintOp> RecordingCanvas::boxes() const
{
    QList<PrintOp> out;
    for (const auto& op : m_ops)
        if (op.kind == PrintOp::Box)
            out.append(op);
    return out;
}
