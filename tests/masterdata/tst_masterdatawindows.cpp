/*
 * Drives the master-data windows through Qt Test as a user would, finding widgets by objectName
 * and then checking both the widgets and the database. Each test builds a TempShop and gets its
 * AppContext from context(), which signs in as administrator first. shop.prompter records every
 * message and hands out queued answers to questions; the tests read refusals and confirmations
 * from it. Several tests keep windows open side by side, store through the classes without UI, and
 * call letNoticesArrive so that the windows can refresh before they are checked.
 */
#include "Notices.h"
#include "Controls.h"
#include "TempShop.h"

#include "masterdata/Categories.h"
#include "masterdata/CustomerDetails.h"
#include "masterdata/PriceEdits.h"
#include "masterdata/SearchKeywords.h"
#include "masterdata/ui/CategoryWindow.h"
#include "masterdata/ui/CustomerDetailsWindow.h"
#include "masterdata/ui/CustomerFinder.h"
#include "masterdata/ui/DeleteProductsWindow.h"
#include "masterdata/ui/KeywordEditor.h"
#include "masterdata/ui/ListImportWindow.h"
#include "masterdata/ui/MasterForms.h"
#include "masterdata/ui/MasterDataLinks.h"
#include "widgets/ClickLabel.h"
#include "inventory/StockListModel.h"
#include "inventory/ui/InventoryWindow.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "returns/ui/SalesReturnWindow.h"
#include "salesdesk/ui/MainWindow.h"
#include "masterdata/ui/PriceEditorWindow.h"
#include "masterdata/ui/RecodeWindow.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/SalesDraft.h"
#include "DeskLines.h"

#include <QAction>
#include <QCheckBox>
#include <QTableWidget>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The master-data windows as a user drives them.
class MasterDataWindowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void categoriesByKeyboard();
    void priceGridRefusesPastedTextAndSaves();
    void purchaseGridRefusesTakenNameAndAsksBeforeDropping();
    void priceGridEditsBarcodes();
    void recodeByWindow();
    void deletionAsksWithCountAndNoKeepsAll();
    void keywordEditorByKeyboard();
    void customerFinderFillsTheChoice();
    void customerDetailsSaveAndDelete();
    void customerDetailsOpenedAgainComesToTheFront();
    void pickingWindowsOpenTheEditors();
    void priceEditorFromTheDeskForAdministratorsOnly();
    void openWindowsShowWhatOthersStore();
    void listImportPreviewsMatchesAndImports();
    void listImportFromTheToolsMenuForAdministratorsOnly();
    void anImportThatUpdatesLeavesTheShopWorking();
    void listImportWithOneCategoryColumn();

private:
    // Tests that need a user without administrator rights call signInAdmin(false) on the shop
    // afterwards, and expect refusals from windows already built with this context.
    static AppContext context(TempShop& shop)
    {
        shop.signInAdmin();
        return contextOf(shop);
    }
    // The import window, shown, with a .csv of `bytes` chosen.
    static std::unique_ptr<ListImportWindow> importing(TempShop& shop, const AppContext& ctx, const QByteArray& bytes)
    {
        // A failed or short write stops the whole run, since a partial file would give a
        // misleading preview.
        QFile csv(shop.dir.filePath("清单.csv"));
        if (!csv.open(QIODevice::WriteOnly) || csv.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(csv.fileName()));
        csv.close();
        auto w = std::make_unique<ListImportWindow>(ctx);
        w->show();
        // The file is loaded after show(), so the preview is filled in a visible window.
        w->loadFile(csv.fileName());
        return w;
    }
    static void clickRow(QListView* view, int row)
    {
        // The current index is set before the click, so handlers that read the current index and
        // handlers that read the clicked index both see this row.
        const QModelIndex i = view->model()->index(row, 0);
        view->setCurrentIndex(i);
        // The click lands at the centre of the row's rectangle on the viewport, where a mouse
        // would press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
    }
};

void MasterDataWindowsTest::categoriesByKeyboard()
{
    TempShop shop;
    CategoryWindow w(context(shop));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.windowTitle(), QString("商品分类"));
    auto* code = w.findChild<QLineEdit*>("Text3");
    auto* name = w.findChild<QLineEdit*>("Text4");
    // 10 already exists, so the next free level-1 code is offered, and after 11 is stored it moves
    // on to 12.
    QCOMPARE(code->text(), QString("11")); // the built-in 10 exists
    // From the list, Tab passes the grids on its way to the boxes.
    w.findChild<QListView*>("DataList1")->setFocus();
    // At most four Tabs: a wrong tab order fails at the check below instead of looping.
    for (int i = 0; i < 4 && !name->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(name->hasFocus());
    name->insert("文具");
    // The first Return only moves focus to the store button; the second one presses it.
    QTest::keyClick(name, Qt::Key_Return); // moves on to the button
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.db.scalar("SELECT shangpinfenlei FROM spfl WHERE shouhao = '11'").toString(), QString("11、文具"));
    QCOMPARE(code->text(), QString("12"));

    auto* list = w.findChild<QListView*>("DataList1");
    // Row 0 is the built-in 10, so row 1 is the 11 just stored.
    clickRow(list, 1);
    QCOMPARE(w.findChild<QLineEdit*>("Text1")->text(), QString("11"));
    w.findChild<QLineEdit*>("Text2")->insert("钢笔");
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    // The first level-2 entry under 11 is numbered 01.
    QCOMPARE(shop.db.scalar("SELECT erjifenlei FROM spfl2 WHERE yijihao = '11'").toString(), QString("01、钢笔"));
    auto* grid2 = w.findChild<QTableView*>("DataGrid2");
    QCOMPARE(grid2->model()->rowCount(), 1);
    // Storing both entries showed no message.
    QVERIFY(shop.prompter.texts().isEmpty());

    // Deleting it: a click on its row gives the entry.
    clickRow(list, 1);
    const QModelIndex row = grid2->model()->index(0, 1);
    // The click goes to column 1 of the grid's only row and fills Text2 with that entry, which
    // Command3 then deletes.
    QTest::mouseClick(grid2->viewport(), Qt::LeftButton, {}, grid2->visualRect(row).center());
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("01、钢笔"));
    QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM spfl2 WHERE yijihao = '11'").toInt(), 0);
    QCOMPARE(grid2->model()->rowCount(), 0);
}

