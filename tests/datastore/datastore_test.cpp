/*
 * Tests the storage layer: the schema of a new shop and how upgrades apply, the bulk RowReader and
 * the distinct-value queries, the first-run steps of DataFolder, the folder lock, the refusal of
 * foreign, newer, missing and damaged files, and WriteTransaction with its notices. Most tests
 * build a TempShop, a temporary registered shop with an open Database; the folder tests work on a
 * fresh QTemporaryDir and call prepare, registerIfMarked and openDatabase themselves, in that
 * order. Refused opens are checked by comparing the file's bytes before and after. Some tests open
 * the file through the sqlite3 API to act as a second connection or another program.
 */
#include "HeldLocks.h"
#include "Notices.h"
#include "TempShop.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/DistinctValues.h"
#include "datastore/RowReader.h"
#include "common/Messages.h"
#include "datastore/Schema.h"
#include "users/LoginService.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Column names of a table in the order the driver's record lists them, used to compare table
// layouts.
QStringList columnsOf(const Database& db, const QString& table)
{
    QStringList out;
    const QSqlRecord rec = db.handle().record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

// Whole content of a file, for byte-for-byte comparisons before and after an open.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(Schema, NewDatabaseHoldsEveryTableAndTheBuiltInRows)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
    const Database& db = shop.db;

    // Each entry is a table and its space-separated required columns; only presence is checked, so
    // a table may hold more columns than listed.
    const struct { const char* table; const char* columns; } expected[] = {
        {"pinming", "bianma pinming danwei shuliang jinhuojia jine xiaoshoujia by5 shangxian xiaxian"},
        {"spfl", "shouhao shangpinfenlei"},
        {"spfl2", "yijihao erjifenlei"},
        {"songhuodan", "kehu bianma pinming danwei shuliang danjia jine beizhu bianhao shijian fahuoren beiyong1 dingdan beiyong4"},
        {"xianjin", "bianhao kehu zhaiyao yingshou yishou qiankuan shoukuanren shijian yuangong y1 y2"},
        {"qiankuan", "客户 应收款 已收款 欠款"},
        {"kehu", "kehu quanming dianhua lianxiren dizhi yinhang zhanghao shuoming"},
        {"gonghuodanwei", "jianming quanming dianhua lianxiren dizhi yinhang zhanghao shuoming"},
        {"jinhuo", "bianma pinming danwei shuliang danjia jine beizhu shijian jingshouren b"},
        {"bianhao", "bianhao"},
        {"yonghu", "name mima yuangong beiyong"},
        {"yuangong", "yuangong1"},
        {"fahuoren", "fahuoren"},
        {"danwei", "danwei"},
        {"guanjian", "guanjian"},
        {"guanjian2", "guanjian2"},
        {"geshi", "geshi leixing kehu kucun1"},
        {"A", "A1 A2 A3"},
        {"dianhua", "xingming danwei dianhua shouji QQ E_Mail dizhi beizhu"},
    };
    for (const auto& t : expected) {
        const QStringList cols = columnsOf(db, QString::fromUtf8(t.table));
        for (const QString& c : QString::fromUtf8(t.columns).split(QLatin1Char(' ')))
            EXPECT_TRUE(cols.contains(c)) << t.table << "." << c.toStdString();
    }
    // Rows are copied between the three document tables, so their columns must line up.
    EXPECT_EQ(columnsOf(db, "songhuodan"), columnsOf(db, "songhuodantmp"));
    EXPECT_EQ(columnsOf(db, "songhuodan"), columnsOf(db, "songhuodantmp1"));
    // These tables are only required to exist; none of their columns are checked.
    for (const char* spare : {"chaxun", "shouhuoren", "B", "C", "D", "E"})
        EXPECT_TRUE(db.tableExists(QString::fromLatin1(spare))) << spare;

    // A new shop holds the built-in first-level category with code 10 and exactly one second-level
    // category under it.
    EXPECT_EQ(db.scalar("SELECT shangpinfenlei FROM spfl WHERE shouhao = '10'").toString(), "10、默认分类");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM spfl2 WHERE yijihao = '10'").toInt(), 1);
    // A freshly made shop is already at the newest schema version, so it needs no upgrade.
    EXPECT_EQ(Schema::storedVersion(db), Schema::latestVersion());

    // The first account: super user, "88" prefix, a hash and not the password, marker set.
    QSqlQuery q = db.exec("SELECT name, mima, yuangong, beiyong FROM yonghu");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "admin");
    const QString mima = q.value(1).toString();
    EXPECT_TRUE(mima.startsWith("88$argon2id$")) << mima.toStdString();
    EXPECT_FALSE(mima.contains("888888"));
    // The yuangong column holds the account name followed by the whole stored password text.
    EXPECT_EQ(q.value(2).toString(), "admin" + mima);
    EXPECT_EQ(q.value(3).toString(), "z");
    EXPECT_FALSE(q.next());
}

TEST(Schema, NumericColumnsSumAsNumbersAndQuotesAreStoredAsTyped)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Holds a single quote and a double quote, which must come back unchanged through bound
    // values.
    const QString name = QStringLiteral("O'Neil 5\" 扳手");
    // Amounts are bound as text; only the column's numeric storage makes them sum and compare as
    // numbers.
    shop.db.exec("INSERT INTO songhuodan(kehu, pinming, jine) VALUES (?, ?, ?)", {name, name, "10.5"}).finish();
    shop.db.exec("INSERT INTO songhuodan(kehu, pinming, jine) VALUES (?, ?, ?)", {name, name, "9.5"}).finish();
    shop.db.exec("INSERT INTO songhuodan(kehu, pinming, jine) VALUES (?, ?, ?)", {name, name, "0"}).finish();
    EXPECT_DOUBLE_EQ(shop.db.scalar("SELECT SUM(jine) FROM songhuodan WHERE kehu = ?", {name}).toDouble(), 20.0);
    // Only 10.5 and 9.5 exceed 9 as numbers; a text comparison of the same values would not give a
    // count of 2.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodan WHERE jine > 9").toInt(), 2);
    EXPECT_EQ(shop.db.scalar("SELECT pinming FROM songhuodan LIMIT 1").toString(), name);
}

