/*
 * Drives the purchasing window from end to end with simulated keys, input-method commits, pastes,
 * clicks and menu actions, then checks its widgets and the rows it writes. Each case builds its
 * own TempShop and seeds tables with SQL. It opens a PurchasingWindow over that shop's db,
 * session, folder and prompter, and reads results back by object name, from the recording
 * prompter's messages and from direct queries. Modal dialogs are answered by zero-delay timers
 * queued before the click that opens them. Change notices are checked only after letNoticesArrive
 * has delivered them.
 */
#include "Notices.h"
#include "Packs.h"
#include "Controls.h"
#include "TempShop.h"

#include "widgets/ChangeFollower.h"

#include "common/Decimal.h"
#include "inventory/ui/LabelDialog.h"
#include "purchasing/ui/PurchaseGrid.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/Suppliers.h"
#include "purchasing/ui/SupplierDialog.h"
#include "masterdata/Categories.h"
#include "masterdata/PriceEdits.h"
#include "masterdata/ui/ProductPicker.h"
#include "salesdesk/ui/MainWindow.h"
#include <QListView>
#include <QListWidget>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QClipboard>
#include <QtTest>

// Qt Test runs each private slot below as one case, and every case starts from a fresh TempShop,
// so no stock, scratch lines or numbers carry from one case to the next.
class JinhuoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingAndMenus();
    void stockInAndReturnEndToEnd();
    void queryModesAndPrinting();
    void operatorSeesNoCostAndCannotCommit();
    void closingEmptiesTheScratchDocument();
    void aQueryItemShowsNothingUntilItRuns();
    void supplierBoxLineDeletionAndTheDesksLists();
    void aDeliveryWithKeysOnly();
    void aDeliveryPaidPartlyByKeys();
    void aDeliveryByTheBoxWithKeysOnly();
    void pastedNumbersAreChecked();
    void listsFollowWhatOtherWindowsStore();
    void theSupplierListWaitsWhileItsBoxIsTypedIn();
    void aScannerFillsTheDelivery();
    void theNoticeOfACommitComesAfterIt();

private:
    // For a combo box the keys go to its line edit, where the editable text lives, so one call
    // works for plain boxes and for the supplier and date combos alike.
    static void type(QWidget& w, const char* name, const QString& text)
    {
        QWidget* target = find<QWidget>(w, name);
        if (auto* combo = qobject_cast<QComboBox*>(target))
            target = combo->lineEdit();
        typeInto(target, text);
    }
    // Latin keys as key presses; Chinese as an input method commits it, a word at a time.
    static void typeInto(QWidget* target, const QString& text)
    {
        // word gathers a run of non-ASCII characters so a Chinese name reaches the box as one
        // commit, the way an input method sends it; " 蓝色圆珠笔 " becomes a space press, one commit of
        // five characters, and another space press.
        QString word;
        auto commitWord = [&] {
            if (word.isEmpty())
                return;
            QInputMethodEvent commit;
            commit.setCommitString(word);
            QApplication::sendEvent(target, &commit);
            word.clear();
        };
        for (const QChar ch : text) {
            // Characters below 0x80 map one to one onto toLatin1 and can go out as key presses; a
            // pending word is flushed first so the order of the text is kept.
            if (ch.unicode() < 0x80) {
                commitWord();
                QTest::keyClick(target, ch.toLatin1());
            } else {
                word += ch;
            }
        }
        // Flushes a word still pending at the end, so text made only of Chinese, such as "胶带", is
        // sent here in one commit.
        commitWord();
    }
    // click presses a named button with the mouse, and menu triggers a named action directly,
    // without opening its menu.
    static void click(QWidget& w, const char* name) { QTest::mouseClick(find<QPushButton>(w, name), Qt::LeftButton); }
    static void menu(QWidget& w, const char* name) { find<QAction>(w, name)->trigger(); }
    // Any type other than line edit, label or combo box, and a name with no child, yields "?", so
    // a comparison fails with a visible value instead of a null dereference.
    static QString text(QWidget& w, const char* name)
    {
        QObject* o = w.findChild<QObject*>(name);
        if (auto* e = qobject_cast<QLineEdit*>(o))
            return e->text();
        if (auto* l = qobject_cast<QLabel*>(o))
            return l->text();
        if (auto* c = qobject_cast<QComboBox*>(o))
            return c->currentText();
        return "?";
    }
    // Formats the product row as code|quantity|purchase price|amount, with the price to three
    // decimals and the amount to two; seven pens worth 10.20 read "03050001|7|1.457|10.20". Gives
    // "missing" when no product has that name.
    static QString stockOf(TempShop& shop, const QString& name)
    {
        QSqlQuery q = shop.db.exec("SELECT bianma, shuliang, jinhuojia, jine FROM pinming WHERE pinming = ?", {name});
        if (!q.next())
            return "missing";
        return q.value(0).toString() + "|" + Decimal::fromVariant(q.value(1)).toString() + "|" +
               Decimal::fromVariant(q.value(2)).toFixed(3) + "|" + Decimal::fromVariant(q.value(3)).toFixed(2);
    }
    // The administrator signed in, and 5 rolls of 胶带 in stock.
    static void stockTape(TempShop& shop)
    {
        // Signs in by password and then as administrator before the tape row goes in, so the
        // window opens with full rights over a product already in stock.
        QVERIFY(shop.logIn("admin", "888888"));
        shop.signInAdmin();
        // finish() releases the insert statement at once, before any window starts reading the
        // table.
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia) VALUES ('10010001', '胶带', '卷', 5, 1)")
            .finish();
    }
    // Counts every row of the scratch table, whatever its kind; an open window keeps its
    // uncommitted lines there.
    static int scratchRows(TempShop& shop)
    {
        return shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp").toInt();
    }
};

