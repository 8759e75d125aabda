// What the faster paths keep: prepared statements reused without stale reads, the draft
// sync level confined to draft writes, and the counters and summaries that replace scans
// (issued numbers, the whole-store stock value, the remark list), exact after every
// change and filled from existing rows when an older shop is upgraded.
#include "TempShop.h"

#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "datastore/ScratchTables.h"
#include "inventory/StockQuery.h"
#include "purchasing/PurchaseNumbers.h"
#include "datastore/DocumentNumbers.h"
#include "salesdesk/SalesDraft.h"

#include <QSettings>
#include <algorithm>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList rowsOf(const Database& db, const ListQuery& list)
{
    QStringList out;
    QSqlQuery q = db.exec(list.sql, list.params);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int syncLevel(const Database& db)
{
    return db.scalar("PRAGMA synchronous").toInt();
}

// The whole-store total as the stock window shows it.
Decimal storeTotal(TempShop& shop)
{
    return StockQuery(shop.db, shop.session).run(StockMode::WholeStore, {}).total;
}

} // namespace

TEST(KeptStatements, ReusedStatementsSeeEachNewValueAndNeverHoldAnOldRead)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    const Database& db = shop.db;
    for (const char* name : {"甲", "乙", "丙"})
        db.exec("INSERT INTO kehu(kehu) VALUES (?)", {QString::fromUtf8(name)}).finish();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM kehu WHERE kehu <> ?");
    EXPECT_EQ(db.scalar(count, {"甲"}).toInt(), 2);
    EXPECT_EQ(db.scalar(count, {"丁"}).toInt(), 3);

    // A caller still walking a query of the same text keeps its own rows.
    const QString all = QStringLiteral("SELECT kehu FROM kehu WHERE kehu > ? ORDER BY kehu");
    QStringList outer;
    db.forEachRow(all, {""}, [&](const QSqlQuery& q) {
        outer << q.value(0).toString();
        QStringList inner;
        db.forEachRow(all, {q.value(0)}, [&](const QSqlQuery& r) {
            inner << r.value(0).toString();
            return true;
        });
        EXPECT_EQ(inner.size(), 3 - outer.size());
        return true;
    });
    EXPECT_EQ(outer.size(), 3);

    // A row handler that throws leaves no read open: another connection's later write is
    // seen at once.
    EXPECT_THROW(db.forEachRow(all, {""}, [](const QSqlQuery&) -> bool { throw DbError("stop"); }), DbError);
    {
        Database other;
        ConnectionSettings s;
        s.database = shop.folder->databasePath();
        ASSERT_TRUE(other.open(s, nullptr));
        other.exec("INSERT INTO kehu(kehu) VALUES ('戊')").finish();
    }
    QStringList after;
    db.forEachRow(all, {""}, [&](const QSqlQuery& q) {
        after << q.value(0).toString();
        return true;
    });
    EXPECT_EQ(after.size(), 4);
    EXPECT_EQ(db.scalar(count, {"丁"}).toInt(), 4);
    WriteTransaction tx(db); // the write lock is free: no statement holds a snapshot
    db.exec("DELETE FROM kehu WHERE kehu = ?", {"戊"}).finish();
    db.exec("DELETE FROM kehu WHERE kehu = ?", {"丙"}).finish();
    tx.commit();
    EXPECT_EQ(db.scalar(count, {"丁"}).toInt(), 2);
}

TEST(DraftWrites, SkipTheSyncOnlyForTheDraftAndRestoreItAfterEveryEnd)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    const Database& db = shop.db;
    ASSERT_EQ(syncLevel(db), 2);
    {
        WriteTransaction tx(db, WriteTransaction::Durability::Draft);
        EXPECT_EQ(syncLevel(db), 1);
        ScratchTables(db).clearDesk(); // inside a transaction it changes nothing more
        tx.commit();
    }
    EXPECT_EQ(syncLevel(db), 2);
    try {
        WriteTransaction tx(db, WriteTransaction::Durability::Draft);
        db.exec("INSERT INTO no_such_table VALUES (1)").finish();
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(syncLevel(db), 2);
    {
        WriteTransaction tx(db); // a full commit is never relaxed by a draft write inside it
        const DraftWrite draft(db);
        EXPECT_EQ(syncLevel(db), 2);
        tx.commit();
    }
    {
        const DraftWrite draft(db);
        EXPECT_EQ(syncLevel(db), 1);
    }
    EXPECT_EQ(syncLevel(db), 2);
}

