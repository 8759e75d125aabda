/*
 * Tests SupplierPayments, which pays suppliers against the debt their fukuan rows add up to. It
 * covers part payments, advances, refusals, vouchers printed to PDF, and a payment that is stored
 * wholly or not at all when its process is killed or the disk is full. Each payment writes a
 * fukuan row summarized 付款 or 预付 and an audit row in caozuojilu, and it moves the FK series in
 * danhaoxulie. paymentsWritten counts all three so that tests can check they move together. Debt
 * is read back through debtOf.
 */
#include "PurchasingFixture.h"
#include "SmallDisk.h"

#include "common/PrintCanvas.h"
#include "masterdata/EditRights.h"
#include "purchasing/PaymentVoucher.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/Suppliers.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Turns a decimal literal into a Decimal; every literal in this file is written to parse.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text)).value();
}

// A supplier registered in gonghuodanwei, and a purchase on credit as a money row.
void addSupplier(const Database& db, const QString& name)
{
    // The full name is the short name with 有限公司 appended.
    db.exec("INSERT INTO gonghuodanwei(jianming, quanming) VALUES (?, ?)", {name, name + "有限公司"}).finish();
}

// Writes a purchase row straight into fukuan with the amount owed and nothing paid, so a test can
// set up a debt without a stock-in.
void owe(const Database& db, const QString& supplier, const char* amount, const QString& number = "JH000001")
{
    db.exec("INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka, "
            "jingshouren, riqi, shijian) VALUES (?, ?, '进货', ?, 0, 0, 0, 0, 0, 'admin', '2026-12-01', '09:00:00')",
            {number, supplier, QString::fromUtf8(amount)})
        .finish();
}

// What the payments left: the money rows, the audit rows and the series, as one text.
QString paymentsWritten(const Database& db)
{
    // COALESCE gives series 0 while no FK number has been taken yet.
    return QStringLiteral("%1 rows, %2 audited, series %3")
        .arg(db.scalar("SELECT COUNT(*) FROM fukuan WHERE zhaiyao IN ('付款', '预付')").toInt())
        .arg(db.scalar("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '付款给供货商'").toInt())
        .arg(db.scalar("SELECT COALESCE(MAX(n), 0) FROM danhaoxulie WHERE mingcheng = 'FK'").toInt());
}

class SupplierPaymentsTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        // Fixes the date that payments write, so rows and vouchers read 2026-12-14.
        shop.session.TodayText = "2026-12-14";
        addSupplier(shop.db, "甲公司");
        addSupplier(shop.db, "乙公司");
    }

    SupplierPayments payments() const { return SupplierPayments(shop.db, shop.session); }
    // The request fields are supplier, amount, ways, the advance tick and the note, which is
    // always 月结 here.
    ActionResult pay(const QString& amount, bool advance = false, std::optional<Payment> ways = std::nullopt,
                     const QString& supplier = "甲公司") const
    {
        return payments().pay({supplier, amount, ways, advance, "月结"});
    }
    Decimal debt(const QString& supplier = "甲公司") const { return payments().debtOf(supplier); }
};

} // namespace

