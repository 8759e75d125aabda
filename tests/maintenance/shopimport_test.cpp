// Moving an embedded shop onto a server database. Runs against a real PostgreSQL server
// when TANDREL_TEST_PG names one (see PgTestFolder); skips otherwise.
#include "DeskLines.h"
#include "PgTestFolder.h"
#include "TempShop.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "datastore/DocumentNumbers.h"
#include "datastore/StockJournal.h"
#include "common/Decimal.h"
#include "maintenance/ShopImport.h"
#include "masterdata/PackUnits.h"
#include "purchasing/SupplierAccount.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "users/LoginService.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Sells on credit to 张三 through the desk: a document, its number, a stock move and a debt.
QString sellOnCredit(const Database& db, Session& session, const QString& quantity, const QString& price)
{
    SalesDraft desk(db, session);
    SalesDraft::LineInput line = deskLine(QStringLiteral("扳手"), quantity, price);
    line.documentNumber = DeskOpening::open(db, session, QDate(2026, 12, 13)).documentNumber;
    const auto added = desk.addLine(line);
    if (added.refusal)
        return QStringLiteral("refused: ") + added.refusal->text;
    SalesCommit::Input in{QStringLiteral("张三"), QStringLiteral("admin"), {}, QStringLiteral("2026-12-13"),
                          desk.runningTotal().toFixed(2), QStringLiteral("0"), QStringLiteral("0"),
                          desk.runningProfit().toFixed(2)};
    const auto sold = SalesCommit(db, session).commit(in);
    return sold.refusal ? QStringLiteral("refused: ") + sold.refusal->text : sold.number;
}

// A small shop with what a server must take exactly as it is: NULLs beside blank texts, a
// blank typed into an amount column, 0.005 and 12345678.90.
void fillSmallShop(TempShop& shop)
{
    const Database& db = shop.db;
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by1, by2, by5) "
            "VALUES ('01010001', '扳手', '个', 100, 8, 800, 12.5, NULL, '', 0.005)")
        .finish();
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, shangxian) "
            "VALUES ('01010002', '大机床', '台', 1, 12345678.90, 12345678.90, '', ' ')")
        .finish();
    db.exec("INSERT INTO kehu(kehu, dianhua, dizhi, shuoming) VALUES ('张三', '', NULL, 'O''Neil \"老\" 客户')").finish();
    db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b) "
            "VALUES ('01010001', '扳手', '个', 3, 0.005, 0.015, '甲公司', '2026-12-01', '1')")
        .finish();
}

struct Shop
{
    TempShop shop;
    QString file;
    explicit Shop(const std::function<void(TempShop&)>& more = {})
    {
        shop.signInAdmin();
        fillSmallShop(shop);
        sold = sellOnCredit(shop.db, shop.session, "2", "12.5");
        if (more)
            more(shop);
        shop.db.close();
        file = shop.home() + "/shd.db";
    }
    QString sold;
};

QVariant one(const Database& db, const QString& sql)
{
    return db.scalar(sql);
}

const ShopImport::Line* lineOf(const ShopImport::Result& r, const QString& table, const QString& column)
{
    for (const ShopImport::Line& l : r.compared)
        if (l.table == table && l.column == column)
            return &l;
    return nullptr;
}

} // namespace

