/*
 * Checks the shift close from start to finish. It covers the four-part Payment rules, the drawer
 * count, and the DayClose figures built from real sales, repayments, voids, returns and supplier
 * payments, made through SalesDraft, SalesCommit, CustomerLedger, Corrections and SalesReturn on a
 * TempShop. The fixture signs in as admin and stocks one item. Its sell helper commits a one-line
 * sale dated 2026-12-13, so every figure test reads that day. Later tests check who may close
 * which shift, that stored closes refuse updates and deletes, and that shops built with
 * makeOlderShop still read their money rows and closes.
 */
#include "DeskLines.h"
#include "TempShop.h"

#include "common/Formats.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "receivables/CustomerLedger.h"
#include "receivables/DayClose.h"
#include "common/PaymentWays.h"
#include "returns/Corrections.h"
#include "returns/SalesReturn.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Parses a literal through val so that expected amounts compare as Decimal values.
Decimal d(const char* text)
{
    return val(QString::fromLatin1(text));
}

TEST(PaymentWays, PartsMustAddUpToTheAmountAndGoItsWay)
{
    // Each case pairs a four-part Payment with the amount it must cover and says whether problem()
    // should find nothing wrong. The describe and figure checks below show the parts are in the
    // order cash, WeChat, Alipay, card.
    const struct
    {
        Payment paid;
        const char* amount;
        bool fine;
    } cases[] = {
        {Payment::allCash(d("80")), "80", true},
        {{d("30"), d("0"), d("30"), d("20")}, "80", true},
        {{d("30"), d("0"), d("30"), d("19.99")}, "80", false}, // a cent short
        {{d("90"), d("-10"), d("0"), d("0")}, "80", false},    // a part the other way
        {{d("0"), d("0.005"), d("0"), d("0")}, "0.005", false}, // below a cent
        {Payment::allBy(Payment::WeChat, d("-20")), "-20", true}, // a refund
        {{d("-30"), d("10"), d("0"), d("0")}, "-20", false},
    };
    // problem() returns an optional refusal, so an empty optional means the payment fits. Worked:
    // 30+0+30+19.99 is 79.99, a cent short of 80, so it fails. 90 plus -10 reaches 80, but one
    // part runs against the amount's sign, so it also fails.
    for (const auto& c : cases)
        EXPECT_EQ(!c.paid.problem(d(c.amount)).has_value(), c.fine) << c.amount << " " << c.paid.describe().toStdString();
    // A payment wholly in cash describes as an empty text.
    EXPECT_EQ(Payment::allCash(d("5")).describe(), "");
    // A split lists only its non-zero parts, with Alipay and card ahead of cash, and the zero
    // WeChat part left out.
    EXPECT_EQ((Payment{d("30"), d("0"), d("30"), d("20")}).describe(), "支付宝 30.00 银行卡 20.00 现金 30.00");
    // wayNamed maps the Chinese way name back to its Payment enum value.
    EXPECT_EQ(Payment::wayNamed("银行卡"), Payment::Card);
}

// The drawer's count as typed against the cash it should hold: below 0 it is short.
TEST(DayCloseDrawer, CountedMinusExpected)
{
    // typed is what the operator enters and entered says whether a number was read. difference is
    // counted minus expected, so a blank entry counts as 0 and shows the whole expected cash as
    // short.
    const struct
    {
        const char* typed;
        const char* expected;
        bool entered;
        const char* counted;
        const char* difference;
    } cases[] = {
        {"325", "330", true, "325", "-5"},
        {" 330.00 ", "330", true, "330", "0"},
        {"400", "330", true, "400", "70"},
        {"12.5元", "10", true, "12.5", "2.5"}, // read up to the first character that is no number
        {"0", "-20", true, "0", "20"},          // more paid back than the drawer took in
        {"", "100", false, "0", "-100"},
        {"   ", "0.01", false, "0", "-0.01"},
    };
    for (const auto& c : cases) {
        // Worked: typed 325 against 330 expected gives counted 325 and difference -5. Typed 0
        // against -20 gives +20.
        const DayClose::DrawerCount drawer = DayClose::countDrawer(QString::fromUtf8(c.typed), d(c.expected));
        EXPECT_EQ(drawer.entered, c.entered) << c.typed;
        EXPECT_EQ(drawer.counted, d(c.counted)) << c.typed;
        EXPECT_EQ(drawer.difference, d(c.difference)) << c.typed;
    }
}

