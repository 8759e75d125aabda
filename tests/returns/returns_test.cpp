/*
 * Exercises sales returns and the Corrections actions that void, delete or write off stored
 * documents, each test against its own TempShop database. The fixture signs in as admin and adds
 * two products sold by the piece; sell() puts a single-line sale through SalesDraft and
 * SalesCommit, and line() builds a return line for SalesReturn. A return is built with addLine,
 * which checks each line against what the customer bought and reports how the total splits between
 * debt and cash; commit then stores it under a new number. Refused actions are checked with
 * snapshot(), taken before and after, which must match.
 */
#include "DeskLines.h"
#include "TempShop.h"

#include "common/Formats.h"
#include "returns/Corrections.h"
#include "returns/SalesReturn.h"
#include "reports/PerformanceStats.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Fixture shared by every test below. Each test starts from two products with no sales, so
// quantities and debts in a test come only from its own sell() calls.
class ReturnsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs, so no test proceeds on a shop
        // that failed to open.
        ASSERT_TRUE(shop.ok());
        shop.signInAdmin();
        // 01010001 starts with 10 in stock at cost 8 and 01010002 with 5 at cost 2; the stock
        // counts traced in later tests (7, 9, 10, −3) start from these.
        addProduct("01010001", "扳手", "10", "8");
        addProduct("01010002", "钳子", "5", "2");
    }

    void addProduct(const QString& code, const QString& name, const QString& stock, const QString& cost)
    {
        // Bound parameters fill the four placeholders in order; jine is always 0 and xiaoshoujia
        // always 1 for products added this way.
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES (?, ?, '个', ?, ?, 0, 1)",
                     {code, name, stock, cost})
            .finish();
    }

    // A committed sale of one line; returns its number.
    QString sell(const QString& name, const QString& quantity, const QString& price, const QString& received,
                 const QString& customer = "张三")
    {
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void, which a
        // function returning QString cannot do. The committed total and profit are the draft's
        // running figures fixed to two decimals, and whatever of the total is not received stays
        // owed: 10 × 10 with 70 received leaves 30.
        SalesDraft draft(shop.db, shop.session);
        const auto added = draft.addLine(deskLine(name, quantity, price, customer));
        EXPECT_FALSE(added.refusal);
        SalesCommit::Input in;
        in.customer = customer;
        in.issuer = "admin";
        in.date = "2026-12-13";
        in.total = draft.runningTotal().toFixed(2);
        in.received = received;
        in.profit = draft.runningProfit().toFixed(2);
        const auto r = SalesCommit(shop.db, shop.session).commit(in);
        // The ternary guards the stream: the refusal is only dereferenced when there is one.
        EXPECT_FALSE(r.refusal) << (r.refusal ? r.refusal->text.toStdString() : "");
        return r.number;
    }

    SalesReturn::LineInput line(const QString& name, const QString& quantity, const QString& price,
                                const QString& customer = "张三") const
    {
        // A name with no product gives an empty code here, since the scalar's value then converts
        // to an empty string.
        const QString code = shop.db.scalar("SELECT bianma FROM pinming WHERE pinming = ?", {name}).toString();
        // Every line is by the piece, shipped by admin and dated the day after the sales; its
        // amount is whatever SalesDraft::amountText makes of quantity and price.
        return {customer, "admin", code, name, "个", quantity, price, SalesDraft::amountText(quantity, price),
                "000009", "2026-12-14"};
    }

    QString snapshot()
    {
        QString out;
        // Each row of the six tables is flattened column by column, in id order, so two equal
        // snapshots mean no row in them was added, removed or changed.
        for (const char* t : {"songhuodan", "xianjin", "bianhao", "pinming", "songhuodantmp", "caozuojilu"}) {
            QSqlQuery q = shop.db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t));
            out += QString::fromLatin1(t) + ":";
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    out += q.value(c).toString() + "|";
            out += "\n";
        }
        return out;
    }

    QString stock(const QString& name)
    {
        // Passes through Decimal so the text compared is Decimal's own form, which is why the
        // tests can expect plain "10" or "-3".
        return Decimal::fromVariant(shop.db.scalar("SELECT shuliang FROM pinming WHERE pinming = ?", {name})).toString();
    }

    TempShop shop;
};