void JinhuoTest::openingAndMenus()
{
    TempShop shop;
    shop.signInAdmin();
    // A leftover scratch line of the jinhuo kind goes in before the window opens; the zero count
    // checked below shows that opening discards it.
    shop.db.exec("INSERT INTO songhuodantmp(pinming, yongtu) VALUES ('earlier leftover', 'jinhuo')").finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QCOMPARE(w.objectName(), QString("jinhuo"));
    QCOMPARE(w.windowTitle(), QString("进货管理"));
    QCOMPARE(text(w, "Label1"), QString("进货录入"));
    // The date label and the date box start on the same day, and the first document number of an
    // empty shop is 000001.
    QCOMPARE(text(w, "Label3"), QString("2025-06-30"));
    QCOMPARE(text(w, "DataCombo1"), QString("2025-06-30"));
    QCOMPARE(text(w, "Text11"), QString("000001"));
    QCOMPARE(scratchRows(shop), 0);
    // The menu bar's top-level titles are compared as one ordered list, so a missing, extra or
    // reordered mode fails.
    QStringList bar;
    for (QAction* a : w.menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList{"进货录入", "退货录入", "进货查询", "退货查询", "采购单", "图像管理"}));
    QCOMPARE(find<QPushButton>(w, "Command12")->text(), QString("&P 入库单确认"));
    // Stock-in mode shows the add button Command11 and hides the return button Command9 and the
    // number box Text12, which only the query by number shows.
    QVERIFY(find<QPushButton>(w, "Command11")->isVisible());
    QVERIFY(!find<QPushButton>(w, "Command9")->isVisible());
    QVERIFY(!find<QLineEdit>(w, "Text12")->isVisible());
    // Each of these controls must exist even when hidden; QVERIFY2 names whichever one is missing.
    for (const char* name : {"DataList7", "DataList2", "DataList1", "DataList6", "DataList5", "Text9", "Text3",
                             "Text10", "Text1", "Text8", "Text7", "Text4", "Text5", "Text6", "DataCombo5",
                             "Label17", "Label20", "Text2", "Image5", "Command5", "Command4", "command6",
                             "DataGrid1", "Command1", "Command3", "Command8"})
        QVERIFY2(w.findChild<QWidget*>(name), name);

    // Key rules: letters are dropped from quantity, price and category code.
    type(w, "Text4", "1a2");
    type(w, "Text5", "0.5x");
    // The category code drops the dot too, so "03.5" is kept as "035".
    type(w, "Text10", "03.5");
    QCOMPARE(text(w, "Text4"), QString("12"));
    QCOMPARE(text(w, "Text5"), QString("0.5"));
    QCOMPARE(text(w, "Text10"), QString("035"));
    // 12 × 0.5 fills the amount box with 6.00, and the three dropped keys 'a', 'x' and '.' give
    // one beep each.
    QCOMPARE(text(w, "Text6"), QString("6.00"));
    QCOMPARE(shop.prompter.beeps(), 3);

    // Each menu action switches the mode in place: the heading in Label1 and which buttons and
    // boxes show change, but the controls are the same objects.
    menu(w, "tuihuoluru");
    QCOMPARE(text(w, "Label1"), QString("库存退货录入"));
    QVERIFY(find<QPushButton>(w, "Command9")->isVisible());
    QVERIFY(!find<QPushButton>(w, "Command11")->isVisible());
    menu(w, "caigoudan");
    QCOMPARE(text(w, "Label1"), QString("采 购 单"));
    QVERIFY(find<QPushButton>(w, "Command3")->isVisible());
    // The query by number is the only mode here that shows Text12; the return query by date hides
    // it again.
    menu(w, "andanhao");
    QCOMPARE(text(w, "Label1"), QString("进货查询"));
    QVERIFY(find<QLineEdit>(w, "Text12")->isVisible());
    QVERIFY(find<QPushButton>(w, "Command8")->isVisible());
    menu(w, "antuihuoriqi");
    QCOMPARE(text(w, "Label1"), QString("退货查询"));
    QVERIFY(!find<QLineEdit>(w, "Text12")->isVisible());
}

void JinhuoTest::stockInAndReturnEndToEnd()
{
    TempShop shop;
    shop.signInAdmin();
    // One first-level and one second-level category, both numbered under 03, so the code 0305
    // typed below files the product under them and its first product gets 03050001.
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
    shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、笔')").finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();

    // A new product through "新商品录入", filed under category 0305.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("新商品入库"));
        typeInto(dialog->findChild<QLineEdit*>("Text1"), " 蓝色圆珠笔 ");
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    click(w, "Command5");
    QCOMPARE(text(w, "Text8"), QString("蓝色圆珠笔"));
    type(w, "Text10", "0305");
    type(w, "Text7", "支");
    type(w, "Text4", "10");
    type(w, "Text5", "1.5");
    // 10 × 1.5 gives 15.00 in the amount box before the line is added.
    QCOMPARE(text(w, "Text6"), QString("15.00"));
    click(w, "Command11");
    // With no supplier the add is refused with one message naming every required box, and nothing
    // is added.
    QCOMPARE(shop.prompter.texts(), QStringList{"商品名称规格、单位、数量、单价、金额、供货商单位 不能空白！、"});
    type(w, "DataCombo5", "甲公司");
    // The second add brings no new message; the total becomes 15.00, the name clears for the next
    // line, and the supplier stays for it.
    click(w, "Command11");
    QCOMPARE(shop.prompter.texts().size(), 1);
    QCOMPARE(text(w, "Text2"), QString("15.00"));
    QCOMPARE(text(w, "Text8"), QString());
    QCOMPARE(text(w, "DataCombo5"), QString("甲公司"));
    QCOMPARE(find<QTableView>(w, "DataGrid1")->model()->rowCount(), 1);

    // The label button stays disabled until a document has been committed.
    QVERIFY(!find<QPushButton>(w, "Command_biaoqian")->isEnabled());
    // The commit files the new product as 03050001 with 10 at 1.500 worth 15.00, moves the number
    // on to 000002, and disables its own button so the same lines cannot go in twice.
    click(w, "Command12");
    QCOMPARE(shop.prompter.last(), QString("   入库操作完成。 进货单号是：000001   "));
    QCOMPARE(stockOf(shop, "蓝色圆珠笔"), QString("03050001|10|1.500|15.00"));
    QCOMPARE(text(w, "Text11"), QString("000002"));
    QVERIFY(!find<QPushButton>(w, "Command12")->isEnabled());
    // Labels for what was just bought, one a unit.
    click(w, "Command_biaoqian");
    // The label dialog is a child named biaoqian; chosen() gives one item per product, with a
    // count equal to the quantity bought, here 10.
    auto* labels = w.findChild<LabelDialog*>("biaoqian");
    QVERIFY(labels);
    QCOMPARE(labels->windowTitle(), QString("打印标签"));
    const QList<LabelItem> chosen = labels->chosen();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0].name, QString("蓝色圆珠笔"));
    QCOMPARE(chosen[0].code, QString("03050001"));
    QCOMPARE(chosen[0].count, 10);
    labels->close();
    // The committed lines stay for printing, under the number they got.
    QList<PurchaseSheet> printed;
    // The hook takes the sheet in place of a printer, and returning true reports it printed.
    w.setPrintHook([&](const PurchaseSheet& s) {
        printed << s;
        return true;
    });
    // Printing after the commit still finds the committed line, under its number 000001.
    click(w, "command6");
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed[0].title, QString("进 货 单"));
    QCOMPARE(printed[0].number, QString("000001"));
    QCOMPARE(printed[0].rows.size(), 1);
    w.commitStockIn(); // by its shortcut: the button is disabled now
    QCOMPARE(shop.prompter.last(), QString("    此单已经录入!    "));

    // Return 2 of them, then raise it to 3 in the grid before committing.
    menu(w, "tuihuoluru");
    // Typing part of a name picks the matching product and fills in its code, its stock of 10 and
    // its purchase price of 1.500.
    type(w, "Text8", "圆珠");
    QCOMPARE(text(w, "Text8"), QString("蓝色圆珠笔"));
    QCOMPARE(text(w, "Text1"), QString("03050001"));
    QCOMPARE(text(w, "Label17"), QString("10"));
    QCOMPARE(text(w, "Label20"), QString("1.500"));
    type(w, "Text4", "2");
    type(w, "Text5", "1.6");
    type(w, "DataCombo5", "甲公司");
    // In return mode Command1 adds the line, and quantities go in negative: 2 × 1.6 gives a total
    // of -3.20, and the grid cell reads "-2".
    click(w, "Command1");
    QCOMPARE(text(w, "Text2"), QString("-3.20"));
    auto* grid = find<PurchaseGrid>(w, "DataGrid1");
    auto* model = qobject_cast<PurchaseLinesModel*>(grid->model());
    QVERIFY(model);
    const QModelIndex quantity = model->index(0, model->quantityColumn());
    QCOMPARE(quantity.data().toString(), QString("-2"));
    // The quantity cell is opened for editing in place and its line edit is found in the viewport;
    // typing 3 there becomes a return of 3.
    grid->setFocus();
    grid->setCurrentIndex(quantity);
    grid->edit(quantity);
    QWidget* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    qobject_cast<QLineEdit*>(editor)->setText("3");
    // The return is committed while the edit is still open in the cell; the stored quantity of -3
    // shows that the editor's text was taken.
    click(w, "Command9");
    // Returns draw from the same number sequence as deliveries, hence 000002.
    QCOMPARE(shop.prompter.last(), QString("   退货操作完成。 退货单号是：000002   "));
    QCOMPARE(shop.db.scalar("SELECT shuliang FROM jinhuo WHERE b = '000002'").toInt(), -3);
    // Stock 10 - 3 = 7; amount 15.00 - 3 × 1.6 = 10.20; price 10.20 / 7 = 1.457 to three places.
    QCOMPARE(stockOf(shop, "蓝色圆珠笔"), QString("03050001|7|1.457|10.20"));
    QCOMPARE(text(w, "Text11"), QString("000003"));
}

