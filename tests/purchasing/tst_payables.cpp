/*
 * Drives the purchasing money screens through real widgets against a temporary shop database: the
 * supplier ledger, the payables list, their buttons on the purchasing window and the supplier row
 * of the day close. Each test builds a TempShop, signs in, fixes the session date, seeds rows and
 * hands one AppContext to every window. Widgets are found by object name and driven by key clicks,
 * so focus order is part of what is checked. Printing and export go through hooks that capture the
 * output.
 */
#include "Notices.h"
#include "TempShop.h"
#include "XlsxReader.h"

#include "common/ListPrint.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "masterdata/EditRights.h"
#include "purchasing/ui/PayablesWindow.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "purchasing/ui/SupplierLedgerWindow.h"
#include "receivables/ui/DayCloseWindow.h"
#include "reports/ui/ExportSaver.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

// For 甲公司, yingfu minus yifu before November is 500 - 100 - 200 = 200. November adds 300 and -50,
// so its whole debt is 450. 乙公司 owes 999, and the two together owe 1449.
void seed(const Database& db)
{
    db.exec("INSERT INTO fukuan(gonghuo, riqi, shijian, zhaiyao, bianhao, yingfu, yifu, xianjin, jingshouren) VALUES "
            "('甲公司', '2026-10-01', '09:00:00', '进货', 'JH0001', 500, 100, 100, 'admin'), "
            "('甲公司', '2026-10-15', '09:00:00', '付款', 'FK0001', 0, 200, 200, 'admin'), "
            "('甲公司', '2026-11-02', '09:00:00', '进货', 'JH0002', 300, 0, 0, 'admin'), "
            "('甲公司', '2026-11-10', '09:00:00', '退货', 'TH0001', -50, 0, 0, 'admin'), "
            "('乙公司', '2026-11-05', '09:00:00', '进货', 'JH0009', 999, 0, 0, 'admin')")
        .finish();
}

// Dialogs opened by a button are not held by the test, so they are looked up among the top-level
// widgets by object name. Only a visible one counts, and null means none is open.
QWidget* openScreen(const QString& formName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == formName && w->isVisible())
            return w;
    return nullptr;
}

QString cell(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Presses Return in whatever widget has focus, so each call follows the window's own focus chain.
void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

} // namespace

class PayablesScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clears both export hooks before every test, because lambdas set in an earlier test capture
    // that test's locals by reference.
    void init() { ExportSaver::setHooks({}, {}); }
    void openedFromPurchasingByAdministratorsOnly();
    void ledgerFromTheKeyboardFollowsAnotherTill();
    void dayCloseShowsCashPaidToSuppliers();
};

void PayablesScreensTest::openedFromPurchasingByAdministratorsOnly()
{
    TempShop shop;
    shop.signInAdmin();
    shop.session.TodayText = "2026-12-13";
    seed(shop.db);
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    {
        PurchasingWindow w(ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Each pair is a button name and the name of the dialog it opens. Space on the focused
        // button presses it, and the dialog is rejected so the next lookup finds only the next
        // one.
        for (const auto& [button, form] : {std::pair{"Command_wanglai", "gonghuowanglai"}, std::pair{"Command_yingfu", "yingfukuan"}}) {
            auto* b = w.findChild<QPushButton*>(button);
            QVERIFY(b);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Space);
            auto* screen = qobject_cast<QDialog*>(openScreen(form));
            QVERIFY2(screen, form);
            screen->reject();
        }
        QCOMPARE(w.findChild<QPushButton*>("Command_yingfu")->text(), QString("应付款一览"));
        QCOMPARE(w.findChild<QPushButton*>("Command_wanglai")->text(), QString("供货商往来账"));
    }
    // Without administrator rights the buttons are not created and both static openers return
    // false. Each opener shows the no-rights text once, hence two identical prompts.
    shop.signInAdmin(false);
    PurchasingWindow w(ctx);
    QVERIFY(!w.findChild<QPushButton*>("Command_wanglai"));
    QVERIFY(!w.findChild<QPushButton*>("Command_yingfu"));
    QVERIFY(!SupplierLedgerWindow::showOver(ctx, &w));
    QVERIFY(!PayablesWindow::showOver(ctx, &w));
    QCOMPARE(shop.prompter.texts(), QStringList({noRightsText(), noRightsText()}));
}

