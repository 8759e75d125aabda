#include "DeskLines.h"
#include "SmallDisk.h"
#include "Notices.h"
#include "Controls.h"
#include "TempShop.h"

#include "common/PrintCanvas.h"
#include "maintenance/Backup.h"
#include "maintenance/CompanyTexts.h"
#include "maintenance/PrintSettings.h"
#include "masterdata/PriceEdits.h"
#include "receivables/CustomerLedger.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "users/Personnel.h"
#include "masterdata/ProductImages.h"
#include "masterdata/ui/ProductPicker.h"
#include "salesdesk/ui/MainWindow.h"
#include "salesdesk/ui/SlipPrintActions.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QDialog>
#include <QTimer>
#include <QtTest>

// Sells on the desk the way an operator does: typing into the boxes found by their names.
class SalesDeskTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sellTwoDocumentsAndPrintOne();
    void pickingListsAndDiscounts();
    void keyRulesAndRefusals();
    void theLowStockWarningNeverTakesTypedKeys();
    void pastedNumbersAreChecked();
    void deleteThroughTheGridAndCancel();
    void aFullDiskKeepsTheDocumentOnTheDesk();
    void theDeskChargesExactlyTheStoredLines();
    void showsWhatOtherActionsStored();
    void aRestoreShowsTheRestoredShop();
    void paymentWaysFromTheKeyboard();
    void changeAndDebtFromWhatWasHandedOver_data();
    void changeAndDebtFromWhatWasHandedOver();
    void aScannerAddsAndRaisesLines();
    void aScanWithoutACustomer();
    void theScreenShowsEveryLineAdded();

private:
    template <typename T> T* find(const char* name) { return ::find<T>(desk.get(), name); }
    QLineEdit* edit(const char* name) { return find<QLineEdit>(name); }
    QPushButton* button(const char* name) { return find<QPushButton>(name); }
    void type(QWidget* w, const QString& text)
    {
        w->setFocus();
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(w, ch.toLatin1());
            else // keyClicks takes Latin-1 only: a Chinese character arrives as text
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // A person's pace: a scanner types a whole code in a few milliseconds.
    void typeByHand(QWidget* w, const QString& text)
    {
        w->setFocus();
        for (const QChar ch : text)
            QTest::keyClick(w, ch.toLatin1(), Qt::NoModifier, 80);
    }
    // A scanner in keyboard mode: the code and Enter, all at once.
    void scan(const QString& code)
    {
        QTest::keyClicks(edit("Text4"), code);
        enter(edit("Text4"));
    }
    // Picks a product by typing part of its name and pressing Enter twice.
    void pickByName(const QString& part)
    {
        type(edit("Text5"), part);
        enter(edit("Text5"));
        QListView* list = find<QListView>("DataList3");
        QVERIFY(list->hasFocus());
        enter(list);
    }
    void addLine(const QString& part, const QString& quantity)
    {
        pickByName(part);
        QVERIFY(edit("Text6")->hasFocus());
        type(edit("Text6"), quantity);
        button("Command1")->click();
    }
    int count(const QString& sql) { return shop->db.scalar(sql).toInt(); }
    // A fresh shop and desk, with the data folder inside `parent` (else a temporary one).
    void startOn(const QString& parent);

    std::unique_ptr<TempShop> shop;
    std::unique_ptr<MainWindow> desk;
};

void SalesDeskTest::init()
{
    startOn(QString());
}

void SalesDeskTest::startOn(const QString& parent)
{
    desk.reset();
    shop = parent.isEmpty() ? std::make_unique<TempShop>() : std::make_unique<TempShop>(parent);
    QVERIFY(shop->ok());
    auto& db = shop->db;
    db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('01', '01、工具')").finish();
    db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('01', '01、扳手类'), ('01', '02、钳类')").finish();
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, by5, xiaxian) VALUES "
            "('01010001', '活动扳手', '把', 10, 8, 12.5, 11, 2), "
            "('01020001', '尖嘴钳', '把', 3, 2, 4, 3.5, 5), "
            "('10010001', '胶带', '卷', 100, 1, 2, 1.8, 0)")
        .finish();
    db.exec("INSERT INTO guanjian(guanjian) VALUES ('钳')").finish();
    QVERIFY(shop->logIn("admin", "888888"));
    desk = std::make_unique<MainWindow>(AppContext{db, shop->session, *shop->folder, shop->prompter});
    QVERIFY(desk->openDesk());
    desk->show();
    QVERIFY(QTest::qWaitForWindowExposed(desk.get()));
    find<QComboBox>("DataCombo1")->setEditText(QString());
    type(find<QComboBox>("DataCombo1")->lineEdit(), "O'Brien");
}

void SalesDeskTest::cleanup()
{
    desk.reset();
    shop.reset();
}

