/*
 * Drives stock counts end to end against a test shop database. A count is started over categories,
 * products or the whole shop, and counters scan or type quantities into it. Review works out book
 * figures and differences, and posting adjusts stock, writes adjustment ledger rows and closes the
 * count. The fixture builds a new StockCount over the shared connection for each call, and helpers
 * make real desk sales and deliveries so stock moves while a count is open. Later tests fork
 * processes with their own connections to check that lines survive a kill, that posting is all or
 * nothing under a kill or a full disk, and that two tills racing to post or start end with one
 * winner.
 */
#include "DeskLines.h"
#include "InventoryFixture.h"
#include "PgTestFolder.h"
#include "SmallDisk.h"
#include "XlsxReader.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "datastore/DataFolder.h"
#include "inventory/StockCount.h"
#include "masterdata/EditRights.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/StockIn.h"
#include "salesdesk/SalesCommit.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Extends the inventory fixture with helpers that read and change the shop database directly, plus
// a second session, clerk, for a counter who did not start the count.
class StockCountTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // Gives 01020001 a barcode so scans can find it by barcode as well as by code; the first
        // test scans with this barcode.
        shop.db.exec("UPDATE pinming SET tiaoma = '6901234567892' WHERE bianma = '01020001'").finish();
        // Only the user name is set, so the clerk's lines are kept apart from the shop session's,
        // and abandoning a count the shop session started is refused to the clerk.
        clerk.CurrentUser = "小王";
    }

    // Each call builds a new StockCount over the shared connection for the given session; the form
    // without arguments acts as the shop session.
    StockCount counts(const Session& s) const { return StockCount(shop.db, s); }
    StockCount counts() const { return counts(shop.session); }

    QString start(const CountScope& scope, bool blind = false) const
    {
        // A failed start is recorded as a test failure, but the value is still returned, so the
        // caller goes on with whatever number came back.
        const ActionResult r = counts().start(scope, blind);
        EXPECT_TRUE(r.done) << r.notice.text.toStdString();
        return r.value;
    }
    // Scope by category prefixes with an empty product list; products() is the converse. An empty
    // scope, written {}, is the whole shop in the tests below.
    static CountScope categories(QStringList c) { return {CountScope::Kind::Categories, c, {}}; }
    static CountScope products(QStringList p) { return {CountScope::Kind::Products, {}, p}; }

    Decimal stockOf(const QString& code) const
    {
        // Reads stock straight from the product table, not through StockCount, so posted results
        // are checked against what was actually written.
        return Decimal::fromVariant(shop.db.scalar("SELECT shuliang FROM pinming WHERE bianma = ?", {code}));
    }
    QString valueOf(const QString& code) const
    {
        return formatMoney(Decimal::fromVariant(shop.db.scalar("SELECT jine FROM pinming WHERE bianma = ?", {code})));
    }
    // Lowers stock with no sale or ledger record, only to move the book figure under an open
    // count.
    void sell(const QString& code, int n) const
    {
        shop.db.exec("UPDATE pinming SET shuliang = shuliang - ? WHERE bianma = ?", {n, code}).finish();
    }
    // A sale committed at the desk and a delivery taken in, as the shop does them.
    void sellAtTheDesk(const QString& name, const QString& quantity)
    {
        // Builds a one-line desk draft and commits it with the draft's own total and profit, so
        // stock falls through the normal sales path. An ASSERT inside a void helper ends only the
        // helper, so the calling test goes on after a failure.
        SalesDraft desk(shop.db, shop.session);
        ASSERT_FALSE(desk.addLine(deskLine(name, quantity, "1.5")).refusal);
        const auto sold = SalesCommit(shop.db, shop.session)
                              .commit({"张三", "admin", {}, "2026-12-13", desk.runningTotal().toFixed(2), "0", "0",
                                       desk.runningProfit().toFixed(2), {}, {}});
        ASSERT_FALSE(sold.refusal) << sold.refusal->text.toStdString();
    }
    void buyIn(const QString& code, const QString& name, const QString& quantity)
    {
        PurchaseDocument document(shop.db);
        StockIn stockIn(shop.db, shop.session, document);
        ASSERT_TRUE(stockIn.addLine({code, name, "个", quantity, "1", quantity, "甲公司", "2026-12-13", code.left(4), ""}).done);
        // The purchase commit must succeed for stock to rise; as with the sale, a failed ASSERT
        // here ends only this helper.
        const ActionResult bought = stockIn.commit();
        ASSERT_TRUE(bought.done) << bought.notice.text.toStdString();
    }
    QString status(const QString& number) const
    {
        return shop.db.scalar("SELECT zhuangtai FROM pandian WHERE bianhao = ?", {number}).toString();
    }
    // In a forked till: its own connection to the shop, or the process ends.
    void tillProcessOpens(Database& db) const
    {
        QString error;
        // Used only in forked children, which work on a connection of their own; on failure
        // _exit(1) ends the child without running inherited cleanup, and the parent sees a nonzero
        // exit.
        if (!shop.folder->openDatabase(db, &error))
            _exit(1);
    }
    // Counts scope rows still marked open; posting releases a count's rows, so after the first
    // test's post this is 0.
    int openRows() const { return shop.db.scalar("SELECT COUNT(*) FROM pandianfanwei WHERE kai = 1").toInt(); }

    Session clerk;
};

