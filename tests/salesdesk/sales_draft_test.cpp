/*
 * Tests for the sales desk's draft document, driven through SalesDraft against a temporary shop
 * database. The static SalesDraft helpers turn typed text into amounts, change, debt and discounts
 * as strings, and the tests check those strings. The stateful tests build one SalesDraft over
 * TempShop's db and session and feed it lines in order. The first accepted line locks the customer
 * and issuer until the draft is emptied or cancelled. Each stateful test checks its results
 * against the songhuodantmp and pinming rows it can count.
 */
#include "DeskLines.h"
#include "TempShop.h"

#include "datastore/ScratchTables.h"
#include "inventory/StockLimits.h"
#include "salesdesk/SalesDraft.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Inserts one pinming row with the unit fixed and by5 at 0; stock, cost, price and the lower limit
// are passed as text and bound in column order. The lower limit defaults to "0".
void addProduct(TempShop& shop, const QString& code, const QString& name, const QString& stock,
                const QString& cost, const QString& price, const QString& lower = "0")
{
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, by5, "
                 "xiaxian) VALUES (?, ?, '个', ?, ?, ?, 0, ?)",
                 {code, name, stock, cost, price, lower})
        .finish();
}

// Runs a one-value query and reads it as an int; SalesDraft tests use it to count rows after each
// step.
int count(TempShop& shop, const QString& sql, const QVariantList& params = {})
{
    return shop.db.scalar(sql, params).toInt();
}

} // namespace

TEST(SalesRules, Amount)
{
    // Each row is quantity, price and the expected amount text. The amount is the product rounded
    // to two decimals, e.g. 3 × 12.5 = 37.5 gives "37.50". An empty quantity counts as zero, and
    // an empty result marks a refused amount.
    const struct { const char* q; const char* p; const char* amount; } cases[] = {
        {"3", "12.5", "37.50"},
        {"1", "0.0049", "0.01"}, // 0.0049 → 0.005 → shown 0.01
        {"", "12", "0.00"},
        {"2", "1.2345", "2.47"}, // 2.469 → 2.47
        {"999999999", "999999999", ""}, // too large for money
    };
    // The streamed operands name the failing row, since EXPECT_EQ alone would only show the two
    // strings.
    for (const auto& c : cases)
        EXPECT_EQ(SalesDraft::amountText(c.q, c.p), QString(c.amount)) << c.q << " x " << c.p;
}

TEST(SalesRules, NumbersTypedOrPasted)
{
    // An empty problem text means the input is accepted. A minus sign and a slash count as
    // characters, not as number syntax. A lone dot or two dots is a format problem, and twenty
    // digits is too large.
    const struct { const char* text; const char* problem; } cases[] = {
        {"12.5", ""},
        {"", ""},
        {"12a", "不能输入字符，只能输入数字。"},
        {"-2", "不能输入字符，只能输入数字。"},
        {"1/2", "不能输入字符，只能输入数字。"},
        {"1.2.3", "数字格式不对，请重新输入。"},
        {".", "数字格式不对，请重新输入。"},
        {"12345678901234567890", "数字太大，请重新输入。"},
    };
    for (const auto& c : cases) {
        const auto p = Notice::numberProblem(c.text);
        // A missing problem is compared as an empty string, so one table covers both accepted and
        // refused input.
        EXPECT_EQ(p ? p->text : QString(), QString(c.problem)) << c.text;
        if (p) {
            EXPECT_EQ(p->title, "提示");
        }
    }
}