void MasterDataWindowsTest::priceGridRefusesPastedTextAndSaves()
{
    TempShop shop;
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('12', '12、文具')").finish();
    // One product with sale price 3 and by5 2.5, to be edited through the grid.
    shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang, jinhuojia, jine, xiaoshoujia, by5) "
                 "VALUES ('12010001', '钢笔', 10, 1.5, 15, 3, 2.5)")
        .finish();
    PriceEditorWindow w(context(shop), PriceEditorWindow::Kind::SalePrices);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.windowTitle(), QString("修改商品销售价"));
    // Row 1 selects category 12, since row 0 holds the built-in 10, and Text9 shows that prefix.
    clickRow(w.findChild<QListView*>("DataList6"), 1);
    QCOMPARE(w.findChild<QLineEdit*>("Text9")->text(), QString("12"));
    QTableView* grid = w.grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    const QModelIndex price = grid->model()->index(0, PriceEdits::SalePrice);
    grid->setCurrentIndex(price);
    grid->setFocus();

    // A paste of letters is refused with a message, and the cell keeps its 3.
    QApplication::clipboard()->setText("abc");
    QTest::keySequence(grid, QKeySequence::Paste);
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    QCOMPARE(price.data().toString(), QString("3"));

    // The trailing line break of the clipboard is dropped, so 4.2 is taken.
    QApplication::clipboard()->setText("4.2\n");
    QTest::keySequence(grid, QKeySequence::Paste);
    QCOMPARE(price.data().toString(), QString("4.2"));
    // Not stored before "保存退出".
    QCOMPARE(shop.db.scalar("SELECT xiaoshoujia FROM pinming").toString(), QString("3"));

    // Typing: the numeric key rule refuses a letter in the cell editor.
    const QModelIndex wholesale = grid->model()->index(0, PriceEdits::WholesalePrice);
    grid->setCurrentIndex(wholesale);
    grid->edit(wholesale);
    QLineEdit* editor = grid->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    shop.prompter.clear();
    // selectAll makes the typing replace 2.5; the x is refused, and the rest gives 2.8.
    QTest::keyClicks(editor, "x2.8");
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(wholesale.data().toString(), QString("2.8"));

    // Tab leaves the grid for the buttons instead of walking its cells.
    grid->setCurrentIndex(grid->model()->index(0, PriceEdits::Code));
    auto* save = w.findChild<QPushButton*>("Command2");
    for (int i = 0; i < 4 && !save->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(save->hasFocus());
    QTest::keyClick(save, Qt::Key_Return);
    // Saving writes both edited prices and closes the window.
    QCOMPARE(shop.db.scalar("SELECT xiaoshoujia FROM pinming").toString(), QString("4.2"));
    QCOMPARE(shop.db.scalar("SELECT by5 FROM pinming").toString(), QString("2.8"));
    QVERIFY(!w.isVisible());
}

void MasterDataWindowsTest::priceGridEditsBarcodes()
{
    TempShop shop;
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('12', '12、文具')").finish();
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                 "VALUES ('12010001', '钢笔', '支', 10, 1.5, 15, 3), ('12010002', '铅笔', '支', 5, 1, 5, 1)")
        .finish();
    PriceEditorWindow w(context(shop), PriceEditorWindow::Kind::SalePrices);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    clickRow(w.findChild<QListView*>("DataList6"), 1);
    QTableView* grid = w.grid();
    // The barcode column has its heading and is shown in the sale-price kind.
    QCOMPARE(grid->model()->headerData(PriceEdits::Barcode, Qt::Horizontal).toString(), QString("条码"));
    QVERIFY(!grid->isColumnHidden(PriceEdits::Barcode));
    // Each call opens the cell's editor, replaces its text and commits it with Return. The events
    // are then processed and deferred deletions flushed, so the text reaches the model and the
    // next call's findChild finds that call's editor rather than an old one.
    const auto typeInto = [&](int row, const char* text) {
        const QModelIndex cell = grid->model()->index(row, PriceEdits::Barcode);
        grid->setCurrentIndex(cell);
        grid->setFocus();
        grid->edit(cell);
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its text over after the key
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Under the EAN-13 rule, the first twelve digits give 6+0+2+4+6+8 = 26 and 3 × (9+1+3+5+7+9) =
    // 102, 128 in all. The check digit is then (10 − 8) % 10 = 2, so the code ending in 3 is
    // refused.
    typeInto(0, "6901234567893");
    QVERIFY(shop.prompter.last().startsWith("条码校验位不对"));
    // A refused barcode leaves the cell empty.
    QCOMPARE(grid->model()->index(0, PriceEdits::Barcode).data().toString(), QString());
    typeInto(0, "6901234567892");
    QCOMPARE(grid->model()->index(0, PriceEdits::Barcode).data().toString(), QString("6901234567892"));
    // Given to a second row before the save: refused all the same.
    shop.prompter.clear();
    typeInto(1, "6901234567892");
    QCOMPARE(shop.prompter.last(), QString("条码“6901234567892”已经填给了另一个商品，一个条码只能对应一个商品。"));
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QCOMPARE(shop.db.scalar("SELECT tiaoma FROM pinming WHERE bianma = '12010001'").toString(), QString("6901234567892"));
    // The refused second row keeps a NULL tiaoma after the save.
    QVERIFY(shop.db.scalar("SELECT tiaoma FROM pinming WHERE bianma = '12010002'").isNull());
}