// Fixture over a fresh TempShop, so each test starts with an empty day apart from the rows it
// makes itself.
class DayCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test when the temporary shop could not be made, printing its error, since
        // every later step needs the database.
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        // One row in pinming for 扳手, the item every sale below names.
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES ('01010001', '扳手', '个', 100, 1, 100, 10)")
            .finish();
    }

    // Commits a one-unit sale of 扳手 at amount for customer, dated 2026-12-13 and issued by whoever
    // is CurrentUser at the call, so switching CurrentUser books the sale to another operator.
    // received may be below the amount for a credit sale. The tests leave paid out for sales they
    // treat as cash. Returns the new document number, used to void, delete or return that sale.
    QString sell(const QString& customer, const QString& amount, const QString& received,
                 std::optional<Payment> paid = std::nullopt)
    {
        SalesDraft draft(shop.db, shop.session);
        SalesDraft::LineInput line = deskLine("扳手", "1", amount, customer);
        line.issuer = shop.session.CurrentUser;
        EXPECT_FALSE(draft.addLine(line).refusal);
        SalesCommit::Input in;
        in.customer = customer;
        in.issuer = shop.session.CurrentUser;
        in.date = "2026-12-13";
        // Total and profit come from the draft's running figures at two decimals, so the commit
        // sees what the line added.
        in.total = draft.runningTotal().toFixed(2);
        in.received = received;
        in.profit = draft.runningProfit().toFixed(2);
        in.payment = paid;
        const auto r = SalesCommit(shop.db, shop.session).commit(in);
        // A refusal fails the test and prints its text, but the helper still returns so the caller
        // gets a value.
        EXPECT_FALSE(r.refusal) << (r.refusal ? r.refusal->text.toStdString() : "");
        return r.number;
    }

    TempShop shop;
};

