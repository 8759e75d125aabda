/*
 * Works the stock count window and its new-count dialog from the keyboard against a fresh TempShop
 * for each test. init seeds three products: 螺丝 M6 at 10 × 1, 垫片 at 5 × 0.5 and 扳手 at 2 × 15. Most
 * tests start a whole-shop count through startWholeShopCount, which replaces the scope dialog so
 * no modal window appears and checks that the count is numbered PD000001. Lines are then scanned
 * or typed, reviewed on the second tab, posted, printed or exported, with the shop's prompter
 * answering confirmations. cleanup clears the export hooks and drops the shop so nothing carries
 * over.
 */
#include "Controls.h"
#include "Notices.h"
#include "Packs.h"
#include "Typing.h"
#include "TempShop.h"

#include "inventory/StockCount.h"
#include "inventory/ui/InventoryWindow.h"
#include "inventory/ui/NewCountDialog.h"
#include "inventory/ui/StockCountWindow.h"
#include "reports/ui/ExportSaver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Enter on the focused button presses it.
void press(QPushButton* button)
{
    // Focus is given first because the Return key goes to the focused widget.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
}

} // namespace

// The count window driven from the keyboard, as a counter with a scanner works it.
class StockCountWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aCountIsScannedReviewedAndPostedByKeyboard();
    void anotherCountersLinesAppearAndTheSheetPrintsToPdf();
    void aBlindCountHidesTheBookFromTheCounter();
    void theNewCountDialogTakesCategoriesOrProducts();
    void theStockWindowOpensTheCount();
    void boxesAndPiecesCountedByKeyboard();

private:
    void startWholeShopCount(StockCountWindow& w);
    static QString pdfText(const QString& path);

    std::unique_ptr<TempShop> shop;
};

void StockCountWindowTest::init()
{
    // A new shop per test is why the first count in each test can be expected as PD000001.
    shop = std::make_unique<TempShop>();
    QVERIFY2(shop->ok(), qPrintable(shop->error()));
    shop->signInAdmin();
    // jine is shuliang × jinhuojia for each product (10, 2.5, 30), and only 螺丝 M6 has a barcode.
    shop->db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, tiaoma) VALUES "
                  "('01020001', '螺丝 M6', '个', 10, 1, 10, '6901234567892'), "
                  "('01030001', '垫片', '包', 5, 0.5, 2.5, ''), ('10010001', '扳手', '把', 2, 15, 30, '')")
        .finish();
}

void StockCountWindowTest::cleanup()
{
    ExportSaver::setHooks({}, {});
    // The shop is dropped after the hooks are cleared, so the next test gets its own database from
    // init.
    shop.reset();
}

void StockCountWindowTest::startWholeShopCount(StockCountWindow& w)
{
    // The asker fills an empty scope and a false blind flag and returns true, as a confirmed
    // dialog would, so the new count covers the whole shop.
    w.setScopeAsker([](QWidget*, const QList<StockCount::Category>&, CountScope* scope, bool* blind) {
        *scope = {};
        *blind = false;
        return true;
    });
    press(find<QPushButton>(w, "Command_xinjian"));
    QCOMPARE(w.currentNumber(), QStringLiteral("PD000001"));
}

QString StockCountWindowTest::pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // Waits up to 20 seconds. On timeout an empty string is returned, so the caller's contains
    // checks fail instead of hanging.
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