struct QuantityCase
{
    const char* returned;
    bool accepted;
};

TEST_F(ReturnsTest, ReturnsAtMostWhatTheCustomerBought)
{
    sell("扳手", "3", "10", "30");
    // Against 3 bought, 4 is refused with the over-return text that names 3, and exactly 3 is
    // accepted.
    for (const QuantityCase c : {QuantityCase{"4", false}, QuantityCase{"3", true}}) {
        SalesReturn ret(shop.db, shop.session);
        // cancel() is called before each case's line is added, so every case runs through it
        // before addLine.
        ret.cancel();
        const auto r = ret.addLine(line("扳手", c.returned, "10"));
        EXPECT_EQ(!r.refusal, c.accepted) << c.returned;
        if (r.refusal) {
            EXPECT_EQ(r.refusal->text, SalesReturn::overReturnText("扳手", "3"));
        }
    }
}

TEST_F(ReturnsTest, LinesOfTheSameProductCountTogetherAndNeverBoughtShowsNoCount)
{
    sell("扳手", "3", "10", "30");
    SalesReturn ret(shop.db, shop.session);
    // The second line of 2 is refused because the two lines of the same product add up to 4
    // against 3 bought.
    ASSERT_FALSE(ret.addLine(line("扳手", "2", "10")).refusal);
    const auto second = ret.addLine(line("扳手", "2", "10"));
    ASSERT_TRUE(second.refusal);
    EXPECT_EQ(second.refusal->text, SalesReturn::overReturnText("扳手", "3"));

    const auto never = ret.addLine(line("钳子", "1", "2"));
    ASSERT_TRUE(never.refusal);
    // A product this customer never bought gets the same message with the bought count left blank.
    EXPECT_EQ(never.refusal->text,
              QString("  没有该客户购买  钳子  的记录，\n  或 所退商品的数量超出该客户购买的数量。\n  (共购买了：  件 )"));
}

TEST_F(ReturnsTest, OneCustomerAndOneShipperPerReturnAndTypedNumbersChecked)
{
    sell("扳手", "3", "10", "30");
    sell("扳手", "3", "10", "30", "李四");
    SalesReturn ret(shop.db, shop.session);
    // The first accepted line fixes the customer and the shipper; each later line is compared with
    // it.
    ASSERT_FALSE(ret.addLine(line("扳手", "1", "10")).refusal);
    EXPECT_EQ(ret.addLine(line("扳手", "1", "10", "李四")).refusal->text, "同一张单只能用一个客户！");
    auto other = line("扳手", "1", "10");
    other.shipper = "王五";
    EXPECT_EQ(ret.addLine(other).refusal->text, "同一张单只能同一个发货人！");
    auto letters = line("扳手", "1", "10");
    letters.quantity = "1a";
    EXPECT_EQ(ret.addLine(letters).refusal->text, "不能输入字符，只能输入数字。");
    // Money finer than a cent, a quantity finer than the store keeps: refused, not rounded away.
    auto cents = line("扳手", "1", "10");
    cents.amount = "10.001";
    const auto centsRefused = ret.addLine(cents).refusal;
    ASSERT_TRUE(centsRefused);
    EXPECT_TRUE(centsRefused->text.contains("最多两位小数")) << centsRefused->text.toStdString();
    const auto tinyRefused = ret.addLine(line("扳手", "0.0000001", "10")).refusal;
    ASSERT_TRUE(tinyRefused);
    EXPECT_TRUE(tinyRefused->text.contains("六位小数")) << tinyRefused->text.toStdString();
    auto blank = line("扳手", "1", "10");
    blank.price.clear();
    // A blank price is refused before any amount check.
    EXPECT_EQ(ret.addLine(blank).refusal->text, "客户、发货人、数量、单价、金额不能空白！");
    // Of all the lines tried, only the first was stored, so each refusal above wrote nothing.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp WHERE yongtu = 'tuihuo'").toInt(), 1);
}