TEST(ShopImport, CopiesEveryRowAndTheProgramThenSellsOnIt)
{
    PgTestFolder server(QStringLiteral("import_copy"));
    NEED_PG_DATABASE(server);
    Shop source;
    ASSERT_EQ(source.sold, "000001");

    qint64 lastDone = -1, total = -1;
    QStringList tables;
    const ShopImport::Result r = ShopImport(server.path()).run(source.file, [&](const QString& t, qint64 done, qint64 all) {
        lastDone = done;
        total = all;
        if (!t.isEmpty() && !tables.contains(t))
            tables << t;
        return true;
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString() << "\n" << r.comparisonText().toStdString();
    // The old shop's folder is left as it was found: no side files of the reading.
    EXPECT_FALSE(QFileInfo::exists(source.file + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(source.file + "-shm"));
    EXPECT_EQ(lastDone, total);
    EXPECT_EQ(r.rows, total);
    EXPECT_TRUE(tables.contains("xianjin") && tables.contains("caozuojilu") && tables.contains("shop_meta"));
    for (const ShopImport::Line& l : r.compared)
        EXPECT_TRUE(l.equal) << l.table.toStdString() << " " << l.column.toStdString();
    const ShopImport::Line* amount = lineOf(r, "pinming", "jine");
    ASSERT_NE(amount, nullptr);
    // 800 less the two sold at cost 8, and 12345678.9.
    EXPECT_EQ(amount->target.toStdString(), "12346462.9");
    ASSERT_NE(lineOf(r, "qiankuan", QString::fromUtf8("欠款")), nullptr);
    EXPECT_EQ(lineOf(r, "qiankuan", QString::fromUtf8("欠款"))->target.toStdString(), "25");
    EXPECT_EQ(lineOf(r, "songhuodan", {})->target.toStdString(), "1");
    // What the embedded file counted as it went: the next number and the stock value.
    ASSERT_NE(lineOf(r, "bianhao", "next"), nullptr);
    EXPECT_EQ(lineOf(r, "bianhao", "next")->target.toStdString(), "2");
    ASSERT_NE(lineOf(r, "pinming", "stock"), nullptr);
    EXPECT_EQ(lineOf(r, "pinming", "stock")->source.toStdString(), "12346462.9");

    DataFolder folder(server.path());
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(Schema::storedVersion(db), Schema::latestVersion());
    // Values as they were: NULL stays NULL, a blank text blank, decimals exact; a blank in
    // an amount column is the empty value the program reads as 0.
    EXPECT_TRUE(one(db, "SELECT by1 FROM pinming WHERE bianma = '01010001'").isNull());
    EXPECT_EQ(one(db, "SELECT by2 FROM pinming WHERE bianma = '01010001'").toString(), "");
    EXPECT_EQ(one(db, "SELECT CAST(by5 AS TEXT) FROM pinming WHERE bianma = '01010001'").toString(), "0.005");
    EXPECT_EQ(one(db, "SELECT CAST(jinhuojia AS TEXT) FROM pinming WHERE bianma = '01010002'").toString(), "12345678.9");
    EXPECT_TRUE(one(db, "SELECT xiaoshoujia FROM pinming WHERE bianma = '01010002'").isNull());
    EXPECT_TRUE(one(db, "SELECT shangxian FROM pinming WHERE bianma = '01010002'").isNull());
    EXPECT_EQ(one(db, "SELECT shuoming FROM kehu").toString(), QString::fromUtf8("O'Neil \"老\" 客户"));
    EXPECT_TRUE(one(db, "SELECT dizhi FROM kehu").isNull());
    EXPECT_EQ(one(db, "SELECT CAST(danjia AS TEXT) FROM jinhuo").toString(), "0.005");

    // The shop's own account logs in, and the next sale numbers on, with ids past the
    // copied ones and the debt following the money rows again.
    Session session;
    ASSERT_EQ(LoginService(db, session).check("admin", "888888").outcome, LoginService::Outcome::Success);
    session.CurrentUser = "admin";
    EXPECT_EQ(sellOnCredit(db, session, "1", "12.5"), "000002");
    EXPECT_EQ(one(db, "SELECT COUNT(DISTINCT id) FROM songhuodan").toInt(), 2);
    EXPECT_EQ(Decimal::fromVariant(one(db, "SELECT CAST(\"欠款\" AS TEXT) FROM qiankuan WHERE \"客户\" = '张三'")), *Decimal::parse(u"37.5"));
    EXPECT_EQ(Decimal::fromVariant(one(db, "SELECT shuliang FROM pinming WHERE bianma = '01010001'")), Decimal::fromInt(97));
    // The lookup indexes are all there again, the unique one on the numbers enforced.
    EXPECT_EQ(one(db, "SELECT COUNT(*) FROM pg_indexes WHERE indexname IN ('ix_songhuodan_kehu_bianma', "
                      "'ix_songhuodan_beizhu', 'ix_qiankuan_kehu', 'ix_caozuojilu_shijian')")
                  .toInt(),
              4);
    EXPECT_THROW(db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')"), DbError);
    // The planner knows the copied rows at once: without it a large shop's name lookups
    // scan the primary key until autovacuum runs.
    EXPECT_GT(one(db, "SELECT COUNT(*) FROM pg_stats WHERE tablename = 'pinming' AND attname = 'pinming'").toInt(), 0);
}

// The stock books come over with the shop, counts and number series with them; a file
// without them gets the opening rows an upgrade writes. Either way each product's last
// balance is its stock, and the server's next sale carries it on.
TEST(ShopImport, StockBooksComeOverOrAreOpened)
{
    Shop kept([](TempShop& s) {
        WriteTransaction tx(s.db);
        s.db.exec("DELETE FROM kucunmingxi").finish();
        StockJournal::recordOpenings(s.db);
        s.db.exec("INSERT INTO pandian(bianhao, zhuangtai) VALUES (?, '已过账')", {DocumentNumbers::takeInSeries(s.db, "PD")})
            .finish();
        SupplierAccount::addRow(s.db, {"000001", "甲公司", "进货", Decimal::fromInt(300), Decimal::fromInt(120),
                                       Payment::allBy(Payment::WeChat, Decimal::fromInt(120)), "admin", "2026-12-01",
                                       "09:30:00", {}});
        tx.commit();
    });
    Shop older([](TempShop& s) { s.db.exec("DROP TABLE kucunmingxi").finish(); });
    const struct
    {
        const char* name;
        const Shop& source;
        int movements; // on the server after the import
    } cases[] = {{"kept", kept, 2}, {"older", older, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PgTestFolder server(QStringLiteral("import_books"));
        NEED_PG_DATABASE(server);
        const ShopImport::Result r = ShopImport(server.path()).run(c.source.file);
        ASSERT_TRUE(r.ok) << r.message.toStdString() << "\n" << r.comparisonText().toStdString();
        Database db;
        QString msg;
        ASSERT_TRUE(DataFolder(server.path()).openDatabase(db, &msg)) << msg.toStdString();
        const QString adrift = "SELECT COUNT(*) FROM pinming p WHERE COALESCE(shuliang, 0) <> COALESCE((SELECT jiecun "
                               "FROM kucunmingxi m WHERE m.spid = p.id ORDER BY m.id DESC LIMIT 1), 0)";
        EXPECT_EQ(one(db, "SELECT COUNT(*) FROM kucunmingxi").toInt(), c.movements);
        EXPECT_EQ(one(db, adrift).toInt(), 0);
        Session session;
        ASSERT_EQ(LoginService(db, session).check("admin", "888888").outcome, LoginService::Outcome::Success);
        session.CurrentUser = "admin";
        ASSERT_EQ(sellOnCredit(db, session, "1", "12.5"), "000002");
        EXPECT_EQ(one(db, adrift).toInt(), 0);
        if (&c.source == &kept) {
            EXPECT_EQ(one(db, "SELECT bianhao FROM pandian").toString(), "PD000001");
            EXPECT_EQ(SupplierAccount::debtOf(db, "甲公司"), Decimal::fromInt(180));
            EXPECT_EQ(one(db, "SELECT weixin || ' ' || riqi || ' ' || shijian FROM fukuan").toString(),
                      "120 2026-12-01 09:30:00");
            WriteTransaction tx(db);
            EXPECT_EQ(DocumentNumbers::takeInSeries(db, "PD"), "PD000002");
            // The ids go on after the copied rows.
            SupplierAccount::addRow(db,
                                    {"000002", "甲公司", "进货", Decimal::fromInt(5), {}, {}, "admin", {}, {}, {}});
        }
    }
}

// Packs come over on the rows of their products, though the ids have gaps, and a pack
// barcode scans on the server as it did before.
TEST(ShopImport, PacksFollowTheirProducts)
{
    Shop source([](TempShop& s) {
        s.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, xiaoshoujia) VALUES ('01010003', '螺丝', '个', 0, 0.2)")
            .finish();
        s.db.exec("DELETE FROM pinming WHERE bianma = '01010002'").finish();
        const qint64 screw = s.db.scalar("SELECT id FROM pinming WHERE bianma = '01010003'").toLongLong();
        PackUnits(s.db).save(screw, {{0, screw, "箱", *Decimal::parse(u"200"), "4006381333931", {}, {}},
                                     {0, screw, "盒", *Decimal::parse(u"50"), {}, *Decimal::parse(u"9.5"), {}}});
    });
    PgTestFolder server(QStringLiteral("import_packs"));
    NEED_PG_DATABASE(server);
    const ShopImport::Result r = ShopImport(server.path()).run(source.file);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << "\n" << r.comparisonText().toStdString();
    ASSERT_NE(lineOf(r, "baozhuang", {}), nullptr);
    EXPECT_EQ(lineOf(r, "baozhuang", {})->target.toStdString(), "2");

    Database db;
    QString msg;
    ASSERT_TRUE(DataFolder(server.path()).openDatabase(db, &msg)) << msg.toStdString();
    const auto scanned = PackUnits(db).byScan("4006381333931");
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->product.name, "螺丝");
    EXPECT_EQ(scanned->unit.factor.toString(), "200");
    EXPECT_EQ(scanned->unit.retailPrice.toString(), "40");
    const auto box = PackUnits(db).unitNamed(scanned->product, "盒");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->retailPrice.toString(), "9.5");
    // New packs number on after the copied ones.
    const qint64 wrench = db.scalar("SELECT id FROM pinming WHERE bianma = '01010001'").toLongLong();
    WriteTransaction tx(db);
    PackUnits(db).save(wrench, {{0, wrench, "盒", *Decimal::parse(u"10"), {}, {}, {}}});
    tx.commit();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM baozhuang").toInt(), 3);
}

// A server database that holds a shop is never filled over; one that holds only what a new
// database gets (the program opened it once) is.
TEST(ShopImport, RefusesATargetThatHoldsAShopAndLeavesItAsItWas)
{
    Shop source;
    const struct
    {
        const char* name;
        const char* write;
        const char* table;
    } cases[] = {
        {"product", "INSERT INTO pinming(bianma, pinming) VALUES ('09', '锤子')", "pinming"},
        {"customer", "INSERT INTO kehu(kehu) VALUES ('李四')", "kehu"},
        {"document", "INSERT INTO songhuodan(bianhao, kehu, jine) VALUES ('000007', '李四', 3)", "songhuodan"},
        {"second account", "INSERT INTO yonghu(name, mima) VALUES ('lisi', '80x')", "yonghu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PgTestFolder server(QStringLiteral("import_refuse"));
        NEED_PG_DATABASE(server);
        DataFolder folder(server.path());
        {
            Database db;
            QString msg;
            ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
            db.exec(QString::fromUtf8(c.write)).finish();
        }
        const ShopImport::Result r = ShopImport(server.path()).run(source.file);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8("已经有商店的数据"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.table))) << r.message.toStdString();
        Database db;
        QString msg;
        ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
        EXPECT_EQ(one(db, "SELECT COUNT(*) FROM songhuodan").toInt(), QByteArray(c.name) == "document" ? 1 : 0);
        EXPECT_EQ(one(db, "SELECT COUNT(*) FROM xianjin").toInt(), 0);
        EXPECT_EQ(one(db, "SELECT COUNT(*) FROM bianhao").toInt(), 0);
    }

    PgTestFolder opened(QStringLiteral("import_opened"));
    NEED_PG_DATABASE(opened);
    {
        DataFolder folder(opened.path());
        Database db;
        QString msg;
        ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    }
    const ShopImport::Result r = ShopImport(opened.path()).run(source.file);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    DataFolder folder(opened.path());
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    // The new database's own first rows gave way to the shop's.
    EXPECT_EQ(one(db, "SELECT COUNT(*) FROM yonghu").toInt(), 1);
    EXPECT_EQ(one(db, "SELECT COUNT(*) FROM spfl").toInt(), 1);
    EXPECT_EQ(one(db, "SELECT COUNT(*) FROM shop_meta WHERE k = 'schema_version'").toInt(), 1);
}

// Whatever stops the import half-way, the server database is left as it was: empty, not a
// half-filled shop without an account.
TEST(ShopImport, AFailureOrCancelInTheMiddleLeavesTheTargetEmpty)
{
    // A text the server would silently cut short, in one of the last tables copied.
    Shop nul([](TempShop& s) {
        s.db.exec("INSERT INTO chaxun(neirong) VALUES (?)", {QStringLiteral("前") + QChar(0) + QStringLiteral("后")})
            .finish();
    });
    Shop plain;
    const struct
    {
        const char* name;
        const Shop& source;
        bool cancel;
        const char* said;
    } cases[] = {
        {"unstorable text", nul, false, "chaxun"},
        {"cancelled", plain, true, "已取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PgTestFolder server(QStringLiteral("import_fail"));
        NEED_PG_DATABASE(server);
        bool pastHalf = false;
        const ShopImport::Result r = ShopImport(server.path()).run(c.source.file, [&](const QString& t, qint64, qint64) {
            pastHalf = pastHalf || t == "xianjin";
            return !(c.cancel && t == "kehu");
        });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(pastHalf);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.said))) << r.message.toStdString();
        Database db;
        ConnectionSettings s;
        QString msg;
        ASSERT_TRUE(DataFolder(server.path()).readSettings(&s, &msg)) << msg.toStdString();
        ASSERT_TRUE(db.open(s, &msg)) << msg.toStdString();
        EXPECT_EQ(Schema::storedVersion(db), 0) << db.handle().tables().join(' ').toStdString();
    }
}

