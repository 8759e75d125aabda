/*
 * Drives the super-user panel and the screens reached from it the way a user would, with mouse,
 * keyboard, input method and clipboard. These are the password and personnel dialogs, the audit
 * log, performance, credits, sales return, special processing and wrong-document screens. Each
 * test builds a TempShop, logs a user in, and hands the screen an AppContext from context(), which
 * first stores the session's AdminKey. Message boxes go to shop.prompter, which records each text,
 * title and icon and answers yes/no questions from its answers list, so tests can both script
 * replies and compare exact texts. Rows are inserted with plain SQL before a screen opens and read
 * back with scalar() after an action.
 */
#include "Notices.h"
#include "Controls.h"
#include "TempShop.h"
#include "XlsxReader.h"

#include "returns/Corrections.h"
#include "returns/ui/SalesReturnWindow.h"
#include "returns/ui/SpecialProcessingDialog.h"
#include "returns/ui/WrongDocumentDialog.h"
#include "salesdesk/DeskOpening.h"
#include "reports/ui/ExportSaver.h"
#include "reports/ui/PerformanceWindow.h"
#include "users/AuditLog.h"
#include "users/ui/AuditLogDialog.h"
#include "users/ui/CreditsDialog.h"
#include "users/ui/PersonnelDialog.h"
#include "users/ui/SuperPasswordDialog.h"
#include "users/ui/SuperUserPanel.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QValueAxis>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QListView>
#include <QPointer>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QtTest>

// The super-user panel and the return window as a user drives them.
class SuperUserPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyButtonOpensOrSaysWhatIsMissing();
    void personnelIsForTheSuperUserOnly();
    void clearingOnlyOnYes();
    void passwordDialogByKeyboard();
    void personnelByKeyboard();
    void auditLogRefusesMistypedDatesEverywhere();
    void openAuditLogShowsNewCorrections();
    void performanceRefusesPastedText();
    void creditsChangeOnlyByTheirButton();
    void creditsOfferTheStaffList();
    void performanceChartShowsReturnsBelowZero();
    void performanceRowsAddUpToTheirTotal();
    void returnByKeyboard();
    void returnCancelledOrClosedMidEntry();
    void voidAsksFirstAndNoChangesNothing();

private:
    // Call this only after logIn: the AdminKey is derived from the database for the user currently
    // in the session, and contextOf then builds the AppContext from the shop.
    static AppContext context(TempShop& shop)
    {
        shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
        return contextOf(shop);
    }
};

void SuperUserPanelTest::everyButtonOpensOrSaysWhatIsMissing()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    SuperUserPanel panel(context(shop));
    QCOMPARE(panel.windowTitle(), QString("超级用户管理"));
    // In a fresh panel none of these buttons has a screen registered, so each click is expected
    // only to record the missing-screen text built from the button's own caption.
    for (const char* name : {"Command3", "Command2", "Command8", "Command10", "Command11", "Command9", "Command12"}) {
        shop.prompter.clear();
        auto* b = panel.findChild<QPushButton*>(name);
        QVERIFY2(b, name);
        b->click();
        QCOMPARE(shop.prompter.last(), SuperUserPanel::missingText(b->text()));
    }
    bool opened = false;
    // registerScreen ties a button's object name to an opener. Once Command11 has one, its click
    // calls the opener and shows no message.
    SuperUserPanel::registerScreen("Command11", [&](AppContext, QWidget*) { opened = true; });
    shop.prompter.clear();
    panel.findChild<QPushButton*>("Command11")->click();
    QVERIFY(opened);
    QVERIFY(shop.prompter.texts().isEmpty());
    // Registering an empty function puts Command11 back to its missing state; the registry is
    // static, so a leftover opener would reach later tests in the same run.
    SuperUserPanel::registerScreen("Command11", {});
}

void SuperUserPanelTest::personnelIsForTheSuperUserOnly()
{
    TempShop shop;
    // This user has the 88 prefix and the "y" flag but is not admin, and the personnel button is
    // expected to refuse them.
    shop.addUser("经理", "88", "1", true, "y");
    QVERIFY(shop.logIn("经理", "1"));
    SuperUserPanel panel(context(shop));
    panel.findChild<QPushButton*>("Command4")->click();
    QCOMPARE(shop.prompter.last(), QString("权限不够！无法打开"));
    // The refusal has an empty title.
    QCOMPARE(shop.prompter.entries.last().title, QString());
}

