// Prints through a real print system: a private CUPS scheduler with cups-pdf queues, started
// by scripts/start-test-cups, which names its folder in TANDREL_TEST_CUPS. Without it the
// test skips.

#include "TempShop.h"

#include "common/ListPrint.h"
#include "common/Prompter.h"
#include "widgets/PrintService.h"
#include "salesdesk/SlipLayouts.h"
#include "salesdesk/ui/MainWindow.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>

namespace {

// The queue the test scheduler reports as its default. initTestCase checks this, any print without
// a named printer lands here, and its PDFs are looked up under out/ShopTestPdf.
const QString DefaultQueue = QStringLiteral("ShopTestPdf");

// Builds a slip with a fixed heading, number, customer and date, plus `lines` item lines. Each
// line code is "1001" followed by the index padded to four digits, so i = 3 gives "10010003".
// Every line has quantity 2, price 3.5 and amount 7.
SaleSlip sampleSlip(int lines)
{
    SaleSlip slip;
    slip.heading = {QStringLiteral("顺发五金"), QStringLiteral("解放路12号"), QStringLiteral("电话 1234567"),
                    QStringLiteral("销 售 单"), QStringLiteral("货物当面点清"), QStringLiteral("谢谢惠顾")};
    slip.number = QStringLiteral("000042");
    slip.customer = QStringLiteral("老主顾");
    slip.date = QStringLiteral("2024-05-06");
    slip.issuer = QStringLiteral("李四");
    for (int i = 0; i < lines; ++i)
        slip.lines.append({QStringLiteral("1001%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("扳手 %1 号").arg(i),
                           QStringLiteral("把"), Decimal::parse(QStringLiteral("2")).value(),
                           Decimal::parse(QStringLiteral("3.5")).value(), Decimal::parse(QStringLiteral("7")).value(),
                           QString()});
    return slip;
}

// The lambda captures code and slip by value, so the layout stays valid after a temporary such as
// sampleSlip(3) is gone.
PrintLayout slipLayout(const QString& code, const SaleSlip& slip)
{
    return [code, slip](PrintCanvas& c) { SlipLayouts::drawSaleSlip(c, code, slip); };
}

// Only the parts of a CUPS job the checks use: the id for ordering and output lookup, the state
// for completion, and the title for the document name.
struct Job
{
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QString title;
};

// Asks the scheduler chosen by CUPS_SERVER for every job of the queue, completed ones included,
// keeps those with an id above mark and sorts them by ascending id. A count of zero or less leaves
// the list empty.
QList<Job> jobsAfter(const QString& queue, int mark)
{
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<Job> out;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id > mark)
            out.append({jobs[i].id, jobs[i].state, QString::fromUtf8(jobs[i].title)});
    // The titles are already copied into QStrings, so the array cupsGetJobs2 allocated can be
    // freed here.
    cupsFreeJobs(count, jobs);
    std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return out;
}

// The highest job id on the queue, or 0 when it has none. Tests take it before printing as the
// mark for jobsAfter, and a mark of 0 keeps every job.
int newestJob(const QString& queue)
{
    const auto jobs = jobsAfter(queue, 0);
    return jobs.isEmpty() ? 0 : jobs.constLast().id;
}

// The jobs since the mark once none of them is still waiting or printing.
QList<Job> finishedJobsAfter(const QString& queue, int mark)
{
    QList<Job> jobs;
    // Polls every 200 ms for up to 60 s. Once the deadline passes it returns what it read last,
    // busy jobs and all, so the callers' count and state checks fail rather than hang.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        jobs = jobsAfter(queue, mark);
        // In IPP, pending, held and processing all come before stopped, so any state below stopped
        // can still change.
        const bool busy = std::any_of(jobs.begin(), jobs.end(),
                                      [](const Job& j) { return j.state < IPP_JSTATE_STOPPED; });
        if (!busy)
            break;
        QTest::qWait(200);
    }
    return jobs;
}

