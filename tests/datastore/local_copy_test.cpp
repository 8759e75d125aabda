// The till's own copy of what it sells with: filled from a server shop on the run's own
// PostgreSQL (TANDREL_TEST_PG), refreshed whole or in part, never touching the sales made
// offline.
#include "datastore/LocalCopy.h"
#include "datastore/Schema.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"

#include "OwnCluster.h"
#include "Packs.h"
#include "PgTestFolder.h"
#include "WaitFor.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Rows as text, numbers in one spelling whichever engine stored them.
QList<QStringList> rows(const Database& db, const QString& sql)
{
    // Builds each row as a list of texts so that rows from the server and from the copy can be
    // compared with plain equality, whichever engine produced them.
    QList<QStringList> out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Every cell is tried as a decimal. Text that does not parse keeps its own spelling,
            // so names, codes and barcodes pass through unchanged.
            const auto number = Decimal::parse(v.toString());
            // The null test comes before the number test, so a null cell always reads NULL,
            // whatever parse made of its text.
            row << (v.isNull() ? QStringLiteral("NULL") : number ? number->toString() : v.toString());
        }
        out << row;
    }
    return out;
}

// Inserts a product with unit 个, purchase price 1 and amount 0; only the code, name, stock, sale
// price and barcode vary between calls.
void addProduct(const Database& db, const QString& code, const QString& name, const QString& price,
                const QString& stock, const QString& barcode = {})
{
    // An empty barcode is bound as a null of string type rather than as empty text, so tiaoma is
    // NULL for products without one. The later checks expect exactly that NULL.
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, tiaoma) "
            "VALUES (?, ?, '个', ?, 1, 0, ?, ?)",
            {code, name, stock, price, barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(barcode)})
        .finish();
}

// Wraps kinds and product codes into one change notice. The cases below rely on a notice without
// codes refreshing the whole of each kind it names.
ShopChange told(ShopChange::Kinds kinds, const QStringList& codes = {})
{
    ShopChange change;
    change.add(kinds, codes);
    return change;
}

// Both reads order by id and include it, so the comparisons also check that the copy keeps the
// server's ids rather than numbering rows anew.
const QString kProducts = QStringLiteral("SELECT id, bianma, pinming, shuliang, xiaoshoujia, tiaoma FROM pinming ORDER BY id");
const QString kPacks = QStringLiteral("SELECT id, spid, mingcheng, huansuan, tiaoma FROM baozhuang ORDER BY id");

// A database of each test's own: ctest runs them side by side.
QString ownDatabase()
{
    // For example, the test AFullRefreshCopiesWhatTheDeskReadsWithTheServersIds gets the database
    // copy_afullrefreshcopieswhatthedeskreadswithth.
    const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    return QStringLiteral("copy_") + test.left(40).toLower();
}

