/*
 * Tests what supplier money rows in fukuan, and so what debt, come from the purchasing flows. A
 * stock-in through StockIn, paid by payNow or by the shop's StockInDefault, is covered. So are a
 * return through ReturnToSupplier::settle, a void through Corrections::voidPurchase, an older
 * database being upgraded, a full disk, and a PostgreSQL server. Each row is checked through
 * moneyRows as its summary, six amounts, the supplier and the document number. Debt is read with
 * SupplierAccount::debtOf and often compared as a difference, because the cases of one test build
 * on each other.
 */
#include "PgTestFolder.h"
#include "PurchasingFixture.h"
#include "SmallDisk.h"

#include "purchasing/SupplierAccount.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "returns/Corrections.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// Turns a decimal literal into a Decimal; every literal in this file is written to parse.
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text)).value();
}

// "zhaiyao|yingfu|yifu|xianjin|weixin|zhifubao|yinhangka|gonghuo" of every fukuan row.
QStringList moneyRows(const Database& db)
{
    // The document number bianhao is selected as well and appended last, after the supplier.
    QStringList out;
    // Ordered by id so that last() is always the newest row.
    QSqlQuery q = db.exec("SELECT zhaiyao, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka, gonghuo, bianhao "
                          "FROM fukuan ORDER BY id");
    while (q.next()) {
        QStringList cells{q.value(0).toString()};
        // The six amounts go through Decimal so that 250.00 and 250 compare alike, as 250.
        for (int i = 1; i <= 6; ++i)
            cells << Decimal::fromVariant(q.value(i)).toString();
        cells << q.value(7).toString() << q.value(8).toString();
        out << cells.join('|');
    }
    return out;
}

} // namespace

// Adds one product and builds small helpers for stock-ins and for the shop's stock-in default.
class SupplierMoneyTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        // The shop starts with 10 铅笔 at 1 each, which later checks compare against (stock
        // "10|1.000|10.00").
        addProduct("铅笔", "03050001", "10", "1");
    }

    // A stock-in of 100 铅笔 at 2.50 (250.00) from 甲公司, and `more` from 乙公司 when given.
    ActionResult stockIn(const std::function<void(StockIn&)>& pay = {}, const char* more = nullptr)
    {
        // The StockIn works on the fixture's document, so lines left pending after a refused
        // commit stay in that document.
        StockIn in(shop.db, shop.session, document);
        EXPECT_TRUE(in.addLine(line("铅笔", "100", "2.50")).done);
        // The extra lines come from 乙公司 at unit price 1, so "20" adds 20.00 owed to 乙公司.
        if (more)
            EXPECT_TRUE(in.addLine(line("铅笔", more, "1", "乙公司")).done);
        // The payment callback runs after the lines are added and before the commit, as payNow
        // needs the total it checks against.
        if (pay)
            pay(in);
        return in.commit();
    }

    void setDefault(SupplierAccount::StockInDefault choice)
    {
        // ASSERT works here only because the helper returns void; a failure ends this helper, not
        // the test.
        ASSERT_TRUE(SupplierAccount::setStockInDefault(shop.db, shop.session, choice).done);
    }
};

// Each case is one more delivery of 250.00 from 甲公司, under the default set so far and with an
// optional typed amount.
TEST_F(SupplierMoneyTest, StockInRecordsWhatWasPaidAndTheRestIsOwed)
{
    using D = SupplierAccount::StockInDefault;
    const struct
    {
        std::optional<D> setting;
        std::optional<QString> typed;
        std::optional<Payment> ways;
        const char* row;
        const char* debt; // what the delivery adds to the debt
    } cases[] = {
        // A shop that never chose pays in full in cash, as before.
        {std::nullopt, std::nullopt, std::nullopt, "进货|250|250|250|0|0|0|甲公司", "0"},
        {D::OnCredit, std::nullopt, std::nullopt, "进货|250|0|0|0|0|0|甲公司", "250"},
        {D::PaidInCash, std::nullopt, std::nullopt, "进货|250|250|250|0|0|0|甲公司", "0"},
        {D::OnCredit, "100", std::nullopt, "进货|250|100|100|0|0|0|甲公司", "150"},
        {D::PaidInCash, "0", std::nullopt, "进货|250|0|0|0|0|0|甲公司", "250"},
        {D::PaidInCash, "", std::nullopt, "进货|250|0|0|0|0|0|甲公司", "250"},
        {D::OnCredit, "250.00", Payment{d("50"), d("120.5"), {}, d("79.5")}, "进货|250|250|50|120.5|0|79.5|甲公司",
         "0"},
        {D::OnCredit, "99.99", Payment::allBy(Payment::Alipay, d("99.99")), "进货|250|99.99|0|0|99.99|0|甲公司",
         "150.01"},
    };
    // Counts successful stock-ins; the nth gets document number n, zero-padded to six digits, so
    // the third reads 000003.
    int number = 0;
    for (const auto& c : cases) {
        // A case without a setting keeps the one set by an earlier case, and the first case runs
        // before any is set.
        if (c.setting)
            setDefault(*c.setting);
        const std::string why = c.row;
        // Debt builds up over the cases, so only the change each delivery makes is checked.
        const Decimal before = SupplierAccount::debtOf(shop.db, "甲公司");
        const ActionResult r = stockIn([&](StockIn& in) {
            // Without a typed amount the default decides: OnCredit pays nothing and PaidInCash
            // pays 250 in cash. A typed amount with no ways goes to cash, and an empty one pays 0
            // even under PaidInCash.
            if (c.typed)
                in.payNow(*c.typed, c.ways);
        });
        ASSERT_TRUE(r.done) << why << r.notice.text.toStdString();
        ++number;
        EXPECT_EQ(moneyRows(shop.db).size(), number) << why;
        EXPECT_EQ(moneyRows(shop.db).last(), QString(c.row) + QString("|%1").arg(number, 6, 10, QChar('0'))) << why;
        // Worked: 250 owed less 99.99 paid by Alipay adds 150.01.
        EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司") - before, d(c.debt)) << why;
    }
}