void JinhuoTest::queryModesAndPrinting()
{
    TempShop shop;
    shop.signInAdmin();
    // A delivery of 5 at 2 worth 10 and a return of -1 at 2 worth -2, on the same day, numbered
    // 000001 and 000002.
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b) VALUES "
                 "('03050001', '笔', '支', 5, 2, 10, '甲公司', '2025-06-30', '000001'), "
                 "('03050001', '笔', '支', -1, 2, -2, '退货给： 甲公司', '2025-06-30', '000002')")
        .finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QList<PurchaseSheet> printed;
    w.setPrintHook([&](const PurchaseSheet& s) {
        printed << s;
        return true;
    });
    w.show();
    // Entering a query mode runs nothing yet, so the first print gets only the no-data message.
    menu(w, "anjinhuoriqi");
    click(w, "command6");
    QCOMPARE(shop.prompter.last(), QString("   没有打印数据！  "));
    click(w, "Command8");
    // The query by delivery date lists both rows and totals 10.00 - 2.00 = 8.00.
    QCOMPARE(text(w, "Text2"), QString("8.00"));
    QCOMPARE(find<QTableView>(w, "DataGrid1")->model()->rowCount(), 2);
    click(w, "command6");
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed[0].title, QString("进货查询"));
    QCOMPARE(printed[0].rows.size(), 2);

    menu(w, "antuihuoriqi");
    click(w, "Command8");
    // The return query by date keeps only the negative row, -2.00.
    QCOMPARE(text(w, "Text2"), QString("-2.00"));
    menu(w, "antuihuoshangpin");
    find<QLineEdit>(w, "Text8")->clear();
    click(w, "Command8");
    // With the name box empty, the query by product asks for a product instead of running.
    QCOMPARE(shop.prompter.last(), QString("请选择商品名称。"));
    menu(w, "andanhao");
    type(w, "Text12", "2");
    // The number "2" finds 000002; Enter in the number box only moves focus to Command8, and the
    // click runs it.
    QTest::keyClick(find<QLineEdit>(w, "Text12"), Qt::Key_Return);
    QCOMPARE(w.focusWidget(), find<QPushButton>(w, "Command8"));
    click(w, "Command8");
    QCOMPARE(text(w, "Text2"), QString("-2.00"));

    // "单位信息" needs a supplier.
    menu(w, "jinhuoluru");
    // With the supplier text cleared, the details button Command4 has no supplier to open and says
    // so.
    find<QComboBox>(w, "DataCombo5")->setEditText(QString());
    click(w, "Command4");
    QCOMPARE(shop.prompter.last(), QString("  请选择供货单位简名。"));
}

void JinhuoTest::operatorSeesNoCostAndCannotCommit()
{
    TempShop shop;
    // Signed in without administrator rights: the cost label stays empty even though the product's
    // purchase price is 1.25.
    shop.signInAdmin(false);
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                 "VALUES ('03050001', '笔', '支', 4, 1.25, 5)")
        .finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    type(w, "Text8", "笔");
    QCOMPARE(text(w, "Label17"), QString("4"));
    QCOMPARE(text(w, "Label20"), QString());
    type(w, "Text4", "1");
    type(w, "Text5", "1");
    type(w, "DataCombo5", "甲");
    click(w, "Command11");
    // Add and commit both pass without a message, yet no row reaches jinhuo, so the commit does
    // nothing for this user and says nothing.
    click(w, "Command12");
    QVERIFY(shop.prompter.texts().isEmpty());
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM jinhuo").toInt(), 0);
}