// Uses EXPECT rather than ASSERT, so a failed step is reported with its refusal text and the test
// goes on to its later checks.
void expectDone(const ActionResult& r)
{
    EXPECT_TRUE(r.done) << r.notice.text.toStdString();
}

} // namespace

// Sales and purchases during the count are neither counted twice nor missed: the difference
// is taken against the book figure of the last entry and added to the stock at posting.
TEST_F(StockCountTest, ACountWhileTheShopSellsPostsExactStocks)
{
    // The first count in a fresh shop is numbered PD000001. Its scope, 0102, holds 01020001 and
    // 01020002, and the second is reported uncounted below.
    const QString pd = start(categories({"0102"}));
    EXPECT_EQ(pd, "PD000001");
    for (int i = 0; i < 3; ++i)
        expectDone(counts().scan(pd, "6901234567892")); // by barcode
    sellAtTheDesk("螺丝 M6", "2");                     // stock 8
    expectDone(counts().scan(pd, "01020001"));           // by code
    // Three barcode scans and one code scan make 4, so this fifth scan reports a running total of
    // 5.
    const ActionResult last = counts().scan(pd, "01020001");
    EXPECT_EQ(last.value, "螺丝 M6（01020001）：5");
    buyIn("01020001", "螺丝 M6", "4"); // stock 12

    // Worked numbers: stock 10 less the 2 sold gives book 8 at the last entry. Counted 5, so the
    // difference is 5 - 8 = -3, whatever the later purchase did.
    const CountReview before = counts().review(pd, StockCount::Uncounted::Keep);
    ASSERT_EQ(before.counted.size(), 1);
    EXPECT_EQ(before.counted[0].book, dec("8"));
    EXPECT_EQ(before.counted[0].difference, dec("-3"));
    ASSERT_EQ(before.uncounted.size(), 1);
    EXPECT_EQ(before.uncounted[0].name, "螺母");

    // Posting adds the difference to the current stock rather than writing the counted figure: 12
    // + (-3) = 9, so the four bought in after the last scan are kept.
    const ActionResult posted = counts().post(pd, StockCount::Uncounted::Keep);
    ASSERT_TRUE(posted.done) << posted.notice.text.toStdString();
    EXPECT_EQ(stockOf("01020001"), dec("9")) << "12 at posting, 3 fewer than the book when counted";
    EXPECT_EQ(valueOf("01020001"), "9.00");
    EXPECT_EQ(stockOf("01020002"), dec("-3")) << "not counted, kept";
    EXPECT_EQ(valueOf("01020002"), "-6.00") << "untouched";

    // The -3 difference is recorded as a single adjustment row holding 3 in the third selected
    // column, with the remark checked next.
    EXPECT_EQ(column("SELECT leixing, bianhao, chuku, jiecun, beizhu FROM kucunmingxi WHERE leixing = '盘点调整'",
                     {}, 2),
              QStringList{"3"});
    EXPECT_EQ(column("SELECT beizhu FROM kucunmingxi WHERE leixing = '盘点调整'", {}, 0), QStringList{"盘亏"});
    // The fifth selected column holds the stored difference value, -3 here.
    EXPECT_EQ(column("SELECT zhangmian, shipan, chayi, chengben, chayijine FROM pandianfanwei WHERE bianma = '01020001'",
                     {}, 4),
              QStringList{"-3"});
    EXPECT_EQ(status(pd), "已过账");
    EXPECT_EQ(formatMoney(Decimal::fromVariant(shop.db.scalar("SELECT pank FROM pandian"))), "3.00");
    EXPECT_EQ(openRows(), 0);
    EXPECT_TRUE(shop.db.exists("SELECT 1 FROM caozuojilu WHERE bianhao = ? AND dongzuo = '盘点过账'", {pd}));

    // Posted once, and no more entries.
    EXPECT_EQ(counts().post(pd, StockCount::Uncounted::Keep).notice.text, "盘点单PD000001已过账，不能再过账。");
    // After posting, scans are refused as well as a second post.
    EXPECT_FALSE(counts().scan(pd, "01020001").done);
    EXPECT_EQ(stockOf("01020001"), dec("9"));
    // The stored review stays as posted whatever happens to the stock afterwards.
    sell("01020001", 1);
    EXPECT_EQ(counts().review(pd, StockCount::Uncounted::Keep).counted[0].book, dec("8"));
}