// A server shop with a few of everything the desk reads, and an empty copy file beside it.
struct CopyFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so copy is closed before dir deletes the file it
    // uses.
    PgTestFolder server{ownDatabase()};
    Database shop;
    QTemporaryDir dir;
    QString file;
    Database copy;

    void SetUp() override
    {
        NEED_PG_DATABASE(server);
        QString msg;
        ASSERT_TRUE(server.open(shop, &msg)) << msg.toStdString();
        // Only a path at this point; LocalCopy::open at the end of SetUp creates the empty copy
        // there.
        file = dir.filePath("till-copy.db");
        // Ids with gaps, as a shop that deleted products has them.
        addProduct(shop, "10010001", "铅笔", "1.5", "100", "6901234567890");
        addProduct(shop, "10010002", "橡皮", "0.1", "7");
        // Deleting the second product leaves a gap in the server's ids, so a copy that renumbered
        // its rows would fail the id comparisons.
        shop.exec("DELETE FROM pinming WHERE bianma = ?", {"10010002"}).finish();
        // Negative stock and the three-decimal price of the next product must both arrive in the
        // copy unchanged.
        addProduct(shop, "10010003", "尺子", "3", "-2");
        addProduct(shop, "10010004", "本子", "12.345", "50", "6900000000004");
        addProduct(shop, "10010005", "胶水", "4", "9", "6900000000005");
        // The 盒 barcode is scanned in a later test. 包 starts without a barcode. 袋's barcode is
        // cleared in another test and then given to 包.
        addPack(shop, "10010001", "盒", "12", "6901234567906");
        addPack(shop, "10010004", "包", "5");
        addPack(shop, "10010005", "袋", "20", "6900000000055");
        shop.exec("INSERT INTO kehu(kehu, dianhua, dizhi) VALUES (?, ?, ?)", {"甲公司", "010-1234", "北京"}).finish();
        shop.exec("INSERT INTO yuangong(yuangong1) VALUES (?)", {"小王"}).finish();
        shop.exec("INSERT INTO fahuoren(fahuoren) VALUES (?)", {"老李"}).finish();
        shop.exec("INSERT INTO danwei(danwei) VALUES (?)", {"个"}).finish();
        shop.exec("INSERT INTO guanjian(guanjian) VALUES (?)", {"文具"}).finish();
        // The statement has no WHERE clause, so every row of A takes the shop's name, address and
        // phone.
        shop.exec("UPDATE A SET A1 = ?, dizhi = ?, dianhua = ?", {"星光文具店", "人民路1号", "555-0101"}).finish();
        // A sales document on the server; the full refresh must leave it there, and the copy's
        // songhuodan stays empty.
        shop.exec("INSERT INTO songhuodan(kehu, bianma, bianhao, jine) VALUES ('甲公司', '10010001', '000001', 3)").finish();
        ASSERT_TRUE(LocalCopy::open(copy, file, &msg)) << msg.toStdString();
    }
};

TEST(LocalCopyFile, ANewCopyHasTheShopsTablesAndNothingElseAndAnOlderOneIsUpgraded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("till-copy.db");
    Database copy;
    QString error;
    ASSERT_TRUE(LocalCopy::open(copy, file, &error)) << error.toStdString();
    EXPECT_EQ(Schema::storedVersion(copy), Schema::latestVersion());
    // The copy runs in WAL mode with synchronous FULL, the same sync level the shop file expects.
    EXPECT_EQ(copy.scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(copy.scalar("PRAGMA synchronous").toInt(), 2);
    // No account or category of a new shop: everything comes from the server.
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM yonghu").toInt(), 0);
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM spfl").toInt(), 0);
    EXPECT_FALSE(LocalCopy::filled(copy));
    // Neither group nor others may read the file; it receives the yonghu rows, passwords included.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A copy made by an earlier version is brought up to date, its rows kept.
    copy.exec("INSERT INTO songhuodan(bianhao) VALUES ('L3-000001')").finish();
    // Dropping two tables and storing 23 as the version makes the reopen run the upgrades after
    // 23. The sale row inserted just before must survive them.
    copy.exec("DROP TABLE danjubiaoshi").finish();
    copy.exec("DROP TABLE zhongduan").finish();
    copy.exec("UPDATE shop_meta SET v = '23' WHERE k = 'schema_version'").finish();
    copy.close();
    ASSERT_TRUE(LocalCopy::open(copy, file, &error)) << error.toStdString();
    EXPECT_EQ(Schema::storedVersion(copy), Schema::latestVersion());
    EXPECT_TRUE(copy.tableExists("danjubiaoshi"));
    EXPECT_EQ(copy.scalar("SELECT bianhao FROM songhuodan").toString(), "L3-000001");
}

TEST(LocalCopyFile, AFileThatIsNotAShopCopyIsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.db");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8 KiB of x bytes, which SQLite cannot open as a database.
        f.write(QByteArray(8192, 'x'));
    }
    const QString foreign = dir.filePath("foreign.db");
    {
        // A valid SQLite file with an unrelated table, made with plain settings rather than
        // through LocalCopy.
        Database other;
        ConnectionSettings plain;
        plain.database = foreign;
        ASSERT_TRUE(other.open(plain, nullptr));
        other.exec("CREATE TABLE notes (t TEXT)").finish();
        other.exec("INSERT INTO notes VALUES ('keep me')").finish();
    }
    // A shop copy with a page torn out: it may still hold unsent sales.
    const QString torn = dir.filePath("torn.db");
    {
        Database made;
        ASSERT_TRUE(LocalCopy::open(made, torn, nullptr));
        // The filler spreads the file over many pages. The TRUNCATE checkpoint moves everything
        // out of the WAL into the main file, so the damage below lands on real data.
        made.exec("CREATE TABLE filler (t TEXT)").finish();
        for (int i = 0; i < 200; ++i)
            made.exec("INSERT INTO filler VALUES (?)", {QString(200, QChar('a' + i % 26))}).finish();
        made.exec("PRAGMA wal_checkpoint(TRUNCATE)").finish();
    }
    {
        QFile f(torn);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        // Three 4 KiB runs of 0xff written from the middle of the file.
        f.write(QByteArray(4096 * 3, '\xff'));
    }
    // For each file, open must fail, name the file in its error and leave the connection closed.
    // The file's bytes must also be identical afterwards: nothing is recreated or rewritten in its
    // place.
    for (const QString& file : {garbage, foreign, torn}) {
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        Database copy;
        QString error;
        EXPECT_FALSE(LocalCopy::open(copy, file, &error)) << file.toStdString();
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        EXPECT_FALSE(copy.isOpen());
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes) << file.toStdString();
    }
}

