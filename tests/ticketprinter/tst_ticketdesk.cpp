// The desk, the reprint screen and the print settings screen with a thermal printer on a
// local test port.

#include "EscPosReader.h"
#include "Controls.h"
#include "TempShop.h"
#include "TestPrinter.h"

#include "common/PrintCanvas.h"
#include "maintenance/ui/PrintSettingsWindow.h"
#include "receivables/ui/DayCloseWindow.h"
#include "returns/ui/SalesReturnWindow.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/ReprintDialog.h"
#include "salesdesk/ui/SlipPrintActions.h"
#include "ticketprinter/EscPos.h"
#include "ticketprinter/TicketPrinterSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

// Each test slot runs between init and cleanup, so every case gets a fresh TempShop with one
// product in stock and an admin logged in. The desk window is torn down before the shop that backs
// it.
class TicketDeskTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theDrawerOpensAfterACashSaleWhenSetTo_data();
    void theDrawerOpensAfterACashSaleWhenSetTo();
    void theTicketGoesToTheThermalPrinter();
    void aCashRefundOpensTheDrawerForAnOperator();
    void aFailedTicketLeavesTheSaleForTheReprintScreen();
    void theDrawerButtonIsTheAdministrators();
    void theSettingsScreenStoresAndTestsThePrinter();
    void theShiftsCloseTicketPrintsThere();

private:
    // Builds the window context from the current shop on each call, so it only works between init
    // and cleanup.
    AppContext context() { return contextOf(*shop); }
    // Writes network printer settings with 58 mm paper into the shop's settings file. The desk and
    // the reprint screen read these settings, so the call comes before openDesk or before a
    // ReprintDialog is built. A failed QVERIFY here returns from this helper only.
    void usePrinter(const QString& address, bool drawer)
    {
        TicketPrinterSettings s;
        s.kind = TicketPrinterSettings::Kind::Network;
        s.address = address;
        s.paperMm = 58;
        s.openDrawer = drawer;
        QVERIFY(s.write(shop->folder->settingsPath()));
    }
    void openDesk()
    {
        // Assigning a new window destroys any earlier desk first, so a test can reopen the desk
        // after changing who is signed in.
        desk = std::make_unique<MainWindow>(context());
        QVERIFY(desk->openDesk());
        desk->show();
        // Waiting until the window is exposed makes the later key clicks reach visible, focusable
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(desk.get()));
        auto* customer = desk->findChild<QComboBox*>("DataCombo1");
        // Every sale in these tests is booked to this customer name.
        customer->setEditText(QStringLiteral("老主顾"));
    }
    // Looks children up under the desk only; the dialogs and other windows use findChild on
    // themselves instead.
    template <typename T> T* find(const char* name) { return ::find<T>(desk.get(), name); }
    // Three wrenches at 12.50; `cash` typed as the cash given (none when empty), paid the
    // way its key chooses (F5 cash); committed.
    void sell(const QString& cash, Qt::Key way = Qt::Key_F5)
    {
        auto* name = find<QLineEdit>("Text5");
        name->setFocus();
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("扳"), Qt::NoModifier);
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(find<QListView>("DataList3"), Qt::Key_Return);
        QTest::keyClicks(find<QLineEdit>("Text6"), "3");
        find<QPushButton>("Command1")->click();
        QCOMPARE(find<QLineEdit>("Text11")->text(), QStringLiteral("37.50"));
        // An empty `cash` types nothing, so no money is given. The data rows treat that as a sale
        // on credit.
        if (!cash.isEmpty())
            QTest::keyClicks(find<QLineEdit>("Text14"), cash.toLatin1().constData());
        QTest::keyClick(find<QLineEdit>("Text14"), way);
        // Drops the messages collected so far, so callers that check prompter.texts() see only
        // what committing the sale and the later steps showed.
        shop->prompter.clear();
        find<QPushButton>("Command7")->click();
        // Each test starts on a fresh shop, so the first committed sale is numbered 000001. The
        // reprint checks type that number.
        QCOMPARE(shop->session.SlipNumber, QStringLiteral("000001"));
    }
    // QVariant::toInt gives 0 when the result is not a number.
    int count(const char* sql) { return shop->db.scalar(QString::fromLatin1(sql)).toInt(); }

    std::unique_ptr<TempShop> shop;
    std::unique_ptr<MainWindow> desk;
};

