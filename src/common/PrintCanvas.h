#pragma once

#include "common/PaperFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPdfWriter;

// What every printed document draws on. Positions are twips (1/1440 inch) from the top left
// of the printable area; sizes are points; all text is bold. One job is one printed copy.
class PrintCanvas
{
public:
    virtual ~PrintCanvas() = default;

    virtual void beginJob() = 0;
    // (x, y) is the top left of the text line, as a printer's current position was.
    virtual void printAt(int x, int y, int size, const QString& text) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // A solid black rectangle (the bars of a barcode). A canvas that cannot fill draws it
    // as rules close together.
    virtual void fillRect(int x, int y, int width, int height);
    // Goes on to a fresh sheet within the same job (a document longer than its paper):
    // positions count from the new sheet's corner.
    virtual void newPage() = 0;
    // Width in twips of the text in the bold print font, for centring.
    virtual int textWidth(int size, const QString& text) const = 0;
    // False when the copy could not be printed; errorText() then says why.
    virtual bool endJob() = 0;
    virtual QString errorText() const = 0;
};

// A layout that draws one copy on a job that is already begun.
using PrintLayout = std::function<void(PrintCanvas&)>;

// Prints `copies` copies of the layout, each a job of its own. Stops at the first copy that
// fails and returns false; no copies at all is not a failure.
bool printCopies(PrintCanvas& canvas, int copies, const PrintLayout& layout);

// `text` cut with "…" so that it is at most `width` wide at `size`.
QString cutToWidth(const PrintCanvas& canvas, const QString& text, int width, int size);
// A heading that must stay on the paper (a long company name or address): the largest size
// from `size` down to `smallest` that holds it within `width`, cut with "…" only when even
// the smallest does not.
struct FittedText
{
    int size;
    QString text;
};
FittedText fitToWidth(const PrintCanvas& canvas, const QString& text, int width, int size, int smallest = 7);

// `text` broken into lines of at most `width` at `size`: after a blank or between two
// Chinese characters where it can, inside a word only when the word alone is too wide.
// Never cut; an empty text is one empty line.
QStringList wrapToWidth(const PrintCanvas& canvas, const QString& text, int width, int size);
// A text that must be read whole: at the largest size from `size` down to `smallest` at
// which it takes at most `maxLines` lines, wrapped; at `smallest` on as many lines as it
// takes when even that size needs more. Never cut.
struct WrappedText
{
    int size;
    QStringList lines;
};
WrappedText fitInLines(const PrintCanvas& canvas, const QString& text, int width, int maxLines, int size,
                       int smallest = 7);
// Distance between the tops of two wrapped lines at `size`.
constexpr int lineStep(int size)
{
    return size * 24;
}

// Why the file at `path` could not be written, in words the shop understands (the file
// system's own text is English at best and "Unknown error" at worst, so the place itself
// is looked at): a missing or read-only folder, a full disk (too little room for `bytes`),
// a folder under the name.
QString writeFailureReason(const QString& path, const QString& engineText = {}, qint64 bytes = 0);

// The bold print font: WenQuanYi Micro Hei when installed (it has the Chinese glyphs),
// else the default family.
QFont printFont(int size);

// Width in twips of the text in printFont(size), the same on every device: measured at
// 1440 pixels per inch and unhinted, so one pixel is one twip.
int printTextWidth(int size, const QString& text);

// Height in twips of a line of text in printFont(size), measured as printTextWidth().
int printTextHeight(int size);

// The page of a paper format: its full size, portrait as given, no margins.
QPageLayout printPageLayout(const PaperFormat& paper);

// Draws with a QPainter. Twips become device units by the device's resolution
// (dpi / 1440 per twip), so a layout lands at the same place on paper, PDF and screen.
// Anything drawn past the page edge is clipped by the device.
class PainterCanvas : public PrintCanvas
{
    Q_DECLARE_TR_FUNCTIONS(PainterCanvas)

public:
    explicit PainterCanvas(PaperFormat paper);

    void printAt(int x, int y, int size, const QString& text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(int x, int y, int width, int height) override;
    int textWidth(int size, const QString& text) const override;
    QString errorText() const override;

    const PaperFormat& paper() const { return m_paper; }

    // Line width of the rules, in twips (never thinner than one device pixel).
    static constexpr int RuleWidth = 12;

protected:
    // Records why when the device refuses to be painted on.
    bool startPainting(QPaintDevice& device);
    bool stopPainting();
    bool painting() const { return m_painter.isActive(); }
    QPainter& painter() { return m_painter; }
    void setErrorText(const QString& text) { m_error = text; }

private:
    QPointF toDevice(int x, int y) const;

    PaperFormat m_paper;
    QPainter m_painter;
    double m_unitsPerTwipX = 1;
    double m_unitsPerTwipY = 1;
    QPen m_pen;
    QString m_error;
};

// Every job is the next page of one document on a paged device (a PDF, or the printer of
// a print preview). The owner sets the device's page layout. The document is complete
// after finish() (also called on destruction).
class PagedCanvas : public PainterCanvas
{
public:
    PagedCanvas(QPagedPaintDevice& device, PaperFormat paper);
    ~PagedCanvas() override;

