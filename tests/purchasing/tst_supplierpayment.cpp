/*
 * Pays suppliers from the keyboard through the purchasing window and checks the stored fukuan
 * rows, the on-screen debts and the printed voucher. One test walks an administrator through a
 * refused overpayment, a WeChat payment, a ticked advance and a reprint found by number. The other
 * shows that a non-administrator gets neither the button nor a working window. A hook captures
 * output by rendering each layout on a recording canvas.
 */
#include "Controls.h"
#include "TempShop.h"
#include "Typing.h"

#include "common/PrintCanvas.h"
#include "masterdata/EditRights.h"
#include "purchasing/ui/PurchasingWindow.h"
#include "purchasing/ui/SupplierPaymentWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

void seed(const Database& db)
{
    db.exec("INSERT INTO gonghuodanwei(jianming) VALUES ('甲公司'), ('乙公司')").finish();
    // 甲公司 owes 500 and 乙公司 owes 120 - 20 = 100. The grid lists 乙公司 first.
    db.exec("INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu) VALUES "
            "('JH000001', '甲公司', '进货', 500, 0), ('JH000002', '乙公司', '进货', 120, 20)")
        .finish();
}

void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

// The window is opened by the button and not held by the test, so it is found among the visible
// top-level widgets. The result is null if none is open.
SupplierPaymentWindow* openPayments()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<SupplierPaymentWindow*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Reads the debt straight from the database as SUM(yingfu) - SUM(yifu) with two decimals, so it
// shows what was stored whatever the screen says. A negative value means a prepaid balance.
QString debtOf(const Database& db, const char* supplier)
{
    return Decimal::fromVariant(db.scalar("SELECT SUM(yingfu) - SUM(yifu) FROM fukuan WHERE gonghuo = ?",
                                          {QString::fromUtf8(supplier)}))
        .toFixed(2);
}

} // namespace

class SupplierPaymentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void payByKeyboardFromThePurchasingWindow();
    void operatorsSeeNoWayToPay();
};

