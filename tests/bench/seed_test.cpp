/*
 * Checks the shop generator's output: one tiny seeded shop is built once and shared by the suite's
 * read-only checks, which compare row counts with the requested scale and run SQL that counts rows
 * breaking a rule of the generated data. Separate tests build their own shops to drive a day of
 * stock movements through the program's services, to compare fingerprints across seeds, and to
 * exercise the on-disk cache and cloning. Most checks expect a zero count from breaking(), so a
 * failure message shows how many rows broke the rule.
 */
#include "ShopSeed.h"

#include "TempShop.h"
#include "TradingDay.h"
#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/PasswordHasher.h"
#include "inventory/StockAdjustment.h"
#include "inventory/StockCard.h"
#include "inventory/StockCount.h"
#include "masterdata/ProductMaintenance.h"
#include "purchasing/Payables.h"
#include "purchasing/ReturnToSupplier.h"
#include "returns/Corrections.h"
#include "returns/SalesReturn.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "../common/DecimalPrinter.h"

// Lets GoogleTest show a QString in a failure message as quoted text instead of raw bytes; it sits
// outside the anonymous namespace, in the same namespace as QString, so argument-dependent lookup
// finds it.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// An open, seeded tiny shop.
struct SeededShop
{
    // The members are built in declaration order, so dir already exists when the body uses its
    // path. When seeding fails, ok is false and the short-circuit skips openDatabase, leaving the
    // seeding error in error.
    explicit SeededShop(const SeedScale& scale)
    {
        ok = seedShop(dir.path(), scale, &error, &stats);
        folder = std::make_unique<DataFolder>(dir.path());
        ok = ok && folder->openDatabase(db, &error);
    }
    QTemporaryDir dir;
    std::unique_ptr<DataFolder> folder;
    Database db;
    bool ok = false;
    QString error;
    SeedStats stats;
};

// The table name is pasted into the SQL because a table name cannot be a bound parameter; callers
// pass only fixed literals.
qint64 count(const Database& db, const char* table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
}

// The rows a SELECT COUNT(*) finds that break a rule of the generated data.
int breaking(const Database& db, const char* sql)
{
    // A return of 0 means the rule holds for every row.
    return db.scalar(QString::fromUtf8(sql)).toInt();
}

// Every row of the business tables, in stored order.
QByteArray fingerprint(const Database& db)
{
    // Each value is followed by a '|' so adjacent values cannot run together: "ab","c" and
    // "a","bc" give different hashes. A NULL's toString() is empty, so NULL and '' hash alike.
    // Ordering by id makes the hash depend on the stored rows only, not on the order SQLite
    // returns them.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table : {"pinming", "spfl2", "kehu", "songhuodan", "xianjin", "bianhao", "jinhuo", "kucunmingxi"}) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table)));
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                hash.addData((q.value(c).toString() + u'|').toUtf8());
    }
    return hash.result().toHex();
}

QStringList schemaOf(const Database& db)
{
    QStringList out;
    // Sorting by type and name makes the list independent of the order the objects were created,
    // so two databases compare equal when they hold the same definitions.
    QSqlQuery q = db.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                               q.value(2).toString(), q.value(3).toString());
    return out;
}

class SeedTest : public ::testing::Test
{
protected:
    // Seeding runs once for the whole suite, not per test; the tests of this fixture only read
    // shop->db, so any test that wrote to it would change what later tests see.
    static void SetUpTestSuite() { shop = new SeededShop(SeedScale::tiny()); }
    static void TearDownTestSuite()
    {
        delete shop;
        shop = nullptr;
    }
    // Every test of the suite fails here with the seeding or opening error when the shared shop
    // could not be made.
    void SetUp() override { ASSERT_TRUE(shop->ok) << shop->error.toStdString(); }
    static SeededShop* shop;
};

SeededShop* SeedTest::shop = nullptr;