void SuperUserPanelTest::clearingOnlyOnYes()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO kehu(kehu) VALUES ('张三')").finish();
    SuperUserPanel panel(context(shop));
    // answers feeds the next yes/no question in order; false answers no.
    shop.prompter.answers = {false};
    panel.findChild<QPushButton*>("Command13")->click();
    QCOMPARE(shop.prompter.entries.last().text, QString("是否确定要清空数据库，确定清空请按“是”，不清空请按“否”"));
    QCOMPARE(shop.prompter.entries.last().title, QString("重要提示"));
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 1);
    // shd-*.db files in the shop's home folder are counted: declining the question leaves none and
    // kehu untouched, while yes leaves exactly one and an empty kehu.
    QCOMPARE(QDir(shop.home()).entryList({"shd-*.db"}).size(), 0);
    shop.prompter.answers = {true};
    panel.findChild<QPushButton*>("Command13")->click();
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 0);
    QCOMPARE(QDir(shop.home()).entryList({"shd-*.db"}).size(), 1);
}

void SuperUserPanelTest::passwordDialogByKeyboard()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    SuperPasswordDialog dlg(context(shop));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.findChild<QLineEdit*>("Text1")->setFocus();
    // Enter in each box moves focus to the next, so the four values go in focus order, and after
    // the last Enter focus is expected on Command1.
    for (const char* typed : {"admin", "888888", "boss", "pw"}) {
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QPushButton*>("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.prompter.last(), QString("      密码修改成功！   "));
    // The name and password typed last then log in.
    QVERIFY(shop.logIn("boss", "pw"));
}

void SuperUserPanelTest::personnelByKeyboard()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    PersonnelDialog dlg(context(shop));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const auto typeAndEnter = [](const QStringList& typed) {
        for (const QString& t : typed) {
            QTest::keyClicks(QApplication::focusWidget(), t);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    };
    dlg.findChild<QLineEdit*>("Text1")->setFocus();
    // Starting from Text1, two values and two Enters reach Command1, whose Enter adds liu with
    // password 1.
    typeAndEnter({"liu", "1"});
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QPushButton*>("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A separate Session checks the new login without touching the admin session the dialog uses.
    Session other;
    QVERIFY(shop.logIn("liu", "1", &other));

    // The check box comes between the last password and "确认修改".
    dlg.findChild<QLineEdit*>("Text5")->setFocus();
    typeAndEnter({"liu", "1", "boss", "2"});
    auto* makeAdmin = dlg.findChild<QCheckBox*>("Check1");
    QCOMPARE(QApplication::focusWidget(), makeAdmin);
    // Space ticks the box, and Return then moves focus on to Command3 instead of toggling it
    // again.
    QTest::keyClick(makeAdmin, Qt::Key_Space);
    QVERIFY(makeAdmin->isChecked());
    QTest::keyClick(makeAdmin, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QPushButton*>("Command3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.prompter.last(), QString("      密码修改成功！   "));
    // The ticked box is stored as "y" in beiyong for the name typed third.
    QCOMPARE(shop.db.scalar("SELECT beiyong FROM yonghu WHERE name = 'boss'").toString(), QString("y"));
}

void SuperUserPanelTest::auditLogRefusesMistypedDatesEverywhere()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    bool saved = false;
    // The first hook stands in for the save-file chooser and would set saved, so saved staying
    // false shows that no export began.
    ExportSaver::setHooks([&](QWidget*, const QString&) { saved = true; return QString(); }, {});
    AuditLogDialog dlg(context(shop));
    dlg.findChild<QLineEdit*>("Text1")->setText("2026/01/01");
    // A string range from "2026/01/01" would print and export another year's rows.
    for (const char* button : {"Command1", "Command2", "Command3"}) {
        shop.prompter.clear();
        dlg.findChild<QPushButton*>(button)->click();
        // Each of the three buttons refuses the slash date with the same single notice.
        QCOMPARE(shop.prompter.texts(), QStringList{"日期请按“yyyy-mm-dd”输入，例如 2026-01-31。"});
    }
    QVERIFY(!saved);
    // The hooks are reset so later tests get the normal chooser.
    ExportSaver::setHooks({}, {});
}

void SuperUserPanelTest::openAuditLogShowsNewCorrections()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    {
        WriteTransaction tx(shop.db);
        // Eighty audit rows give the grid room to scroll and to hold a chosen row 40 rows from the
        // top.
        for (int i = 0; i < 80; ++i)
            tx.audit(shop.session, "修改客户资料", QString(), QString("客户 %1").arg(i));
        tx.commit();
    }
    // correct inserts a songhuodan line under the given number and deletes that document through
    // Corrections; letNoticesArrive then lets the change reach the open dialog. The log is
    // expected to show the deletion at the top.
    const auto correct = [&](const QString& number) {
        shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, shuliang, danjia, jine, bianhao, shijian) "
                     "VALUES ('甲', '01010001', '螺丝', 1, 2, 2, ?, '2026-01-05')",
                     {number})
            .finish();
        QVERIFY(Corrections(shop.db, shop.session).deleteDocument(number).done);
        letNoticesArrive();
    };
    AuditLogDialog dlg(context(shop));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* grid = dlg.findChild<QTableView*>("DataGrid1");
    const auto cell = [&](int row, int column) { return grid->model()->index(row, column).data().toString(); };
    // The text at row 40, column 4 is kept so the same entry can be found again after rows are
    // added above it.
    const QString chosen = cell(40, 4);
    grid->setCurrentIndex(grid->model()->index(40, 4));
    grid->verticalScrollBar()->setValue(30);
    // Dates half typed and not yet queried are neither used nor refused by a notice.
    dlg.findChild<QLineEdit*>("Text1")->setText("2026/0");
    shop.prompter.clear();

    correct("XS0001");
    QCOMPARE(cell(0, 2), QString("删除错单"));
    QCOMPARE(cell(0, 3), QString("XS0001"));
    // One new row at the top moves the chosen entry from row 40 to 41, and the selection follows
    // it in the same column while the scroll position stays at 30.
    QCOMPARE(grid->currentIndex().row(), 41);
    QCOMPARE(grid->currentIndex().column(), 4);
    QCOMPARE(cell(41, 4), chosen);
    QCOMPARE(grid->verticalScrollBar()->value(), 30);
    // The half-typed date brought no notice when the log refreshed.
    QVERIFY(shop.prompter.texts().isEmpty());

    // Hidden, the log is read again when it shows.
    dlg.hide();
    // While hidden the dialog is not refreshed; on show it reads the log again, so XS0002 is at
    // the top and the chosen entry is now at row 42.
    correct("XS0002");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(cell(0, 3), QString("XS0002"));
    QCOMPARE(cell(42, 4), chosen);
    QVERIFY(shop.prompter.texts().isEmpty());
}