TEST(Counters, IssuedNumbersAndTheStockTotalFollowEveryChange)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.signInAdmin();
    const Database& db = shop.db;
    EXPECT_EQ(DocumentNumbers::next(db, ""), "000001");
    for (const char* n : {"000001", "000002", "A000009"})
        db.exec("INSERT INTO bianhao(bianhao) VALUES (?)", {n}).finish();
    EXPECT_EQ(DocumentNumbers::next(db, ""), "000004");
    db.exec("DELETE FROM bianhao WHERE bianhao = ?", {"000002"}).finish();
    EXPECT_EQ(DocumentNumbers::next(db, ""), "000003");
    // A number the count reaches but already taken is passed over; the unique index stays.
    EXPECT_EQ(DocumentNumbers::take(db, "A"), "A000003");
    db.exec("INSERT INTO bianhao(bianhao) VALUES ('000004')").finish();
    EXPECT_EQ(DocumentNumbers::next(db, ""), "000004");
    EXPECT_EQ(DocumentNumbers::take(db, ""), "000005");
    EXPECT_THROW(db.exec("INSERT INTO bianhao(bianhao) VALUES ('000004')"), DbError);
    EXPECT_EQ(DocumentNumbers::next(db, ""), "000004");

    // Purchase numbers: numerically largest b plus one.
    for (const char* b : {"999999", "000012", "1000000"})
        db.exec("INSERT INTO jinhuo(b) VALUES (?)", {b}).finish();
    EXPECT_EQ(PurchaseNumbers::next(db), "1000001");

    struct Step
    {
        const char* sql;
        QVariantList params;
        const char* total;
    };
    const Step steps[] = {
        {"INSERT INTO pinming(pinming, jine) VALUES (?, ?)", {"甲", "12.34"}, "12.34"},
        {"INSERT INTO pinming(pinming, jine) VALUES (?, ?)", {"乙", "0.1"}, "12.44"},
        {"INSERT INTO pinming(pinming, jine) VALUES (?, ?)", {"丙", QVariant()}, "12.44"},
        {"UPDATE pinming SET jine = ? WHERE pinming = ?", {"100000000.07", "乙"}, "100000012.41"},
        {"UPDATE pinming SET shuliang = 5 WHERE pinming = ?", {"甲"}, "100000012.41"},
        // Not whole cents: the total is summed from the rows and rounded, as before.
        {"UPDATE pinming SET jine = ? WHERE pinming = ?", {"0.005", "丙"}, "100000012.42"},
        {"UPDATE pinming SET jine = ? WHERE pinming = ?", {"3", "丙"}, "100000015.41"},
        {"DELETE FROM pinming WHERE pinming = ?", {"乙"}, "15.34"},
        {"UPDATE pinming SET jine = ? WHERE pinming = ?", {"-2.5", "甲"}, "0.50"},
    };
    for (const Step& s : steps) {
        db.exec(s.sql, s.params).finish();
        EXPECT_EQ(storeTotal(shop).toFixed(2), s.total) << s.sql;
    }
}

TEST(RemarkList, EachRemarkOnceInOrderWithoutTheBlank)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    for (const QVariant& remark : QVariantList{"急件", "含税", "", QVariant(), "急件", "自提"})
        shop.db.exec("INSERT INTO songhuodan(kehu, beizhu) VALUES ('甲', ?)", {remark}).finish();
    QStringList expected = {"含税", "急件", "自提"};
    std::sort(expected.begin(), expected.end()); // SQL's text order: by code point
    EXPECT_EQ(rowsOf(shop.db, SalesDraft::remarkList()), expected);
}

TEST(Counters, AnOlderShopIsUpgradedWithCountersFilledFromItsRows)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    {
        Database v2;
        ConnectionSettings s;
        s.database = folder.databasePath();
        ASSERT_TRUE(v2.open(s, nullptr));
        const std::vector<Schema::Migration> old(Schema::migrations().begin(), Schema::migrations().begin() + 2);
        Schema::upgrade(v2, old);
        Schema::seed(v2, folder.initialAccount());
        for (const char* n : {"000001", "000002", "000003"})
            v2.exec("INSERT INTO bianhao(bianhao) VALUES (?)", {n}).finish();
        v2.exec("INSERT INTO pinming(pinming, jine) VALUES ('甲', 10.25), ('乙', 4.5)").finish();
        v2.exec("INSERT INTO jinhuo(pinming, b) VALUES ('甲', '000041'), ('乙', '000040')").finish();
    }
    QSettings(folder.settingsPath(), QSettings::IniFormat).setValue("datasource/database", folder.databasePath());
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(Schema::storedVersion(db), Schema::latestVersion());
    EXPECT_EQ(DocumentNumbers::next(db, ""), "000004");
    EXPECT_EQ(PurchaseNumbers::next(db), "000042");
    Session admin;
    admin.CurrentUserKey = admin.AdminKey = "k";
    EXPECT_EQ(StockQuery(db, admin).run(StockMode::WholeStore, {}).total.toFixed(2), "14.75");
}