void JinhuoTest::closingEmptiesTheScratchDocument()
{
    TempShop shop;
    shop.signInAdmin();
    // showOver opens the window with no parent and puts focus on the name box Text8.
    auto* w = PurchasingWindow::showOver({shop.db, shop.session, *shop.folder, shop.prompter}, nullptr);
    QCOMPARE(w->focusWidget() ? w->focusWidget()->objectName() : QString(), QString("Text8"));
    type(*w, "Text8", "新品");
    type(*w, "Text10", "1001");
    type(*w, "Text7", "个");
    type(*w, "Text4", "1");
    type(*w, "Text5", "1");
    type(*w, "DataCombo5", "甲");
    click(*w, "Command11");
    // The added line waits in the scratch table until commit.
    QCOMPARE(scratchRows(shop), 1);
    // Switching away from a document that is not committed asks first.
    shop.prompter.answers = {false};
    // The queued false declines leaving the uncommitted document, so the mode, its heading and the
    // line all stay.
    menu(*w, "tuihuoluru");
    QCOMPARE(text(*w, "Label1"), QString("进货录入"));
    QCOMPARE(scratchRows(shop), 1);
    // The QPointer turns null once the window is deleted, which is how deletion after closing is
    // seen.
    QPointer<PurchasingWindow> guard(w);
    shop.prompter.answers = {false};
    // close() returns false while the prompt is declined, and the line survives.
    QVERIFY(!w->close());
    QCOMPARE(scratchRows(shop), 1);
    // With no queued answer left, the second close goes ahead and empties the scratch table;
    // QTRY_VERIFY spins the event loop until the window is gone.
    QVERIFY(w->close());
    QCOMPARE(scratchRows(shop), 0);
    QTRY_VERIFY(guard.isNull());
}

void JinhuoTest::aQueryItemShowsNothingUntilItRuns()
{
    TempShop shop;
    shop.signInAdmin();
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b) VALUES "
                 "('03050001', '笔', '支', 5, 2, 10, '甲公司', '2025-06-30', '000001'), "
                 "('03050001', '笔', '支', -1, 2, -2, '退货给： 甲公司', '2025-06-30', '000002')")
        .finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    QList<PurchaseSheet> printed;
    w.setPrintHook([&](const PurchaseSheet& s) {
        printed << s;
        return true;
    });
    w.show();
    auto* grid = find<QTableView>(w, "DataGrid1");
    menu(w, "anjinhuoriqi");
    // Enter on the focused "立即查询" runs the query.
    find<QPushButton>(w, "Command8")->setFocus();
    QTest::keyClick(find<QPushButton>(w, "Command8"), Qt::Key_Return);
    QCOMPARE(text(w, "Text2"), QString("8.00"));
    QCOMPARE(grid->model()->rowCount(), 2);

    menu(w, "antuihuoriqi");
    // Switching to another query item empties the grid and the total, so printing has no data and
    // the hook is never called.
    QCOMPARE(text(w, "Text2"), QString());
    QCOMPARE(grid->model()->rowCount(), 0);
    click(w, "command6");
    QCOMPARE(shop.prompter.last(), QString("   没有打印数据！  "));
    QVERIFY(printed.isEmpty());
    // Only after this item has run does printing send the 退货查询 sheet, with its single row.
    click(w, "Command8");
    click(w, "command6");
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed[0].title, QString("退货查询"));
    QCOMPARE(printed[0].rows.size(), 1);
    // Another item, not run: its title never goes out over the rows of the last one.
    menu(w, "anjinhuoriqi");
    click(w, "command6");
    // The sheet count stays at 1, so nothing went out for the item that has not run.
    QCOMPARE(printed.size(), 1);
}

void JinhuoTest::supplierBoxLineDeletionAndTheDesksLists()
{
    TempShop shop;
    // The desk MainWindow opens first and the purchasing window is made its child, so the desk's
    // product list can be read after a commit.
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
    shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、笔')").finish();
    MainWindow desk({shop.db, shop.session, *shop.folder, shop.prompter});
    QVERIFY(desk.openDesk());
    desk.show();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter}, &desk);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // addLine sets the category code directly and types the supplier only while the box is empty,
    // since it stays from the previous line.
    const auto addLine = [&](const QString& name, const char* quantity) {
        type(w, "Text8", name);
        find<QLineEdit>(w, "Text10")->setText("0305");
        type(w, "Text7", "支");
        type(w, "Text4", quantity);
        type(w, "Text5", "2");
        auto* supplier = find<QComboBox>(w, "DataCombo5");
        if (supplier->currentText().isEmpty())
            type(w, "DataCombo5", "甲公司");
        click(w, "Command11");
    };
    addLine("新笔", "3");
    addLine("新尺", "1");
    // Both lines, 3 × 2 and 1 × 2, are taken without a message.
    QCOMPARE(shop.prompter.texts(), QStringList());
    auto* grid = find<QTableView>(w, "DataGrid1");
    QCOMPARE(grid->model()->rowCount(), 2);

    // The supplier box selects its text when entered, so typing replaces it.
    auto* supplier = find<QComboBox>(w, "DataCombo5");
    QCOMPARE(supplier->currentText(), QString("甲公司"));
    // Focus lands only in an active window; QTRY_COMPARE waits because the selection can follow
    // the focus event.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    supplier->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(supplier->lineEdit()->selectedText(), QString("甲公司"));

    // Delete on a line of the uncommitted document removes it.
    grid->setFocus();
    // Row 0 holds 新笔 (3 × 2 = 6.00), and column 2 just picks a cell in it; deleting it leaves 新尺
    // at 2.00.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(text(w, "Text2"), QString("2.00"));

    // Committing empties the supplier box; the desk lists the new product at once.
    click(w, "Command12");
    // If the commit message is missing, QVERIFY2 prints every message the prompter recorded.
    QVERIFY2(shop.prompter.last().contains("入库操作完成"), qPrintable(shop.prompter.texts().join('|')));
    letNoticesArrive();
    QCOMPARE(supplier->currentText(), QString());
    auto* deskProducts = desk.picker()->productView();
    // The desk's product view matches 新尺 exactly once, searching from its first cell.
    QCOMPARE(deskProducts->model()->match(deskProducts->model()->index(0, 0), Qt::DisplayRole, "新尺").size(), 1);
    // The supplier and the unit the delivery brought join the window's own lists.
    QCOMPARE(supplier->findText("甲公司"), 0);
    QCOMPARE(find<QListWidget>(w, "DataList5")->findItems("支", Qt::MatchExactly).size(), 1);

    // Changing mode empties it too.
    type(w, "DataCombo5", "乙公司");
    // The document was just committed, so the switch needs no answer, yet the supplier typed after
    // the commit is still cleared.
    menu(w, "tuihuoluru");
    QCOMPARE(supplier->currentText(), QString());
}

