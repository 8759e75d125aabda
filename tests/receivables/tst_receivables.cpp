/*
 * Drives the receivables and query screens through their widgets, as a cashier would, against a
 * temporary shop that each test builds and logs into as admin. Tests seed money, number and
 * delivery rows in SQL, then open windows from the desk menu or directly. They check labels,
 * grids, prompter messages, sheets caught by print hooks and spreadsheets caught by export hooks.
 * Export hooks are static, so init resets them before every test. Another till's work is imitated
 * by writing rows and then raising a change notice on the database, which open screens follow.
 */
#include "Notices.h"
#include "TempShop.h"
#include "XlsxReader.h"

#include "app/Navigation.h"
#include "common/Formats.h"
#include "common/ListPrint.h"
#include "datastore/ScratchTables.h"
#include "receivables/ui/DayCloseWindow.h"
#include "receivables/ui/DebtorListWindow.h"
#include "receivables/ui/LedgerWindow.h"
#include "receivables/ui/ReceiptQueryWindow.h"
#include "reports/ExportTable.h"
#include "reports/QueryParts.h"
#include "reports/ui/ExportSaver.h"
#include "reports/ui/SalesQueryWindow.h"
#include "receivables/CustomerLedger.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/ui/MainWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

// Two delivery documents with matching money, number and line rows: 张三 owes 80 of 100 and 李四 owes
// all 30. Open debt therefore totals 110, and December 2025 sales total 130; most expected figures
// below are built on these.
void seed(const Database& db)
{
    db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, y1) VALUES "
            "('000001', '张三', '发货', 100, 20, 80, 'admin', '2025-12-01', 0), "
            "('000002', '李四', '发货', 30, 0, 30, 'admin', '2025-12-02', 0)")
        .finish();
    db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001'), ('000002')").finish();
    db.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian, fahuoren) VALUES "
            "('000001', '张三', '扳手', '把', 4, 25, 100, '2025-12-01', 'admin'), "
            "('000002', '李四', '胶带', '卷', 10, 3, 30, '2025-12-02', 'admin')")
        .finish();
}

// Another till's sale or repayment: the row written, then its notice told here.
void committedElsewhere(const Database& db, const char* sql)
{
    db.exec(QString::fromUtf8(sql)).finish();
    ShopChange change;
    // The notice names only the Documents kind of change; the SQL text itself is never passed to
    // the screens.
    change.add(ShopChange::Documents);
    db.changes().notify(change);
    // Heard now, ahead of anything already waiting in the event queue (a total's result).
    db.changes().deliver();
}

// Returns the first visible top-level window with this object name, or null. Several menu entries
// share one form name, so callers close each screen before opening the next.
QWidget* openScreen(const QString& formName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == formName && w->isVisible())
            return w;
    return nullptr;
}

void type(QWidget* w, const QString& text)
{
    // Focus comes first so the key clicks reach the widget's own input checks, as real typing
    // would.
    w->setFocus();
    QTest::keyClicks(w, text);
}

} // namespace

class ReceivablesScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The hooks are static and outlive a test; clearing them keeps one test's file capture from
    // reaching the next.
    void init() { ExportSaver::setHooks({}, {}); }
    void everyMenuEntryOpensItsScreen();
    void repaymentFromTheKeyboard();
    void repaymentOfPastedAmountsAndQuotedNames();
    void queryOpenedWhileTheDeskHoldsLines();
    void exportsOfEachScreen();
    void printAndExportCarryTheRowsShown();
    void salesTotalComesAfterItsRows();
    void enterInAGridPressesNothing();
    void openScreensFollowAnotherTill();
    void dayCloseFromTheKeyboard();
    void salesHeldAtTillsForTheAdministrator();
};