void MasterDataWindowsTest::purchaseGridRefusesTakenNameAndAsksBeforeDropping()
{
    TempShop shop;
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                 "VALUES ('12010001', '钢笔', '支', 10, 1.5, 15), ('12010002', '铅笔', '支', 5, 1, 5)")
        .finish();
    PriceEditorWindow w(context(shop), PriceEditorWindow::Kind::PurchasePrices);
    w.show();
    QCOMPARE(w.windowTitle(), QString("修改商品进货价"));
    // The purchase-price kind has no Command1 button.
    QVERIFY(!w.findChild<QPushButton*>("Command1"));
    auto* prefix = w.findChild<QLineEdit*>("Text9");
    // Typing the prefix fills the grid without choosing from the list.
    QTest::keyClicks(prefix, "12");
    QAbstractItemModel* m = w.grid()->model();
    QCOMPARE(m->rowCount(), 2);
    // Sale prices are read-only in this kind.
    QVERIFY(!(m->flags(m->index(0, PriceEdits::SalePrice)) & Qt::ItemIsEditable));
    QCOMPARE(m->index(1, PriceEdits::Name).data().toString(), QString("铅笔")); // by name
    // A name another product already has is refused, and the cell keeps its old name.
    QVERIFY(!m->setData(m->index(1, PriceEdits::Name), "钢笔"));
    QCOMPARE(shop.prompter.last(), QString("已经有名称为“钢笔”的商品，请换另一个名称。"));
    QCOMPARE(m->index(1, PriceEdits::Name).data().toString(), QString("铅笔"));
    // Half a character (a paste from a broken source) is told, and the grid keeps its edits.
    QVERIFY(m->setData(m->index(0, PriceEdits::PurchasePrice), "2"));
    // A lone 0xD800 is not a whole character, so the name is refused, and the earlier
    // purchase-price edit of 2 stays.
    QVERIFY(!m->setData(m->index(1, PriceEdits::Name), QString("铅") + QChar(0xD800)));
    QVERIFY(shop.prompter.last().contains("无法识别的字符"));
    QCOMPARE(m->index(0, PriceEdits::PurchasePrice).data().toString(), QString("2"));

    // The queued No answers the question asked on close; Yes is its default, yet nothing is
    // stored.
    shop.prompter.answers = {false};
    w.close();
    QCOMPARE(shop.prompter.last(), QString("修改的价格还没有保存，是否保存？ 保存请按“是”，不保存请按“否”"));
    QVERIFY(shop.prompter.entries.last().yesByDefault); // Enter keeps the edits
    QCOMPARE(shop.db.scalar("SELECT jinhuojia FROM pinming WHERE pinming = '钢笔'").toString(), QString("1.5"));
}

namespace {

// Seeds categories 11 and 12 with three level-2 entries, and four products each with quantity 4,
// price 2 and amount 8. Category 1102 therefore holds two products worth 16.00.
void addCatalogue(TempShop& shop)
{
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('11', '11、五金'), ('12', '12、文具')").finish();
    shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('11', '01、锤子'), ('11', '02、螺丝'), ('12', '01、笔')")
        .finish();
    for (const char* code : {"11010001", "11020001", "11020002", "12010001"})
        shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang, jinhuojia, jine) VALUES (?, ?, 4, 2, 8)",
                     {code, QString("品") + code})
            .finish();
}

} // namespace

