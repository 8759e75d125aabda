#include "Controls.h"
#include "TempShop.h"

#include "common/PrintCanvas.h"
#include "datastore/ScratchTables.h"
#include "masterdata/PackUnits.h"
#include "widgets/AppSetup.h"
#include "widgets/ClickLabel.h"
#include "widgets/MessageBoxPrompter.h"
#include "maintenance/ui/PrintSettingsWindow.h"
#include "purchasing/ui/NewProductDialog.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/ReprintDialog.h"
#include "salesdesk/ui/SlipPrintActions.h"
#include "users/ui/LoginDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Counter staff type all day: every step of a sale is reached with the keyboard, and the
// captions are exactly the system's own.
class KeyboardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aSaleWithKeysOnlyFromLoginToTheSlip();
    void enterMovesOnFromTheDesksBoxes();
    void enterPressesTheFocusedButton();
    void titlesAreExactlyTheCaptions();
    void f10WalksTheMenus();
    void backTabFromTheNameStaysInTheLine();
    void questionsThatWouldDiscardWorkDefaultToKeepingIt();
    void aMessageOpensOverTheScreenThatAsks();
    void noCalculatorIsSaid();
    void casesAreScannedAndPickedInTheUnitBox();

private:
    // Keys go where the focus is, as on a keyboard.
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void typeKeys(const QString& text)
    {
        for (const QChar ch : text) {
            QWidget* w = focus();
            QVERIFY(w);
            if (ch.unicode() < 0x80)
                QTest::keyClick(w, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    static void enter()
    {
        QVERIFY(focus());
        QTest::keyClick(focus(), Qt::Key_Return);
    }
    void openDesk()
    {
        desk = std::make_unique<MainWindow>(ctx());
        QVERIFY(desk->openDesk());
        desk->show();
        desk->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(desk.get()));
    }
    AppContext ctx() { return contextOf(*shop); }

    std::unique_ptr<TempShop> shop;
    std::unique_ptr<MainWindow> desk;
};

void KeyboardTest::init()
{
    shop = std::make_unique<TempShop>();
    QVERIFY(shop->ok());
    shop->db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) VALUES "
                  "('10010001', '活动扳手', '把', 10, 8, 12.5)")
        .finish();
}

void KeyboardTest::cleanup()
{
    desk.reset();
    shop.reset();
}

void KeyboardTest::aSaleWithKeysOnlyFromLoginToTheSlip()
{
    LoginDialog login(ctx());
    bool loggedIn = false;
    connect(&login, &LoginDialog::loggedIn, this, [&] { loggedIn = true; });
    login.show();
    login.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    typeKeys("admin");
    enter();
    typeKeys("888888");
    enter();
    QCOMPARE(focus(), find<QPushButton>(&login, "Command1")); // 确 认
    enter();
    QVERIFY(loggedIn);

    openDesk();
    QVERIFY(find<QComboBox>(desk.get(), "DataCombo1")->isAncestorOf(focus())
            || focus() == find<QComboBox>(desk.get(), "DataCombo1"));
    typeKeys("张三");
    enter();
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text5")); // 品名及规格
    typeKeys("扳手");
    enter(); // into the product list
    enter(); // the first product is chosen
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text6")); // 数量
    typeKeys("2");
    enter();
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text1")); // 销售单价: 12.5 filled in
    enter();
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text10")); // 金额
    enter();
    QCOMPARE(focus(), find<QComboBox>(desk.get(), "DataCombo3")); // 备注: the combo box itself
    enter();
    QCOMPARE(focus(), find<QPushButton>(desk.get(), "Command1")); // 添 加
    enter();
    QCOMPARE(find<QLineEdit>(desk.get(), "Text11")->text(), QString("25.00"));
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text5"));
    enter(); // an empty name box: on to the money
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text14")); // 收钱
    typeKeys("30");
    QCOMPARE(find<QLineEdit>(desk.get(), "Text15")->text(), QString("5.00")); // 找钱
    enter();
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text12")); // 收款
    enter();
    QCOMPARE(focus(), find<QPushButton>(desk.get(), "Command7")); // 收款确认
    enter();
    QCOMPARE(shop->session.SlipNumber, QString("000001"));
    QCOMPARE(shop->prompter.texts(), QStringList());

    // On to the print: Enter in the empty name box reaches "打印", Enter prints.
    RecordingCanvas paper;
    QTemporaryDir out;
    const QString pdf = out.filePath("slip.pdf");
    {
        SlipPrintActions::ScopedOutput capture([&](const PrintLayout& layout, const PaperFormat& format, int copies,
                                                   const QString&) {
            PdfCanvas canvas(pdf, format);
            return printCopies(paper, copies, layout) && printCopies(canvas, copies, layout);
        });
        QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text5"));
        enter();
        QCOMPARE(focus(), find<QPushButton>(desk.get(), "Command2")); // 打印
        enter();
    }
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QVERIFY(paper.findText("编号: 000001").has_value());
    QVERIFY(paper.findText("客户名称: 张三").has_value());
    QVERIFY(paper.findText("活动扳手").has_value());
    QVERIFY(!find<QPushButton>(desk.get(), "Command2")->isEnabled());
    QCOMPARE(shop->db.scalar("SELECT shuliang FROM pinming WHERE pinming = '活动扳手'").toInt(), 8);
}