// Each bad payment must fail the whole commit: no money row, no delivery row and no change in
// stock.
TEST_F(SupplierMoneyTest, BadPaymentsAreRefusedAndNothingIsStored)
{
    const struct
    {
        const char* typed;
        std::optional<Payment> ways;
        const char* says;
    } cases[] = {
        {"12.345", std::nullopt, "分"},
        {"-5", std::nullopt, "不能小于 0"},
        {"250.01", std::nullopt, "本次付款 250.01 元，不能大于本单合计金额 250.00 元。"},
        {"abc", std::nullopt, ""},
        {"100", Payment{d("50"), d("40"), {}, {}}, "不相等"},
        {"100", Payment{d("120"), d("-20"), {}, {}}, "不能小于 0"},
    };
    for (const auto& c : cases) {
        const ActionResult r = stockIn([&](StockIn& in) { in.payNow(c.typed, c.ways); });
        EXPECT_FALSE(r.done) << c.typed;
        EXPECT_TRUE(r.notice.text.contains(QString::fromUtf8(c.says))) << c.typed << r.notice.text.toStdString();
        EXPECT_TRUE(rowsOf("fukuan", "id").isEmpty()) << c.typed;
        EXPECT_TRUE(rowsOf("jinhuo", "id").isEmpty()) << c.typed;
        // Stock is still the 10 from SetUp, so the refused delivery did not move it.
        EXPECT_EQ(stockOf("铅笔"), "10|1.000|10.00") << c.typed;
        // The lines still wait for their commit.
        EXPECT_TRUE(document.hasPendingLines()) << c.typed;
        // The pending lines must be cleared and Entry mode restored, or the next case's lines
        // would add to these.
        document.clear();
        document.switchTo(PurchaseDocument::Mode::Entry);
    }
}

// On one delivery each supplier gets a row for its own lines, with the shared document number.
TEST_F(SupplierMoneyTest, SeveralSuppliersOnOneDeliveryEachOweTheirOwnLines)
{
    setDefault(SupplierAccount::StockInDefault::OnCredit);
    // Paid in full, split: the ways go to the suppliers in turn, each row adding up.
    ASSERT_TRUE(stockIn([](StockIn& in) { in.payNow("270", Payment{d("200"), d("70"), {}, {}}); }, "20").done);
    EXPECT_EQ(moneyRows(shop.db), QStringList({"进货|250|250|200|50|0|0|甲公司|000001",
                                               "进货|20|20|0|20|0|0|乙公司|000001"}));
    // A second delivery, on credit by default, leaves 甲公司 owing 250 and 乙公司 20.
    ASSERT_TRUE(stockIn({}, "20").done);
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), d("250"));
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "乙公司"), d("20"));
    // A part payment could not say whose it is.
    const ActionResult part = stockIn([](StockIn& in) { in.payNow("100"); }, "20");
    EXPECT_FALSE(part.done);
    EXPECT_EQ(part.notice.text, "这张单上有几家供货商的商品，本次付款只能是全部付清或全部赊账。");
    // Two rows from each of the two deliveries that went through; the refused one wrote none.
    EXPECT_EQ(moneyRows(shop.db).size(), 4);
}