// The bulk reader gives every value as QtSql does: text, whole and fractional numbers, numbers
// stored as text, blanks and NULL; bound values select the same rows.
TEST(RowReader, ReadsWhatQtSqlReads)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // A null QVariant that still carries the string type; inserted, it stores NULL, and it is also
    // one of the hint values below.
    const QVariant null(QMetaType(QMetaType::QString));
    // Rows mix text, integers and fractions, numbers written as text (12.5, and 7kg with a leading
    // space), empty strings, a negative fraction, NULLs, and 9007199254740993, one above 2^53,
    // which a double cannot hold exactly.
    const QList<QVariantList> rows = {
        {"扳手 5\"", "个", 12, 2.675, 0.1},
        {"", "", "12.5", " 7kg", -0.0049},
        {null, null, null, null, null},
        {"O'Neil", "箱", qlonglong(9007199254740993LL), 1e15, 3},
    };
    for (const QVariantList& r : rows)
        shop.db.exec("INSERT INTO pinming(pinming, danwei, shuliang, jinhuojia, jine) VALUES (?, ?, ?, ?, ?)", r)
            .finish();
    // The same statement with the same bound 0 is run through QSqlQuery and through the RowReader,
    // selecting every row in id order with id as a sixth column.
    const QString sql = "SELECT pinming, danwei, shuliang, jinhuojia, jine, id FROM pinming WHERE id > ? ORDER BY id";
    QSqlQuery q = shop.db.exec(sql, {0});
    RowReader reader(shop.db, sql, {0});
    ASSERT_EQ(reader.columnCount(), 6);
    int n = 0;
    // The two readers advance together: for each row QSqlQuery gives, the reader must have one
    // too, and every column must agree in type, value, nullness, text and Decimal.
    while (q.next()) {
        ASSERT_TRUE(reader.next()) << "row " << n;
        for (int c = 0; c < 6; ++c) {
            const QVariant expected = q.value(c);
            SCOPED_TRACE(QStringLiteral("row %1 column %2: %3").arg(n).arg(c).arg(expected.toString()).toStdString());
            EXPECT_EQ(reader.value(c).typeId(), expected.typeId());
            EXPECT_EQ(reader.value(c), expected);
            EXPECT_EQ(reader.isNull(c), expected.isNull());
            EXPECT_EQ(reader.text(c), expected.toString());
            EXPECT_EQ(reader.decimal(c), Decimal::fromVariant(expected));
            // Told the value before, the reader gives the same whether or not it matches.
            for (const QVariant& before : {QVariant("个"), QVariant("扳手 5\""), null, QVariant(12)}) {
                EXPECT_EQ(reader.value(c, before), expected);
                EXPECT_EQ(reader.text(c, before.toString()), expected.toString());
            }
        }
        ++n;
    }
    EXPECT_EQ(n, rows.size());
    // Past the last row next keeps answering false, also when asked again.
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.next());

    // Bound text and numbers choose rows as in any other statement.
    RowReader chosen(shop.db, "SELECT danwei FROM pinming WHERE pinming = ? AND shuliang = ?", {"扳手 5\"", 12});
    // The bound text holds a double quote and the bound number is 12; only the first row matches
    // both, since the second row's quantity is the text 12.5.
    ASSERT_TRUE(chosen.next());
    EXPECT_EQ(chosen.text(0), "个");
    EXPECT_FALSE(chosen.next());

    // Preparing a statement that names an unknown column throws DbError from the constructor.
    EXPECT_THROW(RowReader(shop.db, "SELECT nosuchcolumn FROM pinming"), DbError);
    // A bound string holding a lone UTF-16 surrogate, which has no UTF-8 form, is refused with
    // DbError as well.
    EXPECT_THROW(RowReader(shop.db, "SELECT 1 WHERE ? = ''", {QString(QChar(0xD800))}), DbError);
}

// The short lists (units, suppliers, remarks) step through their index: each value once, in
// order, without blanks; the plan names the index, not a scan of the table.
TEST(Schema, DistinctValuesComeFromTheIndexInOrder)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // The units include one value twice, an empty string and a NULL; the query must drop the
    // repeat, the blank and the NULL.
    for (const QVariant& unit : {QVariant("箱"), QVariant("个"), QVariant(""), QVariant("个"), QVariant(QMetaType(QMetaType::QString)), QVariant("2")})
        shop.db.exec("INSERT INTO pinming(pinming, danwei) VALUES ('p', ?)", {unit}).finish();
    QStringList units;
    QSqlQuery q = shop.db.exec(distinctValuesSql("pinming", "danwei"));
    while (q.next())
        units << q.value(0).toString();
    // The order is the byte order of the UTF-8 text, 2 (0x32) before 个 (U+4E2A) before 箱 (U+7BB1),
    // not the order of insertion.
    EXPECT_EQ(units, (QStringList{"2", "个", "箱"}));

    QStringList plan;
    // The fourth column of EXPLAIN QUERY PLAN is its detail text; a full table scan would appear
    // there as SCAN pinming.
    QSqlQuery p = shop.db.exec("EXPLAIN QUERY PLAN " + distinctValuesSql("pinming", "danwei"));
    while (p.next())
        plan << p.value(3).toString();
    EXPECT_FALSE(plan.join('\n').contains("SCAN pinming")) << plan.join('\n').toStdString();
}

// Each step is one seek, through whatever index the shop has on the column (a partial one on
// the non-blank values included): two values over 10,000 rows, half of them blank or NULL,
// cost a handful of steps, not a walk over the rows of the first value or a read of the table.
TEST(Schema, DistinctValuesSeekEachValue)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    const std::pair<const char*, const char*> lists[] = {
        {"pinming", "danwei"},   // units
        {"jinhuo", "beizhu"},    // suppliers
        {"songhuodan", "beizhu"} // remarks: a partial index
    };
    // Fills each column with 10,000 rows cycling by i % 4 through NULL, '', 'a' and 'b', so 2,500
    // of each and half of them blank or NULL.
    for (const auto& [table, column] : lists)
        shop.db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                                    "INSERT INTO %1(%2) SELECT CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN '' "
                                    "WHEN 2 THEN 'a' ELSE 'b' END FROM n")
                         .arg(QLatin1String(table), QLatin1String(column)))
            .finish();
    // A separate read-only sqlite3 connection on the same file, through which the statement's step
    // counter can be read.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(shop.folder->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    for (const auto& [table, column] : lists) {
        SCOPED_TRACE(std::string(table) + "." + column);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, distinctValuesSql(table, column).toUtf8().constData(), -1, &st, nullptr),
                  SQLITE_OK);
        QStringList values;
        while (sqlite3_step(st) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        EXPECT_EQ(values, (QStringList{"a", "b"}));
        // SQLITE_STMTSTATUS_VM_STEP counts virtual-machine steps; under 500 for 10,000 rows means
        // each value was reached by a seek, not by passing over 2,500 equal rows.
        EXPECT_LT(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0), 500);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

TEST(Schema, DocumentNumbersAreUnique)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    // A second insert of the same document number breaks the unique rule, and exec throws DbError.
    EXPECT_THROW(shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')"), DbError);
}