// Each counter keeps a line of their own; a product's counted figure is their sum. Typed
// quantities replace or add as chosen.
TEST_F(StockCountTest, CountersAddUpAndTypedQuantitiesReplaceOrAdd)
{
    // Product 01030001 stands at 5 and 10010001 at 2, as the review figures below show; the first
    // is also found by its name.
    const QString pd = start(products({"01030001", "10010001"}));
    expectDone(counts().enter(pd, "垫片", "2", StockCount::Entry::Add)); // by name
    expectDone(counts().enter(pd, "01030001", "1.5", StockCount::Entry::Add));
    // The clerk's first line for the product: the scan adds 1 and the typed 2 adds to it, giving
    // 3.
    expectDone(counts(clerk).scan(pd, "01030001"));
    expectDone(counts(clerk).enter(pd, "01030001", "2", StockCount::Entry::Add));
    // Replace overwrites only this counter's own figure, so 4 and then 1 leave the clerk's wrench
    // line at 1.
    EXPECT_EQ(counts(clerk).enter(pd, "10010001", "4", StockCount::Entry::Replace).value, "扳手（10010001）：4");
    EXPECT_EQ(counts(clerk).enter(pd, "10010001", "1", StockCount::Entry::Replace).value, "扳手（10010001）：1");

    // Passing true lists only the calling session's lines, which are the clerk's two products;
    // false lists all three lines across both counters.
    const QList<CountedLine> mine = counts(clerk).lines(pd, true);
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].quantity, dec("3"));
    EXPECT_EQ(counts().lines(pd, false).size(), 3);
    const CountReview r = counts().review(pd, StockCount::Uncounted::Keep);
    ASSERT_EQ(r.counted.size(), 2);
    // The counted figure is the sum over counters: 2 + 1.5 from the shop session and 1 + 2 from
    // the clerk give 6.5. Against book 5 that is a gain of 1.5, valued 0.75 at 0.5 each.
    EXPECT_EQ(r.counted[0].counted_, dec("6.5")); // 垫片: 3.5 + 3 against 5
    EXPECT_EQ(r.counted[0].difference, dec("1.5"));
    EXPECT_EQ(formatMoney(r.counted[0].value), "0.75");
    EXPECT_EQ(r.counted[1].difference, dec("-1")); // 扳手: 1 against 2
    EXPECT_EQ(formatMoney(r.gainValue), "0.75");
    // The wrench loss of 1 is valued 15.00 on its own, so gains and losses are totalled apart
    // rather than netted.
    EXPECT_EQ(formatMoney(r.lossValue), "15.00");
    EXPECT_EQ(r.gainQuantity, dec("1.5"));
    EXPECT_EQ(r.lossQuantity, dec("1"));
}

// Of several counters' lines, the book figure of the latest entry is the one the difference
// is taken against, however the lines were entered before.
TEST_F(StockCountTest, TheBookOfTheMostRecentEntryCounts)
{
    const QString pd = start(products({"01030001"}));
    // Each entry stores the book figure of its moment: 5 here, 4 after one sale, 3 after another.
    // The review uses the latest entry's book, whichever counter made it.
    expectDone(counts(clerk).scan(pd, "01030001")); // book 5
    sell("01030001", 1);
    expectDone(counts().scan(pd, "01030001")); // book 4
    EXPECT_EQ(counts().review(pd, StockCount::Uncounted::Keep).counted[0].book, dec("4"));
    sell("01030001", 1);
    expectDone(counts(clerk).enter(pd, "01030001", "3", StockCount::Entry::Replace)); // book 3
    const CountReview r = counts().review(pd, StockCount::Uncounted::Keep);
    EXPECT_EQ(r.counted[0].book, dec("3"));
    // Counted is the clerk's replaced 3 plus the shop session's scan of 1, which is 4, against
    // book 3 for a difference of 1.
    EXPECT_EQ(r.counted[0].difference, dec("1"));
}

