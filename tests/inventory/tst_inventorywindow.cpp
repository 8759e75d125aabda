/*
 * Tests the inventory window and its images window end to end against a temporary shop. Queries
 * run by mode with totals, list clicks are checked against the mode, and a query without
 * administrator rights does nothing. Stock limits are validated as typed and saved on exit, when
 * their row is left, or on close. The limits screens keep their own buttons. Other tests cover
 * export to xlsx that then opens the file, the administrator panel, storing and deleting product
 * pictures, lists and grids following changes stored elsewhere, the pack column, and label
 * printing for selected rows. Each test seeds its own shop and reaches the widgets by object name.
 */
#include "Notices.h"
#include "TempShop.h"
#include "XlsxReader.h"

#include "inventory/ui/ImagesWindow.h"
#include "inventory/ui/InventoryWindow.h"
#include "inventory/ui/LabelDialog.h"
#include "inventory/ui/PicturePreview.h"
#include "masterdata/Categories.h"
#include "masterdata/PackEdits.h"
#include "masterdata/PriceEdits.h"
#include "masterdata/ProductImages.h"
#include "reports/ui/ExportSaver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QClipboard>
#include <QtTest>

namespace {

void seed(TempShop& shop)
{
    const Database& db = shop.db;
    db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('01', '01、五金'), ('12', '12、工具')").finish();
    db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('01', '02、螺丝螺母'), ('01', '03、垫片')").finish();
    const char* rows[][5] = {
        {"01020001", "螺丝 M6", "10", "1", "10"},  {"01020002", "螺母", "-3", "2", "-6"},
        {"01030001", "垫片", "5", "0.5", "2.5"},    {"10010001", "扳手", "2", "15", "30"},
        {"12010001", "钳子,大号", "1", "20.125", "20.13"},
    };
    for (const auto& r : rows)
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES (?, ?, '个', ?, ?, ?)",
                {r[0], QString::fromUtf8(r[1]), r[2], r[3], r[4]})
            .finish();
    db.exec("INSERT INTO jinhuo(pinming, danjia, beizhu, shijian) VALUES ('螺丝 M6', 2, '甲公司', '2025-01-01'), "
            "('螺丝 M6', 2.5, '乙公司', '2025-02-01')")
        .finish();
}

QAction* menuItem(QMainWindow& w, const QString& text)
{
    // Looks through the menu bar's child actions first, then every menu's actions, and returns
    // null when no text matches.
    for (QAction* a : w.menuBar()->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    for (QMenu* m : w.findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->text() == text)
                return a;
    return nullptr;
}

// Clicks the entry of a list the way a user does.
bool clickEntry(QListView* view, const QString& text)
{
    QAbstractItemModel* m = view->model();
    // Fetches every row first, so an entry beyond a lazily filled model's first batch can still be
    // clicked.
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, 0);
        if (i.data().toString() == text) {
            // Scrolling first puts the entry's visual rect inside the viewport, where the click is
            // sent.
            view->scrollTo(i);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
            return true;
        }
    }
    return false;
}

QString limitsOf(const Database& db, const QString& code)
{
    QSqlQuery q = db.exec("SELECT shangxian, xiaxian FROM pinming WHERE bianma = ?", {code});
    q.next();
    // Returns "upper|lower". A NULL limit reads as empty, so "|" means neither limit is set.
    return q.value(0).toString() + "|" + q.value(1).toString();
}

} // namespace

class InventoryWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, clearing the export hooks so only the export test's stubs are ever
    // active.
    void init() { ExportSaver::setHooks({}, {}); }
    void queriesByModeWithTheirTotals();
    void listClicksFollowTheMode();
    void operatorQueryDoesNothing();
    void limitsAreEditedAndSavedOnExit();
    void aLimitIsStoredWhenItsRowIsLeft();
    void theModeButtonsStayOnTheLimitsScreen();
    void closingWithUnsavedLimitsAsks();
    void exportWritesTheListedRowsAndOpensTheFile();
    void administratorMenuOpensThePanel();
    void imagesWindowStoresAndDeletesAPicture();
    void categoryListsFollowWhatIsStoredElsewhere();
    void gridsFollowStockChangedElsewhere();
    void labelsForTheSelectedRows();
    void thePackColumnComesWithTheFirstPack();
};