void ReceivablesScreensTest::everyMenuEntryOpensItsScreen()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    seed(shop.db);
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    MainWindow desk(ctx);
    QVERIFY(desk.openDesk());
    // Menu actions are looked up only after registerScreens has run on the opened desk.
    registerScreens(desk, ctx);
    // Each row pairs a menu action name, the object name of the form it opens and the exact
    // heading. Many entries share the chaxun2 or shoukuanchaxun form and differ only by heading.
    // The first title ends in a space, and the comparison is exact.
    const struct
    {
        const char* entry;
        const char* form;
        const char* title;
    } entries[] = {
        {"kehuzhangdan0", "kehuzhangdan", "客户欠款、还款、退货记录 "},
        {"qiankuanbiao", "qiankuan", "欠 款 客 户 列 表"},
        {"bianhao", "chaxun2", "按单据单号查询"},
        {"anri", "chaxun2", "按日查询"},
        {"anyue", "chaxun2", "按月查询"},
        {"annian", "chaxun2", "按年查询"},
        {"spanri", "chaxun2", "商品按日期查询"},
        {"spanyue", "chaxun2", "商品按月份查询"},
        {"spannian", "chaxun2", "商品按年份查询"},
        {"khanri", "chaxun2", "客户按日查询"},
        {"khanyue", "chaxun2", "客户按月份查询"},
        {"khannian", "chaxun2", "客户按年份查询"},
        {"danjuhao", "chaxun2", "客户按单据编号查询"},
        {"fhranri", "chaxun2", "发货人按日查询"},
        {"fhranyue", "chaxun2", "发货人按月份查询"},
        {"fhrannian", "chaxun2", "发货人按年份查询"},
        {"skranri", "shoukuanchaxun", "收款人按日查询"},
        {"skranye", "shoukuanchaxun", "收款人按月份查询"},
        {"skrannian", "shoukuanchaxun", "收款人按年份查询"},
    };
    for (const auto& e : entries) {
        auto* action = desk.findChild<QAction*>(QLatin1String(e.entry));
        QVERIFY2(action, e.entry);
        action->trigger();
        QWidget* screen = openScreen(QLatin1String(e.form));
        QVERIFY2(screen, e.entry);
        QCOMPARE(screen->findChild<QLabel*>("Label1")->text(), QString::fromUtf8(e.title));
        // Every screen listed opens modal.
        QVERIFY(screen->isModal());
        // The keyboard starts in the first selection box, not in the empty grid.
        if (QLatin1String(e.form) != QLatin1String("qiankuan")) {
            QVERIFY(QTest::qWaitForWindowActive(screen));
            auto* first = qobject_cast<QComboBox*>(QApplication::focusWidget());
            QVERIFY2(first && first->isVisible(), e.entry);
        }
        // Closing and processing events lets the modal screen go before the next trigger, so
        // openScreen cannot find a stale one.
        screen->close();
        QApplication::processEvents();
    }
    // No menu entry may raise any prompt.
    QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(shop.prompter.texts().join("|")));
}