// Enter walks a delivery line from the name to the add button, as Tab does, and presses it.
void JinhuoTest::aDeliveryWithKeysOnly()
{
    TempShop shop;
    shop.signInAdmin();
    // Two products, in 支 and in 盒; "圆珠" matches only the first and fills in its unit 支.
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                 "VALUES ('03050001', '蓝色圆珠笔', '支', 4, 1.25, 5), ('03050002', '黑色签字笔', '盒', 1, 9, 9)")
        .finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // enter presses Return in whatever has focus. focusIs also accepts a child of the expected
    // widget, since a combo box's focus sits on its line edit.
    auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    auto focusIs = [&](const char* name) {
        QWidget* f = QApplication::focusWidget();
        QWidget* expected = find<QWidget>(w, name);
        return f == expected || expected->isAncestorOf(f);
    };
    find<QLineEdit>(w, "Text8")->setFocus();
    typeInto(QApplication::focusWidget(), "圆珠");
    QCOMPARE(text(w, "Text7"), QString("支"));
    // Each step types into the focused box, presses Enter and expects the named box next: name,
    // unit, quantity 10, price 2, supplier, date, then the add button.
    const struct
    {
        const char* typed;
        const char* next;
    } steps[] = {{"", "Text7"}, {"", "Text4"}, {"10", "Text5"}, {"2", "DataCombo5"}, {"甲公司", "DataCombo1"},
                 {"", "Command11"}};
    for (const auto& s : steps) {
        typeInto(QApplication::focusWidget(), QString::fromUtf8(s.typed));
        enter();
        QVERIFY2(focusIs(s.next), s.next);
    }
    // This Enter presses the add button: one scratch line, no message, and focus back on the name
    // for the next line.
    enter();
    QCOMPARE(shop.prompter.texts(), QStringList());
    QCOMPARE(scratchRows(shop), 1);
    QVERIFY(focusIs("Text8"));

    // A unit picked from its list with the keys lists its products.
    auto* units = find<QListWidget>(w, "DataList5");
    // Choosing 盒 in the unit list and pressing Enter narrows the product list to the one product
    // sold by the 盒.
    units->setFocus();
    units->setCurrentItem(units->findItems("盒", Qt::MatchExactly).value(0));
    QVERIFY(units->currentItem());
    enter();
    auto* products = find<QListView>(w, "DataList1");
    QCOMPARE(products->model()->rowCount(), 1);
    QCOMPARE(products->model()->index(0, 0).data().toString(), QString("黑色签字笔"));

    // In a query by date Enter in the date box goes on to "立即查询".
    menu(w, "anjinhuoriqi");
    find<QComboBox>(w, "DataCombo1")->setFocus();
    // In the query by date, Enter in the date combo moves on to the run button.
    enter();
    QVERIFY(focusIs("Command8"));

    // The supplier's details are typed box after box; only "保存退出" saves and closes.
    shop.db.exec("INSERT INTO gonghuodanwei(jianming) VALUES ('甲公司')").finish();
    SupplierDialog details({shop.db, shop.session, *shop.folder, shop.prompter}, "甲公司");
    details.show();
    details.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&details));
    find<QLineEdit>(details, "Text2")->setFocus();
    typeInto(QApplication::focusWidget(), "甲贸易有限公司");
    // Enter in the full-name box moves on to Text3 and leaves the dialog open.
    enter();
    QVERIFY(details.isVisible());
    QCOMPARE(QApplication::focusWidget(), find<QWidget>(details, "Text3"));
    auto* banks = find<QListWidget>(details, "List1");
    banks->setFocus();
    banks->setCurrentRow(2);
    // Enter on row 2 of the bank list copies 中国工商银行 into Text6.
    enter();
    QCOMPARE(text(details, "Text6"), QString("中国工商银行"));
    find<QPushButton>(details, "Command1")->setFocus();
    // Enter on Command1 accepts the dialog and stores the full name typed above.
    enter();
    QCOMPARE(details.result(), int(QDialog::Accepted));
    QCOMPARE(shop.db.scalar("SELECT quanming FROM gonghuodanwei WHERE jianming = '甲公司'").toString(),
             QString("甲贸易有限公司"));
}