TEST_F(SupplierPaymentsTest, PaysPartThenTheRestAndRefusesMoreThanIsOwed)
{
    owe(shop.db, "甲公司", "500");
    owe(shop.db, "乙公司", "70", "JH000002");

    const ActionResult part = pay("200");
    ASSERT_TRUE(part.done) << part.notice.text.toStdString();
    // The first payment takes the first number of the FK series.
    EXPECT_EQ(part.value, "FK000001");
    EXPECT_EQ(debt(), dec("300"));
    QSqlQuery row = shop.db.exec("SELECT gonghuo, zhaiyao, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka, "
                                 "jingshouren, riqi, beizhu, banciid FROM fukuan WHERE bianhao = 'FK000001'");
    ASSERT_TRUE(row.next());
    QStringList cells;
    for (int c = 0; c < 12; ++c)
        cells << (c >= 2 && c <= 7 ? Decimal::fromVariant(row.value(c)).toString() : row.value(c).toString());
    // With no ways given, the whole 200 is paid in cash; nothing is owed on a payment, and the
    // shift id is empty.
    EXPECT_EQ(cells, QStringList({"甲公司", "付款", "0", "200", "200", "0", "0", "0", "admin", "2026-12-14", "月结", ""}));
    EXPECT_EQ(shop.db.scalar("SELECT neirong FROM caozuojilu WHERE bianhao = 'FK000001'").toString(),
              "甲公司 付款 200.00 元（现金），欠款 500.00 → 300.00");

    // The debt is now 300, so 300.01 would need the advance tick.
    const ActionResult over = pay("300.01");
    EXPECT_FALSE(over.done);
    EXPECT_EQ(over.notice.text, "付款金额 300.01 元大于所欠的 300.00 元。多付的钱要作为预付款，请勾选“预付”。");

    Payment split;
    split.wechat = dec("100");
    split.card = dec("150");
    split.cash = dec("50");
    // 100 + 150 + 50 = 300, the whole remaining debt.
    const ActionResult rest = pay("300", false, split);
    ASSERT_TRUE(rest.done) << rest.notice.text.toStdString();
    EXPECT_EQ(rest.value, "FK000002");
    EXPECT_TRUE(debt().isZero());
    EXPECT_EQ(debt("乙公司"), dec("70")) << "another supplier's debt is its own";
    // With no debt left, any payment without the tick is refused.
    EXPECT_EQ(pay("1").notice.text, "现在不欠“甲公司”的钱。预先付款请勾选“预付”。");
    // Only the two accepted payments wrote rows, audit entries and numbers; the refused ones took
    // none.
    EXPECT_EQ(paymentsWritten(shop.db), "2 rows, 2 audited, series 2");

    // The list of suppliers with their debts, and the supplier's payments newest first.
    const auto list = payments().suppliers();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].supplier, "乙公司");
    EXPECT_EQ(list[0].debt, dec("70"));
    EXPECT_TRUE(list[1].debt.isZero());
    const auto recent = payments().recent("甲公司");
    ASSERT_EQ(recent.size(), 2);
    // The last payment comes first, and its split is read back as it was stored.
    EXPECT_EQ(recent[0].number, "FK000002");
    EXPECT_EQ(recent[0].payment, split);
}

// Nothing is written, and no number taken, for any refused payment.
TEST_F(SupplierPaymentsTest, RefusesBadInputWithoutWritingAnything)
{
    owe(shop.db, "甲公司", "500");
    // WeChat 600 against an amount of 100: ways that do not add up to the amount.
    Payment short_;
    short_.wechat = dec("600");
    const struct
    {
        const char* supplier;
        const char* amount;
        std::optional<Payment> ways;
        const char* says;
    } cases[] = {
        {"甲公司", "", std::nullopt, "请输入付款金额！"},
        {"甲公司", "0", std::nullopt, "付款金额必须大于 0 ！"},
        {"甲公司", "-5", std::nullopt, "付款金额必须大于 0 ！"},
        {"甲公司", "0.001", std::nullopt, "分"},
        {"甲公司", "10.005", std::nullopt, "分"},
        {"甲公司", "12a", std::nullopt, ""},
        {"甲公司", "100", short_, ""},
        {"", "100", std::nullopt, "请先选择供货商！"},
        {"丙公司", "100", std::nullopt, "没有供货商“丙公司”，它可能已被删除。"},
    };
    for (const auto& c : cases) {
        const ActionResult r = pay(QString::fromUtf8(c.amount), false, c.ways, QString::fromUtf8(c.supplier));
        EXPECT_FALSE(r.done) << c.supplier << " " << c.amount;
        EXPECT_FALSE(r.notice.text.isEmpty()) << c.amount;
        EXPECT_TRUE(r.notice.text.contains(QString::fromUtf8(c.says))) << r.notice.text.toStdString();
    }

    // A supplier deleted by the details screen cannot be paid any more.
    Suppliers(shop.db, &shop.session).remove("甲公司");
    EXPECT_EQ(pay("100").notice.text, "没有供货商“甲公司”，它可能已被删除。");

    // An operator is refused, and sees neither suppliers nor payments.
    shop.signInAdmin(false);
    // Registered again, so only the missing rights can stop the payment.
    addSupplier(shop.db, "甲公司");
    EXPECT_EQ(pay("100").notice.text, noRightsText());
    EXPECT_TRUE(payments().suppliers().isEmpty());
    EXPECT_EQ(paymentsWritten(shop.db), "0 rows, 0 audited, series 0");
}

