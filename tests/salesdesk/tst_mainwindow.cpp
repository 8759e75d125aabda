/*
 * Exercises the main sales window against a temporary shop. Each test builds its own TempShop,
 * logs a user in, and constructs MainWindow from the shop's database, session, folder and
 * prompter. Most tests then call openDesk before looking at the desk's widgets. Widgets and menu
 * actions are found by object name. Screens the window would open are swapped for counters through
 * setOpener, and every question or message lands in the shop's recording prompter instead of a
 * dialog, so the tests check what was asked and answered.
 */
#include "TempShop.h"

#include "salesdesk/ui/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

// One slot per behaviour; QtTest runs them in declaration order, and no state is shared between
// them.
class MainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingValues();
    void menuBarInOrder();
    void operatorIsRefusedAndAdministratorPasses();
    void openingStockScreensAsksBeforeDiscardingTheDocument();
    void queryEntriesSetQueryType();
    void customerNoteNeedsACustomer();
    void exitAndCloseEndTheProgram();
};

// Checks what an opened desk shows from stored settings: customer and title from geshi, company
// name from A, next number from bianhao, and today's date.
void MainWindowTest::openingValues()
{
    TempShop shop;
    QVERIFY(shop.ok());
    shop.db.exec("UPDATE geshi SET kehu = ?, leixing = ?", {"常客", "出 货 单"}).finish();
    shop.db.exec("UPDATE A SET A1 = ?", {"顺发五金"}).finish();
    // With only '000001' stored, the desk offers '000002' as its next document number, still six
    // digits wide.
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    QVERIFY(shop.logIn("admin", "888888"));
    // The context is brace-initialised in the order database, session, folder, prompter; the later
    // tests build it the same way.
    MainWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QVERIFY(w.openDesk());
    w.show();
    QCOMPARE(w.objectName(), QString("dayin1"));
    QCOMPARE(w.windowTitle(), QString("Tandrel进销存软件 V3.51"));
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("000002"));
    QCOMPARE(w.findChild<QComboBox*>("DataCombo1")->currentText(), QString("常客"));
    QCOMPARE(w.findChild<QComboBox*>("DataCombo2")->currentText(), QString("admin"));
    QCOMPARE(w.findChild<QComboBox*>("DataCombo4")->currentText(), DefaultStaffName());
    QCOMPARE(w.findChild<QLabel*>("Label_company")->text(), QString("顺发五金"));
    // The stored title is spaced ("出 货 单") while the button text is not, so the desk must map the
    // stored title onto its option rather than compare text.
    QVERIFY(w.findChild<QRadioButton*>("Option4")->isChecked());
    QCOMPARE(w.findChild<QRadioButton*>("Option4")->text(), QString("出货单"));
    QCOMPARE(w.findChild<QLineEdit*>("Text7")->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    // These buttons start disabled on an empty desk; QVERIFY2 names the failing button.
    for (const char* b : {"Command2", "Command11", "Command7"})
        QVERIFY2(!w.findChild<QPushButton*>(b)->isEnabled(), b);
    QCOMPARE(w.findChild<QLineEdit*>("Text11")->text(), QString());
    // After an administrator logs in, the session holds the administrator's key as the current
    // user's key.
    QCOMPARE(shop.session.AdminKey, shop.session.CurrentUserKey);
}

// Compares objectName=text pairs in menu order, so renaming, reordering or adding an entry fails
// the test; openDesk is not needed for the menus.
void MainWindowTest::menuBarInOrder()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    MainWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QStringList top;
    for (QAction* a : w.menuBar()->actions())
        top << a->objectName() + "=" + a->text();
    QCOMPARE(top, (QStringList{"bangzh=工具", "chxun1=查询", "kehuzhang=客户帐单", "changyongbiaoge=常用表格",
                               "bangzu=帮助", "tuichu_0=退出"}));
    // findChild searches recursively, so submenus nested inside other menus (huizong and kehu
    // inside chxun1) are found by object name alone.
    auto items = [&](const char* menu) {
        QStringList out;
        for (QAction* a : w.findChild<QMenu*>(menu)->actions())
            out << a->objectName() + "=" + a->text();
        return out;
    };
    QCOMPARE(items("bangzh"), (QStringList{"bf=数据备份", "hf=数据恢复", "biaoge=打印表格设置", "shuo=修改公司名与说明",
                                              "daoru=导入商品/客户/供货商", "zhongduan=各收银机离线单"}));
    QCOMPARE(items("chxun1"), (QStringList{"bianhao=按单据单号查询", "huizong=销售汇总查询", "shping=按商品名称查询",
                                           "kehu=按客户名称查询", "fahuoren=按发货人查询", "shou=按收款人查询", "rijie=交班日结"}));
    QCOMPARE(items("huizong"), (QStringList{"anri=按日汇总查询", "anyue=按月汇总查询", "annian=按年汇总查询"}));
    QCOMPARE(items("kehu"), (QStringList{"khanri=按日查询", "khanyue=按月查询", "khannian=按年查询", "danjuhao=按单据单号查询"}));
    QCOMPARE(items("fahuoren"), (QStringList{"fhranri=按日查询", "fhranyue=按月查询", "fhrannian=年查询"}));
    QCOMPARE(items("shou"), (QStringList{"skranri=日查询", "skranye=月查询", "skrannian=年查询"}));
    QCOMPARE(items("kehuzhang"), (QStringList{"qiankuanbiao=欠款客户列表", "kehuzhangdan0=客户欠款明细", "buda=重打单据",
                                              "baojia=打印报价单", "tui=销售退货", "lixiandan=未能上传的离线单"}));
    // Only a till that can sell offline has sales the server may refuse.
    QVERIFY(!w.findChild<QAction*>("lixiandan")->isVisible());
    QCOMPARE(items("changyongbiaoge"), (QStringList{"xinjian=公司信笺", "xiaoshou=各种空白单据", "bangong=办公用品申领单",
                                                    "dianhuab=电话本", "bianjia=便笺", "jisuanqi=计算器"}));
    QCOMPARE(items("bangzu"), (QStringList{"bang=帮助"}));
}