// A number column of the embedded file may hold a text: one that is no number is refused
// with where it is, never stored as the 0 or the leading digits the program would read.
TEST(ShopImport, AWordInANumberColumnIsRefusedWithItsPlace)
{
    const struct
    {
        const char* table;
        const char* column;
        const char* value;
        const char* meaning;
    } cases[] = {
        {"pinming", "shuliang", "abc", "商品"},
        {"jinhuo", "danjia", "1,200", "进货明细"},
        {"xianjin", "yishou", "12元", "收款记录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qint64 id = 0;
        Shop source([&](TempShop& s) {
            id = s.db.scalar(QStringLiteral("SELECT MAX(id) FROM %1").arg(c.table)).toLongLong();
            s.db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(c.table, c.column),
                      {QString::fromUtf8(c.value), id})
                .finish();
        });
        ASSERT_GT(id, 0);
        PgTestFolder server(QStringLiteral("import_word"));
        NEED_PG_DATABASE(server);
        const ShopImport::Result r = ShopImport(server.path()).run(source.file);
        EXPECT_FALSE(r.ok);
        for (const QString& part : {QString::fromLatin1(c.table), QString::fromUtf8(c.meaning),
                                    QStringLiteral("id = %1").arg(id), QString::fromLatin1(c.column),
                                    QString::fromUtf8(c.value)})
            EXPECT_TRUE(r.message.contains(part)) << part.toStdString() << " in " << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(QString::fromUtf8("一致"))) << r.message.toStdString();
        Database db;
        QString msg;
        ASSERT_TRUE(DataFolder(server.path()).openDatabase(db, &msg)) << msg.toStdString();
        EXPECT_EQ(one(db, "SELECT COUNT(*) FROM pinming").toInt(), 0);
    }
}

