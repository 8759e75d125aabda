#include "common/Prompter.h"
#include "common/ui/PrintService.h"

#include "pdf_inspect.h"

#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const PaperFormat Slip = *paperFormatFor(QStringLiteral("1"));

void drawSlip(PrintCanvas& c)
{
    const QString title = QStringLiteral("销 售 单");
    c.printAt((10500 - c.textWidth(15, title)) / 2 + 700, 900, 15, title);
    c.line(700, 1450, 11200, 1450);
    c.line(19700, 1600, 19700, 3600);
}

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

private Q_SLOTS:
    void printerGetsEachCopyAsItsOwnDocument();
    void printerFailureIsShown();
    void withoutPrinterOffersPdf_data();
    void withoutPrinterOffersPdf();
    void defaultPdfPathIsASafeNameInDocuments();
};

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

    PrinterCanvas canvas(printer, Slip);
    QVERIFY(printCopies(canvas, 2, drawSlip));
    QCOMPARE(canvas.jobsSent(), 2);
}

void PrintServiceTest::printerFailureIsShown()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/slip.pdf")));

    RecordingPrompter prompter;
    PrintService service(prompter, nullptr);
    QVERIFY(!service.printOrOfferPdf(&printer, drawSlip, Slip, 2, [] { return QString(); }));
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

    QTest::newRow("saved") << true << "slip.pdf" << true << 2 << QString();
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
    const QString path = chosen.isEmpty() ? QString() : dir.filePath(chosen);
    RecordingPrompter prompter;
    prompter.answers = {answer};
    PrintService service(prompter, nullptr);
    int chooserCalls = 0;
    QCOMPARE(service.printOrOfferPdf(nullptr, drawSlip, Slip, 2, [&] {
        ++chooserCalls;
        return path;
    }), result);

    QVERIFY(!prompter.entries.isEmpty());
    QCOMPARE(prompter.entries[0].kind, RecordingPrompter::Entry::Question);
    QCOMPARE(prompter.entries[0].text, QStringLiteral("没有找到打印机，是否保存为PDF文件？"));
    QCOMPARE(chooserCalls, answer ? 1 : 0);
    if (message.isEmpty()) {
        QCOMPARE(prompter.entries.size(), 1);
    } else {
        QCOMPARE(prompter.entries.size(), 2);
        QVERIFY2(prompter.last().startsWith(message), qPrintable(prompter.last()));
    }
    const QByteArray pdf = path.isEmpty() ? QByteArray() : readFileBytes(path);
    QCOMPARE(pdfPageCount(pdf), pages);
    if (pages > 0)
        expectPageSize(pdf, Slip.sizeMm);
}

void PrintServiceTest::defaultPdfPathIsASafeNameInDocuments()
{
    const QString path = PrintService::defaultPdfPath(QStringLiteral("销售单/000123"));
    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    QVERIFY2(info.fileName().startsWith(QStringLiteral("销售单_000123-")), qPrintable(path));
    QCOMPARE(info.suffix(), QStringLiteral("pdf"));
}

QTEST_MAIN(PrintServiceTest)
#include "tst_printservice.moc"
