/*
 * Sends a print layout to the default printer, to a PDF file, or into a print preview.
 * PrintService picks the printer, checks through PrintQueue that the queue takes jobs and that the
 * printer takes the sheet size, and offers a PDF when it cannot print. The copies are drawn by
 * printCopies() onto a canvas. PrinterCanvas turns the canvas's job calls into printer documents:
 * with EachCopy each copy becomes its own document, and with OneDocument all jobs are pages of one
 * document sent by finish().
 */
#include "widgets/PrintService.h"

#include "common/Prompter.h"
#include "widgets/PrintQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <optional>

namespace {

// Whether the printer can take the sheet: any size, or one of its own sizes that matches.
bool takesPaper(const QPrinterInfo& info, const PaperFormat& paper)
{
    // A null printer info, or one that takes custom sizes, is not second-guessed.
    if (info.isNull() || info.supportsCustomPageSizes())
        return true;
    const QList<QPageSize> sizes = info.supportedPageSizes();
    return std::any_of(sizes.begin(), sizes.end(), [&](const QPageSize& size) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Each side may differ by 1 mm: a 210×297 sheet matches a printer size of 210.4×296.6.
        return qAbs(mm.width() - paper.sizeMm.width()) <= 1 && qAbs(mm.height() - paper.sizeMm.height()) <= 1;
    });
}

bool isSystemPrinter(const QPrinter& printer)
{
    // Only native output goes to a print-system queue; PDF output writes a file.
    return printer.outputFormat() == QPrinter::NativeFormat;
}

} // namespace

// ---- PrinterCanvas

PrinterCanvas::PrinterCanvas(QPrinter& printer, PaperFormat paper, PrintJobs jobs, QRect content)
    : PainterCanvas(std::move(paper))
    , m_printer(printer)
    , m_jobs(jobs)
    , m_content(content)
{
}

PrinterCanvas::~PrinterCanvas()
{
    // Finishing on destruction sends or aborts whatever the caller left open.
    finish();
}

bool PrinterCanvas::startDocument()
{
    setPrinterPaper(m_printer, paper(), m_content);
    if (isSystemPrinter(m_printer)) {
        // The queue's newest job is marked before painting, so this document must show up as the
        // first job newer than the mark.
        m_queue = std::make_unique<PrintQueue>(m_printer.printerName());
        m_queue->markJobs();
    }
    if (startPainting(m_printer))
        return true;
    // For a PDF target the error names the file and why it could not be written; otherwise it
    // names the printer.
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        setErrorText(tr("无法写入文件：%1\n原因：%2")
                         .arg(QDir::toNativeSeparators(m_printer.outputFileName()),
                              writeFailureReason(m_printer.outputFileName())));
    else
        setErrorText(tr("打印机“%1”无法开始打印。").arg(m_printer.printerName()));
    return false;
}

bool PrinterCanvas::endDocument()
{
    // Ending the painter hands the document to the print system (or writes the file).
    if (!stopPainting() || m_printer.printerState() == QPrinter::Error) {
        setErrorText(tr("打印机“%1”没有接受打印任务。").arg(m_printer.printerName()));
        return false;
    }
    // Qt does not tell whether the print system took the document; ask the system itself.
    if (m_queue) {
        // The document counts as lost when no newer job appeared or the job was aborted or
        // cancelled.
        const QString lost = m_queue->lostJobReason();
        if (!lost.isEmpty()) {
            setErrorText(lost);
            return false;
        }
    }
    ++m_sent;
    return true;
}

void PrinterCanvas::beginJob()
{
    // Each copy is its own document: any painting still open is stopped, and a fresh document with
    // its own job mark is started.
    if (m_jobs == PrintJobs::EachCopy) {
        stopPainting();
        startDocument();
        return;
    }
    if (m_failed || m_finished)
        return;
    // The first job opens the document and each later job only a new page: three jobs give one
    // document of three pages, with m_pages at 3.
    if (m_pages == 0) {
        m_failed = !startDocument();
    } else if (!m_printer.newPage()) {
        m_failed = true;
        setErrorText(tr("无法开始新的一页。"));
    }
    if (!m_failed)
        ++m_pages;
}