// Waits up to 60 s and returns standard output only. Neither the exit code nor standard error is
// read, so a tool that cannot run yields an empty or partial string.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page count and first page size as pdfinfo prints them. Both stay zero when its output lacks the
// lines.
struct PdfInfo
{
    int pages = 0;
    QSizeF sizePoints;
};

// A regex that finds nothing captures an empty string, which converts to 0, so a missing PDF reads
// as 0 pages of 0 x 0 points.
PdfInfo pdfInfo(const QString& path)
{
    const QString text = runTool(QStringLiteral("pdfinfo"), {path});
    PdfInfo info;
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    info.sizePoints = {size.captured(1).toDouble(), size.captured(2).toDouble()};
    return info;
}

QSizeF mmToPoints(const QSizeF& mm)
{
    return mm / 25.4 * 72;
}

} // namespace

// Each test prints through a queue of the private scheduler and reads back what cups-pdf wrote, or
// what was offered as a PDF instead.
class CupsPrintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void slipCopiesArriveOnTheirPaper_data();
    void slipCopiesArriveOnTheirPaper();
    void listIsOneJob();
    void printFromThePreviewIsLikeThePrintButton_data();
    void printFromThePreviewIsLikeThePrintButton();
    void stoppedOrRefusingQueueIsTold_data();
    void stoppedOrRefusingQueueIsTold();
    void jobRefusedOnSendingIsTold();
    void printerWithoutCustomSizesOffersPdf();
    void hardwareMarginsDoNotCutTheSlip();
    void deskKeepsTheDocumentPrintableUntilItIsPrinted();

private:
    // The PDF cups-pdf wrote for the job.
    QString outputOf(const QString& queue, int job) const;

    // The scheduler folder from TANDREL_TEST_CUPS. It holds cups.sock and out/<queue>/, where
    // cups-pdf writes each job's PDF.
    QString m_dir;
};

void CupsPrintTest::initTestCase()
{
    // A QSKIP in initTestCase skips every test of the class.
    m_dir = qEnvironmentVariable("TANDREL_TEST_CUPS");
    if (m_dir.isEmpty())
        QSKIP("TANDREL_TEST_CUPS is not set: no CUPS test scheduler (scripts/start-test-cups needs root, "
              "cups and printer-driver-cups-pdf); printing through CUPS is not tested");
    // pdfinfo reads page counts and sizes. pdftoppm renders the page in the margins test.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdfinfo/pdftoppm (poppler-utils) are missing: the PDFs of the test queues cannot be read");
    // Before the first request: the print system is reached through this socket only.
    qputenv("CUPS_SERVER", QDir(m_dir).filePath(QStringLiteral("cups.sock")).toLocal8Bit());
    // CUPS takes PRINTER and LPDEST before the scheduler's own default. They are removed so the
    // comparison shows that the private scheduler answers, and the desk test sets PRINTER itself
    // when it wants another queue.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), DefaultQueue);
}

QString CupsPrintTest::outputOf(const QString& queue, int job) const
{
    // Matches "job_<id>" followed by a non-digit, so job 4 does not match the file of job 42.
    // Returns an empty string when no PDF matches.
    const QDir out(QDir(m_dir).filePath(QStringLiteral("out/") + queue));
    const QRegularExpression name(QStringLiteral("job_%1\\D").arg(job));
    for (const QString& file : out.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        if (name.match(file).hasMatch())
            return out.filePath(file);
    return {};
}

void CupsPrintTest::slipCopiesArriveOnTheirPaper_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QSizeF>("mm");
    // Each row pairs a paper code with the sheet size in mm its jobs must arrive on, named width x
    // height.
    QTest::newRow("210x90") << "1" << QSizeF(210, 90);
    QTest::newRow("210x140") << "0" << QSizeF(210, 140);
    QTest::newRow("140x90") << "2" << QSizeF(140, 90);
    QTest::newRow("105x90") << "3" << QSizeF(105, 90);
}