TEST(SalesRules, CashAndChange)
{
    // Cash at or above the total is received as the total, and the excess is change: 100 − 80.50 =
    // 19.50. Cash below the total is received as typed, with change "0". Empty cash gives "0" for
    // both.
    const struct { const char* cash; const char* total; const char* received; const char* change; } cases[] = {
        {"100", "80.50", "80.50", "19.50"},
        {"50", "80.50", "50", "0"},
        {"80.5", "80.50", "80.5", "0"},
        {"", "80.50", "0", "0"},
    };
    for (const auto& c : cases) {
        const auto r = SalesDraft::cashGiven(c.cash, c.total);
        EXPECT_EQ(r.received, QString(c.received)) << c.cash;
        EXPECT_EQ(r.change, QString(c.change)) << c.cash;
    }
    // Debt is the total minus what was received, always with two decimals: 80.50 − 50 = 30.50. An
    // empty received counts as 0, so the debt is the whole total.
    EXPECT_EQ(SalesDraft::debtText("80.50", "50"), "30.50");
    EXPECT_EQ(SalesDraft::debtText("80.50", "80.50"), "0.00");
    EXPECT_EQ(SalesDraft::debtText("80.50", ""), "80.50");
}

TEST(SalesRules, SingleLineDiscount)
{
    // The price is the original price × discount / 10 with three decimals, e.g. 12.5 × 9 / 10 =
    // 11.250. A discount above 10, or a negative original price, is refused. The price then stays
    // the original and the discount box falls back to "10".
    const struct { const char* original; const char* discount; const char* price; const char* box; bool refused; } cases[] = {
        {"12.5", "10", "12.500", "10", false},
        {"12.5", "9", "11.250", "9", false},
        {"3.33", "8.5", "2.831", "8.5", false}, // 2.8305 half up
        {"12.5", "10.5", "12.500", "10", true},
        {"-1", "9", "-1.000", "10", true},
    };
    for (const auto& c : cases) {
        const auto r = SalesDraft::lineDiscount(c.original, c.discount);
        EXPECT_EQ(r.price, QString(c.price)) << c.discount;
        EXPECT_EQ(r.discount, QString(c.box)) << c.discount;
        EXPECT_EQ(r.refusal.has_value(), c.refused) << c.discount;
        if (r.refusal) {
            EXPECT_EQ(r.refusal->text, "不合理的折扣!");
        }
    }
}

TEST(SalesRules, TotalDiscount)
{
    // The running total of 100 stands for the draft's line sum; totalDiscount takes it together
    // with the typed discount and cash.
    const Decimal running = *Decimal::parse(u"100");
    // A discount of 10 is taken off the total, so 100 − 10 = 90.00. With no cash, received and
    // change are "0" and the whole total is debt.
    auto r = SalesDraft::totalDiscount(running, "10", "");
    EXPECT_EQ(r.total, "90.00");
    EXPECT_EQ(r.received, "0");
    EXPECT_EQ(r.change, "0");
    EXPECT_EQ(r.debt, "90.00");

    // Cash above the discounted total is capped at it. So 100 handed over gives 90.00 received and
    // 10.00 change.
    r = SalesDraft::totalDiscount(running, "10", "100");
    EXPECT_EQ(r.total, "90.00");
    EXPECT_EQ(r.received, "90.00");
    EXPECT_EQ(r.change, "10.00");
    EXPECT_EQ(r.debt, "0.00");

    // Cash below the total stays as typed ("50", not "50.00"), and the rest, 90 − 50 = 40.00,
    // becomes debt.
    r = SalesDraft::totalDiscount(running, "10", "50");
    EXPECT_EQ(r.received, "50");
    EXPECT_EQ(r.debt, "40.00");

    // A discount above the running total is refused. The discount is reset to "0" and the
    // undiscounted total 100.00 is reported.
    r = SalesDraft::totalDiscount(running, "120", "");
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, " 优惠款不能大于应收款! ");
    EXPECT_EQ(r.discount, "0");
    EXPECT_EQ(r.total, "100.00");
}