TEST(Schema, UpgradeAppliesNewStepsInOrderAndKeepsNothingOfAFailedOne)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Starts from the real migration list and appends two test steps after its latest version:
    // base+1 adds a column, base+2 creates a table and then fails on invalid SQL.
    auto steps = Schema::migrations();
    const int base = Schema::latestVersion(steps);

    steps.push_back({base + 1, [](const Database& db) {
                         db.exec("ALTER TABLE kehu ADD COLUMN youbian TEXT").finish();
                     }});
    steps.push_back({base + 2, [](const Database& db) {
                         db.exec("CREATE TABLE half_done (x TEXT)").finish();
                         db.exec("THIS IS NOT SQL").finish();
                     }});
    // upgrade lets the failing step's DbError out to the caller.
    EXPECT_THROW(Schema::upgrade(shop.db, steps), DbError);
    // The whole upgrade is one transaction: not even the good step stays.
    EXPECT_EQ(Schema::storedVersion(shop.db), base);
    EXPECT_FALSE(columnsOf(shop.db, "kehu").contains("youbian"));
    EXPECT_FALSE(shop.db.tableExists("half_done"));

    // With the failing step removed, upgrade applies only base+1, the one step not yet stored.
    steps.pop_back();
    Schema::upgrade(shop.db, steps);
    // The stored version is now base+1 while the program's own migrations stop at base, so check
    // below answers Newer.
    EXPECT_EQ(Schema::storedVersion(shop.db), base + 1);
    EXPECT_TRUE(columnsOf(shop.db, "kehu").contains("youbian"));
    // A database newer than this program is refused.
    EXPECT_EQ(Schema::check(shop.db, nullptr), Schema::Check::Newer);
}

TEST(Schema, AFirstVersionShopIsUpgradedOnOpening)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    // makeOlderShop builds the folder at schema version 1 and lets the callback write into that
    // database; the row written there must survive the upgrade.
    ASSERT_TRUE(makeOlderShop(folder, 1, [](const Database& v1) {
        v1.exec("INSERT INTO songhuodan(kehu, jine) VALUES ('老客户', 12.5)").finish();
    }));
    Database db;
    QString msg;
    // Opening runs the upgrade: the version becomes the latest, songhuodantmp gains yongtu and
    // matches songhuodan column for column, and both the old row and the single account remain.
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(Schema::storedVersion(db), Schema::latestVersion());
    EXPECT_TRUE(columnsOf(db, "songhuodantmp").contains("yongtu"));
    EXPECT_EQ(columnsOf(db, "songhuodan"), columnsOf(db, "songhuodantmp"));
    EXPECT_EQ(db.scalar("SELECT kehu FROM songhuodan").toString(), "老客户");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM yonghu").toInt(), 1);
}

// A shop from before movements were kept opens each product's book with the stock it holds.
TEST(Schema, AShopFromBeforeMovementsGetsAnOpeningRowPerProductWithStock)
{
    // Flattens every product row into strings, to show the upgrade leaves pinming as it was.
    const auto products = [](const Database& db) {
        QStringList rows;
        QSqlQuery q = db.exec("SELECT id, bianma, pinming, danwei, shuliang, jinhuojia, jine FROM pinming ORDER BY id");
        while (q.next())
            for (int c = 0; c < 7; ++c)
                rows << q.value(c).toString();
        return rows;
    };
    // The older shop is made at the version reached by counting the migrations numbered up to 18,
    // a state without kucunmingxi, as the callback asserts.
    const auto before = std::count_if(Schema::migrations().begin(), Schema::migrations().end(),
                                      [](const Schema::Migration& m) { return m.version <= 18; });
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    QStringList held;
    ASSERT_TRUE(makeOlderShop(folder, int(before), [&](const Database& old) {
        ASSERT_FALSE(old.tableExists("kucunmingxi"));
        // Four products with stock 5, 0, -2 and NULL.
        old.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES "
                 "('01', '扳手', '个', 5, 2, 10), ('02', '钳子', '把', 0, 3, 0), ('03', '锤子', '个', -2, 4, 0), "
                 "('04', '锯子', '把', NULL, NULL, NULL)")
            .finish();
        held = products(old);
    }));
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(products(db), held);
    QStringList book;
    QSqlQuery q = db.exec("SELECT p.pinming, m.bianma, m.leixing, m.ruku, m.chuku, m.jiecun, m.chengben, m.jine "
                          "FROM kucunmingxi m JOIN pinming p ON p.id = m.spid ORDER BY m.id");
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << q.value(c).toString();
        book << cells.join('|');
    }
    // Only products with nonzero stock get an opening row. Code 01 (stock 5, cost 2) gets ruku 5,
    // chuku 0, jiecun 5, chengben 2, jine 10; code 03 (stock -2, cost 4) gets ruku 0, chuku 2,
    // jiecun -2, chengben 4, jine 0, so negative stock lands in chuku; 02 and 04 get none.
    EXPECT_EQ(book, (QStringList{"扳手|01|期初|5|0|5|2|10", "锤子|03|期初|0|2|-2|4|0"}));
}

TEST(FirstRun, MarkerRegistersOnceAndIsRemoved)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    QString msg;
    // A new folder is Created: prepare writes the database and the marker file, but no settings
    // file yet.
    ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Created) << msg.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.markerPath()));
    EXPECT_TRUE(QFileInfo::exists(folder.databasePath()));
    EXPECT_FALSE(QFileInfo::exists(folder.settingsPath()));

    // The marker is what triggers registration: registerIfMarked writes shd.ini and removes the
    // marker.
    EXPECT_TRUE(folder.registerIfMarked(&msg));
    EXPECT_FALSE(QFileInfo::exists(folder.markerPath()));
    QSettings ini(folder.settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("datasource/driver").toString(), "QSQLITE");
    // Named inside the folder, so a copy of the folder opens its own; owner-only files.
    EXPECT_EQ(ini.value("datasource/database").toString(), "shd.db");
    // Both files must be readable and writable by the owner and carry no read or write bit for
    // group or others.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString& path : {folder.settingsPath(), folder.databasePath()}) {
        const auto p = QFile::permissions(path);
        EXPECT_EQ(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0)
            << path.toStdString();
        EXPECT_EQ(p & ownerOnly, ownerOnly) << path.toStdString();
    }

    // Second start: the folder exists, no marker, nothing registered again.
    const QByteArray settingsBefore = fileBytes(folder.settingsPath());
    // With the folder already prepared, prepare answers Existing, registerIfMarked does nothing,
    // and shd.ini stays byte for byte as it was.
    EXPECT_EQ(folder.prepare(&msg), DataFolder::Prepared::Existing);
    EXPECT_FALSE(folder.registerIfMarked(&msg));
    EXPECT_EQ(fileBytes(folder.settingsPath()), settingsBefore);
    Database db;
    EXPECT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
}