void SalesDeskTest::sellTwoDocumentsAndPrintOne()
{
    // First document: two lines, cash with change.
    addLine("扳手", "3");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(edit("Text11")->text(), QString("37.50"));
    QVERIFY(edit("Text5")->hasFocus());
    QVERIFY(button("Command7")->isEnabled());
    // A product by its code.
    typeByHand(edit("Text4"), "01020001");
    QCOMPARE(edit("Text5")->text(), QString("尖嘴钳"));
    QCOMPARE(edit("Text1")->text(), QString("4"));
    enter(edit("Text4"));
    type(edit("Text6"), "2"); // below the lower limit of 5: warned in the status line
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(find<QStatusBar>("StatusBar1")->currentMessage(), QString("尖嘴钳 当前库存量3 请及时补充库存"));
    button("Command1")->click();
    QCOMPARE(edit("Text11")->text(), QString("45.50"));
    // The grid shows both lines as stored, in their order.
    const QAbstractItemModel* lines = find<QTableView>("DataGrid1")->model();
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(lines->index(0, 3).data().toString(), QString("活动扳手"));
    const QStringList second = {"O'Brien", "01020001", "尖嘴钳", "把"};
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(lines->index(1, c).data().toString(), second[c - 1]);
    QCOMPARE(Decimal::fromVariant(lines->index(1, 5).data()), Decimal::fromInt(2));
    QCOMPARE(Decimal::fromVariant(lines->index(1, 7).data()), Decimal::fromInt(8));

    // Keyboard only: Enter in the empty name box goes to the cash, then received, then commit.
    enter(edit("Text5"));
    QVERIFY(edit("Text14")->hasFocus());
    type(edit("Text14"), "50");
    QCOMPARE(edit("Text12")->text(), QString("45.50"));
    QCOMPARE(edit("Text15")->text(), QString("4.50"));
    QCOMPARE(edit("Text13")->text(), QString("0.00"));
    enter(edit("Text14"));
    QVERIFY(edit("Text12")->hasFocus());
    enter(edit("Text12"));
    QVERIFY(button("Command7")->hasFocus());
    shop->prompter.clear();
    enter(button("Command7"));
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(shop->session.SlipNumber, QString("000001"));
    QVERIFY(edit("Text5")->hasFocus());
    QCOMPARE(shop->session.SlipCustomer, QString("O'Brien"));
    QCOMPARE(edit("Text2")->text(), QString("000002"));
    QVERIFY(button("Command2")->isEnabled());
    QVERIFY(button("Command11")->isEnabled());
    QVERIFY(!button("Command7")->isEnabled());
    QCOMPARE(edit("Text11")->text(), QString());
    QCOMPARE(edit("Text12")->text(), QString("0"));
    QCOMPARE(find<QTableView>("DataGrid1")->model()->rowCount(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000001'"), 2);
    QCOMPARE(shop->db.scalar("SELECT yishou FROM xianjin WHERE bianhao = '000001'").toString(), QString("45.5"));

    // Print it to a PDF: the buttons go off and the entry boxes are emptied.
    QTemporaryDir out;
    const QString pdf = out.filePath("slip.pdf");
    {
        SlipPrintActions::ScopedOutput toPdf([&](const PrintLayout& layout, const PaperFormat& paper,
                                                 int copies, const QString&) {
            PdfCanvas canvas(pdf, paper);
            return printCopies(canvas, copies, layout);
        });
        type(edit("Text5"), "胶");
        button("Command2")->click();
    }
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QVERIFY(!button("Command2")->isEnabled());
    QVERIFY(!button("Command11")->isEnabled());
    QCOMPARE(edit("Text5")->text(), QString());
    desk->activateWindow(); // the printing notice had the focus
    QVERIFY(QTest::qWaitForWindowActive(desk.get()));

    // Second document: a product typed by hand, nothing paid, the whole total a debt.
    type(find<QComboBox>("DataCombo1")->lineEdit(), "O'Brien");
    type(edit("Text5"), "O'Neil 螺丝");
    enter(edit("Text5"));
    QVERIFY(edit("Text6")->hasFocus());
    type(edit("Text6"), "4");
    enter(edit("Text6"));
    QVERIFY(edit("Text1")->hasFocus());
    type(edit("Text1"), "1.25");
    QCOMPARE(edit("Text10")->text(), QString("5.00"));
    button("Command1")->click();
    QCOMPARE(shop->db.scalar("SELECT bianma FROM pinming WHERE pinming = ?", {"O'Neil 螺丝"}).toString(),
             QString("10010002"));
    button("Command7")->click();
    QCOMPARE(shop->session.SlipNumber, QString("000002"));
    QCOMPARE(shop->db.scalar("SELECT qiankuan FROM xianjin WHERE bianhao = '000002'").toString(), QString("5"));
    QCOMPARE(count("SELECT COUNT(*) FROM kehu WHERE kehu = 'O''Brien'"), 1);
    QCOMPARE(shop->db.scalar("SELECT shuliang FROM pinming WHERE pinming = '活动扳手'").toString(), QString("7"));
}

void SalesDeskTest::pickingListsAndDiscounts()
{
    // First level → prefix box; second level → its products.
    QListView* level1 = find<QListView>("DataList1");
    const QModelIndex tools = level1->model()->index(1, 0);
    QCOMPARE(tools.data().toString(), QString("01、工具"));
    QTest::mouseClick(level1->viewport(), Qt::LeftButton, {}, level1->visualRect(tools).center());
    QCOMPARE(edit("Text8")->text(), QString("01"));
    QListView* level2 = find<QListView>("DataList2");
    QVERIFY(level2->isEnabled());
    QCOMPARE(level2->model()->rowCount(), 2);
    QTest::mouseClick(level2->viewport(), Qt::LeftButton, {},
                      level2->visualRect(level2->model()->index(1, 0)).center());
    QListView* products = find<QListView>("DataList3");
    QCOMPARE(products->model()->rowCount(), 1);
    QCOMPARE(products->model()->index(0, 0).data().toString(), QString("尖嘴钳"));
    // "1" filters like "01".
    edit("Text8")->clear();
    type(edit("Text8"), "1");
    QCOMPARE(products->model()->rowCount(), 2);
    // Keyword.
    QListView* keywords = find<QListView>("DataList4");
    QTest::mouseClick(keywords->viewport(), Qt::LeftButton, {},
                      keywords->visualRect(keywords->model()->index(0, 0)).center());
    QCOMPARE(products->model()->rowCount(), 1);

    // Choosing fills the fields, the hidden purchase price, the wholesale price and the picture.
    QVERIFY(shop->addPicture("尖嘴钳", {60, 40}, Qt::darkGray));
    QTest::mouseClick(products->viewport(), Qt::LeftButton, {},
                      products->visualRect(products->model()->index(0, 0)).center());
    QVERIFY(!find<QLabel>("Image1")->pixmap().isNull());
    QCOMPARE(edit("Text5")->text(), QString("尖嘴钳"));
    QCOMPARE(edit("Text4")->text(), QString("01020001"));
    QCOMPARE(edit("Text9")->text(), QString("3"));
    QCOMPARE(edit("Text19")->text(), QString("2"));
    QVERIFY(!edit("Text22")->isVisible());
    QTest::mouseClick(find<QLabel>("Label_pi"), Qt::LeftButton);
    QVERIFY(edit("Text22")->isVisible());
    QCOMPARE(edit("Text22")->text(), QString("3.5"));

    // Single-line discount: 9 → 90 %; 10.5 refused and reset.
    QTest::mouseClick(find<QLabel>("Label_dazhe"), Qt::LeftButton);
    QVERIFY(find<QGroupBox>("Frame_dazhe")->isVisible());
    edit("Text16")->clear();
    type(edit("Text16"), "9");
    QCOMPARE(edit("Text1")->text(), QString("3.600"));
    edit("Text16")->clear();
    type(edit("Text16"), "10.5");
    QCOMPARE(shop->prompter.last(), QString("不合理的折扣!"));
    QCOMPARE(edit("Text16")->text(), QString("10"));
    QCOMPARE(edit("Text1")->text(), QString("4.000"));

    // Total discount needs a line; then it lowers the total.
    QTest::mouseClick(find<QLabel>("Label_youhui"), Qt::LeftButton);
    QCOMPARE(shop->prompter.last(), QString("  请先输入商品后再行优惠!  "));
    type(edit("Text6"), "5");
    button("Command1")->click();
    QCOMPARE(edit("Text11")->text(), QString("20.00"));
    QTest::mouseClick(find<QLabel>("Label_youhui"), Qt::LeftButton);
    edit("Text17")->clear();
    type(edit("Text17"), "2.5");
    QCOMPARE(edit("Text11")->text(), QString("17.50"));
    QCOMPARE(edit("Text13")->text(), QString("17.50"));
    edit("Text17")->clear();
    type(edit("Text17"), "25");
    QCOMPARE(shop->prompter.last(), QString(" 优惠款不能大于应收款! "));
    QCOMPARE(edit("Text17")->text(), QString("0"));
    QCOMPARE(edit("Text11")->text(), QString("20.00"));

    // Customer history on "销售单价".
    type(edit("Text4"), "01020001");
    QTest::mouseClick(find<QLabel>("Label_danjia"), Qt::LeftButton);
    QCOMPARE(find<QLabel>("Label_danjia")->text(), QString("关闭"));
    QCOMPARE(find<QTextEdit>("Text24")->toPlainText(), QString("没有该客户购买此商品的记录！"));
    QTest::mouseClick(find<QLabel>("Label_danjia"), Qt::LeftButton);
    QCOMPARE(find<QLabel>("Label_danjia")->text(), QString("销售单价"));
}

void SalesDeskTest::theLowStockWarningNeverTakesTypedKeys()
{
    // Quantity typed at speed and Enter all the way to the line: a box popping up at the
    // first digit would take the second, and the line would hold 1.
    pickByName("尖嘴");
    QTest::keyClicks(edit("Text6"), "12");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QVERIFY(edit("Text6")->hasFocus());
    for (const char* box : {"Text6", "Text1", "Text10"})
        enter(edit(box));
    enter(find<QComboBox>("DataCombo3"));
    QVERIFY(button("Command1")->hasFocus());
    enter(button("Command1"));
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(shop->db.scalar("SELECT shuliang FROM songhuodantmp WHERE pinming = '尖嘴钳'").toString(), QString("12"));
    // The warning stays in sight for the line just added, until another product is chosen.
    QCOMPARE(find<QStatusBar>("StatusBar1")->currentMessage(), QString("尖嘴钳 当前库存量3 请及时补充库存"));
    pickByName("胶带");
    QVERIFY(find<QStatusBar>("StatusBar1")->currentMessage().isEmpty());
}

void SalesDeskTest::pastedNumbersAreChecked()
{
    pickByName("扳手"); // 12.50
    QTest::mouseClick(find<QLabel>("Label_dazhe"), Qt::LeftButton);
    const QString letters = "不能输入字符，只能输入数字。";
    const QString cents = "金额只能精确到分（最多两位小数），请重新输入。";
    const struct
    {
        const char* box;
        const char* pasted;
        QString message; // empty: taken
        const char* price; // 销售单价 afterwards
    } cases[] = {
        {"Text16", "1,000", letters, "12.5"}, // would read as 1: sold at 1.25
        {"Text16", "0,5", letters, "12.5"},   // would read as 0
        {"Text16", "abc", letters, "12.5"},
        {"Text16", "９", letters, "12.5"},    // full-width digit
        {"Text16", "9", {}, "11.250"},
        {"Text3", "1,2", letters, "11.250"},     // 原价
        {"Text3", "10", {}, "9.000"},
        {"Text6", "0.0000001", "数量最多只能有六位小数，请重新输入。", "9.000"},
        {"Text12", "0.001", cents, "9.000"},
        {"Text14", "1.005", cents, "9.000"},
    };
    for (const auto& c : cases) {
        shop->prompter.clear();
        QLineEdit* box = edit(c.box);
        const QString before = box->text();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        box->setFocus();
        box->selectAll();
        box->paste();
        const QString what = QString("%1 %2").arg(c.box, QString::fromUtf8(c.pasted));
        QVERIFY2(shop->prompter.last() == c.message, qPrintable(what + ": " + shop->prompter.last()));
        QVERIFY2(edit("Text1")->text() == QString(c.price), qPrintable(what + ": " + edit("Text1")->text()));
        if (!c.message.isEmpty())
            QVERIFY2(box->text() == before, qPrintable(what));
    }
}

void SalesDeskTest::keyRulesAndRefusals()
{
    pickByName("扳手");
    QTest::keyClick(edit("Text6"), Qt::Key_A);
    QCOMPARE(shop->prompter.last(), QString("不能输入字符，只能输入数字。"));
    QCOMPARE(edit("Text6")->text(), QString());
    // A pasted letter is refused too and the box keeps what it had.
    type(edit("Text6"), "2");
    shop->prompter.clear();
    edit("Text6")->setText("2x");
    QCOMPARE(shop->prompter.last(), QString("不能输入字符，只能输入数字。"));
    QCOMPARE(edit("Text6")->text(), QString("2"));
    // The discount box drops letters with a beep.
    QTest::keyClick(edit("Text16"), Qt::Key_B);
    QCOMPARE(shop->prompter.beeps(), 1);

    // Adding with the person in charge missing, then for a second customer.
    find<QComboBox>("DataCombo2")->setEditText(QString());
    button("Command1")->click();
    QCOMPARE(shop->prompter.last(), QString("客户、发货人、数量、单价、金额不能空白！"));
    find<QComboBox>("DataCombo2")->setEditText("admin");
    button("Command1")->click();
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodantmp"), 1);
    find<QComboBox>("DataCombo1")->setEditText("李四");
    addLine("胶带", "1");
    QCOMPARE(shop->prompter.last(), QString("同一张单只能用一个客户！"));
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodantmp"), 1);
    // Nor is the document's money taken for the customer typed over its own.
    shop->prompter.clear();
    button("Command7")->click();
    QCOMPARE(shop->prompter.texts(), QStringList{"同一张单只能用一个客户！"});
    QCOMPARE(count("SELECT COUNT(*) FROM xianjin"), 0);

    // Received above the total is refused and the document stays.
    find<QComboBox>("DataCombo1")->setEditText("O'Brien");
    edit("Text12")->clear();
    type(edit("Text12"), "99");
    button("Command7")->click();
    QCOMPARE(shop->prompter.last(), QString("收款数不能大于应收款"));
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodantmp"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan"), 0);
}