// An advance is credit with the supplier, which a later purchase on credit uses up.
TEST_F(SupplierPaymentsTest, AnAdvanceIsCreditThatTheNextPurchaseUsesUp)
{
    EXPECT_FALSE(pay("100").done) << "nothing owed, not ticked";
    // Nothing is owed, so the ticked 100 paid by card becomes credit: the debt becomes −100.
    const ActionResult advance = pay("100", true, Payment::allBy(Payment::Card, dec("100")));
    ASSERT_TRUE(advance.done) << advance.notice.text.toStdString();
    EXPECT_EQ(debt(), dec("-100"));
    EXPECT_EQ(shop.db.scalar("SELECT zhaiyao FROM fukuan WHERE bianhao = ?", {advance.value}).toString(), "预付");

    // New purchases eat into the credit: −100 + 80 = −20, then −20 + 50 = 30.
    owe(shop.db, "甲公司", "80");
    EXPECT_EQ(debt(), dec("-20"));
    owe(shop.db, "甲公司", "50", "JH000002");
    EXPECT_EQ(debt(), dec("30"));
    // Ticked but within the debt it is a plain payment; beyond it, the rest stays as credit.
    const ActionResult within = pay("10", true);
    ASSERT_TRUE(within.done);
    EXPECT_EQ(shop.db.scalar("SELECT zhaiyao FROM fukuan WHERE bianhao = ?", {within.value}).toString(), "付款");
    // 40 against a debt of 20: the row is 预付 and the 20 left over is credit, so the debt becomes
    // −20.
    ASSERT_TRUE(pay("40", true).done);
    EXPECT_EQ(debt(), dec("-20"));

    // The voucher of the first advance still shows the debts around it.
    const auto first = payments().voucher("fk000001");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->debtBefore.isZero());
    EXPECT_EQ(first->debtAfter, dec("-100"));
    const auto third = payments().voucher("FK000003");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->summary, "预付");
    // The voucher of the third payment (the 40) shows 20 before and −20 after.
    EXPECT_EQ(third->debtBefore, dec("20"));
    EXPECT_EQ(third->debtAfter, dec("-20"));
    EXPECT_FALSE(payments().voucher("JH000001")) << "a purchase is no payment";
}

// The printed voucher, through a real PDF read back as text; a reprint after later payments
// shows the debts of its own time.
TEST_F(SupplierPaymentsTest, VoucherReadsBackFromPdf)
{
    shop.session.PrintUnitName = "顺发五金商行";
    shop.session.PrintAddress = "解放路 12 号";
    owe(shop.db, "甲公司", "1500");
    Payment ways;
    ways.cash = dec("200");
    ways.wechat = dec("1000.5");
    // 1200.50 = 200 cash + 1000.5 WeChat; the debt goes from 1500 to 299.50.
    ASSERT_TRUE(pay("1200.50", false, ways).done);
    // A later payment, which must not change the debts printed on the first voucher.
    ASSERT_TRUE(pay("100").done);

    const auto v = payments().voucher("FK000001");
    ASSERT_TRUE(v);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("fk.pdf");
    PdfCanvas canvas(pdf, PaymentVoucher::paper());
    ASSERT_TRUE(printCopies(canvas, 1, PaymentVoucher::layout(*v, shop.session)) && canvas.finish());
    QProcess text;
    // pdftotext with -layout writes the PDF's text to standard output.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    // simplified() collapses the layout's runs of spaces and newlines into single spaces before
    // the expected texts are sought.
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const char* expected :
         {"顺发五金商行", "解放路 12 号", "付款凭证", "单号：FK000001", "日期：2026-12-14", "收款单位（供货商）：甲公司",
          "摘要：付款", "付款方式：微信 1000.50 现金 200.00", "金额（大写）：壹仟贰佰零拾零元伍角零分",
          "金额（小写）：￥：1200.50元", "付款前欠款：1500.00 元", "付款后欠款：299.50 元", "备注：月结",
          "经办人：admin", "审核", "收款人签字"})
        EXPECT_TRUE(read.contains(QString::fromUtf8(expected))) << expected << "\n" << read.toStdString();
}

