/*
 * Tests the pack-unit editor dialog by driving it from the sale-price window with key events
 * alone. The test seeds a temporary shop with one product and selects that product in the price
 * grid. It then opens the dialog through the "Command3" button and types two packs. It checks that
 * a pack with factor 0 is refused and nothing is stored, then corrects the pack, saves, and reads
 * the rows back through PackUnits. A second round records a sale in the box and deletes that pack.
 * Every helper acts on QApplication::focusWidget(), so each step depends on where the previous
 * step left the focus.
 */
#include "Controls.h"
#include "TempShop.h"

#include "masterdata/PackUnits.h"
#include "masterdata/ui/PackEditorDialog.h"
#include "masterdata/ui/PriceEditorWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

// "包装单位" as an administrator drives it: from the price grid, by keyboard alone.
class PackEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void packsTypedCheckedAndRemovedByKeyboard();

private:
    // Keys as the keyboard sends them, Chinese characters included, to whatever has the focus.
    static void type(const QString& text)
    {
        // Each character goes out with Qt::Key_unknown and the character as its text, so widgets
        // take it as typed text; this lets Chinese characters through, which have no Qt::Key of
        // their own.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), {});
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // Events posted by the key, such as a focus move, are handled here so that the next helper
        // finds the right focusWidget().
        QCoreApplication::processEvents();
    }
    static void enter(const QString& text = {})
    {
        type(text);
        press(Qt::Key_Return);
    }
    // Returns null if the window cannot be activated; otherwise returns the dialog found as a
    // child of w, so the dialog must be parented to the window.
    static PackEditorDialog* openedFrom(PriceEditorWindow& w)
    {
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return nullptr;
        auto* button = find<QPushButton>(w, "Command3");
        button->setFocus();
        press(Qt::Key_Return);
        return w.findChild<PackEditorDialog*>();
    }
};

void PackEditorTest::packsTypedCheckedAndRemovedByKeyboard()
{
    TempShop shop;
    shop.signInAdmin();
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5) "
                 "VALUES ('12010001', '钢笔', '支', 10, 1.5, 15, 3, 2.5)")
        .finish();
    PriceEditorWindow w(contextOf(shop), PriceEditorWindow::Kind::SalePrices);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    find<QLineEdit>(w, "Text9")->setFocus();
    // "12" is the code prefix of the seeded product '12010001'.
    type("12");
    w.grid()->setFocus();
    press(Qt::Key_Down);
    QCOMPARE(w.grid()->currentIndex().row(), 0);

    PackEditorDialog* d = openedFrom(w);
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    QCOMPARE(d->windowTitle(), QString("包装单位"));
    QTableWidget* grid = d->grid();
    QCOMPARE(grid->rowCount(), 1); // a product without packs starts on an empty row
    QCOMPARE(QApplication::focusWidget(), grid);

    // 名称, 换算数, 条码, 零售价, 批发价: Enter goes from cell to cell, then to "保存".
    enter("盒");
    enter("100");
    enter("5012345678900");
    // The retail and wholesale cells are left empty, and the Enter after the last cell moves the
    // focus to "保存" (Command3).
    enter();
    enter();
    QCOMPARE(QApplication::focusWidget(), find<QPushButton>(d, "Command3"));
    // The button order is Command1, Command2, Command3, so two Shift+Tabs from Command3 land on
    // "增加".
    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), find<QPushButton>(d, "Command1"));
    press(Qt::Key_Return); // "增加"
    QCOMPARE(grid->rowCount(), 2);
    enter("箱");
    // A factor of 0 is what the save refuses.
    enter("0");
    enter();
    enter("40");
    enter();
    press(Qt::Key_Return); // "保存": refused, nothing stored, the editor stays
    QVERIFY(shop.prompter.last().contains("不小于 1"));
    QVERIFY(d->isVisible());
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM baozhuang").toInt(), 0);

    // Three Shift+Tabs from "保存" pass "删除" and "增加" and come back to the grid.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), grid);
    // The grid's current cell is still the wholesale column, so three Left presses reach the 换算数
    // column of the 箱 row.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Left);
    enter("200");
    // An Enter with no text keeps the cell's existing value, so the retail price of 40 survives.
    enter();
    enter();
    enter();
    press(Qt::Key_Return);
    QVERIFY(!d->isVisible());
    QTRY_VERIFY(!w.findChild<PackEditorDialog*>());
    // The packs come back in the order they were entered: 盒 first, then 箱.
    const QList<PackUnit> stored = PackUnits(shop.db).of(shop.db.scalar("SELECT id FROM pinming").toLongLong());
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].barcode, QString("5012345678900"));
    QCOMPARE(stored[1].factor.toString(), QString("200"));
    QCOMPARE(stored[1].retailPrice.value_or(Decimal()).toString(), QString("40"));
    QVERIFY(!stored[1].wholesalePrice); // left empty: base price × factor

    // A box old sales were made in: the question says the old documents stay as they are.
    shop.db.exec("INSERT INTO songhuodan(bianma, pinming, danwei, shuliang, huansuan, bianhao) "
                 "VALUES ('12010001', '钢笔', '盒', 1, 100, '000001')")
        .finish();
    // The price grid gets the focus back so that its current product row is the one the button
    // opens.
    w.grid()->setFocus();
    d = openedFrom(w);
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    QCOMPARE(d->grid()->rowCount(), 2);
    // Tab order after the grid: Command1, then Command2 ("删除").
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), find<QPushButton>(d, "Command2"));
    // The queued answer confirms the delete question.
    shop.prompter.answers = {true};
    press(Qt::Key_Return); // "删除"
    QCOMPARE(shop.prompter.last(), QString("删除包装单位“盒”？\n已有单据使用这个包装，删除后旧单据不变。"));
    // The row is only removed from the grid; the table changes when "保存" is pressed below.
    QCOMPARE(d->grid()->rowCount(), 1);
    find<QPushButton>(d, "Command3")->setFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(!w.findChild<PackEditorDialog*>());
    QCOMPARE(shop.db.scalar("SELECT mingcheng FROM baozhuang").toString(), QString("箱"));
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM baozhuang").toInt(), 1);
}

QTEST_MAIN(PackEditorTest)
#include "tst_packeditor.moc"