// A read-only reader cannot remove the two side files SQLite makes beside a WAL database,
// so an import killed half-way left them there for good: the next import clears them, but
// never while a program still uses the file.
TEST(ShopImport, SideFilesOfAKilledImportAreClearedButNotThoseInUse)
{
    // Refused at the connection (nothing listens on port 1): the source is opened and closed.
    QTemporaryDir unreachable;
    {
        QSettings ini(unreachable.filePath("shd.ini"), QSettings::IniFormat);
        ini.setValue("datasource/driver", "QPSQL");
        ini.setValue("datasource/host", "127.0.0.1");
        ini.setValue("datasource/port", 1);
        ini.setValue("datasource/database", "shop");
    }
    Shop source;
    const QString wal = source.file + "-wal", shm = source.file + "-shm";
    {
        // What the killed import's reader left.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(source.file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_exec(h, "SELECT COUNT(*) FROM pinming", nullptr, nullptr, nullptr);
        sqlite3_close_v2(h);
    }
    ASSERT_TRUE(QFileInfo::exists(wal) && QFileInfo::exists(shm));
    EXPECT_TRUE(ShopImport(unreachable.path()).run(source.file).message.contains("无法连接服务器数据库"));
    EXPECT_FALSE(QFileInfo::exists(wal));
    EXPECT_FALSE(QFileInfo::exists(shm));

    // A shop program still on the file keeps its side files and goes on writing.
    Database running;
    ConnectionSettings s;
    s.database = source.file;
    ASSERT_TRUE(running.open(s, nullptr));
    running.applySqliteSettings();
    running.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
    running.exec("PRAGMA wal_checkpoint(TRUNCATE)").finish();
    ASSERT_EQ(QFileInfo(wal).size(), 0);
    ShopImport(unreachable.path()).run(source.file);
    EXPECT_TRUE(QFileInfo::exists(wal) && QFileInfo::exists(shm));
    running.exec("INSERT INTO dianhua(xingming) VALUES ('王五')").finish();
    running.close();
    Database reopened;
    ASSERT_TRUE(reopened.open(s, nullptr));
    EXPECT_EQ(one(reopened, "SELECT COUNT(*) FROM dianhua").toInt(), 2);
}