TEST_F(SeedTest, HasTheRequestedCountsAndUniqueProducts)
{
    const SeedScale s = SeedScale::tiny();
    const Database& db = shop->db;
    EXPECT_EQ(count(db, "pinming"), s.products);
    EXPECT_EQ(count(db, "kehu"), s.customers);
    EXPECT_EQ(count(db, "songhuodan"), s.salesLines);
    EXPECT_EQ(count(db, "jinhuo"), s.purchaseLines);
    // The extra spfl row is the one the comment calls built-in, on top of the requested level-1
    // categories.
    EXPECT_EQ(count(db, "spfl"), s.level1Categories + 1); // with the built-in "10"
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT pinming) FROM pinming")).toInt(), s.products);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT kehu) FROM kehu")).toInt(), s.customers);
    // Each code sits in a second-level category that exists.
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM pinming p WHERE length(bianma) <> 8 OR NOT EXISTS "
                           "(SELECT 1 FROM spfl2 c WHERE c.yijihao = substr(p.bianma, 1, 2) "
                           "AND substr(c.erjifenlei, 1, 2) = substr(p.bianma, 3, 2))"), 0);
    // A code of 8 characters beginning 1203 needs a spfl2 row with yijihao 12 and an erjifenlei
    // beginning 03; this line then requires every code to be distinct.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT bianma) FROM pinming")).toInt(), s.products);
}

TEST_F(SeedTest, KeepsTheProgramsSchemaAndInitialAccount)
{
    TempShop fresh;
    ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
    // A freshly created shop is the reference, so the generator must produce exactly the program's
    // tables, indexes and triggers.
    EXPECT_EQ(schemaOf(shop->db), schemaOf(fresh.db));
    EXPECT_EQ(shop->db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    const QString mima = shop->db.scalar(QStringLiteral("SELECT mima FROM yonghu WHERE name = 'admin'")).toString();
    // The stored value is a prefix "88" followed by a hash that PasswordHasher must accept for
    // "888888".
    EXPECT_TRUE(mima.startsWith(QStringLiteral("88")));
    EXPECT_TRUE(PasswordHasher::verify(mima.mid(2), QStringLiteral("888888")));
    EXPECT_FALSE(QFile::exists(shop->folder->markerPath()));
}

TEST_F(SeedTest, DocumentNumbersAreOneSequenceRegisteredOnce)
{
    const Database& db = shop->db;
    const qint64 issued = count(db, "bianhao");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT bianhao) FROM bianhao")).toLongLong(), issued);
    // With no duplicate numbers, the largest number must equal the issued count formatted as a
    // document number, which is what a sequence from the first number with no gaps gives.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(bianhao) FROM bianhao")).toString(), formatDocNumber(issued));
    // Sales and repayments draw from it; nothing else does.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM xianjin")).toLongLong(), issued);
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM xianjin x WHERE NOT EXISTS "
                           "(SELECT 1 FROM bianhao b WHERE b.bianhao = x.bianhao)"), 0);
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM (SELECT DISTINCT bianhao FROM songhuodan) s "
                           "WHERE NOT EXISTS (SELECT 1 FROM bianhao b WHERE b.bianhao = s.bianhao)"), 0);
    // Rows with this summary are the repayments checked next; at least one must have been
    // generated.
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM xianjin WHERE zhaiyao = '客户还款'")).toInt(), 0);
    // A repayment lowers the debt and has no receivable.
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM xianjin WHERE zhaiyao = '客户还款' AND "
                           "(yingshou IS NOT NULL OR qiankuan >= 0 OR qiankuan <> -yishou)"), 0);
    // Numbers grow with the date, and the dates end on the last day.
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM xianjin a JOIN xianjin b ON b.id = a.id + 1 "
                           "WHERE b.shijian < a.shijian OR b.bianhao <= a.bianhao"), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(shijian) FROM songhuodan")).toString(), QStringLiteral("2025-06-30"));
    EXPECT_GE(db.scalar(QStringLiteral("SELECT MIN(shijian) FROM songhuodan")).toString(), QStringLiteral("2024-07-01"));
}