void PrinterCanvas::newPage()
{
    // A page break within a job, ignored when nothing is painting or the document has already
    // failed.
    if (!painting() || m_failed)
        return;
    if (!m_printer.newPage()) {
        m_failed = true;
        setErrorText(tr("无法开始新的一页。"));
    }
}

bool PrinterCanvas::endJob()
{
    if (!painting()) {
        if (errorText().isEmpty())
            setErrorText(tr("打印任务没有开始。"));
        return false;
    }
    if (m_jobs == PrintJobs::EachCopy && m_failed) {
        // A copy whose next sheet could not start is not sent half printed.
        m_printer.abort();
        stopPainting();
        return false;
    }
    // In OneDocument mode a job ends without a hand-over, which happens only in finish(); in
    // EachCopy the copy is sent now.
    return m_jobs == PrintJobs::OneDocument || endDocument();
}

bool PrinterCanvas::finish()
{
    // Every copy was already sent by endJob, so finishing only stops any painting left.
    if (m_jobs == PrintJobs::EachCopy) {
        stopPainting();
        return true;
    }
    // Repeated calls, the destructor's included, return the first outcome without sending again.
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (m_failed) {
        // Half a list is not sent.
        if (painting())
            m_printer.abort();
        stopPainting();
        return false;
    }
    // When no job ever started, that is no failure and nothing is sent; otherwise the one document
    // is handed over here.
    m_failed = m_pages == 0 ? false : !endDocument();
    return !m_failed;
}