void ReceivablesScreensTest::repaymentFromTheKeyboard()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    // A fixed today keeps the repayment's date off the clock.
    shop.session.TodayText = "2026-12-13";
    seed(shop.db);
    LedgerWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* customer = w.findChild<QComboBox*>("DataCombo1");
    QCOMPARE(customer->count(), 2);
    // 张三 owes 80 against 李四's 30, so 张三 heads the list.
    QCOMPARE(customer->itemText(0), QString("张三")); // largest debt first
    customer->setCurrentIndex(0);
    QCOMPARE(w.findChild<QLineEdit*>("Text3")->text(), QString("张三"));
    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_Return); // moves on to "搜索"
    QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton*>("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // After the search, both labels show 张三's 80.00 owed.
    QCOMPARE(w.findChild<QLabel*>("Label8")->text(), QString("80.00 元"));
    QCOMPARE(w.findChild<QLabel*>("Label14")->text(), QString("80.00 元"));
    QCOMPARE(w.findChild<QLineEdit*>("Text5")->text(), QString("admin"));
    auto* grid = w.findChild<QTableView*>("DataGrid1");
    QCOMPARE(grid->model()->rowCount(), 1);
    // Tab leaves the grid at once instead of walking its cells.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(!grid->hasFocus());

    auto* amount = w.findChild<QLineEdit*>("Text2");
    // The letter is refused as it arrives and the digits stay, so "3x0" leaves "30" and the
    // digits-only message.
    type(amount, "3x0");
    QCOMPARE(amount->text(), QString("30"));
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    shop.prompter.clear();
    // Text committed by an input method goes through the same check: the Chinese numerals are
    // refused and the box keeps 30.
    QInputMethodEvent chinese;
    chinese.setCommitString("三十");
    QApplication::sendEvent(amount, &chinese);
    QCOMPARE(amount->text(), QString("30"));
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    // Pasted text meets the same rules, and money is paid to the cent: 0.001 would leave a
    // debt that shows as 80.00 and can never be paid.
    const struct
    {
        const char* pasted;
        const char* message;
    } pastes[] = {
        {"1,000", "不能输入字符，只能输入数字。"},
        {"0.001", "金额只能精确到分（最多两位小数），请重新输入。"},
    };
    // Each paste replaces the whole selection; a refused paste leaves 30 untouched and raises its
    // own message.
    for (const auto& p : pastes) {
        shop.prompter.clear();
        QApplication::clipboard()->setText(QString::fromUtf8(p.pasted));
        amount->selectAll();
        amount->paste();
        QCOMPARE(amount->text(), QString("30"));
        QCOMPARE(shop.prompter.last(), QString::fromUtf8(p.message));
    }
    // The panel names 李四, who owes 30.00; 张三's 80.00 is on screen.
    w.findChild<QLineEdit*>("Text3")->setText("李四");
    amount->clear();
    type(amount, "50");
    // The confirm must refuse 50 as more than the debt, under a prompt with the title checked
    // next.
    w.findChild<QPushButton*>("Command2")->click();
    QCOMPARE(shop.prompter.last(), QString("金额不能大于欠款!"));
    QCOMPARE(shop.prompter.entries.last().title, QString("提示"));

    w.findChild<QLineEdit*>("Text3")->setText("张三");
    amount->clear();
    // A minus sign gets through typing but is refused on confirm, as zero or below.
    type(amount, "-5");
    QCOMPARE(amount->text(), QString("-5"));
    w.findChild<QPushButton*>("Command2")->click();
    QCOMPARE(shop.prompter.last(), QString("还款金额不能小于或等于 0 ！"));

    amount->clear();
    type(amount, "80");
    // Return walks the form: amount, then payee, then the confirm button, which takes the last
    // Return.
    QTest::keyClick(amount, Qt::Key_Return); // payee
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // "收款确认"
    QVERIFY(QApplication::focusWidget() == w.findChild<QPushButton*>("Command2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // After all 80 is paid, the amount box empties and both labels drop to 0.00.
    QCOMPARE(amount->text(), QString());
    QCOMPARE(w.findChild<QLabel*>("Label8")->text(), QString("0.00 元"));
    QCOMPARE(w.findChild<QLabel*>("Label14")->text(), QString("0.00 元"));
    // The repayment took 000003, the first number after the two seeded into bianhao, and the form
    // now offers 000004.
    QCOMPARE(w.findChild<QLineEdit*>("Text4")->text(), QString("000004"));
    QCOMPARE(shop.db.scalar("SELECT bianhao FROM xianjin WHERE zhaiyao = '客户还款'").toString(), QString("000003"));
}

void ReceivablesScreensTest::repaymentOfPastedAmountsAndQuotedNames()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.session.TodayText = "2026-12-13";
    // The doubled quote is SQL escaping, so the customer is stored as O'Brien and must still be
    // found with 1200 owed.
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, y1) "
                 "VALUES ('000001', 'O''Brien', '发货', 1200, 0, 1200, 'admin', '2025-12-01', 0)")
        .finish();
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    LedgerWindow w({shop.db, shop.session, *shop.folder, shop.prompter});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* customer = w.findChild<QComboBox*>("DataCombo1");
    QCOMPARE(customer->count(), 1);
    customer->setCurrentIndex(0);
    QCOMPARE(customer->currentText(), QString("O'Brien"));
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(w.findChild<QLabel*>("Label8")->text(), QString("1200.00 元"));
    auto* amount = w.findChild<QLineEdit*>("Text2");
    auto* confirm = w.findChild<QPushButton*>("Command2");
    const auto rows = [&] { return shop.db.scalar("SELECT COUNT(*) FROM xianjin").toInt(); };
    amount->setFocus();
    QApplication::clipboard()->setText("1,000");
    // Paste is sent as the key sequence, so it takes the same path as a user's paste.
    QTest::keySequence(amount, QKeySequence::Paste);
    // Refused as it arrives, as on the desk: the box keeps what it held.
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    QCOMPARE(amount->text(), QString());
    // Confirming with the box empty writes nothing: the count stays at the one seeded row.
    confirm->click();
    QCOMPARE(rows(), 1);

    amount->clear();
    // Spaces around a pasted number are accepted: 1000 is taken, leaving 1200 - 1000 = 200 owed
    // and a repayment row whose debt change is -1000.
    QApplication::clipboard()->setText(" 1000 ");
    QTest::keySequence(amount, QKeySequence::Paste);
    confirm->setFocus();
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(rows(), 2);
    QCOMPARE(w.findChild<QLabel*>("Label8")->text(), QString("200.00 元"));
    QCOMPARE(shop.db.scalar("SELECT qiankuan FROM xianjin WHERE zhaiyao = '客户还款'").toString().toDouble(), -1000.0);
    // Pressed twice: the second press finds the amount box empty and writes nothing.
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(shop.prompter.last(), QString("客户名称、摘要、金额、收款人 不能空白!"));
    QCOMPARE(rows(), 2);
}

void ReceivablesScreensTest::queryOpenedWhileTheDeskHoldsLines()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    seed(shop.db);
    // A line waiting in the sales desk's scratch table must survive opening and closing a query.
    ScratchTables scratch(shop.db);
    ScratchTables::DeskLine line;
    line.kehu = "王五";
    line.pinming = "胶带";
    line.shuliang = Decimal::fromInt(1);
    scratch.addDeskLine(line);
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    // showOver reads the query kind from the session, so it is set before the window opens.
    shop.session.QueryType = "12";
    SalesQueryWindow* w = SalesQueryWindow::showOver(ctx, nullptr);
    w->findChild<QComboBox*>("DataCombo1")->setEditText("2025-12");
    w->findChild<QPushButton*>("Command1")->click();
    // The total is added up in the background; QTRY waits for it to land before the label is read.
    QTRY_VERIFY(!w->totalPending());
    // Both December sales: 100 + 30 = 130.
    QCOMPARE(w->findChild<QLabel*>("Label4")->text(), QString("130.00 元"));
    QVERIFY(w->findChild<QPushButton*>("Command2")->isVisible());
    w->close();
    QApplication::processEvents();
    QCOMPARE(scratch.deskLines().size(), 1);

    // The product selector lists catalogue products containing the typed text.
    shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('10010001', '扳手'), ('10010002', '活动扳手')").finish();
    SalesQueryWindow product(ctx, 21);
    product.show();
    product.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&product));
    auto* first = product.findChild<QComboBox*>("DataCombo1");
    // insert puts the text in whole, as an input method commits it, rather than key by key.
    first->lineEdit()->insert("扳"); // typed through the input method
    QCOMPARE(first->currentText(), QString("扳"));
    // Both catalogue names contain the typed character, so both are offered while the typed text
    // stays current.
    QCOMPARE(first->count(), 2);
    QCOMPARE(first->itemText(1), QString("活动扳手"));
}