TEST_F(StockCountTest, BadEntriesAreRefusedNamingWhatIsWrongAndTheCountGoesOn)
{
    // Category 01 covers 01020001, but, as the last case shows, not the wrench 10010001.
    const QString pd = start(categories({"01"}));
    // Each case pairs a product and a quantity with a fragment of the expected refusal: negative,
    // not a number, too many decimals, blank, unknown product and out-of-scope product.
    const struct
    {
        const char* product;
        const char* quantity;
        const char* says;
    } cases[] = {
        {"01020001", "-1", "只能输入数字"},
        {"01020001", "abc", "只能输入数字"},
        {"01020001", "1.0000001", "小数"},
        {"01020001", " ", "请输入盘点数量"},
        {"4711", "1", "“4711”"},
        {"扳手", "1", "“扳手”不在本次盘点的范围内"},
    };
    for (const auto& c : cases) {
        const ActionResult r = counts().enter(pd, QString::fromUtf8(c.product), QString::fromUtf8(c.quantity),
                                              StockCount::Entry::Add);
        EXPECT_FALSE(r.done) << c.product << " " << c.quantity;
        EXPECT_TRUE(r.notice.text.contains(QString::fromUtf8(c.says))) << r.notice.text.toStdString();
    }
    // An unknown barcode is refused on scan as well. After all the refusals a valid scan still
    // works, and only its one line exists.
    EXPECT_FALSE(counts().scan(pd, "4711").done);
    expectDone(counts().scan(pd, "01020001"));
    EXPECT_EQ(counts().lines(pd, false).size(), 1);
}

TEST_F(StockCountTest, CountsMayNotOverlapAndAnAbandonedCountChangesNothing)
{
    const QString first = start(categories({"0102"}));
    // An empty scope asks for the whole shop, which overlaps the running count, so the refusal
    // names that count.
    const ActionResult whole = counts().start({}, false);
    EXPECT_FALSE(whole.done);
    EXPECT_TRUE(whole.notice.text.contains(first)) << whole.notice.text.toStdString();
    // The barcode resolves to 01020001, which is already held, so the start is refused naming the
    // same count.
    const ActionResult same = counts().start(products({"6901234567892"}), false);
    EXPECT_TRUE(same.notice.text.contains(first)) << same.notice.text.toStdString();
    // Categories 0103 and 10 share no product with 0102, so a second count starts as PD000002.
    const QString other = start(categories({"0103", "10"}));
    EXPECT_EQ(other, "PD000002");

    expectDone(counts().scan(first, "01020001"));
    // The clerk did not start the count and is refused; the shop session may abandon it.
    EXPECT_FALSE(counts(clerk).abandon(first).done) << "only its starter or an administrator";
    expectDone(counts().abandon(first));
    EXPECT_EQ(status(first), "已放弃");
    // Abandoning leaves the stock at its starting 10, despite the scan.
    EXPECT_EQ(stockOf("01020001"), dec("10"));
    EXPECT_FALSE(counts().post(first, StockCount::Uncounted::Keep).done);
    EXPECT_FALSE(counts().scan(first, "01020001").done);
    // Its products are free again.
    EXPECT_TRUE(counts().start(products({"01020001"}), false).done);
}

// A whole-shop count takes a product made after it began when it is scanned, unless
// another count holds it by then.
TEST_F(StockCountTest, AWholeShopCountTakesNewProductsThatNoOtherCountHolds)
{
    // A whole-shop count is started before either new product exists.
    const QString pd = start({});
    addProduct("05010001", "新品 A", "0", "2", "0");
    addProduct("05010002", "新品 B", "0", "2", "0");
    // A product-scoped count claims the second new product before the whole-shop count scans it.
    const QString other = start(products({"05010002"}));
    expectDone(counts().scan(pd, "05010001"));
    const ActionResult held = counts().scan(pd, "05010002");
    EXPECT_FALSE(held.done);
    EXPECT_TRUE(held.notice.text.contains("新品 B") && held.notice.text.contains(other)) << held.notice.text.toStdString();

    expectDone(counts().post(pd, StockCount::Uncounted::Keep));
    // Counted 1 against book 0 makes stock 1. 05010002 was never taken, and its count stays open.
    EXPECT_EQ(stockOf("05010001"), dec("1"));
    EXPECT_EQ(openRows(), 1) << "the other count stays open";
}