// A shd.ini holding only the first account, put into the empty folder before the first
// start: the shop is made with that account, and the lines typed by hand stay as typed (an
// older Windows editor saves GBK, and a comma is part of the password).
TEST(FirstRun, AFirstAccountTypedIntoShdIniStartsTheShop)
{
    // Each case gives the raw bytes of a hand-typed shd.ini, what must remain at its start
    // afterwards, and a label for failures.
    const struct
    {
        const char* ini;
        const char* kept; // what stays of the typed lines once the account is made
        const char* why;
    } cases[] = {{"[initial]\r\nuser=\xb5\xea\xd6\xf7\r\npassword=a,b\r\n", "", "GBK, Windows line ends"},
                 {"[initial]\nuser=\xe5\xba\x97\xe4\xb8\xbb\npassword=a,b", "", "UTF-8, no last line end"},
                 {"; \xe5\xba\x97\n[Initial]\nuser=\xe5\xba\x97\xe4\xb8\xbb\npassword=a,b\n[other]\nx=1,2\n",
                  "; \xe5\xba\x97\n[other]\nx=1,2\n", "with other lines"}};
    // Each case gets its own empty folder; only the settings file is written before prepare, which
    // still counts the folder as Created.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        DataFolder folder(dir.path());
        QFile ini(folder.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.ini);
        ini.close();
        QString msg;
        ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Created) << c.why << msg.toStdString();
        ASSERT_TRUE(folder.registerIfMarked(&msg)) << c.why << msg.toStdString();
        // The password is in the database, hashed; it does not stay in the settings file,
        // whose other lines stay as typed.
        const QByteArray after = fileBytes(folder.settingsPath());
        // In the third case the comment line and the [other] section must stay first and
        // unchanged, while the account lines are gone.
        EXPECT_TRUE(after.startsWith(c.kept)) << c.why << after.toStdString();
        EXPECT_FALSE(after.contains("a,b")) << c.why;
        EXPECT_FALSE(after.toLower().contains("[initial]")) << c.why;
        Database db;
        ASSERT_TRUE(folder.openDatabase(db, &msg)) << c.why << msg.toStdString();
        // Exactly one account exists under the typed user name, and the built-in admin account was
        // not made.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM yonghu WHERE name = '店主'").toInt(), 1) << c.why;
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM yonghu WHERE name = 'admin'").toInt(), 0) << c.why;
        // Nor is it shown on the login screen, as the built-in first account's is.
        Session session;
        EXPECT_EQ(LoginService(db, session).hintText(folder.initialAccount()), QString()) << c.why;
        // The typed password, comma included, logs in as the typed user.
        EXPECT_EQ(LoginService(db, session).check("店主", "a,b").outcome, LoginService::Outcome::Success) << c.why;
    }
}

TEST(FirstRun, WithoutMarkerAndRegistrationTheDatabaseIsNotReached)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    QString msg;
    ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Created);
    // Removing the marker after prepare leaves the database file in place but skips registration.
    QFile::remove(folder.markerPath());
    EXPECT_FALSE(folder.registerIfMarked(&msg));
    Database db;
    // Without registration openDatabase refuses, its message says the folder is not registered,
    // and the Database stays closed.
    EXPECT_FALSE(folder.openDatabase(db, &msg));
    EXPECT_TRUE(msg.contains("尚未登记")) << msg.toStdString();
    EXPECT_FALSE(db.isOpen());
}

TEST(FirstRun, CompanionStartsOnlyWhenPresent)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    // With no companion script in the folder, startCompanion answers false.
    EXPECT_FALSE(folder.startCompanion());
    const QString flag = dir.filePath("started");
    QFile script(folder.companionPath());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script only touches a flag file, so its start can be seen from here.
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(flag).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(folder.startCompanion());
    // The flag may appear after startCompanion returns, so it is polled for up to 100 × 20 ms = 2
    // s.
    for (int i = 0; i < 100 && !QFileInfo::exists(flag); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(flag));
}

// Every refusal leaves the file byte for byte as it was, and creates nothing new. Under the
// shop's own name such a file was the shop's until its header went: a restore is offered.
TEST(OpenRefusals, BadFilesAreLeftUntouched)
{
    const struct
    {
        const char* name;
        QByteArray content;
        const char* file;
        DataFolder::OpenFailure why;
    } cases[] = {
        {"text file", QByteArray("这不是数据库\n"), "shd.db", DataFolder::OpenFailure::Damaged},
        {"empty file", QByteArray(), "shd.db", DataFolder::OpenFailure::Damaged},
        {"text file of another name", QByteArray("这不是数据库\n"), "other.db", DataFolder::OpenFailure::Other},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        DataFolder folder(dir.path());
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        // Points the settings at the bad file; since shd.ini now exists, prepare counts the folder
        // as Existing and creates nothing.
        QSettings(folder.settingsPath(), QSettings::IniFormat).setValue("datasource/database", path);
        QString msg;
        EXPECT_EQ(folder.prepare(&msg), DataFolder::Prepared::Existing) << c.name;
        Database db;
        DataFolder::OpenFailure why = DataFolder::OpenFailure::None;
        // The OpenFailure tells the cases apart: a bad file under the name shd.db is Damaged, one
        // under another name is Other, while the message is the same for both.
        EXPECT_FALSE(folder.openDatabase(db, &msg, &why)) << c.name;
        EXPECT_TRUE(msg.contains(QString::fromUtf8("不是本程序的数据库"))) << c.name << ": " << msg.toStdString();
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(fileBytes(path), c.content) << c.name;
        // No WAL log may appear beside the refused file.
        EXPECT_FALSE(QFileInfo::exists(path + "-wal")) << c.name;
    }
}