void ReceivablesScreensTest::exportsOfEachScreen()
{
    // Without an xlsx reader the written files cannot be checked, so the test stops here.
    QVERIFY(xlsxReaderAvailable());
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.session.PrintUnitName = "顺发五金交电";
    seed(shop.db);
    QString written;
    // The first hook answers the save dialog with a path in the shop's folder; the second records
    // where the file went, for sheet to read.
    ExportSaver::setHooks([&](QWidget*, const QString& s) { return shop.dir.filePath(QFileInfo(s).fileName()); },
                          [&](const QString& p) { written = p; });
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    // Reads the latest file and clears the record, so each check reads only what the last click
    // wrote.
    const auto sheet = [&] {
        const XlsxContents c = readXlsx(written);
        written.clear();
        return c;
    };

    LedgerWindow ledger(ctx);
    ledger.findChild<QComboBox*>("DataCombo1")->setCurrentIndex(0);
    ledger.search();
    ledger.findChild<QPushButton*>("command6")->click();
    XlsxContents c = sheet();
    // The shop's print name heads the sheet at A1; data rows start at row 6.
    QCOMPARE(c.text("A1"), QString("顺发五金交电"));
    QCOMPARE(c.text("B6"), QString("张三"));

    DebtorListWindow debtors(ctx);
    // Open debt: 80 + 30 = 110.
    QCOMPARE(debtors.findChild<QLabel*>("Label2")->text(), QString("欠款合计：110.00元"));
    debtors.findChild<QPushButton*>("Command3")->click();
    c = sheet();
    // 李四 is the second debtor, at row 7 after 张三 at row 6.
    QCOMPARE(c.text("A7"), QString("李四"));

    ReceiptQueryWindow receipts(ctx, 52);
    receipts.findChild<QComboBox*>("DataCombo1")->setEditText("admin");
    receipts.findChild<QComboBox*>("DataCombo2")->setEditText("2025-12");
    receipts.runQuery();
    receipts.findChild<QPushButton*>("Command4")->click();
    c = sheet();
    // Admin's December receipts: 000002 lands on row 7, after 000001 on row 6.
    QCOMPARE(c.text("A7"), QString("000002"));

    SalesQueryWindow sales(ctx, 31);
    sales.findChild<QComboBox*>("DataCombo1")->setEditText("李四");
    sales.findChild<QComboBox*>("DataCombo2")->setEditText("2025-12-02");
    sales.findChild<QPushButton*>("Command4")->click();
    c = sheet();
    QCOMPARE(c.text("C6"), QString("胶带"));
    // The single data row at 6 is followed by the total line at A8.
    QCOMPARE(c.text("A8"), QString("合计金额：30.00元"));
    QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(shop.prompter.texts().join("|")));

    // A long export is written beside a progress dialog and arrives whole.
    ExportTable big;
    // 25000 rows below the five heading rows end on row 25005, so none are lost while the progress
    // dialog runs.
    for (int i = 0; i < 25000; ++i)
        big.addRow({ExportCell::text(QString::number(i))});
    QVERIFY(!ExportSaver(shop.prompter, &sales).save(big, "long").isEmpty());
    QCOMPARE(sheet().lastRow(), 25005);
}

