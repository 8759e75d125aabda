/*
 * Checks PrintService and the printing helpers with no print system at all: CUPS_SERVER names a
 * socket that does not exist, so printers are QPrinter objects writing PDF files, read back with
 * the pdf_inspect helpers, or a null printer that leads to the offer to save a PDF.
 * RecordingPrompter records each question and message and hands out scripted answers. Modal
 * dialogs are driven by zero-delay timers that fire inside their event loops. initTestCase points
 * QSettings at a temporary folder before any test runs, so the PDF folder setting starts out
 * absent.
 */
#include "common/ListPrint.h"
#include "common/Prompter.h"
#include "widgets/PrintService.h"
#include "salesdesk/SlipLayouts.h"

#include "pdf_inspect.h"

#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QSettings>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Paper code "1", which the CUPS test expects on a 210 x 90 mm sheet.
const PaperFormat Slip = *paperFormatFor(QStringLiteral("1"));

// Centres the title over a 10500-twip band starting at x 700: a 3000-twip title gives x = 3750 +
// 700 = 4450. A rule runs under it, and a vertical line at x 19700 lies past the edge of a 210 mm
// (11906-twip) sheet.
void drawSlip(PrintCanvas& c)
{
    const QString title = QStringLiteral("销 售 单");
    c.printAt((10500 - c.textWidth(15, title)) / 2 + 700, 900, 15, title);
    c.line(700, 1450, 11200, 1450);
    c.line(19700, 1600, 19700, 3600);
}

// Every page box in the PDF must be within 1 point of the given size, and a PDF with no boxes
// fails.
void expectPageSize(const QByteArray& pdf, const QSizeF& mm)
{
    const auto boxes = pdfMediaBoxes(pdf);
    QVERIFY(!boxes.isEmpty());
    const QSizeF points = mmToPoints(mm);
    for (const QSizeF& box : boxes) {
        QVERIFY2(qAbs(box.width() - points.width()) <= 1 && qAbs(box.height() - points.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    }
}
}

class PrintServiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase();
    void pdfDialogStartsWhereTheLastPdfWent();
    void printerGetsEachCopyAsItsOwnDocument();
    void pagesOfAListAreOneDocument();
    void printFromThePreviewKeepsTheSlipPaper();
    void layoutsOffThePrintableAreaUseTheWholePage_data();
    void layoutsOffThePrintableAreaUseTheWholePage();
    void printerFailureIsShown();
    void withoutPrinterOffersPdf_data();
    void withoutPrinterOffersPdf();
    void defaultPdfPathIsASafeNameInDocuments();
};

void PrintServiceTest::initTestCase()
{
    // No print service answers here: the messages must say so.
    qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock"));
    // The user's own settings stay untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    // Both formats are redirected, so a plain QSettings() writes into m_settings whichever format
    // it uses.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

// The save dialog opens in the Documents folder at first, in the folder an earlier run saved
// to after that, and in the folder chosen last once a PDF was saved in this run.
void PrintServiceTest::pdfDialogStartsWhereTheLastPdfWent()
{
    QTemporaryDir earlier, chosen;
    QStringList startedIn;
    QString answer;
    // Arms a zero-delay timer for the next askPdfPath. Inside the modal QFileDialog it records the
    // start folder in canonical form, so temporary paths reached through symlinks compare equal,
    // then selects `answer` and accepts.
    const auto answerDialog = [&] {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            startedIn << QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
            dialog->selectFile(answer);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const auto documents = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Fresh settings lack the key, so pdfFolder falls back to Documents.
    QVERIFY(!QSettings().contains(QStringLiteral("print/pdfFolder")));
    QCOMPARE(QFileInfo(PrintService::pdfFolder()).absoluteFilePath(), documents.absoluteFilePath());

    QSettings().setValue(QStringLiteral("print/pdfFolder"), earlier.path()); // an earlier run's
    answer = chosen.filePath(QStringLiteral("销售单"));
    answerDialog();
    // A chosen name with no suffix comes back with ".pdf" added.
    QCOMPARE(PrintService::askPdfPath(nullptr, QStringLiteral("销售单")), answer + QStringLiteral(".pdf"));

    answer = chosen.filePath(QStringLiteral("第二张.pdf"));
    answerDialog();
    // A name that already ends in ".pdf" is returned as it is.
    QCOMPARE(PrintService::askPdfPath(nullptr, QStringLiteral("销售单")), answer);
    // The first dialog opened in the earlier run's folder; the second opened in the folder chosen
    // just before.
    QCOMPARE(startedIn, (QStringList{QFileInfo(earlier.path()).canonicalFilePath(),
                                     QFileInfo(chosen.path()).canonicalFilePath()}));
    // Kept for the next run too.
    QCOMPARE(QSettings().value(QStringLiteral("print/pdfFolder")).toString(), QFileInfo(answer).absolutePath());
}

void PrintServiceTest::printerGetsEachCopyAsItsOwnDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printer.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);

    RecordingPrompter prompter;
    PrintService service(prompter, nullptr);
    int chooserCalls = 0;
    // Two copies with a working printer: the chooser must not be called and no message is shown.
    QVERIFY(service.printOrOfferPdf(&printer, drawSlip, Slip, 2, [&] {
        ++chooserCalls;
        return QString();
    }));
    QVERIFY(prompter.entries.isEmpty());
    QCOMPARE(chooserCalls, 0);

    // The second copy was a document of its own: it replaced the first in the one file.
    const QByteArray pdf = readFileBytes(path);
    QCOMPARE(pdfPageCount(pdf), 1);
    expectPageSize(pdf, Slip.sizeMm);

    // PrinterCanvas counts the documents it sends: two copies make two documents.
    PrinterCanvas canvas(printer, Slip);
    QVERIFY(printCopies(canvas, 2, drawSlip));
    QCOMPARE(canvas.jobsSent(), 2);
}