void SalesDeskTest::deleteThroughTheGridAndCancel()
{
    addLine("扳手", "1");
    addLine("胶带", "2");
    QCOMPARE(edit("Text11")->text(), QString("16.50"));
    QTableView* grid = find<QTableView>("DataGrid1");
    const QModelIndex first = grid->model()->index(0, 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    QVERIFY(button("Command3")->isVisible());
    QVERIFY(!button("Command1")->isVisible());
    QVERIFY(!button("Command7")->isVisible());
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->model()->rowCount(), 1);
    button("Command3")->click();
    QCOMPARE(edit("Text11")->text(), QString("4.00"));
    QCOMPARE(edit("Text20")->text(), QString("2.00"));
    QVERIFY(button("Command1")->isVisible());
    QVERIFY(button("Command7")->isVisible());
    QVERIFY(!button("Command3")->isVisible());

    // Cancel: nothing left, and the next document may be for another customer.
    button("Command4")->click();
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodantmp"), 0);
    QCOMPARE(edit("Text11")->text(), QString());
    QCOMPARE(edit("Text12")->text(), QString("0"));
    find<QComboBox>("DataCombo1")->setEditText("李四");
    shop->prompter.clear();
    addLine("胶带", "1");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(edit("Text11")->text(), QString("2.00"));

    // A name typed in full filters the product list; the line added, every product is
    // listed again and the grid shows it after the first.
    type(edit("Text5"), "尖嘴钳");
    QListView* products = find<QListView>("DataList3");
    QCOMPARE(products->model()->rowCount(), 1);
    type(edit("Text6"), "1");
    type(edit("Text1"), "4");
    button("Command1")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(products->model()->rowCount(), 3);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(1, 3).data().toString(), QString("尖嘴钳"));
    QCOMPARE(edit("Text11")->text(), QString("6.00"));

    // Every line deleted: "收款确认" is there again, and says there is nothing to commit.
    grid->setFocus();
    grid->selectAll();
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->model()->rowCount(), 0);
    button("Command3")->click();
    QVERIFY(button("Command7")->isVisible());
    QVERIFY(button("Command7")->isEnabled());
    button("Command7")->click();
    QCOMPARE(shop->prompter.texts(), QStringList{"没有数据！"});
    QCOMPARE(count("SELECT COUNT(*) FROM xianjin"), 0);
}