TEST_F(DayCloseTest, ADayPaidFourWaysClosesToTheHandWorkedFigures)
{
    // Worked figures for admin's shift: cash sales are 100 from 甲, 20 from 王五 and 30 of the split,
    // giving 150. WeChat is 50, Alipay 30 and card 20. 张三's credit sale brings in nothing.
    sell("甲", "100", "100");                                                  // cash
    sell("乙", "50", "50", Payment::allBy(Payment::WeChat, d("50")));          // WeChat
    sell("丙", "80", "80", Payment{d("30"), d("0"), d("30"), d("20")});        // split
    sell("张三", "40", "0");                                                   // on credit
    const QString voided = sell("李四", "60", "60");                           // voided below
    sell("王五", "20", "20");                                                  // returned below

    // The 25 repaid by card lands in repayments and adds nothing to the drawer's cash.
    const auto repaid = CustomerLedger(shop.db, shop.session)
                            .repay({"张三", "客户还款", "25", "admin", "2026-12-13", Payment::allBy(Payment::Card, d("25"))});
    ASSERT_FALSE(repaid.refusal) << repaid.refusal->text.toStdString();
    // Voiding removes 李四's 60 from every sum but counts as one void.
    ASSERT_TRUE(Corrections(shop.db, shop.session).voidSale(voided, "开错").done);
    SalesReturn ret(shop.db, shop.session);
    // Returns 王五's one unit at 20. The figures below show the refund as cash, which lowers the
    // expected cash.
    ASSERT_FALSE(ret.addLine({"王五", "admin", "01010001", "扳手", "个", "1", "20", "20.00", "000099", "2026-12-13"}).refusal);
    const auto back = ret.commit({"", "2026-12-13"});
    ASSERT_FALSE(back.refusal) << back.refusal->text.toStdString();

    // Another operator's sale, paid by WeChat.
    shop.session.CurrentUser = "小李";
    // 小李's 70 WeChat sale must stay out of admin's figures and appear in 小李's own figures and in
    // the shop-wide ones.
    sell("丁", "70", "70", Payment::allBy(Payment::WeChat, d("70")));
    shop.session.CurrentUser = "admin";

    const DayClose close(shop.db, shop.session);
    // 200 is the float put in the drawer for the shift.
    const DayClose::Figures f = close.figures("2026-12-13", "admin", d("200"));
    EXPECT_EQ(f.sales, (Payment{d("150"), d("50"), d("30"), d("20")})); // 100 + 30 + 20; the void counts nothing
    EXPECT_EQ(f.repayments, Payment::allBy(Payment::Card, d("25")));
    EXPECT_EQ(f.refunds, Payment::allCash(d("20")));
    EXPECT_EQ(f.expectedCash, d("330")); // 200 + 150 - 20
    // Five is admin's six sales less the voided one. The void and the return are counted apart.
    EXPECT_EQ((std::tuple{f.documents, f.voids, f.returns}), (std::tuple{5, 1, 1}));
    EXPECT_EQ(f.takenIn().total(), d("255")); // 250 + 25 - 20

    // close takes the float and the count as typed text. 325 counted against the 330 expected
    // leaves -5.
    const DayClose::Outcome done = close.close("2026-12-13", "admin", "200", "325");
    ASSERT_FALSE(done.refusal) << done.refusal->toStdString();
    EXPECT_EQ(done.close.difference, d("-5"));
    // Admin's close marks only admin's rows, so 小李's sale still forms 小李's open shift.
    EXPECT_EQ(close.figures("2026-12-13", "小李", {}).sales, Payment::allBy(Payment::WeChat, d("70")));
    // The whole shop's figures take in rows already closed by admin: WeChat 50 from 乙 plus 70 from
    // 丁 is 120.
    EXPECT_EQ(close.figures("2026-12-13", DayClose::everyOperator(), {}).sales.wechat, d("120"));

    // What is sold after the close is the next shift's.
    sell("甲", "10", "10");
    // Rows marked by the close drop out, so only the new 10 cash sale and one document remain. The
    // float passed here is 0.
    const DayClose::Figures next = close.figures("2026-12-13", "admin", d("0"));
    EXPECT_EQ(next.sales, Payment::allCash(d("10")));
    EXPECT_EQ(next.documents, 1);

    // A close is kept as it was made: read back whole, never changed.
    const QList<DayClose::Close> stored = close.closes("2026-12-13");
    // One close exists for the day, and its stored parts equal the figures read just before it.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].sales, f.sales);
    EXPECT_EQ(stored[0].counted, d("325"));
    EXPECT_EQ(stored[0].difference, d("-5"));
    EXPECT_EQ(stored[0].closedBy, "admin");
    // The rijie table refuses updates and deletes inside the database, which surfaces here as
    // DbError.
    EXPECT_THROW(shop.db.exec("UPDATE rijie SET shidian = 330").finish(), DbError);
    EXPECT_THROW(shop.db.exec("DELETE FROM rijie").finish(), DbError);
    // The close also writes exactly one caozuojilu row with the action 交班日结.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '交班日结'").toInt(), 1);
    // On a 32-character ticket the caption sits left and the amount is padded to end at the right
    // edge.
    EXPECT_TRUE(DayClose::ticketLines(stored[0], 32).contains("差额                       -5.00"));
}

TEST_F(DayCloseTest, AMoneyRowAfterACloseIsTheNextShiftsEvenInAFreedPlace)
{
    // Two cash sales of 10 and 20, then admin closes with float 0 and count 30, so both rows are
    // marked.
    sell("甲", "10", "10");
    const QString wrong = sell("乙", "20", "20");
    const DayClose close(shop.db, shop.session);
    ASSERT_FALSE(close.close("2026-12-13", "admin", "0", "30").refusal);
    // The last document goes; the next one may take its row's place.
    ASSERT_TRUE(Corrections(shop.db, shop.session).deleteDocument(wrong).done);
    sell("丙", "5", "5");
    EXPECT_EQ(close.figures("2026-12-13", "admin", {}).sales, Payment::allCash(d("5")));
    // The whole shop's close counts apart from the operators' closes.
    EXPECT_EQ(close.figures("2026-12-13", DayClose::everyOperator(), {}).sales, Payment::allCash(d("15")));
}