void PrintServiceTest::printerFailureIsShown()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so writing the PDF fails.
    printer.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/slip.pdf")));

    RecordingPrompter prompter;
    PrintService service(prompter, nullptr);
    QVERIFY(!service.printOrOfferPdf(&printer, drawSlip, Slip, 2, [] { return QString(); }));
    // One message, with the failure prefix, the file name and the exclamation icon.
    QCOMPARE(prompter.entries.size(), 1);
    QVERIFY2(prompter.last().startsWith(QStringLiteral("打印失败：")), qPrintable(prompter.last()));
    QVERIFY(prompter.last().contains(QStringLiteral("slip.pdf")));
    QCOMPARE(prompter.entries[0].icon, Prompter::Icon::Exclamation);
}

void PrintServiceTest::withoutPrinterOffersPdf_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("chosen");  // file name in the temporary folder; empty = cancel
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("message");  // start of the message after the question

    // A machine whose print service is down says so, not that no printer was found.
    QTest::newRow("saved") << true << "slip.pdf" << true << 2 << QStringLiteral("PDF文件已保存：");
    QTest::newRow("declined") << false << "slip.pdf" << false << 0 << QString();
    QTest::newRow("dialog cancelled") << true << "" << false << 0 << QString();
    QTest::newRow("unwritable") << true << "missing/slip.pdf" << false << 0
                                << QStringLiteral("保存PDF文件失败：");
}

void PrintServiceTest::withoutPrinterOffersPdf()
{
    QFETCH(bool, answer);
    QFETCH(QString, chosen);
    QFETCH(bool, result);
    QFETCH(int, pages);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // An empty chosen path makes the chooser return an empty string, which stands for a cancelled
    // dialog.
    const QString path = chosen.isEmpty() ? QString() : dir.filePath(chosen);
    RecordingPrompter prompter;
    prompter.answers = {answer};
    PrintService service(prompter, nullptr);
    int chooserCalls = 0;
    // A null printer leads to the question before anything else.
    QCOMPARE(service.printOrOfferPdf(nullptr, drawSlip, Slip, 2, [&] {
        ++chooserCalls;
        return path;
    }), result);

    QVERIFY(!prompter.entries.isEmpty());
    QCOMPARE(prompter.entries[0].kind, RecordingPrompter::Entry::Question);
    QCOMPARE(prompter.entries[0].text, QStringLiteral("打印服务没有运行，无法使用打印机。是否保存为PDF文件？"));
    QVERIFY(prompter.entries[0].yesByDefault); // Enter saves the document rather than dropping it
    // The chooser is asked only after a yes.
    QCOMPARE(chooserCalls, answer ? 1 : 0);
    if (message.isEmpty()) {
        QCOMPARE(prompter.entries.size(), 1);
    } else {
        QCOMPARE(prompter.entries.size(), 2);
        QVERIFY2(prompter.last().startsWith(message), qPrintable(prompter.last()));
        // Saved: where it went; not saved: why.
        if (result)
            QVERIFY2(prompter.last().contains(QDir::toNativeSeparators(path)), qPrintable(prompter.last()));
        else
            QVERIFY2(prompter.last().contains(QStringLiteral("不存在")), qPrintable(prompter.last()));
    }
    // Rows with no saved file expect 0 pages.
    const QByteArray pdf = path.isEmpty() ? QByteArray() : readFileBytes(path);
    QCOMPARE(pdfPageCount(pdf), pages);
    if (pages > 0)
        expectPageSize(pdf, Slip.sizeMm);
}

