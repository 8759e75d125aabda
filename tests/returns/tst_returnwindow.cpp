/*
 * Drives the sales return window with Qt Test on a throwaway shop database. It checks the shipper
 * passed to showOver, the price the customer last paid, lists refreshed after other screens save,
 * barcode scans against what was bought, and units with their converted prices. Each test builds a
 * TempShop, logs in as admin and seeds pinming, songhuodan and bianhao rows with SQL. It then
 * finds widgets by object name and feeds them text or keys. Results are read back from widget
 * text, the prompter's recorded messages and songhuodantmp rows.
 */
#include "Notices.h"
#include "Packs.h"
#include "TempShop.h"

#include "masterdata/CustomerDetails.h"
#include "masterdata/PriceEdits.h"
#include "returns/ui/SalesReturnWindow.h"
#include "salesdesk/DeskOpening.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// The return window as the counter uses it.
class ReturnWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsWithTheDesksShipperAndThePricePaid();
    void listsFollowOtherWindowsButNotUnderTyping();
    void aScanReturnsOneAtThePricePaid();
    void aBoxSoldComesBackByTheBoxOrByThePiece();
};

void ReturnWindowTest::startsWithTheDesksShipperAndThePricePaid()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    // The session gets the admin key DeskOpening derives for the logged-in user before any window
    // opens.
    shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
    // Listed at 15 today; 张三 paid 12.5 for it.
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) "
                 "VALUES ('10010001', '扳手', '把', 5, 8, 15)").finish();
    // 张三 bought 2 at 12.5 for 25. The window is expected to offer 12.5 back rather than the list
    // price of 15.
    shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, shuliang, danjia, jine, bianhao, shijian, beiyong1) "
                 "VALUES ('张三', '10010001', '扳手', 2, 12.5, 25, '000001', '2026-12-01', 9)").finish();
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    const AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};

    QPointer<SalesReturnWindow> w = SalesReturnWindow::showOver(ctx, nullptr, "李四");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* shipper = w->findChild<QComboBox*>("DataCombo4");
    QCOMPARE(shipper->currentText(), QString("李四"));
    // Opened again from the desk with another shipper, an empty return follows it.
    SalesReturnWindow::showOver(ctx, nullptr, "王五");
    QCOMPARE(shipper->currentText(), QString("王五"));

    // Sets the customer, searches products by "扳", and takes the first match with Return, which
    // must fill the code field with 10010001.
    const auto choose = [&](const QString& customer) {
        w->findChild<QComboBox*>("DataCombo1")->setEditText(customer);
        auto* name = w->findChild<QLineEdit*>("Text18");
        name->setText("扳");
        // setText does not emit textEdited, so the signal is emitted by hand to run the product
        // search as if the text were typed.
        name->textEdited("扳");
        auto* products = w->findChild<QListView*>("DataList3");
        QVERIFY(products->model()->rowCount() > 0);
        products->setFocus();
        products->setCurrentIndex(products->model()->index(0, 0));
        QTest::keyClick(products, Qt::Key_Return);
        QCOMPARE(w->findChild<QLineEdit*>("Text1")->text(), QString("10010001"));
    };
    choose("张三");
    QCOMPARE(w->findChild<QLineEdit*>("Text5")->text(), QString("12.5"));
    // Someone who never bought it starts from the list price.
    choose("赵六");
    QCOMPARE(w->findChild<QLineEdit*>("Text5")->text(), QString("15"));
    w->close();
}

// A customer or unit stored elsewhere shows in the open window; a box being typed in keeps
// its list and text until the typing moves on.
void ReturnWindowTest::listsFollowOtherWindowsButNotUnderTyping()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang) VALUES ('10010001', '扳手', '把', 5)").finish();
    SalesReturnWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto entries = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    auto* customers = w.findChild<QComboBox*>("DataCombo1");
    auto* units = w.findChild<QComboBox*>("DataCombo3");

    // The customer is saved through CustomerDetails, not through this window, and must appear in
    // the open window's list once the notices are delivered.
    QVERIFY(CustomerDetails(shop.db, shop.session).save({"张三"}).done);
    letNoticesArrive();
    QCOMPARE(entries(customers), QStringList{"张三"});

    customers->setFocus();
    QVERIFY(customers->hasFocus());
    // Typing "Li" keeps focus in the customer box, so the save below must leave both its list and
    // its text alone.
    QTest::keyClicks(customers->lineEdit(), "Li");
    QVERIFY(CustomerDetails(shop.db, shop.session).save({"李四"}).done);
    letNoticesArrive();
    QCOMPARE(entries(customers), QStringList{"张三"});
    QCOMPARE(customers->currentText(), QString("Li"));
    // Moving focus away applies the held-back list, with 李四 added, while the typed "Li" still
    // stays.
    w.findChild<QLineEdit*>("Text18")->setFocus();
    QCOMPARE(entries(customers), (QStringList{"张三", "李四"}));
    QCOMPARE(customers->currentText(), QString("Li"));

    // PriceEdits takes the row id, so the id is read back from the inserted product.
    const qint64 id = shop.db.scalar("SELECT id FROM pinming WHERE bianma = '10010001'").toLongLong();
    QVERIFY(PriceEdits(shop.db, shop.session).save({{id, PriceEdits::Unit, "箱"}}).done);
    letNoticesArrive();
    // After the unit change to 箱 is saved, the units box holds only 箱.
    QCOMPARE(entries(units), QStringList{"箱"});
}