TEST_F(DayCloseTest, PaymentsThatDoNotAddUpStoreNothing)
{
    // A sale of 80 whose parts sum to 30+0+30+10 = 70 must be refused before anything is written.
    SalesDraft draft(shop.db, shop.session);
    ASSERT_FALSE(draft.addLine(deskLine("扳手", "1", "80")).refusal);
    SalesCommit::Input in{"甲", "admin", {}, "2026-12-13", "80.00", "80", "0", "0",
                          Payment{d("30"), d("0"), d("30"), d("10")}};
    const auto r = SalesCommit(shop.db, shop.session).commit(in);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, "各种付款方式的金额合计 70.00，与收款 80.00 不相等。");
    // xianjin stays empty, so the refused commit left no money row behind.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM xianjin").toInt(), 0);

    const DayClose close(shop.db, shop.session);
    // Each close is refused for one bad input: month 13, an empty float, a count that is not a
    // number, or a negative float.
    for (const auto& [day, fl, counted] : {std::tuple{"2026-13-01", "0", "0"}, std::tuple{"2026-12-13", "", "0"},
                                           std::tuple{"2026-12-13", "0", "abc"}, std::tuple{"2026-12-13", "-1", "0"}})
        EXPECT_TRUE(close.close(day, "admin", fl, counted).refusal) << day << fl << counted;
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM rijie").toInt(), 0);
}

// An operator closes only their own shift; the whole shop's close and other people's
// shifts are an administrator's; nobody logged in closes nothing. A refused close stores
// no close and marks no money row.
TEST_F(DayCloseTest, OnlyAnAdministratorClosesTheShopOrAnotherOperatorsShift)
{
    // Three operators each sell once, so admin, 小李 and 小王 all have an open shift on the day.
    sell("甲", "10", "10");
    shop.session.CurrentUser = "小李";
    sell("乙", "20", "20");
    shop.session.CurrentUser = "小王";
    sell("丙", "30", "30");
    const struct
    {
        const char* user;
        bool administrator;
        const char* shift;
        bool stored;
    } cases[] = {
        {"小李", false, "全部", false},
        {"小李", false, "", false},
        {"小李", false, "admin", false},
        {"", false, "", false},
        {"", false, "小李", false},
        {"", true, "全部", false}, // a key that matches, but no name to sign with
        {"小李", false, "小李", true},
        {"admin", true, "小王", true},
        {"admin", true, "全部", true},
    };
    // count reads one number from SQL. marked sums the xianjin rows that carry a banciid or a
    // rijieid, so any close that marks a row raises it.
    const auto count = [this](const char* sql) { return shop.db.scalar(sql).toLongLong(); };
    const auto marked = [&] { return count("SELECT COUNT(banciid) + COUNT(rijieid) FROM xianjin"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " closes " + c.shift);
        // The administrator sign-in and the user name are set separately, so a case can pair the
        // administrator sign-in with an empty name.
        shop.signInAdmin(c.administrator);
        shop.session.CurrentUser = QString::fromUtf8(c.user);
        // Counts are taken before each case because successful closes pile up across the loop.
        const qint64 closes = count("SELECT COUNT(*) FROM rijie");
        const qint64 marks = marked();
        // Every case closes with float 0 and count 30. Only who may close what is under test.
        const auto done = DayClose(shop.db, shop.session).close("2026-12-13", QString::fromUtf8(c.shift), "0", "30");
        EXPECT_EQ(!done.refusal.has_value(), c.stored);
        EXPECT_EQ(count("SELECT COUNT(*) FROM rijie"), closes + (c.stored ? 1 : 0));
        if (c.stored) {
            EXPECT_GT(marked(), marks);
            // A stored close records the signed-in user as jiezhangren, not the shift it closed.
            EXPECT_EQ(shop.db.scalar("SELECT jiezhangren FROM rijie ORDER BY id DESC LIMIT 1").toString(),
                      QString::fromUtf8(c.user));
        } else {
            EXPECT_EQ(marked(), marks);
        }
    }
}

