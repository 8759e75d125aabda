/*
 * Tests the reprint dialog and the slip, ticket and return printing functions of SlipPrintActions
 * without a printer. A ScopedOutput replaces the print output for its lifetime, usually with
 * Capture's recorder, which keeps each call's paper, copy count and job name, draws the copies on
 * a RecordingCanvas, and notes any printing notice window on screen at that moment. Before each
 * test, init builds a fresh shop whose document 000042 holds two sold lines dated 2019-03-05. The
 * tests then check the drawn text and positions, the title kept in session.DefaultSlipType, the
 * paper chosen, the prompter's messages, and that the notice is gone once printing ends.
 */
#include "Controls.h"
#include "TempShop.h"

#include "widgets/PrintService.h"
#include "salesdesk/ui/ReprintDialog.h"
#include "salesdesk/ui/SlipPrintActions.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

namespace {

// Scans every pixel and treats any pixel with a grey level below 100 as drawn text. An all-light
// or empty image returns false, which is how a notice window that has not painted yet is told
// apart.
bool hasText(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                return true;
    return false;
}

// Everything the actions send, on a recorder instead of a printer.
struct Capture
{
    // Each output call appends one entry to papers, copies and names, so the three lists stay
    // index-aligned.
    RecordingCanvas canvas;
    QList<PaperFormat> papers;
    QList<int> copies;
    QStringList names;
    // Whether the notice stood on screen while the copies were drawn, and what it said.
    QStringList notices;
    // Whether the notice's text was on screen by then (not a blank window).
    QList<bool> noticesDrawn;

    // The lambda captures this, so the Capture must outlive the ScopedOutput holding it; every
    // test declares the Capture first for that reason.
    SlipPrintActions::Output output()
    {
        return [this](const PrintLayout& layout, const PaperFormat& paper, int n, const QString& name) {
            papers << paper;
            copies << n;
            names << name;
            // printCopies draws all n copies onto the one canvas, and its result becomes the
            // output's success value that the print functions return.
            const bool ok = printCopies(canvas, n, layout);
            // Runs during drawing, so the notice name, its text (for example "dayin6:" plus the
            // text) and its screenshot record what the user saw while the copies were made.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName().startsWith(QLatin1String("dayin")) && w->isVisible()) {
                    notices << w->objectName() + u':' + w->findChild<QLabel*>(QStringLiteral("noticeText"))->text();
                    noticesDrawn << hasText(w->screen()->grabWindow(w->winId()).toImage());
                }
            return ok;
        };
    }
    int calls() const { return papers.size(); }
};

// Unlike the check in Capture, visibility is ignored here, so a notice that is hidden but still
// alive also counts as on screen.
bool noticeOnScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().startsWith(QLatin1String("dayin")))
            return true;
    return false;
}

// Every line has quantity 2, price 3.5 and amount 7; init adds two lines to 000042, so its slips
// total 14.
void addSold(TempShop& shop, const QString& number, const QString& name, const QString& customer,
             const QString& date)
{
    shop.db
        .exec(QStringLiteral("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, "
                             "bianhao, shijian, fahuoren) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {customer, QStringLiteral("10010001"), name, QStringLiteral("个"), QStringLiteral("2"),
               QStringLiteral("3.5"), QStringLiteral("7"), QString(), number, date, QStringLiteral("赵六")})
        .finish();
}

// Keeps only text drawn at size 15 and y 900, the place where these layouts put the slip title.
QStringList titlesPrinted(const RecordingCanvas& canvas)
{
    QStringList out;
    for (const PrintOp& op : canvas.texts())
        if (op.size == 15 && op.y == 900)
            out << op.text;
    return out;
}

} // namespace

class ReprintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void screenTexts();
    void openingSelectsTheStoredTitle_data();
    void openingSelectsTheStoredTitle();
    void optionClicksSetTheTitle_data();
    void optionClicksSetTheTitle();
    void printButtonsSetTheirOwnTitle_data();
    void printButtonsSetTheirOwnTitle();
    void numberIsRequiredAndMustExist();
    void reprintPrintsTheStoredDocument();
    void plainPrintShowsNoPrices();
    void closingBringsTheDefaultsBack_data();
    void closingBringsTheDefaultsBack();
    void enterInTheNumberBoxMovesOn();

    void deskSlipCopiesAreSeparateIdenticalJobs();
    void deskSlipOfAnEmptyDocument();
    void unknownPaperFormatIsTold();
    void printFailureIsShown();
    void ticketOnItsRoll();
    void returnSlipPrintsTheDeskLines();