TEST(OpenRefusals, ForeignNewerAndMissingDatabases)
{
    // Another program's SQLite database.
    {
        QTemporaryDir dir;
        DataFolder folder(dir.path());
        {
            // Makes a valid SQLite database with an unrelated table at the shop's own database
            // path; the block closes it before the refused open.
            Database other;
            ConnectionSettings s;
            s.database = folder.databasePath();
            ASSERT_TRUE(other.open(s, nullptr));
            other.exec("CREATE TABLE invoices (n TEXT)").finish();
        }
        const QByteArray before = fileBytes(folder.databasePath());
        QSettings(folder.settingsPath(), QSettings::IniFormat).setValue("datasource/database", folder.databasePath());
        Database db;
        QString msg;
        EXPECT_FALSE(folder.openDatabase(db, &msg));
        EXPECT_TRUE(msg.contains("不是本程序的数据库")) << msg.toStdString();
        EXPECT_EQ(fileBytes(folder.databasePath()), before);
    }
    // A database written by a newer program.
    {
        TempShop shop;
        ASSERT_TRUE(shop.ok());
        // Raising the stored schema_version to 999, above the program's latest, makes the file
        // newer than the program.
        shop.db.exec("UPDATE shop_meta SET v = '999' WHERE k = 'schema_version'").finish();
        // Closed first, so no open connection can change the file between the read of its bytes
        // and the refused open.
        shop.db.close();
        const QByteArray before = fileBytes(shop.folder->databasePath());
        Database db;
        QString msg;
        EXPECT_FALSE(shop.folder->openDatabase(db, &msg));
        EXPECT_TRUE(msg.contains("更新版本")) << msg.toStdString();
        EXPECT_EQ(fileBytes(shop.folder->databasePath()), before);
    }
    // Registered, but the file is gone: no new empty database appears in its place.
    {
        TempShop shop;
        ASSERT_TRUE(shop.ok());
        shop.db.close();
        // The file is deleted while shd.ini still names it; the refused open must not create an
        // empty file in its place, and the folder still counts as Existing.
        QFile::remove(shop.folder->databasePath());
        Database db;
        QString msg;
        EXPECT_FALSE(shop.folder->openDatabase(db, &msg));
        EXPECT_TRUE(msg.contains("找不到数据库文件")) << msg.toStdString();
        EXPECT_FALSE(QFileInfo::exists(shop.folder->databasePath()));
        EXPECT_EQ(shop.folder->prepare(&msg), DataFolder::Prepared::Existing);
    }
}

TEST(DataFolderLock, ASecondProgramOnTheSameFolderIsRefused)
{
    QTemporaryDir dir;
    DataFolder first(dir.path());
    DataFolder second(dir.path());
    QString msg;
    // Two DataFolder objects on one path in one process: the second lock fails while the first
    // holds it, and says a program already runs on this folder.
    ASSERT_TRUE(first.lock(&msg)) << msg.toStdString();
    EXPECT_FALSE(second.lock(&msg));
    EXPECT_TRUE(msg.contains("已经在这个数据文件夹上运行")) << msg.toStdString();
}

TEST(DataFolderLock, TheLockOfACrashedProgramIsCleared)
{
    QTemporaryDir dir;
    // The child takes the lock and leaves through _exit, which runs no destructors and so leaves
    // shd.lock on disk; exit status 0 means the lock was taken.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataFolder crashed(dir.path());
        QString ignored;
        // Dies holding the lock, as a crash would: no destructor removes the file.
        _exit(crashed.lock(&ignored) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("shd.lock")));

    // The process that wrote the lock is gone, so a new lock on the folder succeeds.
    DataFolder next(dir.path());
    QString msg;
    EXPECT_TRUE(next.lock(&msg)) << msg.toStdString();
}

// A lock file copied with the folder of a running shop: its owner still runs, under this
// very name, but holds the original's lock, not the copy's.
TEST(DataFolderLock, ALockFileCopiedFromARunningShopDoesNotKeepTheCopyShut)
{
    QTemporaryDir root;
    // The running shop locks the folder shop under a temporary root; its lock file is then copied
    // byte for byte into another folder.
    DataFolder running(root.filePath("shop"));
    QString msg;
    ASSERT_TRUE(running.lock(&msg)) << msg.toStdString();
    QTemporaryDir copy;
    ASSERT_TRUE(QFile::copy(root.filePath("shop/shd.lock"), copy.filePath("shd.lock")));
    DataFolder copied(copy.path());
    // Taken by this same process, the copy's lock succeeds, while a second lock on the original
    // folder is still refused.
    EXPECT_TRUE(copied.lock(&msg)) << msg.toStdString();
    DataFolder second(root.filePath("shop"));
    EXPECT_FALSE(second.lock(&msg)) << "the running program's own folder stays shut";
}

// A lock of another computer may be held over a network folder where its flock does not
// reach: the folder stays shut, and the message names that computer and what to do.
TEST(DataFolderLock, ALockOfAnotherComputerNamesItAndTheFile)
{
    QTemporaryDir dir;
    QFile lock(dir.filePath("shd.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // A lock file that no process of this machine holds; the message must name the host written in
    // it, till-2, and the file shd.lock.
    lock.write("4242\ntandrel\ntill-2\n");
    lock.close();
    DataFolder folder(dir.path());
    QString msg;
    EXPECT_FALSE(folder.lock(&msg));
    EXPECT_TRUE(msg.contains("另一台电脑（till-2）") && msg.contains("shd.lock")) << msg.toStdString();
}

// A power cut can leave the lock file empty (created, its details never on disk): once it is
// a moment old and nobody holds it, it keeps nobody out.
TEST(DataFolderLock, AnEmptyLockLeftByAPowerCutIsCleared)
{
    QTemporaryDir dir;
    QFile lock(dir.filePath("shd.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    // setFileTime needs an open file, hence the reopen; the time set 60 seconds back makes the
    // empty lock old enough to count as left behind.
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    lock.close();
    DataFolder folder(dir.path());
    QString msg;
    EXPECT_TRUE(folder.lock(&msg)) << msg.toStdString();
}

TEST(DataFolderLock, AFolderThatCannotBeCreatedIsReported)
{
    QTemporaryDir dir;
    // A plain file sits where a folder would have to be, so file/shop cannot be created and lock
    // reports it.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DataFolder folder(dir.filePath("file/shop"));
    QString msg;
    EXPECT_FALSE(folder.lock(&msg));
    EXPECT_TRUE(msg.contains("无法创建数据文件夹")) << msg.toStdString();
}

TEST(SqliteSettings, WalAndFullSync)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // The shop's connection runs in WAL journal mode with synchronous 2, SQLite's FULL level.
    EXPECT_EQ(shop.db.scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(shop.db.scalar("PRAGMA synchronous").toInt(), 2);
}

TEST(WriteTransaction, RollsBackUnlessCommitted)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    try {
        // The second exec throws before commit, so the transaction is destroyed uncommitted and
        // the first insert is rolled back.
        WriteTransaction tx(shop.db);
        shop.db.exec("INSERT INTO kehu(kehu) VALUES ('甲')").finish();
        shop.db.exec("INSERT INTO no_such_table VALUES (1)").finish();
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 0);
    {
        // A committed transaction keeps its insert: one row afterwards.
        WriteTransaction tx(shop.db);
        shop.db.exec("INSERT INTO kehu(kehu) VALUES ('乙')").finish();
        tx.commit();
    }
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 1);
}

TEST(WriteTransaction, TellsWhatChangedOnlyAfterItCommits)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    QList<ShopChange> heard;
    QObject::connect(&shop.db.changes(), &ChangeNotifier::changed, [&](const ShopChange& c) {
        // The notice comes after the commit: what a listener reads again is already stored.
        EXPECT_FALSE(shop.db.inTransaction());
        heard << c;
    });

    {
        // Three writes that emit nothing: one destroyed without commit though it marked Customers,
        // one that throws, and one committed with no changed call.
        WriteTransaction tx(shop.db);
        shop.db.exec("INSERT INTO kehu(kehu) VALUES ('甲')").finish();
        tx.changed(ShopChange::Customers);
    }
    try {
        WriteTransaction tx(shop.db);
        tx.changed(ShopChange::Customers);
        shop.db.exec("INSERT INTO no_such_table VALUES (1)").finish();
        tx.commit();
    } catch (const DbError&) {
    }
    {
        WriteTransaction tx(shop.db);
        tx.commit(); // a write that changed no kind of shop data says nothing
    }
    letNoticesArrive();
    EXPECT_TRUE(heard.isEmpty());

    {
        // Marks within one transaction merge: kinds are combined and codes joined without repeats
        // in the order first seen, 001 002 003.
        WriteTransaction tx(shop.db);
        tx.changed(ShopChange::Products, {"001", "002"});
        tx.changed(ShopChange::Products | ShopChange::Stock, {"002", "003"});
        tx.changed(ShopChange::Documents);
        tx.commit();
    }
    letNoticesArrive();
    {
        // A mark with no codes widens the whole notice to all products, even between marks that
        // list codes.
        WriteTransaction tx(shop.db);
        tx.changed(ShopChange::Products, {"001"});
        tx.changed(ShopChange::Products); // no codes: any product
        tx.changed(ShopChange::Products, {"002"});
        tx.commit();
    }
    letNoticesArrive();
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0].kinds, ShopChange::Products | ShopChange::Stock | ShopChange::Documents);
    EXPECT_EQ(heard[0].productCodes, QStringList({"001", "002", "003"}));
    EXPECT_FALSE(heard[0].allProducts());
    EXPECT_TRUE(heard[1].allProducts());

    // Everything touches every kind, Settings included, and counts as all products.
    const ShopChange everything{ShopChange::Everything, {}};
    EXPECT_TRUE(everything.touches(ShopChange::Settings));
    EXPECT_TRUE(everything.allProducts());
}