void ReceivablesScreensTest::printAndExportCarryTheRowsShown()
{
    QVERIFY(xlsxReaderAvailable());
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    seed(shop.db);
    QString written;
    ExportSaver::setHooks([&](QWidget*, const QString& s) { return shop.dir.filePath(QFileInfo(s).fileName()); },
                          [&](const QString& p) { written = p; });
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    ListSheet printed;
    // Print hooks capture the sheet instead of printing, so its notes and rows can be compared.
    const auto hook = [&](const ListSheet& s) { printed = s; };
    const auto exported = [&](const char* cell) {
        const XlsxContents c = readXlsx(written);
        written.clear();
        return c.text(cell);
    };
    const auto setBox = [](QWidget* w, const char* name, const QString& text) {
        w->findChild<QComboBox*>(name)->setEditText(text);
    };

    // Ledger: part of a name finds the customer; then another name is chosen, unsearched.
    LedgerWindow ledger(ctx);
    ledger.setPrintHook(hook);
    setBox(&ledger, "DataCombo1", "张");
    ledger.search();
    QCOMPARE(ledger.findChild<QComboBox*>("DataCombo1")->currentText(), QString("张三"));
    QCOMPARE(ledger.findChild<QLabel*>("Label8")->text(), QString("80.00 元"));
    // Typing another name without searching must not change what prints or exports: both still
    // carry 张三 and his one row.
    setBox(&ledger, "DataCombo1", "李四");
    ledger.printStatement();
    QCOMPARE(printed.noteLeft, QString("客户名称： 张三"));
    QCOMPARE(printed.rows.size(), 1);
    ledger.exportRows();
    QCOMPARE(exported("B6"), QString("张三"));
    // Part of two names: the list offers the two; the one picked is searched.
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian) "
                 "VALUES ('000003', '张小明', '发货', 7, 0, 7, '王会计', '2025-12-03')")
        .finish();
    auto* customer = ledger.findChild<QComboBox*>("DataCombo1");
    setBox(&ledger, "DataCombo1", "张");
    ledger.search();
    customer->hidePopup();
    QCOMPARE(customer->count(), 2);
    QCOMPARE(customer->currentText(), QString("张"));
    customer->setCurrentIndex(1);
    ledger.search();
    // 7.00 is all of 张小明's debt, from the row just added.
    QCOMPARE(ledger.findChild<QLabel*>("Label8")->text(), QString("7.00 元"));
    QCOMPARE(customer->currentText(), QString("张小明"));
    QCOMPARE(customer->count(), 3);

    // Receipts: the month queried, not the month typed since; an empty answer empties.
    ReceiptQueryWindow receipts(ctx, 52);
    receipts.setPrintHook(hook);
    setBox(&receipts, "DataCombo1", "admin");
    setBox(&receipts, "DataCombo2", "2025-12");
    receipts.runQuery();
    // The month is changed after the query: print and export must still carry the queried 2025-12
    // and its two rows.
    setBox(&receipts, "DataCombo2", "2025-11");
    receipts.printRows();
    QCOMPARE(printed.noteRight, QString("时  间：2025-12"));
    QCOMPARE(printed.rows.size(), 2);
    receipts.exportRows();
    QCOMPARE(exported("A7"), QString("000002"));
    // Running again now queries 2025-11, which has no receipts, so the grid and both totals are
    // emptied rather than left from December.
    receipts.runQuery();
    QCOMPARE(shop.prompter.last(), QString("没有要查询的数据！"));
    QCOMPARE(receipts.findChild<QTableView*>("DataGrid1")->model()->rowCount(), 0);
    QCOMPARE(receipts.findChild<QLabel*>("Label_yingshou")->text(), QString());
    QCOMPARE(receipts.findChild<QLabel*>("Label_yishou")->text(), QString());

    // Sales query by customer and day.
    SalesQueryWindow sales(ctx, 31);
    sales.setPrintHook(hook);
    setBox(&sales, "DataCombo1", "张三");
    setBox(&sales, "DataCombo2", "2025-12-01");
    sales.runQuery();
    QTRY_VERIFY(!sales.totalPending());
    QCOMPARE(sales.findChild<QLabel*>("Label4")->text(), QString("100.00 元"));
    // Another name is typed but not queried, so print and export still carry 张三's rows.
    setBox(&sales, "DataCombo1", "李四");
    sales.printStatement();
    QCOMPARE(printed.noteLeft, QString("查询对象： 张三"));
    QCOMPARE(printed.rows.value(0).value(1), QString("张三"));
    sales.exportRows(false);
    QCOMPARE(exported("B6"), QString("张三"));
    sales.runQuery(); // 李四 bought nothing that day
    QCOMPARE(shop.prompter.last(), QString("没有查询结果！"));
    QCOMPARE(sales.findChild<QTableView*>("DataGrid1")->model()->rowCount(), 0);
    // The total label is cleared too, so no figure from 张三 remains.
    QCOMPARE(sales.findChild<QLabel*>("Label4")->text(), QString());
}