TEST_F(CopyFixture, AFullRefreshCopiesWhatTheDeskReadsWithTheServersIds)
{
    LocalCopy::refreshAll(shop, copy);
    EXPECT_TRUE(LocalCopy::filled(copy));
    // Every table the desk reads is compared row for row with the server. Where ids are selected,
    // they must match too.
    for (const char* sql : {"SELECT id, bianma, pinming, shuliang, xiaoshoujia, tiaoma FROM pinming ORDER BY id",
                            "SELECT id, spid, mingcheng, huansuan, tiaoma FROM baozhuang ORDER BY id",
                            "SELECT id, kehu, dianhua, dizhi FROM kehu ORDER BY id",
                            "SELECT yuangong1 FROM yuangong ORDER BY id", "SELECT fahuoren FROM fahuoren ORDER BY id",
                            "SELECT name, mima, yuangong, beiyong FROM yonghu ORDER BY id",
                            "SELECT A1, A2, A3, dizhi, dianhua FROM A ORDER BY id",
                            "SELECT geshi, leixing, kehu, kucun1, qianzhui FROM geshi ORDER BY id",
                            "SELECT shouhao, shangpinfenlei FROM spfl ORDER BY id",
                            "SELECT yijihao, erjifenlei FROM spfl2 ORDER BY id", "SELECT danwei FROM danwei ORDER BY id",
                            "SELECT guanjian FROM guanjian ORDER BY id"})
        EXPECT_EQ(rows(copy, sql), rows(shop, sql)) << sql;
    // Four products: the one deleted on the server is not copied.
    EXPECT_EQ(rows(copy, kProducts).size(), 4);
    EXPECT_EQ(copy.scalar("SELECT v FROM shop_meta WHERE k = 'initial_mima'"),
              shop.scalar("SELECT v FROM shop_meta WHERE k = 'initial_mima'"));
    // Documents stay on the server.
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 0);

    // The desk's own look-ups find the same products and packs on the copy.
    const auto byPack = PackUnits(copy).byScan("6901234567906");
    ASSERT_TRUE(byPack);
    EXPECT_EQ(byPack->product.code, "10010001");
    EXPECT_EQ(byPack->unit.name, "盒");
    const auto byCode = ProductCatalog(copy).byScan("10010004");
    ASSERT_TRUE(byCode);
    // Compared as decimals, so the third decimal place of 12.345 must survive the trip.
    EXPECT_EQ(byCode->salePrice, *Decimal::parse(u"12.345"));
    EXPECT_EQ(PackUnits(copy).of(byCode->id).size(), 1);
}