void PayablesScreensTest::ledgerFromTheKeyboardFollowsAnotherTill()
{
    TempShop shop;
    shop.signInAdmin();
    shop.session.TodayText = "2026-12-13";
    shop.session.PrintUnitName = "顺发五金交电";
    seed(shop.db);
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    QString written;
    // The first hook turns the suggested file name into a path inside the shop's temporary folder.
    // The second records where the export was written.
    ExportSaver::setHooks([&](QWidget*, const QString& s) { return shop.dir.filePath(QFileInfo(s).fileName()); },
                          [&](const QString& p) { written = p; });

    SupplierLedgerWindow ledger(ctx);
    ListSheet printed;
    ledger.setPrintHook([&](const ListSheet& s) { printed = s; });
    ledger.show();
    QVERIFY(QTest::qWaitForWindowActive(&ledger));
    QCOMPARE(ledger.windowTitle(), QString("供货商往来账"));
    auto* supplier = ledger.findChild<QComboBox*>("DataCombo1");
    supplier->setFocus();
    // The suppliers with money rows, by name: 乙公司 then 甲公司.
    QTest::keyClick(supplier, Qt::Key_Down);
    QTest::keyClick(supplier, Qt::Key_Down);
    QCOMPARE(supplier->currentText(), QString("甲公司"));
    // Enter walks the focus chain: supplier, start date Text_qishi, end date Text_jiezhi, then the
    // query button.
    enter();
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Text_qishi"));
    QTest::keyClicks(QApplication::focusWidget(), "2026-11-01");
    enter();
    // Selecting all first makes the typed end date replace whatever the field already holds.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::SelectAll);
    QTest::keyClicks(QApplication::focusWidget(), "2026-11-30");
    enter();
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Command_chaxun"));
    enter();
    auto* grid = ledger.findChild<QTableView*>("DataGrid1");
    // The opening row carries the pre-November balance of 200. The rows of 11-02 (+300) and 11-10
    // (-50) then take column 6 to 500 and 450.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(cell(grid, 0, 2), QString("上期结余"));
    QCOMPARE(cell(grid, 0, 6), QString("200.00"));
    QCOMPARE(cell(grid, 2, 6), QString("450.00"));
    QCOMPARE(ledger.findChild<QLabel*>("Label_jieyu")->text(), QString("450.00 元"));

    PayablesWindow payables(ctx);
    payables.show();
    auto* owing = payables.findChild<QTableView*>("DataGrid1");
    QCOMPARE(owing->model()->rowCount(), 3); // two suppliers and the totals row
    QCOMPARE(cell(owing, 2, 0), QString("合计"));
    QCOMPARE(payables.findChild<QLabel*>("Label_heji")->text(), QString("1449.00 元"));

    // The other till pays 甲公司 in November; its notice arrives here.
    Database other;
    ConnectionSettings settings;
    QString error;
    QVERIFY2(shop.folder->readSettings(&settings, &error), qPrintable(error));
    QVERIFY2(other.open(settings, &error), qPrintable(error));
    other.exec("INSERT INTO fukuan(gonghuo, riqi, shijian, zhaiyao, bianhao, yingfu, yifu, xianjin, jingshouren) "
               "VALUES ('甲公司', '2026-11-20', '10:00:00', '付款', 'FK0002', 0, 150, 150, 'admin')")
        .finish();
    ShopChange change;
    change.add(ShopChange::Documents);
    shop.db.changes().notify(change);
    letNoticesArrive();
    // The 150 paid on 11-20 falls inside the range: it adds a fourth row and brings 450 down to
    // 300, and the payables total drops from 1449 to 1299. The typed end date survives the
    // refresh, and no prompt is raised.
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(ledger.findChild<QLabel*>("Label_jieyu")->text(), QString("300.00 元"));
    QCOMPARE(ledger.findChild<QLineEdit*>("Text_jiezhi")->text(), QString("2026-11-30"));
    QCOMPARE(payables.findChild<QLabel*>("Label_heji")->text(), QString("1299.00 元"));
    QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(shop.prompter.texts().join("|")));

    ledger.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ledger));
    ledger.findChild<QPushButton*>("Command_dayin")->setFocus();
    enter();
    QCOMPARE(printed.title, QString("供 货 商 往 来 账"));
    QCOMPARE(printed.rows.size(), 4);
    QCOMPARE(printed.rows.last().at(6), QString("300.00"));
    // The xlsx check reads the file with unzip, so without it only the print part is tested.
    if (!xlsxReaderAvailable())
        QSKIP("unzip is not installed");
    ledger.findChild<QPushButton*>("Command_shuchu")->setFocus();
    enter();
    QVERIFY(!written.isEmpty());
    const XlsxContents sheet = readXlsx(written);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    // B9 and G9 hold the number and running balance of the 11-20 payment, the fourth ledger row.
    QCOMPARE(sheet.text("B9"), QString("FK0002"));
    QCOMPARE(sheet.number("G9"), 300.0);
}