void JinhuoTest::aDeliveryPaidPartlyByKeys()
{
    TempShop shop;
    shop.signInAdmin();
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                 "VALUES ('03050001', '蓝色圆珠笔', '支', 4, 1.25, 5)")
        .finish();
    // The stock-in default is set to on credit before the window opens, so the paid box starts at
    // 0.00 and the whole amount is owed.
    QVERIFY(SupplierAccount::setStockInDefault(shop.db, shop.session, SupplierAccount::StockInDefault::OnCredit).done);
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* paid = find<QLineEdit>(w, "fukuan");
    // The paid box stays disabled while the document has no lines.
    QVERIFY(!paid->isEnabled());
    // A line by keys: name, unit, quantity, price, supplier, date, "加入进货单".
    const auto addLine = [&](const char* quantity) {
        find<QLineEdit>(w, "Text8")->setFocus();
        // The seven entries follow the focus chain: part of a name, the unit as filled, the
        // quantity, price 2, the supplier, the date as filled, and an Enter on the add button.
        for (const char* typed : {"圆珠", "", quantity, "2", "甲公司", "", ""}) {
            typeInto(QApplication::focusWidget(), QString::fromUtf8(typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    };
    addLine("10");
    QCOMPARE(scratchRows(shop), 1);
    // On credit by the shop's choice: nothing proposed as paid, the whole owed.
    QCOMPARE(paid->text(), QString("0.00"));
    // 10 × 2 = 20.00, all of it owed.
    QCOMPARE(find<QLabel>(w, "Label_qiankuan")->text(), QString("欠款：20.00 元"));

    // Tab reaches the box after the total; F6 pays by WeChat; Enter goes to the commit,
    // Enter again commits.
    find<QLineEdit>(w, "Text2")->setFocus();
    // Tabs from the total until the paid box has focus; the loop also stops if focus is lost.
    while (QApplication::focusWidget() != paid && QApplication::focusWidget())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    paid->selectAll();
    typeInto(paid, "15");
    // 20 - 15 leaves 5.00 owed.
    QCOMPARE(find<QLabel>(w, "Label_qiankuan")->text(), QString("欠款：5.00 元"));
    QTest::keyClick(paid, Qt::Key_F6);
    QCOMPARE(find<QPushButton>(w, "fukuanfangshi")->text(), QString("微信"));
    QTest::keyClick(paid, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), find<QWidget>(w, "Command12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(shop.prompter.texts().join("").contains("入库操作完成"), qPrintable(shop.prompter.texts().join("|")));
    // The commit writes exactly one payment row: 20 due, 15 paid, none in cash, 15 by WeChat, for
    // 甲公司, leaving a debt of 5.
    QSqlQuery q = shop.db.exec("SELECT zhaiyao, yingfu, yifu, xianjin, weixin, gonghuo FROM fukuan");
    QVERIFY(q.next());
    QCOMPARE(QStringList({q.value(0).toString(), Decimal::fromVariant(q.value(1)).toString(),
                          Decimal::fromVariant(q.value(2)).toString(), Decimal::fromVariant(q.value(3)).toString(),
                          Decimal::fromVariant(q.value(4)).toString(), q.value(5).toString()}),
             QStringList({"进货", "20", "15", "0", "15", "甲公司"}));
    QVERIFY(!q.next());
    QCOMPARE(SupplierAccount::debtOf(shop.db, "甲公司"), Decimal::fromInt(5));
    // The next delivery starts from the shop's choice again, in cash.
    QVERIFY(!paid->isEnabled());
    // This second line, 1 × 2 = 2.00, stays uncommitted, which is why the switch to returns must
    // be confirmed.
    addLine("1");
    QCOMPARE(paid->text(), QString("0.00"));
    QCOMPARE(find<QPushButton>(w, "fukuanfangshi")->text(), QString("现金"));

    // A return the supplier pays back: F7 in the settlement box means by Alipay.
    shop.prompter.answers << true; // leave the delivery typed above
    menu(w, "tuihuoluru");
    addLine("1");
    auto* settlement = find<QComboBox>(w, "tuihuojiesuan");
    // A return starts by offsetting the supplier's debt.
    QCOMPARE(settlement->currentText(), QString("冲抵欠款"));
    settlement->setFocus();
    QTest::keyClick(settlement, Qt::Key_F7);
    QCOMPARE(settlement->currentText(), QString("退回现金/其他方式"));
    QCOMPARE(find<QPushButton>(w, "tuikuanfangshi")->text(), QString("支付宝"));
    // Enter in the settlement box goes to the return button, and the next Enter commits the
    // return.
    QTest::keyClick(settlement, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), find<QWidget>(w, "Command9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(shop.prompter.texts().join("").contains("退货操作完成"), qPrintable(shop.prompter.texts().join("|")));
    // The return's payment row holds -2 due, -2 paid and -2 by Alipay for the 1 × 2 returned; the
    // debt stays 5 because the money came back instead of offsetting it.
    QCOMPARE(shop.db.scalar("SELECT zhaiyao || ' ' || yingfu || ' ' || yifu || ' ' || zhifubao FROM fukuan "
                            "ORDER BY id DESC LIMIT 1")
                 .toString(),
             QString("退货 -2 -2 -2"));
    QCOMPARE(SupplierAccount::debtOf(shop.db, "甲公司"), Decimal::fromInt(5));
}

void JinhuoTest::pastedNumbersAreChecked()
{
    TempShop shop;
    shop.signInAdmin();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    const QString letters = "不能输入字符，只能输入数字。";
    // Thousands separators, full-width digits and a decimal comma all count as letters; a quantity
    // with more than six decimals gets its own message.
    const struct
    {
        const char* box;
        const char* pasted;
        QString message; // empty: taken
    } cases[] = {
        {"Text4", "1,000", letters},
        {"Text4", "０.５", letters},
        {"Text4", "0.0000001", "数量最多只能有六位小数，请重新输入。"}, // would be stocked in as 0
        {"Text4", "3", {}},
        {"Text5", "2,5", letters},
        {"Text5", "2.5", {}},
    };
    // Each box is selected and pasted over. A refused paste must leave the earlier text and
    // exactly that message as the last one; an accepted paste must leave last() empty.
    for (const auto& c : cases) {
        shop.prompter.clear();
        auto* box = find<QLineEdit>(w, c.box);
        const QString before = box->text();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        box->selectAll();
        box->paste();
        QCOMPARE(shop.prompter.last(), c.message);
        QCOMPARE(box->text(), c.message.isEmpty() ? QString::fromUtf8(c.pasted) : before);
    }
    // The accepted pastes, 3 × 2.5, fill the amount with 7.50.
    QCOMPARE(text(w, "Text6"), QString("7.50"));
}

void JinhuoTest::listsFollowWhatOtherWindowsStore()
{
    TempShop shop;
    stockTape(shop);
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    type(w, "Text8", "胶带"); // the product list shows the names found by it
    // entries reads the first column of a named list's model, row by row.
    const auto entries = [&](const char* list) {
        QStringList out;
        const QAbstractItemModel* m = find<QAbstractItemView>(w, list)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    };

    // A first-level category added through Categories shows in DataList7 as "20、电器" once the
    // notices arrive.
    QVERIFY(Categories(shop.db, shop.session).addLevel1("20", "电器").done);
    letNoticesArrive();
    QVERIFY(entries("DataList7").contains("20、电器"));

    const qint64 id = shop.db.scalar("SELECT id FROM pinming WHERE bianma = '10010001'").toLongLong();
    // Renaming the tape and changing its unit through PriceEdits: the product list shows the new
    // name in place of the old, the unit list gains 箱, and the name box keeps what was typed.
    QVERIFY(PriceEdits(shop.db, shop.session)
                .save({{id, PriceEdits::Name, "宽胶带"}, {id, PriceEdits::Unit, "箱"}})
                .done);
    letNoticesArrive();
    QVERIFY(entries("DataList1").contains("宽胶带"));
    QVERIFY(!entries("DataList1").contains("胶带"));
    QVERIFY(entries("DataList5").contains("箱"));
    QCOMPARE(find<QLineEdit>(w, "Text8")->text(), QString("胶带"));
}

void JinhuoTest::theSupplierListWaitsWhileItsBoxIsTypedIn()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.signInAdmin();
    // The two suppliers come from the beizhu of past deliveries, and the box lists 乙 before 甲.
    shop.db.exec("INSERT INTO jinhuo(b, pinming, beizhu) VALUES ('000001', '胶带', '甲'), ('000002', '胶带', '乙')")
        .finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* supplier = find<QComboBox>(w, "DataCombo5");
    const auto listed = [&] {
        QStringList out;
        for (int i = 0; i < supplier->count(); ++i)
            out << supplier->itemText(i);
        return out;
    };
    QCOMPARE(listed(), (QStringList{"乙", "甲"}));

    supplier->setFocus();
    QTRY_VERIFY(supplier->hasFocus());
    // While the box has focus with typed text, removing 甲 leaves the list untouched.
    QTest::keyClicks(supplier->lineEdit(), "Bing");
    QVERIFY(Suppliers(shop.db, &shop.session).remove("甲").done);
    letNoticesArrive();
    QCOMPARE(listed(), (QStringList{"乙", "甲"}));
    // Once focus leaves, the list refreshes to 乙 alone and the typed "Bing" is kept.
    find<QLineEdit>(w, "Text8")->setFocus();
    QTRY_COMPARE(listed(), QStringList{"乙"});
    QCOMPARE(supplier->currentText(), QString("Bing"));
}

void JinhuoTest::aScannerFillsTheDelivery()
{
    TempShop shop;
    shop.signInAdmin();
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
    shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、笔')").finish();
    // The product carries barcode 6901234567892, with 10 in stock at 1.5.
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, tiaoma) VALUES "
                 "('03050001', '蓝色圆珠笔', '支', 10, 1.5, 15, '6901234567892')")
        .finish();
    // The last delivery's price is what a scan proposes.
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b) VALUES "
                 "('03050001', '蓝色圆珠笔', '支', 10, 1.6, 16, '甲公司', '2025-06-01', '000001')")
        .finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* code = find<QLineEdit>(w, "Text1");
    const QAbstractItemModel* lines = find<QTableView>(w, "DataGrid1")->model();
    // scan types at full speed and ends with Return, as a scanner does; the typing further down,
    // with 80 ms between keys, counts as a person.
    const auto scan = [&](const char* text) {
        code->setFocus();
        QTest::keyClicks(code, text);
        QTest::keyClick(code, Qt::Key_Return);
    };
    type(w, "DataCombo5", "甲公司");

    // A scan adds a line at once at the last delivery's price of 1.60, clears the code box and
    // keeps focus there for the next scan.
    scan("6901234567892");
    QCOMPARE(shop.prompter.texts(), QStringList());
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(text(w, "Text2"), QString("1.60"));
    QVERIFY(code->hasFocus());
    QCOMPARE(code->text(), QString());
    // The same code again raises the same line to 2: still one line, total 3.20.
    scan("6901234567892");
    QCOMPARE(shop.prompter.texts(), QStringList());
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(text(w, "Text2"), QString("3.20"));

    // A bad check digit is told as such; nothing is offered or added.
    scan("6901234567893");
    // One plain message, not a question, and the prompter's record is cleared after it.
    QCOMPARE(shop.prompter.entries.size(), 1);
    QCOMPARE(shop.prompter.entries[0].kind, RecordingPrompter::Entry::Message);
    QVERIFY(shop.prompter.last().startsWith("没有这个商品编号或条码：6901234567893\n条码校验位不对"));
    shop.prompter.clear();

    // A barcode no product has: the administrator creates the product with it.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("Text2")->text(), QString("96385074"));
        typeInto(dialog->findChild<QLineEdit*>("Text1"), "红色圆珠笔");
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    scan("96385074");
    // The offer to create the product was the only prompt, and the dialog above followed it.
    QCOMPARE(shop.prompter.texts(), QStringList{"没有这个商品编号或条码：96385074\n要用这个条码建立新商品吗？"});
    QCOMPARE(text(w, "Text8"), QString("红色圆珠笔"));
    type(w, "Text10", "0305");
    type(w, "Text7", "支");
    type(w, "Text4", "5");
    type(w, "Text5", "2");
    click(w, "Command11");
    QCOMPARE(lines->rowCount(), 2);
    click(w, "Command12");
    QCOMPARE(shop.prompter.last(), QString("   入库操作完成。 进货单号是：000002   "));
    // Blue pens 10 + 2 = 12, amount 15.00 + 3.20 = 18.20, price 18.20 / 12 ≈ 1.517; the number is
    // 000002 because 000001 already existed.
    QCOMPARE(stockOf(shop, "蓝色圆珠笔"), QString("03050001|12|1.517|18.20"));
    QCOMPARE(shop.db.scalar("SELECT tiaoma FROM pinming WHERE pinming = '红色圆珠笔'").toString(), QString("96385074"));
    // The new product scans at once, on the next delivery.
    type(w, "DataCombo5", "乙公司");
    scan("96385074");
    QCOMPARE(lines->rowCount(), 1);
    // The scan proposes price 2, the price the new product was just stocked in at.
    QCOMPARE(shop.db.scalar("SELECT pinming || ' ' || danjia FROM songhuodantmp").toString(), QString("红色圆珠笔 2"));

    // A code typed by a person chooses the product and waits for its quantity.
    code->setFocus();
    // With 80 ms between keys the code reads as typed by hand: the product is chosen, no line is
    // added, and focus waits in the quantity box.
    for (const char ch : QByteArray("03050001"))
        QTest::keyClick(code, ch, Qt::NoModifier, 80);
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(text(w, "Text8"), QString("蓝色圆珠笔"));
    QCOMPARE(text(w, "Text4"), QString());
    QVERIFY(find<QLineEdit>(w, "Text4")->hasFocus());
    QCOMPARE(lines->rowCount(), 1);
    // The start of a code typed by hand is no barcode to make a product of.
    shop.prompter.clear();
    code->setFocus();
    code->clear();
    // Part of a code typed by hand gets only the not-found message, without the offer to create a
    // product.
    for (const char ch : QByteArray("0305"))
        QTest::keyClick(code, ch, Qt::NoModifier, 80);
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(shop.prompter.entries.size(), 1);
    QCOMPARE(shop.prompter.entries[0].kind, RecordingPrompter::Entry::Message);
    QCOMPARE(shop.prompter.last(), QString("没有这个商品编号或条码：0305"));
}

