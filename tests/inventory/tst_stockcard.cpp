/*
 * Drives the stock card window through its real widgets against a throwaway TempShop database. The
 * database is seeded with one product that has three journal moves and one product with none. Each
 * test builds its own shop and opens the card one of three ways: directly by product id, from the
 * stock list window, or from the sales desk's product list. It then checks grid columns, the two
 * status labels and the prompter's messages. The helpers here seed the data, read a grid column
 * back as strings and type a line ending in Enter.
 */
#include "DeskLines.h"
#include "Notices.h"
#include "TempShop.h"
#include "XlsxReader.h"

#include "app/Navigation.h"
#include "datastore/StockJournal.h"
#include "inventory/ui/InventoryWindow.h"
#include "inventory/ui/StockCardWindow.h"
#include "reports/ui/ExportSaver.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "salesdesk/ui/MainWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

using Kind = StockJournal::Kind;

// 螺丝 M6: 10 at the opening, 20 bought, 4 sold (14 left); 螺母 with nothing recorded.
void seed(TempShop& shop)
{
    const Database& db = shop.db;
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) VALUES "
            "('01020001', '螺丝 M6', '个', 0, 1, 0, 2), ('01020002', '螺母', '个', 0, 2, 0, 3)")
        .finish();
    // The journal rows are keyed by product id, so the screw's id is looked up from its code after
    // the insert.
    const qint64 screw = StockJournal::productIdByCode(db, "01020001");
    const struct { Kind kind; const char* number; int change; const char* day; } moves[] = {
        {Kind::Opening, "", 10, "2025-01-05"},
        {Kind::Purchase, "JH0001", 20, "2025-02-10"},
        {Kind::Sale, "000007", -4, "2025-03-01"},
    };
    // Each move is applied in three steps: the product row's shuliang and jine are changed by
    // hand, the move is recorded, and the newest journal row is backdated to the move's day at
    // 09:00. Starting from shuliang 0 the moves give 10, then 30, then 26, the closing figure the
    // tests expect.
    for (const auto& m : moves) {
        // The change is added twice because within one UPDATE the right-hand side still reads the
        // old shuliang. jine thus becomes the new quantity times jinhuojia, e.g. (10 + 20) × 1 =
        // 30 after the purchase.
        db.exec("UPDATE pinming SET shuliang = shuliang + ?, jine = (shuliang + ?) * jinhuojia WHERE id = ?",
                {m.change, m.change, screw})
            .finish();
        StockJournal::record(db, {screw, m.kind, QString::fromLatin1(m.number), Decimal::fromInt(m.change), "admin", {}});
        // The row just recorded is picked as the one with the highest id, which gives the
        // date-range queries in the tests the days 2025-01-05, 2025-02-10 and 2025-03-01.
        db.exec("UPDATE kucunmingxi SET shijian = ? WHERE id = (SELECT max(id) FROM kucunmingxi)",
                {QString::fromLatin1(m.day) + " 09:00:00"})
            .finish();
    }
}

// Returns the display text of every row of one column, top to bottom. An empty cell comes back as
// an empty string, and a model with no rows gives an empty list.
QStringList column(QTableView* grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}

// Types the text into the widget and commits it with Enter, which is how the card's boxes move
// focus on.
void type(QWidget* w, const QString& text)
{
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Return);
}

// The card window open over the stock list, for the product in its first row (double click).
StockCardWindow* openFromStockList(InventoryWindow& w)
{
    // Triggers every menu entry titled 全库查询 so the list holds all products before Command1 is
    // clicked. Actions without a submenu are passed over through the empty list.
    for (QAction* a : w.menuBar()->findChildren<QAction*>())
        for (QAction* item : a->menu() ? a->menu()->actions() : QList<QAction*>{})
            if (item->text() == "全库查询")
                item->trigger();
    w.findChild<QPushButton*>("Command1")->click();
    // Before a row is chosen the button only says what it needs.
    w.findChild<QPushButton*>("Command_mingxi")->click();
    // If a card opened although no row was chosen, nullptr is returned so the caller's
    // QVERIFY(card) fails.
    if (w.findChild<StockCardWindow*>())
        return nullptr;
    auto* grid = w.findChild<QTableView*>("DataGrid1");
    // The single click on column 1 of the first row selects the row and the double click opens the
    // card, which is then looked up by its object name kucunmingxizhang.
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    return w.findChild<StockCardWindow*>("kucunmingxizhang");
}

} // namespace

class StockCardWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clears both export hooks before each test so the file path installed by the export test
    // cannot reach another test.
    void init() { ExportSaver::setHooks({}, {}); }
    void openedFromTheStockListAndWorkedByKeyboard();
    void printsToPdfAndExportsTheRowsShown();
    void followsASaleAtTheDeskAndADeletion();
    void theDriftCheckListsWhatDrifted();
    void theDesksProductListOpensTheCardOnF8();
};

void StockCardWindowTest::openedFromTheStockListAndWorkedByKeyboard()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    InventoryWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    StockCardWindow* card = openFromStockList(w);
    QCOMPARE(shop.prompter.last(), QString("请先在列表里选中一种商品。")); // the button before a row was chosen
    // The prompt is cleared so the later isEmpty check sees only what the card itself reports.
    shop.prompter.entries.clear();
    QVERIFY(card);
    QVERIFY(QTest::qWaitForWindowExposed(card));
    QCOMPARE(card->windowTitle(), QString("库存明细账"));
    auto* grid = card->findChild<QTableView*>("DataGrid1");
    // With no range all three moves show, and column 7 runs 10, 10 + 20 = 30, 30 − 4 = 26. The
    // label then confirms this running balance matches the product's stock of 26.
    QCOMPARE(column(grid, 2), (QStringList{"期初", "进货", "销售"}));
    QCOMPARE(column(grid, 7), (QStringList{"10", "30", "26"}));
    QCOMPARE(card->findChild<QLabel*>("Label_jiecun")->text(), QString("结存与库存一致"));
    QVERIFY(card->findChild<QLabel*>("Label_shangpin")->text().contains("库存数量：26"));
    QVERIFY(shop.prompter.texts().isEmpty());

    // From the first box: Enter moves on to the second and then to "查询", which Enter presses.
    auto* from = card->findChild<QLineEdit*>("Text_cong");
    // QTRY is used because focus reaches the first date box only after the window has been shown
    // and activated.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(from));
    type(from, "2025-02-01");
    auto* to = card->findChild<QLineEdit*>("Text_dao");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(to));
    type(to, "2025-02-28");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(card->findChild<QPushButton*>("Command_chaxun")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // For 2025-02-01 to 2025-02-28 the opening move lies before the range and is folded into a
    // 上期结存 row carrying 10, with column 5 empty. The purchase follows at 30, and the 2025-03-01
    // sale is left out.
    QCOMPARE(column(grid, 2), (QStringList{"上期结存", "进货"}));
    QCOMPARE(column(grid, 5), (QStringList{"", "20"}));
    QCOMPARE(column(grid, 7), (QStringList{"10", "30"}));

    // A date that is no date is refused at "查询" and left to be typed again.
    from->setFocus();
    from->selectAll();
    type(from, "2025-13-01");
    // Enter in the second box moves focus to 查询, and the next Enter presses it with the bad first
    // date.
    QTest::keyClick(to, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.prompter.last(), QString("日期“2025-13-01”不对，请按 2025-06-30 的样子输入，空着为不限。"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(from));
    // The grid still holds the two rows of the last good query, so the refused date changed
    // nothing.
    QCOMPARE(column(grid, 2).size(), 2);

    // Esc closes the card.
    QTest::keyClick(card, Qt::Key_Escape);
    // QTRY waits because the window may hide only after the event loop runs.
    QTRY_VERIFY(!card->isVisible());
}

void StockCardWindowTest::printsToPdfAndExportsTheRowsShown()
{
    // The export half of this test needs the xlsx reader to check what was written.
    QVERIFY(xlsxReaderAvailable());
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    shop.session.PrintUnitName = "顺发五金";
    StockCardWindow card({shop.db, shop.session, *shop.folder, shop.prompter},
                         StockJournal::productIdByCode(shop.db, "01020001"));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    card.findChild<QLineEdit*>("Text_cong")->setText("2025-02-01");
    // runQuery is called directly with only a start date, so the range is open at the end and the
    // 2025-03-01 sale stays in.
    card.runQuery();

    const QString pdf = shop.dir.filePath("card.pdf");
    // The file dialog opened by Command_pdf is modal and blocks click() in its own event loop. The
    // zero-delay timer is therefore queued first; it runs inside that loop, fills in the path and
    // accepts.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->selectFile(pdf);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    card.findChild<QPushButton*>("Command_pdf")->click();
    // On failure the prompter's messages are printed, since a refusal would explain why no PDF was
    // written.
    QVERIFY2(QFileInfo::exists(pdf), qPrintable(shop.prompter.texts().join('\n')));
    QProcess text;
    // pdftotext with -layout turns the PDF back into text so the printed words can be searched. It
    // must be installed where the test runs.
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"顺发五金", "库存明细账", "2025-02-01 起", "上期结存", "JH0001", "000007",
                                 "螺丝 M6", "结存与库存一致"})
        QVERIFY2(printed.contains(QString::fromUtf8(expected)), expected);
    // 期初 must not appear because the only opening move lies before 2025-02-01 and is printed as
    // 上期结存.
    QVERIFY(!printed.contains("期初"));

    const QString xlsx = shop.dir.filePath("card.xlsx");
    // The first hook supplies the save path without a dialog. The second receives the saved path
    // and does nothing.
    ExportSaver::setHooks([&](QWidget*, const QString&) { return xlsx; }, [](const QString&) {});
    card.findChild<QPushButton*>("Command_excel")->click();
    const XlsxContents x = readXlsx(xlsx);
    QVERIFY2(x.ok, qPrintable(x.error));
    // The sheet is laid out as follows: heading in row 1, column titles in row 5 from 日期 in A to
    // 库存金额 in J, the three grid rows in rows 6 to 8, then the product summary and the balance
    // check in rows 10 and 11.
    QCOMPARE(x.text("A1"), QString("顺发五金 库存明细账 2025-02-01 起"));
    QCOMPARE(x.text("A5"), QString("日期"));
    QCOMPARE(x.text("J5"), QString("库存金额"));
    QCOMPARE(x.text("C6"), QString("上期结存"));
    QCOMPARE(x.text("H6"), QString("10"));
    QCOMPARE(x.text("B7"), QString("JH0001"));
    QVERIFY(x.isNumber("F7"));
    // F7 must be a real number cell, not text, holding the purchased 20.
    QCOMPARE(x.number("F7"), 20.0);
    QCOMPARE(x.text("G8"), QString("4"));
    // J8 is the stock value after the sale: 26 pieces at jinhuojia 1 gives 26.
    QCOMPARE(x.number("J8"), 26.0);
    QCOMPARE(x.text("A10"), QString("商品：01020001 螺丝 M6  单位：个  库存数量：26  库存金额：26.00"));
    QCOMPARE(x.text("A11"), QString("结存与库存一致"));
}

