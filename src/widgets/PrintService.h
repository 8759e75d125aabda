#pragma once

#include "common/PrintCanvas.h"

#include <QCoreApplication>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class PrintQueue;
class Prompter;
class QPrinter;
class QWidget;

// How the jobs a layout draws reach a printer: each copy of a slip as a print job of its
// own, or the pages of a list together as one print job.
enum class PrintJobs { EachCopy, OneDocument };

// Draws on a QPrinter. With EachCopy every job of the canvas is a document of its own
// (painting begins and ends per job, so each copy is spooled separately); with OneDocument
// every job is the next page of one document, spooled by finish(). On a printer of the print
// system, each document is checked to have become a print job there.
class PrinterCanvas : public PainterCanvas
{
public:
    // content: where the layout draws (drawnExtent()); it decides the page placement, see
    // setPrinterPaper().
    PrinterCanvas(QPrinter& printer, PaperFormat paper, PrintJobs jobs = PrintJobs::EachCopy,
                  QRect content = {});
    ~PrinterCanvas() override;

    void beginJob() override;
    void newPage() override;
    bool endJob() override;
    // Spools a OneDocument document; false when it was lost. Nothing to do for EachCopy.
    bool finish();
    int jobsSent() const { return m_sent; }

private:
    bool startDocument();
    bool endDocument();

    QPrinter& m_printer;
    PrintJobs m_jobs;
    QRect m_content;
    int m_sent = 0;
    std::unique_ptr<PrintQueue> m_queue;
    int m_pages = 0;
    bool m_failed = false;
    bool m_finished = false;
};

// Sets the printer's page to the paper format, portrait, with the smallest margins the
// printer allows. Positions then count from the printable area; but where the content
// (twips from the paper's corner) would run past the printable area that way, they count
// from the paper's corner instead (full-page mode), so that nothing is cut.
void setPrinterPaper(QPrinter& printer, const PaperFormat& paper, const QRect& content = {});

// Whether content placed from the printable area's corner stays inside it.
bool fitsPrintableArea(const QRect& content, const QPageLayout& page);

// Printing for the windows: to the default printer, to a PDF file, or on screen.
// The layout draws one job (a copy, or the next page); the service opens and closes them.
class PrintService
{
    Q_DECLARE_TR_FUNCTIONS(PrintService)

public:
    PrintService(Prompter& prompter, QWidget* parent);

    // For sheets printed into places already on the paper (label sheets): positions count
    // from the paper's corner always, whatever the drawing leaves blank.
    void placeFromPaperCorner() { m_fromPaperCorner = true; }

    // Prints `copies` copies to the system's default printer, each a print job of its own.
    // With no printer installed, offers to save a PDF instead. False when nothing was
    // printed or saved; a failure or refusal has been shown.
    bool print(const PrintLayout& layout, const PaperFormat& paper, int copies = 1,
               const QString& documentName = {});
    // As print(), for a layout that draws the next page on each job: the `pages` pages go
    // to the printer as one print job.
    bool printPages(const PrintLayout& layout, const PaperFormat& paper, int pages,
                    const QString& documentName = {});
    // Shows the jobs in a print preview window, from which the user may also print; that
    // print goes out as print() or printPages() sends it.
    void preview(const PrintLayout& layout, const PaperFormat& paper, int count = 1,
                 const QString& documentName = {}, PrintJobs jobs = PrintJobs::EachCopy);
    // Writes all jobs to one PDF, one page each, and tells where it went. A failure is shown
    // with its reason.
    bool saveAsPdf(const PrintLayout& layout, const PaperFormat& paper, const QString& path,
                   int count = 1);

    // What print() does once the dialogs are answered. `printer` is null when none is
    // installed; `choosePdfPath` is asked for a file when a PDF is to be saved instead and
    // returns empty on cancel.
    bool printOrOfferPdf(QPrinter* printer, const PrintLayout& layout, const PaperFormat& paper,
                         int count, const std::function<QString()>& choosePdfPath,
                         PrintJobs jobs = PrintJobs::EachCopy);

    // What the preview window does when asked to draw on `target`: its own pages, or, once
    // the user accepted the print dialog, the paper (the dialog put its own paper and no
    // document name on the printer: both are set again).
    bool paintRequested(QPrinter& target, const PrintLayout& layout, const PaperFormat& paper,
                        int count, const QString& documentName, PrintJobs jobs);

    // Where a PDF of the document is saved unless the user says otherwise: in the folder the
    // last PDF went to, else in the Documents folder.
    static QString defaultPdfPath(const QString& documentName);
    // The folder the save dialog starts in: the last one a PDF was saved to, in this run or
    // an earlier one (kept in the user's settings), while it exists; else Documents.
    static QString pdfFolder();
    static void rememberPdfFolder(const QString& filePath);
    // The save dialog for a PDF of the document; empty when cancelled. The chosen folder is
    // remembered, and ".pdf" added to a name without an ending.
    static QString askPdfPath(QWidget* parent, const QString& documentName);

private:
    bool send(const PrintLayout& layout, const PaperFormat& paper, int count,
              const QString& documentName, PrintJobs jobs);
    bool offerPdf(const QString& question, const PrintLayout& layout, const PaperFormat& paper,
                  int count, const std::function<QString()>& choosePdfPath);
    QString choosePdfPath(const QString& documentName) const;
    void showFailure(const QString& reason);
    // Where the jobs draw, for the placement on the printer's page.
    QRect contentOf(const PrintLayout& layout, int count, const PaperFormat& paper) const;

    Prompter& m_prompter;
    QWidget* m_parent;
    bool m_fromPaperCorner = false;
};