void CupsPrintTest::slipCopiesArriveOnTheirPaper()
{
    QFETCH(QString, code);
    QFETCH(QSizeF, mm);

    // Any job with an id above this mark was sent by this test.
    const int mark = newestJob(DefaultQueue);
    RecordingPrompter prompter;
    // Two copies under one document name. An empty prompter means the print went through with no
    // question and no error, and the failure text shows the last prompt.
    QVERIFY(PrintService(prompter, nullptr)
                .print(slipLayout(code, sampleSlip(3)), *paperFormatFor(code), 2, QStringLiteral("销售单-000042")));
    QVERIFY2(prompter.entries.isEmpty(), qPrintable(prompter.last()));

    // Each copy is a job of its own, and each arrives as one page of the slip's size.
    const auto jobs = finishedJobsAfter(DefaultQueue, mark);
    QCOMPARE(jobs.size(), 2);
    // For row 140x90 this gives 396.9 x 255.1 pt. The 1.5 pt tolerance, about half a millimetre,
    // allows for rounding in the PDF's page box.
    const QSizeF points = mmToPoints(mm);
    for (const Job& job : jobs) {
        // The wait also ends on stopped, canceled or aborted, so the state is checked on its own.
        QCOMPARE(job.state, IPP_JSTATE_COMPLETED);
        const QString pdf = outputOf(DefaultQueue, job.id);
        QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no PDF of job %1").arg(job.id)));
        const PdfInfo info = pdfInfo(pdf);
        QCOMPARE(info.pages, 1);
        QVERIFY2(qAbs(info.sizePoints.width() - points.width()) <= 1.5
                     && qAbs(info.sizePoints.height() - points.height()) <= 1.5,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(info.sizePoints.width()).arg(info.sizePoints.height())));
    }
}

void CupsPrintTest::listIsOneJob()
{
    ListSheet sheet;
    sheet.title = QStringLiteral("库存");
    sheet.columns = {{QStringLiteral("品名"), 5000}, {QStringLiteral("数量"), 2000, true}};
    // 100 rows on A4 need at least two pages, which the next check confirms. That makes it visible
    // whether the pages travel as one job or several.
    for (int i = 0; i < 100; ++i)
        sheet.rows.append({QStringLiteral("商品%1").arg(i), QString::number(i)});
    const int pages = ListPrint::pageCount(sheet);
    QVERIFY(pages >= 2);

    const int mark = newestJob(DefaultQueue);
    RecordingPrompter prompter;
    // The whole list goes in as one call with its page count. The checks below expect a single job
    // holding every page.
    QVERIFY(PrintService(prompter, nullptr)
                .printPages(ListPrint::pagesLayout(sheet), ListPrint::paper(), pages, QStringLiteral("库存")));
    QVERIFY(prompter.entries.isEmpty());
    const auto jobs = finishedJobsAfter(DefaultQueue, mark);
    QCOMPARE(jobs.size(), 1);
    const PdfInfo info = pdfInfo(outputOf(DefaultQueue, jobs[0].id));
    QCOMPARE(info.pages, pages);
    // 595 x 842 pt is A4, 210 x 297 mm.
    QVERIFY(qAbs(info.sizePoints.width() - 595) <= 1.5 && qAbs(info.sizePoints.height() - 842) <= 1.5);
}

void CupsPrintTest::printFromThePreviewIsLikeThePrintButton_data()
{
    // dialogCopies is the count the print dialog leaves on the printer, and expectedJobs is the
    // number of jobs that must arrive. A count of 1 falls back to the 2 passed to preview, while 3
    // chosen in the dialog wins over it.
    QTest::addColumn<int>("dialogCopies");
    QTest::addColumn<int>("expectedJobs");
    QTest::newRow("copies left at 1: the shop's 2") << 1 << 2;
    QTest::newRow("3 copies chosen in the dialog") << 3 << 3;
}