private:
    // Replaced in init, which QtTest calls before every test function, so no test sees another's
    // database or session changes.
    std::unique_ptr<TempShop> m_shop;
};

void ReprintTest::init()
{
    m_shop = std::make_unique<TempShop>();
    QVERIFY(m_shop->ok());
    // TodayText is the date a slip falls back to when its document has none (see the
    // empty-document test).
    m_shop->session.TodayText = "2024-05-06";
    m_shop->session.CurrentUser = "admin";
    m_shop->session.PrintUnitName = "顺发五金";
    m_shop->session.NoteLine3 = "电话联系";
    addSold(*m_shop, "000042", "扳手", "老主顾", "2019-03-05");
    addSold(*m_shop, "000042", "钳子", "老主顾", "2019-03-05");
}

void ReprintTest::screenTexts()
{
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    QCOMPARE(d.objectName(), QString("budayin"));
    QStringList labels;
    for (QLabel* l : d.findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"请输入要打印的单据编号", "（忘记了编号可到“查询”处查到）", "特打：用来打印不显单价的各种单据"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    QCOMPARE(d.findChild<QGroupBox*>("Frame1")->title(), QString("打印选项"));
    const QStringList options{"销售单", "收  据", "送货单", "出货单", "退货单"};
    for (int i = 0; i < options.size(); ++i) {
        auto* option = d.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(i + 1));
        QVERIFY(option);
        QCOMPARE(option->text(), options[i]);
        // All five options must share the Frame1 group box so that they stay mutually exclusive.
        QCOMPARE(option->parentWidget(), d.findChild<QGroupBox*>("Frame1"));
    }
    QCOMPARE(d.findChild<QPushButton*>("Command1")->text(), QString("确定"));
    QCOMPARE(d.findChild<QPushButton*>("Command2")->text(), QString("特打"));
    QCOMPARE(d.findChild<QPushButton*>("Command2")->toolTip(), QString("输入销售单号后按“特打”"));
    QCOMPARE(d.findChild<QPushButton*>("Command3")->text(), QString("关闭"));
    QVERIFY(d.findChild<QLineEdit*>("Text1"));
}

// Spaced stored titles each select one option; a title matching no option leaves every option
// unchecked.
void ReprintTest::openingSelectsTheStoredTitle_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("option");
    QTest::newRow("sale") << "销 售 单" << "Option1";
    QTest::newRow("receipt") << "收  据" << "Option2";
    QTest::newRow("delivery") << "送 货 单" << "Option3";
    QTest::newRow("shipping") << "出 货 单" << "Option4";
    QTest::newRow("return") << "退 货 单" << "Option5";
    QTest::newRow("other") << "自编标题" << "";
}

void ReprintTest::openingSelectsTheStoredTitle()
{
    QFETCH(QString, stored);
    QFETCH(QString, option);
    // The session's PaperFormat starts as "3" so the test can show that constructing the dialog
    // reloads it ("1") from geshi.
    m_shop->db.exec("UPDATE geshi SET geshi = ?, leixing = ?", {"1", stored}).finish();
    m_shop->session.PaperFormat = "3";
    ReprintDialog d(contextOf(*m_shop));
    QCOMPARE(m_shop->session.PaperFormat, QString("1"));
    QCOMPARE(m_shop->session.DefaultSlipType, stored);
    for (QRadioButton* b : d.findChildren<QRadioButton*>())
        QCOMPARE(b->isChecked(), b->objectName() == option);
}