TEST_F(StockCountTest, UncountedProductsAreKeptOrCountedAsZero)
{
    // Runs the same count under both policies in turn. Each round resets 01030001 to stock 5 and
    // value 2.5 and starts a new count, since posting the previous one released its products.
    for (const auto policy : {StockCount::Uncounted::Keep, StockCount::Uncounted::AsZero}) {
        const bool zero = policy == StockCount::Uncounted::AsZero;
        shop.db.exec("UPDATE pinming SET shuliang = 5, jine = 2.5 WHERE bianma = '01030001'").finish();
        const QString pd = start(categories({"0103", "10"}));
        // Only the wrench is counted, which leaves 01030001 as the one uncounted product.
        expectDone(counts().enter(pd, "10010001", "2", StockCount::Entry::Add));
        sell("01030001", 1); // stock 4 at posting
        const CountReview r = counts().review(pd, policy);
        ASSERT_EQ(r.uncounted.size(), 1);
        // Under AsZero, an uncounted product's difference is minus its stock at review: one sale
        // took 5 to 4, so -4, valued 2.00 at 0.5 each. Keep gives no difference and no loss.
        EXPECT_EQ(r.uncounted[0].difference, zero ? dec("-4") : Decimal());
        EXPECT_EQ(formatMoney(r.lossValue), zero ? "2.00" : "0.00");
        expectDone(counts().post(pd, policy));
        EXPECT_EQ(stockOf("01030001"), zero ? Decimal() : dec("4"));
        EXPECT_EQ(valueOf("01030001"), zero ? "0.00" : "2.50");
        EXPECT_EQ(counts().count(pd)->uncountedPolicy, zero ? "按零计" : "保持不变");
    }
    // Only the AsZero round writes an adjustment for 01030001, taking out 4; the Keep round writes
    // none.
    EXPECT_EQ(column("SELECT chuku FROM kucunmingxi WHERE leixing = '盘点调整' AND bianma = '01030001'", {}, 0),
              QStringList{"4"});
}

TEST_F(StockCountTest, ABlindCountHidesTheBookFromCountersAndOnlyAdministratorsPost)
{
    // Started blind. The operator session is the shop session with its admin key cleared and a
    // different user name.
    const QString pd = start(products({"01020001"}), true);
    Session op = shop.session;
    op.AdminKey.clear();
    op.CurrentUser = "小李";
    expectDone(counts(op).scan(pd, "01020001"));
    // In a blind count the operator's own line carries no book figure. Review is refused to the
    // operator but allowed to the administrator, who sees book 10.
    EXPECT_FALSE(counts(op).lines(pd, true)[0].book.has_value());
    EXPECT_FALSE(counts(op).mayReview(pd).done);
    EXPECT_TRUE(counts().mayReview(pd).done);
    EXPECT_EQ(counts().review(pd, StockCount::Uncounted::Keep).counted[0].book, dec("10"));
    EXPECT_EQ(counts(op).post(pd, StockCount::Uncounted::Keep).notice.text, noRightsText());
    // The printed sheet has four columns, with a blank fill-in column where a book figure would
    // be.
    const ListSheet sheet = counts(op).countSheet(pd);
    ASSERT_EQ(sheet.columns.size(), 4);
    EXPECT_EQ(sheet.rows, (QList<QStringList>{{"01020001", "螺丝 M6", "个", "＿＿＿＿＿＿"}}));
}

TEST_F(StockCountTest, NothingCountedIsNotPosted)
{
    const QString pd = start(categories({"0102"}));
    // Even AsZero, which would change uncounted products, does not post a count with no lines: the
    // count stays open and stock is unchanged.
    EXPECT_EQ(counts().post(pd, StockCount::Uncounted::AsZero).notice.text, StockCount::nothingCountedText());
    EXPECT_EQ(status(pd), "进行中");
    EXPECT_EQ(stockOf("01020001"), dec("10"));
}

// A product recoded during the count keeps its line under its new code; one deleted keeps
// what was counted of it, and posting leaves it out.
TEST_F(StockCountTest, RecodedAndDeletedProductsLoseNothingCounted)
{
    const QString pd = start(categories({"01"}));
    expectDone(counts().scan(pd, "01020001"));
    expectDone(counts().enter(pd, "01030001", "7", StockCount::Entry::Add));
    // Recodes the scanned product while the count runs. The next scan by the new code adds to the
    // same line, giving 2.
    shop.db.exec("UPDATE pinming SET bianma = '01020009' WHERE bianma = '01020001'").finish();
    expectDone(counts().scan(pd, "01020009"));
    // Deleting the product keeps its counted 7 in the review, flagged as deleted.
    shop.db.exec("DELETE FROM pinming WHERE bianma = '01030001'").finish();

    const CountReview r = counts().review(pd, StockCount::Uncounted::Keep);
    ASSERT_EQ(r.counted.size(), 2);
    EXPECT_EQ(r.counted[0].code, "01020009");
    EXPECT_EQ(r.counted[0].counted_, dec("2"));
    EXPECT_TRUE(r.counted[1].deleted);
    EXPECT_EQ(r.counted[1].counted_, dec("7"));
    expectDone(counts().post(pd, StockCount::Uncounted::Keep));
    EXPECT_EQ(stockOf("01020009"), dec("2"));
    // Posting leaves the deleted product out but keeps its counted figure on its scope row.
    EXPECT_EQ(column("SELECT shipan FROM pandianfanwei WHERE bianma = '01030001'", {}, 0), QStringList{"7"});
}