// Qt's print dialog, accepted from the preview, leaves A4 and no name on the printer.
void CupsPrintTest::printFromThePreviewIsLikeThePrintButton()
{
    QFETCH(int, dialogCopies);
    QFETCH(int, expectedJobs);
    const int mark = newestJob(DefaultQueue);
    RecordingPrompter prompter;
    // preview() blocks while its modal dialog runs, so this zero-delay timer fires inside that
    // dialog. It plays the user: it checks the printer is the default queue, leaves what Qt's
    // print dialog would (A4, no name, the row's copy count), presses print and then closes the
    // dialog so preview() returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QPrinter* printer = dialog->printer();
        QCOMPARE(printer->printerName(), DefaultQueue);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setDocName(QString());
        printer->setCopyCount(dialogCopies);
        dialog->findChild<QPrintPreviewWidget*>()->print();
        dialog->reject();
    });
    const QString code = QStringLiteral("2");
    PrintService(prompter, nullptr)
        .preview(slipLayout(code, sampleSlip(2)), *paperFormatFor(code), 2, QStringLiteral("送货单-000042"));
    // No message may come from a print started from inside the preview.
    QVERIFY(prompter.entries.isEmpty());

    const auto jobs = finishedJobsAfter(DefaultQueue, mark);
    QCOMPARE(jobs.size(), expectedJobs);
    // Code "2" is the 140 x 90 mm paper, which every job must keep despite the A4 set in the
    // dialog.
    const QSizeF points = mmToPoints({140, 90});
    for (const Job& job : jobs) {
        // The title is the slip's name even though the dialog cleared the printer's document name.
        QCOMPARE(job.title, QStringLiteral("送货单-000042"));
        const PdfInfo info = pdfInfo(outputOf(DefaultQueue, job.id));
        QCOMPARE(info.pages, 1);
        QVERIFY(qAbs(info.sizePoints.width() - points.width()) <= 1.5
                && qAbs(info.sizePoints.height() - points.height()) <= 1.5);
    }
}

void CupsPrintTest::stoppedOrRefusingQueueIsTold_data()
{
    QTest::addColumn<QString>("queue");
    // The two queues the start script sets up: one stopped, one not accepting jobs.
    QTest::newRow("stopped") << "ShopTestStopped";
    QTest::newRow("refusing jobs") << "ShopTestRejecting";
}

void CupsPrintTest::stoppedOrRefusingQueueIsTold()
{
    QFETCH(QString, queue);
    const int mark = newestJob(queue);
    QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    RecordingPrompter prompter;
    int chooserCalls = 0;
    // The queue exists but will not print. That is an error to report, not a reason to offer a
    // PDF, so the chooser counts its calls and must never be asked.
    QVERIFY(!PrintService(prompter, nullptr)
                 .printOrOfferPdf(&printer, slipLayout(QStringLiteral("2"), sampleSlip(1)), *paperFormatFor("2"), 1,
                                  [&] {
                                      ++chooserCalls;
                                      return QString();
                                  }));
    // Exactly one message. It starts with the failure prefix, names the queue and carries the
    // exclamation icon.
    QCOMPARE(prompter.entries.size(), 1);
    QVERIFY2(prompter.last().startsWith(QStringLiteral("打印失败：")), qPrintable(prompter.last()));
    QVERIFY2(prompter.last().contains(queue), qPrintable(prompter.last()));
    QCOMPARE(prompter.entries[0].icon, Prompter::Icon::Exclamation);
    QCOMPARE(chooserCalls, 0);
    // Nothing waits in the queue to come out later.
    QVERIFY(jobsAfter(queue, mark).isEmpty());
}

// A queue that starts refusing between the check and the sending: the print system's answer
// to the document itself is what counts.
void CupsPrintTest::jobRefusedOnSendingIsTold()
{
    // Calls PrinterCanvas and printCopies directly, with no queue check before them, so the
    // refusal can only come from the scheduler's answer to the sent document.
    QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("ShopTestRejecting")), QPrinter::HighResolution);
    PrinterCanvas canvas(printer, *paperFormatFor("2"));
    QVERIFY(!printCopies(canvas, 1, slipLayout(QStringLiteral("2"), sampleSlip(1))));
    // A refused document counts as not sent, and the error text names the queue.
    QCOMPARE(canvas.jobsSent(), 0);
    QVERIFY2(canvas.errorText().contains(QStringLiteral("ShopTestRejecting")), qPrintable(canvas.errorText()));
}