// A commit's notice reaches the windows once its button has done its work: none reads a
// half-stored delivery, and each window knows whether the delivery was its own.
void JinhuoTest::theNoticeOfACommitComesAfterIt()
{
    TempShop shop;
    stockTape(shop);
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    // What each follower records at the moment a notice reaches it.
    struct Heard
    {
        bool afterTheAction = false;
        bool inAWrite = false;
        double stock = 0;
        ShopChange::Origin origin;
    };
    bool returned = false;
    QList<Heard> heardHere, heardThere;
    // follow attaches a stock-change follower to one window; window is captured by value, so each
    // records the origin as its own window sees it.
    const auto follow = [&](QWidget* window, QList<Heard>& heard) {
        new ChangeFollower(window, shop.db.changes(), ShopChange::Stock, [&, window](const ShopChange& c) {
            heard << Heard{returned, shop.db.inTransaction(),
                           shop.db.scalar("SELECT shuliang FROM pinming WHERE bianma = '10010001'").toDouble(),
                           c.originFor(window)};
        });
    };
    follow(&w, heardHere);
    follow(&other, heardThere);

    type(w, "Text8", "胶带");
    type(w, "Text4", "3");
    type(w, "Text5", "1");
    type(w, "DataCombo5", "甲公司");
    click(w, "Command11");
    click(w, "Command12");
    QVERIFY2(shop.prompter.last().contains("入库操作完成"), qPrintable(shop.prompter.texts().join('|')));
    // The click has already returned, yet neither follower has heard anything; returned is set
    // only now, so afterTheAction proves the notice came later.
    QVERIFY(heardHere.isEmpty() && heardThere.isEmpty());
    returned = true;
    letNoticesArrive();
    QCOMPARE(heardHere.size(), 1);
    QCOMPARE(heardThere.size(), 1);
    for (const Heard& h : {heardHere[0], heardThere[0]}) {
        QVERIFY(h.afterTheAction);
        QVERIFY(!h.inAWrite);
        // Both read 5 + 3 = 8 rolls, outside any transaction.
        QCOMPARE(h.stock, 8.0);
    }
    QCOMPARE(heardHere[0].origin, ShopChange::Origin::ThisWindow);
    QCOMPARE(heardThere[0].origin, ShopChange::Origin::OtherWindow);

    // Another window's action is that window's own, not the purchasing window's.
    const qint64 id = shop.db.scalar("SELECT id FROM pinming WHERE bianma = '10010001'").toLongLong();
    {
        // While this object lives, writes count as the other window's, so the two origins swap.
        const ActionOrigin origin(shop.db, &other);
        QVERIFY(PriceEdits(shop.db, shop.session).save({{id, PriceEdits::PurchasePrice, "2"}}).done);
    }
    letNoticesArrive();
    QCOMPARE(heardHere.size(), 2);
    QCOMPARE(heardHere[1].origin, ShopChange::Origin::OtherWindow);
    QCOMPARE(heardThere.size(), 2);
    QCOMPARE(heardThere[1].origin, ShopChange::Origin::ThisWindow);
}