TEST_F(CopyFixture, ARefreshLeavesTheSalesMadeOfflineAndTheirNumbering)
{
    LocalCopy::refreshAll(shop, copy);
    // What the till wrote while the server was away.
    copy.exec("INSERT INTO shop_meta(k, v) VALUES ('till_number', '3')").finish();
    // A table the schema does not know; a refresh must leave it as well.
    copy.exec("CREATE TABLE lixianxiaoshou (id INTEGER PRIMARY KEY, biaoshi TEXT, zhuangtai TEXT)").finish();
    copy.exec("INSERT INTO lixianxiaoshou(biaoshi, zhuangtai) VALUES ('u-1', 'unsent')").finish();
    copy.exec("INSERT INTO songhuodan(kehu, bianma, bianhao, jine) VALUES ('甲公司', '10010001', 'L3-000001', 3)").finish();
    copy.exec("INSERT INTO songhuodantmp(kehu, bianma, jine) VALUES ('甲公司', '10010003', 6)").finish();
    copy.exec("INSERT INTO xianjin(bianhao, kehu, yingshou, yishou, qiankuan) VALUES ('L3-000001', '甲公司', 3, 0, 3)")
        .finish();
    copy.exec("INSERT INTO bianhao(bianhao) VALUES ('L3-000001')").finish();
    copy.exec("INSERT INTO danhaoxulie(mingcheng, n) VALUES ('L3-', 1)").finish();
    copy.exec("INSERT INTO kucunmingxi(spid, bianma, bianhao, chuku) VALUES (1, '10010001', 'L3-000001', 2)").finish();
    copy.exec("INSERT INTO caozuojilu(shijian, dongzuo, bianhao) VALUES ('2026-12-14', '销售', 'L3-000001')").finish();
    const QStringList kept = {"songhuodan", "songhuodantmp", "songhuodantmp1", "xianjin", "bianhao", "danhaoxulie",
                              "kucunmingxi", "qiankuan", "caozuojilu", "lixianxiaoshou"};
    // Captures every kept table whole, plus the two meta keys, so that any change a refresh makes
    // to them shows up as a difference.
    const auto snapshot = [&] {
        QList<QList<QStringList>> all;
        for (const QString& t : kept)
            all << rows(copy, QStringLiteral("SELECT * FROM %1").arg(t));
        all << rows(copy, "SELECT k, v FROM shop_meta WHERE k IN ('schema_version', 'till_number') ORDER BY k");
        return all;
    };
    const auto before = snapshot();
    // No one wrote qiankuan directly; its row comes from the xianjin insert through a trigger.
    // This proves the snapshot covers rows that triggers add.
    ASSERT_EQ(before[kept.indexOf("qiankuan")].size(), 1); // kept by the money row's trigger

    shop.exec("INSERT INTO shop_meta(k, v) VALUES ('till_number', '9')").finish();
    // A full refresh, a refresh of everything and a refresh of named products all run, and none of
    // them may touch the offline sales.
    LocalCopy::refreshAll(shop, copy);
    LocalCopy::refresh(shop, copy, told(ShopChange::Everything));
    LocalCopy::refresh(shop, copy, told(ShopChange::Products | ShopChange::Stock, {"10010001"}));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CopyFixture, AChangeNamingProductsRecopiesThoseAlone)
{
    LocalCopy::refreshAll(shop, copy);
    const QString wasOther = copy.scalar("SELECT pinming FROM pinming WHERE bianma = '10010005'").toString();
    // On the server: one renamed, one restocked that took over an unnamed product's barcode,
    // one deleted; packs changed; the unnamed one renamed too.
    shop.exec("UPDATE pinming SET pinming = '红铅笔', tiaoma = NULL WHERE bianma = '10010001'").finish();
    shop.exec("UPDATE pinming SET pinming = '白胶水', tiaoma = NULL WHERE bianma = '10010005'").finish();
    shop.exec("UPDATE pinming SET shuliang = 80, tiaoma = '6900000000005' WHERE bianma = '10010004'").finish();
    shop.exec("UPDATE baozhuang SET tiaoma = NULL WHERE mingcheng = '袋'").finish();
    shop.exec("UPDATE baozhuang SET huansuan = 10, tiaoma = '6900000000055' WHERE mingcheng = '包'").finish();
    shop.exec("DELETE FROM baozhuang WHERE mingcheng = '盒'").finish();
    shop.exec("DELETE FROM pinming WHERE bianma = '10010003'").finish();

    // Naming 10010001 also brings its pack deletion. 10010004 brings its new stock, the barcode
    // taken from 10010005, and 包's new factor and barcode.
    LocalCopy::refresh(shop, copy, told(ShopChange::Stock, {"10010004", "10010001"}));
    // A code missing on the server removes that product from the copy.
    LocalCopy::refresh(shop, copy, told(ShopChange::Products, {"10010003"}));
    const QString named = "SELECT id, bianma, pinming, shuliang, tiaoma FROM pinming WHERE bianma <> '10010005' ORDER BY id";
    EXPECT_EQ(rows(copy, named), rows(shop, named));
    // All packs match, 袋's included: when 包 took 袋's barcode in the copy, that barcode left 袋.
    EXPECT_EQ(rows(copy, kPacks), rows(shop, kPacks));
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM pinming WHERE bianma = '10010003'").toInt(), 0);
    // The unnamed product waits for its own notice; only the barcodes it lost have left it.
    EXPECT_EQ(copy.scalar("SELECT pinming FROM pinming WHERE bianma = '10010005'").toString(), wasOther);
    // Recopying 10010004 with 6900000000005 took that barcode off 10010005 in the copy, even
    // though 10010005 itself was not recopied.
    EXPECT_TRUE(copy.scalar("SELECT tiaoma FROM pinming WHERE bianma = '10010005'").isNull());

    // Recoded: the old code and the new one are told together.
    shop.exec("UPDATE pinming SET bianma = '10019999' WHERE bianma = '10010004'").finish();
    // The old code removes the row stored under it, and the new code brings the product back under
    // its new code.
    LocalCopy::refresh(shop, copy, told(ShopChange::Products, {"10010004", "10019999"}));
    LocalCopy::refresh(shop, copy, told(ShopChange::Products, {"10010005"}));
    EXPECT_EQ(rows(copy, kProducts), rows(shop, kProducts));
    EXPECT_EQ(rows(copy, kPacks), rows(shop, kPacks));
}