void StockCountWindowTest::aCountIsScannedReviewedAndPostedByKeyboard()
{
    StockCountWindow w(contextOf(*shop));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    startWholeShopCount(w);

    auto* scan = find<QLineEdit>(w, "Text_saomiao");
    auto* quantity = find<QLineEdit>(w, "Text_shuliang");
    auto* status = find<QLabel>(w, "Label_zhuangtai");
    QCOMPARE(QApplication::focusWidget(), scan);
    // The barcode and the code both name 螺丝 M6, so each scan adds one and the status reads 2.
    // Focus is back in the scan box after each scan.
    for (const char* code : {"6901234567892", "01020001"}) {
        QTest::keyClicks(scan, code);
        QTest::keyClick(scan, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), scan);
    }
    QCOMPARE(status->text(), QStringLiteral("螺丝 M6（01020001）：2"));

    // An unknown barcode is named in the status line; the scan box keeps the focus.
    QTest::keyClicks(scan, "4711");
    QTest::keyClick(scan, Qt::Key_Return);
    QVERIFY(status->text().contains("4711"));
    QCOMPARE(QApplication::focusWidget(), scan);
    // No prompt is raised for the unknown code, so scanning goes on without a dialog.
    QVERIFY(shop->prompter.entries.isEmpty());

    // Part of a name offers the products holding it; Enter takes the chosen one.
    scan->insert(QStringLiteral("垫")); // as an input method types it
    QTest::keyClick(scan, Qt::Key_Return);
    auto* found = find<QListWidget>(w, "List_zhaodao");
    QVERIFY(found->isVisible());
    QCOMPARE(QApplication::focusWidget(), found);
    // Enter takes the current list entry; 垫片 is the only product whose name holds 垫, and it is
    // counted once.
    QTest::keyClick(found, Qt::Key_Return);
    QCOMPARE(status->text(), QStringLiteral("垫片（01030001）：1"));
    QCOMPARE(QApplication::focusWidget(), scan);
    QVERIFY(!found->isVisible());

    // A quantity first, Enter, then the product: 替换 replaces what was counted.
    quantity->setFocus();
    // A quantity that is not a number still moves focus to the scan box. It is refused only when
    // the product is scanned, which sends focus back to the quantity box.
    QTest::keyClicks(quantity, "abc");
    QTest::keyClick(quantity, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), scan);
    QTest::keyClicks(scan, "01030001");
    QTest::keyClick(scan, Qt::Key_Return);
    // A bad quantity is typed again.
    QCOMPARE(QApplication::focusWidget(), quantity);
    quantity->clear();
    QTest::keyClicks(quantity, "4");
    QTest::keyClick(quantity, Qt::Key_Return);
    // Adding 4 brings 垫片 from 1 to 5. With 替换 chosen, the 6 then replaces the 5 instead of adding
    // to it.
    QTest::keyClicks(scan, "01030001");
    QTest::keyClick(scan, Qt::Key_Return);
    find<QRadioButton>(w, "Option_tihuan")->setFocus();
    QTest::keyClick(find<QRadioButton>(w, "Option_tihuan"), Qt::Key_Space);
    QTest::keyClicks(quantity, "6");
    QTest::keyClick(quantity, Qt::Key_Return);
    QTest::keyClicks(scan, "01030001");
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(status->text(), QStringLiteral("垫片（01030001）：6"));
    // Two lines remain, one per product counted, however many entries went into each.
    QCOMPARE(find<QTableView>(w, "Grid_mingxi")->model()->rowCount(), 2);

    // The review: 垫片 +1 at 0.50, 螺丝 -8 at 1.00; 扳手 not counted, counted as zero.
    auto* tabs = find<QTabWidget>(w, "Tab_pandian");
    // Ctrl+Tab from the scan box switches the tab widget to the review page.
    QTest::keyClick(scan, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    const QAbstractItemModel* review = find<QTableView>(w, "Grid_shenhe")->model();
    QCOMPARE(review->rowCount(), 2);
    // Row 0 is 螺丝 M6: counted 2 against a book of 10 gives −8.
    QCOMPARE(review->index(0, 5).data().toString(), QStringLiteral("-8"));
    QCOMPARE(find<QTableView>(w, "Grid_weipan")->model()->rowCount(), 1);
    // Option_lingji counts the uncounted 扳手 as zero. Gain: 6 − 5 = 1 垫片 at 0.50. Loss: 8 螺丝 at
    // 1.00 plus 2 扳手 at 15.00, that is 10 pieces worth 8 + 30 = 38.00.
    auto* zero = find<QRadioButton>(w, "Option_lingji");
    zero->setFocus();
    QTest::keyClick(zero, Qt::Key_Space);
    QCOMPARE(find<QLabel>(w, "Label_heji")->text(),
             QStringLiteral("盘盈：数量 1，金额 0.50元　　盘亏：数量 10，金额 38.00元"));

    // The single true answers the posting confirmation.
    shop->prompter.answers = {true};
    auto* post = find<QPushButton>(w, "Command_guozhang");
    press(post);
    QVERIFY2(shop->prompter.texts().join("|").contains("盘点单PD000001已过账"), qPrintable(shop->prompter.texts().join("|")));
    // Posting writes the counted figures into the product rows: 扳手 to 0 through the zero choice,
    // 螺丝 M6 to 2. The count then shows as 已过账, with posting and scanning disabled.
    QCOMPARE(shop->db.scalar("SELECT shuliang FROM pinming WHERE bianma = '10010001'").toInt(), 0);
    QCOMPARE(shop->db.scalar("SELECT shuliang FROM pinming WHERE bianma = '01020001'").toInt(), 2);
    QCOMPARE(find<QTableWidget>(w, "Grid_pandian")->item(0, 2)->text(), QStringLiteral("已过账"));
    QVERIFY(!post->isEnabled());
    QVERIFY(!scan->isEnabled());
}