TEST_F(SeedTest, ReceiptsMatchTheirLinesAndLinesFollowTheAmountRule)
{
    struct Doc
    {
        Decimal amount, profit;
        int lines = 0;
        QString kehu;
    };
    QMap<QString, Doc> docs;
    int badLines = 0;
    QSqlQuery lines = shop->db.exec(
        QStringLiteral("SELECT bianhao, kehu, shuliang, danjia, jine, beiyong1 FROM songhuodan ORDER BY id"));
    while (lines.next()) {
        // operator[] adds an empty Doc on a number's first line, so the totals start at zero.
        Doc& d = docs[lines.value(0).toString()];
        const Decimal q = Decimal::fromVariant(lines.value(2));
        const Decimal p = Decimal::fromVariant(lines.value(3));
        const Decimal jine = Decimal::fromVariant(lines.value(4));
        // A line is bad when its amount is not quantity × price rounded to 2 places, or when its
        // customer differs from an earlier line of the same document; d.lines > 0 skips the
        // customer check on a document's first line.
        if (jine != Decimal::lineAmount(q, p).rounded(2) || (d.lines > 0 && d.kehu != lines.value(1).toString()))
            ++badLines;
        d.kehu = lines.value(1).toString();
        d.amount += jine;
        d.profit += Decimal::fromVariant(lines.value(5));
        ++d.lines;
    }
    EXPECT_EQ(badLines, 0);

    int receipts = 0;
    QSqlQuery money = shop->db.exec(QStringLiteral(
        "SELECT bianhao, kehu, yingshou, yishou, qiankuan, y1, y2 FROM xianjin WHERE zhaiyao = '发货'"));
    while (money.next()) {
        ++receipts;
        const QString number = money.value(0).toString();
        // The ASSERT stops the test before docs[number] could insert an empty Doc for an unknown
        // number.
        ASSERT_TRUE(docs.contains(number)) << number.toStdString();
        const Doc& d = docs[number];
        EXPECT_GE(d.lines, 1);
        EXPECT_LE(d.lines, 20);
        EXPECT_EQ(money.value(1).toString(), d.kehu) << number.toStdString();
        const Decimal receivable = Decimal::fromVariant(money.value(2));
        const Decimal received = Decimal::fromVariant(money.value(3));
        EXPECT_EQ(receivable, d.amount) << number.toStdString();
        // Owing must be receivable minus received: a receivable of 120 with 50 received must show
        // 70.
        EXPECT_EQ(Decimal::fromVariant(money.value(4)), receivable - received) << number.toStdString();
        EXPECT_TRUE(received >= Decimal() && received <= receivable) << number.toStdString();
        EXPECT_EQ(Decimal::fromVariant(money.value(6)), d.profit) << number.toStdString();
        EXPECT_TRUE(Decimal::fromVariant(money.value(5)).isZero());
    }
    // Each receipt matched a document above; equal counts also mean no document of lines is left
    // without a receipt row.
    EXPECT_EQ(receipts, docs.size());
}

TEST_F(SeedTest, PurchaseReturnsAreNegativeAndMarked)
{
    const Database& db = shop->db;
    // A line's quantity is negative exactly when its beizhu begins with the return prefix, and its
    // amount is negative exactly when its quantity is.
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM jinhuo WHERE (shuliang < 0) <> (beizhu LIKE '退货给%') "
                           "OR (jine < 0) <> (shuliang < 0)"), 0);
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM jinhuo j WHERE beizhu NOT LIKE '退货给%' AND NOT EXISTS "
                           "(SELECT 1 FROM gonghuodanwei g WHERE g.jianming = j.beizhu)"), 0);
    // Purchase document numbers run as their own sequence, separate from the bianhao table: the
    // largest equals the count of distinct numbers, formatted.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(b) FROM jinhuo")).toString(),
              formatDocNumber(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT b) FROM jinhuo")).toLongLong()));
}