TEST(SalesDraft, AddLineChecksInOrder)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    addProduct(shop, "01010001", "扳手", "10", "8", "12.5");
    SalesDraft d(shop.db, shop.session);

    // Copies a valid desk line and lets a lambda spoil one field, so each case differs from a good
    // line by one change.
    auto with = [](SalesDraft::LineInput in, auto change) {
        change(in);
        return in;
    };
    // The cases are ordered to show which check wins. Blank customer, issuer or amount comes
    // first, then a blank name, then number format, and the zero checks last. A whitespace-only
    // customer counts as blank. With quantity "0", the zero-amount message comes before the
    // quantity message unless an amount is given.
    const struct { SalesDraft::LineInput in; const char* message; } cases[] = {
        {with(deskLine("扳手", "1", "12.5"), [](auto& i) { i.issuer.clear(); }), "客户、发货人、数量、单价、金额不能空白！"},
        {with(deskLine("扳手", "1", "12.5"), [](auto& i) { i.customer = "  "; }), "客户、发货人、数量、单价、金额不能空白！"},
        {with(deskLine("扳手", "", "12.5"), [](auto& i) { i.amount.clear(); }), "客户、发货人、数量、单价、金额不能空白！"},
        {with(deskLine("扳手", "1", "12.5"), [](auto& i) { i.name.clear(); }), "品名及规格不能空白！"},
        {with(deskLine("扳手", "1", "12.5"), [](auto& i) { i.quantity = "1x"; }), "不能输入字符，只能输入数字。"},
        {with(deskLine("扳手", "1", "12.5"), [](auto& i) { i.price = "1.2.5"; }), "数字格式不对，请重新输入。"},
        {deskLine("扳手", "0", "12.5"), "    单价、金额不能为 0    "},
        {with(deskLine("扳手", "0", "12.5"), [](auto& i) { i.amount = "5"; }), "    数量不能为小于或等于 0    "},
    };
    for (const auto& c : cases) {
        const auto r = d.addLine(c.in);
        ASSERT_TRUE(r.refusal) << c.message;
        EXPECT_EQ(r.refusal->text, QString(c.message));
        EXPECT_EQ(r.refusal->title, "提示");
    }
    // No refused line may leave a scratch row behind.
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM songhuodantmp"), 0);

    // The first line locks the customer and the person in charge.
    const auto first = d.addLine(deskLine("扳手", "3", "12.5"));
    ASSERT_FALSE(first.refusal);
    EXPECT_EQ(first.code, "01010001");
    EXPECT_EQ(first.totals.total, "37.50");
    EXPECT_EQ(first.totals.debt, "37.50");
    EXPECT_EQ(first.totals.profit, "13.50");
    // The fourth deskLine argument changes the customer, which the lock refuses as the expected
    // text shows.
    auto other = d.addLine(deskLine("扳手", "1", "12.5", "李四"));
    ASSERT_TRUE(other.refusal);
    EXPECT_EQ(other.refusal->text, "同一张单只能用一个客户！");
    auto in = deskLine("扳手", "1", "12.5");
    in.issuer = "小王";
    other = d.addLine(in);
    ASSERT_TRUE(other.refusal);
    EXPECT_EQ(other.refusal->text, "同一张单只能同一个发货人！");
    // A scan meets the same locks.
    for (const auto& [line, message] : {std::pair{deskLine("扳手", "1", "12.5", "李四"), "同一张单只能用一个客户！"},
                                        std::pair{in, "同一张单只能同一个发货人！"}}) {
        // Scanning the product's code with the same locked-out line must be refused with the same
        // messages as addLine.
        const auto scanned = d.scan("01010001", line);
        ASSERT_TRUE(scanned.refusal) << message;
        EXPECT_EQ(scanned.refusal->text, QString(message));
    }
    // Only the first line was written; every refusal above, including the scans, left the scratch
    // table alone.
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM songhuodantmp"), 1);
}