void StockCountWindowTest::anotherCountersLinesAppearAndTheSheetPrintsToPdf()
{
    StockCountWindow w(contextOf(*shop));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    startWholeShopCount(w);
    // Option_quanbu is chosen before another counter's line is entered.
    find<QRadioButton>(w, "Option_quanbu")->click();
    Session clerk;
    clerk.CurrentUser = QStringLiteral("小王");
    // A second session under another user enters 扳手 3 straight through StockCount. The window
    // picks it up from the change notices, keeps focus in the scan box and shows that user in
    // column 5.
    QVERIFY(StockCount(shop->db, clerk).enter("PD000001", "扳手", "3", StockCount::Entry::Add).done);
    letNoticesArrive();
    QCOMPARE(QApplication::focusWidget(), find<QLineEdit>(w, "Text_saomiao")); // the counter scans on
    const QAbstractItemModel* lines = find<QTableView>(w, "Grid_mingxi")->model();
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(lines->index(0, 5).data().toString(), QStringLiteral("小王"));

    QTemporaryDir dir;
    // The chooser points the print at the temporary directory, named after the name the window
    // proposes, so the sheet can be read back.
    w.setPdfPathChooser([&dir](const QString& name) { return dir.filePath(name + ".pdf"); });
    find<QComboBox>(w, "Combo_shuchu")->setCurrentIndex(2);
    press(find<QPushButton>(w, "Command_dayinbiao"));
    const QString sheet = pdfText(dir.filePath("盘点表PD000001.pdf"));
    for (const char* text : {"库存盘点表", "PD000001", "实盘数量", "账面数量", "01020001", "螺丝 M6", "共3种商品"})
        QVERIFY2(sheet.contains(QString::fromUtf8(text)), text);
    // The sheet lists all three products of the whole-shop count, although only one was counted,
    // ordered by code.
    QVERIFY(sheet.indexOf("01020001") < sheet.indexOf("10010001"));

    // 导出Excel: the count sheet while the count is open, the result once posted.
    QStringList exported;
    // The first hook redirects each save into the temporary directory and the second records the
    // file name, so the test can tell which document each press of 导出Excel produced.
    ExportSaver::setHooks([&dir](QWidget*, const QString& suggested) { return dir.filePath(QFileInfo(suggested).fileName()); },
                          [&exported](const QString& path) { exported << QFileInfo(path).fileName(); });
    press(find<QPushButton>(w, "Command_daochu"));

    shop->prompter.answers = {true};
    // post() is called directly after a true answer is queued for its confirmation; the next
    // export then yields the result instead of the sheet.
    w.post();
    press(find<QPushButton>(w, "Command_daochu"));
    QCOMPARE(exported.size(), 2);
    QVERIFY2(exported[0].startsWith("盘点表PD000001") && exported[1].startsWith("盘点结果PD000001"),
             qPrintable(exported.join("|")));
    press(find<QPushButton>(w, "Command_dayinjieguo"));
    const QString result = pdfText(dir.filePath("盘点结果PD000001.pdf"));
    // The result shows 扳手 counted 3 against a book of 2, a gain of 1 worth 15.00, and must carry
    // 未盘 for the products nobody counted.
    for (const char* text : {"库存盘点结果", "差异金额", "15.00", "未盘", "盘盈：数量 1，金额 15.00元"})
        QVERIFY2(result.contains(QString::fromUtf8(text)), text);
}