// An operator's clicks on both stock labels are refused with one message each and no screen opens;
// an administrator's click opens the screen silently.
void MainWindowTest::operatorIsRefusedAndAdministratorPasses()
{
    TempShop shop;
    shop.addUser("操作员", "80", "1", false);
    QVERIFY(shop.logIn("操作员", "1"));
    MainWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QVERIFY(w.openDesk());
    int opened = 0;
    w.setOpener("jinhuo", [&] { ++opened; });
    w.setOpener("kucunguanli", [&] { ++opened; });
    w.show();
    for (const char* label : {"Label_jinhuo", "Label_kucun"})
        QTest::mouseClick(w.findChild<QLabel*>(label), Qt::LeftButton);
    QCOMPARE(opened, 0);
    QCOMPARE(shop.prompter.texts(), (QStringList{"权限不够  无法打开", "权限不够  无法打开"}));
    // The refusal is shown with an empty title.
    QCOMPARE(shop.prompter.entries.first().title, QString());

    // A separate shop keeps the administrator's prompter empty; the counter is shared, so one open
    // brings it from 0 to 1.
    TempShop adminShop;
    QVERIFY(adminShop.logIn("admin", "888888"));
    MainWindow a({adminShop.db, adminShop.session, *adminShop.folder, adminShop.prompter});
    QVERIFY(a.openDesk());
    a.setOpener("jinhuo", [&] { ++opened; });
    a.show();
    QTest::mouseClick(a.findChild<QLabel*>("Label_jinhuo"), Qt::LeftButton);
    QCOMPARE(opened, 1);
    QVERIFY(adminShop.prompter.entries.isEmpty());
}

// Unsaved lines in songhuodantmp make the stock screen ask first: No keeps the lines and stays,
// Yes empties the table and opens the screen.
void MainWindowTest::openingStockScreensAsksBeforeDiscardingTheDocument()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    MainWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QVERIFY(w.openDesk());
    int opened = 0;
    w.setOpener("kucunguanli", [&] { ++opened; });
    w.show();
    shop.db.exec("INSERT INTO songhuodantmp(kehu, pinming, shuliang) VALUES ('甲', '螺丝', 2)").finish();

    // Each prompter answer is used by one question, in order.
    shop.prompter.answers = {false};
    QTest::mouseClick(w.findChild<QLabel*>("Label_kucun"), Qt::LeftButton);
    QCOMPARE(opened, 0);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp").toInt(), 1);
    QCOMPARE(shop.prompter.entries.last().title, QString("重要提示"));

    shop.prompter.answers = {true};
    QTest::mouseClick(w.findChild<QLabel*>("Label_kucun"), Qt::LeftButton);
    QCOMPARE(opened, 1);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp").toInt(), 0);

    // An empty desk opens without a question.
    shop.prompter.clear();
    QTest::mouseClick(w.findChild<QLabel*>("Label_kucun"), Qt::LeftButton);
    QCOMPARE(opened, 2);
    QVERIFY(shop.prompter.entries.isEmpty());
}

// Each row pairs a menu action's object name with the code its trigger stores in
// session.QueryType; every trigger overwrites the previous code.
void MainWindowTest::queryEntriesSetQueryType()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    MainWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    const struct { const char* entry; const char* type; } cases[] = {
        {"bianhao", "35"}, {"anyue", "12"}, {"spannian", "23"}, {"danjuhao", "34"}, {"fhranri", "41"}, {"skrannian", "53"},
    };
    for (const auto& c : cases) {
        w.findChild<QAction*>(c.entry)->trigger();
        QCOMPARE(shop.session.QueryType, QString(c.type));
    }
}

// The customer-note button refuses while the customer box is empty and opens the customer screen
// once a name is typed.
void MainWindowTest::customerNoteNeedsACustomer()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    MainWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QVERIFY(w.openDesk());
    int opened = 0;
    w.setOpener("kehuxinxi", [&] { ++opened; });
    w.show();
    auto* button = w.findChild<QPushButton*>("Command6");
    QCOMPARE(button->text(), QString("添加客户备注信息"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shop.prompter.last(), QString("  请选择客户名称。"));
    QCOMPARE(opened, 0);
    w.findChild<QComboBox*>("DataCombo1")->setEditText("某客户");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened, 1);
}

// The exit action and closing the window each emit quitRequested once, and neither asks anything
// first.
void MainWindowTest::exitAndCloseEndTheProgram()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    MainWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QSignalSpy quit(&w, &MainWindow::quitRequested);
    w.show();
    w.findChild<QAction*>("tuichu_0")->trigger();
    QCOMPARE(quit.count(), 1);
    w.close();
    QCOMPARE(quit.count(), 2);
    QVERIFY(shop.prompter.entries.isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