TEST_F(ReturnsTest, TheReturnFirstClearsTheDebtThenPaysCash)
{
    // 10 × 10 = 100 sold with 70 received; the return of all 10 first clears the 30 owed, leaving
    // 70 to pay back in cash.
    sell("扳手", "10", "10", "70"); // owes 30
    // Counted before the commit: one row from the sale, so the return's number is the next one,
    // 000002.
    const QString deskNumber = shop.db.scalar("SELECT COUNT(*) FROM bianhao").toString();
    SalesReturn ret(shop.db, shop.session);
    const auto added = ret.addLine(line("扳手", "10", "10"));
    ASSERT_FALSE(added.refusal);
    EXPECT_EQ(added.totals.total, "100.00");
    EXPECT_EQ(added.totals.debt, "30.00");
    // The side that ends at nothing shows a bare "0", while the computed sides carry two decimals.
    EXPECT_EQ(added.totals.remainingDebt, "0");
    EXPECT_EQ(added.totals.cash, "70.00");

    const auto r = ret.commit({"", "2026-12-14"});
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.number, "000002");
    EXPECT_EQ(r.totals.remainingDebt, "0");
    EXPECT_EQ(r.totals.cash, "70.00"); // as before the commit: one sign for the cash paid back
    EXPECT_EQ(r.cashOut, val(u"70"));
    QSqlQuery q = shop.db.exec("SELECT yingshou, yishou, qiankuan, zhaiyao FROM xianjin WHERE bianhao = ?", {r.number});
    ASSERT_TRUE(q.next());
    // The money row stores the whole return negated: −100 owed, −70 paid out, −30 off the debt.
    EXPECT_EQ(Decimal::fromVariant(q.value(0)), val(u"-100"));
    EXPECT_EQ(Decimal::fromVariant(q.value(1)), val(u"-70"));
    EXPECT_EQ(Decimal::fromVariant(q.value(2)), val(u"-30"));
    EXPECT_EQ(q.value(3).toString(), "退货");
    // The 10 pieces returned bring stock from 0 back to 10.
    EXPECT_EQ(stock("扳手"), "10");
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodan WHERE bianhao = ? AND shuliang = -10 AND jine = -100 "
                             "AND beizhu = '退货'", {r.number}).toInt(), 1);
    EXPECT_EQ(SalesReturn(shop.db, shop.session).customerDebt("张三"), Decimal());
    EXPECT_EQ(deskNumber, "1");
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM bianhao").toInt(), 2);
}

TEST_F(ReturnsTest, TheSideOfTheSplitThatTakesNothingShowsABareZero)
{
    // Every product gets 100 in stock so the four sales of 10 below never run short.
    shop.db.exec("UPDATE pinming SET shuliang = 100").finish();
    // Each customer bought 100.00 and paid part of it; each returns 50.00.
    // The cash paid back leaves the drawer only when it goes back in cash.
    struct Case
    {
        const char* customer;
        const char* received;
        const char* left;
        const char* cash;
        Payment::Way way;
        const char* cashOut;
    };
    // Each sale is 10 × 10 = 100. Paid 0: owes 100, and returning 50 leaves 50.00 owed. Paid 50:
    // the 50 owed is cleared exactly, so the debt side shows 0.00 and cash a bare 0. Paid 80: the
    // 20 owed is cleared and 30.00 comes back. Same again by WeChat: still 30.00 owed back, but
    // nothing leaves the cash drawer.
    for (const Case c : {Case{"甲", "0", "50.00", "0", Payment::Cash, "0"},
                         Case{"乙", "50", "0.00", "0", Payment::Cash, "0"},
                         Case{"丙", "80", "0", "30.00", Payment::Cash, "30"},
                         Case{"丁", "80", "0", "30.00", Payment::WeChat, "0"}}) {
        sell("扳手", "10", "10", c.received, c.customer);
        SalesReturn ret(shop.db, shop.session);
        const auto added = ret.addLine(line("扳手", "5", "10", c.customer));
        ASSERT_FALSE(added.refusal);
        EXPECT_EQ(added.totals.remainingDebt, c.left) << c.customer;
        EXPECT_EQ(added.totals.cash, c.cash) << c.customer;
        const auto r = ret.commit({"", "2026-12-14", c.way});
        EXPECT_EQ(r.totals.remainingDebt, c.left) << c.customer;
        EXPECT_EQ(r.totals.cash, c.cash) << c.customer;
        EXPECT_EQ(r.cashOut, val(QString(c.cashOut))) << c.customer;
    }
}