// Pressing "收款确认" on a full disk: the operator is told the disk is full and nothing was
// saved, the lines stay on the desk with their total, and the same press goes through once
// space is freed.
void SalesDeskTest::aFullDiskKeepsTheDocumentOnTheDesk()
{
    SmallDisk disk;
    if (!disk.available())
        QSKIP(qPrintable(disk.why()));
    startOn(disk.path());
    addLine("扳手", "2");
    QCOMPARE(edit("Text11")->text(), QString("25.00"));
    disk.fill();
    shop->prompter.clear();
    button("Command7")->click();
    QCOMPARE(shop->prompter.texts().size(), 1);
    QVERIFY2(shop->prompter.last().contains("磁盘空间已满") && shop->prompter.last().contains("没有保存"),
             qPrintable(shop->prompter.last()));
    QCOMPARE(find<QTableView>("DataGrid1")->model()->rowCount(), 1);
    QCOMPARE(edit("Text11")->text(), QString("25.00"));
    QVERIFY(button("Command7")->isEnabled());
    QVERIFY(!button("Command2")->isEnabled());
    QCOMPARE(edit("Text2")->text(), QString("000001"));
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan"), 0);

    disk.free();
    shop->prompter.clear();
    button("Command7")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(shop->session.SlipNumber, QString("000001"));
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000001'"), 1);
    QCOMPARE(edit("Text2")->text(), QString("000002"));
    desk.reset();
    shop.reset();
}