void MasterDataWindowsTest::recodeByWindow()
{
    TempShop shop;
    addCatalogue(shop);
    RecodeWindow w(context(shop));
    w.show();
    QCOMPARE(w.windowTitle(), QString("更改商品编号"));
    auto* code = w.findChild<QLineEdit*>("Text1");
    QTest::keyClicks(code, "11020009");
    // Label3 follows the code as it is typed, showing either the product's name or the not-found
    // message.
    QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QString("没有此编号的商品，请查正。"));
    QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(shop.prompter.last(), QString("没有此编号的商品，请查正。"));
    code->clear();
    QTest::keyClicks(code, "11020002");
    QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QString("品11020002"));
    QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
    // With a known code but no category chosen, the move asks for the category.
    QCOMPARE(shop.prompter.last(), QString("请输入要重新存放的目录。"));
    // Row 2 of the first list is 12 after 10 and 11, and row 0 of the second is 01、笔. 12010001 is
    // taken, so the product gets 12010002.
    clickRow(w.findChild<QListView*>("DataList1"), 2);
    clickRow(w.findChild<QListView*>("DataList2"), 0);
    QCOMPARE(w.findChild<QLabel*>("Label7")->text(), QString("01、笔"));
    QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(w.findChild<QLabel*>("Label5")->text(), QString("商品移动成功。新编号：12010002"));
    QCOMPARE(shop.db.scalar("SELECT bianma FROM pinming WHERE pinming = '品11020002'").toString(), QString("12010002"));
    // The code box is emptied after a successful move.
    QVERIFY(code->text().isEmpty());

    // A long product name wraps: the window keeps its width and its buttons stay in view.
    shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('11020008', ?)",
                 {"不锈钢内六角圆柱头螺钉 M8×40 A2-70 国标 GB70 " + QString(40, QChar(u'长'))})
        .finish();
    QApplication::processEvents();
    // The width is taken before the long name appears, to compare after the label has filled.
    const int width = w.width();
    QTest::keyClicks(code, "1");
    // Typing the first digit of another code clears the message about the last move.
    QVERIFY(w.findChild<QLabel*>("Label5")->text().isEmpty()); // the last move is not this product's
    QTest::keyClicks(code, "1020008");
    QApplication::processEvents();
    QVERIFY(w.findChild<QLabel*>("Label3")->text().startsWith("不锈钢"));
    QCOMPARE(w.width(), width);
}

void MasterDataWindowsTest::deletionAsksWithCountAndNoKeepsAll()
{
    TempShop shop;
    addCatalogue(shop);
    DeleteProductsWindow w(context(shop));
    w.show();
    // Row 1 is category 11, and its three products are listed.
    clickRow(w.findChild<QListView*>("DataList1"), 1);
    QCOMPARE(w.findChild<QLineEdit*>("Text4")->text(), QString("11"));
    QCOMPARE(w.findChild<QListView*>("DataList3")->model()->rowCount(), 3);
    // Choosing 02、螺丝 narrows the list to its two products.
    clickRow(w.findChild<QListView*>("DataList2"), 1);
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("02、螺丝"));
    QCOMPARE(w.findChild<QListView*>("DataList3")->model()->rowCount(), 2);

    // The queued No keeps all four products. With the queue used up, the next question is answered
    // Yes, and both 1102 products go.
    shop.prompter.answers = {false};
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QCOMPARE(shop.prompter.last(), QString("二级分类“02、螺丝”：共 2 个商品，库存金额 16.00 元。\n"
                                           "      是否真的要删除？ 要请按“是”，不要请按“否”     "));
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM pinming").toInt(), 4);
    QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM pinming WHERE bianma LIKE '1102%'").toInt(), 0);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM pinming").toInt(), 2);
    QCOMPARE(w.findChild<QListView*>("DataList3")->model()->rowCount(), 0);

    // A typed name that no product has: said at once, nothing asked.
    shop.prompter.clear();
    // A name no product has gives one message and no question.
    w.findChild<QLineEdit*>("Text3")->setText("没有的商品");
    QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(shop.prompter.texts(), QStringList{"没有商品名称为“没有的商品”的商品，什么也没有删除。"});
}

void MasterDataWindowsTest::keywordEditorByKeyboard()
{
    TempShop shop;
    KeywordEditor w(context(shop));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The spy counts each stored change the editor reports.
    QSignalSpy changed(&w, &KeywordEditor::keywordsChanged);
    auto* box = w.findChild<QComboBox*>("DataCombo5");
    box->setFocus();
    box->lineEdit()->insert("圆珠笔");
    // Return in the box only moves focus to Command10; a second Return presses it.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return); // on to "确认增加"
    QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton*>("Command10"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM guanjian WHERE guanjian = '圆珠笔'").toInt(), 1);
    QCOMPARE(changed.count(), 1);
    // After adding, the box is emptied, keeps the focus and lists the one keyword.
    QVERIFY(box->currentText().isEmpty());
    // Back in the box for the next keyword.
    QVERIFY(box->hasFocus());
    QCOMPARE(box->count(), 1);

    // A duplicate is refused with a message and the box emptied; Command11 then removes the
    // keyword, which is the second change reported.
    box->setEditText("圆珠笔");
    QTest::mouseClick(w.findChild<QPushButton*>("Command10"), Qt::LeftButton);
    QCOMPARE(shop.prompter.last(), QString("     已经有这个商品的类别！  "));
    QVERIFY(box->currentText().isEmpty());
    box->setEditText("圆珠笔");
    QTest::mouseClick(w.findChild<QPushButton*>("Command11"), Qt::LeftButton);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM guanjian").toInt(), 0);
    QCOMPARE(changed.count(), 2);
}

void MasterDataWindowsTest::customerFinderFillsTheChoice()
{
    TempShop shop;
    for (const char* name : {"东方五金店", "西城文具", "东方文具"})
        shop.db.exec("INSERT INTO kehu(kehu) VALUES (?)", {QString(name)}).finish();
    CustomerFinder w(context(shop));
    w.show();
    QCOMPARE(w.windowTitle(), QString("快速查找客户"));
    auto* customers = w.findChild<QListView*>("DataList1");
    QCOMPARE(customers->model()->rowCount(), 3);
    auto* search = w.findChild<QLineEdit*>("Text2");
    search->insert("东方");
    // The filter reacts to textEdited, so the test emits it after typing the text in.
    Q_EMIT search->textEdited(search->text());
    QCOMPARE(customers->model()->rowCount(), 2);

    w.findChild<QLineEdit*>("Text1")->setText("文具");
    // Adding the same keyword twice leaves one entry in the keyword list.
    QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton); // twice: still one
    auto* keywords = w.findChild<QListView*>("DataList2");
    QCOMPARE(keywords->model()->rowCount(), 1);
    // Clicking the keyword filters customers to names containing 文具, with 东方文具 first.
    clickRow(keywords, 0);
    QCOMPARE(customers->model()->rowCount(), 2);
    QCOMPARE(customers->model()->index(0, 0).data().toString(), QString("东方文具"));

    QSignalSpy chosen(&w, &CustomerFinder::customerChosen);
    // Clicking a customer reports its name once and hides the finder.
    clickRow(customers, 1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QString("西城文具"));
    QVERIFY(!w.isVisible());
}