TEST_F(ReturnsTest, TheReturnStartsAtThePriceThisCustomerPaid)
{
    shop.db.exec("UPDATE pinming SET xiaoshoujia = 15 WHERE pinming = '扳手'").finish();
    sell("扳手", "2", "12", "24");
    SalesReturn ret(shop.db, shop.session);
    // After a sale at 12 the price offered is 12, not the list price of 15.
    EXPECT_EQ(ret.paidPrice("01010001", "张三"), "12");
    sell("扳手", "1", "11.5", "11.5");
    // A later sale at 11.5 changes the answer to 11.5, so the most recent price paid is the one
    // offered.
    EXPECT_EQ(ret.paidPrice("01010001", "张三"), "11.5");
    // A customer who never bought the product, or a product the customer never bought, gives an
    // empty price.
    EXPECT_EQ(ret.paidPrice("01010001", "李四"), "");
    EXPECT_EQ(ret.paidPrice("01010002", "张三"), "");
}

// Chosen by name or by code, the product comes at what this customer paid for it.
TEST_F(ReturnsTest, AChosenProductComesAtThePricePaidElseItsListPrice)
{
    shop.db.exec("UPDATE pinming SET xiaoshoujia = 15 WHERE pinming = '扳手'").finish();
    sell("扳手", "2", "12", "24");
    const SalesReturn ret(shop.db, shop.session);
    const struct
    {
        const char* customer;
        bool byCode;
        const char* price;
    } cases[] = {{"张三", false, "12"}, {"张三", true, "12"}, {"李四", false, "15"}, {"李四", true, "15"}, {"", true, "15"}};
    for (const auto& c : cases) {
        // The code lookup is given spaces around the code and still finds the product.
        const auto chosen = c.byCode ? ret.chooseByCode(" 01010001 ", c.customer) : ret.choose("扳手", c.customer);
        ASSERT_TRUE(chosen) << c.customer << c.byCode;
        EXPECT_EQ(chosen->code, "01010001");
        EXPECT_EQ(chosen->price, c.price) << c.customer << c.byCode;
    }
    // An unknown name or code gives no choice at all.
    EXPECT_FALSE(ret.choose("锤子", "张三"));
    EXPECT_FALSE(ret.chooseByCode("99999999", "张三"));
}