// Lines stored for the desk that it does not show (an action whose end the server never
// confirmed): the commit refuses, and the desk then shows and charges what is stored.
void SalesDeskTest::theDeskChargesExactlyTheStoredLines()
{
    addLine("扳手", "2");
    QCOMPARE(edit("Text11")->text(), QString("25.00"));
    SalesDraft::LineInput unseen = deskLine("尖嘴钳", "1", "4", "O'Brien");
    unseen.issuer = shop->session.CurrentUser;
    QVERIFY(!SalesDraft(shop->db, shop->session).addLine(unseen).refusal);
    shop->prompter.clear();
    button("Command7")->click();
    QCOMPARE(shop->prompter.texts().size(), 1);
    QVERIFY2(shop->prompter.last().contains("不符"), qPrintable(shop->prompter.last()));
    QCOMPARE(count("SELECT COUNT(*) FROM xianjin"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan"), 0);
    QCOMPARE(find<QTableView>("DataGrid1")->model()->rowCount(), 2);
    QCOMPARE(edit("Text11")->text(), QString("29.00"));
    QVERIFY(button("Command7")->isEnabled());

    shop->prompter.clear();
    button("Command7")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000001'"), 2);
    QCOMPARE(Decimal::fromVariant(shop->db.scalar("SELECT yingshou FROM xianjin")).toString(), QString("29"));
    QCOMPARE(find<QTableView>("DataGrid1")->model()->rowCount(), 0);
}

namespace {

QStringList entriesOf(const QAbstractItemModel* model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

} // namespace

void SalesDeskTest::showsWhatOtherActionsStored()
{
    // A line half typed: the product chosen by its code, its quantity typed.
    typeByHand(edit("Text4"), "01020001");
    enter(edit("Text4"));
    type(edit("Text6"), "2");
    QCOMPARE(edit("Text9")->text(), QString("3"));
    QCOMPARE(edit("Text2")->text(), QString("000001"));
    QListView* products = find<QListView>("DataList3");
    products->setCurrentIndex(products->model()->match(products->model()->index(0, 0), Qt::DisplayRole, "胶带").value(0));
    QVERIFY(products->currentIndex().isValid());

    // Renamed in the price editor: the list shows the new name and keeps the chosen entry.
    const qint64 id = shop->db.scalar("SELECT id FROM pinming WHERE bianma = '01010001'").toLongLong();
    QVERIFY(PriceEdits(shop->db, shop->session).save({{id, PriceEdits::Name, "大号活动扳手"}}).done);
    letNoticesArrive();
    QVERIFY(entriesOf(products->model()).contains("大号活动扳手"));
    QVERIFY(!entriesOf(products->model()).contains("活动扳手"));
    QCOMPARE(products->currentIndex().data().toString(), QString("胶带"));

    // Staff added in the personnel screen: the attribution list has them, the box keeps its text.
    QComboBox* staff = find<QComboBox>("DataCombo4");
    const QString attributed = staff->currentText();
    QVERIFY(Personnel(shop->db, shop->session).addStaff("王五").done);
    letNoticesArrive();
    QVERIFY(entriesOf(staff->model()).contains("王五"));
    QCOMPARE(staff->currentText(), attributed);

    // A repayment takes the shown number: the next one is shown.
    shop->db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shijian) "
                  "VALUES ('', '张三', '发货', 30, 0, 30, '2026-12-13')")
        .finish();
    QVERIFY(!CustomerLedger(shop->db, shop->session).repay({"张三", "还款", "10", "admin", "2026-12-13"}).refusal);
    letNoticesArrive();
    QCOMPARE(edit("Text2")->text(), QString("000002"));

    // Sold elsewhere: the stock shown follows, the next number too.
    {
        SalesDraft other(shop->db, shop->session);
        SalesDraft::LineInput line;
        line.customer = "李四";
        line.issuer = "admin";
        line.name = "尖嘴钳";
        line.unit = "把";
        line.quantity = "2";
        line.price = "4";
        line.amount = "8.00";
        line.date = "2026-12-13";
        line.received = "0";
        QVERIFY(!other.addLine(line).refusal);
        SalesCommit::Input in;
        in.customer = "李四";
        in.issuer = "admin";
        in.date = "2026-12-13";
        in.total = "8.00";
        in.received = "0";
        QVERIFY(!SalesCommit(shop->db, shop->session).commit(in).refusal);
    }
    letNoticesArrive();
    QCOMPARE(edit("Text9")->text(), QString("1"));
    QCOMPARE(edit("Text2")->text(), QString("000003"));
    QVERIFY(entriesOf(find<QComboBox>("DataCombo1")->model()).contains("李四"));

    // Settings stored from another session: the desk's print option and heading follow.
    Session elsewhere = shop->session;
    PrintSettings::Values settings = PrintSettings::read(shop->db);
    settings.slipType = "收  据";
    QVERIFY(PrintSettings(shop->db, elsewhere).save(settings).done);
    letNoticesArrive();
    QVERIFY(find<QRadioButton>("Option2")->isChecked());
    QVERIFY(CompanyTexts(shop->db, elsewhere).save("新店名", "", "").done);
    letNoticesArrive();
    QCOMPARE(find<QLabel>("Label_company")->text(), QString("新店名"));

    // Nothing typed was touched.
    QCOMPARE(edit("Text4")->text(), QString("01020001"));
    QCOMPARE(edit("Text5")->text(), QString("尖嘴钳"));
    QCOMPARE(edit("Text6")->text(), QString("2"));
    QCOMPARE(find<QComboBox>("DataCombo1")->currentText(), QString("O'Brien"));

    // Hidden, the desk catches up when shown again.
    desk->hide();
    QVERIFY(Personnel(shop->db, shop->session).addStaff("赵六").done);
    letNoticesArrive();
    desk->show();
    QVERIFY(entriesOf(staff->model()).contains("赵六"));
    QCOMPARE(shop->prompter.texts(), QStringList());
}

void SalesDeskTest::aRestoreShowsTheRestoredShop()
{
    QVERIFY(CompanyTexts(shop->db, shop->session).save("顺发五金", "", "").done);
    QTemporaryDir out;
    const Backup backup(shop->db, *shop->folder);
    const Backup::Result made = backup.backup(out.path());
    QVERIFY2(made.ok, qPrintable(made.message));
    QVERIFY(CompanyTexts(shop->db, shop->session).save("新店名", "", "").done);
    letNoticesArrive();
    QCOMPARE(find<QLabel>("Label_company")->text(), QString("新店名"));

    QString staged;
    QVERIFY(backup.prepareRestore(made.path, &staged).ok);
    const Backup::Result restored = backup.restore(made.path, staged, QDateTime::currentDateTime(), shop->session);
    QVERIFY2(restored.ok, qPrintable(restored.message));
    letNoticesArrive();
    QCOMPARE(find<QLabel>("Label_company")->text(), QString("顺发五金"));
}

void SalesDeskTest::paymentWaysFromTheKeyboard()
{
    auto* way = button("fukuanfangshi");
    const auto sellFor = [&](const QString& cash, const std::function<void()>& choose) {
        find<QComboBox>("DataCombo1")->setEditText("O'Brien"); // a new document starts without one
        addLine("扳手", "2"); // 25.00
        enter(edit("Text5"));
        QVERIFY(edit("Text14")->hasFocus());
        type(edit("Text14"), cash);
        choose();
        enter(edit("Text14"));
        enter(edit("Text12"));
        QVERIFY(button("Command7")->hasFocus());
        enter(button("Command7"));
        QCOMPARE(shop->prompter.texts(), QStringList());
        QCOMPARE(way->text(), QString("现金")); // the next document starts in cash again
    };
    const auto paid = [&](const QString& number) {
        QSqlQuery q = shop->db.exec("SELECT yishou, weixin, zhifubao, yinhangka FROM xianjin WHERE bianhao = ?", {number});
        q.next();
        QStringList parts;
        for (int c = 0; c < 4; ++c)
            parts << Decimal::fromVariant(q.value(c)).toString();
        return parts.join(' ');
    };

    sellFor("25", [&] {
        QTest::keyClick(edit("Text14"), Qt::Key_F6);
        QCOMPARE(way->text(), QString("微信"));
    });
    QCOMPARE(paid("000001"), QString("25 25 0 0"));

    // Split: 10 by bank card, 5 by Alipay, the rest in cash with change from a 20 note.
    sellFor("20", [&] {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog && dialog->objectName() == "fenkaifukuan");
            dialog->findChild<QLineEdit*>("Text_fukuan2")->setText("5");
            dialog->findChild<QLineEdit*>("Text_fukuan3")->setText("10");
            QCOMPARE(dialog->findChild<QLabel*>("Label_xianjin")->text(), QString("10.00 元"));
            dialog->accept();
        });
        QTest::keyClick(edit("Text14"), Qt::Key_F9);
        QCOMPARE(way->text(), QString("分开：支付宝 5.00 银行卡 10.00"));
        QVERIFY(QTest::qWaitForWindowActive(desk.get()));
        QVERIFY(edit("Text14")->hasFocus()); // typing goes on where it was
        QCOMPARE(edit("Text15")->text(), QString("10.00"));
    });
    QCOMPARE(paid("000002"), QString("25 0 5 10"));

    // Nothing chosen: cash, as always.
    sellFor("25", [] {});
    QCOMPARE(paid("000003"), QString("25 0 0 0"));
}