TEST(DayCloseUpgrade, MoneyFromBeforeTheWaysCountsAsCash)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    // One sale of 100 with 60 received and 40 owed, and a repayment of 40 with no receivable, both
    // by admin on 2026-12-13. Neither row has any payment-way parts.
    ASSERT_TRUE(makeOlderShop(folder, 16, [](const Database& old) {
        old.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian) VALUES "
                 "('000001', '甲', '发货', 100, 60, 40, 'admin', '2026-12-13'), "
                 "('000002', '甲', '客户还款', NULL, 40, -40, 'admin', '2026-12-13')")
            .finish();
    }));
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    Session session;
    session.CurrentUser = "admin";
    // Worked: with no ways recorded both amounts count as cash, so 50 float + 60 + 40 = 150
    // expected cash.
    const DayClose::Figures f = DayClose(db, session).figures("2026-12-13", "admin", d("50"));
    EXPECT_EQ(f.sales, Payment::allCash(d("60")));
    EXPECT_EQ(f.repayments, Payment::allCash(d("40")));
    EXPECT_EQ(f.expectedCash, d("150"));
}


// 200 float + 100 cash sold - 20 cash refunded - (30 paid to a supplier at stock-in
// - 10 a supplier refunded in cash + 20 of a payment that names no cash part) = 240.
// WeChat and card to suppliers are apart; another operator's payment and another day's
// are not this shift's.
TEST_F(DayCloseTest, CashPaidToSuppliersLeavesTheDrawer)
{
    // Sells 100 in cash and then refunds 20 of it, so before suppliers the drawer should hold 200
    // + 100 - 20 = 280.
    sell("甲", "100", "100");
    SalesReturn ret(shop.db, shop.session);
    ASSERT_FALSE(ret.addLine({"甲", "admin", "01010001", "扳手", "个", "1", "20", "20.00", "000099", "2026-12-13"}).refusal);
    ASSERT_FALSE(ret.commit({"", "2026-12-13"}).refusal);
    // Admin's rows on the day give cash 30 - 10 + 20 = 40, where 20 is FK04's 25 less its card 5.
    // They also give WeChat 15 and card 50 + 5 = 55. FK02 is 小李's and FK03 is from the day before,
    // so neither counts.
    shop.db.exec("INSERT INTO fukuan(gonghuo, zhaiyao, bianhao, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka, "
                 "jingshouren, riqi, shijian) VALUES "
                 "('甲公司', '进货', 'JH01', 80, 45, 30, 15, 0, 0, 'admin', '2026-12-13', '09:00:00'), "
                 "('甲公司', '付款', 'FK01', 0, 50, 0, 0, 0, 50, 'admin', '2026-12-13', '10:00:00'), "
                 "('乙公司', '退货', 'TH01', -10, -10, -10, 0, 0, 0, 'admin', '2026-12-13', '11:00:00'), "
                 "('乙公司', '付款', 'FK02', 0, 40, 40, 0, 0, 0, '小李', '2026-12-13', '11:00:00'), "
                 "('乙公司', '付款', 'FK03', 0, 70, 70, 0, 0, 0, 'admin', '2026-12-12', '11:00:00'), "
                 // No cash part written: what the other ways leave was cash.
                 "('丙公司', '付款', 'FK04', 0, 25, NULL, 0, 0, 5, 'admin', '2026-12-13', '12:00:00')")
        .finish();

    const DayClose close(shop.db, shop.session);
    const DayClose::Figures f = close.figures("2026-12-13", "admin", d("200"));
    EXPECT_EQ(f.suppliers, (Payment{d("40"), d("15"), d("0"), d("55")}));
    EXPECT_EQ(f.expectedCash, d("240"));
    EXPECT_EQ(f.takenIn().total(), d("80")); // what came in stays apart from what went to suppliers
    EXPECT_EQ(close.operatorsOf("2026-12-13"), QStringList({"admin", "小李"})); // 小李 only paid a supplier

    const DayClose::Outcome done = close.close("2026-12-13", "admin", "200", "240");
    ASSERT_FALSE(done.refusal) << done.refusal->toStdString();
    // The close marks admin's four fukuan rows of that day with its id: JH01, FK01, TH01 and FK04.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM fukuan WHERE banciid = ?", {done.close.id}).toInt(), 4);
    // Once they are marked, nothing paid to suppliers is left in admin's open shift.
    EXPECT_EQ(close.figures("2026-12-13", "admin", {}).suppliers, Payment{});
    // The whole shop's close counts every operator's rows, its own mark apart.
    EXPECT_EQ(close.figures("2026-12-13", DayClose::everyOperator(), {}).suppliers.cash, d("80"));

    // QList::value(0) yields a default Close when the list is empty, so a missing close fails the
    // comparisons below instead of crashing.
    const DayClose::Close stored = close.closes("2026-12-13").value(0);
    EXPECT_EQ(stored.suppliers, f.suppliers);
    EXPECT_EQ(stored.expectedCash, d("240"));
    QStringList printed;
    // Print rows hold a caption, then cash, WeChat, Alipay, card and total. A zero part prints
    // empty, and a way with nothing paid gets no row.
    for (const QStringList& r : DayClose::printSheet(shop.session, stored).rows)
        if (r[0].startsWith("付供货商"))
            printed << r.join('|');
    EXPECT_EQ(printed, QStringList({"付供货商现金|40.00||||40.00", "付供货商微信||15.00|||15.00",
                                    "付供货商银行卡||||55.00|55.00"}));
    // The 32-wide ticket follows the same rule: no Alipay line, since nothing went that way.
    const QStringList ticket = DayClose::ticketLines(stored, 32);
    EXPECT_TRUE(ticket.contains("付供货商现金               40.00")) << ticket.join('\n').toStdString();
    EXPECT_TRUE(ticket.contains("付供货商银行卡             55.00"));
    EXPECT_FALSE(ticket.join('|').contains("付供货商支付宝"));
}