void InventoryWindowTest::queriesByModeWithTheirTotals()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QCOMPARE(w.objectName(), QString("kucunguanli"));
    QCOMPARE(w.windowTitle(), QString("库存管理"));
    auto* title = w.findChild<QLabel*>("Label1");
    auto* condition = w.findChild<QLineEdit*>("Text1");
    auto* total = w.findChild<QLineEdit*>("Text2");
    auto* grid = w.findChild<QTableView*>("DataGrid1");
    auto* query = w.findChild<QPushButton*>("Command1");
    QCOMPARE(title->text(), QString("库存管理"));
    // Before a mode is chosen, the condition box shows its prompt and only the stock grid is
    // shown.
    QCOMPARE(condition->text(), QString("请选择查询备条件"));
    QVERIFY(grid->isVisible());
    QVERIFY(!w.findChild<QTableView*>("DataGrid2")->isVisible());
    QVERIFY(!w.findChild<QPushButton*>("Command2")->isVisible());

    query->click();
    QCOMPARE(shop.prompter.last(), QString("请选择好查询条件后再按此按钮"));

    menuItem(w, "全库查询")->trigger();
    QCOMPARE(title->text(), QString("按全库查询"));
    QCOMPARE(w.findChild<QLabel*>("Label14")->text(), QString("按全库查询"));
    query->click();
    QCOMPARE(condition->text(), QString("全部库存商品"));
    QCOMPARE(total->text(), QString("56.63"));
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("01020001"));
    // Row 4 is 钳子,大号: the price shows three decimals, 20.125, and the amount two, 20.13.
    QCOMPARE(grid->model()->index(4, 2).data().toString(), QString("20.125"));
    QCOMPARE(grid->model()->index(4, 5).data().toString(), QString("20.13"));

    w.findChild<QPushButton*>("Command_erji")->click();
    QCOMPARE(condition->text(), QString("请选择二级分类"));
    // Choosing the first-level entry puts its code "01" into Text9, and the second-level list then
    // offers that category's entries.
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList7"), "01、五金"));
    QCOMPARE(w.findChild<QLineEdit*>("Text9")->text(), QString("01"));
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList2"), "02、螺丝螺母"));
    QCOMPARE(condition->text(), QString("02、螺丝螺母"));
    query->click();
    QCOMPARE(grid->model()->rowCount(), 2);
    // The two 0102 products sum to 10 - 6 = 4.00.
    QCOMPARE(total->text(), QString("4.00"));

    menuItem(w, "按供货单位查询")->trigger();
    auto* supplier = w.findChild<QComboBox*>("DataCombo1");
    supplier->setCurrentIndex(supplier->findText("甲公司"));
    query->click();
    QCOMPARE(grid->model()->rowCount(), 1);
    // 甲公司 supplied only 螺丝 M6, but the price is the latest purchase from anyone, 乙公司's 2.5, so the
    // total is 10 × 2.5 = 25.00.
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("2.500"));
    QCOMPARE(total->text(), QString("25.00"));

    menuItem(w, "按商品编号查询")->trigger();
    // In code mode the code typed into the condition box is the condition.
    condition->setText("10010001");
    query->click();
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(total->text(), QString("30.00"));
}

void InventoryWindowTest::listClicksFollowTheMode()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    QVERIFY(shop.addPicture("垫片", {20, 20}, Qt::blue));
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    auto* condition = w.findChild<QLineEdit*>("Text1");
    auto* products = w.findChild<QListView*>("DataList1");

    w.findChild<QPushButton*>("Command_yiji")->click();
    // In first-level mode a product click is refused, and the condition keeps its prompt.
    QVERIFY(clickEntry(products, "螺母"));
    QCOMPARE(shop.prompter.last(), QString("当前状态是按一级分类查询！只能点选“一级分类”"));
    QCOMPARE(condition->text(), QString("请选择一级分类"));

    menuItem(w, "全库查询")->trigger();
    // In whole-store mode a category click is refused, yet it still sets the whole-store condition
    // text.
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList7"), "12、工具"));
    QCOMPARE(shop.prompter.last(), QString("当前状态是显示所有库存商品！只需点“立即查询”"));
    QCOMPARE(condition->text(), QString("显示所有库存商品询"));

    // That click also filtered the products by its code, as a category click does.
    QCOMPARE(w.findChild<QLineEdit*>("Text9")->text(), QString("12"));
    w.findChild<QLineEdit*>("Text9")->setText("1");
    w.findChild<QPushButton*>("Command_pinming")->click();
    QVERIFY(clickEntry(products, "垫片"));
    QCOMPARE(condition->text(), QString("垫片"));
    // A product with a stored picture shows it in the preview as soon as it is picked.
    QVERIFY(!w.findChild<PicturePreview*>("Image5")->file().isEmpty());
    w.findChild<QPushButton*>("Command1")->click();
    // 垫片's value is 5 × 0.5 = 2.50.
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("2.50"));

    // Name search and "刷新".
    w.findChild<QLineEdit*>("Text3")->setText("螺");
    // Part of a name filters the product list to the two names containing it.
    QCOMPARE(products->model()->rowCount(), 2);
    // From the keyboard: Enter after part of a name, or of a code, goes on to the products
    // found, where Enter chooses one.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (const char* box : {"Text3", "Text9"}) {
        auto* typed = w.findChild<QLineEdit*>(box);
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), products);
    }
    const QString first = products->model()->index(0, 0).data().toString();
    QTest::keyClick(products, Qt::Key_Return);
    // Enter on the list makes its current entry, the first here, the condition.
    QCOMPARE(condition->text(), first);
    QTest::mouseClick(w.findChild<QLabel*>("Label23"), Qt::LeftButton);
    // The label click brings back all five products.
    QCOMPARE(products->model()->rowCount(), 5);
}