TEST_F(StockCountTest, TheSheetAndTheResultExportReadBack)
{
    if (!xlsxReaderAvailable())
        GTEST_SKIP() << "unzip is not installed";
    shop.session.PrintUnitName = "五金店";
    const QString pd = start(categories({"0102"}));
    expectDone(counts().enter(pd, "01020001", "12", StockCount::Entry::Add));
    QTemporaryDir dir;
    QString error;
    // The count sheet has the unit name in A1 and headers on row 5, then one product per row from
    // row 6, with the book quantity in column D.
    ASSERT_TRUE(XlsxWriter::write(counts().countSheetExport(pd), dir.filePath("sheet.xlsx"), &error))
        << error.toStdString();
    XlsxContents sheet = readXlsx(dir.filePath("sheet.xlsx"));
    EXPECT_EQ(sheet.text("A1"), "五金店");
    EXPECT_EQ(sheet.text("D5"), "账面数量");
    EXPECT_EQ(sheet.text("A6"), "01020001");
    EXPECT_EQ(sheet.number("D6"), 10);
    EXPECT_EQ(sheet.text("A7"), "01020002");

    QString refusal;
    // The result export is refused before posting, with a reason, and allowed after it.
    EXPECT_FALSE(counts().resultExport(pd, &refusal));
    EXPECT_FALSE(refusal.isEmpty());
    expectDone(counts().post(pd, StockCount::Uncounted::Keep));
    ASSERT_TRUE(XlsxWriter::write(*counts().resultExport(pd, &refusal), dir.filePath("result.xlsx"), &error));
    XlsxContents result = readXlsx(dir.filePath("result.xlsx"));
    EXPECT_EQ(result.text("F5"), "差异");
    // Row 6 is 01020001, counted 12 against book 10 for a difference of 2. Row 7 is the uncounted
    // 01020002, with book -3.
    EXPECT_EQ(result.number("E6"), 12);
    EXPECT_EQ(result.number("F6"), 2);
    EXPECT_EQ(result.number("H6"), 2);
    EXPECT_EQ(result.text("E7"), "未盘");
    EXPECT_EQ(result.number("D7"), -3);
    EXPECT_EQ(result.number("G7"), 2);
    // The summary shows a gain of 2 valued 2.00 and no loss, since Keep leaves the uncounted
    // product alone.
    EXPECT_EQ(result.text("A9"), "盘盈：数量 2，金额 2.00元");
    EXPECT_EQ(result.text("A10"), "盘亏：数量 0，金额 0.00元");
}