void MasterDataWindowsTest::customerDetailsSaveAndDelete()
{
    TempShop shop;
    shop.db.exec("INSERT INTO kehu(kehu, quanming) VALUES ('东方', '东方五金')").finish();
    CustomerDetailsWindow w(context(shop), "东方");
    w.show();
    QCOMPARE(w.windowTitle(), QString("客户详细信息"));
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("东方五金"));
    auto* banks = w.findChild<QListWidget*>("List1");
    // A click on item 3 fills Text6; then Up and Return pick item 2 from the keyboard.
    QTest::mouseClick(banks->viewport(), Qt::LeftButton, {}, banks->visualItemRect(banks->item(3)).center());
    QCOMPARE(w.findChild<QLineEdit*>("Text6")->text(), QString("中国建设银行"));
    // From the keyboard: the arrow keys to a bank, Enter to take it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    banks->setFocus();
    QTest::keyClick(banks, Qt::Key_Up);
    QTest::keyClick(banks, Qt::Key_Return);
    QCOMPARE(w.findChild<QLineEdit*>("Text6")->text(), QString("中国工商银行"));
    w.findChild<QLineEdit*>("Text4")->setText("王经理");
    // The label takes its recipient from Text4 and its unit from the full name in Text2.
    QCOMPARE(w.label().recipient, QString("王经理"));
    QCOMPARE(w.label().unit, QString("东方五金"));

    QSignalSpy changed(&w, &CustomerDetailsWindow::customersChanged);
    // With No queued, the customer is kept.
    shop.prompter.answers = {false};
    QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(shop.prompter.last(), QString("是否真的要删除客户“东方”？（他的单据和欠款记录仍然保留）\n要请按“是”，不要请按“否”"));
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 1);

    // Command1 stores the chosen bank, reports one change and hides the window.
    QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QCOMPARE(shop.db.scalar("SELECT yinhang FROM kehu WHERE kehu = '东方'").toString(), QString("中国工商银行"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!w.isVisible());

    CustomerDetailsWindow again(context(shop), "东方");
    again.show();
    // No answer is queued, so the deletion goes ahead and the name box is emptied.
    QTest::mouseClick(again.findChild<QPushButton*>("Command3"), Qt::LeftButton); // answered Yes
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 0);
    QVERIFY(again.findChild<QLineEdit*>("Text1")->text().isEmpty());

    CustomerDetailsWindow unknown(context(shop), "新客户");
    // A name not in kehu opens with only that name filled in.
    QCOMPARE(unknown.findChild<QLineEdit*>("Text1")->text(), QString("新客户"));
}

void MasterDataWindowsTest::customerDetailsOpenedAgainComesToTheFront()
{
    TempShop shop;
    shop.db.exec("INSERT INTO kehu(kehu, quanming) VALUES ('东方', '东方五金'), ('西城', '西城文具')").finish();
    QWidget desk;
    desk.show();
    // A blank after the name in the desk's box is the same customer.
    QPointer<CustomerDetailsWindow> w = CustomerDetailsWindow::showOver(context(shop), "东方 ", &desk);
    QCOMPARE(w->findChild<QLineEdit*>("Text2")->text(), QString("东方五金"));
    w->findChild<QLineEdit*>("Text3")->setText("0571-1234");
    // Asking again for the same customer returns the same window, and after pending deletions it
    // is still shown with the typed phone number.
    QCOMPARE(CustomerDetailsWindow::showOver(context(shop), "东方", &desk), w.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->findChild<QLineEdit*>("Text3")->text(), QString("0571-1234")); // typed, kept
    // Another customer in the box: the same screen shows that one.
    QCOMPARE(CustomerDetailsWindow::showOver(context(shop), "西城", &desk), w.data());
    QVERIFY(w->isVisible());
    QCOMPARE(w->findChild<QLineEdit*>("Text2")->text(), QString("西城文具"));
    QVERIFY(w->findChild<QLineEdit*>("Text3")->text().isEmpty());
    QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // Saving with 西城 shown leaves 东方's full name as it was.
    QCOMPARE(shop.db.scalar("SELECT quanming FROM kehu WHERE kehu = '东方'").toString(), QString("东方五金"));
    delete w.data();
}

namespace {

// Returns the visible top-level widget with that objectName, cast to W. It returns nullptr when
// there is none or the cast fails.
template <class W>
W* shownTopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<W*>(w);
    return nullptr;
}

} // namespace