TEST_F(CopyFixture, EachKindOfChangeReplacesItsTablesWithoutDuplicates)
{
    LocalCopy::refreshAll(shop, copy);
    struct Case
    {
        ShopChange::Kinds kind;
        const char* edit;
        QString read;
    };
    const Case cases[] = {
        {ShopChange::Customers, "INSERT INTO kehu(kehu) VALUES ('乙商店')", "SELECT id, kehu FROM kehu ORDER BY id"},
        {ShopChange::Staff, "DELETE FROM fahuoren", "SELECT fahuoren FROM fahuoren ORDER BY id"},
        {ShopChange::Staff, "UPDATE yonghu SET mima = '88new'", "SELECT name, mima FROM yonghu ORDER BY id"},
        {ShopChange::Settings, "UPDATE A SET A1 = '新店名'", "SELECT A1 FROM A ORDER BY id"},
        {ShopChange::Settings, "UPDATE geshi SET kehu = '甲公司'", "SELECT kehu FROM geshi ORDER BY id"},
        {ShopChange::Categories, "INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('11', '11、纸品')",
         "SELECT shouhao, shangpinfenlei FROM spfl ORDER BY id"},
        {ShopChange::Keywords, "INSERT INTO danwei(danwei) VALUES ('箱')", "SELECT danwei FROM danwei ORDER BY id"},
        {ShopChange::Products, "UPDATE pinming SET xiaoshoujia = 2", kProducts},
    };
    for (const Case& c : cases) {
        shop.exec(QString::fromUtf8(c.edit)).finish();
        const QString& read = c.read;
        // The edit must first make the copy differ from the server; otherwise the equality after
        // the refresh would prove nothing.
        EXPECT_NE(rows(copy, read), rows(shop, read)) << c.edit;
        // No codes: the kind is refreshed across its whole tables.
        LocalCopy::refresh(shop, copy, told(c.kind));
        EXPECT_EQ(rows(copy, read), rows(shop, read)) << c.edit;
    }
    // A second full refresh after all that holds each row once.
    shop.exec("INSERT INTO kehu(kehu) VALUES ('丙')").finish();
    LocalCopy::refreshAll(shop, copy);
    for (const char* table : {"pinming", "baozhuang", "kehu", "yonghu", "A", "geshi", "spfl", "danwei"}) {
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        EXPECT_EQ(copy.scalar(count).toInt(), shop.scalar(count).toInt()) << table;
    }
}