// The sales query's total is added up aside: the rows show at once and the exact total once
// ready; print and export carry the exact total without waiting for it; a new query or a
// change told meanwhile ends the total running, so an old total never lands on the label.
void ReceivablesScreensTest::salesTotalComesAfterItsRows()
{
    QVERIFY(xlsxReaderAvailable());
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    seed(shop.db);
    // A November sale of 7 gives the 2025-11 query a total unlike December's 130, so a stale total
    // would show.
    shop.db.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian, fahuoren) "
                 "VALUES ('000003', '王五', '钉子', '盒', 1, 7, 7, '2025-11-30', 'admin')")
        .finish();
    QString written;
    ExportSaver::setHooks([&](QWidget*, const QString& s) { return shop.dir.filePath(QFileInfo(s).fileName()); },
                          [&](const QString& p) { written = p; });
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    ListSheet printed;
    SalesQueryWindow sales(ctx, 12);
    sales.setPrintHook([&](const ListSheet& s) { printed = s; });
    sales.show();
    auto* month = sales.findChild<QComboBox*>("DataCombo1");
    auto* total = sales.findChild<QLabel*>("Label4");
    month->setEditText("2025-12");
    sales.runQuery();
    QCOMPARE(sales.findChild<QTableView*>("DataGrid1")->model()->rowCount(), 2);
    // Print and export run before the background total lands and still carry the exact 130.00.
    sales.printStatement();
    QCOMPARE(printed.totalLine, QString("￥：130.00"));
    sales.exportRows(false);
    // Two data rows at 6 and 7, then the total line at A9.
    QCOMPARE(readXlsx(written).text("A9"), QString("合计金额：130.00元"));
    QTRY_COMPARE(total->text(), QString("130.00 元"));
    // Every total the screen is told from here on.
    QStringList told;
    // Every result the background total reports from here on is recorded, whether or not it
    // reaches the label.
    connect(sales.findChild<BackgroundTotal*>(), &BackgroundTotal::ready,
            [&](const Decimal& d) { told << formatMoney(d); });
    // Waits for the running total to end, then delivers queued events, so any stale ready signal
    // still waiting would be recorded.
    const auto settle = [&] {
        QTRY_VERIFY(!sales.totalPending());
        QCoreApplication::processEvents();
    };

    // Each first total is let run to its end, its result waiting in the event queue.
    month->setEditText("2025-11");
    sales.runQuery();
    // The pause lets the November total finish with its 7 queued; the new query must drop it, so
    // only 130 is told.
    QThread::msleep(200);
    month->setEditText("2025-12");
    sales.runQuery();
    settle();
    QCOMPARE(told, QStringList{"130.00"});
    QCOMPARE(total->text(), QString("130.00 元"));

    told.clear();
    sales.runQuery();
    QThread::msleep(200);
    // The notice arrives while 130 is waiting; the rerun counts the new 20, so only 130 + 20 = 150
    // is told.
    committedElsewhere(shop.db, "INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian, "
                                "fahuoren) VALUES ('000004', '李四', '胶带', '卷', 5, 4, 20, '2025-12-06', 'admin')");
    settle();
    QCOMPARE(told, QStringList{"150.00"});
    QCOMPARE(total->text(), QString("150.00 元"));
    QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(shop.prompter.texts().join("|")));
}

void ReceivablesScreensTest::enterInAGridPressesNothing()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    seed(shop.db);
    shop.prompter.defaultAnswer = false; // a print would ask about a PDF and stop there
    bool exported = false;
    // Any export attempt sets the flag; the hook returns no path, so nothing is written.
    ExportSaver::setHooks([&](QWidget*, const QString&) { exported = true; return QString(); }, {});
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    DebtorListWindow debtors(ctx);
    SalesQueryWindow query(ctx, 35);
    for (QDialog* w : {static_cast<QDialog*>(&debtors), static_cast<QDialog*>(&query)}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        if (w == &query) {
            // Return in the number box moves on to the query button, and the second Return runs
            // it, so the grid has rows.
            query.findChild<QComboBox*>("DataCombo2")->setEditText("000001");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // on to "查询"
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        auto* grid = w->findChild<QTableView*>("DataGrid1");
        QVERIFY(grid->model()->rowCount() > 0);
        // Enter on a row is left over by the grid: no button takes it up.
        for (auto* b : w->findChildren<QPushButton*>()) {
            b->setFocus();
            grid->setFocus();
            shop.prompter.clear();
            QTest::keyClick(grid, Qt::Key_Return);
            QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(b->text() + shop.prompter.texts().join("|")));
            QVERIFY(w->isVisible());
        }
        w->close();
    }
    QVERIFY(!exported);
}