// Worked by hand: 10 wrenches sold at 12.00 bought in at 8.00 make 40.00. The average cost
// has since risen to 9.00, but 3 come back at 11.00 each against the cost they were sold
// at: 3 × (11 − 8) = 9.00 of profit leaves. The month made 40.00 − 9.00 = 31.00.
TEST_F(ReturnsTest, AReturnTakesItsProfitOutOfTheMonth)
{
    sell("扳手", "10", "12", "120");
    // Raises the average cost after the sale, to show the return profit uses the cost as sold, not
    // the current one.
    shop.db.exec("UPDATE pinming SET jinhuojia = 9 WHERE pinming = '扳手'").finish();
    SalesReturn ret(shop.db, shop.session);
    ASSERT_FALSE(ret.addLine(line("扳手", "3", "11")).refusal);
    const auto r = ret.commit({"", "2026-12-14"});
    ASSERT_FALSE(r.refusal);
    EXPECT_EQ(Decimal::fromVariant(shop.db.scalar("SELECT y2 FROM xianjin WHERE bianhao = ?", {r.number})),
              val(u"-9"));
    EXPECT_EQ(Decimal::fromVariant(shop.db.scalar("SELECT beiyong1 FROM songhuodan WHERE bianhao = ?", {r.number})),
              val(u"-9"));
    const PerformanceStats stats(shop.db);
    // Both the month's totals and the staff figures for the shop see the 9.00 taken out.
    EXPECT_EQ(stats.monthTotals("2026-12").profit, "31.00");
    EXPECT_EQ(stats.forStaff("本店", "2026-12", "0", "10").profit, "31.00");

    // A line's cost as sold need not be a round figure: the whole line returned at its own
    // price gives back exactly the profit it made.
    struct Case { const char* soldQty; const char* soldPrice; const char* soldProfit; const char* qty;
                  const char* price; const char* profit; };
    // The expected figures equal the negated qty × (price − cost as sold), rounded to cents, where
    // cost as sold is (soldQty × soldPrice − soldProfit) / soldQty. Second case: cost 10/3, so 1 ×
    // (10 − 3.333…) = 6.67, giving −6.67. Last case: cost (10 + 2) / 2 = 6, so 1 × (5 − 6) = −1,
    // and the return gives back +1.
    for (const Case c : {Case{"3", "10", "20.00", "3", "10", "-20"},   // cost 3.333…
                         Case{"3", "10", "20.00", "1", "10", "-6.67"},
                         Case{"10", "12", "40", "3", "12", "-12"},
                         Case{"2", "5", "-2", "1", "5", "1"}}) {     // sold below cost
        const SalesReturn::SoldLine sold{val(QString(c.soldQty)), val(QString(c.soldPrice)),
                                         val(QString(c.soldProfit))};
        EXPECT_EQ(SalesReturn::returnedProfit(val(QString(c.qty)), val(QString(c.price)), sold),
                  val(QString(c.profit))) << c.soldProfit << " " << c.qty;
    }
}

TEST_F(ReturnsTest, TheCommitChecksTheBoughtQuantityAgain)
{
    const QString sale = sell("扳手", "3", "10", "30");
    SalesReturn ret(shop.db, shop.session);
    ASSERT_FALSE(ret.addLine(line("扳手", "3", "10")).refusal);
    // Another screen takes the sale away meanwhile.
    ASSERT_TRUE(Corrections(shop.db, shop.session).deleteDocument(sale).done);
    const QString before = snapshot();
    const auto r = ret.commit({"", "2026-12-14"});
    ASSERT_TRUE(r.refusal);
    // With no sale left the over-return text has a blank count, and the snapshot shows the commit
    // wrote nothing.
    EXPECT_EQ(r.refusal->text, SalesReturn::overReturnText("扳手", ""));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReturnsTest, SplitTable)
{
    struct Case { const char* debt; const char* total; const char* left; const char* cash; };
    // Debt 30 of 100: cleared, 70 in cash. Debt 150: 50 still owed, no cash. Debt equal to the
    // total: nothing either way. A debt of −20, a customer in credit, is not added to the cash:
    // the whole 100 is paid back.
    for (const Case c : {Case{"30", "100", "0", "70"}, Case{"150", "100", "50", "0"}, Case{"100", "100", "0", "0"},
                         Case{"-20", "100", "0", "100"}}) {
        const auto s = SalesReturn::split(val(QString(c.debt)), val(QString(c.total)));
        EXPECT_EQ(s.remainingDebt, val(QString(c.left))) << c.debt;
        EXPECT_EQ(s.cash, val(QString(c.cash))) << c.debt;
    }
}