void MasterDataWindowsTest::pickingWindowsOpenTheEditors()
{
    TempShop shop;
    PurchasingWindow w(context(shop));
    linkMasterData(context(shop), &w, true);
    // Linking twice still leaves one shangpinfenlei action.
    linkMasterData(context(shop), &w, true); // a second opening adds nothing
    const auto actions = w.findChildren<QAction*>("shangpinfenlei");
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first()->text(), QString("商品分类"));
    actions.first()->trigger();
    // Triggering it shows a CategoryWindow named shangpinfenlei.
    QVERIFY(shownTopLevel<CategoryWindow>("shangpinfenlei"));

    // A double-click on Label_sucha opens the keyword editor, named xiaoxiugaixinxi here as
    // xiugaixinxi.
    Q_EMIT w.findChild<ClickLabel*>("Label_sucha")->doubleClicked();
    auto* editor = shownTopLevel<KeywordEditor>("xiugaixinxi");
    QVERIFY(editor);
    // A keyword added there shows in the window's own keyword list.
    editor->findChild<QComboBox*>("DataCombo5")->setEditText("扳手");
    // A keyword added in the editor is listed at once in the purchasing window's DataList6.
    editor->addKeyword();
    QCOMPARE(w.findChild<QListView*>("DataList6")->model()->rowCount(), 1);
    // The other top-level windows are closed before the next part.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &w)
            top->close();

    // Every "速查" that opens the editor says so.
    InventoryWindow inventory(context(shop));
    SalesReturnWindow salesReturn(context(shop));
    // The tooltip is checked on three windows that each have a Label_sucha.
    for (QWidget* window : {static_cast<QWidget*>(&w), static_cast<QWidget*>(&inventory),
                            static_cast<QWidget*>(&salesReturn)})
        QCOMPARE(window->findChild<ClickLabel*>("Label_sucha")->toolTip(), QString("双击可以增减商品的关键字"));
}

void MasterDataWindowsTest::priceEditorFromTheDeskForAdministratorsOnly()
{
    TempShop shop;
    AppContext ctx = context(shop);
    MainWindow desk(ctx);
    int opened = 0;
    // The opener is replaced by a counter, so the check sees only whether the caption opens
    // anything.
    desk.setOpener("xiaoshoujia", [&] { ++opened; });
    auto* caption = desk.findChild<ClickLabel*>("Label_fajia");
    Q_EMIT caption->doubleClicked();
    QCOMPARE(opened, 1);
    // Without administrator rights, the double-click opens nothing and gives the refusal message.
    shop.signInAdmin(false);
    Q_EMIT caption->doubleClicked();
    QCOMPARE(opened, 1);
    QCOMPARE(shop.prompter.last(), QString("权限不够  无法打开"));
}

// Each window open beside another that stores: what it shows follows at once, with the
// chosen entry, what is typed and the typed prices kept.
void MasterDataWindowsTest::openWindowsShowWhatOthersStore()
{
    TempShop shop;
    addCatalogue(shop);
    const AppContext ctx = context(shop);
    // Reads one column of every row as text.
    auto texts = [](const QAbstractItemModel* m, int column = 0) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    };

    CategoryWindow categories(ctx);
    categories.show();
    auto* level1 = categories.findChild<QListView*>("DataList1");
    clickRow(level1, 1);
    QCOMPARE(MasterForms::currentText(level1), QString("11、五金"));
    PriceEditorWindow prices(ctx, PriceEditorWindow::Kind::SalePrices);
    prices.show();
    clickRow(prices.findChild<QListView*>("DataList6"), 2);
    QAbstractItemModel* grid = prices.grid()->model();
    // The row is found by code, so the checks do not depend on row order.
    const int penRow = texts(grid, PriceEdits::Code).indexOf("12010001");
    QVERIFY(penRow >= 0);
    // An unsaved sale price of 9.5, which must survive the refresh below.
    QVERIFY(grid->setData(grid->index(penRow, PriceEdits::SalePrice), "9.5"));
    KeywordEditor keywords(ctx);
    keywords.show();
    auto* keywordBox = keywords.findChild<QComboBox*>("DataCombo5");
    // Half-typed text, which must stay in the box after the keyword list is refilled.
    keywordBox->setEditText("半截");
    CustomerFinder finder(ctx);
    finder.show();
    RecodeWindow recode(ctx);
    recode.show();
    DeleteProductsWindow removal(ctx);
    removal.show();

    // 13 is added outside the windows; letNoticesArrive lets each open window hear of it before
    // the checks.
    QVERIFY(Categories(shop.db, shop.session).addLevel1("13", "玩具").done);
    letNoticesArrive();
    QVERIFY(texts(level1->model()).contains("13、玩具"));
    for (const QWidget* w : std::initializer_list<const QWidget*>{&recode, &removal})
        QVERIFY(texts(w->findChild<QListView*>("DataList1")->model()).contains("13、玩具"));
    QCOMPARE(MasterForms::currentText(level1), QString("11、五金"));
    // 11, 12 and now 13 are taken, so the next free code offered is 14, while the chosen entry
    // stays 11、五金.
    QCOMPARE(categories.findChild<QLineEdit*>("Text3")->text(), QString("14"));

    const qint64 penId = shop.db.scalar("SELECT id FROM pinming WHERE bianma = '12010001'").toLongLong();
    // The name is saved elsewhere; the grid shows 金笔 and still holds the unsaved 9.5.
    QVERIFY(PriceEdits(shop.db, shop.session).save({{penId, PriceEdits::Name, "金笔"}}).done);
    letNoticesArrive();
    const int renamedRow = texts(grid, PriceEdits::Code).indexOf("12010001");
    QCOMPARE(grid->index(renamedRow, PriceEdits::Name).data().toString(), QString("金笔"));
    QCOMPARE(grid->index(renamedRow, PriceEdits::SalePrice).data().toString(), QString("9.5"));

    QVERIFY(SearchKeywords(shop.db).addProductKeyword("尺").done);
    letNoticesArrive();
    QVERIFY(texts(keywordBox->model()).contains("尺"));
    QCOMPARE(keywordBox->currentText(), QString("半截"));

    // A new customer stored by CustomerDetails appears in the finder's list.
    QVERIFY(CustomerDetails(shop.db, shop.session).save({"新客户", "", "", "", "", "", "", ""}).done);
    letNoticesArrive();
    QVERIFY(texts(finder.findChild<QListView*>("DataList1")->model()).contains("新客户"));
}