// Titles are compared exactly, spacing included; Option3's click stores a trailing space.
void ReprintTest::optionClicksSetTheTitle_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("title");
    QTest::newRow("销售单") << "Option1" << "销 售 单";
    QTest::newRow("收  据") << "Option2" << "收  据";
    QTest::newRow("送货单") << "Option3" << "送 货 单 ";
    QTest::newRow("出货单") << "Option4" << "出 货 单";
    QTest::newRow("退货单") << "Option5" << "退 货 单";
}

void ReprintTest::optionClicksSetTheTitle()
{
    QFETCH(QString, option);
    QFETCH(QString, title);
    // A stored title matching no option starts the dialog with nothing checked, so the click
    // always selects its option.
    m_shop->db.exec("UPDATE geshi SET leixing = ?", {"自编标题"}).finish();
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    QTest::mouseClick(d.findChild<QRadioButton*>(option), Qt::LeftButton);
    QCOMPARE(m_shop->session.DefaultSlipType, title);
}

// The print buttons store a title of their own that can differ from the click's: Option1 under
// either button ends in a space, and Option2 under Command2 gains a leading space too. The stored
// title is also the one printed.
void ReprintTest::printButtonsSetTheirOwnTitle_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::newRow("确定 销售单") << "Option1" << "Command1" << "销 售 单 ";
    QTest::newRow("确定 收据") << "Option2" << "Command1" << "收  据 ";
    QTest::newRow("确定 送货单") << "Option3" << "Command1" << "送 货 单";
    QTest::newRow("确定 出货单") << "Option4" << "Command1" << "出 货 单";
    QTest::newRow("确定 退货单") << "Option5" << "Command1" << "退 货 单";
    QTest::newRow("特打 销售单") << "Option1" << "Command2" << "销 售 单 ";
    QTest::newRow("特打 收据") << "Option2" << "Command2" << " 收  据 ";
    QTest::newRow("特打 送货单") << "Option3" << "Command2" << "送 货 单";
    QTest::newRow("特打 出货单") << "Option4" << "Command2" << "出 货 单";
    QTest::newRow("特打 退货单") << "Option5" << "Command2" << "退 货 单";
}

void ReprintTest::printButtonsSetTheirOwnTitle()
{
    QFETCH(QString, option);
    QFETCH(QString, button);
    QFETCH(QString, title);
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    QTest::mouseClick(d.findChild<QRadioButton*>(option), Qt::LeftButton);
    d.findChild<QLineEdit*>("Text1")->setText("000042");
    QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(m_shop->session.DefaultSlipType, title);
    // One output call with one copy. The notice named dayin6 stood on screen during drawing and is
    // gone afterwards, while the dialog stays open.
    QCOMPARE(capture.calls(), 1);
    QCOMPARE(capture.copies, QList<int>{1});
    QCOMPARE(titlesPrinted(capture.canvas), QStringList{title});
    QCOMPARE(capture.papers.constFirst(), *paperFormatFor("2"));
    QCOMPARE(capture.notices, QStringList{"dayin6:" + SlipPrintActions::PrintingNotice::noticeText()});
    QVERIFY(!noticeOnScreen());
    QVERIFY(d.isVisible());
}

void ReprintTest::numberIsRequiredAndMustExist()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    auto* number = d.findChild<QLineEdit*>("Text1");
    // Blank or space-only input asks for a number; an unknown number, or one carrying quotes,
    // finds no record, so the quoted text must match as a plain value.
    const std::pair<QString, QString> cases[] = {
        {"", "请输入要打印的单据编号!"},
        {"   ", "请输入要打印的单据编号!"},
        {"000043", "没有该编号的记录！"},
        {"000042' OR '1'='1", "没有该编号的记录！"},
    };
    for (const char* button : {"Command1", "Command2"}) {
        for (const auto& [typed, message] : cases) {
            m_shop->prompter.clear();
            number->setText(typed);
            QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
            // Each failed click shows exactly one stop-icon message with the same title and leaves
            // the dialog open.
            QCOMPARE(m_shop->prompter.entries.size(), 1);
            const auto& shown = m_shop->prompter.entries.constFirst();
            QCOMPARE(shown.text, message);
            QCOMPARE(shown.title, QString("提示"));
            QVERIFY(shown.icon == Prompter::Icon::Stop);
            QVERIFY(d.isVisible());
        }
    }
    // None of the eight clicks (two buttons, four inputs) reached the output.
    QCOMPARE(capture.calls(), 0);
}