TEST_F(ReturnsTest, AFailedCommitStoresNothingAndKeepsTheLinesAndTheDesksDocument)
{
    sell("扳手", "3", "10", "30");
    SalesDraft desk(shop.db, shop.session);
    // An open sale line at the desk, which must survive the return's failure and its later
    // success.
    ASSERT_FALSE(desk.addLine(deskLine("钳子", "1", "2")).refusal); // the desk's open sale
    SalesReturn ret(shop.db, shop.session);
    ASSERT_FALSE(ret.addLine(line("扳手", "2", "10")).refusal);
    // The trigger aborts any update of pinming, so the commit fails partway, after it would have
    // written other tables.
    shop.db.exec("CREATE TRIGGER boom BEFORE UPDATE ON pinming BEGIN SELECT RAISE(ABORT, 'disk full'); END").finish();
    const QString before = snapshot();
    const auto r = ret.commit({"", "2026-12-14"});
    ASSERT_TRUE(r.refusal);
    // An unchanged snapshot shows that everything the failed commit did was undone, including any
    // number taken.
    EXPECT_EQ(snapshot(), before);
    shop.db.exec("DROP TRIGGER boom").finish();
    // The same SalesReturn commits once the trigger is gone, so the failure kept its lines.
    ASSERT_FALSE(ret.commit({"", "2026-12-14"}).refusal);
    // The desk's sale line is still there after the return is committed.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp WHERE yongtu = 'xiaoshou'").toInt(), 1);
}

TEST_F(ReturnsTest, VoidingASaleTwiceAddsTheStockBackOnce)
{
    // 3 sold from 10 leaves 7; only 10 of the 30 is paid, so a debt remains to be cleared by the
    // void.
    const QString number = sell("扳手", "3", "10", "10");
    ASSERT_EQ(stock("扳手"), "7");
    const Corrections c(shop.db, shop.session);
    const auto first = c.voidSale(number, "开错");
    EXPECT_TRUE(first.done);
    EXPECT_EQ(first.notice.text, "此单被作废,错销的数量已加回到库存。");
    EXPECT_EQ(stock("扳手"), "10");
    // The voided sale's customer field is replaced with the reason given.
    EXPECT_EQ(shop.db.scalar("SELECT kehu FROM songhuodan WHERE bianhao = ?", {number}).toString(), "说明：开错");
    EXPECT_EQ(Decimal::fromVariant(shop.db.scalar("SELECT qiankuan FROM xianjin WHERE bianhao = ?", {number})), Decimal());

    const QString before = snapshot();
    // The second void is refused, changes nothing and adds no second log row, so the stock is
    // added back only once.
    const auto second = c.voidSale(number, "开错");
    EXPECT_FALSE(second.done);
    EXPECT_EQ(second.notice.text, "此单已经作废，不能再次作废。");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '作废销售单' AND bianhao = ?", {number})
                  .toInt(), 1);
}

TEST_F(ReturnsTest, AReturnedSaleIsVoidedOnlyAfterItsReturn)
{
    // 6 sold from 10 on credit leaves 4 in stock and 60 owed; the return of 2 brings stock to 6
    // and the debt to 40.
    const QString sale = sell("扳手", "6", "10", "0"); // stock 4, owes 60
    SalesReturn ret(shop.db, shop.session);
    ASSERT_FALSE(ret.addLine(line("扳手", "2", "10")).refusal);
    const QString returned = ret.commit({"", "2026-12-14"}).number; // stock 6, owes 40
    const Corrections c(shop.db, shop.session);
    const QString before = snapshot();
    const auto refused = c.voidSale(sale, "开错");
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.notice.text,
              QString("此单的商品客户已经退过货（退货单号：%1），不能作废。\n请先作废退货单，再作废此单。").arg(returned));
    EXPECT_EQ(snapshot(), before);

    // Voiding the return takes its 2 back out of stock (6 to 4); voiding the sale then restores
    // all 6 (4 to 10), and no debt remains.
    ASSERT_TRUE(c.voidSale(returned, "退错").done);
    EXPECT_EQ(stock("扳手"), "4");
    ASSERT_TRUE(c.voidSale(sale, "开错").done);
    EXPECT_EQ(stock("扳手"), "10");
    EXPECT_EQ(SalesReturn(shop.db, shop.session).customerDebt("张三"), Decimal());
}