namespace {

// Copies only the files at the top of the folder, skipping any .lock file, so the copy carries no
// lock.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!name.endsWith(".lock"))
            QFile::copy(from + "/" + name, to + "/" + name);
}

} // namespace

TEST(DataFolderCopy, ACopiedFolderWorksOnItsOwnDatabase)
{
    QTemporaryDir root;
    const QString original = root.filePath("shop");
    const QString copy = root.filePath("copy");
    {
        // The original shop is made and registered in its own scope, so its lock is released
        // before it is locked again below.
        DataFolder folder(original);
        QString msg;
        ASSERT_TRUE(folder.lock(&msg)) << msg.toStdString();
        ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Created) << msg.toStdString();
        ASSERT_TRUE(folder.registerIfMarked(&msg));
    }
    copyFolder(original, copy);
    // One copy as written now, one with the absolute path an older version wrote.
    const QString older = root.filePath("older");
    copyFolder(original, older);
    // The older copy's shd.ini is rewritten to name the original's shd.db by absolute path.
    QSettings(older + "/shd.ini", QSettings::IniFormat).setValue("datasource/database", original + "/shd.db");

    DataFolder first(original);
    Database firstDb;
    QString msg;
    // The original stays locked and open through the loop, so each copy must lock and open while
    // it is in use.
    ASSERT_TRUE(first.lock(&msg));
    ASSERT_TRUE(first.openDatabase(firstDb, &msg)) << msg.toStdString();
    for (const QString& home : {copy, older}) {
        DataFolder second(home);
        Database secondDb;
        ASSERT_TRUE(second.lock(&msg)) << "the copy has its own lock";
        ASSERT_TRUE(second.openDatabase(secondDb, &msg)) << msg.toStdString();
        // Each copy opens its own shd.db, compared by canonical path, whichever form its settings
        // use; a row written there must not show up in the original.
        EXPECT_EQ(QFileInfo(secondDb.settings().database).canonicalFilePath(),
                  QFileInfo(home + "/shd.db").canonicalFilePath());
        secondDb.exec("INSERT INTO kehu(kehu) VALUES (?)", {home}).finish();
        EXPECT_FALSE(firstDb.exists("SELECT 1 FROM kehu WHERE kehu = ?", {home})) << home.toStdString();
    }

    // An absolute path to a database kept elsewhere on purpose is still read.
    const QString elsewhere = root.filePath("elsewhere");
    copyFolder(original, elsewhere);
    QFile::rename(elsewhere + "/shd.db", elsewhere + "/kept.db");
    // The copy's settings now name kept.db in a third folder by absolute path, and openDatabase
    // uses that path unchanged.
    QSettings(copy + "/shd.ini", QSettings::IniFormat).setValue("datasource/database", elsewhere + "/kept.db");
    DataFolder third(copy);
    Database thirdDb;
    ASSERT_TRUE(third.openDatabase(thirdDb, &msg)) << msg.toStdString();
    EXPECT_EQ(thirdDb.settings().database, elsewhere + "/kept.db");
}

// Settings files as people edit them: Windows line ends and byte-order mark, other case,
// a path with spaces, Chinese characters (in UTF-8 or GBK), a comma or a semicolon.
TEST(DataFolderSettings, HandEditedSettingsNameTheDatabaseTyped)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    // Each case pairs the raw bytes of shd.ini with the path it must yield; a relative name is
    // taken inside the folder, and an empty expected path means readSettings refuses.
    const struct
    {
        const char* ini;
        QString database; // empty: refused
    } cases[] = {
        {"\xEF\xBB\xBF[datasource]\r\ndriver=QSQLITE\r\ndatabase=shd.db\r\n", home + "/shd.db"},
        {"[DataSource]\r\nDriver = qsqlite\r\nDatabase = shd.db\r\n", home + "/shd.db"},
        {"[datasource]\ndatabase=/srv/my shop/店铺 数据/shd.db\n", "/srv/my shop/店铺 数据/shd.db"},
        {"[datasource]\ndatabase=/srv/店铺, 二店/shd.db\n", "/srv/店铺, 二店/shd.db"},
        {"[datasource]\ndatabase=/srv/a;b/shd.db\n", "/srv/a;b/shd.db"},
        {"[datasource]\ndatabase=\"/srv/my shop/shd.db\"\n", "/srv/my shop/shd.db"},
        {"[datasource]\ndatabase=数据/shd.db\n", home + "/数据/shd.db"},
        // Saved by an older Chinese Windows editor: GBK, not UTF-8.
        {"[datasource]\r\ndatabase=/srv/\xb5\xea\xc6\xcc/shd.db\r\n", "/srv/店铺/shd.db"},
        // As the program itself writes such a path.
        {"[datasource]\ndatabase=\"/srv/店铺, 二店/a\\\\b.db\"\n", "/srv/店铺, 二店/a\\b.db"},
        {"[datasource]\ndriver=QSQLITE\n", {}},
        {"[datasource]\ndatabase=\n", {}},
    };
    for (const auto& c : cases) {
        QFile f(home + "/shd.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini);
        f.close();
        DataFolder folder(home);
        ConnectionSettings s;
        QString msg;
        // readSettings answers whether a database path was found; either that path or the message
        // about a missing database name is checked.
        const bool read = folder.readSettings(&s, &msg);
        EXPECT_EQ(read, !c.database.isEmpty()) << c.ini;
        if (read)
            EXPECT_EQ(s.database, c.database) << c.ini;
        else
            EXPECT_TRUE(msg.contains("没有数据库名称")) << msg.toStdString();
    }
}