// The supplier money rows a shop buying on credit has: one per document owing its lines'
// total, the payables list reading the same debts as the rows' sums, one supplier in credit,
// and the busiest supplier the one the generator names.
TEST_F(SeedTest, SupplierMoneyRowsMakeTheDebtsTheListShows)
{
    const Database& db = shop->db;
    // For each distinct (document, beizhu) pair there must be exactly one fukuan row with that
    // number, the summary matching whether it is a return, and yingfu within half a cent of the
    // document's line total.
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM (SELECT DISTINCT b, beizhu FROM jinhuo) j WHERE (SELECT COUNT(*) "
                           "FROM fukuan f WHERE f.bianhao = j.b AND f.zhaiyao = CASE WHEN j.beizhu LIKE '退货给%' "
                           "THEN '退货' ELSE '进货' END AND abs(f.yingfu - (SELECT SUM(jine) FROM jinhuo "
                           "WHERE b = j.b)) < 0.005) <> 1"),
              0);
    // AND binds tighter than OR, so the middle condition applies only to purchases. Returns carry
    // a negative yifu unless it is zero, purchases never pay more than owed, and the four payment
    // columns must sum to yifu.
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM fukuan WHERE (yifu < 0) <> (zhaiyao = '退货' AND yifu <> 0) "
                           "OR yifu > yingfu AND zhaiyao = '进货' "
                           "OR abs(xianjin + weixin + zhifubao + yinhangka - yifu) > 0.005"),
              0);

    Session admin;
    admin.CurrentUserKey = QStringLiteral("admin-key");
    // Setting both keys equal makes the session the admin's, and the date is the seeded range's
    // last day, so load() must not refuse.
    admin.AdminKey = admin.CurrentUserKey;
    admin.TodayText = SeedScale::tiny().lastDay.toString(QStringLiteral("yyyy-MM-dd"));
    const Payables::Listing listing = Payables(db, admin).load();
    ASSERT_FALSE(listing.refusal);
    QMap<QString, Decimal> sums;
    // HAVING drops suppliers whose balance is zero, so the equality below also requires the
    // listing to leave settled suppliers out.
    QSqlQuery q = db.exec(QStringLiteral("SELECT gonghuo, SUM(yingfu) - SUM(yifu) FROM fukuan GROUP BY gonghuo "
                                         "HAVING abs(SUM(yingfu) - SUM(yifu)) > 0.0000005"));
    while (q.next())
        sums[q.value(0).toString()] = Decimal::fromVariant(q.value(1)).rounded(2);
    QMap<QString, Decimal> listed;
    int credits = 0;
    for (const Payables::Owing& o : listing.suppliers) {
        listed[o.supplier] = o.total;
        // The bool adds 1 for each supplier whose total is negative.
        credits += o.total.isNegative();
    }
    EXPECT_EQ(listed, sums);
    EXPECT_EQ(credits, 1);
    EXPECT_TRUE(listed.value(shop->stats.creditSupplier).isNegative());

    // Ties on row count go to the first supplier by name, and this must be the supplier the
    // generator reported.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT gonghuo FROM fukuan GROUP BY gonghuo "
                                       "ORDER BY COUNT(*) DESC, gonghuo LIMIT 1")).toString(),
              shop->stats.busySupplier);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM fukuan WHERE gonghuo = ?"), {shop->stats.busySupplier})
                  .toInt(),
              shop->stats.busySupplierRows);
}

// Every document line moved its product's stock, in date order, after an opening row that
// makes each product's last balance its stock: the drift check finds nothing.
TEST_F(SeedTest, MovementsExplainEveryProductsStock)
{
    const Database& db = shop->db;
    const SeedScale s = SeedScale::tiny();
    // One opening movement per product plus one per sales line and one per purchase line.
    EXPECT_EQ(count(db, "kucunmingxi"), s.products + s.salesLines + s.purchaseLines);
    EXPECT_EQ(shop->stats.movements, count(db, "kucunmingxi"));
    EXPECT_TRUE(StockCard(db).drift().isEmpty());
    // Per product in id order, the previous balance plus in minus out must give the balance: 10 +
    // 0 − 3 must be 7. COALESCE treats the opening row as starting from zero, and LAG on shijian
    // also rejects a date earlier than the one before.
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM (SELECT jiecun, ruku, chuku, shijian, "
                           "LAG(jiecun) OVER (PARTITION BY spid ORDER BY id) AS prev, "
                           "LAG(shijian) OVER (PARTITION BY spid ORDER BY id) AS before FROM kucunmingxi) t "
                           "WHERE abs(COALESCE(prev, 0) + ruku - chuku - jiecun) > 0.0000005 OR before > shijian"),
              0);
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM pinming p WHERE (SELECT COUNT(*) FROM kucunmingxi k "
                           "WHERE k.spid = p.id AND k.leixing = '期初') <> 1"),
              0);
    // A hundredth of the sales lines' worth of movements for one product, as the bench's
    // 10,000 on the full shop.
    ASSERT_FALSE(shop->stats.busyProductCode.isEmpty());
    // Integer division: 1,000,000 sales lines give the bench's 10,000 movements.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM kucunmingxi k JOIN pinming p ON p.id = k.spid "
                                       "WHERE p.bianma = ?"),
                        {shop->stats.busyProductCode})
                  .toInt(),
              s.salesLines / 100);
    EXPECT_EQ(shop->stats.busyMovements, s.salesLines / 100);
}