// Something on the server that changes rows as they arrive (here a trigger of someone
// else's) makes the comparison differ: nothing is kept, and the difference is shown.
TEST(ShopImport, ADifferenceAfterTheCopyRollsBack)
{
    PgTestFolder server(QStringLiteral("import_differs"));
    NEED_PG_DATABASE(server);
    Shop source;
    DataFolder folder(server.path());
    {
        Database db;
        QString msg;
        ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
        db.exec("CREATE FUNCTION add_cent() RETURNS trigger AS $$ BEGIN NEW.jine = NEW.jine + 0.01; RETURN NEW; END "
                "$$ LANGUAGE plpgsql")
            .finish();
        db.exec("CREATE TRIGGER add_cent BEFORE INSERT ON jinhuo FOR EACH ROW EXECUTE FUNCTION add_cent()").finish();
    }
    const ShopImport::Result r = ShopImport(server.path()).run(source.file);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8("不一致"))) << r.message.toStdString();
    const ShopImport::Line* jine = lineOf(r, "jinhuo", "jine");
    ASSERT_NE(jine, nullptr);
    EXPECT_FALSE(jine->equal);
    EXPECT_EQ(jine->source.toStdString(), "0.015");
    EXPECT_EQ(jine->target.toStdString(), "0.025");
    EXPECT_TRUE(lineOf(r, "pinming", "jine")->equal);
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(one(db, "SELECT COUNT(*) FROM jinhuo").toInt(), 0);
    EXPECT_EQ(one(db, "SELECT COUNT(*) FROM pinming").toInt(), 0);
}