struct Heard
{
    QList<std::pair<bool, QString>> reports;
    void listen(LocalCopyKeeper& keeper)
    {
        // The keeper is the connection's context, so the connection ends when the keeper is
        // destroyed. Reports keep the order in which they arrive.
        QObject::connect(&keeper, &LocalCopyKeeper::refreshed, &keeper,
                         [this](bool ok, const QString& error) { reports.append({ok, error}); });
    }
};

TEST_F(CopyFixture, TheKeeperRefreshesInTheBackgroundAndHoldsStillWhilePaused)
{
    // The fixture's own connection is closed while the keeper fills the file by its path; the file
    // is reopened at the checks below.
    copy.close();
    const QString connections = "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()";
    // The number of server connections before the keeper exists, to count what the keeper adds.
    const int before = shop.scalar(connections).toInt();
    Heard heard;
    LocalCopyKeeper keeper(shop.settings(), file);
    heard.listen(keeper);
    keeper.follow(told(ShopChange::Customers)); // a copy never filled is filled whole
    ASSERT_TRUE(waitFor([&] { return !heard.reports.isEmpty(); }, 15000));
    ASSERT_TRUE(heard.reports.last().first) << heard.reports.last().second.toStdString();
    // One connection of its own, which listens to no till.
    EXPECT_EQ(shop.scalar(connections).toInt(), before + 1);
    ASSERT_TRUE(LocalCopy::open(copy, file, nullptr));
    EXPECT_TRUE(LocalCopy::filled(copy));
    EXPECT_EQ(rows(copy, kProducts), rows(shop, kProducts));

    // Changes told while it works are gathered and done in one go after.
    shop.exec("UPDATE pinming SET shuliang = 1 WHERE bianma = '10010001'").finish();
    shop.exec("UPDATE pinming SET shuliang = 2 WHERE bianma = '10010003'").finish();
    shop.exec("INSERT INTO kehu(kehu) VALUES ('乙商店')").finish();
    heard.reports.clear();
    {
        // Another connection writing to the copy holds the first refresh up.
        WriteTransaction busy(copy);
        keeper.follow(told(ShopChange::Stock, {"10010001"}));
        waitFor([] { return false; }, 300);
        keeper.follow(told(ShopChange::Stock, {"10010003"}));
        keeper.follow(told(ShopChange::Customers));
        waitFor([] { return false; }, 300);
    }
    // Exactly two reports: the refresh that was held up, then a single refresh for the two notices
    // gathered meanwhile. The extra wait afterwards checks that no third report follows.
    ASSERT_TRUE(waitFor([&] { return heard.reports.size() == 2; }, 15000));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(heard.reports.size(), 2);
    EXPECT_TRUE(heard.reports[0].first && heard.reports[1].first);
    EXPECT_EQ(rows(copy, kProducts), rows(shop, kProducts));
    // 甲公司 from the fixture and 乙商店 added above.
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM kehu").toInt(), 2);

    // Paused, it follows nothing; resumed, it catches up whole.
    heard.reports.clear();
    // While paused, both the notice and the explicit full refresh are held back, and no report
    // comes.
    keeper.pause(true);
    shop.exec("UPDATE pinming SET pinming = '蓝铅笔' WHERE bianma = '10010001'").finish();
    keeper.follow(told(ShopChange::Products, {"10010001"}));
    keeper.refreshAll();
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(heard.reports.isEmpty());
    EXPECT_EQ(copy.scalar("SELECT pinming FROM pinming WHERE bianma = '10010001'").toString(), "铅笔");
    // Resuming runs a whole catch-up, which brings the rename made while paused.
    keeper.pause(false);
    ASSERT_TRUE(waitFor([&] { return !heard.reports.isEmpty(); }, 15000));
    EXPECT_TRUE(heard.reports.last().first);
    EXPECT_EQ(copy.scalar("SELECT pinming FROM pinming WHERE bianma = '10010001'").toString(), "蓝铅笔");
}