void ReprintTest::reprintPrintsTheStoredDocument()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    // The session's customer and issuer differ from document 000042's, so the checks below prove
    // the reprint takes the stored customer and prints no issuer line.
    m_shop->session.SlipCustomer = "刚才的客户";
    m_shop->session.SlipIssuer = "admin";
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    QTest::mouseClick(d.findChild<QRadioButton*>("Option5"), Qt::LeftButton);
    // Spaces around the typed number are ignored.
    d.findChild<QLineEdit*>("Text1")->setText(" 000042 ");
    QTest::mouseClick(d.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    const RecordingCanvas& c = capture.canvas;
    QCOMPARE(c.jobs().size(), 1);
    QVERIFY(c.findText("退 货 单"));
    QCOMPARE(c.findText("客户名称: 老主顾")->y, 1200);
    QCOMPARE(c.findText("日期: 2019-03-05")->x, 5600);
    QCOMPARE(c.findText("编号: 000042")->x, 5600);
    QCOMPARE(c.findText("发货单位及经手人：赵六")->y, 2700 + 300 * 5);
    QVERIFY(!c.findText("开票人：admin"));
    QCOMPARE(c.findText("钳子")->y, 2150);
    QCOMPARE(c.findText("3.500")->x, 5400);
    // Two lines of 7 make 14, printed both in words and as 14.00.
    QVERIFY(c.findText("合计金额（大写）：壹拾肆元零角零分"));
    QVERIFY(c.findText("￥：14.00元"));
}

// Command2 keeps the price and amount headings but prints no prices, amounts or total figure; the
// paper follows geshi "1".
void ReprintTest::plainPrintShowsNoPrices()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    m_shop->db.exec("UPDATE geshi SET geshi = ?", {"1"}).finish();
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    d.findChild<QLineEdit*>("Text1")->setText("000042");
    QTest::mouseClick(d.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    const RecordingCanvas& c = capture.canvas;
    QCOMPARE(capture.papers.constFirst(), *paperFormatFor("1"));
    QVERIFY(c.findText("单 价"));
    QVERIFY(c.findText("金 额"));
    QVERIFY(c.findText("扳手"));
    QVERIFY(!c.findText("3.500"));
    QVERIFY(!c.findText("7.00"));
    QVERIFY(!c.findText("￥：14.00元"));
    QCOMPARE(c.findText("合计金额（大写）：")->y, 1875 + 300 * 5);
    QCOMPARE(c.findText("发货单位及经手人：赵六")->x, 700);
}

void ReprintTest::closingBringsTheDefaultsBack_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("关闭") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("window closed") << 2;
}

void ReprintTest::closingBringsTheDefaultsBack()
{
    QFETCH(int, how);
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    m_shop->db.exec("UPDATE geshi SET geshi = ?, leixing = ?", {"0", "出 货 单"}).finish();
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    QTest::mouseClick(d.findChild<QRadioButton*>("Option2"), Qt::LeftButton);
    d.findChild<QLineEdit*>("Text1")->setText("000042");
    QTest::mouseClick(d.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    // Option2 under Command2 stores the title with a leading and a trailing space.
    QCOMPARE(m_shop->session.DefaultSlipType, QString(" 收  据 "));
    // However the dialog closes, DefaultSlipType returns to the stored leixing and PaperFormat to
    // the stored geshi "0", overriding this "3".
    m_shop->session.PaperFormat = "3"; // as the settings screen leaves it when closed unsaved
    if (how == 0)
        QTest::mouseClick(d.findChild<QPushButton*>("Command3"), Qt::LeftButton);
    else if (how == 1)
        QTest::keyClick(&d, Qt::Key_Escape);
    else
        d.close();
    QVERIFY(!d.isVisible());
    QCOMPARE(m_shop->session.DefaultSlipType, QString("出 货 单"));
    QCOMPARE(m_shop->session.PaperFormat, QString("0"));
}

void ReprintTest::enterInTheNumberBoxMovesOn()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    ReprintDialog d(contextOf(*m_shop));
    d.show();
    // Typed keys and focus checks need the dialog to be the active window first.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto* number = d.findChild<QLineEdit*>("Text1");
    number->setFocus();
    QTest::keyClicks(number, "000042");
    QTest::keyClick(number, Qt::Key_Return);
    QVERIFY(!number->hasFocus());
    QCOMPARE(capture.calls(), 0); // Enter presses no button
    QVERIFY(m_shop->prompter.entries.isEmpty());
}