void SuperUserPanelTest::performanceRefusesPastedText()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    PerformanceWindow w(context(shop));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* sales = w.findChild<QLineEdit*>("Text1");
    auto* percent = w.findChild<QLineEdit*>("Text2");
    auto* commission = w.findChild<QLineEdit*>("Text3");
    sales->setFocus();
    QTest::keyClicks(sales, "1000");
    percent->setFocus();
    QTest::keyClicks(percent, "5");
    // Commission is sales times percent: 1000 × 5 % = 50.00, shown with two decimals.
    QCOMPARE(commission->text(), QString("50.00"));
    // Pasted text is refused as a typed letter is, and the box keeps what it had.
    const QString letters = "不能输入字符，只能输入数字。";
    // selectAll first means an accepted paste would replace the whole box. The kept text and the
    // unchanged 50.00 commission show that each paste is refused outright.
    const struct { QLineEdit* box; const char* pasted; const char* kept; QString message; } cases[] = {
        {sales, "1,000", "1000", letters}, {percent, "5%", "5", letters}, {sales, "abc", "1000", letters},
        {sales, "1.2.3", "1000", "数字格式不对，请重新输入。"}, // the desk's one number rule
    };
    for (const auto& c : cases) {
        shop.prompter.clear();
        c.box->setFocus();
        c.box->selectAll();
        QApplication::clipboard()->setText(c.pasted);
        QTest::keySequence(c.box, QKeySequence::Paste);
        QCOMPARE(shop.prompter.texts(), QStringList{c.message});
        QCOMPARE(c.box->text(), QString(c.kept));
        QCOMPARE(commission->text(), QString("50.00"));
    }
}