void InventoryWindowTest::operatorQueryDoesNothing()
{
    TempShop shop;
    seed(shop);
    // A user key but no signInAdmin: the query lists nothing and shows no prompt.
    shop.session.CurrentUser = "op";
    shop.session.CurrentUserKey = "op80hash";
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    menuItem(w, "全库查询")->trigger();
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(w.findChild<QTableView*>("DataGrid1")->model()->rowCount(), 0);
    QVERIFY(shop.prompter.entries.isEmpty());
    // The limits menus do nothing either.
    menuItem(w, "显示库存大于上限的商品")->trigger();
    // The limits menu still changes the mode read back here, but the limits grid stays hidden.
    QCOMPARE(w.mode(), 3);
    QVERIFY(!w.findChild<QTableView*>("DataGrid2")->isVisible());
}

void InventoryWindowTest::limitsAreEditedAndSavedOnExit()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    // Created on the heap with WA_DeleteOnClose, so the QPointer can show that the window deletes
    // itself after the save button.
    auto* w = new InventoryWindow({shop.db, shop.session, *shop.folder, shop.prompter});
    QPointer<InventoryWindow> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    menuItem(*w, "按商品名称查找设置")->trigger();
    QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("库存数量告警设置"));
    QCOMPARE(w->findChild<QLineEdit*>("Text1")->text(), QString("请选商品名称"));
    auto* limits = w->findChild<QTableView*>("DataGrid2");
    QVERIFY(limits->isVisible());
    // On the limits screen the query button, the export button and the total are hidden, and the
    // save button Command2 is shown.
    QVERIFY(!w->findChild<QPushButton*>("Command1")->isVisible());
    QVERIFY(!w->findChild<QPushButton*>("Command_shuchu")->isVisible());
    QVERIFY(!w->findChild<QLineEdit*>("Text2")->isVisible());
    QVERIFY(w->findChild<QPushButton*>("Command2")->isVisible());

    QVERIFY(clickEntry(w->findChild<QListView*>("DataList1"), "螺母"));
    QCOMPARE(limits->model()->rowCount(), 1);
    // Type into the lower limit cell as a user does, then move on with Enter.
    const QModelIndex lower = limits->model()->index(0, 5);
    limits->setCurrentIndex(lower);
    limits->setFocus();
    QTest::keyClicks(limits, "4");
    auto* editor = limits->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("4"));
    // A limit is a quantity under the desk's rules: a letter or a pasted "1,5" is refused
    // with its message, not dropped without a word.
    QTest::keyClicks(editor, "x");
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    QApplication::clipboard()->setText("1,5");
    editor->selectAll();
    editor->paste();
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    // Both refusals are reported, two prompts in all, and the editor keeps "4".
    QCOMPARE(shop.prompter.texts().size(), 2);
    QCOMPARE(editor->text(), QString("4"));
    QTest::keyClick(editor, Qt::Key_Enter);
    QTRY_COMPARE(lower.data().toString(), QString("4"));

    // Then the first-level category setting: a second product, still one save.
    menuItem(*w, "按商品分类查找设置")->trigger();
    QCOMPARE(w->findChild<QLabel*>("Label14")->text(), QString("可在下面修改库存商品上下限数量告警设置 "));
    QVERIFY(clickEntry(w->findChild<QListView*>("DataList7"), "12、工具"));
    QCOMPARE(limits->model()->rowCount(), 1);
    // setData on column 4 gives 钳子 an upper limit of 3 without opening an editor.
    QVERIFY(limits->model()->setData(limits->model()->index(0, 4), "3"));
    QVERIFY(clickEntry(w->findChild<QListView*>("DataList1"), "钳子,大号"));
    // In category-limits mode a product click is refused.
    QCOMPARE(shop.prompter.last(), QString("当前状态是按商品分类设置上下限！"));
    // Nothing is written yet: edits from both screens wait for Command2.
    QCOMPARE(limitsOf(shop.db, "01020002"), QString("|"));

    w->findChild<QPushButton*>("Command2")->click();
    // One press writes the edits from both screens, then the window closes and deletes itself.
    QCOMPARE(limitsOf(shop.db, "01020002"), QString("|4"));
    QCOMPARE(limitsOf(shop.db, "12010001"), QString("3|"));
    QTRY_VERIFY(alive.isNull());

    // The alert list shows it at once.
    InventoryWindow again({shop.db, shop.session, *shop.folder, shop.prompter});
    again.show();
    menuItem(again, "显示库存小于下限的商品")->trigger();
    // 螺母's stock -3 is below its new lower limit 4, so it is the only row. 钳子, with stock 1, is
    // under its upper limit of 3, so nothing is listed above the limits.
    QCOMPARE(again.findChild<QTableView*>("DataGrid2")->model()->rowCount(), 1);
    QCOMPARE(again.findChild<QLabel*>("Label1")->text(), QString("库存小于下限的商品列表"));
    menuItem(again, "显示库存大于上限的商品")->trigger();
    QCOMPARE(again.findChild<QTableView*>("DataGrid2")->model()->rowCount(), 0);
}