    void beginJob() override;
    void newPage() override;
    bool endJob() override;
    // Ends the document; false when it could not be written.
    bool finish();
    int pageCount() const { return m_pages; }

protected:
    virtual QString startFailureText() const;
    // False when the device cannot take a document at all (its first job then fails).
    virtual bool canStart() const { return true; }
    // Called once when the painting ended well: false (with the error text set) when the
    // output could not be completed after all.
    virtual bool completeOutput() { return true; }

private:
    QPagedPaintDevice& m_device;
    int m_pages = 0;
    bool m_failed = false;
    bool m_finished = false;
};

namespace detail {
struct PdfWriterHolder
{
    // The document is made in memory and written out whole at the end: a write that fails
    // (a full disk) is then seen, and leaves no cut-off file under the name.
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfWriter> writer;
};
}

// A PDF file with one page per job (all copies in one file), page size = paper format.
class PdfCanvas : private detail::PdfWriterHolder, public PagedCanvas
{
public:
    PdfCanvas(const QString& path, PaperFormat paper);
    ~PdfCanvas() override;

    const QString& path() const { return m_path; }

protected:
    QString startFailureText() const override;
    bool canStart() const override { return file->isOpen(); }
    bool completeOutput() override;

private:
    QString m_path;
};

// One white image per job, for on-screen previews.
class ImageCanvas : public PainterCanvas
{
public:
    explicit ImageCanvas(PaperFormat paper, int dpi = 96);

    void beginJob() override;
    void newPage() override;
    bool endJob() override;

    // Every sheet drawn, in order (a long document gives more than one per job).
    QList<QImage> pages() const { return m_pages; }
    QSize pagePixelSize() const;
    int dpi() const { return m_dpi; }

private:
    int m_dpi;
    QImage m_current;
    QList<QImage> m_pages;
};

// Measures where a layout draws: the box around every text and line, cut to the paper, in
// twips from the paper's corner. What falls wholly outside the paper (the band line at
// x 19700 of the slips) is left out: no placement brings it on.
class ExtentCanvas : public PrintCanvas
{
public:
    explicit ExtentCanvas(const PaperFormat& paper);

    void beginJob() override {}
    void printAt(int x, int y, int size, const QString& text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(int x, int y, int width, int height) override;
    // Every sheet lies on the same paper: the extent covers them all.
    void newPage() override {}
    int textWidth(int size, const QString& text) const override;
    bool endJob() override { return true; }
    QString errorText() const override { return {}; }

    // Empty when nothing was drawn on the paper.
    QRect extent() const { return m_extent; }

private:
    void add(const QRect& box);

    QRect m_paper;
    QRect m_extent;
};

// Where `jobs` jobs of the layout draw together (a layout that draws the next page on each
// job goes round once and starts from its first page again).
QRect drawnExtent(const PrintLayout& layout, int jobs, const PaperFormat& paper);

// One recorded canvas call.
struct PrintOp
{
    // A Box is a fillRect() from (x, y) to (x2, y2).
    enum Kind { BeginJob, Text, Line, EndJob, NewPage, Box };
    Kind kind = Text;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    int size = 0;
    QString text;
    int page = 0; // the sheet of its job, from 0

    QString toString() const;
    friend bool operator==(const PrintOp&, const PrintOp&) = default;
};

// What one job drew, in drawing order. `begun`/`ended` are false when the layout drew
// outside beginJob()/endJob().
struct PrintJob
{
    QList<PrintOp> texts;
    QList<PrintOp> lines;
    bool begun = true;
    bool ended = false;
    int pages = 1;
    QList<PrintOp> boxes;

    QList<PrintOp> textsAt(int y) const;
    std::optional<PrintOp> findText(const QString& text) const;
    friend bool operator==(const PrintJob&, const PrintJob&) = default;
};

// Keeps every call, for tests of layouts.
class RecordingCanvas : public PrintCanvas
{
public:
    // Fixed: a character from U+2E80 on (Chinese, full-width punctuation) is one em
    // (size * 20 twips) wide, any other half an em, so widths are the same on every
    // machine. RealFont: printTextWidth(), as the printer measures.
    enum class Widths { Fixed, RealFont };

    explicit RecordingCanvas(Widths widths = Widths::Fixed) : m_widths(widths) {}

    void beginJob() override;
    void printAt(int x, int y, int size, const QString& text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(int x, int y, int width, int height) override;
    void newPage() override;
    int textWidth(int size, const QString& text) const override;
    bool endJob() override;
    QString errorText() const override { return m_error; }

    // From now on every endJob() fails with this text (a printer that broke down).
    void failJobs(const QString& error) { m_failure = error; }

    const QList<PrintOp>& ops() const { return m_ops; }
    QList<PrintJob> jobs() const;
    // Over all jobs:
    QList<PrintOp> texts() const;
    QList<PrintOp> textsAt(int y) const;
    std::optional<PrintOp> findText(const QString& text) const;
    QList<PrintOp> lines() const;
    QList<PrintOp> boxes() const;

    static int fixedTextWidth(int size, const QString& text);

private:
    Widths m_widths;
    QList<PrintOp> m_ops;
    int m_page = 0;
    QString m_failure;
    QString m_error;
};