// A close stored before suppliers were paid from the drawer reads and prints as it did.
TEST(DayCloseUpgrade, ACloseFromBeforePrintsAsItDid)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    // The rijie row is written without any supplier columns. The test then opens the shop and
    // checks the close still reads and prints the same.
    ASSERT_TRUE(makeOlderShop(folder, 20, [](const Database& old) {
        old.exec("INSERT INTO rijie(riqi, caozuoyuan, jiezhangren, shijian, xs_xianjin, xs_weixin, xs_zhifubao, "
                 "xs_yinhangka, hk_xianjin, hk_weixin, hk_zhifubao, hk_yinhangka, tk_xianjin, tk_weixin, tk_zhifubao, "
                 "tk_yinhangka, beiyongjin, yingyou, shidian, chae, danshu, zuofei, tuihuo) VALUES "
                 "('2026-12-12', 'admin', 'admin', '2026-12-12 18:00:00', 100, 20, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, "
                 "50, 140, 138, -2, 3, 0, 1)")
            .finish();
    }));
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    // After opening, the old row has the supplier columns and they hold NULL.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM rijie WHERE fk_xianjin IS NULL AND fk_yinhangka IS NULL").toInt(), 1);
    Session session;
    // The NULL supplier parts read back as an empty Payment. Expected cash stays the stored 140,
    // which is 50 float + 100 cash - 10 cash refund.
    const DayClose::Close old = DayClose(db, session).closes("2026-12-12").value(0);
    EXPECT_EQ(old.suppliers, Payment{});
    EXPECT_EQ(old.expectedCash, d("140"));
    const ListSheet sheet = DayClose::printSheet(session, old);
    QStringList captions;
    for (const QStringList& r : sheet.rows)
        captions << r[0];
    // No 付供货商 rows appear for a close that paid no supplier.
    EXPECT_EQ(captions, QStringList({"销售收款", "客户还款", "退货退款", "净收入", "单据数", "作废", "退货", "备用金",
                                     "应有现金", "实点现金", "差额"}));
    // Net income per way: cash 100 - 10 = 90, WeChat 20, total 110. In this row the empty parts
    // print as 0.00.
    EXPECT_EQ(sheet.rows[3].join('|'), "净收入|90.00|20.00|0.00|0.00|110.00");
    // Each total is followed by its non-zero ways, indented, and 客户还款 at 0.00 gets none.
    EXPECT_EQ(DayClose::ticketLines(old, 32),
              QStringList({"交班日结", "日期：2026-12-12", "操作员：admin", "结帐：admin", "2026-12-12 18:00:00",
                           QString(32, '-'), "销售收款                  120.00", "  现金                    100.00",
                           "  微信                     20.00", "客户还款                    0.00",
                           "退货退款                   10.00", "  现金                     10.00", QString(32, '-'),
                           "单据数                         3", "作废                           0",
                           "退货                           1", "备用金                     50.00",
                           "应有现金                  140.00", "实点现金                  138.00",
                           "差额                       -2.00"}));
}

} // namespace