void InventoryWindowTest::aLimitIsStoredWhenItsRowIsLeft()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The captions and keys of the condition row.
    QVERIFY(w.findChildren<QLabel*>().size() > 0);
    bool prefixCaption = false;
    // Looks for the condition row's caption among all the window's labels.
    for (QLabel* l : w.findChildren<QLabel*>())
        prefixCaption |= l->text() == "商品首号：";
    QVERIFY(prefixCaption);
    auto* condition = w.findChild<QLineEdit*>("Text1");
    condition->setFocus();
    // Enter in the condition box moves focus to the query button. Enter there is refused, since no
    // mode is chosen.
    QTest::keyClick(condition, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton*>("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.prompter.last(), QString("请选择好查询条件后再按此按钮"));

    menuItem(w, "按商品分类查找设置")->trigger();
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList7"), "01、五金"));
    auto* limits = w.findChild<QTableView*>("DataGrid2");
    QCOMPARE(limits->model()->rowCount(), 3);
    limits->setFocus();
    limits->setCurrentIndex(limits->model()->index(2, 5)); // 垫片, stock 5
    QTest::keyClicks(limits, "5");
    auto* editor = limits->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Enter);
    // Enter commits to the model only; the database still has no limit.
    QCOMPARE(limitsOf(shop.db, "01030001"), QString("|"));
    QTest::keyClick(limits, Qt::Key_Up); // the row is left
    // Leaving the row stores the lower limit 5, and the cursor moves up to row 1.
    QTRY_COMPARE(limitsOf(shop.db, "01030001"), QString("|5"));
    QCOMPARE(limits->model()->index(2, 5).data().toString(), QString("5"));
    QCOMPARE(limits->currentIndex().row(), 1);

    // The alert list and the desk's warning use it at once.
    menuItem(w, "显示库存小于下限的商品")->trigger();
    // 垫片 is listed with stock 5 equal to its lower limit 5, so stock at the limit counts as below
    // it.
    QCOMPARE(limits->model()->rowCount(), 1);
    QCOMPARE(limits->model()->index(0, 2).data().toString(), QString("垫片"));
}

