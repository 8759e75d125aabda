/*
 * Tests the stock adjustment window as a counter clerk drives it from the stock window using only
 * the keyboard. Lines are entered by code and by name, a line with the reason "其他" needs a note,
 * and a line waiting in the grid follows a cost change saved elsewhere. A line can be deleted, and
 * saving moves stock and issues TZ000001, which can then be found by its number and reprinted.
 * Without administrator rights the window cannot be opened from the stock window and refuses to
 * save. Every Enter lands on whatever has focus, so the order of the steps matters.
 */
#include "Controls.h"
#include "Notices.h"
#include "TempShop.h"
#include "Typing.h"

#include "common/PrintCanvas.h"
#include "inventory/ui/AdjustmentWindow.h"
#include "inventory/ui/InventoryWindow.h"
#include "masterdata/EditRights.h"
#include "masterdata/PriceEdits.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// One category and three products, whose amounts 10 + 2.5 + 30 give the stock window's total of
// 42.50.
void seed(const Database& db)
{
    db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('01', '01、五金')").finish();
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES "
            "('01020001', '螺丝 M6', '个', 10, 1, 10), ('01030001', '垫片', '个', 5, 0.5, 2.5), "
            "('10010001', '扳手', '把', 2, 15, 30)")
        .finish();
}

void enter()
{
    // Sends Enter to whatever widget has focus, so each call relies on the focus the previous step
    // left.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The reason as a counter clerk picks it: arrows down the list from none chosen.
void pickReason(int index)
{
    // Presses Down index + 1 times, so pickReason(0) presses once and pickReason(3) reaches "盘盈".
    for (int i = 0; i <= index; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
}

QString stockOf(const Database& db, const char* code)
{
    // Reads the stored quantity back through Decimal, so 2.5 compares as "2.5" and 5 as "5".
    return Decimal::fromVariant(db.scalar("SELECT shuliang FROM pinming WHERE bianma = ?", {QString(code)})).toString();
}

AdjustmentWindow* openAdjustment()
{
    // The adjustment window opens as its own top-level window, so it is looked up among the
    // visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<AdjustmentWindow*>(w); a && a->isVisible())
            return a;
    return nullptr;
}

} // namespace

class AdjustmentWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyboardOnlyFromTheStockWindow();
    void operatorsCannotAdjust();
};