// What the customer hands over, worked by hand: the cash typed into "收钱" and what came by
// the other ways (F6 微信, F7 支付宝, F8 银行卡 alone; F9 splits). The change is all that is
// over the amount due, given in cash; a debt only when less than the amount came in all.
void SalesDeskTest::changeAndDebtFromWhatWasHandedOver_data()
{
    QTest::addColumn<QString>("tape");     // rolls of 胶带 at 2.00
    QTest::addColumn<QString>("cash");     // typed into 收钱 before the way is chosen
    QTest::addColumn<int>("way");          // the key
    QTest::addColumn<QString>("split");    // WeChat, Alipay, card in the F9 dialog
    QTest::addColumn<QString>("retyped");  // 收钱 typed again afterwards ("" leaves it)
    QTest::addColumn<QString>("boxes");    // 收款 找钱 欠款 as shown
    QTest::addColumn<QString>("stored");   // yishou weixin zhifubao yinhangka qiankuan zhaoling

    const int cash = Qt::Key_F5, split = Qt::Key_F9;
    QTest::newRow("cash, exact") << "5" << "10" << cash << "" << "" << "10 0 0.00" << "10 0 0 0 0 0";
    QTest::newRow("cash, over") << "5" << "50" << cash << "" << "" << "10.00 40.00 0.00" << "10 0 0 0 0 40";
    QTest::newRow("cash, under") << "5" << "6" << cash << "" << "" << "6 0 4.00" << "6 0 0 0 4 0";
    QTest::newRow("credit customer") << "5" << "" << cash << "" << "" << "0 0 10.00" << "0 0 0 0 10 -";
    QTest::newRow("WeChat") << "5" << "10" << int(Qt::Key_F6) << "" << "" << "10 0 0.00" << "10 10 0 0 0 0";
    QTest::newRow("Alipay") << "5" << "10" << int(Qt::Key_F7) << "" << "" << "10 0 0.00" << "10 0 10 0 0 0";
    QTest::newRow("card") << "5" << "10" << int(Qt::Key_F8) << "" << "" << "10 0 0.00" << "10 0 0 10 0 0";
    QTest::newRow("10 cash handed, then 4 by WeChat")
        << "5" << "10" << split << "4 0 0" << "" << "10.00 4.00 0.00" << "10 4 0 0 0 4";
    QTest::newRow("20 by WeChat of 30, then 30 cash")
        << "15" << "" << split << "20 0 0" << "30" << "30.00 20.00 0.00" << "30 20 0 0 0 20";
    QTest::newRow("20 by WeChat of 30, then the 10 left")
        << "15" << "" << split << "20 0 0" << "10" << "30.00 0 0.00" << "30 20 0 0 0 0";
    QTest::newRow("20 by WeChat of 30, no cash: 10 owed")
        << "15" << "" << split << "20 0 0" << "" << "20.00 0 10.00" << "20 20 0 0 10 -";
    QTest::newRow("20 by WeChat of 30, 5 cash: 5 owed")
        << "15" << "" << split << "20 0 0" << "5" << "25.00 0 5.00" << "25 20 0 0 5 0";
    QTest::newRow("split over three ways, 50 note")
        << "15" << "50" << split << "5 3 2" << "" << "30.00 30.00 0.00" << "30 5 3 2 0 30";
    QTest::newRow("30 cash, then 20 by WeChat, then the cash typed again as 10")
        << "15" << "30" << split << "20 0 0" << "10" << "30.00 0 0.00" << "30 20 0 0 0 0";
}