// "按商品名称查找设置": the "商品名称" button a user presses first keeps the limits grid, a
// product clicked then shows its limits, and the screen says how a limit is changed.
void InventoryWindowTest::theModeButtonsStayOnTheLimitsScreen()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    auto* limits = w.findChild<QTableView*>("DataGrid2");
    auto* hint = w.findChild<QLabel*>("Label_shangxiaxian");
    QVERIFY(!hint->isVisible());
    // Each case enters a limits screen through a menu and presses a mode button. The name button
    // gives LimitsByName and the category buttons LimitsByCategory. Every time, the limits grid,
    // the title and the hint stay in place.
    const struct
    {
        const char* menu;
        const char* button;
        int mode;
    } cases[] = {
        {"按商品名称查找设置", "Command_pinming", StockMode::LimitsByName},
        {"按商品分类查找设置", "Command_pinming", StockMode::LimitsByName},
        {"显示库存小于下限的商品", "Command_pinming", StockMode::LimitsByName},
        {"按商品名称查找设置", "Command_yiji", StockMode::LimitsByCategory},
        {"按商品名称查找设置", "Command_erji", StockMode::LimitsByCategory},
    };
    for (const auto& c : cases) {
        menuItem(w, c.menu)->trigger();
        // The supplier button is hidden on every limits screen.
        QVERIFY(!w.findChild<QPushButton*>("Command_gonghuo")->isVisible());
        w.findChild<QPushButton*>(c.button)->click();
        QCOMPARE(w.mode(), c.mode);
        QVERIFY(limits->isVisible());
        QVERIFY(!w.findChild<QTableView*>("DataGrid1")->isVisible());
        QCOMPARE(w.findChild<QLabel*>("Label1")->text(), QString("库存数量告警设置"));
        QVERIFY(hint->isVisible());
        QVERIFY2(hint->text().contains("“上限”“下限”格里输入新的数量"), qPrintable(hint->text()));
    }
    w.findChild<QPushButton*>("Command_pinming")->click();
    // After the name button, the hint changes to say how to pick a product.
    QVERIFY(hint->text().contains("商品名称列表里点选商品"));
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList1"), "垫片"));
    QCOMPARE(limits->model()->rowCount(), 1);
    QCOMPARE(limits->model()->index(0, 2).data().toString(), QString("垫片"));
    // A product click on this screen is accepted without any prompt.
    QVERIFY(shop.prompter.entries.isEmpty());

    // Out of the limits screens the buttons are the stock query's again.
    menuItem(w, "全库查询")->trigger();
    QVERIFY(!hint->isVisible());
    w.findChild<QPushButton*>("Command_pinming")->click();
    QCOMPARE(w.mode(), StockMode::Product);
}

void InventoryWindowTest::closingWithUnsavedLimitsAsks()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    menuItem(w, "按商品名称查找设置")->trigger();
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList1"), "扳手"));
    auto* model = w.findChild<QTableView*>("DataGrid2")->model();
    // An unsaved upper limit of 8 for 扳手.
    QVERIFY(model->setData(model->index(0, 4), "8"));
    // answers holds the replies to the questions asked. Declining still lets the window close, but
    // stores nothing.
    shop.prompter.answers = {false};
    QVERIFY(w.close());
    // Asserting yesByDefault checks that the close question's default answer is yes.
    QCOMPARE(shop.prompter.entries.last().kind, RecordingPrompter::Entry::Question);
    QVERIFY(shop.prompter.entries.last().yesByDefault); // Enter keeps the typed limits
    QCOMPARE(limitsOf(shop.db, "10010001"), QString("|"));

    w.show();
    // The model kept across hide and show takes a second edit, which is stored on close once the
    // answer is yes.
    QVERIFY(model->setData(model->index(0, 4), "8"));
    shop.prompter.answers = {true};
    QVERIFY(w.close());
    QCOMPARE(limitsOf(shop.db, "10010001"), QString("8|"));
}

void InventoryWindowTest::exportWritesTheListedRowsAndOpensTheFile()
{
    QVERIFY(xlsxReaderAvailable());
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    QVERIFY(shop.addPicture("螺母", {20, 20}, Qt::red));

    QString suggested, opened;
    const QString target = shop.dir.filePath("out/库存.xlsx");
    // Replaces the save-file dialog, which now records the suggested path and returns target, and
    // the file opener, which records the path it opens.
    ExportSaver::setHooks(
        [&](QWidget*, const QString& s) {
            suggested = s;
            return target;
        },
        [&](const QString& p) { opened = p; });
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    // Without a mode the export is refused and no file is opened.
    w.findChild<QPushButton*>("Command_shuchu")->click();
    QCOMPARE(shop.prompter.last(), QString("请选择好查询条件后再按此按钮"));
    QVERIFY(opened.isEmpty());

    menuItem(w, "全库查询")->trigger();
    // This button exports without a query being run first, and it still fills the total. Its file
    // carries 螺母's picture at H7.
    w.findChild<QPushButton*>("Command_shuchutu")->click();
    QCOMPARE(opened, target);
    QVERIFY(QFileInfo(suggested).fileName().startsWith("库存-"));
    QCOMPARE(QFileInfo(suggested).dir().dirName(), QString("导出"));
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("56.63"));
    const XlsxContents x = readXlsx(target);
    QVERIFY2(x.ok, qPrintable(x.error));
    QCOMPARE(x.text("A5"), QString("商品编号"));
    QCOMPARE(x.text("A6"), QString("01020001"));
    // A name containing a comma stays in one cell.
    QCOMPARE(x.text("B10"), QString("钳子,大号"));
    QCOMPARE(x.text("C10"), QString("1"));
    // Five data rows fill rows 6–10, so the total is in A12.
    QCOMPARE(x.text("A12"), QString("合计金额：56.63元"));
    QCOMPARE(x.pictureCells(), QStringList{"H7"});
}