TEST(SalesDraft, HandTypedProductsQuotesUnitsAndShippers)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    SalesDraft d(shop.db, shop.session);
    // The quote in the name checks that a hand-typed name reaches pinming intact.
    auto in = deskLine("O'Neil 扳手", "2", "5");
    in.unit = "把";
    auto r = d.addLine(in);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    // A name not in pinming is created with the next code in sequence: the first one gets
    // 10010001, the next 10010002.
    EXPECT_TRUE(r.newProduct);
    EXPECT_EQ(r.code, "10010001");
    r = d.addLine(deskLine("新品二", "1", "3"));
    ASSERT_FALSE(r.refusal);
    EXPECT_EQ(r.code, "10010002");
    // The total adds both lines: 2 × 5 + 1 × 3 = 13.00.
    EXPECT_EQ(r.totals.total, "13.00");
    // Created with price, stock and limits 0 and an empty unit.
    QSqlQuery q = shop.db.exec("SELECT bianma, danwei, xiaoshoujia, shuliang, shangxian, xiaxian "
                               "FROM pinming WHERE pinming = ?",
                               {"O'Neil 扳手"});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "10010001");
    // The new product's unit is stored empty even though the line named one; the unit goes only to
    // the danwei table.
    EXPECT_EQ(q.value(1).toString(), "");
    for (int c = 2; c < 6; ++c)
        EXPECT_TRUE(Decimal::fromVariant(q.value(c)).isZero());
    q.finish();
    // The same product again keeps its code; units and shippers are registered once.
    r = d.addLine(in);
    EXPECT_EQ(r.code, "10010001");
    EXPECT_FALSE(r.newProduct);
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM pinming"), 2);
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM danwei WHERE danwei = '把'"), 1);
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM fahuoren WHERE fahuoren = 'admin'"), 1);
    // A profit with no purchase price is the whole amount.
    EXPECT_EQ(d.runningProfit(), *Decimal::parse(u"23"));
}

TEST(SalesDraft, DeleteRecomputeAndCancel)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    addProduct(shop, "01010001", "扳手", "10", "8", "12.5");
    addProduct(shop, "01010002", "钳子", "10", "2", "3");
    SalesDraft d(shop.db, shop.session);
    ASSERT_FALSE(d.addLine(deskLine("扳手", "2", "12.5")).refusal);
    ASSERT_FALSE(d.addLine(deskLine("钳子", "1", "3")).refusal);
    // Reads the scratch rows back to get their ids in insert order; lines[0] is the 扳手 line.
    const auto lines = ScratchTables(shop.db).deskLines();
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(d.deleteLine(lines[0].id, nullptr));
    // After the 2 × 12.5 line is deleted only 1 × 3 remains. Total is 3.00, debt is 3 − 1 received
    // = 2.00, and profit is 3 − 2 = 1.00.
    auto t = d.recompute("1", nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->total, "3.00");
    EXPECT_EQ(t->debt, "2.00");
    EXPECT_EQ(t->profit, "1.00");
    EXPECT_EQ(d.runningTotal(), Decimal::fromInt(3));

    // With every line deleted the totals show 0.00 and the document is open to anyone.
    ASSERT_TRUE(d.deleteLine(lines[1].id, nullptr));
    // recompute is called again after the last delete; with no rows left the total reads 0.00.
    t = d.recompute("0", nullptr);
    EXPECT_EQ(t->total, "0.00");
    EXPECT_FALSE(d.hasLines());
    // A different customer is accepted here because the lock is lifted once the draft has no
    // lines.
    EXPECT_FALSE(d.addLine(deskLine("钳子", "1", "3", "李四")).refusal);

    // Cancel forgets the lines, the total and the locks.
    ASSERT_TRUE(d.cancel(nullptr));
    EXPECT_EQ(count(shop, "SELECT COUNT(*) FROM songhuodantmp"), 0);
    EXPECT_TRUE(d.runningTotal().isZero());
    // Yet another customer is accepted after cancel, and the total starts again from this line
    // alone.
    const auto next = d.addLine(deskLine("钳子", "1", "3", "王五"));
    ASSERT_FALSE(next.refusal);
    EXPECT_EQ(next.totals.total, "3.00");
}