void KeyboardTest::enterMovesOnFromTheDesksBoxes()
{
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    // A line first, so the total discount can be opened.
    find<QComboBox>(desk.get(), "DataCombo1")->setEditText("张三");
    find<QLineEdit>(desk.get(), "Text5")->setText("活动扳手");
    find<QLineEdit>(desk.get(), "Text6")->setText("1");
    find<QLineEdit>(desk.get(), "Text1")->setText("12.5");
    find<QPushButton>(desk.get(), "Command1")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    // Tab leaves the lines instead of walking their cells.
    auto* grid = find<QTableView>(desk.get(), "DataGrid1");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(focus() != grid);
    Q_EMIT find<ClickLabel>(desk.get(), "Label_youhui")->clicked();

    const struct
    {
        const char* from;
        const char* to;
    } cases[] = {
        {"DataCombo5", "Text6"},    // 单位 → 数量
        {"DataCombo3", "Command1"}, // 备注 → 添 加
        {"Text17", "Text14"},       // 对合计进行优惠 → 收钱, not straight to 收款确认
        {"Text14", "Text12"},       // 收钱 → 收款
    };
    for (const auto& c : cases) {
        QWidget* from = find<QWidget>(desk.get(), c.from);
        from->setFocus();
        QCOMPARE(focus() == from || from->isAncestorOf(focus()), true);
        enter();
        QVERIFY2(focus() == find<QWidget>(desk.get(), c.to), c.from);
    }

    // A negative amount received (pasted; the key rule keeps the minus out) is told as such.
    shop->prompter.clear();
    find<QLineEdit>(desk.get(), "Text12")->setText("-5");
    find<QPushButton>(desk.get(), "Command7")->click();
    QCOMPARE(shop->prompter.texts(), QStringList{"收款数不能小于0"});
    QCOMPARE(shop->db.scalar("SELECT COUNT(*) FROM xianjin").toInt(), 0);
}

void KeyboardTest::enterPressesTheFocusedButton()
{
    QVERIFY(shop->logIn("admin", "888888"));
    ReprintDialog reprint(ctx());
    reprint.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reprint));
    for (const char* name : {"Command1", "Command2"}) { // 确定, 特打
        shop->prompter.clear();
        find<QLineEdit>(&reprint, "Text1")->clear();
        find<QPushButton>(&reprint, name)->setFocus();
        enter();
        QCOMPARE(shop->prompter.texts(), QStringList{"请输入要打印的单据编号!"});
    }
    // From the number over the chosen title to "确定".
    find<QLineEdit>(&reprint, "Text1")->setFocus();
    typeKeys("000001");
    enter();
    QCOMPARE(focus(), find<QWidget>(&reprint, "Option1"));
    enter();
    QCOMPARE(focus(), find<QWidget>(&reprint, "Command1"));

    // An option of the print settings is left with Enter; it does not save and close.
    PrintSettingsWindow settings(ctx(), {});
    settings.show();
    settings.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&settings));
    find<QWidget>(&settings, "Option1")->setFocus();
    enter();
    QVERIFY(settings.isVisible());
    // The stock-in payment frame beside the paper sizes comes next.
    QCOMPARE(focus(), find<QWidget>(&settings, "Option10"));
    enter();
    QCOMPARE(focus(), find<QWidget>(&settings, "Option3"));
    enter();
    QCOMPARE(focus(), find<QWidget>(&settings, "Combo_kind")); // the ticket printer comes next

    NewProductDialog product;
    product.show();
    QVERIFY(QTest::qWaitForWindowExposed(&product));
    find<QLineEdit>(&product, "Text1")->setFocus();
    typeKeys("新扳手");
    enter();
    QCOMPARE(focus(), find<QPushButton>(&product, "Command1"));
    enter();
    QCOMPARE(product.result(), int(QDialog::Accepted));
    QCOMPARE(product.productName(), QString("新扳手"));
}

