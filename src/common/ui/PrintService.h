#pragma once

#include "common/PrintCanvas.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class Prompter;
class QPrinter;
class QWidget;

// Each job is a document of its own on a QPrinter (painting begins and ends per job, so
// every copy is spooled as a separate print job). The page is the paper format with the
// printer's smallest margins, and positions count from the printable area's top left.
class PrinterCanvas : public PainterCanvas
{
public:
    PrinterCanvas(QPrinter& printer, PaperFormat paper);

    void beginJob() override;
    bool endJob() override;
    int jobsSent() const { return m_sent; }

private:
    QPrinter& m_printer;
    int m_sent = 0;
};

// Sets the printer's page to the paper format, portrait, with the smallest margins the
// printer allows.
void setPrinterPaper(QPrinter& printer, const PaperFormat& paper);

// Printing for the windows: to the default printer, to a PDF file, or on screen.
// The layout draws one copy; the service opens and closes a job around each copy.
class PrintService
{
    Q_DECLARE_TR_FUNCTIONS(PrintService)

public:
    PrintService(Prompter& prompter, QWidget* parent);

    // Prints to the system's default printer. With no printer installed, offers to save a
    // PDF instead. False when nothing was printed or saved; a failure has been shown.
    bool print(const PrintLayout& layout, const PaperFormat& paper, int copies = 1,
               const QString& documentName = {});
    // Shows the copies in a print preview window, from which the user may also print.
    void preview(const PrintLayout& layout, const PaperFormat& paper, int copies = 1);
    // Writes all copies to one PDF, one page each. A failure is shown.
    bool saveAsPdf(const PrintLayout& layout, const PaperFormat& paper, const QString& path,
                   int copies = 1);

    // What print() does once the dialogs are answered. `printer` is null when none is
    // installed; `choosePdfPath` is then asked for a file and returns empty on cancel.
    bool printOrOfferPdf(QPrinter* printer, const PrintLayout& layout, const PaperFormat& paper,
                         int copies, const std::function<QString()>& choosePdfPath);

    // Where a PDF of the document is saved unless the user says otherwise.
    static QString defaultPdfPath(const QString& documentName);

private:
    Prompter& m_prompter;
    QWidget* m_parent;
};