// A day of every kind of stock movement on a seeded shop, through the program's own
// services: afterwards every product's movements still explain its stock.
TEST(Seed, ADayOfEveryMovementLeavesNoProductDrifted)
{
    // A shop of its own, with another seed, so these writes never reach the suite's shared shop.
    SeededShop shop(SeedScale::tiny(11));
    ASSERT_TRUE(shop.ok) << shop.error.toStdString();
    const Database& db = shop.db;
    Session s;
    s.CurrentUser = QStringLiteral("admin");
    s.CurrentUserKey = s.AdminKey = QStringLiteral("admin88key");
    // Today lies after the seeded range, so every movement below is dated after the generated
    // ones.
    s.TodayText = QStringLiteral("2026-12-13");

    QSqlQuery q = db.exec(QStringLiteral("SELECT bianma, pinming FROM pinming ORDER BY id LIMIT 2"));
    QStringList codes, names;
    while (q.next()) {
        codes << q.value(0).toString();
        names << q.value(1).toString();
    }
    // Releases the open read before the services start writing to the database.
    q.finish();
    ASSERT_EQ(names.size(), 2);
    // The first four characters of a code name its level-1 and level-2 categories, so new products
    // join the first product's category.
    const QString category = codes[0].left(4);
    // A service reports a refusal as a number beginning "refused", so an empty result or that
    // prefix counts as failure.
    const auto ok = [](const QString& number) { return !number.isEmpty() && !number.startsWith(QStringLiteral("refused")); };

    const QString in1 = stockIn(db, s, {purchaseLine(names[0], QStringLiteral("10"), QStringLiteral("3"), category),
                                        purchaseLine(QStringLiteral("新到货"), QStringLiteral("6"), QStringLiteral("2"), category)});
    ASSERT_TRUE(ok(in1)) << in1.toStdString();
    const QString saleA = sell(db, s, {{names[0], QStringLiteral("2"), QStringLiteral("9")},
                                       {names[0], QStringLiteral("1"), QStringLiteral("9")},
                                       {QStringLiteral("新到货"), QStringLiteral("1"), QStringLiteral("5")}});
    const QString saleB = sell(db, s, {{names[1], QStringLiteral("1"), QStringLiteral("7")}});
    ASSERT_TRUE(ok(saleA) && ok(saleB)) << saleA.toStdString() << saleB.toStdString();

    SalesReturn ret(db, s);
    ASSERT_FALSE(ret.addLine({QStringLiteral("张三"), QStringLiteral("admin"), codes[0], names[0], QStringLiteral("个"),
                              QStringLiteral("1"), QStringLiteral("9"), SalesDraft::amountText(QStringLiteral("1"), QStringLiteral("9")),
                              saleA, QStringLiteral("2026-12-13")})
                     .refusal);
    ASSERT_FALSE(ret.commit({QString(), QStringLiteral("2026-12-13")}).refusal);

    const Corrections corrections(db, s);
    // Voids the second sale, the second stock-in and the write-off all run against earlier
    // documents, so each must reverse or add movements that keep every balance chain whole.
    ASSERT_TRUE(corrections.voidSale(saleB, QStringLiteral("开错了")).done);
    const QString in2 = stockIn(db, s, {purchaseLine(names[1], QStringLiteral("4"), QStringLiteral("3"), category)});
    ASSERT_TRUE(ok(in2));
    ASSERT_TRUE(corrections.voidPurchase(in2, QStringLiteral("重复录入")).done);
    ASSERT_TRUE(corrections.writeOff({saleA, codes[0], names[0], QStringLiteral("送客户"), true}).done);

    PurchaseDocument back(db);
    back.switchTo(PurchaseDocument::Mode::Return);
    ReturnToSupplier toSupplier(db, s, back);
    ASSERT_TRUE(toSupplier.addLine(purchaseLine(names[0], QStringLiteral("1"), QStringLiteral("3"), category)).done);
    ASSERT_TRUE(toSupplier.commit().done);

    const ActionResult adjusted = StockAdjustment(db, s).save(
        {{names[1], QStringLiteral("-1"), QStringLiteral("损坏"), QString()}});
    ASSERT_TRUE(adjusted.done) << adjusted.notice.text.toStdString();

    const StockCount counts(db, s);
    CountScope scope;
    scope.kind = CountScope::Kind::Products;
    scope.products = {codes[0], codes[1]};
    const ActionResult started = counts.start(scope, false);
    ASSERT_TRUE(started.done) << started.notice.text.toStdString();
    ASSERT_TRUE(counts.enter(started.value, codes[0], QStringLiteral("5"), StockCount::Entry::Replace).done);
    // Sold while the count is open, and left uncounted: counted as zero at posting.
    ASSERT_TRUE(ok(sell(db, s, {{names[1], QStringLiteral("1"), QStringLiteral("7")}})));
    // The second product, left uncounted, is set to zero at posting; the first is set to the 5
    // entered.
    const ActionResult posted = counts.post(started.value, StockCount::Uncounted::AsZero);
    ASSERT_TRUE(posted.done) << posted.notice.text.toStdString();

    const ProductMaintenance maintenance(db, s);
    // Moves the product to a new code in the same category; recoded.value carries the new code,
    // which the stock check below looks up.
    const ActionResult recoded = maintenance.recode(codes[0], category.left(2), category.mid(2, 2));
    ASSERT_TRUE(recoded.done) << recoded.notice.text.toStdString();
    ASSERT_TRUE(maintenance.deleteNamed(QStringLiteral("新到货")).done);

    EXPECT_TRUE(StockCard(db).drift().isEmpty());
    EXPECT_EQ(breaking(db, "SELECT COUNT(*) FROM (SELECT jiecun, ruku, chuku, "
                           "LAG(jiecun) OVER (PARTITION BY spid ORDER BY id) AS prev FROM kucunmingxi) t "
                           "WHERE abs(COALESCE(prev, 0) + ruku - chuku - jiecun) > 0.0000005"),
              0);
    // The counted quantity must survive the recode under the new code.
    EXPECT_EQ(Decimal::fromVariant(db.scalar(QStringLiteral("SELECT shuliang FROM pinming WHERE bianma = ?"), {recoded.value})),
              Decimal::fromInt(5));
    EXPECT_EQ(Decimal::fromVariant(db.scalar(QStringLiteral("SELECT shuliang FROM pinming WHERE bianma = ?"), {codes[1]})),
              Decimal());
}