TEST(SalesDraft, LookupsWarningAndCustomerHistory)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    addProduct(shop, "01010001", "扳手", "3", "8", "12.5", "5");
    addProduct(shop, "01010002", "钳子", "10", "2", "3", "5");
    SalesDraft d(shop.db, shop.session);
    // choose looks a product up by name and returns its stored fields as text, unformatted: "12.5"
    // and "8" as inserted.
    const auto c = d.choose("扳手");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->code, "01010001");
    EXPECT_EQ(c->price, "12.5");
    EXPECT_EQ(c->stock, "3");
    EXPECT_EQ(c->purchasePrice, "8");
    EXPECT_EQ(d.chooseByCode("01010002")->name, "钳子");
    // An unknown code gives an empty result rather than a refusal.
    EXPECT_FALSE(d.chooseByCode("99"));

    // Stock 3 is below the lower limit 5, so a warning is built with the name and stock. 钳子's
    // stock of 10 is above its limit, so there is none.
    const auto w = d.lowStockWarning("扳手");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text, "     扳手\n  当前库存量3\n请及时补充库存");
    EXPECT_FALSE(d.lowStockWarning("钳子"));

    // With no songhuodan row for this customer and code, a fixed no-record text comes back instead
    // of an empty string.
    EXPECT_EQ(d.customerHistory("01010001", "张三"), "没有该客户购买此商品的记录！");
    shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, shuliang, danjia, bianhao, shijian) "
                 "VALUES ('张三', '01010001', '扳手', 2, 12, '000001', '2026-01-02'), "
                 "('张三', '01010001', '扳手', 4, 11.5, '000002', '2026-02-03')")
        .finish();
    // Of the two sales the one with the later number and time is reported. Its price 11.5 is shown
    // with three decimals.
    EXPECT_EQ(d.customerHistory("01010001", "张三"),
              "\n\n          客户最近交易信息\n客户名称：张三\n单据编号：000002\n商品名称：扳手\n"
              "    时间：2026-02-03\n    数量：4\n    单价：11.500");
}

// The desk warns by the rule of the list of products below their lower limit: at or
// below a limit that is set; no limit, no warning; a limit typed in the grid counts at once.
TEST(SalesDraft, LowStockWarningFollowsTheBelowLowerLimitList)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.signInAdmin();
    // The five rows cover a NULL lower limit, an empty-string limit with negative stock, stock
    // equal to the limit, stock 0 with limit 0, and stock above the limit.
    shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang, xiaxian) VALUES "
                 "('01010001', '无下限', 0, NULL), ('01010002', '空下限', -3, ''), "
                 "('01010003', '到下限', 5, 5), ('01010004', '零下限', 0, 0), ('01010005', '够', 6, 5)")
        .finish();
    SalesDraft d(shop.db, shop.session);
    QStringList listed;
    const ListQuery below = StockLimits::belowLower();
    QSqlQuery q = shop.db.exec(below.sql, below.params);
    // Column 2 of the list query is read as the product name.
    while (q.next())
        listed << q.value(2).toString();
    EXPECT_EQ(listed, (QStringList{"到下限", "零下限"}));
    // For each product the desk's warning must match membership in the list: 0 ≤ 0 counts, but a
    // NULL or empty limit never warns.
    for (const char* name : {"无下限", "空下限", "到下限", "零下限", "够"})
        EXPECT_EQ(d.lowStockWarning(QString::fromUtf8(name)).has_value(), listed.contains(QString::fromUtf8(name)))
            << name;

    // Saves a lower limit of 1 for the product that had none, through StockLimits rather than by
    // writing pinming directly.
    const qint64 id = shop.db.scalar("SELECT id FROM pinming WHERE pinming = '无下限'").toLongLong();
    StockLimits::Change c;
    c.id = id;
    c.lowerChanged = true;
    c.lower = Decimal::fromInt(1);
    ASSERT_TRUE(StockLimits(shop.db, shop.session).save({c}).ok);
    // The same SalesDraft, built before the save, now warns for stock 0 at limit 1, so the limit
    // is read at lookup time.
    EXPECT_TRUE(d.lowStockWarning("无下限"));
}