void KeyboardTest::titlesAreExactlyTheCaptions()
{
    setUpApplication(*qApp);
    // No display name: the platform would append it to every title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());

    LoginDialog login(ctx());
    QCOMPARE(login.windowTitle(), QString("系统登录"));
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    QCOMPARE(desk->windowTitle(), QString("Tandrel进销存软件 V3.51"));

    // A real message box: its exact title, over the window it belongs to.
    MessageBoxPrompter prompter(desk.get());
    QWidget other;
    other.setWindowTitle("进货管理");
    other.show();
    QString title;
    QWidget* over = nullptr;
    QString shownText;
    QString detail;
    for (const char* t : {"提示", "警告", "重要提示", ""}) {
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            over = box->parentWidget();
            shownText = box->text();
            detail = box->detailedText();
            box->accept();
        });
        informDatabaseError(prompter, "disk I/O error [INSERT ...]");
        Q_UNUSED(t);
        QCOMPARE(title, QString("警告"));
        QCOMPARE(over, &other);
        QVERIFY(shownText.contains("什么也没有保存"));
        QCOMPARE(detail, QString("disk I/O error [INSERT ...]"));
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            box->accept();
        });
        prompter.inform("x", QString::fromUtf8(t), Prompter::Icon::Stop);
        // A box with no title of its own shows the program's whole name.
        QCOMPARE(title, *t ? QString::fromUtf8(t) : QString("Tandrel进销存软件"));
    }

    // A moment with no active window (the window manager between two windows, a notice
    // just closed): the box still opens over the window worked in last, not the desk.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!QApplication::activeWindow());
    QCOMPARE(prompter.dialogParent(), &other);
}

void KeyboardTest::f10WalksTheMenus()
{
    setUpApplication(*qApp);
    QVERIFY(QApplication::style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation)); // Alt reaches it too
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    QTest::keyClick(focus(), Qt::Key_F10);
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu()->objectName(), QString("bangzh"));
    QCOMPARE(openMenu()->title(), QString("工具")); // the caption as it is, no key marker added
    QTest::keyClick(openMenu(), Qt::Key_Right);
    QTRY_COMPARE(openMenu()->objectName(), QString("chxun1"));
    QTest::keyClick(openMenu(), Qt::Key_Left);
    QTRY_COMPARE(openMenu()->objectName(), QString("bangzh"));
    // Down to "数据恢复" and Enter opens it.
    bool restored = false;
    desk->setOpener("hf", [&] { restored = true; });
    for (int i = 0; i < 4 && (!openMenu()->activeAction() || openMenu()->activeAction()->objectName() != "hf"); ++i)
        QTest::keyClick(openMenu(), Qt::Key_Down);
    QCOMPARE(openMenu()->activeAction()->objectName(), QString("hf"));
    QTest::keyClick(openMenu(), Qt::Key_Return);
    QTRY_VERIFY(restored);

    // Alt alone highlights the menu bar as well.
    QTest::keyClick(focus(), Qt::Key_Alt, Qt::AltModifier);
    QTRY_VERIFY(desk->menuBar()->activeAction());
    QCOMPARE(desk->menuBar()->activeAction()->objectName(), QString("bangzh"));
}

void KeyboardTest::backTabFromTheNameStaysInTheLine()
{
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    auto* customer = find<QComboBox>(desk.get(), "DataCombo1");
    customer->setEditText("张三");
    auto* name = find<QLineEdit>(desk.get(), "Text5");
    name->setFocus(Qt::TabFocusReason);
    QTest::keyClick(name, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text4")); // 商品编号, before 品名及规格
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(focus() == customer || customer->isAncestorOf(focus()));
    // Reached with the keyboard, the customer is not selected: a key typed is added, the
    // customer is never replaced.
    QVERIFY(!customer->lineEdit()->hasSelectedText());
    QTest::keyClick(focus(), Qt::Key_Tab);
    QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(focus(), name);
    QCOMPARE(customer->currentText(), QString("张三"));
}

void KeyboardTest::questionsThatWouldDiscardWorkDefaultToKeepingIt()
{
    // The real boxes: Enter answers Yes where No would throw work away, No elsewhere.
    MessageBoxPrompter prompter;
    for (const bool keeping : {true, false}) {
        QString defaultText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            defaultText = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const bool yes = keeping ? prompter.askYesByDefault("恢复？", "提示") : prompter.ask("放弃？", "提示");
        QCOMPARE(yes, keeping);
        QCOMPARE(defaultText, keeping ? QString("是") : QString("否"));
    }

    // The desk's leftover sale is such a question, and Enter takes it back.
    shop->db.exec("INSERT INTO songhuodantmp(kehu, pinming, shuliang, danjia, jine, fahuoren, yongtu) "
                  "VALUES ('张三', '活动扳手', 2, 12.5, 25, 'admin', 'xiaoshou')")
        .finish();
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    QCOMPARE(shop->prompter.texts(), QStringList{"上次有未完成的单据，是否恢复？"});
    QVERIFY(shop->prompter.entries.first().yesByDefault);
    QCOMPARE(find<QLineEdit>(desk.get(), "Text11")->text(), QString("25.00"));
}

void KeyboardTest::aMessageOpensOverTheScreenThatAsks()
{
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    MessageBoxPrompter prompter(desk.get());
    // A modal panel (the super user's) and a screen it opened: the screen's message opens
    // over the screen, never over the panel, which would then cover the screen.
    QDialog panel(desk.get());
    QPointer<QWidget> over;
    QDialog* screen = nullptr;
    QTimer::singleShot(0, [&] {
        const auto leave = qScopeGuard([&] { panel.reject(); });
        screen = new QDialog(&panel);
        screen->show();
        screen->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), screen);
        over = prompter.dialogParent();
    });
    panel.exec();
    QCOMPARE(over.data(), screen);
}