// A list read, its columns matched by hand where the headings say nothing, previewed and
// imported; what the import stored shows in the preview read again.
void MasterDataWindowsTest::listImportPreviewsMatchesAndImports()
{
    TempShop shop;
    const AppContext ctx = context(shop);
    // The first row is valid except that category 文具 does not exist; the second has the price abc,
    // and the third has no name.
    const auto window =
        importing(shop, ctx, "商品名称,货品说明,销售价,一级分类,二级分类\n铅笔,支,1.5,文具,笔\n橡皮,块,abc,,\n,本,2,,\n");
    ListImportWindow& w = *window;
    QCOMPARE(w.windowTitle(), QString("导入商品/客户/供货商"));
    auto* match = w.findChild<QTableWidget*>("DataGrid2");
    QCOMPARE(match->columnCount(), 5);
    auto* unit = w.findChild<QComboBox*>("Match1");
    // The heading 货品说明 maps to no field, so its column starts as not imported, and the test maps
    // it to unit by hand.
    QCOMPARE(unit->currentText(), QString("（不导入）"));
    unit->setCurrentText("单位");
    QAbstractItemModel* grid = w.findChild<QTableView*>("DataGrid1")->model();
    QCOMPARE(grid->rowCount(), 3);
    const auto verdicts = [&] {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->index(r, 1).data().toString();
        return out;
    };
    // At first no row is imported, the first because its level-1 category is missing.
    QCOMPARE(verdicts(), (QStringList{"不导入", "不导入", "不导入"}));
    QVERIFY(grid->index(0, 2).data().toString().contains("没有一级分类“文具”"));
    auto* create = w.findChild<QCheckBox*>("Check1");
    QVERIFY(create->isEnabled());
    // Creating missing categories lets row 0 in. The new level-1 gets 11 because 10 exists, its
    // first level-2 is 01 and its first serial 0001, giving 11010001.
    create->click();
    QCOMPARE(verdicts(), (QStringList{"新增", "不导入", "不导入"}));
    QCOMPARE(grid->index(0, 3 + ListImport::Code).data().toString(), QString("11010001"));
    QCOMPARE(grid->index(0, 3 + ListImport::Unit).data().toString(), QString("支"));
    QCOMPARE(w.findChild<QLabel*>("Label2")->text(), QString("共 3 行：新增 1，更新 0，不导入 2"));

    // Choosing a column's field a second time takes it from the first.
    w.findChild<QComboBox*>("Match2")->setCurrentText("单位");
    QCOMPARE(unit->currentText(), QString("（不导入）"));
    unit->setCurrentText("单位");
    QCOMPARE(w.findChild<QComboBox*>("Match2")->currentText(), QString("（不导入）"));
    w.findChild<QComboBox*>("Match2")->setCurrentText("销售价");

    // Once imported, 铅笔 exists, and the preview read again matches it by name.
    w.findChild<QPushButton*>("Command3")->click();
    QCOMPARE(shop.prompter.last(), QString("导入完成：新增商品 1 个，更新 0 个，不导入 2 行。"));
    QCOMPARE(shop.db.scalar("SELECT bianma || '|' || danwei || '|' || xiaoshoujia FROM pinming WHERE pinming = '铅笔'").toString(),
             QString("11010001|支|1.5"));
    QCOMPARE(verdicts().first(), QString("按名称更新"));
    // A screenshot is saved to the temporary folder; nothing checks it.
    w.grab().save(QDir::temp().filePath("listimport.png"));

    QTemporaryDir dir;
    // With the customer kind chosen, the saved template's first heading is 客户名称.
    w.findChild<QComboBox*>("Combo1")->setCurrentText("客户");
    w.saveTemplate(dir.filePath("客户.xlsx"));
    QVERIFY(shop.prompter.last().startsWith("模板已保存"));
    QCOMPARE(ListFile::read(dir.filePath("客户.xlsx")).rows.value(0).cells.value(0), QString("客户名称"));

}

void MasterDataWindowsTest::listImportFromTheToolsMenuForAdministratorsOnly()
{
    TempShop shop;
    AppContext ctx = context(shop);
    MainWindow desk(ctx);
    int opened = 0;
    // The opener is replaced by a counter, so only the permission check is tested.
    desk.setOpener("daoru", [&] { ++opened; });
    auto* entry = desk.findChild<QAction*>("daoru");
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString("导入商品/客户/供货商"));
    entry->trigger();
    QCOMPARE(opened, 1);
    shop.signInAdmin(false);
    // Without administrator rights, the menu entry opens nothing.
    entry->trigger();
    QCOMPARE(opened, 1);
    QCOMPARE(shop.prompter.last(), QString("权限不够  无法打开"));
}