// What cannot be imported is said before anything is written: a data folder not set up for
// a server, a file that is not a shop's, or one of an older version that only opening it
// with this version would bring up to date.
TEST(ShopImport, WhatCannotBeImportedIsToldFirst)
{
    QTemporaryDir bare;
    TempShop embedded;
    embedded.db.close();
    EXPECT_TRUE(ShopImport(bare.path()).run(embedded.home() + "/shd.db").message.contains("没有数据源设置 shd.ini"));
    EXPECT_TRUE(ShopImport(embedded.home()).run(embedded.home() + "/shd.db").message.contains("不是服务器数据库"));

    PgTestFolder server(QStringLiteral("import_sources"));
    NEED_PG_DATABASE(server);
    QTemporaryDir older;
    // The steps up to the last but one.
    ASSERT_TRUE(makeOlderShop(DataFolder(older.path()), int(Schema::migrations().size()) - 1, {}));
    QTemporaryDir foreign;
    {
        Database other;
        ConnectionSettings s;
        s.database = foreign.filePath("shd.db");
        ASSERT_TRUE(other.open(s, nullptr));
        other.exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC)").finish();
    }
    const struct
    {
        QString file;
        const char* said;
    } cases[] = {
        {older.filePath("shd.db"), "旧版本"},
        {foreign.filePath("shd.db"), "不是本程序的数据库文件"},
        {foreign.filePath("missing.db"), "找不到单机版数据文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const ShopImport::Result r = ShopImport(server.path()).run(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.said))) << r.message.toStdString();
    }
    Database db;
    ConnectionSettings s;
    QString msg;
    ASSERT_TRUE(DataFolder(server.path()).readSettings(&s, &msg));
    ASSERT_TRUE(db.open(s, &msg)) << msg.toStdString();
    EXPECT_EQ(Schema::storedVersion(db), 0);
}