void InventoryWindowTest::administratorMenuOpensThePanel()
{
    TempShop shop;
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QString seen;
    // Scheduled with a zero delay, this runs inside the modal dialog's event loop, records its
    // title and closes it so that trigger returns.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = modal->windowTitle();
            modal->close();
        }
    });
    QAction* admin = w.menuBar()->findChild<QAction*>("guanliyuan");
    QVERIFY(admin);
    QCOMPARE(admin->text(), QString("管理员"));
    admin->trigger();
    QCOMPARE(seen, QString("超级用户管理"));

    bool called = false;
    // Once a panel callback is set, the menu calls it with the window as parent in place of the
    // built-in dialog.
    w.setSuperUserPanel([&](QWidget* parent) { called = parent == &w; });
    admin->trigger();
    QVERIFY(called);
}

void InventoryWindowTest::imagesWindowStoresAndDeletesAPicture()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    QTemporaryDir pictures;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString source = pictures.filePath("photo.jpg");
    QVERIFY(picture.save(source, "JPG"));

    ImagesWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    // The chooser stub returns the saved JPG, so Command1 picks it without a file dialog.
    w.setFileChooser([&](QWidget*) { return source; });
    w.show();
    QCOMPARE(w.objectName(), QString("tuxiang"));
    QCOMPARE(w.windowTitle(), QString("图像管理"));
    auto* save = w.findChild<QPushButton*>("Command2");
    QCOMPARE(save->text(), QString("保存图像"));
    // Saving with neither a picture nor a product chosen is refused.
    save->click();
    QCOMPARE(shop.prompter.last(), QString("必须选择‘商品图像’ 和 ‘商品名称及规格’"));

    QVERIFY(clickEntry(w.findChild<QListView*>("DataList7"), "01、五金"));
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList1"), "螺丝 M6"));
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("螺丝 M6"));
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(w.findChild<QLineEdit*>("Text1")->text(), source);
    QCOMPARE(w.findChild<PicturePreview*>("Image1")->file(), source);
    save->click();
    QCOMPARE(shop.prompter.last(), QString("螺丝 M6   的图像已成功录入！"));
    const QString stored = ProductImages::pathFor(shop.folder->imageDir(), "螺丝 M6");
    QVERIFY(QFileInfo::exists(stored));
    // After a save, the product name box is cleared.
    QVERIFY(w.findChild<QLineEdit*>("Text2")->text().isEmpty());

    // Again: the existing picture is only replaced when the user says so.
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList1"), "螺丝 M6"));
    QCOMPARE(w.findChild<PicturePreview*>("Image2")->file(), stored);
    w.findChild<QPushButton*>("Command1")->click();
    // The product already has a picture, so saving asks first; the answer is no.
    shop.prompter.answers = {false};
    save->click();
    QCOMPARE(shop.prompter.entries.last().kind, RecordingPrompter::Entry::Question);

    // The first delete is declined and the file stays. The second deletes it, and the third
    // reports that there is nothing to delete.
    shop.prompter.answers = {false};
    w.findChild<QPushButton*>("Command5")->click();
    QCOMPARE(shop.prompter.last(), QString("你确实要删除  螺丝 M6  的图像吗?  "));
    QVERIFY(QFileInfo::exists(stored));
    w.findChild<QPushButton*>("Command5")->click();
    QCOMPARE(shop.prompter.last(), QString("螺丝 M6   的图像已成功删除！"));
    QVERIFY(!QFileInfo::exists(stored));
    w.findChild<QPushButton*>("Command5")->click();
    QCOMPARE(shop.prompter.last(), QString("没有要删除的  螺丝 M6  的商品图像！"));

    // Command3 clears the chosen file path.
    w.findChild<QPushButton*>("Command3")->click();
    QVERIFY(w.findChild<QLineEdit*>("Text1")->text().isEmpty());
}