TEST(Seed, SameSeedSameRowsOtherSeedOtherRows)
{
    SeededShop again(SeedScale::tiny());
    SeededShop other(SeedScale::tiny(7));
    // Built after another seed's shop, so equality shows the output depends on the seed alone, not
    // on earlier runs in the process.
    SeededShop first(SeedScale::tiny());
    ASSERT_TRUE(again.ok && other.ok && first.ok);
    EXPECT_EQ(fingerprint(again.db), fingerprint(first.db));
    EXPECT_NE(fingerprint(other.db), fingerprint(first.db));
}

TEST(Seed, CacheIsReusedOnlyWhenComplete)
{
    QTemporaryDir root;
    SeedScale scale = SeedScale::tiny();
    scale.salesLines = 100;
    QString error;
    bool generated = false;
    // cachedShop reports through generated whether it built the shop or reused a folder under
    // root.
    const QString home = cachedShop(scale, &error, root.path(), &generated);
    ASSERT_FALSE(home.isEmpty()) << error.toStdString();
    EXPECT_TRUE(generated);
    EXPECT_EQ(cachedShop(scale, &error, root.path(), &generated), home);
    EXPECT_FALSE(generated);

    // A build that never finished is thrown away and made again.
    ASSERT_TRUE(QFile::remove(home + QStringLiteral("/complete")));
    // Without the complete marker the folder counts as an unfinished build and is made again at
    // the same path.
    EXPECT_EQ(cachedShop(scale, &error, root.path(), &generated), home);
    EXPECT_TRUE(generated);

    SeedScale bigger = scale;
    bigger.salesLines = 200;
    // A different scale must get a folder of its own, never the smaller shop's.
    EXPECT_NE(cachedShop(bigger, &error, root.path(), &generated), home);
    EXPECT_TRUE(generated);

    // A clone is a registered shop of its own with the same rows.
    QTemporaryDir copyDir;
    ASSERT_TRUE(cloneShop(home, copyDir.path(), &error)) << error.toStdString();
    DataFolder copy(copyDir.path());
    Database db;
    ASSERT_TRUE(copy.openDatabase(db, &error)) << error.toStdString();
    // The clone must open by itself and hold the 100 sales lines the scale asked for.
    EXPECT_EQ(count(db, "songhuodan"), 100);
}

} // namespace