void SuperUserPanelTest::performanceChartShowsReturnsBelowZero()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    // The second row carries negative amounts, -50 and -20, so the chart's vertical axis must
    // reach below zero.
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, yingshou, y2, shijian, yuangong) VALUES "
                 "('000001', '张三', 100, 40, '2026-12-01', '乙'), ('000002', '张三', -50, -20, '2026-12-02', '甲')")
        .finish();
    PerformanceWindow w(context(shop));
    // Nothing computed yet: no bars and no axis of made-up ticks.
    QVERIFY(w.findChild<QChartView*>("chart")->chart()->axes().isEmpty());
    w.findChild<QComboBox*>("DataCombo2")->setCurrentText("2026-12");
    w.findChild<QCheckBox*>("Check1")->setChecked(true);
    w.findChild<QPushButton*>("Command1")->click();
    QVERIFY(shop.prompter.texts().isEmpty());
    const QList<QAbstractAxis*> axes = w.findChild<QChartView*>("chart")->chart()->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    const auto* y = qobject_cast<QValueAxis*>(axes.first());
    QVERIFY(y);
    // The range must first cover both values; the next checks pin it to round ticks.
    QVERIFY2(y->min() <= -50 && y->max() >= 100, qPrintable(QString("%1..%2").arg(y->min()).arg(y->max())));
    // Round ticks: -50, 0, 50, 100.
    QCOMPARE(y->min(), -50.0);
    QCOMPARE(y->max(), 100.0);
    // Four ticks from -50 to 100 are 150 / 3 = 50 apart.
    QCOMPARE(y->tickCount(), 4);

    // The export carries the table on screen, though the month box was emptied since.
    QString written;
    // The save hook returns a path in the shop's temp folder under the suggested file name, and
    // the second hook records the path that was written.
    ExportSaver::setHooks([&](QWidget*, const QString& s) { return shop.dir.filePath(QFileInfo(s).fileName()); },
                          [&](const QString& p) { written = p; });
    w.findChild<QComboBox*>("DataCombo2")->setCurrentText("");
    w.findChild<QPushButton*>("Command2")->click();
    ExportSaver::setHooks({}, {});
    QVERIFY2(shop.prompter.texts().isEmpty(), qPrintable(shop.prompter.texts().join("|")));
    const XlsxContents c = readXlsx(written);
    // The first data row is expected at A6, with 乙 above 甲 as in the table.
    QCOMPARE(c.text("A6"), QString("乙"));
    QCOMPARE(c.text("A7"), QString("甲"));
}

// 1 % of 1.50 is 0.015: the row shows it so, and the column adds up to the total shown.
void SuperUserPanelTest::performanceRowsAddUpToTheirTotal()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, yingshou, y2, shijian, yuangong) VALUES "
                 "('000001', '张三', 2000, 1000, '2026-12-01', '甲'), ('000002', '张三', 10, 1.50, '2026-12-02', '乙'), "
                 "('000003', '李四', 10, 1.50, '2026-12-03', '丙')")
        .finish();
    PerformanceWindow w(context(shop));
    w.findChild<QComboBox*>("DataCombo2")->setCurrentText("2026-12");
    w.findChild<QCheckBox*>("Check1")->setChecked(true);
    // Text4 is the percent for the commission column: 1 % of 1000 is 10.00 and 1 % of 1.50 is
    // 0.015.
    w.findChild<QLineEdit*>("Text4")->setText("1");
    w.findChild<QPushButton*>("Command1")->click();
    QVERIFY(shop.prompter.texts().isEmpty());
    const QAbstractItemModel* grid = w.findChild<QTableView*>("DataGrid2")->model();
    QStringList shown;
    for (int r = 0; r < grid->rowCount(); ++r)
        shown << grid->index(r, 3).data().toString();
    QCOMPARE(shown, QStringList({"0.015", "0.015", "10.00"})); // 丙, 乙, 甲
    // 0.015 + 0.015 + 10.00 = 10.03. Rounding each row to two places would give 10.02 or 10.04
    // instead, so the rows are shown with the third place.
    QCOMPARE(w.findChild<QLineEdit*>("Text6")->text(), QString("10.03"));
}