void SalesDeskTest::changeAndDebtFromWhatWasHandedOver()
{
    QFETCH(QString, tape);
    QFETCH(QString, cash);
    QFETCH(int, way);
    QFETCH(QString, split);
    QFETCH(QString, retyped);
    QFETCH(QString, boxes);
    QFETCH(QString, stored);

    addLine("胶带", tape);
    enter(edit("Text5")); // on to the money
    QLineEdit* cashBox = edit("Text14");
    QVERIFY(cashBox->hasFocus());
    type(cashBox, cash);
    if (way == Qt::Key_F9) {
        QTimer::singleShot(0, [split] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            const QStringList parts = split.split(' ');
            for (int w = 1; w <= 3; ++w)
                dialog->findChild<QLineEdit*>(QString("Text_fukuan%1").arg(w))->setText(parts.at(w - 1));
            dialog->accept();
            if (dialog->isVisible()) { // refused: the split did not fit the amount it divides
                dialog->reject();
                QFAIL("the split was refused");
            }
        });
    }
    QTest::keyClick(cashBox, Qt::Key(way));
    QTRY_VERIFY(cashBox->hasFocus());
    if (!retyped.isEmpty()) {
        cashBox->end(false);
        while (!cashBox->text().isEmpty())
            QTest::keyClick(cashBox, Qt::Key_Backspace);
        type(cashBox, retyped);
    }
    QCOMPARE(QStringList({edit("Text12")->text(), edit("Text15")->text(), edit("Text13")->text()}).join(' '), boxes);

    enter(cashBox);
    enter(edit("Text12"));
    enter(button("Command7"));
    QCOMPARE(shop->prompter.texts(), QStringList());
    QSqlQuery q = shop->db.exec("SELECT yishou, weixin, zhifubao, yinhangka, qiankuan, zhaoling FROM xianjin "
                                "WHERE bianhao = '000001'");
    QVERIFY(q.next());
    QStringList row;
    for (int c = 0; c < 6; ++c)
        row << (q.value(c).isNull() ? QString("-") : Decimal::fromVariant(q.value(c)).toString());
    QCOMPARE(row.join(' '), stored);
}