// The counter does not see the book figure of a blind count, on the screen or in the
// review, which stays the administrators'.
void StockCountWindowTest::aBlindCountHidesTheBookFromTheCounter()
{
    // The session is signed in with false, and the review below is refused for it with the
    // administrators-only message.
    shop->signInAdmin(false);
    StockCountWindow w(contextOf(*shop));
    w.setScopeAsker([](QWidget*, const QList<StockCount::Category>&, CountScope* scope, bool* blind) {
        *scope = {};
        *blind = true;
        return true;
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.newCount();
    auto* scan = find<QLineEdit>(w, "Text_saomiao");
    QTest::keyClicks(scan, "01020001");
    QTest::keyClick(scan, Qt::Key_Return);
    auto* lines = find<QTableView>(w, "Grid_mingxi");
    QCOMPARE(lines->model()->rowCount(), 1);
    // Column 4 of the line grid, the book figure, is hidden in a blind count.
    QVERIFY(lines->isColumnHidden(4));
    find<QTabWidget>(w, "Tab_pandian")->setCurrentIndex(1);
    // The switch to the review tab is undone at once, the review grid stays empty, and the refusal
    // is the only prompt.
    QCOMPARE(find<QTabWidget>(w, "Tab_pandian")->currentIndex(), 0);
    QCOMPARE(find<QTableView>(w, "Grid_shenhe")->model()->rowCount(), 0);
    QCOMPARE(shop->prompter.texts(), QStringList{"盲盘的账面数量只有管理员可以查看。"});
}

void StockCountWindowTest::theNewCountDialogTakesCategoriesOrProducts()
{
    // Each category pairs a code with the text shown. The scope starts as the whole shop.
    NewCountDialog dialog({{"05", "05、五金"}, {"0501", "01、螺丝螺母"}, {"0502", "02、手动工具"}});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.scope().kind, CountScope::Kind::WholeShop);

    auto* byCategory = find<QRadioButton>(dialog, "Option_fenlei");
    byCategory->setFocus();
    QTest::keyClick(byCategory, Qt::Key_Space);
    auto* list = find<QListWidget>(dialog, "List_fenlei");
    list->setFocus();
    // Row 1 is made current and checked with Space, then Down and Space check row 2, giving 0501
    // and 0502 in list order.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(dialog.scope().kind, CountScope::Kind::Categories);
    QCOMPARE(dialog.scope().categories, (QStringList{"0501", "0502"}));

    find<QRadioButton>(dialog, "Option_shangpin")->setChecked(true);
    // Codes and barcodes may be separated by spaces or commas, and a run of spaces yields no empty
    // entry.
    QTest::keyClicks(find<QLineEdit>(dialog, "Text_shangpin"), "01020001  6901234567892,10010001");
    QCOMPARE(dialog.scope().products, (QStringList{"01020001", "6901234567892", "10010001"}));
    auto* blind = find<QCheckBox>(dialog, "Check_mangpan");
    blind->setFocus();
    QTest::keyClick(blind, Qt::Key_Space);
    QVERIFY(dialog.blind());
}

void StockCountWindowTest::theStockWindowOpensTheCount()
{
    QWidget desk;
    // The inventory window is parented to a plain desk widget and deletes itself on close.
    auto* inventory = new InventoryWindow(contextOf(*shop), &desk);
    inventory->setAttribute(Qt::WA_DeleteOnClose);
    inventory->show();
    press(find<QPushButton>(inventory, "Command_pandian"));
    // QPointer turns null if the window is destroyed, so the check after closing the inventory
    // window shows the count window does not go down with it.
    QPointer<StockCountWindow> w = desk.findChild<StockCountWindow*>();
    QVERIFY(w);
    inventory->close();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("库存盘点"));
    QVERIFY(w->isVisible());
    w->close();
}

// A box scanned counts its 200 pieces; a quantity typed in boxes is turned into pieces; the
// review shows the boxes beside the pieces.
void StockCountWindowTest::boxesAndPiecesCountedByKeyboard()
{
    // addPack gives 螺丝 M6 a 箱 of 200 pieces with its own barcode.
    addPack(shop->db, "01020001", "箱", "200", "6920000000029");
    StockCountWindow w(contextOf(*shop));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    startWholeShopCount(w);
    auto* scan = find<QLineEdit>(w, "Text_saomiao");
    auto* quantity = find<QLineEdit>(w, "Text_shuliang");
    auto* unit = find<QComboBox>(w, "Combo_danwei");
    auto* status = find<QLabel>(w, "Label_zhuangtai");
    QVERIFY(unit->isVisible());
    // Scanning the pack's barcode counts one whole pack, 200 pieces.
    QTest::keyClicks(scan, "6920000000029");
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(status->text(), QStringLiteral("螺丝 M6（01020001）：200"));
    // The units of the product just counted are offered for the next entry.
    QCOMPARE(unit->count(), 2);
    QCOMPARE(unit->itemText(1), QStringLiteral("箱"));

    // 2 and Enter move focus to the unit box. Typing 箱 and Enter return to the scan box, and the
    // scan adds 2 × 200 = 400 to make 600. The unit box is then cleared for the next entry.
    quantity->setFocus();
    QTest::keyClicks(quantity, "2");
    QTest::keyClick(quantity, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), unit);
    typeInto(QApplication::focusWidget(), QStringLiteral("箱"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), scan);
    QTest::keyClicks(scan, "01020001");
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(status->text(), QStringLiteral("螺丝 M6（01020001）：600"));
    QCOMPARE(unit->currentText(), QString());

    find<QTabWidget>(w, "Tab_pandian")->setCurrentIndex(1);
    const QAbstractItemModel* reviewed = find<QTableView>(w, "Grid_shenhe")->model();
    // The review shows pieces with the packs beside them: 600 ÷ 200 = 3 箱.
    QCOMPARE(reviewed->index(0, 4).data().toString(), QStringLiteral("600（3箱）"));
}

QTEST_MAIN(StockCountWindowTest)
#include "tst_stockcount.moc"