void CupsPrintTest::printerWithoutCustomSizesOffersPdf()
{
    // The start script's queue whose printer offers no custom paper sizes. The 105 x 90 mm slip
    // (code "3") is not among its sizes.
    const QString queue = QStringLiteral("ShopTestNoCustom");
    const int mark = newestJob(queue);
    QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip.pdf"));
    const PaperFormat paper = *paperFormatFor("3");

    // The declining round runs first, so the file must still be absent in it. After the accepting
    // round the chooser's path holds the saved PDF.
    for (const bool answer : {false, true}) {
        RecordingPrompter prompter;
        prompter.answers = {answer};
        QCOMPARE(PrintService(prompter, nullptr)
                     .printOrOfferPdf(&printer, slipLayout(paper.code, sampleSlip(1)), paper, 1, [&] { return path; }),
                 answer);
        // The question, and after a saved PDF the place it went to.
        QCOMPARE(prompter.entries.size(), answer ? 2 : 1);
        QCOMPARE(prompter.entries[0].kind, RecordingPrompter::Entry::Question);
        const QString question = prompter.entries[0].text;
        // The question names both the queue and the slip size, "105×90毫米".
        QVERIFY2(question.contains(queue) && question.contains(QStringLiteral("105×90毫米")), qPrintable(question));
        if (answer) {
            QVERIFY2(prompter.last().contains(QDir::toNativeSeparators(path)), qPrintable(prompter.last()));
        }
        QCOMPARE(QFile::exists(path), answer);
    }
    // One copy saved gives a one-page PDF, and neither round sent anything to the queue.
    QCOMPARE(pdfInfo(path).pages, 1);
    QVERIFY(jobsAfter(queue, mark).isEmpty());

    // A4, one of its own sizes, goes to it as usual.
    ListSheet sheet;
    sheet.title = QStringLiteral("库存");
    sheet.columns = {{QStringLiteral("品名"), 5000}};
    RecordingPrompter prompter;
    // OneDocument sends the sheet as a single job. The chooser returns an empty path and is not
    // expected to be asked.
    QVERIFY(PrintService(prompter, nullptr)
                .printOrOfferPdf(&printer, ListPrint::pagesLayout(sheet), ListPrint::paper(), 1,
                                 [] { return QString(); }, PrintJobs::OneDocument));
    QVERIFY(prompter.entries.isEmpty());
    // The mark predates both PDF rounds, so exactly one job since then also shows those rounds
    // queued nothing.
    QCOMPARE(finishedJobsAfter(queue, mark).size(), 1);
}