// The same through the program: progress and comparison on the terminal, the exit code.
// The database belongs to the shop's own account, as on a real server, not to a superuser.
TEST(ShopImport, CommandLineImportsAndTellsByItsExitCode)
{
    PgTestFolder server(QStringLiteral("import_cli"));
    NEED_PG_DATABASE(server);
    {
        const QString ini = server.path() + "/shd.ini";
        Database admin;
        ConnectionSettings s;
        QString msg;
        ASSERT_TRUE(DataFolder(server.path()).readSettings(&s, &msg)) << msg.toStdString();
        ASSERT_TRUE(admin.open(s, &msg)) << msg.toStdString();
        admin.exec("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'shop_clerk') THEN "
                   "CREATE ROLE shop_clerk LOGIN PASSWORD 'clerk-pw'; END IF; END $$")
            .finish();
        admin.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO shop_clerk").arg(s.database)).finish();
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("datasource/user", "shop_clerk");
        settings.setValue("datasource/password", "clerk-pw");
    }
    Shop source;
    const auto runProgram = [&](const QString& file, QByteArray* out) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TANDREL_PROGRAM), {"--home", server.path(), "--import-sqlite", file});
        if (!p.waitForFinished(120000))
            return -2;
        *out = p.readAll();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QByteArray out;
    ASSERT_EQ(runProgram(source.file, &out), 0) << out.toStdString();
    const QString text = QString::fromUtf8(out);
    EXPECT_TRUE(text.contains("xianjin")) << out.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("一致"))) << out.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("不一致"))) << out.toStdString();
    // Tables by name and meaning; nothing of the server's own chatter about its system tables.
    EXPECT_TRUE(text.contains(QString::fromUtf8("pinming 商品 "))) << out.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("qiankuan 客户欠款 "))) << out.toStdString();
    EXPECT_FALSE(text.contains("WARNING")) << out.toStdString();
    EXPECT_FALSE(text.contains("pg_")) << out.toStdString();

    // A second import meets the shop the first one brought.
    EXPECT_NE(runProgram(source.file, &out), 0);
    EXPECT_TRUE(QString::fromUtf8(out).contains(QString::fromUtf8("已经有商店的数据"))) << out.toStdString();
}
