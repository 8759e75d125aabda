#include "TempShop.h"

#include "masterdata/CustomerDetails.h"
#include "masterdata/PriceEdits.h"
#include "returns/ui/SalesReturnWindow.h"
#include "salesdesk/DeskOpening.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QtTest>

// The return window as the counter uses it.
class ReturnWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsWithTheDesksShipperAndThePricePaid();
    void listsFollowOtherWindowsButNotUnderTyping();
};

void ReturnWindowTest::startsWithTheDesksShipperAndThePricePaid()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
    // Listed at 15 today; 张三 paid 12.5 for it.
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) "
                 "VALUES ('10010001', '扳手', '把', 5, 8, 15)").finish();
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

    const auto choose = [&](const QString& customer) {
        w->findChild<QComboBox*>("DataCombo1")->setEditText(customer);
        auto* name = w->findChild<QLineEdit*>("Text18");
        name->setText("扳");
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

    QVERIFY(CustomerDetails(shop.db, shop.session).save({"张三"}).done);
    QCOMPARE(entries(customers), QStringList{"张三"});

    customers->setFocus();
    QVERIFY(customers->hasFocus());
    QTest::keyClicks(customers->lineEdit(), "Li");
    QVERIFY(CustomerDetails(shop.db, shop.session).save({"李四"}).done);
    QCOMPARE(entries(customers), QStringList{"张三"});
    QCOMPARE(customers->currentText(), QString("Li"));
    w.findChild<QLineEdit*>("Text18")->setFocus();
    QCOMPARE(entries(customers), (QStringList{"张三", "李四"}));
    QCOMPARE(customers->currentText(), QString("Li"));

    const qint64 id = shop.db.scalar("SELECT id FROM pinming WHERE bianma = '10010001'").toLongLong();
    QVERIFY(PriceEdits(shop.db, shop.session).save({{id, PriceEdits::Unit, "箱"}}).done);
    QCOMPARE(entries(units), QStringList{"箱"});
}

QTEST_MAIN(ReturnWindowTest)
#include "tst_returnwindow.moc"