TEST_F(ReturnsTest, AReturnCoveredByAnotherSaleDoesNotBlockTheVoid)
{
    const QString first = sell("扳手", "3", "10", "30");
    sell("扳手", "3", "10", "30");
    SalesReturn ret(shop.db, shop.session);
    ASSERT_FALSE(ret.addLine(line("扳手", "2", "10")).refusal);
    // Two sales of 3 take stock to 4, and the return of 2 brings it to 6.
    ASSERT_FALSE(ret.commit({"", "2026-12-14"}).refusal); // stock 10 − 6 + 2 = 6
    // The second sale alone covers the 2 returned, so the first may be voided: its 3 come back, 6
    // to 9.
    EXPECT_TRUE(Corrections(shop.db, shop.session).voidSale(first, "开错").done);
    EXPECT_EQ(stock("扳手"), "9");
}

TEST_F(ReturnsTest, AVoidFindsItsProductsByCode)
{
    // The purchase is written straight into jinhuo, so stock stays at 5 until it is voided.
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, jingshouren, b) "
                 "VALUES ('01010002', '钳子', '个', 4, 2, 8, '甲公司', '2026-12-13', 'admin', '000001')").finish();
    const QString sale = sell("扳手", "3", "10", "30"); // 扳手 7
    // Every product's name gets a suffix, so a void can only find its products by code.
    shop.db.exec("UPDATE pinming SET pinming = pinming || '（新）'").finish();
    const Corrections c(shop.db, shop.session);

    // A product that is gone refuses the whole document, each line untouched.
    shop.db.exec("UPDATE pinming SET bianma = '01019999' WHERE bianma = '01010001'").finish();
    const QString before = snapshot();
    const auto missing = c.voidSale(sale, "开错");
    EXPECT_FALSE(missing.done);
    EXPECT_EQ(missing.notice.text, "商品“扳手”（编号：01010001）在商品资料中找不到，此单没有作废。");
    EXPECT_EQ(snapshot(), before);
    shop.db.exec("UPDATE pinming SET bianma = '01010001' WHERE bianma = '01019999'").finish();

    struct Case { ActionResult (*run)(const Corrections&, const QString&); QString number; const char* name;
                  const char* stock; };
    // With the code restored the sale's void brings 7 back to 10, and the purchase's void takes
    // its 4 from 5, leaving 1.
    for (const Case& k : {Case{[](const Corrections& c, const QString& n) { return c.voidSale(n, "开错"); }, sale,
                                "扳手（新）", "10"},
                          Case{[](const Corrections& c, const QString& n) { return c.voidPurchase(n, "错进"); },
                               "000001", "钳子（新）", "1"}}) {
        EXPECT_TRUE(k.run(c, k.number).done) << k.name;
        EXPECT_EQ(stock(k.name), k.stock);
    }
}

TEST_F(ReturnsTest, VoidingAPurchaseNeverLeavesANegativeStockValueAndOnlyOnce)
{
    // Written straight into jinhuo, so 8 are voided from a stock of only 5.
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, jingshouren, b) "
                 "VALUES ('01010002', '钳子', '个', 8, 2, 16, '甲公司', '2026-12-13', 'admin', '000001')").finish();
    const Corrections c(shop.db, shop.session);
    const auto r = c.voidPurchase("000001", "错进");
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.notice.text, "进货单号：000001。 此单已作废,错进的数量已从库存中减去。");
    // 5 − 8 = −3: the count may go negative, but the stock's jine is left at zero, not negative.
    EXPECT_EQ(stock("钳子"), "-3");
    EXPECT_EQ(Decimal::fromVariant(shop.db.scalar("SELECT jine FROM pinming WHERE pinming = '钳子'")), Decimal());
    // A second void of the same purchase is refused and leaves the stock at −3.
    EXPECT_FALSE(c.voidPurchase("000001", "错进").done);
    EXPECT_EQ(stock("钳子"), "-3");
}