void StockCardWindowTest::followsASaleAtTheDeskAndADeletion()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    const qint64 screw = StockJournal::productIdByCode(shop.db, "01020001");
    StockCardWindow card({shop.db, shop.session, *shop.folder, shop.prompter}, screw);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    auto* product = card.findChild<QLabel*>("Label_shangpin");
    auto* check = card.findChild<QLabel*>("Label_jiecun");
    auto* grid = card.findChild<QTableView*>("DataGrid1");
    grid->setCurrentIndex(grid->model()->index(1, 0)); // the line being looked at

    // The card is not told of the sale directly; it has to refresh from the change notices that
    // letNoticesArrive processes.
    SalesDraft draft(shop.db, shop.session);
    SalesDraft::LineInput line = deskLine("螺丝 M6", "3", "2");
    line.issuer = shop.session.CurrentUser;
    QVERIFY(!draft.addLine(line).refusal);
    SalesCommit::Input in;
    in.customer = line.customer;
    in.issuer = shop.session.CurrentUser;
    in.date = line.date;
    in.total = draft.runningTotal().toFixed(2);
    // The received amount equals the total, so the sale is fully paid when committed.
    in.received = in.total;
    in.profit = draft.runningProfit().toFixed(2);
    const auto sold = SalesCommit(shop.db, shop.session).commit(in);
    QVERIFY(!sold.refusal);
    letNoticesArrive();
    // 26 − 3 = 23. The new sale row is appended with the committed number, 3 in column 6 and 23 in
    // column 7, and the current row stays on row 1 across the refresh.
    QVERIFY2(product->text().contains("库存数量：23"), qPrintable(product->text()));
    QCOMPARE(column(grid, 2), (QStringList{"期初", "进货", "销售", "销售"}));
    QCOMPARE(column(grid, 1).last(), sold.number);
    QCOMPARE(column(grid, 6).last(), QString("3"));
    QCOMPARE(column(grid, 7).last(), QString("23"));
    QCOMPARE(check->text(), QString("结存与库存一致"));
    QCOMPARE(grid->currentIndex().row(), 1);

    // Deleted by another till while the card is open.
    StockJournal::detachDeleted(shop.db, "id = ?", {screw});
    shop.db.exec("DELETE FROM pinming WHERE id = ?", {screw}).finish();
    ShopChange gone;
    gone.kinds = ShopChange::Products;
    gone.fromOtherTill = true;
    shop.db.changes().notify(gone);
    letNoticesArrive();
    // The card empties its grid and shows the deleted message in the check label, and printing
    // then refuses with the same message.
    QCOMPARE(check->text(), QString("该商品已被删除，没有库存明细账。"));
    QCOMPARE(grid->model()->rowCount(), 0);
    shop.prompter.entries.clear();
    card.findChild<QPushButton*>("Command_dayin")->click();
    QCOMPARE(shop.prompter.last(), QString("该商品已被删除，没有库存明细账。"));
}