TEST(LocalCopyKeeper, AServerThatIsAwayIsReportedAndTheCopyStaysAsItWas)
{
    // A port nothing listens on.
    QTcpServer probe;
    // The server listens on a free local port, which is kept and then closed, so the keeper's
    // connection is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    ConnectionSettings away;
    away.driver = "QPSQL";
    away.database = "shop";
    away.host = "127.0.0.1";
    away.port = probe.serverPort();
    away.user = "nobody";
    away.password = "pw";
    probe.close();
    QTemporaryDir dir;
    const QString file = dir.filePath("till-copy.db");
    Heard heard;
    {
        LocalCopyKeeper keeper(away, file);
        heard.listen(keeper);
        keeper.refreshAll();
        ASSERT_TRUE(waitFor([&] { return !heard.reports.isEmpty(); }, 15000));
        EXPECT_FALSE(heard.reports.last().first);
        EXPECT_FALSE(heard.reports.last().second.isEmpty());
        // It goes on answering: the next attempt fails the same way, and the keeper ends cleanly.
        keeper.follow(told(ShopChange::Customers));
        // The second failure is awaited with waitFor's default timeout.
        ASSERT_TRUE(waitFor([&] { return heard.reports.size() == 2; }));
        EXPECT_FALSE(heard.reports.last().first);
    }
    Database copy;
    ASSERT_TRUE(LocalCopy::open(copy, file, nullptr));
    // The failed attempts left the file openable and still unfilled.
    EXPECT_FALSE(LocalCopy::filled(copy));
}

TEST(LocalCopyKeeper, AServerThatFreezesIsReportedAndTheKeeperEndsCleanly)
{
    // A cluster of the test's own, so stopping its processes freezes no other test's server.
    OwnCluster cluster;
    SKIP_WITHOUT_PG(cluster);
    PgTestFolder server(QStringLiteral("frozencopy"), cluster.server);
    NEED_PG_DATABASE(server);
    Database shop;
    QString msg;
    ASSERT_TRUE(server.open(shop, &msg)) << msg.toStdString();
    addProduct(shop, "10010001", "铅笔", "1.5", "100");
    QTemporaryDir dir;
    const QString file = dir.filePath("till-copy.db");
    Heard heard;
    {
        LocalCopyKeeper keeper(shop.settings(), file);
        heard.listen(keeper);
        keeper.refreshAll();
        ASSERT_TRUE(waitFor([&] { return !heard.reports.isEmpty(); }, 15000));
        ASSERT_TRUE(heard.reports.last().first) << heard.reports.last().second.toStdString();

        ASSERT_TRUE(cluster.signalAll(SIGSTOP));
        // The destructor sends SIGCONT on every way out of this block, failed assertions included.
        // Thaw is declared after the keeper, so it is destroyed first and the server resumes
        // before the keeper ends.
        struct Thaw
        {
            OwnCluster& cluster;
            ~Thaw() { cluster.signalAll(SIGCONT); }
        } thaw{cluster};
        keeper.follow(told(ShopChange::Products));
        // While it waits for the server the copy is free: the desk could sell from it.
        waitFor([] { return false; }, 1000);
        {
            Database desk;
            ASSERT_TRUE(LocalCopy::open(desk, file, nullptr));
            // With no busy timeout, starting a write fails at once if the keeper held the write
            // lock while waiting for the frozen server.
            desk.exec("PRAGMA busy_timeout = 0").finish();
            EXPECT_NO_THROW(WriteTransaction{desk});
        }
        // The frozen refresh must end on its own and report a failure.
        ASSERT_TRUE(waitFor([&] { return heard.reports.size() == 2; }, 30000));
        EXPECT_FALSE(heard.reports.last().first);
    }
    Database copy;
    ASSERT_TRUE(LocalCopy::open(copy, file, nullptr));
    // The product from the first, successful refresh is still in the copy.
    EXPECT_EQ(copy.scalar("SELECT pinming FROM pinming").toString(), "铅笔");
}

} // namespace