void KeyboardTest::noCalculatorIsSaid()
{
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    find<QAction>(desk.get(), "jisuanqi")->trigger();
    qputenv("PATH", path);
    QCOMPARE(shop->prompter.texts(), QStringList{"没有找到计算器程序。请安装一个计算器（例如 gnome-calculator）后再试。"});
}

// Screws by the piece, in boxes of 10 (their own barcode and price) and cases of 200: a
// box's barcode scanned into the empty desk sells a box; the code typed and Enter stop at the
// unit box, 箱 picked with the arrow keys, a quantity and Enter sell two cases at the case's price.
void KeyboardTest::casesAreScannedAndPickedInTheUnitBox()
{
    shop->db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia) VALUES "
                  "('10010002', '螺丝', '个', 1000, 0.15, 0.5)")
        .finish();
    const qint64 id = shop->db.scalar("SELECT id FROM pinming WHERE bianma = '10010002'").toLongLong();
    {
        WriteTransaction tx(shop->db);
        PackUnits(shop->db).save(id, {PackUnit{0, id, "盒", *Decimal::parse(u"10"), "6901000000011", *Decimal::parse(u"4.5"), {}},
                                      PackUnit{0, id, "箱", *Decimal::parse(u"200"), {}, {}, {}}});
        tx.commit();
    }
    QVERIFY(shop->logIn("admin", "888888"));
    openDesk();
    typeKeys("张三");
    enter();
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text5"));
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    auto* code = find<QLineEdit>(desk.get(), "Text4");
    QCOMPARE(focus(), code);

    // The scanner: the whole barcode and Enter at once.
    QTest::keyClicks(code, "6901000000011");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(focus(), code);

    // A person: the code at a person's pace and Enter stops at the unit box; down to 箱.
    for (const char ch : QByteArray("10010002"))
        QTest::keyClick(code, ch, Qt::NoModifier, 80);
    auto* unit = find<QComboBox>(desk.get(), "DataCombo5");
    QCOMPARE(unit->currentText(), QString("个"));
    enter();
    QVERIFY(focus() == unit || unit->isAncestorOf(focus()));
    // Shift+Tab from the quantity comes back to it too.
    enter();
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text6"));
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(focus() == unit || unit->isAncestorOf(focus()));
    QCOMPARE(unit->count(), 3);
    QCOMPARE(QStringList({unit->itemText(0), unit->itemText(1), unit->itemText(2)}), QStringList({"个", "盒", "箱"}));
    QTest::keyClick(focus(), Qt::Key_Down);
    QCOMPARE(find<QLineEdit>(desk.get(), "Text1")->text(), QString("4.5"));
    QTest::keyClick(focus(), Qt::Key_Down);
    QCOMPARE(unit->currentText(), QString("箱"));
    QCOMPARE(find<QLineEdit>(desk.get(), "Text1")->text(), QString("100"));
    enter();
    QCOMPARE(focus(), find<QLineEdit>(desk.get(), "Text6")); // 数量
    typeKeys("2");
    for (int i = 0; i < 4; ++i) // 单价, 金额, 备注, 添 加
        enter();
    QCOMPARE(focus(), find<QPushButton>(desk.get(), "Command1"));
    enter();
    QCOMPARE(shop->prompter.texts(), QStringList());

    QStringList lines;
    for (const auto& l : ScratchTables(shop->db).deskLines())
        lines << QStringLiteral("%1 %2 %3 %4").arg(l.danwei, l.shuliang.toString(), l.jine.toString(), l.huansuan.toString());
    QCOMPARE(lines, QStringList({"盒 1 4.5 10", "箱 2 200 200"}));
    QCOMPARE(find<QLineEdit>(desk.get(), "Text11")->text(), QString("204.50"));
    // The box emptied with the line offers the list of every unit again.
    QVERIFY(unit->currentText().isEmpty());
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