void SuperUserPanelTest::creditsOfferTheStaffList()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    // 甲 and 乙 are listed as staff, while the xianjin row is credited to 丙, who is not listed.
    shop.db.exec("INSERT INTO yuangong(yuangong1) VALUES ('甲'), ('乙')").finish();
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, shijian, yuangong) "
                 "VALUES ('000001', '张三', '发货', 9, '2026-12-01', '丙')").finish();
    CreditsDialog dlg(context(shop));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* grid = dlg.findChild<QTableView*>("DataGrid1");
    // The staff column is the grid's last column.
    const QModelIndex staff = grid->model()->index(0, grid->model()->columnCount() - 1);
    grid->setCurrentIndex(staff);
    grid->edit(staff);
    // The editor is searched for among the viewport's children, where a QTableView places its open
    // editors.
    auto* box = grid->viewport()->findChild<QComboBox*>("staffEditor");
    QVERIFY(box);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    // The staff, and the credit as stored though its name is no longer listed.
    QCOMPARE(offered, QStringList({"丙", "甲", "乙"}));
    // The open editor starts on the stored value.
    QCOMPARE(box->currentText(), QString("丙"));
    box->setCurrentIndex(2);
    // setModelData writes the combo's choice into the model; index 2 is 乙 in the order 丙, 甲, 乙.
    grid->itemDelegateForIndex(staff)->setModelData(box, grid->model(), staff);
    QCOMPARE(staff.data().toString(), QString("乙"));
}

void SuperUserPanelTest::creditsChangeOnlyByTheirButton()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, shijian, yuangong) "
                 "VALUES ('000001', '张三', '发货', 9, '2026-12-01', '甲')").finish();
    CreditsDialog dlg(context(shop));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* grid = dlg.findChild<QTableView*>("DataGrid1");
    QCOMPARE(grid->model()->rowCount(), 1);
    const QModelIndex staff = grid->model()->index(0, grid->model()->columnCount() - 1);
    // setData changes only the model; the database keeps 甲 until Command1 is pressed.
    QVERIFY(grid->model()->setData(staff, "乙"));
    // Enter on the row moves nothing into the database.
    grid->setFocus();
    grid->setCurrentIndex(staff);
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(shop.prompter.texts().isEmpty());
    QCOMPARE(shop.db.scalar("SELECT yuangong FROM xianjin").toString(), QString("甲"));
    // Tab leaves the grid straight for Command1.
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QPushButton*>("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.prompter.last(), QString("业绩归属已修改。"));
    QCOMPARE(shop.db.scalar("SELECT yuangong FROM xianjin").toString(), QString("乙"));
}