void TicketDeskTest::init()
{
    shop = std::make_unique<TempShop>();
    QVERIFY(shop->ok());
    shop->db
        .exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, by5, xiaxian) VALUES "
              "('10010001', '活动扳手', '把', 10, 8, 12.5, 11, 0)")
        .finish();
    QVERIFY(shop->logIn("admin", "888888"));
}

void TicketDeskTest::cleanup()
{
    // The desk goes first because it was built from the shop's context.
    desk.reset();
    shop.reset();
}

void TicketDeskTest::theDrawerOpensAfterACashSaleWhenSetTo_data()
{
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QString>("cash");
    // The key is stored as an int and cast back to Qt::Key in the test.
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("opens");
    QTest::newRow("cash, drawer on") << true << "50" << int(Qt::Key_F5) << true;
    QTest::newRow("on credit, drawer on") << true << "" << int(Qt::Key_F5) << false;
    QTest::newRow("cash, drawer off") << false << "50" << int(Qt::Key_F5) << false;
    // With exactly 37.5 paid by the F6 key, no change is due, so the drawer stays shut even though
    // the setting is on.
    QTest::newRow("WeChat, drawer on") << true << "37.5" << int(Qt::Key_F6) << false;
    // Change for a phone payment of 50 comes out of the drawer.
    QTest::newRow("WeChat with change, drawer on") << true << "50" << int(Qt::Key_F6) << true;
}

void TicketDeskTest::theDrawerOpensAfterACashSaleWhenSetTo()
{
    QFETCH(bool, drawer);
    QFETCH(QString, cash);
    QFETCH(int, way);
    QFETCH(bool, opens);
    TestPrinter printer;
    usePrinter(printer.address(), drawer);
    openDesk();
    sell(cash, Qt::Key(way));
    // An empty prompter shows that no printing error was reported.
    QCOMPARE(shop->prompter.texts(), QStringList());
    if (opens) {
        const EscPosRead read = readEscPos(printer.received());
        // A sale prints no ticket by itself; the only bytes are the init and drawer commands.
        QCOMPARE(read.commands, (QStringList{"init", "drawer 0 25 250"}));
    } else {
        // With no kick expected, the short wait gives any late connection time to arrive before
        // the count of zero is checked.
        QTest::qWait(100);
        QCOMPARE(printer.connections(), 0);
    }
}