// A till killed at any moment of posting leaves the count either wholly posted or not at
// all, and the lines entered before survive the crash.
TEST_F(StockCountTest, KilledWhilePostingEverythingOrNothing)
{
    // Enough products that posting takes a while, for the kill to land in the middle of it.
    constexpr int kProducts = 1500;
    // A recursive SQL counter inserts 1500 products, coded 2001 plus a four-digit number, each
    // with stock 5, cost 1 and value 5.
    shop.db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                 "INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                 "SELECT '2001' || substr('0000' || i, -4), '货品' || i, '个', 5, 1, 5 FROM n",
                 {kProducts})
        .finish();
    // Lines are committed as they are entered: a till killed right after keeps them.
    const QString entered = start(products({"01020001"}));
    // The child scans three times on its own connection and then kills itself with no cleanup. The
    // parent opens a fresh connection and must find all three scans.
    const pid_t counter = fork();
    ASSERT_GE(counter, 0);
    if (counter == 0) {
        Database db;
        tillProcessOpens(db);
        for (int i = 0; i < 3; ++i)
            StockCount(db, shop.session).scan(entered, "01020001");
        raise(SIGKILL);
    }
    int counterStatus = 0;
    waitpid(counter, &counterStatus, 0);
    ASSERT_TRUE(WIFSIGNALED(counterStatus));
    {
        Database db;
        QString error;
        ASSERT_TRUE(shop.folder->openDatabase(db, &error)) << error.toStdString();
        EXPECT_EQ(StockCount(db, shop.session).lines(entered, false).value(0).quantity, dec("3"));
    }
    expectDone(counts().abandon(entered));

    // The first trial runs to its end and times it; the others are killed at a random
    // moment of that time.
    qint64 wholeRunUs = 0;
    int posted = 0;
    int untouched = 0;
    for (int trial = 0; trial < 6; ++trial) {
        // Each trial starts a count over category 20, which covers all 1500 inserted products.
        const QString pd = start(categories({"20"}));
        {
            // Writes one line per scope row directly in a single transaction, counted 7 against
            // book 5, so a successful post raises each stock to 7.
            WriteTransaction tx(shop.db);
            shop.db.exec("INSERT INTO pandianmingxi(pdid, spid, caozuoyuan, shuliang, zhangmian, shijian) "
                         "SELECT f.pdid, f.spid, 'admin', 7, 5, '2025-06-30 10:00:00.000' FROM pandianfanwei f "
                         "JOIN pandian p ON p.id = f.pdid WHERE p.bianhao = ?",
                         {pd})
                .finish();
            tx.commit();
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Database db;
            tillProcessOpens(db);
            // Exits 0 when posting succeeds and 2 when it is refused; the parent judges the
            // outcome from the database, not from this code.
            _exit(StockCount(db, shop.session).post(pd, StockCount::Uncounted::Keep).done ? 0 : 2);
        }
        QElapsedTimer clock;
        clock.start();
        // Trial 0 runs to the end and sets wholeRunUs. Later trials sleep a random time below it,
        // with the bound floored at 1 so it is never zero, then kill the child.
        if (trial > 0) {
            QThread::usleep(QRandomGenerator::global()->bounded(qMax<qint64>(wholeRunUs, 1)));
            kill(child, SIGKILL);
        }
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        if (trial == 0)
            wholeRunUs = clock.nsecsElapsed() / 1000;

        Database db;
        QString error;
        ASSERT_TRUE(shop.folder->openDatabase(db, &error)) << error.toStdString();
        // All or nothing: either the count is posted with an adjustment row and stock 7 for every
        // product, or it is still running with neither. The lines are present either way.
        const int adjusted = db.scalar("SELECT COUNT(*) FROM kucunmingxi WHERE leixing = '盘点调整' AND bianhao = ?",
                                       {pd})
                                 .toInt();
        const int raised = db.scalar("SELECT COUNT(*) FROM pinming WHERE bianma LIKE '20%' AND shuliang = 7").toInt();
        const QString state = db.scalar("SELECT zhuangtai FROM pandian WHERE bianhao = ?", {pd}).toString();
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM pandianmingxi m JOIN pandian p ON p.id = m.pdid WHERE p.bianhao = ?",
                            {pd})
                      .toInt(),
                  kProducts);
        if (state == "已过账") {
            ++posted;
            EXPECT_EQ(adjusted, kProducts);
            EXPECT_EQ(raised, kProducts);
        } else {
            ++untouched;
            EXPECT_EQ(state, "进行中");
            EXPECT_EQ(adjusted, 0);
            EXPECT_EQ(raised, 0);
            // An unposted count is abandoned so the next trial can start a count over the same
            // products.
            expectDone(counts().abandon(pd));
        }
        shop.db.exec("UPDATE pinming SET shuliang = 5, jine = 5 WHERE bianma LIKE '20%'").finish();
    }
    // posted - 1 leaves out trial 0, which was never killed.
    std::printf("posting took %lld us; killed trials: posted %d, untouched %d\n", wholeRunUs, posted - 1, untouched);
}

TEST_F(StockCountTest, AFullDiskDuringPostingIsRefusedAndWritesNothing)
{
    SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    // A separate shop on the small disk, with one product at 10, a whole-shop count and 12
    // entered.
    TempShop small(disk.path());
    ASSERT_TRUE(small.ok()) << small.error().toStdString();
    small.signInAdmin();
    small.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                  "VALUES ('01010001', '扳手', '个', 10, 8, 80)")
        .finish();
    const StockCount c(small.db, small.session);
    const QString pd = c.start({}, false).value;
    expectDone(c.enter(pd, "01010001", "12", StockCount::Entry::Add));
    // Fills the disk just before posting. The post must fail with a database notice carrying the
    // disk-full advice and leave the count open, stock at 10 and no adjustment.
    disk.fill();
    const ActionResult r = c.post(pd, StockCount::Uncounted::Keep);
    disk.free();
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.notice.fromDatabase);
    EXPECT_TRUE(r.notice.text.contains(Messages::diskFullAdvice())) << r.notice.text.toStdString();
    EXPECT_EQ(small.db.scalar("SELECT zhuangtai FROM pandian").toString(), "进行中");
    EXPECT_EQ(small.db.scalar("SELECT shuliang FROM pinming").toInt(), 10);
    EXPECT_FALSE(small.db.exists("SELECT 1 FROM kucunmingxi WHERE leixing = '盘点调整'"));
    // Once space is freed the same count posts normally: 10 + (12 - 10) = 12.
    expectDone(c.post(pd, StockCount::Uncounted::Keep));
    EXPECT_EQ(small.db.scalar("SELECT shuliang FROM pinming").toInt(), 12);
}

