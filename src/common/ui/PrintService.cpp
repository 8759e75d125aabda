/*
 * Sends print layouts to a printer or a PDF file, and reports failures through the Prompter.
 * print() picks the default printer, or else the first available one, and hands it to
 * printOrOfferPdf. That method prints the copies on a PrinterCanvas, or, with no printer, asks
 * whether to save a PDF through saveAsPdf. PrinterCanvas brackets a job: beginJob applies the
 * paper and starts painting, and endJob stops painting and counts the job as sent only when the
 * printer took it. errorText holds the reason a step failed. preview() draws the same layout on
 * the preview dialog's own printer.
 */
#include "common/ui/PrintService.h"

#include "common/Prompter.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

// ---- PrinterCanvas

PrinterCanvas::PrinterCanvas(QPrinter& printer, PaperFormat paper)
    : PainterCanvas(std::move(paper))
    , m_printer(printer)
{
}

void PrinterCanvas::beginJob()
{
    // Any painting left open from an earlier job is ended before this job's paper is applied.
    stopPainting();
    setPrinterPaper(m_printer, paper());
    if (startPainting(m_printer))
        return;
    // The message names the output file for PDF output and the printer otherwise.
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        setErrorText(tr("无法写入文件：%1").arg(QDir::toNativeSeparators(m_printer.outputFileName())));
    else
        setErrorText(tr("打印机“%1”无法开始打印。").arg(m_printer.printerName()));
}

bool PrinterCanvas::endJob()
{
    if (!painting()) {
        // When beginJob already failed, its message is kept; only an empty error text gets this
        // generic one.
        if (errorText().isEmpty())
            setErrorText(tr("打印任务没有开始。"));
        return false;
    }
    // Ending the painter hands the document to the spooler (or writes the file).
    if (!stopPainting() || m_printer.printerState() == QPrinter::Error) {
        // Either a failed stop or a printer left in its error state counts as the job not being
        // accepted.
        setErrorText(tr("打印机“%1”没有接受打印任务。").arg(m_printer.printerName()));
        return false;
    }
    ++m_sent;
    return true;
}

void setPrinterPaper(QPrinter& printer, const PaperFormat& paper)
{
    printer.setFullPage(false);
    // ExactMatch keeps the custom millimetre size instead of snapping it to the nearest standard
    // paper.
    printer.setPageSize(QPageSize(paper.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Zero margins are tried first; a printer that refuses them gets its minimum margins, in the
    // layout's own units.
    if (!printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter)) {
        const QPageLayout layout = printer.pageLayout();
        printer.setPageMargins(layout.minimumMargins(), layout.units());
    }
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
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer the first installed one is used; with none at all the pointer stays
    // null and the PDF offer follows.
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().constFirst();
    std::unique_ptr<QPrinter> printer;
    if (!info.isNull()) {
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setDocName(documentName);
    }
    return printOrOfferPdf(printer.get(), layout, paper, copies, [&] {
        QString path = QFileDialog::getSaveFileName(m_parent, tr("保存为PDF文件"),
                                                    defaultPdfPath(documentName),
                                                    tr("PDF文件 (*.pdf)"));
        // A name typed without an extension gets ".pdf", so "单据" becomes "单据.pdf". Cancelling
        // yields an empty path, which printOrOfferPdf treats as a no.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        return path;
    });
}

bool PrintService::printOrOfferPdf(QPrinter* printer, const PrintLayout& layout,
                                   const PaperFormat& paper, int copies,
                                   const std::function<QString()>& choosePdfPath)
{
    if (printer) {
        PrinterCanvas canvas(*printer, paper);
        // On a printer failure the canvas's error text is shown, and no PDF is offered as a
        // fallback.
        if (printCopies(canvas, copies, layout))
            return true;
        m_prompter.inform(tr("打印失败：%1").arg(canvas.errorText()), tr("警告"),
                          Prompter::Icon::Exclamation);
        return false;
    }
    // Answering No, or cancelling the file dialog, returns false without any message.
    if (!m_prompter.ask(tr("没有找到打印机，是否保存为PDF文件？"), tr("提示")))
        return false;
    const QString path = choosePdfPath();
    if (path.isEmpty())
        return false;
    return saveAsPdf(layout, paper, path, copies);
}

bool PrintService::saveAsPdf(const PrintLayout& layout, const PaperFormat& paper,
                             const QString& path, int copies)
{
    PdfCanvas canvas(path, paper);
    // finish() runs only after printCopies succeeds; either failure shows the canvas's error text.
    const bool saved = printCopies(canvas, copies, layout) && canvas.finish();
    if (!saved)
        m_prompter.inform(tr("保存PDF文件失败：%1").arg(canvas.errorText()), tr("警告"),
                          Prompter::Icon::Exclamation);
    return saved;
}

void PrintService::preview(const PrintLayout& layout, const PaperFormat& paper, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    setPrinterPaper(printer, paper);
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(tr("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        // The same device draws the preview and, from its print button, the paper.
        PagedCanvas canvas(*target, paper);
        // This runs on every paint request the dialog makes, so a failure is reported each time
        // the preview redraws.
        if (!printCopies(canvas, copies, layout) || !canvas.finish())
            m_prompter.inform(tr("打印失败：%1").arg(canvas.errorText()), tr("警告"),
                              Prompter::Icon::Exclamation);
    });
    dialog.exec();
}

QString PrintService::defaultPdfPath(const QString& documentName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the platform reports no documents folder, the home folder is used.
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Characters that Windows file names forbid, and control characters, become "_", so "A/B:1"
    // turns into "A_B_1".
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString base = documentName.trimmed();
    base.replace(unsafe, QStringLiteral("_"));
    // A name that is empty, or only blanks before trimming, falls back to "打印".
    if (base.isEmpty())
        base = tr("打印");
    // The stamp has second resolution, so two saves of one document within the same second propose
    // the same name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(base, stamp));
}