void InventoryWindowTest::categoryListsFollowWhatIsStoredElsewhere()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    auto* level1 = w.findChild<QListView*>("DataList7");
    auto* level2 = w.findChild<QListView*>("DataList2");
    QVERIFY(clickEntry(level1, "01、五金"));
    const auto entries = [](QListView* v) {
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, 0).data().toString();
        return out;
    };

    // Shown: at once, the chosen first-level category still chosen.
    QVERIFY(Categories(shop.db, shop.session).addLevel2("01", "钉子").done);
    letNoticesArrive();
    QVERIFY(entries(level2).contains("04、钉子"));
    QCOMPARE(level1->currentIndex().data().toString(), QString("01、五金"));

    // Hidden: when shown again.
    w.hide();
    // While the window is hidden the notice is only applied when it is shown again, and the
    // first-level choice survives the reload.
    QVERIFY(Categories(shop.db, shop.session).addLevel1("30", "电器").done);
    letNoticesArrive();
    w.show();
    QVERIFY(entries(level1).contains("30、电器"));
    QCOMPARE(level1->currentIndex().data().toString(), QString("01、五金"));
}


void InventoryWindowTest::gridsFollowStockChangedElsewhere()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    const auto idOf = [&](const char* code) {
        return shop.db.scalar("SELECT id FROM pinming WHERE bianma = ?", {QString(code)}).toLongLong();
    };
    const auto edit = [&](const PriceEdits::CellEdit& e) {
        QVERIFY(PriceEdits(shop.db, shop.session).save({e}).done);
        letNoticesArrive();
    };
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = w.findChild<QTableView*>("DataGrid1");
    auto* total = w.findChild<QLineEdit*>("Text2");
    auto* condition = w.findChild<QLineEdit*>("Text1");
    menuItem(w, "全库查询")->trigger();
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(total->text(), QString("56.63"));
    // The current row and the typed text are set here to check that both survive the refresh.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    // Text typed after the query is not a condition until it is run.
    condition->setText("螺");

    // A new purchase price sets the stock value: the listing and its total follow.
    edit({idOf("01020001"), PriceEdits::PurchasePrice, "2"});
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("2.000"));
    QCOMPARE(total->text(), QString("66.63"));
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(condition->text(), QString("螺"));

    // Hidden, it is read again when it shows.
    w.hide();
    // 垫片's cost goes from 0.5 to 1, adding 5 × 0.5 = 2.5 for 69.13, read when the window is shown.
    edit({idOf("01030001"), PriceEdits::PurchasePrice, "1"});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(total->text(), QString("69.13"));

    // The limits grid waits while a cell is typed in, and keeps what was typed.
    menuItem(w, "按商品分类查找设置")->trigger();
    QVERIFY(clickEntry(w.findChild<QListView*>("DataList7"), "01、五金"));
    auto* limits = w.findChild<QTableView*>("DataGrid2");
    QCOMPARE(limits->model()->rowCount(), 3);
    limits->setCurrentIndex(limits->model()->index(1, 5));
    limits->setFocus();
    QTest::keyClicks(limits, "4");
    QPointer<QLineEdit> editor = limits->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The rename arrives while the lower-limit cell is open. The editor survives with "4", and the
    // grid keeps the old name until Enter commits. It then shows 螺丝 M8 and still holds 4 in row 1.
    edit({idOf("01020001"), PriceEdits::Name, "螺丝 M8"});
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("4"));
    QCOMPARE(limits->model()->index(0, 2).data().toString(), QString("螺丝 M6"));
    QTest::keyClick(editor, Qt::Key_Enter);
    QTRY_COMPARE(limits->model()->index(0, 2).data().toString(), QString("螺丝 M8"));
    QCOMPARE(limits->model()->index(1, 5).data().toString(), QString("4"));
}

void InventoryWindowTest::thePackColumnComesWithTheFirstPack()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = w.findChild<QTableView*>("DataGrid1");
    menuItem(w, "全库查询")->trigger();
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(grid->model()->columnCount(), 7); // a shop without packs lists as it did

    const qint64 screw = shop.db.scalar("SELECT id FROM pinming WHERE bianma = '01020001'").toLongLong();
    // The first pack saved adds an eighth column to the open listing. 10 in boxes of 8 shows "1箱
    // 2个", and products without a pack stay empty.
    QVERIFY(PackEdits(shop.db, shop.session).save(screw, {{0, "箱", "8", {}, {}, {}}}).done);
    letNoticesArrive();
    QTRY_COMPARE(grid->model()->columnCount(), 8);
    QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QString("折合包装"));
    QCOMPARE(grid->model()->index(0, 7).data().toString(), QString("1箱 2个"));
    QCOMPARE(grid->model()->index(1, 7).data().toString(), QString());
    // The name column is still wider than 100 after the new column is added.
    QVERIFY(grid->columnWidth(1) > 100); // the name keeps its room
}