void ReturnWindowTest::aScanReturnsOneAtThePricePaid()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, tiaoma) "
                 "VALUES ('10010001', '扳手', '把', 5, 8, 15, '6901234567892')").finish();
    shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, shuliang, danjia, jine, bianhao, shijian, beiyong1) "
                 "VALUES ('张三', '10010001', '扳手', 2, 12.5, 25, '000001', '2026-12-01', 9)").finish();
    const AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    QPointer<SalesReturnWindow> w = SalesReturnWindow::showOver(ctx, nullptr, "李四");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->findChild<QComboBox*>("DataCombo1")->setEditText("张三");
    auto* code = w->findChild<QLineEdit*>("Text1");
    const auto scan = [&](const char* text) {
        code->setFocus();
        QTest::keyClicks(code, text);
        QTest::keyClick(code, Qt::Key_Return);
    };
    // Reads quantity and amount of the return line, the songhuodantmp row whose yongtu starts with
    // tuihuo, as one string. Returned quantities are stored as negatives.
    const auto returned = [&] {
        return shop.db.scalar("SELECT shuliang || ' ' || jine FROM songhuodantmp WHERE yongtu LIKE 'tuihuo%'").toString();
    };

    scan("6901234567892");
    QCOMPARE(shop.prompter.texts(), QStringList());
    // One scan returns one piece at the 12.5 张三 paid, and no message is shown. Text2 shows the
    // amount with two decimals.
    QCOMPARE(returned(), QString("-1 -12.5"));
    QCOMPARE(w->findChild<QLineEdit*>("Text2")->text(), QString("12.50"));
    scan("6901234567892");
    QCOMPARE(returned(), QString("-2 -25"));
    // Both bought are back: a third is refused, and the line stays at 2.
    scan("6901234567892");
    QVERIFY(shop.prompter.last().contains("扳手"));
    QCOMPARE(returned(), QString("-2 -25"));
    shop.prompter.clear();
    // A code matching neither bianma nor tiaoma gets the not-found message with the code appended.
    scan("12345670");
    QCOMPARE(shop.prompter.last(), QString("没有这个商品编号或条码：12345670"));
    w->close();
}

// 张三 bought 2 boxes of 200 at 50.00: the unit box offers the product's units, the box
// first, and the price follows the unit chosen with the keys.
void ReturnWindowTest::aBoxSoldComesBackByTheBoxOrByThePiece()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) "
                 "VALUES ('10010001', '螺丝', '个', 600, 0.15, 0.3)").finish();
    // The product sells by 个 at 0.3, and its 箱 pack holds 200.
    addPack(shop.db, "10010001", "箱", "200");
    // The sale was 2 boxes at 50 each, with huansuan 200 pieces per box.
    shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, bianhao, shijian, "
                 "beiyong1, huansuan) VALUES ('张三', '10010001', '螺丝', '箱', 2, 50, 100, '000001', '2026-12-01', "
                 "40, 200)").finish();
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    SalesReturnWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.findChild<QComboBox*>("DataCombo1")->setEditText("张三");
    w.findChild<QComboBox*>("DataCombo4")->setEditText("李四");
    auto* code = w.findChild<QLineEdit*>("Text1");
    code->setFocus();
    QTest::keyClicks(code, "10010001");
    QTest::keyClick(code, Qt::Key_Tab);
    auto* unit = w.findChild<QComboBox*>("DataCombo3");
    // Because the sale was by the box, the box is chosen first at the price paid, 50. The list
    // holds exactly two units.
    QCOMPARE(unit->currentText(), QString("箱"));
    QCOMPARE(unit->count(), 2);
    QCOMPARE(w.findChild<QLineEdit*>("Text5")->text(), QString("50"));
    unit->setFocus();
    QTest::keyClick(unit, Qt::Key_Up);
    QCOMPARE(unit->currentText(), QString("个"));
    // Moving up to 个 divides the box price by its 200 pieces: 50 / 200 = 0.25.
    QCOMPARE(w.findChild<QLineEdit*>("Text5")->text(), QString("0.25"));
    auto* quantity = w.findChild<QLineEdit*>("Text4");
    quantity->setFocus();
    QTest::keyClicks(quantity, "200");
    // 200 pieces × 0.25 = 50.00, shown in the amount field with two decimals.
    QCOMPARE(w.findChild<QLineEdit*>("Text6")->text(), QString("50.00"));
    auto* add = w.findChild<QPushButton*>("Command1");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(shop.prompter.texts().join("|")));
    // The return is stored per piece: unit 个, quantity -200, conversion 1.
    QCOMPARE(shop.db.scalar("SELECT danwei || '|' || shuliang || '|' || huansuan FROM songhuodantmp").toString(),
             QString("个|-200|1"));
    // The next line starts from the shop's list of units again.
    QVERIFY(unit->count() != 2 || unit->itemText(1) != "箱");
}

QTEST_MAIN(ReturnWindowTest)
#include "tst_returnwindow.moc"