void TicketDeskTest::theTicketGoesToTheThermalPrinter()
{
    TestPrinter printer;
    usePrinter(printer.address(), false);
    openDesk();
    sell(QStringLiteral("50"));
    int pagePrints = 0;
    // For its scope, page printing is replaced with a counter, so page slips are counted without a
    // real printer. Returning true reports that the print succeeded.
    SlipPrintActions::ScopedOutput pages([&](const PrintLayout&, const PaperFormat&, int, const QString&) {
        ++pagePrints;
        return true;
    });
    find<QPushButton>("Command11")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    // The ticket goes to the thermal printer only; the page path was never called.
    QCOMPARE(pagePrints, 0);
    const EscPosRead read = readEscPos(printer.received());
    QCOMPARE(read.error, QString());
    QCOMPARE(read.commands.constLast(), QStringLiteral("cut 66 0"));
    // What was handed over, the change from it, and the time of the sale.
    for (const char* expected : {"编号：000001", "活动扳手         3 12.500  37.50", "合计金额：                 37.50",
                                 "收款：                     50.00", "找零：                     12.50",
                                 "收款人：admin"})
        QVERIFY2(read.lines.contains(QString::fromUtf8(expected)), expected);
    // A sale paid in full prints no owed line.
    QVERIFY(!read.lines.join('\n').contains(QStringLiteral("欠款")));
    // QList::value returns an empty string when no time line is found, so the regex check below
    // then fails and prints that empty line.
    const QString time = read.lines.value(read.lines.indexOf(QRegularExpression(QStringLiteral("时间：.*"))));
    QVERIFY2(QRegularExpression(QStringLiteral("^时间：\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(time).hasMatch(),
             qPrintable(time));
    // The ticket is printed once; the sale's slip may still be printed or looked at.
    QVERIFY(!find<QPushButton>("Command11")->isEnabled());
    QVERIFY(find<QPushButton>("Command2")->isEnabled());
    QVERIFY(find<QPushButton>("Command_preview")->isEnabled());
    find<QPushButton>("Command2")->click();
    QCOMPARE(pagePrints, 1);
    // The page slip can likewise be printed only once.
    QVERIFY(!find<QPushButton>("Command2")->isEnabled());

    // Printed again from the reprint screen, the ticket is the same.
    TestPrinter again;
    usePrinter(again.address(), false);
    ReprintDialog reprint(context());
    reprint.findChild<QLineEdit*>("Text1")->setText(QStringLiteral("000001"));
    reprint.findChild<QPushButton*>("Command4")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    // The comparison includes the time line, so it only holds if the reprint prints the same time
    // as the first ticket.
    QCOMPARE(readEscPos(again.received()).lines, read.lines);
}

// A return paid back in cash opens the drawer as a cash sale does, whoever is logged in.
void TicketDeskTest::aCashRefundOpensTheDrawerForAnOperator()
{
    TestPrinter printer;
    usePrinter(printer.address(), true);
    openDesk();
    sell(QStringLiteral("50"));
    // Reads and drops the sale's own drawer kick.
    readEscPos(printer.received()); // the sale's kick
    desk.reset();
    shop->signInAdmin(false);
    SalesReturnWindow w(context(), QStringLiteral("admin"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QComboBox*>("DataCombo1")->setEditText(QStringLiteral("老主顾"));
    auto* code = w.findChild<QLineEdit*>("Text1");
    code->setFocus();
    QTest::keyClicks(code, "10010001");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(w.findChild<QLineEdit*>("Text3")->text(), QStringLiteral("12.50"));
    shop->prompter.clear();
    // The single question is answered no, declining the return slip.
    shop->prompter.answers = {false}; // no return slip
    w.findChild<QPushButton*>("Command9")->click();
    QCOMPARE(shop->prompter.texts().size(), 1); // the print question alone
    const EscPosRead read = readEscPos(printer.received(2));
    QCOMPARE(read.commands, (QStringList{"init", "drawer 0 25 250", "init", "drawer 0 25 250"}));
}

void TicketDeskTest::aFailedTicketLeavesTheSaleForTheReprintScreen()
{
    // Listening on port 0 takes a free port from the system. The server is destroyed when the
    // block ends, so connecting to that port is refused.
    quint16 closedPort = 0;
    {
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        closedPort = s.serverPort();
    }
    usePrinter(QStringLiteral("127.0.0.1:%1").arg(closedPort), false);
    openDesk();
    // No cash is given, so this sale is on credit. That is why the reprint below shows 0.00
    // received and 37.50 owed.
    sell(QString());
    find<QPushButton>("Command11")->click();
    const QString told = shop->prompter.last();
    QVERIFY2(told.contains(QStringLiteral("拒绝连接")) && told.contains(QStringLiteral("请检查打印机是否开机")),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("这张单据已经保存，可以在“重打单据”里输入单号 000001 再打印小票。")),
             qPrintable(told));
    // The sale is stored even though its ticket failed, and the ticket button stays enabled for
    // another try.
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000001'"), 1);
    QVERIFY(find<QPushButton>("Command11")->isEnabled());

    // The printer is back: the reprint screen prints the stored ticket, money as recorded.
    TestPrinter printer;
    usePrinter(printer.address(), false);
    ReprintDialog reprint(context());
    reprint.findChild<QLineEdit*>("Text1")->setText(QStringLiteral("000001"));
    shop->prompter.clear();
    reprint.findChild<QPushButton*>("Command4")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    const EscPosRead read = readEscPos(printer.received());
    QVERIFY(read.lines.contains(QStringLiteral("编号：000001")));
    QVERIFY(read.lines.contains(QStringLiteral("收款：                      0.00")));
    QVERIFY(read.lines.contains(QStringLiteral("欠款：                     37.50"))); // a sale on credit says so
    QVERIFY(read.lines.contains(QStringLiteral("活动扳手         3 12.500  37.50")));

    // A number with no document is told, and nothing is sent.
    reprint.findChild<QLineEdit*>("Text1")->setText(QStringLiteral("999999"));
    reprint.findChild<QPushButton*>("Command4")->click();
    QCOMPARE(shop->prompter.last(), QStringLiteral("没有该编号的记录！"));
    // The connection count stays at 1 from the earlier reprint, so an unknown number opens no
    // connection to the printer.
    QCOMPARE(printer.connections(), 1);
}

void TicketDeskTest::theDrawerButtonIsTheAdministrators()
{
    TestPrinter printer;
    usePrinter(printer.address(), false);
    openDesk();
    auto* drawer = find<QPushButton>("Command_drawer");
    // init logged in the admin, so the button is shown. After signInAdmin(false) and reopening the
    // desk it is hidden.
    QVERIFY(drawer->isVisible());
    QCOMPARE(drawer->text(), QStringLiteral("开钱箱"));
    drawer->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    // The button sends only a drawer kick.
    QCOMPARE(readEscPos(printer.received()).commands, (QStringList{"init", "drawer 0 25 250"}));

    desk.reset();
    shop->signInAdmin(false);
    openDesk();
    QVERIFY(!find<QPushButton>("Command_drawer")->isVisible());
}

void TicketDeskTest::theSettingsScreenStoresAndTestsThePrinter()
{
    TestPrinter printer;
    const QString ini = shop->folder->settingsPath();
    PrintSettingsWindow w(context(), {});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* kind = w.findChild<QComboBox*>("Combo_kind");
    // With nothing stored the kind reads as unused, and the test button stays disabled.
    QCOMPARE(kind->currentText(), QStringLiteral("不使用"));
    QVERIFY(!w.findChild<QPushButton*>("Command_test")->isEnabled());
    kind->setCurrentIndex(kind->findText(QStringLiteral("网络打印机")));
    auto* address = w.findChild<QLineEdit*>("Text_network");
    QVERIFY(address->isVisible());
    // Choosing the network kind shows the address box and hides the device box.
    QVERIFY(!w.findChild<QLineEdit*>("Text_device")->isVisible());

    // A wrong address is told, its box focused, and nothing is stored.
    address->setText(QStringLiteral("192.168.1.50:abc"));
    // An address with a non-numeric port is rejected on save. The message names the address, and
    // the address box takes focus.
    w.findChild<QPushButton*>("Command1")->click();
    QVERIFY2(shop->prompter.last().contains(QStringLiteral("网络地址")), qPrintable(shop->prompter.last()));
    QVERIFY(address->hasFocus());
    // isSet false shows that the rejected save wrote nothing.
    QVERIFY(!TicketPrinterSettings::read(ini).isSet());

    address->setText(printer.address());
    w.findChild<QRadioButton*>("Option_58")->click();
    w.findChild<QRadioButton*>("Option_picture")->click();
    w.findChild<QCheckBox*>("Check_drawer")->setChecked(true);
    shop->prompter.clear();
    w.findChild<QPushButton*>("Command_test")->click();
    QVERIFY2(shop->prompter.last().startsWith(QStringLiteral("测试小票已经发送到小票打印机")),
             qPrintable(shop->prompter.last()));
    const EscPosRead test = readEscPos(printer.received());
    QCOMPARE(test.error, QString());
    QVERIFY(test.commands.contains(QStringLiteral("raster 48x256")));

    // Saving after a successful test writes every chosen field, and each one is checked after
    // being read back from the file.
    w.findChild<QPushButton*>("Command1")->click();
    const TicketPrinterSettings stored = TicketPrinterSettings::read(ini);
    QCOMPARE(int(stored.kind), int(TicketPrinterSettings::Kind::Network));
    QCOMPARE(stored.address, printer.address());
    QCOMPARE(stored.paperMm, 58);
    QCOMPARE(int(stored.mode), int(TicketPrinterSettings::Mode::Picture));
    QVERIFY(stored.openDrawer);

    // Opened again, the screen shows what is stored.
    PrintSettingsWindow again(context(), {});
    QCOMPARE(again.findChild<QComboBox*>("Combo_kind")->currentText(), QStringLiteral("网络打印机"));
    QCOMPARE(again.findChild<QLineEdit*>("Text_network")->text(), printer.address());
    QVERIFY(again.findChild<QRadioButton*>("Option_picture")->isChecked());
}

void TicketDeskTest::theShiftsCloseTicketPrintsThere()
{
    TestPrinter printer;
    usePrinter(printer.address(), false);
    openDesk();
    sell(QStringLiteral("50"), Qt::Key_F7); // 37.50 by Alipay
    DayCloseWindow close(context(), desk.get());
    close.show();
    // This button prints the shift close on the same thermal printer, ending with the same cut.
    close.findChild<QPushButton*>("Command_xiaopiao")->click();
    const EscPosRead read = readEscPos(printer.received());
    QCOMPARE(read.error, QString());
    QCOMPARE(read.lines.value(0), QString("交班日结"));
    // The 19 spaces align the amount in its column; building the line this way avoids counting
    // them in a literal.
    QVERIFY2(read.lines.contains("  支付宝" + QString(19, ' ') + "37.50"), qPrintable(read.lines.join("\n")));
    QVERIFY(read.commands.contains("cut 66 0"));
    QCOMPARE(shop->prompter.texts(), QStringList());
}

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TicketDeskTest)
#include "tst_ticketdesk.moc"