// PrintCopies "2" makes one output call with n 2, drawing two begun-and-ended jobs that compare
// equal. The job name joins the unspaced title and the number with "-", and the issuer comes from
// the session.
void ReprintTest::deskSlipCopiesAreSeparateIdenticalJobs()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    Session& s = m_shop->session;
    s.PrintCopies = "2";
    s.PaperFormat = "2";
    s.DefaultSlipType = "收  据";
    s.SlipNumber = "000042";
    s.SlipCustomer = "老主顾";
    s.SlipIssuer = "李四";
    QVERIFY(SlipPrintActions::printSlip(contextOf(*m_shop), nullptr));
    QCOMPARE(capture.calls(), 1);
    QCOMPARE(capture.copies, QList<int>{2});
    const auto jobs = capture.canvas.jobs();
    QCOMPARE(jobs.size(), 2);
    QVERIFY(jobs[0].begun && jobs[0].ended);
    QCOMPARE(jobs[0], jobs[1]);
    QVERIFY(jobs[0].findText("开票人：李四"));
    // The date comes from the stored document, not from TodayText.
    QVERIFY(jobs[0].findText("日期: 2019-03-05"));
    QCOMPARE(jobs[0].findText("收  据")->size, 15);
    QCOMPARE(capture.papers.constFirst(), *paperFormatFor("2"));
    QCOMPARE(capture.names, QStringList{"收据-000042"});
    QCOMPARE(capture.notices, QStringList{"dayin2:" + SlipPrintActions::PrintingNotice::noticeText()});
    // true means the notice's text was already painted on screen during drawing, not just a blank
    // window.
    QCOMPARE(capture.noticesDrawn, QList<bool>{true});
    QVERIFY(!noticeOnScreen());
    QVERIFY(m_shop->prompter.entries.isEmpty());
}

// 000099 has no lines, so the slip prints a zero total in words and falls back to TodayText for
// its date.
void ReprintTest::deskSlipOfAnEmptyDocument()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    m_shop->session.PaperFormat = "3";
    m_shop->session.SlipNumber = "000099";
    QVERIFY(SlipPrintActions::printSlip(contextOf(*m_shop), nullptr));
    QVERIFY(capture.canvas.findText("合计金额：零元零角零分"));
    QVERIFY(capture.canvas.findText("日期: 2024-05-06"));
}

// An empty, out-of-range or non-numeric paper code stops both printSlip and printReprint before
// any output. Each adds one message (two per code) that names the print settings screen and quotes
// the code.
void ReprintTest::unknownPaperFormatIsTold()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    m_shop->session.SlipNumber = "000042";
    for (const char* code : {"", "5", "ticket"}) {
        m_shop->prompter.clear();
        m_shop->session.PaperFormat = code;
        QVERIFY(!SlipPrintActions::printSlip(contextOf(*m_shop), nullptr));
        QVERIFY(!SlipPrintActions::printReprint(contextOf(*m_shop), nullptr, "000042", true));
        QCOMPARE(m_shop->prompter.entries.size(), 2);
        QVERIFY(m_shop->prompter.last().contains("打印表格设置"));
        QVERIFY(m_shop->prompter.last().contains(QString("“%1”").arg(code)));
    }
    QCOMPARE(capture.calls(), 0);
}