void setPrinterPaper(QPrinter& printer, const PaperFormat& paper, const QRect& content)
{
    printer.setFullPage(false);
    printer.setPageSize(QPageSize(paper.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Zero margins are asked for first; a printer that refuses them gets its minimum margins.
    if (!printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter)) {
        const QPageLayout layout = printer.pageLayout();
        printer.setPageMargins(layout.minimumMargins(), layout.units());
    }
    // Content that runs past the printable area switches to full-page mode, so drawing is measured
    // from the paper's corner instead of inside the margins.
    if (!fitsPrintableArea(content, printer.pageLayout()))
        printer.setFullPage(true);
}

bool fitsPrintableArea(const QRect& content, const QPageLayout& page)
{
    if (content.isEmpty())
        return true;
    // The printable size in points is scaled to twips, the unit the content rectangle uses.
    const QSizeF printable = page.paintRect(QPageLayout::Point).size() * TwipsPerPoint;
    // A twip of rounding is no reason to move the page.
    return content.x() + content.width() <= printable.width() + 1
           && content.y() + content.height() <= printable.height() + 1;
}

// ---- PrintService

PrintService::PrintService(Prompter& prompter, QWidget* parent)
    : m_prompter(prompter)
    , m_parent(parent)
{
}

bool PrintService::print(const PrintLayout& layout, const PaperFormat& paper, int copies,
                         const QString& documentName)
{
    // Here count is a number of copies, each sent as its own print job; printPages passes pages
    // sent as one document.
    return send(layout, paper, copies, documentName, PrintJobs::EachCopy);
}

bool PrintService::printPages(const PrintLayout& layout, const PaperFormat& paper, int pages,
                              const QString& documentName)
{
    return send(layout, paper, pages, documentName, PrintJobs::OneDocument);
}

bool PrintService::send(const PrintLayout& layout, const PaperFormat& paper, int count,
                        const QString& documentName, PrintJobs jobs)
{
    // Uses the default printer, else the first printer listed. With none, a null printer makes
    // printOrOfferPdf offer a PDF.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().constFirst();
    std::unique_ptr<QPrinter> printer;
    if (!info.isNull()) {
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setDocName(documentName);
    }
    // The path is asked for only when a PDF is offered and accepted.
    return printOrOfferPdf(printer.get(), layout, paper, count, [&] { return choosePdfPath(documentName); },
                           jobs);
}

QString PrintService::choosePdfPath(const QString& documentName) const
{
    return askPdfPath(m_parent, documentName);
}

namespace {

const QString PdfFolderKey = QStringLiteral("print/pdfFolder");

QString& pdfFolderThisRun()
{
    static QString folder;
    return folder;
}

} // namespace

QString PrintService::pdfFolder()
{
    // This run's folder comes before the saved one, and either is used only while it is still a
    // directory. After them come Documents, then home.
    for (const QString& folder : {pdfFolderThisRun(), QSettings().value(PdfFolderKey).toString()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void PrintService::rememberPdfFolder(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    pdfFolderThisRun() = folder;
    QSettings().setValue(PdfFolderKey, folder);
}

QString PrintService::askPdfPath(QWidget* parent, const QString& documentName)
{
    // The dialog starts in the remembered folder, with a name made from the document and the time.
    QString path = QFileDialog::getSaveFileName(parent, tr("保存为PDF文件"), defaultPdfPath(documentName),
                                                tr("PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return {};
    // A name typed without an extension gets .pdf; a name with another extension is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    rememberPdfFolder(path);
    return path;
}

QRect PrintService::contentOf(const PrintLayout& layout, int count, const PaperFormat& paper) const
{
    // The whole sheet runs past any printable area, which puts the page in full-page mode.
    if (m_fromPaperCorner)
        return QRect(QPoint(0, 0), paper.sizeTwips());
    // Otherwise only the area the copies draw on, so a layout inside the printable area keeps
    // normal margins.
    return drawnExtent(layout, count, paper);
}

void PrintService::showFailure(const QString& reason)
{
    m_prompter.inform(tr("打印失败：%1").arg(reason), tr("警告"), Prompter::Icon::Exclamation);
}

bool PrintService::offerPdf(const QString& question, const PrintLayout& layout, const PaperFormat& paper,
                            int count, const std::function<QString()>& choosePdfPath)
{
    // Enter keeps the document: a "否" would print nothing at all.
    if (!m_prompter.askYesByDefault(question, tr("提示")))
        return false;
    // Asked only after a yes; an empty path from a cancelled file dialog prints nothing.
    const QString path = choosePdfPath();
    if (path.isEmpty())
        return false;
    return saveAsPdf(layout, paper, path, count);
}

bool PrintService::printOrOfferPdf(QPrinter* printer, const PrintLayout& layout, const PaperFormat& paper,
                                   int count, const std::function<QString()>& choosePdfPath, PrintJobs jobs)
{
    if (!printer) {
        // Without a printer, the question tells a service that is not running apart from one that
        // has no printers.
        const QString question = PrintQueue::serviceRunning()
                                     ? tr("没有找到打印机，是否保存为PDF文件？")
                                     : tr("打印服务没有运行，无法使用打印机。是否保存为PDF文件？");
        return offerPdf(question, layout, paper, count, choosePdfPath);
    }
    if (isSystemPrinter(*printer)) {
        // A stopped or refusing queue would keep or drop the document without a word.
        const QPrinterInfo info(*printer);
        // The CUPS refusal comes first; Qt's error state adds a general reason only when CUPS gave
        // none.
        QString refusal = PrintQueue(printer->printerName()).refusal();
        if (refusal.isEmpty() && info.state() == QPrinter::Error)
            refusal = tr("打印机“%1”已暂停或出错。").arg(printer->printerName());
        if (!refusal.isEmpty()) {
            showFailure(refusal);
            return false;
        }
        // Such a printer would put the sheet, turned, in the middle of a paper of its own.
        if (!takesPaper(info, paper)) {
            const QString question =
                tr("打印机“%1”不能使用%2×%3毫米的自定义纸张，打印出来会错位。\n"
                   "保存为PDF文件请按“是”，不打印请按“否”。")
                    .arg(printer->printerName())
                    .arg(paper.sizeMm.width())
                    .arg(paper.sizeMm.height());
            return offerPdf(question, layout, paper, count, choosePdfPath);
        }
    }
    PrinterCanvas canvas(*printer, paper, jobs, contentOf(layout, count, paper));
    // Both the drawing and the final hand-over must succeed; the canvas's error text says which
    // failed.
    if (printCopies(canvas, count, layout) && canvas.finish())
        return true;
    showFailure(canvas.errorText());
    return false;
}

bool PrintService::saveAsPdf(const PrintLayout& layout, const PaperFormat& paper, const QString& path,
                             int count)
{
    PdfCanvas canvas(path, paper);
    // finish() writes the file, and the operator is told either way, with the full native path on
    // success.
    const bool saved = printCopies(canvas, count, layout) && canvas.finish();
    if (!saved)
        m_prompter.inform(tr("保存PDF文件失败：%1").arg(canvas.errorText()), tr("警告"),
                          Prompter::Icon::Exclamation);
    else
        m_prompter.inform(tr("PDF文件已保存：%1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                          tr("提示"), Prompter::Icon::Information);
    return saved;
}

bool PrintService::paintRequested(QPrinter& target, const PrintLayout& layout, const PaperFormat& paper,
                                  int count, const QString& documentName, PrintJobs jobs)
{
    const QPaintEngine* engine = target.paintEngine();
    // A Picture paint engine means the preview dialog is drawing its own pages, not a real print.
    const bool previewPages = engine && engine->type() == QPaintEngine::Picture;
    // If the dialog asks for 3 copies, count becomes 3 and the printer's copy count 1, so three
    // jobs of one copy each are sent.
    if (!previewPages && jobs == PrintJobs::EachCopy && target.copyCount() > 1) {
        // Copies chosen in the print dialog replace the shop's setting for this print; left
        // on the printer as well, the print system would repeat every copy we send. A list
        // is one document, which the print system may well repeat.
        count = target.copyCount();
        target.setCopyCount(1);
    }
    // Preview pages and PDF output draw every job as a page of one document through PagedCanvas,
    // whatever the jobs mode.
    if (previewPages || target.outputFormat() == QPrinter::PdfFormat) {
        // The preview's own pages, or a print to a file: every job a page of one document.
        if (!previewPages) {
            // The preview target already carries the paper set in preview(); a PDF print target
            // gets its paper here.
            setPrinterPaper(target, paper, contentOf(layout, count, paper));
            target.setDocName(documentName);
        }
        PagedCanvas canvas(target, paper);
        if (printCopies(canvas, count, layout) && canvas.finish())
            return true;
        showFailure(canvas.errorText());
        return false;
    }
    target.setDocName(documentName);
    // A real printer chosen in the dialog goes through the same checks as a direct print.
    return printOrOfferPdf(&target, layout, paper, count, [&] { return choosePdfPath(documentName); }, jobs);
}

void PrintService::preview(const PrintLayout& layout, const PaperFormat& paper, int count,
                           const QString& documentName, PrintJobs jobs)
{
    QPrinter printer(QPrinter::HighResolution);
    setPrinterPaper(printer, paper, contentOf(layout, count, paper));
    printer.setDocName(documentName);
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(tr("打印预览"));
    // Whenever the dialog needs pages it emits paintRequested with a printer. layout and paper are
    // captured by reference and stay valid because exec() blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        paintRequested(*target, layout, paper, count, documentName, jobs);
    });
    dialog.exec();
}

QString PrintService::defaultPdfPath(const QString& documentName)
{
    const QString folder = pdfFolder();
    // Backslash, slash, colon, wildcards, quotes, angle brackets, pipe and control characters
    // become underscores.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString base = documentName.trimmed();
    base.replace(unsafe, QStringLiteral("_"));
    if (base.isEmpty())
        base = tr("打印");
    // A stamp to the second keeps saves made at different seconds apart, giving names of the form
    // base-yyyyMMdd-HHmmss.pdf.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(base, stamp));
}