// Returns in Return mode: a return without a settlement lowers the debt, and a refund records
// money coming back.
TEST_F(SupplierMoneyTest, ReturnLowersTheDebtOrIsPaidBack)
{
    setDefault(SupplierAccount::StockInDefault::OnCredit);
    ASSERT_TRUE(stockIn().done);
    document.switchTo(PurchaseDocument::Mode::Return);
    const auto giveBack = [&](const char* quantity, std::optional<ReturnToSupplier::Settlement> how,
                              std::optional<Payment> ways = std::nullopt) {
        ReturnToSupplier back(shop.db, shop.session, document);
        EXPECT_TRUE(back.addLine(line("铅笔", quantity, "2.50")).done);
        if (how)
            back.settle(*how, ways);
        return back.commit();
    };
    // Worked: 10 × 2.50 gives owed −25 and paid 0, so the debt falls from 250 to 225.
    ASSERT_TRUE(giveBack("10", std::nullopt).done);
    EXPECT_EQ(moneyRows(shop.db).last(), "退货|-25|0|0|0|0|0|甲公司|000002");
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), d("225"));

    // A refund with no ways comes back as cash: 4 × 2.50 gives −10 owed, −10 paid and −10 in cash.
    ASSERT_TRUE(giveBack("4", ReturnToSupplier::Settlement::Refund).done);
    EXPECT_EQ(moneyRows(shop.db).last(), "退货|-10|-10|-10|0|0|0|甲公司|000003");
    // 2 × 2.50 = 5, split as 1 cash and 4 WeChat.
    ASSERT_TRUE(giveBack("2", ReturnToSupplier::Settlement::Refund, Payment{d("1"), d("4"), {}, {}}).done);
    EXPECT_EQ(moneyRows(shop.db).last(), "退货|-5|-5|-1|-4|0|0|甲公司|000004");
    // Money paid back leaves the debt where it was.
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), d("225"));

    // Ways adding to 2 against a refund of 5 are refused.
    const ActionResult wrong = giveBack("2", ReturnToSupplier::Settlement::Refund, Payment{d("1"), d("1"), {}, {}});
    EXPECT_FALSE(wrong.done);
    EXPECT_EQ(moneyRows(shop.db).size(), 4);
    // Stock is 10 + 100 − 10 − 4 − 2 = 94; the refused return did not move it.
    EXPECT_EQ(stockOf("铅笔").section('|', 0, 0), "94");
}

// Voiding writes a row with every amount negated, so the debt goes back to what it was before the
// voided document.
TEST_F(SupplierMoneyTest, VoidTakesBackWhatThePurchaseOwedAndPaid)
{
    setDefault(SupplierAccount::StockInDefault::OnCredit);
    // Worked: 250 owed and 100 paid as 30 cash and 70 Alipay leave a debt of 150.
    ASSERT_TRUE(stockIn([](StockIn& in) { in.payNow("100", Payment{d("30"), {}, d("70"), {}}); }).done);
    document.switchTo(PurchaseDocument::Mode::Return);
    ReturnToSupplier back(shop.db, shop.session, document);
    ASSERT_TRUE(back.addLine(line("铅笔", "10", "2.50")).done);
    // 10 × 2.50 = 25 refunded by card; the refund leaves the debt at 150.
    back.settle(ReturnToSupplier::Settlement::Refund, Payment::allBy(Payment::Card, d("25")));
    ASSERT_TRUE(back.commit().done);
    ASSERT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), d("150"));

    const Corrections c(shop.db, shop.session);
    // Voiding the return writes +25 owed and +25 paid on card, so the debt stays 150.
    ASSERT_TRUE(c.voidPurchase("000002", "退错").done);
    EXPECT_EQ(moneyRows(shop.db).last(), "作废|25|25|0|0|0|25|甲公司|000002");
    // Voiding the purchase writes −250 owed and −100 paid with the split negated: 150 − (250 −
    // 100) = 0.
    ASSERT_TRUE(c.voidPurchase("000001", "错进").done);
    EXPECT_EQ(moneyRows(shop.db).last(), "作废|-250|-100|-30|0|-70|0|甲公司|000001");
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), Decimal());
    // Voided once only: a second try changes nothing.
    EXPECT_FALSE(c.voidPurchase("000001", "错进").done);
    // Still four rows: the repeated void added none.
    EXPECT_EQ(moneyRows(shop.db).size(), 4);
}