void SalesDeskTest::aScannerAddsAndRaisesLines()
{
    shop->db.exec("UPDATE pinming SET tiaoma = '6901234567892' WHERE bianma = '01020001'").finish();
    const QAbstractItemModel* lines = find<QTableView>("DataGrid1")->model();
    const auto desk = [this](const char* column) {
        return shop->db.scalar(QString("SELECT %1 FROM songhuodantmp WHERE bianma = '01020001'").arg(column));
    };

    // The barcode: one line, quantity 1 at the sale price, ready for the next scan.
    scan("6901234567892");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(lines->index(0, 3).data().toString(), QString("尖嘴钳"));
    QCOMPARE(Decimal::fromVariant(lines->index(0, 5).data()), Decimal::fromInt(1));
    QCOMPARE(edit("Text11")->text(), QString("4.00"));
    QVERIFY(edit("Text4")->hasFocus());
    QCOMPARE(edit("Text4")->text(), QString());

    // Scanned again: the same line, quantity 2, amount and profit (price 4, cost 2) with it.
    scan("6901234567892");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(Decimal::fromVariant(lines->index(0, 5).data()), Decimal::fromInt(2));
    QCOMPARE(Decimal::fromVariant(desk("jine")), Decimal::fromInt(8));
    QCOMPARE(Decimal::fromVariant(desk("beiyong1")), Decimal::fromInt(4));
    QCOMPARE(edit("Text11")->text(), QString("8.00"));
    // Its stock of 3 is under the lower limit: said in the status line, as for a typed line.
    QVERIFY(find<QStatusBar>("StatusBar1")->currentMessage().contains("尖嘴钳"));

    // The product's own code scans too; what was left in the box is no part of it.
    typeByHand(edit("Text4"), "01");
    scan("10010001");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(lines->index(1, 3).data().toString(), QString("胶带"));
    QCOMPARE(edit("Text11")->text(), QString("10.00"));

    // While a line is picked for deletion, a scan waits for "删除确认".
    QTableView* grid = find<QTableView>("DataGrid1");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(lines->index(0, 3)).center());
    scan("10010001");
    QCOMPARE(shop->prompter.last(), QString("正在删除行：请先按“删除确认”，再扫描商品。"));
    QCOMPARE(lines->rowCount(), 2);
    button("Command3")->click();
    QCOMPARE(edit("Text11")->text(), QString("10.00"));
    shop->prompter.clear();

    // A code no product has is told, and nothing is added.
    scan("6901234567893");
    QCOMPARE(shop->prompter.last(), QString("没有这个商品编号或条码：6901234567893"));
    QCOMPARE(lines->rowCount(), 2);
    QVERIFY(edit("Text4")->hasFocus());

    // The commit takes the raised quantity out of stock: 3 − 2.
    edit("Text4")->clear();
    shop->prompter.clear();
    button("Command7")->click();
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(Decimal::fromVariant(shop->db.scalar("SELECT shuliang FROM pinming WHERE bianma = '01020001'")),
             Decimal::fromInt(1));
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodan WHERE bianhao = '000001'"), 2);
    QCOMPARE(Decimal::fromVariant(shop->db.scalar("SELECT yingshou FROM xianjin WHERE bianhao = '000001'")),
             Decimal::fromInt(10));
}

// A scan into an empty customer box sells to the preferred customer; with none set it is
// said in the status line, and the scanner's next keys still go into the code box.
void SalesDeskTest::aScanWithoutACustomer()
{
    QComboBox* customer = find<QComboBox>("DataCombo1");
    customer->setEditText(QString());
    QStatusBar* status = find<QStatusBar>("StatusBar1");
    scan("10010001");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(status->currentMessage(),
             QString("请先输入客户名称再扫描商品。常用的客户可以在“工具”→“打印表格设置”里设为“首选客户名称”。"));
    QCOMPARE(count("SELECT COUNT(*) FROM songhuodantmp"), 0);
    QVERIFY(edit("Text4")->hasFocus());

    shop->session.PreferredCustomer = "门市";
    scan("10010001");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(customer->currentText(), QString("门市"));
    QCOMPARE(shop->db.scalar("SELECT kehu FROM songhuodantmp").toString(), QString("门市"));
    // Emptied again while the document is open: the document's customer takes the scan.
    customer->setEditText(QString());
    shop->session.PreferredCustomer.clear();
    scan("10010001");
    QCOMPARE(shop->prompter.texts(), QStringList());
    QCOMPARE(shop->db.scalar("SELECT shuliang FROM songhuodantmp").toInt(), 2);
    QCOMPARE(customer->currentText(), QString("门市"));
}

// The grid paints only what a line adds: what reaches the screen after each line is what a
// full repaint of the grid draws, row numbers and rows past the visible ones included.
void SalesDeskTest::theScreenShowsEveryLineAdded()
{
    auto* grid = find<QTableView>("DataGrid1");
    const QRect area(grid->mapTo(desk.get(), QPoint(0, 0)), grid->size());
    for (int i = 1; i <= 14; ++i) {
        addLine(i % 2 ? "胶带" : "扳手", QString::number(i));
        QCOMPARE(grid->model()->rowCount(), i);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QImage shown = desk->screen()->grabWindow(desk->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
        const QImage drawn = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(shown == drawn, qPrintable(QStringLiteral("line %1").arg(i)));
    }
}

QTEST_MAIN(SalesDeskTest)
#include "tst_salesdesk.moc"