TEST(OpenRefusals, ADamagedDatabaseIsToldAsDamagedAndLeftAsItIs)
{
    // Writes bytes over the file in place at the given offset, without truncating it.
    const auto overwrite = [](const QString& path, qint64 at, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        f.write(bytes);
    };
    // Four ways to break a closed shop file: fill page 1 after SQLite's 100-byte header, write
    // 0x0300 (768, not a power of two) into the page-size field at offset 16, cut the file to
    // three pages, or overwrite the root page of shop_meta.
    const struct
    {
        const char* name;
        std::function<void(const QString& path, qint64 pageSize)> damage;
    } cases[] = {
        {"broken first page", [&](const QString& p, qint64 page) { overwrite(p, 100, QByteArray(page - 100, '\xA5')); }},
        {"bad page size in the header", [&](const QString& p, qint64) { overwrite(p, 16, QByteArray("\x03\x00", 2)); }},
        {"truncated file", [](const QString& p, qint64 page) { QFile(p).resize(3 * page); }},
        {"damaged page of the version table", [&](const QString& p, qint64 page) {
             // A probe connection finds shop_meta's root page and is closed before the damage;
             // pages count from 1, so page n starts at (n - 1) × page size.
             Database probe;
             ConnectionSettings s;
             s.database = p;
             ASSERT_TRUE(probe.open(s, nullptr));
             const qint64 root =
                 probe.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'shop_meta'").toLongLong();
             probe.close();
             overwrite(p, (root - 1) * page, QByteArray(page, '\x5A'));
         }},
    };
    for (const auto& c : cases) {
        TempShop shop;
        ASSERT_TRUE(shop.ok());
        const qint64 pageSize = shop.db.scalar("PRAGMA page_size").toLongLong();
        shop.db.close();
        const QString path = shop.folder->databasePath();
        // The log must be empty or gone before the damage, since WAL frames would otherwise be
        // read in place of the damaged pages.
        ASSERT_FALSE(QFileInfo::exists(path + "-wal") && QFileInfo(path + "-wal").size() > 0);
        c.damage(path, pageSize);
        const QByteArray before = fileBytes(path);
        Database db;
        QString msg;
        EXPECT_FALSE(shop.folder->openDatabase(db, &msg)) << c.name;
        // Each damage must be reported as a damaged file that points to a backup, never as a
        // failed upgrade, and the file must stay exactly as damaged.
        EXPECT_TRUE(msg.startsWith("数据库文件已损坏")) << c.name << ": " << msg.toStdString();
        EXPECT_TRUE(msg.contains("备份")) << c.name;
        EXPECT_FALSE(msg.contains("无法升级")) << c.name;
        EXPECT_EQ(fileBytes(path), before) << c.name;
    }
}

// Killed while writing the lock file, a program leaves it empty; a broken file says nothing
// either. Neither keeps the next start out, nor makes it wait.
TEST(DataFolderLock, AnEmptyOrUnreadableLockIsStaleAtOnce)
{
    // An empty lock file and one of ten bytes that are no valid lock content; each must be treated
    // as stale at once, with lock succeeding within two seconds.
    for (const QByteArray& content : {QByteArray(), QByteArray("\xff\xfe\x00garbage", 10)}) {
        QTemporaryDir dir;
        QFile lock(dir.filePath("shd.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        DataFolder folder(dir.path());
        QString msg;
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(folder.lock(&msg)) << content.size() << ": " << msg.toStdString();
        EXPECT_LT(took.elapsed(), 2000);
    }
}

// The checks at opening read the file's header through SQLite: a descriptor of their own,
// once closed, would drop the locks the open connection holds on the file.
TEST(OpenRefusals, OpeningChecksLeaveTheLocksOfTheOpenConnection)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
    const QString live = shop.folder->databasePath();
    // The open connection holds locks on the database and on its -shm file, as heldPosixLocks
    // reports.
    const int held = heldPosixLocks(live);
    ASSERT_GT(held, 0);
    ASSERT_GT(heldPosixLocks(live + "-shm"), 0);
    Database second;
    QString msg;
    // A second open through the folder runs the opening checks in this process; after it closes,
    // the first connection's locks on the main file must all remain.
    ASSERT_TRUE(shop.folder->openDatabase(second, &msg)) << msg.toStdString();
    second.close();
    EXPECT_EQ(heldPosixLocks(live), held);
    EXPECT_GT(heldPosixLocks(live + "-shm"), 0);
}

// A restore cut off after the old database was put aside and before its checked copy took
// its place: the start finishes the swap when that is sure, else names both files.
TEST(OpenRefusals, ARestoreCutBetweenItsRenamesIsFinishedOrExplained)
{
    const struct
    {
        const char* name;
        bool damageCopy;
        bool logLeft;
        bool finished;
    } cases[] = {
        {"whole copy", false, false, true},
        {"damaged copy", true, false, false},
        {"the old file's log still beside the name", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempShop shop;
        ASSERT_TRUE(shop.ok());
        shop.db.exec("INSERT INTO dianhua(xingming) VALUES ('李四')").finish();
        shop.db.close();
        const QString live = shop.folder->databasePath();
        // staged is the checked copy waiting as shd.db.restore; safety is the name the old
        // database was put aside under.
        const QString staged = live + ".restore";
        const QString safety = QDir(shop.home()).filePath("shd-20261213-093000.db");
        ASSERT_TRUE(QFile::copy(live, staged));
        // Copy first, then rename the live file away: the state a restore leaves when cut right
        // after putting the old file aside, with no shd.db.
        ASSERT_TRUE(QFile::rename(live, safety));
        if (c.damageCopy) {
            QFile f(staged);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Overwrites 4000 bytes starting 8 bytes past the first 4096, so the staged copy fails
            // its check.
            f.seek(4096 + 8);
            f.write(QByteArray(4000, '\x5A'));
        }
        if (c.logLeft) {
            QFile f(live + "-wal");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // A non-empty log under the live name is left from the old file, so putting the copy
            // in place is not sure.
            f.write(QByteArray(64, '\x01'));
        }
        Database db;
        QString msg;
        DataFolder::OpenFailure why = DataFolder::OpenFailure::Other;
        // When finished, the staged copy has become shd.db and holds the inserted row. Otherwise
        // nothing is renamed, the failure is Missing, and the message names both the safety file
        // and shd.db.restore. The safety file stays in every case.
        EXPECT_EQ(shop.folder->openDatabase(db, &msg, &why), c.finished) << msg.toStdString();
        if (c.finished) {
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 1);
            EXPECT_FALSE(QFileInfo::exists(staged));
            EXPECT_EQ(why, DataFolder::OpenFailure::None);
        } else {
            EXPECT_EQ(why, DataFolder::OpenFailure::Missing);
            EXPECT_TRUE(msg.startsWith("找不到数据库文件")) << msg.toStdString();
            EXPECT_TRUE(msg.contains(QDir::toNativeSeparators(safety))) << msg.toStdString();
            EXPECT_TRUE(msg.contains("shd.db.restore")) << msg.toStdString();
            EXPECT_TRUE(QFileInfo::exists(staged));
            EXPECT_FALSE(QFileInfo::exists(live));
        }
        EXPECT_TRUE(QFileInfo::exists(safety));
    }
}

TEST(DamagedDatabase, EveryWritingActionIsRefusedUntilAnotherFileIsOpened)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // markDamaged flags the open database with a reason text.
    shop.db.markDamaged("row 12 missing from index");
    // Kind 0 tries a WriteTransaction and kind 1 a DraftWrite; both must throw DbError at
    // construction, with the damaged message and the pointer to the recovery tool.
    for (int kind = 0; kind < 2; ++kind) {
        try {
            if (kind == 0)
                WriteTransaction tx(shop.db);
            else
                DraftWrite draft(shop.db);
            ADD_FAILURE() << "a write began on a damaged file";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith("数据库文件已损坏")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("工具”→“数据恢复")) << e.text().toStdString();
        }
    }
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM dianhua").toInt(), 0) << "reading goes on";
    QString msg;
    // Opening the database again through the folder clears the mark, so a write can begin and
    // commit.
    ASSERT_TRUE(shop.folder->openDatabase(shop.db, &msg));
    WriteTransaction tx(shop.db);
    tx.commit();
}