void AdjustmentWindowTest::keyboardOnlyFromTheStockWindow()
{
    TempShop shop;
    seed(shop.db);
    shop.signInAdmin();
    InventoryWindow stock(contextOf(shop));
    stock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stock));
    // Switches to the whole-store mode through the menu before querying, so the total below is
    // filled.
    for (QAction* a : stock.menuBar()->findChildren<QAction*>())
        if (a->text() == "全库查询")
            a->trigger();
    find<QPushButton>(stock, "Command1")->click();
    auto* stockTotal = find<QLineEdit>(stock, "Text2");
    QCOMPARE(stockTotal->text(), QString("42.50"));

    auto* open = find<QPushButton>(stock, "Command_tiaozheng");
    QVERIFY(open->isEnabled());
    open->setFocus();
    // The window is opened with Enter on the focused button, not a click, to check that it answers
    // the keyboard.
    enter();
    AdjustmentWindow* w = openAdjustment();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("库存调整"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    auto* code = find<QLineEdit>(w, "Text_bianma");
    auto* name = find<QLineEdit>(w, "Text_pinming");
    auto* quantity = find<QLineEdit>(w, "Text_shuliang");
    auto* reason = find<QComboBox>(w, "Combo_yuanyin");
    auto* note = find<QLineEdit>(w, "Text_beizhu");
    auto* grid = find<QTableWidget>(w, "Grid_hang");
    auto* total = find<QLabel>(w, "Label_heji");
    // QTRY waits, because focus reaches the code box only after the window is activated.
    QTRY_COMPARE(QApplication::focusWidget(), code);

    // By code: Enter finds the product and goes on to the quantity.
    typeInto(code, "10010001");
    enter();
    QCOMPARE(QApplication::focusWidget(), quantity);
    QCOMPARE(name->text(), QString("扳手"));
    QCOMPARE(find<QLineEdit>(w, "Text_kucun")->text(), QString("2"));
    typeInto(quantity, "3");
    enter();
    QCOMPARE(QApplication::focusWidget(), reason);
    pickReason(3);
    QCOMPARE(reason->currentText(), QString("盘盈"));
    enter();
    QCOMPARE(QApplication::focusWidget(), note);
    enter();
    // Enter on an empty note still adds the line, and focus goes back to the code for the next
    // one.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(QApplication::focusWidget(), code);

    // A code that finds nothing says so in the status line and stays.
    typeInto(code, "99999999");
    enter();
    QCOMPARE(QApplication::focusWidget(), code);
    // A miss is reported in the status label, not through the prompter.
    QVERIFY(find<QLabel>(w, "Label_tishi")->text().contains("99999999"));
    QVERIFY(shop.prompter.entries.isEmpty());
    code->clear();

    // By name: Enter with no code goes to the name, Enter to the products found, Enter picks.
    enter();
    QCOMPARE(QApplication::focusWidget(), name);
    typeInto(name, "垫");
    enter();
    auto* products = find<QListView>(w, "DataList1");
    QCOMPARE(QApplication::focusWidget(), products);
    enter();
    QCOMPARE(QApplication::focusWidget(), quantity);
    QCOMPARE(code->text(), QString("01030001"));
    typeInto(quantity, "-2.5");
    enter();
    pickReason(0);
    enter();
    typeInto(note, "受潮");
    enter();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(1, 3)->text(), QString("-2.5"));
    // The value column is -2.5 × 0.5 = -1.25, and the total is 3 × 15 - 1.25 = 43.75.
    QCOMPARE(grid->item(1, 7)->text(), QString("-1.25"));
    QCOMPARE(total->text(), QString("43.75"));

    // Another window sets a new cost for 扳手 while its line waits: the line's value follows.
    const qint64 wrench = shop.db.scalar("SELECT id FROM pinming WHERE bianma = '10010001'").toLongLong();
    QVERIFY(PriceEdits(shop.db, shop.session).save({{wrench, PriceEdits::PurchasePrice, "16"}}).done);
    letNoticesArrive();
    QCOMPARE(grid->item(0, 7)->text(), QString("48.00"));
    QCOMPARE(total->text(), QString("46.75"));

    // "其他" without a note is refused when the line is added; the note gets the focus.
    typeInto(code, "01020001");
    enter();
    typeInto(quantity, "1");
    enter();
    pickReason(5);
    enter();
    enter();
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(shop.prompter.last().startsWith("第3行：原因为“其他”"));
    QCOMPARE(QApplication::focusWidget(), note);
    typeInto(note, "样品");
    enter();
    QCOMPARE(grid->rowCount(), 3);

    // Delete takes the chosen line out again.
    grid->setFocus();
    grid->selectRow(2);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->rowCount(), 2);
    // The deleted line was worth 1 × 1, so the total is back at 46.75.
    QCOMPARE(total->text(), QString("46.75"));

    auto* save = find<QPushButton>(w, "Command_baocun");
    save->setFocus();
    enter();
    QCOMPARE(shop.prompter.last(), QString("库存调整已保存，单号：TZ000001。"));
    QCOMPARE(grid->rowCount(), 0);
    // Saving applies the lines: 2 + 3 = 5 and 5 - 2.5 = 2.5. 螺丝, whose line was deleted, stays at
    // 10.
    QCOMPARE(stockOf(shop.db, "10010001"), QString("5"));
    QCOMPARE(stockOf(shop.db, "01030001"), QString("2.5"));
    QCOMPARE(stockOf(shop.db, "01020001"), QString("10"));
    auto* saved = find<QTableWidget>(w, "Grid_lishi");
    QCOMPARE(saved->rowCount(), 1);
    QCOMPARE(saved->item(saved->currentRow(), 0)->text(), QString("TZ000001"));
    QCOMPARE(saved->item(0, 3)->text(), QString("46.75"));

    // The stock window follows: 扳手 5 × 16, 垫片 2.5 × 0.5, 螺丝 10.
    letNoticesArrive();
    QCOMPARE(stockTotal->text(), QString("91.25"));

    // A reprint by its number: the number typed finds it in the list.
    saved->setCurrentCell(-1, -1);
    auto* number = find<QLineEdit>(w, "Text_danhao");
    number->setFocus();
    typeInto(number, "TZ000009");
    enter();
    QVERIFY(find<QLabel>(w, "Label_tishi")->text().contains("没有单号为“TZ000009”"));
    number->clear();
    // The lowercase number still finds TZ000001.
    typeInto(number, "tz000001");
    enter();
    QCOMPARE(saved->currentRow(), 0);
    RecordingCanvas printed;
    int pages = 0;
    // setOutput replaces the printer. The callback gets the way, the layout and the page count,
    // and printCopies renders the pages into the recording canvas.
    w->setOutput([&](AdjustmentWindow::Way way, const PrintLayout& layout, const PaperFormat&, int n) {
        QCOMPARE(way, AdjustmentWindow::Way::Printer);
        pages = n;
        printCopies(printed, n, layout);
    });
    auto* print = find<QPushButton>(w, "Command_dayin");
    print->setFocus();
    enter();
    QCOMPARE(pages, 1);
    QVERIFY(printed.findText("库存调整单"));
    QVERIFY(printed.findText("单号：TZ000001"));
    QVERIFY(printed.findText("合计金额：46.75元"));

    find<QPushButton>(w, "Command_guanbi")->click();
    QVERIFY(!w->isVisible());
}

void AdjustmentWindowTest::operatorsCannotAdjust()
{
    TempShop shop;
    seed(shop.db);
    // Signed in without administrator rights, so the stock window disables the adjustment button.
    shop.signInAdmin(false);
    InventoryWindow stock(contextOf(shop));
    QVERIFY(!find<QPushButton>(stock, "Command_tiaozheng")->isEnabled());

    // Even with the window open, saving is refused.
    AdjustmentWindow w(contextOf(shop));
    w.show();
    // The fields are set directly and addLine and save are called on the window itself, showing
    // that save checks rights on its own; the wrench's stock stays 2.
    find<QLineEdit>(w, "Text_bianma")->setText("10010001");
    find<QLineEdit>(w, "Text_shuliang")->setText("1");
    find<QComboBox>(w, "Combo_yuanyin")->setCurrentIndex(3);
    w.addLine();
    w.save();
    QCOMPARE(shop.prompter.last(), noRightsText());
    QCOMPARE(stockOf(shop.db, "10010001"), QString("2"));
}

QTEST_MAIN(AdjustmentWindowTest)
#include "tst_adjustment.moc"