// An older shop database, made at version 19 with purchases only in jinhuo, is opened and
// upgraded.
TEST(SupplierMoneyUpgrade, PurchasesFromBeforeCountAsPaid)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    ASSERT_TRUE(makeOlderShop(folder, 19, [](const Database& old) {
        old.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                 "VALUES ('03050001', '铅笔', '个', 100, 2, 200)")
            .finish();
        old.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, jingshouren, b) "
                 "VALUES ('03050001', '铅笔', '个', 100, 2, 200, '甲公司', '2026-12-01', 'admin', '000001'), "
                 "('03050001', '铅笔', '个', -10, 2, -20, '退货给： 甲公司', '2026-12-02', 'admin', '000002')")
            .finish();
    }));
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    // Reads each jinhuo row as quantity, amount, note and number run together, to compare rows
    // before and after.
    const auto jinhuo = [&] {
        QStringList out;
        QSqlQuery q = db.exec("SELECT shuliang, jine, beizhu, b FROM jinhuo ORDER BY id");
        while (q.next())
            out << q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
        return out;
    };
    const QStringList before = jinhuo();
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(SupplierAccount::debtOf(db, "甲公司"), Decimal());
    // An upgraded shop defaults to paying in cash, so older purchases add no debt.
    EXPECT_EQ(SupplierAccount::stockInDefault(db), SupplierAccount::StockInDefault::PaidInCash);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM fukuan").toInt(), 0);
    // Voiding an old purchase has nothing to take back.
    Session session;
    session.CurrentUser = "admin";
    session.CurrentUserKey = session.AdminKey = "k";
    // Voiding the older return succeeds but writes no money row, and the purchase row stays as it
    // was.
    ASSERT_TRUE(Corrections(db, session).voidPurchase("000002", "错").done);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM fukuan").toInt(), 0);
    EXPECT_EQ(jinhuo().first(), before.first());
}

// A commit that fails on a full disk must store nothing, and the same StockIn must commit once
// there is room.
TEST(SupplierMoneyDisk, FullDiskStoresNeitherTheDeliveryNorItsMoney)
{
    SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    auto shop = std::make_unique<TempShop>(disk.path());
    ASSERT_TRUE(shop->ok()) << shop->error().toStdString();
    shop->signInAdmin();
    // The category rows are what the product codes of the new lines are filed under.
    shop->db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
    shop->db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、笔')").finish();
    PurchaseDocument document(shop->db);
    document.switchTo(PurchaseDocument::Mode::Entry);
    StockIn in(shop->db, shop->session, document);
    // Enough lines that the delivery cannot hide in pages the database already has.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(in.addLine(PurchasingTest::line(QString("第%1种很长名字的铅笔，供货商说明写得很详细").arg(i).repeated(3),
                                                     "10", "2", "甲公司"))
                        .done);
    // 1000 paid in cash, leaving 2000 owed.
    in.payNow("1000");

    disk.fill();
    const ActionResult r = in.commit();
    disk.free();
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.notice.text.contains("磁盘空间已满")) << r.notice.text.toStdString();
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM fukuan").toInt(), 0);
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM jinhuo").toInt(), 0);
    // No products either, so the new products the delivery would create went with the rest.
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM pinming").toInt(), 0);

    // The same StockIn is committed again after the disk is freed; its lines were kept through the
    // failure.
    const ActionResult again = in.commit();
    ASSERT_TRUE(again.done) << again.notice.text.toStdString();
    EXPECT_EQ(SupplierAccount::debtOf(shop->db, "甲公司"), d("2000"));
}

// Stock-in on credit against a PostgreSQL database: decimals stay exact and fukuan rows cannot be
// deleted.
TEST(SupplierMoneyServer, StockInOnCreditOnASharedDatabase)
{
    PgTestFolder server(QStringLiteral("supplier_money"));
    NEED_PG_DATABASE(server);
    Database db;
    QString msg;
    ASSERT_TRUE(server.open(db, &msg)) << msg.toStdString();
    Session session;
    session.CurrentUser = "admin";
    session.CurrentUserKey = session.AdminKey = "k";
    db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
    db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、笔')").finish();
    ASSERT_TRUE(SupplierAccount::setStockInDefault(db, session, SupplierAccount::StockInDefault::OnCredit).done);
    PurchaseDocument document(db);
    document.switchTo(PurchaseDocument::Mode::Entry);
    StockIn in(db, session, document);
    // Worked: 100 × 2.505 = 250.5, and 3 × 0.1 = 0.3, so the delivery totals 250.8.
    ASSERT_TRUE(in.addLine(PurchasingTest::line("铅笔", "100", "2.505", "甲公司")).done);
    ASSERT_TRUE(in.addLine(PurchasingTest::line("橡皮", "3", "0.1", "甲公司")).done);
    // Paying 0.30 by WeChat leaves 250.8 − 0.3 = 250.5 owed.
    in.payNow("0.30", Payment::allBy(Payment::WeChat, d("0.3")));
    const ActionResult r = in.commit();
    ASSERT_TRUE(r.done) << r.notice.text.toStdString();
    EXPECT_EQ(moneyRows(db), QStringList({"进货|250.8|0.3|0|0.3|0|0|甲公司|000001"}));
    EXPECT_EQ(SupplierAccount::debtOf(db, "甲公司"), d("250.5"));
    // The rows stay as written on a server too.
    EXPECT_THROW(db.exec("DELETE FROM fukuan").finish(), DbError);
}