void StockCardWindowTest::theDriftCheckListsWhatDrifted()
{
    TempShop shop;
    seed(shop);
    shop.signInAdmin();
    StockCardWindow card({shop.db, shop.session, *shop.folder, shop.prompter},
                         StockJournal::productIdByCode(shop.db, "01020001"));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    auto* check = card.findChild<QPushButton*>("Command_hedui");
    // With the seeded data the journal balance matches the stock for both products, so the check
    // only prompts and opens no list.
    check->click();
    QCOMPARE(shop.prompter.last(), QString("所有商品的结存与库存一致。"));

    // Stock changed behind the journal's back.
    shop.db.exec("UPDATE pinming SET shuliang = 5 WHERE bianma = '01020002'").finish();
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Return);
    // When something drifted, the check opens its list dialog zhangshihedui as a child of the
    // card.
    auto* list = card.findChild<QDialog*>("zhangshihedui");
    QVERIFY(list);
    auto* grid = list->findChild<QTableView*>("DataGrid2");
    QCOMPARE(grid->model()->rowCount(), 1);
    // Only 螺母 is listed: columns 2, 3 and 4 hold stock 5, journal balance 0 and the difference 5 −
    // 0 = 5.
    QCOMPARE(column(grid, 0), QStringList{"01020002"});
    QCOMPARE(column(grid, 2), QStringList{"5"});
    QCOMPARE(column(grid, 3), QStringList{"0"});
    QCOMPARE(column(grid, 4), QStringList{"5"});
    // Enter on the row turns the card to that product.
    QTest::keyClick(grid, Qt::Key_Return);
    // QTRY because the card may reload only after the dialog has handled the key.
    QTRY_VERIFY(card.findChild<QLabel*>("Label_shangpin")->text().contains("螺母"));
    QCOMPARE(card.findChild<QLabel*>("Label_jiecun")->text(), QString("结存 0 与库存 5 不符，相差 5"));
}

void StockCardWindowTest::theDesksProductListOpensTheCardOnF8()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    seed(shop);
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    MainWindow desk(ctx);
    QVERIFY(desk.openDesk());
    registerScreens(desk, ctx);
    desk.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desk));
    auto* products = desk.findChild<QListView*>("DataList3");
    QVERIFY(products);
    // The product list fills after the window is shown, so the test waits until both seeded
    // products are there.
    QTRY_VERIFY(products->model()->rowCount() >= 2);
    // match returns an empty list when 螺母 is missing. value(0) then gives an invalid index, which
    // the next check catches.
    const QModelIndex nut = products->model()->match(products->model()->index(0, 0), Qt::DisplayRole, "螺母").value(0);
    QVERIFY(nut.isValid());
    products->setFocus();
    products->setCurrentIndex(nut);
    QTest::keyClick(products, Qt::Key_F8);
    // The card is looked up under the desk by its object name kucunmingxizhang.
    auto* card = desk.findChild<StockCardWindow*>("kucunmingxizhang");
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    // 01020002 is 螺母's code, so the card opened for the selected row rather than the first one.
    QVERIFY(card->findChild<QLabel*>("Label_shangpin")->text().contains("01020002"));
    card->close();
}

QTEST_MAIN(StockCardWindowTest)
#include "tst_stockcard.moc"