TEST_F(ReturnsTest, BadNumbersAndRightsAreRefusedWithoutWriting)
{
    const QString sale = sell("扳手", "1", "10", "10");
    // A money row numbered 000002 with no lines behind it, so that number has no document to void
    // or delete.
    shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, qiankuan, shijian) "
                 "VALUES ('000002', '张三', '客户还款', -5, '2026-12-13')").finish();
    const QString before = snapshot();
    const Corrections c(shop.db, shop.session);
    struct Case { ActionResult outcome; const char* text; };
    // Each case runs when the list is built, so all of them act before the snapshot is compared. A
    // number holding a quote is refused as not found, like any unknown number.
    for (const Case& k : {Case{c.voidSale("", "x"), "请填写要处理的单据单号。"},
                          Case{c.voidSale("000002", "x"), "编号错误，没有这个编号的单据！"},
                          Case{c.voidSale("99'9", "x"), "编号错误，没有这个编号的单据！"},
                          Case{c.voidPurchase("000777", "x"), "编号错误，没有这个编号的单据！"},
                          Case{c.deleteDocument(""), "     请输入要删除的单据编号!   "},
                          Case{c.deleteDocument("000002"), "       没有该编号的记录！      "},
                          Case{c.writeOff({sale, "01010001", "", "礼品", false}), "请填写单号、商品编号、商品名称！"},
                          Case{c.writeOff({sale, "01010002", "钳子", "礼品", false}),
                               "   没有此单号的单据,或此单据中没有该种商品！  "}}) {
        EXPECT_FALSE(k.outcome.done);
        EXPECT_EQ(k.outcome.notice.text, k.text);
    }
    // Signed in without admin rights, deleting a real sale is refused.
    shop.signInAdmin(false);
    EXPECT_FALSE(Corrections(shop.db, shop.session).deleteDocument(sale).done);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReturnsTest, WriteOffCarriesTheValueIntoTheRestOrRefusesWithoutStock)
{
    // 2 sold on credit leaves 8 in stock at cost 8, with 20 owed.
    const QString sale = sell("扳手", "2", "10", "0");
    const Corrections c(shop.db, shop.session);
    const auto r = c.writeOff({sale, "01010001", "扳手", "礼品", true});
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.notice.text, "已经正确处理。");
    // (2 + 8) × 8 / 8 = 10
    EXPECT_EQ(Decimal::fromVariant(shop.db.scalar("SELECT jinhuojia FROM pinming WHERE bianma = '01010001'")),
              val(u"10"));
    // The written-off sale no longer leaves anything owed.
    EXPECT_EQ(Decimal::fromVariant(shop.db.scalar("SELECT qiankuan FROM xianjin WHERE bianhao = ?", {sale})), Decimal());

    shop.db.exec("UPDATE pinming SET shuliang = 0 WHERE bianma = '01010002'").finish();
    // Sold with stock at 0, so the write-off below has nothing left to carry the value into.
    const QString gift = sell("钳子", "1", "2", "0");
    const QString before = snapshot();
    const auto zero = c.writeOff({gift, "01010002", "钳子", "礼品", true});
    EXPECT_FALSE(zero.done);
    // Refused with stock at zero, leaving the snapshot unchanged.
    EXPECT_EQ(zero.notice.text, "库存数量不足，处理失败！");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReturnsTest, DeletingAWrongDocumentRemovesLinesAndMoneyButKeepsTheNumber)
{
    const QString sale = sell("扳手", "2", "10", "0");
    const auto r = Corrections(shop.db, shop.session).deleteDocument(sale);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.notice.text, "       错误单据记录已成功删除！      ");
    // The sale's lines and its money row are gone, but its number stays taken in bianhao.
    EXPECT_FALSE(shop.db.exists("SELECT 1 FROM songhuodan WHERE bianhao = ?", {sale}));
    EXPECT_FALSE(shop.db.exists("SELECT 1 FROM xianjin WHERE bianhao = ?", {sale}));
    EXPECT_TRUE(shop.db.exists("SELECT 1 FROM bianhao WHERE bianhao = ?", {sale}));
    // Stock stays at 8, as after the sale: deleting the document does not add the 2 back.
    EXPECT_EQ(stock("扳手"), "8");
    EXPECT_TRUE(shop.db.exists("SELECT 1 FROM caozuojilu WHERE dongzuo = '删除错单' AND bianhao = ?", {sale}));
}

} // namespace