// The queue's printer cannot print the outer 4 mm. Counted from its printable area the
// 105x90 slip's right border would run off the sheet; placed from the sheet's edge, the
// border and the frame's left line are on the page.
void CupsPrintTest::hardwareMarginsDoNotCutTheSlip()
{
    // The start script's queue whose printer cannot print the outer 4 mm of the sheet.
    const QString queue = QStringLiteral("ShopTestMargins");
    const int mark = newestJob(queue);
    QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    RecordingPrompter prompter;
    const PaperFormat paper = *paperFormatFor("3");
    QVERIFY(PrintService(prompter, nullptr)
                .printOrOfferPdf(&printer, slipLayout(paper.code, sampleSlip(2)), paper, 1, [] { return QString(); }));
    QVERIFY(prompter.entries.isEmpty());
    const auto jobs = finishedJobsAfter(queue, mark);
    QCOMPARE(jobs.size(), 1);

    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    // Renders the job's page at 144 dpi in gray. With -singlefile, pdftoppm writes base.pgm with
    // no page number in the name.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), outputOf(queue, jobs[0].id), base});
    const QImage page(base + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    // 144 dpi: 10 twips a pixel. The right border is the vertical line at x 5900 from y 1500.
    const auto inkInColumns = [&](int from, int to) {
        int rows = 0;
        for (int y = 0; y < page.height(); ++y) {
            bool ink = false;
            for (int x = from; x <= to && x < page.width(); ++x)
                ink = ink || qGray(page.pixel(x, y)) < 128;
            rows += ink;
        }
        return rows;
    };
    // At 144 dpi a pixel is 1440 / 144 = 10 twips, so the border at x 5900 falls in pixel columns
    // 585–595. More than 40 rows, about 400 twips, means a real line and not a speck.
    QVERIFY2(inkInColumns(585, 595) > 40, "the right border is cut");
    // Columns 12–24 are 120–240 twips from the sheet's left edge.
    QVERIFY2(inkInColumns(12, 24) > 40, "the left border is missing");
    // In full-page mode QPrinter places coordinates from the paper's corner rather than from the
    // printable area, which is what keeps both borders on the page.
    QVERIFY(printer.fullPage());
}

// The desk's "打印" on a stopped default printer: told, and the buttons stay for another try;
// once the printer takes it, the buttons go off as after every good print.
void CupsPrintTest::deskKeepsTheDocumentPrintableUntilItIsPrinted()
{
    TempShop shop;
    QVERIFY(shop.ok());
    // One item with code 10010001, which the desk's item entry below looks up.
    shop.db
        .exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, by5, xiaxian) "
              "VALUES ('10010001', '胶带', '卷', 100, 1, 2, 1.8, 0)")
        .finish();
    QVERIFY(shop.logIn("admin", "888888"));
    MainWindow desk(AppContext{shop.db, shop.session, *shop.folder, shop.prompter});
    QVERIFY(desk.openDesk());
    desk.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desk));
    // Paper "2" and a single copy, so a good print is exactly one job.
    shop.session.PaperFormat = QStringLiteral("2");
    shop.session.PrintCopies = QStringLiteral("1");
    const auto edit = [&](const char* name) { return desk.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    const auto button = [&](const char* name) { return desk.findChild<QPushButton*>(QString::fromLatin1(name)); };
    // Enters a customer, types the item code into Text4 and presses Return, types 2 into Text6,
    // then clicks Command1 and Command7. Afterwards the session must hold a slip number; otherwise
    // the prompter's texts are shown.
    desk.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("老主顾"));
    edit("Text4")->setFocus();
    QTest::keyClicks(edit("Text4"), "10010001");
    QTest::keyClick(edit("Text4"), Qt::Key_Return);
    QTest::keyClicks(edit("Text6"), "2");
    button("Command1")->click();
    button("Command7")->click();
    QVERIFY2(!shop.session.SlipNumber.isEmpty(), qPrintable(shop.prompter.texts().join(u'|')));
    QVERIFY(button("Command2")->isEnabled());
    // Prompts from entering the slip are cleared so the checks below count only print messages.
    shop.prompter.clear();

    // Sets PRINTER just for the one click so the desk prints to that queue. Removing it straight
    // away keeps later steps on the scheduler's default.
    const auto printOn = [&](const char* queue) {
        qputenv("PRINTER", QByteArray(queue));
        button("Command2")->click();
        qunsetenv("PRINTER");
    };
    int mark = newestJob(QStringLiteral("ShopTestStopped"));
    printOn("ShopTestStopped");
    QCOMPARE(shop.prompter.entries.size(), 1);
    QVERIFY2(shop.prompter.last().startsWith(QStringLiteral("打印失败：")), qPrintable(shop.prompter.last()));
    // After the failure both buttons stay enabled so the slip can be printed again, and nothing
    // waits in the stopped queue.
    QVERIFY(button("Command2")->isEnabled());
    QVERIFY(button("Command11")->isEnabled());
    QVERIFY(jobsAfter(QStringLiteral("ShopTestStopped"), mark).isEmpty());

    shop.prompter.clear();
    // The same mark-and-wait pattern on the default queue: the good print gives one job and
    // switches Command2 off.
    mark = newestJob(DefaultQueue);
    printOn("ShopTestPdf");
    QVERIFY2(shop.prompter.entries.isEmpty(), qPrintable(shop.prompter.last()));
    QVERIFY(!button("Command2")->isEnabled());
    QCOMPARE(finishedJobsAfter(DefaultQueue, mark).size(), 1);
}

QTEST_MAIN(CupsPrintTest)
#include "tst_cupsprint.moc"