void PrintServiceTest::pagesOfAListAreOneDocument()
{
    ListSheet sheet;
    sheet.title = QStringLiteral("库存");
    // One column and 100 rows, enough for at least two pages.
    sheet.columns = {{QStringLiteral("品名"), 4000}};
    for (int i = 0; i < 100; ++i)
        sheet.rows.append({QStringLiteral("商品%1").arg(i)});
    const int pages = ListPrint::pageCount(sheet);
    QVERIFY(pages >= 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    RecordingPrompter prompter;
    QVERIFY(PrintService(prompter, nullptr)
                .printOrOfferPdf(&printer, ListPrint::pagesLayout(sheet), ListPrint::paper(), pages,
                                 [] { return QString(); }, PrintJobs::OneDocument));
    QVERIFY(prompter.entries.isEmpty());
    // One document holds every page (a document per page would leave only the last).
    const QByteArray pdf = readFileBytes(path);
    QCOMPARE(pdfPageCount(pdf), pages);
    expectPageSize(pdf, ListPrint::paper().sizeMm);

    // With OneDocument, printCopies draws every page but sends nothing; only finish() sends the
    // single document.
    PrinterCanvas canvas(printer, ListPrint::paper(), PrintJobs::OneDocument);
    QVERIFY(printCopies(canvas, pages, ListPrint::pagesLayout(sheet)));
    QCOMPARE(canvas.jobsSent(), 0);
    QVERIFY(canvas.finish());
    QCOMPARE(canvas.jobsSent(), 1);
}

// The preview's print button: Qt's print dialog has put its own paper (A4) on the printer and
// no document name; the copies still come out on the slip's paper under the slip's name.
void PrintServiceTest::printFromThePreviewKeepsTheSlipPaper()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.pdf"));
    RecordingPrompter prompter;
    int previewPages = -1;
    QString nameOnPrinter;
    // Inside the preview dialog this records the page count the widget shows, points the printer
    // at a PDF file, puts A4 and an empty name on it as Qt's print dialog would, prints, and then
    // reads the name back.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* widget = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(widget);
        previewPages = widget->pageCount();
        QPrinter* printer = dialog->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setDocName(QString());
        widget->print();
        nameOnPrinter = printer->docName();
        dialog->reject();
    });
    PrintService(prompter, nullptr).preview(drawSlip, Slip, 2, QStringLiteral("销售单-000042"));

    // Two copies show as two preview pages and arrive as two pages on the slip's paper, not A4,
    // with the slip's name back on the printer.
    QCOMPARE(previewPages, 2);
    QVERIFY(prompter.entries.isEmpty());
    const QByteArray pdf = readFileBytes(path);
    QCOMPARE(pdfPageCount(pdf), 2);
    expectPageSize(pdf, Slip.sizeMm);
    QCOMPARE(nameOnPrinter, QStringLiteral("销售单-000042"));
}

void PrintServiceTest::layoutsOffThePrintableAreaUseTheWholePage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("marginMm");
    QTest::addColumn<bool>("fits");

    // The 105x90 slip reaches within a millimetre of the right edge: any margin pushes it off.
    QTest::newRow("105x90, no margin") << "3" << 0.0 << true;
    QTest::newRow("105x90, 4 mm") << "3" << 4.0 << false;
    QTest::newRow("140x90, 4 mm") << "2" << 4.0 << true;
    QTest::newRow("210x140, 4 mm") << "0" << 4.0 << true;
    QTest::newRow("210x90, 12 mm") << "1" << 12.0 << false;
}

void PrintServiceTest::layoutsOffThePrintableAreaUseTheWholePage()
{
    QFETCH(QString, code);
    QFETCH(double, marginMm);
    QFETCH(bool, fits);

    const PaperFormat paper = *paperFormatFor(code);
    SaleSlip slip;
    slip.heading.title = QStringLiteral("销 售 单");
    slip.number = QStringLiteral("000042");
    slip.customer = QStringLiteral("老主顾");
    slip.date = QStringLiteral("2024-05-06");
    // code and slip are captured by reference; both outlive the layout, which is used only in this
    // function.
    const PrintLayout layout = [&](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, code, slip); };
    // Measures the extent of one drawn copy in twips. It must not be empty and must end before the
    // sheet's right edge.
    const QRect content = drawnExtent(layout, 1, paper);
    QVERIFY(!content.isEmpty());
    // The band line at x 19700 lies off every sheet and is no part of the measure.
    QVERIFY(content.right() < paper.sizeTwips().width());

    const QMarginsF margins(marginMm, marginMm, marginMm, marginMm);
    // ExactMatch keeps the slip's own size rather than snapping it to a nearby standard size.
    const QPageLayout page(QPageSize(paper.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    QCOMPARE(fitsPrintableArea(content, page), fits);
}

void PrintServiceTest::defaultPdfPathIsASafeNameInDocuments()
{
    // The slash in the name must not become a folder. It turns into "_", something follows the
    // "-", and the file lands in Documents with a "pdf" suffix.
    const QString path = PrintService::defaultPdfPath(QStringLiteral("销售单/000123"));
    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    QVERIFY2(info.fileName().startsWith(QStringLiteral("销售单_000123-")), qPrintable(path));
    QCOMPARE(info.suffix(), QStringLiteral("pdf"));
}

QTEST_MAIN(PrintServiceTest)
#include "tst_printservice.moc"