void InventoryWindowTest::labelsForTheSelectedRows()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    // Gives 垫片 a sale price and a barcode for the label text.
    shop.db.exec("UPDATE pinming SET xiaoshoujia = 3.8, tiaoma = '6901234567892' WHERE bianma = '01030001'").finish();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    auto* labels = w.findChild<QPushButton*>("Command_biaoqian");
    QCOMPARE(labels->text(), QString("打印标签"));
    menuItem(w, "全库查询")->trigger();
    w.findChild<QPushButton*>("Command1")->click();
    // With no row selected the button only prompts, and no dialog is created.
    labels->click();
    QCOMPARE(shop.prompter.last(), QString("请先在列表里选中要打印标签的商品。"));
    QVERIFY(!w.findChild<LabelDialog*>());

    // Rows 螺丝 M6 and 垫片, picked with Ctrl as a user does.
    auto* grid = w.findChild<QTableView*>("DataGrid1");
    const auto rowCentre = [&](int row) { return grid->visualRect(grid->model()->index(row, 1)).center(); };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(0));
    // The Ctrl-click adds row 2 to row 0's selection, and the dialog lists both in grid order.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
    labels->click();
    auto* dialog = w.findChild<LabelDialog*>("biaoqian");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("打印标签"));
    QVERIFY(dialog->isVisible());
    auto* rows = dialog->findChild<QTableWidget*>("DataGrid_biaoqian");
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->item(0, 1)->text(), QString("螺丝 M6"));
    QCOMPARE(rows->item(1, 1)->text(), QString("垫片"));
    QCOMPARE(rows->item(1, 4)->text(), QString("6901234567892"));
    auto* count = qobject_cast<QSpinBox*>(rows->cellWidget(0, 5));
    QCOMPARE(count->value(), 1);
    count->setValue(3);
    auto* format = dialog->findChild<QComboBox*>("Combo_geshi");
    format->setCurrentIndex(format->findText("标签打印机 50×30毫米"));
    // Counts of 3 and 1 make 4 labels; in this format they take 4 pages.
    QCOMPARE(dialog->findChild<QLabel*>("Label_heji")->text(), QString("共4张标签，4页"));

    struct Printed
    {
        int calls = 0;
        PaperFormat paper;
        RecordingCanvas canvas;
    } printed;
    // The callback counts calls, records the paper and renders the pages into a recording canvas
    // instead of a printer.
    LabelDialog::ScopedOutput output([&](const PrintLayout& layout, const PaperFormat& paper, int pages, const QString&) {
        ++printed.calls;
        printed.paper = paper;
        return printCopies(printed.canvas, pages, layout);
    });
    QTest::mouseClick(dialog->findChild<QPushButton*>("Command_dayin"), Qt::LeftButton);
    QCOMPARE(printed.calls, 1);
    QCOMPARE(printed.paper.sizeMm, QSizeF(50, 30));
    QStringList names;
    for (const PrintJob& job : printed.canvas.jobs())
        for (const PrintOp& op : job.texts)
            if (op.text == "螺丝 M6" || op.text == "垫片")
                names << op.text;
    // Each label prints its name once: three of 螺丝 M6 and one of 垫片.
    QCOMPARE(names, QStringList({"螺丝 M6", "螺丝 M6", "螺丝 M6", "垫片"}));
    QVERIFY(printed.canvas.findText("￥3.80"));
    // Part of the barcode's digits appears in the printed text.
    QVERIFY(printed.canvas.findText("901234"));

    // Nothing to print says so and prints nothing.
    count->setValue(0);
    qobject_cast<QSpinBox*>(rows->cellWidget(1, 5))->setValue(0);
    QTest::mouseClick(dialog->findChild<QPushButton*>("Command_dayin"), Qt::LeftButton);
    // With every count at zero, printing is refused with a prompt and the output is not called
    // again.
    QCOMPARE(printed.calls, 1);
    QCOMPARE(shop.prompter.last(), QString("没有要打印的标签，请填写张数。"));
}

QTEST_MAIN(InventoryWindowTest)
#include "tst_inventorywindow.moc"