// A day at the counter: the desk and the stock window open with lists longer than a grid reads
// at once, scrolled; a list that changes prices and stock imported off the interface thread;
// then a sale and the stock window again.
void MasterDataWindowsTest::anImportThatUpdatesLeavesTheShopWorking()
{
    TempShop shop;
    const AppContext ctx = context(shop);
    QByteArray csv = "商品名称,销售价,库存数量\n";
    {
        WriteTransaction tx(shop.db);
        for (int i = 0; i < 1200; ++i) {
            const QString name = QStringLiteral("商品%1").arg(i, 4, 10, QLatin1Char('0'));
            shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, xiaoshoujia) VALUES (?, ?, '个', 5, 2)",
                         {QStringLiteral("1001%1").arg(i + 1, 4, 10, QLatin1Char('0')), name})
                .finish();
            if (i % 3 == 0)
                csv += name.toUtf8() + ",3,9\n";
        }
        tx.commit();
    }
    // A full log-in is needed for the desk to open.
    QVERIFY(shop.logIn("admin", "888888"));
    MainWindow desk(ctx);
    QVERIFY(desk.openDesk());
    desk.show();
    InventoryWindow stock(ctx);
    stock.show();
    QAction* all = nullptr;
    // The whole-stock query is found by its menu text.
    for (QAction* a : stock.findChildren<QAction*>())
        if (a->text() == "全库查询")
            all = a;
    QVERIFY(all);
    all->trigger();
    stock.findChild<QPushButton*>("Command1")->click();
    auto* grid = stock.findChild<QTableView*>("DataGrid1");
    // The grid loads lazily: after scrolling to the last loaded row, more rows still remain.
    QVERIFY(grid->model()->canFetchMore({}));
    grid->scrollTo(grid->model()->index(grid->model()->rowCount() - 1, 0));
    QCoreApplication::processEvents();
    const int shown = grid->model()->rowCount();
    QVERIFY(shown < 1200);

    const auto import = importing(shop, ctx, csv);
    import->findChild<QPushButton*>("Command3")->click();
    // All 400 rows match existing names, so each is an update and none is new.
    QCOMPARE(shop.prompter.last(), QString("导入完成：新增商品 0 个，更新 400 个，不导入 0 行。"));

    // A desk line for one 商品0003 at price 3 must be accepted after the import.
    const auto sale = SalesDraft(shop.db, shop.session).addLine(deskLine("商品0003", "1", "3"));
    QVERIFY2(!sale.refusal, qPrintable(sale.refusal ? sale.refusal->text : QString()));
    letNoticesArrive();
    // After notices arrive, row 3 of the open stock grid shows the imported quantity 9.
    QCOMPARE(grid->model()->index(3, StockListModel::Quantity).data().toString(), QString("9"));
    // Fetching to the end gives exactly 1200 rows, so the refresh lost and doubled none.
    while (grid->model()->canFetchMore({}))
        grid->model()->fetchMore({});
    QCOMPARE(grid->model()->rowCount(), 1200);

    InventoryWindow again(ctx);
    again.show();
    // A second stock window opens without any message about the database.
    QVERIFY(!shop.prompter.last().contains("数据库"));
}

// A file with one category column: the box to create the missing ones is offered, with
// the level they go to.
void MasterDataWindowsTest::listImportWithOneCategoryColumn()
{
    TempShop shop;
    const AppContext ctx = context(shop);
    // 文具 does not exist, while 默认分类 is the built-in 10, so 胶水 gets 10010001 at once.
    const auto window = importing(shop, ctx, "商品名称,类别\n铅笔,文具\n胶水,默认分类\n");
    ListImportWindow& w = *window;
    QAbstractItemModel* grid = w.findChild<QTableView*>("DataGrid1")->model();
    QCOMPARE(grid->index(0, 1).data().toString(), QString("不导入"));
    QCOMPARE(grid->index(0, 2).data().toString(), QString("没有分类“文具”"));
    QCOMPARE(grid->index(1, 3 + ListImport::Code).data().toString(), QString("10010001"));
    auto* create = w.findChild<QCheckBox*>("Check1");
    auto* level = w.findChild<QComboBox*>("Combo2");
    QVERIFY(create->isEnabled());
    QVERIFY(level->isVisible());
    // Item 1 puts new categories as level-2 entries under 10, where 01 is taken, giving 10020001.
    // Item 0 makes a new level-1, 11, giving 11010001.
    QCOMPARE(level->itemText(1), QString("新分类建在“10、默认分类”下"));
    level->setCurrentIndex(1);
    create->click();
    QCOMPARE(grid->index(0, 1).data().toString(), QString("新增"));
    QCOMPARE(grid->index(0, 3 + ListImport::Code).data().toString(), QString("10020001"));
    level->setCurrentIndex(0);
    QCOMPARE(grid->index(0, 3 + ListImport::Code).data().toString(), QString("11010001"));
    w.grab().save(QDir::temp().filePath("listimport-one-category.png"));
}

QTEST_MAIN(MasterDataWindowsTest)
#include "tst_masterdatawindows.moc"