void ReprintTest::printFailureIsShown()
{
    QTemporaryDir dir;
    const QString unwritable = dir.filePath("missing/folder/slip.pdf");
    // No printer installed: the PDF offered is accepted but cannot be written.
    SlipPrintActions::ScopedOutput output(
        [&](const PrintLayout& layout, const PaperFormat& paper, int copies, const QString&) {
            PrintService service(m_shop->prompter, nullptr);
            return service.printOrOfferPdf(nullptr, layout, paper, copies, [&] { return unwritable; });
        });
    m_shop->session.PaperFormat = "2";
    m_shop->session.SlipNumber = "000042";
    // printSlip returns false, the message begins with the save-failed text, and the notice is
    // gone even after the failure.
    QVERIFY(!SlipPrintActions::printSlip(contextOf(*m_shop), nullptr));
    QVERIFY2(m_shop->prompter.last().startsWith("保存PDF文件失败"), qPrintable(m_shop->prompter.last()));
    QVERIFY(!noticeOnScreen());
}

// A ticket draws one copy whatever PrintCopies says, on the 80 mm ticket roll. It removes the
// spaces from the given company name and shows no printing notice.
void ReprintTest::ticketOnItsRoll()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    m_shop->session.SlipNumber = "000042";
    m_shop->session.PrintCopies = "3";
    QVERIFY(SlipPrintActions::printTicket(contextOf(*m_shop), nullptr, " 顺发 五金 "));
    QCOMPARE(capture.copies, QList<int>{1});
    QCOMPARE(capture.papers.constFirst().code, TicketPaperCode);
    QCOMPARE(capture.papers.constFirst().sizeMm.width(), 80.0);
    const RecordingCanvas& c = capture.canvas;
    QVERIFY(c.findText("顺发五金"));
    QVERIFY(c.findText("编号：000042"));
    QVERIFY(c.findText("时间：2019-03-05")); // the sale's day; a sale from before keeps no time
    QVERIFY(c.findText("收款人：admin"));
    QCOMPARE(c.findText("合计金额：14.00")->y, 1700 + 400 * 2);
    QVERIFY(capture.notices.isEmpty());

    // A sale that kept its time prints it beside its day.
    m_shop->db.exec("INSERT INTO xianjin(bianhao, yingshou, yishou, qiankuan, shoukuanren, shijian, shike) "
                    "VALUES ('000042', 14, 14, 0, 'admin', '2019-03-05', '09:30:15')")
        .finish();
    // A fresh Capture, because the first canvas still holds the first ticket. The newer
    // ScopedOutput is the one in use while both are alive.
    Capture again;
    SlipPrintActions::ScopedOutput reprint(again.output());
    QVERIFY(SlipPrintActions::printTicket(contextOf(*m_shop), nullptr, " 顺发 五金 "));
    QVERIFY(again.canvas.findText("时间：2019-03-05 09:30:15"));
}

// A return slip prints the lines in songhuodantmp. No document number is printed, the total of the
// -3.5 line shows as 3.50, NoteLine3 is placed at x 1500, and the notice is dayin9.
void ReprintTest::returnSlipPrintsTheDeskLines()
{
    Capture capture;
    SlipPrintActions::ScopedOutput output(capture.output());
    m_shop->db
        .exec("INSERT INTO songhuodantmp(bianma, pinming, danwei, shuliang, danjia, jine) VALUES (?, ?, ?, ?, ?, ?)",
              {"10010001", "退回的扳手", "个", "-1", "3.5", "-3.5"})
        .finish();
    m_shop->session.PaperFormat = "2";
    m_shop->session.PrintCopies = "2";
    m_shop->session.DefaultSlipType = "退 货 单";
    QVERIFY(SlipPrintActions::printReturnSlip(contextOf(*m_shop), nullptr, "退货客户", "王五", "2024-05-06"));
    const auto jobs = capture.canvas.jobs();
    QCOMPARE(jobs.size(), 2);
    QVERIFY(jobs[0].findText("编号: "));
    QVERIFY(jobs[0].findText("退回的扳手"));
    QVERIFY(jobs[0].findText("客户名称: 退货客户"));
    QVERIFY(jobs[0].findText("￥：3.50元"));
    QCOMPARE(jobs[0].findText("电话联系")->x, 1500);
    QCOMPARE(capture.notices, QStringList{"dayin9:" + SlipPrintActions::PrintingNotice::noticeText()});
}

QTEST_MAIN(ReprintTest)
#include "tst_reprint.moc"