void SuperUserPanelTest::returnByKeyboard()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) "
                 "VALUES ('10010001', '扳手', '把', 5, 8, 10)").finish();
    shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, shuliang, danjia, jine, bianhao, shijian) "
                 "VALUES ('张三', '10010001', '扳手', 3, 10, 30, '000001', '2026-12-01')").finish();
    // 000001 is recorded in bianhao as used, and the window is expected to offer 000002 in Text9.
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, yingshou, yishou, qiankuan) VALUES ('000001', '张三', 30, 30, 0)")
        .finish();
    SalesReturnWindow w(context(shop));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.findChild<QLineEdit*>("Text9")->text(), QString("000002"));
    auto* customer = w.findChild<QComboBox*>("DataCombo1");
    customer->setFocus();
    customer->setEditText("张三");
    // Enter in the customer box keeps the typed name and moves focus out of the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(customer->currentText(), QString("张三"));
    QVERIFY(!customer->hasFocus());
    w.findChild<QComboBox*>("DataCombo4")->setEditText("admin");
    // As on the desk: part of the name, Enter on to the product list, Enter to choose.
    auto* name = w.findChild<QLineEdit*>("Text18");
    name->setFocus();
    // The part of the name arrives as a committed input-method string, the way Chinese text is
    // entered, not as key presses.
    QInputMethodEvent typed;
    typed.setCommitString("扳");
    QApplication::sendEvent(name, &typed);
    QTest::keyClick(name, Qt::Key_Return);
    auto* products = w.findChild<QListView*>("DataList3");
    QCOMPARE(QApplication::focusWidget(), products);
    // Enter on the list picks 扳手, puts its code 10010001 into Text1 and moves focus to the
    // quantity box Text4.
    QTest::keyClick(products, Qt::Key_Return);
    auto* quantity = w.findChild<QLineEdit*>("Text4");
    QVERIFY(quantity->hasFocus());
    QCOMPARE(name->text(), QString("扳手"));
    QCOMPARE(w.findChild<QLineEdit*>("Text1")->text(), QString("10010001"));
    // The letter in "2x" is refused with the notice and the box keeps 2, so with price 10 the
    // amount is 2 × 10 = 20.00.
    QTest::keyClicks(quantity, "2x");
    QCOMPARE(shop.prompter.last(), QString("不能输入字符，只能输入数字。"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QVERIFY(w.findChild<QLineEdit*>("Text5")->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "10");
    QCOMPARE(w.findChild<QLineEdit*>("Text6")->text(), QString("20.00"));
    auto* add = w.findChild<QPushButton*>("Command1");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    // After the line is added, Text2 and Text3 both show the line total of 20.00.
    QCOMPARE(w.findChild<QLineEdit*>("Text2")->text(), QString("20.00"));
    QCOMPARE(w.findChild<QLineEdit*>("Text3")->text(), QString("20.00"));
    // Tab leaves the grid of lines for the totals and the commit button.
    auto* commit = w.findChild<QPushButton*>("Command9");
    // Tab is pressed at most 12 times until Command9 has focus; the bound stops a focus cycle from
    // hanging the test.
    for (int i = 0; i < 12 && !commit->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(commit->hasFocus());
    shop.prompter.answers = {false};
    // Answering no to the print question still commits the return.
    QTest::keyClick(commit, Qt::Key_Return);
    QCOMPARE(shop.prompter.entries.last().text, QString("      是否要打印？ 要打印请按“是”，不打印请按“否”     "));
    // The return is saved under 000002 with yishou -20, the next number moves on to 000003, and
    // stock rises from 5 by the 2 returned to 7.
    QCOMPARE(shop.db.scalar("SELECT yishou FROM xianjin WHERE bianhao = '000002'").toString().toDouble(), -20.0);
    QCOMPARE(w.findChild<QLineEdit*>("Text9")->text(), QString("000003"));
    QCOMPARE(shop.db.scalar("SELECT shuliang FROM pinming").toString().toDouble(), 7.0);
}

void SuperUserPanelTest::returnCancelledOrClosedMidEntry()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) "
                 "VALUES ('10010001', '扳手', '把', 5, 8, 10)").finish();
    shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, shuliang, danjia, jine, bianhao, shijian) "
                 "VALUES ('O''Brien', '10010001', '扳手', 3, 10, 30, '000001', '2026-12-01')").finish();
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, yingshou, yishou, qiankuan) VALUES ('000001', 'O''Brien', 30, 25, 5)")
        .finish();
    // addLine sets customer, staff, product and code directly, types quantity 2 and price 10, then
    // adds the line.
    const auto addLine = [](SalesReturnWindow* w) {
        w->findChild<QComboBox*>("DataCombo1")->setEditText("O'Brien");
        w->findChild<QComboBox*>("DataCombo4")->setEditText("admin");
        w->findChild<QLineEdit*>("Text18")->setText("扳手");
        w->findChild<QLineEdit*>("Text1")->setText("10010001");
        auto* quantity = w->findChild<QLineEdit*>("Text4");
        quantity->setFocus();
        QTest::keyClicks(quantity, "2");
        QTest::keyClick(quantity, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "10");
        w->findChild<QPushButton*>("Command1")->click();
    };
    // QPointer turns null once the window is destroyed, so QTRY_VERIFY(!w) waits until closing has
    // also deleted it.
    QPointer<SalesReturnWindow> w = SalesReturnWindow::showOver(context(shop), nullptr);
    QVERIFY(QTest::qWaitForWindowActive(w));
    addLine(w);
    // The same 2 × 10 line shows 15.00 here, where the fully paid sale in returnByKeyboard showed
    // 20.00.
    QCOMPARE(w->findChild<QLineEdit*>("Text3")->text(), QString("15.00"));
    // Dropping the return leaves no figure of it on screen.
    w->findChild<QPushButton*>("command6")->click();
    for (const auto& [box, shown] : {std::pair{"Text2", "0"}, {"Text11", ""}, {"Text12", ""}, {"Text3", "0"}})
        QCOMPARE(w->findChild<QLineEdit*>(box)->text(), QString(shown));
    QCOMPARE(w->findChild<QTableView*>("DataGrid1")->model()->rowCount(), 0);

    addLine(w);
    QCOMPARE(w->findChild<QTableView*>("DataGrid1")->model()->rowCount(), 1);
    // Escape closes the window with a line still in the grid and saves nothing.
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!w);
    w = SalesReturnWindow::showOver(context(shop), nullptr);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(w->findChild<QTableView*>("DataGrid1")->model()->rowCount(), 0);
    // Nothing was saved, so the reopened window offers 000002 again with an empty grid.
    QCOMPARE(w->findChild<QLineEdit*>("Text9")->text(), QString("000002"));
    addLine(w);
    shop.prompter.answers = {false};
    w->findChild<QPushButton*>("Command9")->click();
    QCOMPARE(shop.db.scalar("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000002'").toInt(), 1);
    // Committing saves one line under 000002 with yishou -15.
    QCOMPARE(shop.db.scalar("SELECT yishou FROM xianjin WHERE bianhao = '000002'").toString().toDouble(), -15.0);
    w->close();
    QTRY_VERIFY(!w);
}