// A list scrolled half-way holds a read of the file open between turns of the event loop.
// Once another connection of the program (an import off the interface thread) has written,
// this connection must neither refuse to write nor read what was there before.
TEST(WriteTransaction, ListsScrolledHalfWayKeepNoOldViewOfTheFile)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    {
        WriteTransaction tx(shop.db);
        // 1,000 products in one transaction, codes 10010000 to 10010999.
        for (int i = 0; i < 1000; ++i)
            shop.db.exec("INSERT INTO pinming(bianma, pinming, shuliang) VALUES (?, ?, 5)",
                         {QStringLiteral("1001%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i)})
                .finish();
        tx.commit();
    }
    const auto stockOfFirst = [&] { return shop.db.scalar("SELECT shuliang FROM pinming WHERE bianma = '10010000'").toInt(); };
    QSqlQueryModel list;
    // browse gives the model a query it fetches in batches, so canFetchMore is true and the read
    // stays open; the RowReader keeps its statement open after 10 rows as well.
    list.setQuery(shop.db.browse("SELECT bianma, pinming FROM pinming ORDER BY bianma"));
    ASSERT_TRUE(list.canFetchMore());
    const int shown = list.rowCount();
    RowReader lines(shop.db, "SELECT bianma FROM pinming ORDER BY bianma");
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(lines.next());

    Database import;
    QString error;
    // A second connection to the same file with the shop's SQLite settings, writing independently
    // of the shop connection.
    ASSERT_TRUE(import.open(shop.db.settings(), &error)) << error.toStdString();
    import.applySqliteSettings();
    const auto setStock = [&](int n) {
        WriteTransaction tx(import);
        import.exec("UPDATE pinming SET shuliang = ? WHERE bianma = '10010000'", {n}).finish();
        tx.commit();
    };
    setStock(7);
    // The notice is sent by hand and delivered; afterwards the shop connection must read 7, not
    // the value from when its open reads began.
    shop.db.changes().notify({ShopChange::Products | ShopChange::Stock, {}});
    letNoticesArrive();
    EXPECT_EQ(stockOfFirst(), 7) << "read from before the other connection wrote";

    // Stock changes again after the notice; a write on the shop connection must still begin, since
    // SQLite refuses to turn a read on an old snapshot into a write, and the read then gives 8.
    setStock(8);
    EXPECT_NO_THROW({
        WriteTransaction tx(shop.db);
        shop.db.exec("INSERT INTO kehu(kehu) VALUES ('甲')").finish();
        tx.commit();
    });
    EXPECT_EQ(stockOfFirst(), 8);

    // Both go on where they were.
    while (list.canFetchMore())
        list.fetchMore();
    // Both readers resume: the list fills to all 1,000 rows in code order across the first batch's
    // edge, and the RowReader's eleventh row is code 10010010.
    ASSERT_EQ(list.rowCount(), 1000);
    EXPECT_GT(1000, shown);
    for (int r : {0, shown - 1, shown, 999})
        EXPECT_EQ(list.index(r, 0).data().toString(), QStringLiteral("1001%1").arg(r, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.text(0), "10010010");

    // A lock another connection of this program holds is not blamed on another computer;
    // one held by another program still is.
    shop.db.exec("PRAGMA busy_timeout = 50").finish();
    // With a 50 ms busy timeout, tries to begin a write and returns the message a refusal would
    // show, or an empty string if the write began.
    const auto refusalWhileHeld = [&] {
        try {
            WriteTransaction tx(shop.db);
        } catch (const DbError& e) {
            return Messages::databaseError("没有保存。", e.text());
        }
        return QString();
    };
    {
        // While the import connection holds a write, the refusal names this program's other
        // window, not another computer.
        WriteTransaction held(import);
        const QString here = refusalWhileHeld();
        EXPECT_TRUE(here.contains("本程序正在别的窗口里保存数据")) << here.toStdString();
        EXPECT_FALSE(here.contains("另一台电脑")) << here.toStdString();
    }
    import.close();
    sqlite3* other = nullptr;
    // A raw sqlite3 connection outside the program's Database takes the write lock with BEGIN
    // IMMEDIATE; the refusal must then point to another computer.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(shop.db.settings().database).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString elsewhere = refusalWhileHeld();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(elsewhere.contains("另一台电脑")) << elsewhere.toStdString();
}