void SupplierPaymentTest::payByKeyboardFromThePurchasingWindow()
{
    TempShop shop;
    seed(shop.db);
    shop.signInAdmin();
    PurchasingWindow purchasing(contextOf(shop));
    purchasing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&purchasing));
    auto* open = find<QPushButton>(purchasing, "Command_gonghuofukuan");
    QCOMPARE(open->text(), QString("付款给供货商"));
    open->setFocus();
    key(Qt::Key_Return);
    SupplierPaymentWindow* w = openPayments();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("付款给供货商"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    QList<std::pair<SupplierPaymentWindow::Way, QString>> printed;
    // The hook runs the layout against a RecordingCanvas and keeps its texts, joined by '|',
    // together with the way asked for, so content can be checked with contains.
    w->setOutput([&](SupplierPaymentWindow::Way way, const PrintLayout& layout, const PaperFormat&) {
        RecordingCanvas canvas;
        canvas.beginJob();
        layout(canvas);
        canvas.endJob();
        QStringList texts;
        for (const PrintOp& op : canvas.texts())
            texts << op.text;
        printed << std::pair{way, texts.join('|')};
    });

    auto* suppliers = find<QTableWidget>(w, "Grid_gonghuo");
    auto* amount = find<QLineEdit>(w, "Text_jine");
    auto* note = find<QLineEdit>(w, "Text_beizhu");
    auto* debt = find<QLabel>(w, "Label_qiankuan");
    auto* paid = find<QTableWidget>(w, "Grid_fukuan");
    QTRY_COMPARE(QApplication::focusWidget(), suppliers);
    QCOMPARE(suppliers->rowCount(), 2);
    QCOMPARE(suppliers->item(0, 0)->text() + suppliers->item(0, 1)->text(), QString("乙公司100.00"));
    QCOMPARE(find<QLabel>(w, "Label_gonghuo")->text(), QString("乙公司"));

    // Down to 甲公司, Enter to the amount; more than is owed is refused and nothing stored.
    key(Qt::Key_Down);
    QCOMPARE(debt->text(), QString("500.00 元"));
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), amount);
    typeInto(amount, "600");
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), note);
    // Return leaves the note and is pressed again to pay. 600 exceeds the 500 owed while 预付 is
    // unticked, so a prompt is raised, nothing is stored and focus goes back to the amount.
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    QCOMPARE(shop.prompter.entries.size(), 1);
    QCOMPARE(shop.prompter.entries.last().text,
             QString("付款金额 600.00 元大于所欠的 500.00 元。多付的钱要作为预付款，请勾选“预付”。"));
    QCOMPARE(debtOf(shop.db, "甲公司"), QString("500.00"));
    QCOMPARE(QApplication::focusWidget(), amount);

    // 200 by WeChat (F6 as on the desk), with a note: paid, listed, ready to print.
    typeInto(amount, "200");
    // F6 picks WeChat, which the stored weixin column and the 微信 cell confirm.
    key(Qt::Key_F6);
    key(Qt::Key_Return);
    typeInto(note, "十一月货款");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    // There is still one prompt: the 200 payment raised none, was stored as FK000001 and cut the
    // debt from 500 to 300.
    QCOMPARE(shop.prompter.entries.size(), 1);
    QCOMPARE(debtOf(shop.db, "甲公司"), QString("300.00"));
    QCOMPARE(shop.db.scalar("SELECT weixin FROM fukuan WHERE bianhao = 'FK000001'").toString(), QString("200"));
    QCOMPARE(debt->text(), QString("300.00 元"));
    QCOMPARE(suppliers->item(1, 1)->text(), QString("300.00"));
    QVERIFY(amount->text().isEmpty());
    QCOMPARE(paid->rowCount(), 1);
    QCOMPARE(paid->item(paid->currentRow(), 0)->text(), QString("FK000001"));
    QCOMPARE(paid->item(0, 5)->text(), QString("微信"));
    QCOMPARE(QApplication::focusWidget(), find<QPushButton>(w, "Command_dayin"));
    key(Qt::Key_Return);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed[0].first, SupplierPaymentWindow::Way::Printer);
    for (const char* expected : {"付款凭证", "单号：FK000001", "收款单位（供货商）：甲公司", "付款方式：微信",
                                 "付款前欠款：500.00 元", "付款后欠款：300.00 元", "备注：十一月货款"})
        QVERIFY2(printed[0].second.contains(QString::fromUtf8(expected)), expected);

    // An advance with nothing owed: ticked, it goes through and shows as credit.
    suppliers->setFocus();
    key(Qt::Key_Up);
    QCOMPARE(find<QLabel>(w, "Label_gonghuo")->text(), QString("乙公司"));
    key(Qt::Key_Return);
    typeInto(amount, "150");
    // Tab from the amount reaches the 预付 check box, and Space ticks it.
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), find<QCheckBox>(w, "Check_yufu"));
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    QCOMPARE(shop.prompter.entries.size(), 1);
    // With 预付 ticked, paying 150 against 乙公司's 100 is accepted without a prompt. It leaves -50,
    // shown as a prepaid balance.
    QCOMPARE(debtOf(shop.db, "乙公司"), QString("-50.00"));
    QCOMPARE(debt->text(), QString("不欠款，预付余额 50.00 元"));

    // Reprint by number: the voucher of 甲公司 is found and chosen again.
    auto* number = find<QLineEdit>(w, "Text_danhao");
    number->setFocus();
    // Typed in lower case, the number still finds FK000001, and the window selects its supplier
    // and row.
    typeInto(number, "fk000001");
    key(Qt::Key_Return);
    QCOMPARE(find<QLabel>(w, "Label_gonghuo")->text(), QString("甲公司"));
    QCOMPARE(paid->item(paid->currentRow(), 0)->text(), QString("FK000001"));
    w->print(SupplierPaymentWindow::Way::Pdf);
    QCOMPARE(printed.size(), 2);
    QVERIFY(printed[1].second.contains("付款后欠款：300.00 元"));
    w->close();
}

void SupplierPaymentTest::operatorsSeeNoWayToPay()
{
    TempShop shop;
    seed(shop.db);
    shop.signInAdmin(false);
    PurchasingWindow purchasing(contextOf(shop));
    // Without administrator rights the payment button is not created.
    QVERIFY(!purchasing.findChild<QPushButton*>("Command_gonghuofukuan"));
    // Opened some other way, the window lists nothing and pays nothing.
    SupplierPaymentWindow w(contextOf(shop));
    QCOMPARE(find<QTableWidget>(w, "Grid_gonghuo")->rowCount(), 0);
    w.pay();
    QCOMPARE(shop.prompter.entries.last().text, noRightsText());
}

QTEST_MAIN(SupplierPaymentTest)
#include "tst_supplierpayment.moc"