void SuperUserPanelTest::voidAsksFirstAndNoChangesNothing()
{
    TempShop shop;
    QVERIFY(shop.logIn("admin", "888888"));
    shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang, jinhuojia) VALUES ('10010001', '扳手', 5, 8)").finish();
    shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, shuliang, jine, bianhao) "
                 "VALUES ('张三', '10010001', '扳手', 3, 30, '000001')")
        .finish();
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, yingshou) VALUES ('000001', '张三', 30)").finish();
    SpecialProcessingDialog dlg(context(shop));
    dlg.findChild<QPushButton*>("Command2")->click();
    // With no number entered, Command2 only asks for one.
    QCOMPARE(shop.prompter.texts(), QStringList{"请填写要处理的单据单号。"});
    dlg.findChild<QLineEdit*>("Text1")->setText("000001");
    // Setting the number fills the customer and amount boxes straight away.
    QCOMPARE(dlg.findChild<QLineEdit*>("Text3")->text(), QString("张三"));
    QCOMPARE(dlg.findChild<QLineEdit*>("Text4")->text(), QString("30.00"));
    shop.prompter.clear();
    shop.prompter.answers = {false};
    dlg.findChild<QPushButton*>("Command2")->click();
    // The question names the document it would void.
    QCOMPARE(shop.prompter.texts(), QStringList{"作废销售单：000001\n处理请按“是”，不处理请按“否”"});
    // After no, the sale is left as it was. The second click has no queued answer and goes ahead
    // with the void.
    QCOMPARE(shop.db.scalar("SELECT kehu FROM songhuodan").toString(), QString("张三"));
    dlg.findChild<QPushButton*>("Command2")->click();
    QCOMPARE(shop.prompter.last(), QString("此单被作废,错销的数量已加回到库存。"));
    // Stock rises from 5 to 8 as the 3 sold are added back.
    QCOMPARE(shop.db.scalar("SELECT shuliang FROM pinming").toInt(), 8);

    WrongDocumentDialog wrong(context(shop));
    // 000009 has no rows, so the wrong-document dialog shows its not-found notice.
    wrong.findChild<QLineEdit*>("Text1")->setText("000009");
    wrong.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(shop.prompter.last(), QString("       没有该编号的记录！      "));
}

QTEST_MAIN(SuperUserPanelTest)
#include "tst_superuserpanel.moc"