void JinhuoTest::aDeliveryByTheBoxWithKeysOnly()
{
    TempShop shop;
    shop.signInAdmin();
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                 "VALUES ('03050001', '螺丝', '个', 0, 0, 0)")
        .finish();
    // A pack named 箱 of 200 pieces, with its own barcode.
    addPack(shop.db, "03050001", "箱", "200", "6901234567892");
    // The last delivery, by the piece at 0.16, is what the box's price follows.
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b) VALUES "
                 "('03050001', '螺丝', '个', 10, 0.16, 1.6, '甲公司', '2025-06-01', '000001')")
        .finish();
    PurchasingWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Types into the focused box and presses Enter; true when the focus went on to `next`.
    auto typeAndGoOn = [&w](const char* typed, const char* next) {
        typeInto(QApplication::focusWidget(), QString::fromUtf8(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* expected = find<QWidget>(w, next);
        return QApplication::focusWidget() == expected || expected->isAncestorOf(QApplication::focusWidget());
    };
    find<QLineEdit>(w, "Text8")->setFocus();
    typeInto(QApplication::focusWidget(), "螺丝");
    // A product with packs gets the box of its units in place of the typed unit.
    auto* units = find<QComboBox>(w, "DataCombo7");
    QVERIFY(units->isVisible());
    QVERIFY(!find<QLineEdit>(w, "Text7")->isVisible());
    QCOMPARE(units->count(), 2);
    QCOMPARE(units->currentText(), QString("个"));
    QVERIFY(typeAndGoOn("", "DataCombo7"));
    // Down picks the box, and its price is proposed as 200 × 0.16 = 32.
    QTest::keyClick(units, Qt::Key_Down);
    QCOMPARE(units->currentText(), QString("箱（200个）"));
    QCOMPARE(text(w, "Text5"), QString("32"));
    QVERIFY(typeAndGoOn("", "Text4"));
    QVERIFY(typeAndGoOn("2", "Text5"));
    QVERIFY(typeAndGoOn("", "DataCombo5"));
    QVERIFY(typeAndGoOn("甲公司", "DataCombo1"));
    QVERIFY(typeAndGoOn("", "Command11"));
    QVERIFY(typeAndGoOn("", "Text8"));
    QCOMPARE(shop.prompter.texts(), QStringList());
    QSqlQuery line = shop.db.exec("SELECT danwei, shuliang, danjia, jine, huansuan FROM songhuodantmp");
    QVERIFY(line.next());
    // The line is stored in boxes: 2 boxes at 32 = 64, with the conversion of 200.
    QCOMPARE(line.value(0).toString() + "|" + Decimal::fromVariant(line.value(1)).toString() + "|" +
                 Decimal::fromVariant(line.value(2)).toString() + "|" + Decimal::fromVariant(line.value(3)).toString() +
                 "|" + Decimal::fromVariant(line.value(4)).toString(),
             QString("箱|2|32|64|200"));
    line.finish();
    // The next line starts with the plain unit box again.
    QVERIFY(!units->isVisible());
    find<QPushButton>(w, "Command12")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(shop.prompter.texts().join("").contains("入库操作完成"), qPrintable(shop.prompter.texts().join("|")));
    // Stock is counted in pieces: 2 × 200 = 400, at 64 / 400 = 0.160.
    QCOMPARE(stockOf(shop, "螺丝"), QString("03050001|400|0.160|64.00"));

    // The box's barcode scanned twice: one line of 2 boxes at the last price of a box.
    find<QComboBox>(w, "DataCombo5")->setEditText("甲公司");
    auto* code = find<QLineEdit>(w, "Text1");
    for (int i = 0; i < 2; ++i) {
        code->setFocus();
        QTest::keyClicks(code, "6901234567892");
        QTest::keyClick(code, Qt::Key_Return);
    }
    // The only message is still the commit's, so neither scan raised one, and the two scans merged
    // into one line of 2 boxes at 32.
    QVERIFY2(shop.prompter.texts().size() == 1, qPrintable(shop.prompter.texts().join("|")));
    QCOMPARE(shop.db.scalar("SELECT danwei || '|' || shuliang || '|' || danjia || '|' || huansuan FROM songhuodantmp")
                 .toString(),
             QString("箱|2|32|200"));
}

QTEST_MAIN(JinhuoTest)
#include "tst_jinhuo.moc"