void ReceivablesScreensTest::openScreensFollowAnotherTill()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    seed(shop.db);
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    // The other till: a second program on the same shop.
    Database other;
    ConnectionSettings settings;
    QString error;
    QVERIFY2(shop.folder->readSettings(&settings, &error), qPrintable(error));
    QVERIFY2(other.open(settings, &error), qPrintable(error));

    LedgerWindow ledger(ctx);
    ledger.show();
    ledger.findChild<QComboBox*>("DataCombo1")->setEditText("张三");
    ledger.search();
    QCOMPARE(ledger.findChild<QLabel*>("Label8")->text(), QString("80.00 元"));
    const QString number = ledger.findChild<QLineEdit*>("Text4")->text();
    // Input not yet saved must survive the refresh.
    ledger.findChild<QLineEdit*>("Text2")->setText("5"); // an amount being typed here

    ReceiptQueryWindow receipts(ctx, 52);
    receipts.show();
    receipts.findChild<QComboBox*>("DataCombo1")->setEditText("admin");
    receipts.findChild<QComboBox*>("DataCombo2")->setEditText("2025-12");
    receipts.runQuery();
    QCOMPARE(receipts.findChild<QLabel*>("Label_yishou")->text(), QString("20.00 元"));
    // A query being typed must survive the refresh too.
    receipts.findChild<QComboBox*>("DataCombo2")->setEditText("2025-1"); // typing the next query

    SalesQueryWindow sales(ctx, 12);
    sales.show();
    sales.findChild<QComboBox*>("DataCombo1")->setEditText("2025-12");
    sales.runQuery();
    QTRY_VERIFY(!sales.totalPending());
    QCOMPARE(sales.findChild<QLabel*>("Label4")->text(), QString("130.00 元"));

    DebtorListWindow debtors(ctx);
    debtors.show();
    const auto debtorsTotal = [&] { return debtors.findChild<QLabel*>("Label2")->text(); };
    const QString before = debtorsTotal();

    // The other till takes a repayment of 张三 and sells to 李四; its notice arrives here.
    const CustomerLedger::Repayment paid =
        CustomerLedger(other, shop.session).repay({"张三", "客户还款", "30", "admin", "2025-12-05"});
    QVERIFY(!paid.refusal);
    other.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian, fahuoren) "
               "VALUES ('000009', '李四', '胶带', '卷', 5, 4, 20, '2025-12-06', 'admin')")
        .finish();
    QVERIFY(shop.prompter.texts().isEmpty());
    // The notice is raised on the shop's own connection, as if heard from the other till;
    // letNoticesArrive then lets it reach the screens.
    ShopChange change;
    change.add(ShopChange::Documents);
    shop.db.changes().notify(change);
    letNoticesArrive();

    QCOMPARE(ledger.findChild<QLabel*>("Label8")->text(), QString("50.00 元"));
    QCOMPARE(ledger.findChild<QLabel*>("Label14")->text(), QString("50.00 元"));
    // The next repayment number moves past the one the other till used.
    QVERIFY(ledger.findChild<QLineEdit*>("Text4")->text() != number);
    QCOMPARE(ledger.findChild<QLineEdit*>("Text2")->text(), QString("5"));
    QCOMPARE(ledger.findChild<QComboBox*>("DataCombo1")->currentText(), QString("张三"));
    QCOMPARE(receipts.findChild<QLabel*>("Label_yishou")->text(), QString("50.00 元"));
    QCOMPARE(receipts.findChild<QComboBox*>("DataCombo2")->currentText(), QString("2025-1"));
    QTRY_VERIFY(!sales.totalPending());
    QCOMPARE(sales.findChild<QLabel*>("Label4")->text(), QString("150.00 元"));
    QVERIFY(debtorsTotal() != before);
    QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(shop.prompter.texts().join("|")));
}


void ReceivablesScreensTest::dayCloseFromTheKeyboard()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    // The session is given the admin key derived for the current user before the close screen
    // opens.
    shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
    shop.session.TodayText = "2026-12-13";
    // Five money rows on the close day: a cash sale, a WeChat sale, a card repayment, a return and
    // a sale taken by 小李, which falls outside admin's shift.
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, weixin, "
                 "zhifubao, yinhangka) VALUES "
                 "('000001', '甲', '发货', 100, 100, 0, 'admin', '2026-12-13', 0, 0, 0), "
                 "('000002', '乙', '发货', 50, 50, 0, 'admin', '2026-12-13', 50, 0, 0), "
                 "('000003', '丙', '客户还款', NULL, 20, -20, 'admin', '2026-12-13', 0, 0, 20), "
                 "('000004', '丁', '退货', -10, -10, 0, 'admin', '2026-12-13', 0, 0, 0), "
                 "('000005', '戊', '发货', 30, 30, 0, '小李', '2026-12-13', 0, 0, 0)")
        .finish();
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    DayCloseWindow w(ctx);
    ListSheet printed;
    w.setPrintHooks([&](const ListSheet& s) { printed = s; }, {});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* who = w.findChild<QComboBox*>("Combo_caozuoyuan");
    QCOMPARE(who->currentText(), QString("admin"));
    QCOMPARE(who->count(), 3); // 全部, admin, 小李

    auto* openingFloat = w.findChild<QLineEdit*>("Text_beiyongjin");
    openingFloat->selectAll();
    type(openingFloat, "100");
    QTest::keyClick(openingFloat, Qt::Key_Return); // on to 计算
    QVERIFY(w.findChild<QPushButton*>("Command_jisuan")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w.findChild<QLabel*>("Label_yingyou")->text(), QString("190.00 元")); // 100 + 100 - 10
    const auto* grid = w.findChild<QTableWidget*>("DataGrid1");
    QCOMPARE(grid->item(0, 2)->text(), QString("50.00"));  // sales by WeChat
    QCOMPARE(grid->item(1, 4)->text(), QString("20.00"));  // repaid by card
    // Admin's money taken in: 100 + 50 + 20 - 10 = 160; 小李's 30 is not counted.
    QCOMPARE(grid->item(3, 5)->text(), QString("160.00")); // taken in, all ways
    // Another till takes 5 in cash meanwhile: the shift on screen counts it.
    committedElsewhere(shop.db, "INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, "
                                "shijian) VALUES ('000006', '己', '发货', 5, 5, 0, 'admin', '2026-12-13')");
    // The notice recomputes the open shift at once: 190 + 5 = 195 expected.
    QCOMPARE(w.findChild<QLabel*>("Label_yingyou")->text(), QString("195.00 元"));
    w.findChild<QPushButton*>("Command_jisuan")->setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* counted = w.findChild<QLineEdit*>("Text_shidian");
    QVERIFY(counted->hasFocus());
    type(counted, "190");
    // Counted 190 against 195 expected: 190 - 195 = -5.
    QCOMPARE(w.findChild<QLabel*>("Label_chae")->text(), QString("-5.00 元"));
    QTest::keyClick(counted, Qt::Key_Return);
    QVERIFY(w.findChild<QPushButton*>("Command_rijie")->hasFocus());
    // The first answer confirms the close; the second declines the print offered after it.
    shop.prompter.answers = {true, false}; // close it; no print now
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM rijie").toInt(), 1);
    QCOMPARE(Decimal::fromVariant(shop.db.scalar("SELECT chae FROM rijie")), Decimal::fromInt(-5));
    QVERIFY(!w.findChild<QPushButton*>("Command_rijie")->isEnabled()); // a close is never made twice

    // The close printed again, as stored.
    w.printList();
    QCOMPARE(printed.title, QString("交 班 日 结 单"));
    QVERIFY(printed.rows.contains(QStringList{"实点现金", "190.00", "", "", "", ""}));

    // The next shift starts empty.
    auto* closes = w.findChild<QComboBox*>("Combo_yijie");
    // Two entries are offered. activated is emitted by hand because setCurrentIndex alone does not
    // emit it; the first entry then shows 100.00, the float alone, with closing enabled again.
    QCOMPARE(closes->count(), 2);
    closes->setCurrentIndex(0);
    Q_EMIT closes->activated(0);
    QCOMPARE(w.findChild<QLabel*>("Label_yingyou")->text(), QString("100.00 元"));
    QVERIFY(w.findChild<QPushButton*>("Command_rijie")->isEnabled());

    // An operator is offered their own shift only: not the whole shop, not the others.
    shop.session.CurrentUser = "小李";
    shop.session.CurrentUserKey = "小李80key";
    DayCloseWindow mine(ctx);
    // Only 小李's own shift is offered.
    const auto* offered = mine.findChild<QComboBox*>("Combo_caozuoyuan");
    QCOMPARE(offered->count(), 1);
    QCOMPARE(offered->currentText(), QString("小李"));
}