// A till killed at any moment of a payment leaves it wholly stored or not at all.
TEST_F(SupplierPaymentsTest, KilledWhilePayingEverythingOrNothing)
{
    owe(shop.db, "甲公司", "1000");
    qint64 wholeRunUs = 0;
    int stored = 0;
    // Trial 0 runs to the end to time a whole payment; each later trial kills the child at a
    // random moment within that time.
    for (int trial = 0; trial < 8; ++trial) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child opens its own connection and pays 10. It exits 0 when the payment went
        // through, 1 if it could not open the database, and 2 if the payment was refused. _exit
        // skips the parent's exit handlers in the forked copy.
        if (child == 0) {
            Database db;
            QString error;
            if (!shop.folder->openDatabase(db, &error))
                _exit(1);
            _exit(SupplierPayments(db, shop.session).pay({"甲公司", "10", std::nullopt, false, ""}).done ? 0 : 2);
        }
        QElapsedTimer clock;
        clock.start();
        if (trial > 0) {
            // bounded() is given at least 1, so a payment timed at 0 µs still gives a valid range.
            QThread::usleep(QRandomGenerator::global()->bounded(qMax<qint64>(wholeRunUs, 1)));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (trial == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            wholeRunUs = clock.nsecsElapsed() / 1000;
        }
        Database db;
        QString error;
        ASSERT_TRUE(shop.folder->openDatabase(db, &error)) << error.toStdString();
        const int rows = db.scalar("SELECT COUNT(*) FROM fukuan WHERE zhaiyao = '付款'").toInt();
        // Every stored payment has its audit row and its number, and nothing else is left.
        EXPECT_EQ(paymentsWritten(db), QStringLiteral("%1 rows, %1 audited, series %1").arg(rows));
        // A trial stores at most one payment, depending on when the kill came.
        EXPECT_TRUE(rows == stored || rows == stored + 1);
        stored = rows;
        // Each stored payment of 10 lowers the debt of 1000 by 10.
        EXPECT_EQ(SupplierPayments(db, shop.session).debtOf("甲公司"), Decimal::fromInt(1000 - 10 * rows));
    }
}

TEST(SupplierPaymentsDisk, AFullDiskStoresNothingAndThePaymentGoesThroughOnceThereIsRoom)
{
    SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    auto shop = std::make_unique<TempShop>(disk.path());
    ASSERT_TRUE(shop->ok()) << shop->error().toStdString();
    shop->signInAdmin();
    addSupplier(shop->db, "甲公司");
    owe(shop->db, "甲公司", "500");
    // A long note, so that the row cannot hide in pages the database already has.
    const QString note = QString("第%1批货款，按合同分期支付。").repeated(300);

    // The payment must fail while the disk is full, and the disk is freed again before anything is
    // checked.
    disk.fill();
    const ActionResult r = SupplierPayments(shop->db, shop->session).pay({"甲公司", "100", std::nullopt, false, note});
    disk.free();
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.notice.text.contains("磁盘空间已满")) << r.notice.text.toStdString();
    // No number was taken either, so the retry below still gets FK000001.
    EXPECT_EQ(paymentsWritten(shop->db), "0 rows, 0 audited, series 0");

    const ActionResult again = SupplierPayments(shop->db, shop->session).pay({"甲公司", "100", std::nullopt, false, note});
    ASSERT_TRUE(again.done) << again.notice.text.toStdString();
    EXPECT_EQ(again.value, "FK000001");
    // 500 owed less the one payment of 100.
    EXPECT_EQ(SupplierPayments(shop->db, shop->session).debtOf("甲公司"), dec("400"));
}