// Runs `action` on two tills at the same moment, each a process of its own with its own
// connection; the exit codes it returned, sorted.
QList<int> atOnceOnTwoTills(const DataFolder& folder, const std::function<int(const Database&)>& action)
{
    // The parent creates a go file in this directory once both children exist. Each child opens
    // its connection first, then polls for the file every half millisecond, so both actions begin
    // together.
    QTemporaryDir gate;
    QList<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        // Children end with _exit and never reach the append below; a child that cannot connect
        // exits 1.
        if (child == 0) {
            Database db;
            QString e;
            if (!folder.openDatabase(db, &e))
                _exit(1);
            while (!QFileInfo::exists(gate.filePath("go")))
                QThread::usleep(500);
            _exit(action(db));
        }
        children << child;
    }
    QFile(gate.filePath("go")).open(QIODevice::WriteOnly);
    QList<int> outcomes;
    for (pid_t child : children) {
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        // A child that did not exit normally, for instance one that was killed, counts as -1.
        outcomes << (WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1);
    }
    // Sorted so the result does not depend on which child finished first.
    std::sort(outcomes.begin(), outcomes.end());
    return outcomes;
}

// Two tills on one server: their counters add up, and of two tills posting the same count at
// the same moment exactly one posts it.
TEST(StockCountOnServer, TwoTillsCountIntoOneCountAndOnlyOnePosts)
{
    PgTestFolder server(QStringLiteral("stockcount"));
    NEED_PG_DATABASE(server);
    DataFolder folder(server.path());
    QString msg;
    // prepare must find the server database already set up before both tills connect to it.
    ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Existing);
    Database till1, till2;
    ASSERT_TRUE(folder.openDatabase(till1, &msg)) << msg.toStdString();
    ASSERT_TRUE(folder.openDatabase(till2, &msg)) << msg.toStdString();
    // admin gets matching user and admin keys; clerk gets only a user name.
    Session admin, clerk;
    admin.CurrentUser = "admin";
    admin.CurrentUserKey = admin.AdminKey = "k";
    clerk.CurrentUser = "小王";
    till1.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES "
               "('01010001', '扳手', '把', 10, 8, 80), ('01010002', '钳子', '把', 4, 5, 20)")
        .finish();

    const ActionResult started = StockCount(till1, admin).start({}, false);
    ASSERT_TRUE(started.done) << started.notice.text.toStdString();
    const QString pd = started.value;
    // The whole-shop count already holds 01010002, so the clerk's product count is refused.
    EXPECT_FALSE(StockCount(till2, clerk).start({CountScope::Kind::Products, {}, {"01010002"}}, false).done);
    expectDone(StockCount(till1, admin).enter(pd, "01010001", "6", StockCount::Entry::Add));
    expectDone(StockCount(till2, clerk).enter(pd, "01010001", "5", StockCount::Entry::Add));
    expectDone(StockCount(till2, clerk).scan(pd, "01010002"));
    // Lines entered on both connections add up: 6 from one till and 5 from the other give 11 for
    // 01010001.
    const CountReview r = StockCount(till2, admin).review(pd, StockCount::Uncounted::Keep);
    ASSERT_EQ(r.counted.size(), 2);
    EXPECT_EQ(r.counted[0].counted_, Decimal::fromInt(11));

    // Both tills post at once: one posts, the other is told it was posted.
    const Session& poster = admin;
    EXPECT_EQ(atOnceOnTwoTills(folder, [&](const Database& db) {
                  const ActionResult p = StockCount(db, poster).post(pd, StockCount::Uncounted::Keep);
                  // Exit 0 means posted, 2 means refused as already posted, and 3 means anything
                  // else; the sorted outcomes must be exactly 0 and 2.
                  return p.done ? 0 : (p.notice.text.contains("已过账") ? 2 : 3);
              }),
              (QList<int>{0, 2}));
    // 11 is counted against 10, and 01010002 is scanned once against 4, leaving stock 1; there is
    // one adjustment row per product.
    EXPECT_EQ(Decimal::fromVariant(till1.scalar("SELECT shuliang FROM pinming WHERE bianma = '01010001'")),
              Decimal::fromInt(11));
    EXPECT_EQ(Decimal::fromVariant(till1.scalar("SELECT shuliang FROM pinming WHERE bianma = '01010002'")),
              Decimal::fromInt(1));
    EXPECT_EQ(till1.scalar("SELECT COUNT(*) FROM kucunmingxi WHERE leixing = '盘点调整'").toInt(), 2);

    // Both tills start a count of the whole shop at once: the second is told the first's number.
    EXPECT_EQ(atOnceOnTwoTills(folder, [&](const Database& db) {
                  const ActionResult r = StockCount(db, poster).start({}, false);
                  // The first count was PD000001, so the winner's new count is PD000002, and the
                  // loser's refusal must name it.
                  return r.done ? 0 : (r.notice.text.contains("PD000002") ? 2 : 3);
              }),
              (QList<int>{0, 2}));
    EXPECT_EQ(till1.scalar("SELECT COUNT(*) FROM pandian WHERE zhuangtai = '进行中'").toInt(), 1);
}