// Tills on a server report the offline sales they hold: the administrator sees them, an
// operator is refused, and the day close asks before it closes without them.
void ReceivablesScreensTest::salesHeldAtTillsForTheAdministrator()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
    shop.session.TodayText = "2026-12-13";
    // m-a holds 3 unsent sales and m-b none.
    shop.db.exec("INSERT INTO zhongduan(jiqi, mingcheng, weishangchuan, shibai, gengxin) VALUES "
                 "('m-a', '前台', 3, 0, '2026-12-13 09:30:00'), ('m-b', '后台', 0, 0, '2026-12-13 09:31:00')")
        .finish();
    AppContext ctx{shop.db, shop.session, *shop.folder, shop.prompter};
    MainWindow desk(ctx);
    QVERIFY(desk.openDesk());
    registerScreens(desk, ctx);
    auto* entry = desk.findChild<QAction*>("zhongduan");
    QVERIFY(entry);

    // An operator's key is swapped in for one trigger and the admin key restored after.
    const QString admin = shop.session.CurrentUserKey;
    shop.session.CurrentUserKey = "小李80key";
    entry->trigger();
    // No screen opens and the rights message is shown.
    QVERIFY(!openScreen("zhongduan"));
    QCOMPARE(shop.prompter.last(), QString("权限不够！只有管理员可以处理。"));
    shop.session.CurrentUserKey = admin;

    shop.prompter.clear();
    entry->trigger();
    auto* screen = qobject_cast<QDialog*>(openScreen("zhongduan"));
    QVERIFY(screen);
    QCOMPARE(screen->windowTitle(), QString("各收银机离线单"));
    const QAbstractItemModel* rows = screen->findChild<QTableView*>("DataGrid1")->model();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->headerData(2, Qt::Horizontal).toString(), QString("待上传"));
    QCOMPARE(rows->index(0, 1).data().toString(), QString("前台"));
    QCOMPARE(rows->index(0, 2).data().toString(), QString("3"));
    // 3 + 0 = 3 across both tills.
    QCOMPARE(screen->findChild<QLabel*>("Label_heji")->text(), QString("各收银机共有 3 张离线单还没有上传到服务器"));
    screen->close();
    QApplication::processEvents();

    DayCloseWindow w(ctx);
    // Answering no to the warning leaves no close row, and that warning is the only prompt raised.
    shop.prompter.answers = {false};
    w.closeShift();
    QCOMPARE(shop.prompter.last(), QString("收银机 1 还有 3 张离线单没有上传，这些销售上传后才计入日结。仍要日结吗？"));
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM rijie").toInt(), 0);
    QVERIFY2(shop.prompter.entries.size() == 1, qPrintable(shop.prompter.texts().join("|")));
}

QTEST_MAIN(ReceivablesScreensTest)
#include "tst_receivables.moc"