// 100 float + 80 cash sold - (50 paid a supplier in cash - 10 another refunded in cash)
// = 140; the card payment is listed apart and the row shows only when there is one.
void PayablesScreensTest::dayCloseShowsCashPaidToSuppliers()
{
    TempShop shop;
    shop.signInAdmin();
    shop.session.TodayText = "2026-12-13";
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, weixin, "
                 "zhifubao, yinhangka) VALUES ('000001', '甲', '发货', 80, 80, 0, 'admin', '2026-12-13', 0, 0, 0)")
        .finish();
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    DayCloseWindow w(ctx);
    QStringList ticket;
    w.setPrintHooks({}, [&](const QStringList& lines) { ticket = lines; });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const auto* grid = w.findChild<QTableWidget*>("DataGrid1");
    // There are four rows before any payment to suppliers. The 付供货商 row appears only after the
    // later inserts and a recalculation.
    QCOMPARE(grid->rowCount(), 4);

    // 甲公司 is paid 80: 50 in cash and 30 by bank card. 乙公司's return refunds 10 in cash, so net cash
    // to suppliers is 50 - 10 = 40.
    shop.db.exec("INSERT INTO fukuan(gonghuo, zhaiyao, bianhao, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka, "
                 "jingshouren, riqi, shijian) VALUES "
                 "('甲公司', '付款', 'FK01', 0, 80, 50, 0, 0, 30, 'admin', '2026-12-13', '09:00:00'), "
                 "('乙公司', '退货', 'TH01', -10, -10, -10, 0, 0, 0, 'admin', '2026-12-13', '10:00:00')")
        .finish();
    auto* openingFloat = w.findChild<QLineEdit*>("Text_beiyongjin");
    openingFloat->setFocus();
    openingFloat->selectAll();
    QTest::keyClicks(openingFloat, "100");
    QTest::keyClick(openingFloat, Qt::Key_Return); // on to 计算
    enter();
    QCOMPARE(w.findChild<QLabel*>("Label_yingyou")->text(), QString("140.00 元"));
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->item(4, 0)->text(), QString("付供货商"));
    // Column 1 holds the net cash of 40 and column 4 the card amount of 30.
    QCOMPARE(grid->item(4, 1)->text(), QString("40.00"));
    QCOMPARE(grid->item(4, 4)->text(), QString("30.00"));
    QCOMPARE(grid->item(3, 5)->text(), QString("80.00")); // taken in stays what came in
    w.printTicket();
    QVERIFY2(ticket.join('|').contains("付供货商现金"), qPrintable(ticket.join('|')));
    QVERIFY(ticket.join('|').contains("付供货商银行卡"));
}

QTEST_MAIN(PayablesScreensTest)
#include "tst_payables.moc"
