// Runs against a real PostgreSQL server when TANDREL_TEST_PG names one, e.g.
// TANDREL_TEST_PG="host=127.0.0.1 port=5432 dbname=postgres user=shoptest password=pw".
// Each test makes a database of its own beside the named one (the role needs CREATEDB).
#include "datastore/DataFolder.h"
#include "datastore/DocumentNumbers.h"
#include "datastore/Database.h"
#include "datastore/RowReader.h"
#include "datastore/Schema.h"
#include "salesdesk/DeskOpening.h"
#include "maintenance/Backup.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/StockIn.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "users/LoginService.h"
#include "common/Session.h"

#include "DeskLines.h"
#include "PgTestFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

TEST(PostgreSql, NewSharedDatabaseIsCreatedAndUsable)
{
    PgTestFolder server(QStringLiteral("datastore"));
    NEED_PG_DATABASE(server);
    DataFolder folder(server.path());
    QString msg;
    ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Existing);

    Database db;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(Schema::storedVersion(db), Schema::latestVersion());
    EXPECT_EQ(Schema::check(db, nullptr), Schema::Check::Ok);

    Session s;
    LoginService login(db, s);
    ASSERT_EQ(login.check("admin", "888888").outcome, LoginService::Outcome::Success);
    db.exec("INSERT INTO bianhao(bianhao) VALUES (?)", {"000001"}).finish();
    db.exec("INSERT INTO songhuodan(kehu, jine, shuliang) VALUES (?, ?, ?)", {"O'Neil", "10.25", "-2"}).finish();
    EXPECT_EQ(db.scalar("SELECT SUM(jine) FROM songhuodan WHERE kehu = ?", {"O'Neil"}).toString(), "10.25");
    {
        // Bulk reads go through QtSql here: the same values.
        RowReader rows(db, "SELECT kehu, jine, shuliang, beizhu FROM songhuodan WHERE kehu = ?", {"O'Neil"});
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.text(0), "O'Neil");
        EXPECT_EQ(rows.decimal(1), Decimal::fromRaw(10'250'000));
        EXPECT_EQ(rows.decimal(2), Decimal::fromInt(-2));
        EXPECT_TRUE(rows.isNull(3));
        EXPECT_EQ(rows.columnName(1), "jine");
        EXPECT_FALSE(rows.next());
    }
    const DeskStart start = DeskOpening::open(db, s, QDate(2026, 12, 13));
    EXPECT_EQ(start.documentNumber, "000002");
    EXPECT_TRUE(s.isAdministrator());
    EXPECT_THROW(db.exec("INSERT INTO bianhao(bianhao) VALUES (?)", {"000001"}), DbError);
    db.close();

    // A second start finds the shop as it was.
    Database again;
    ASSERT_TRUE(folder.openDatabase(again, &msg)) << msg.toStdString();
    EXPECT_EQ(again.scalar("SELECT COUNT(*) FROM yonghu").toInt(), 1);
}

// The issued numbers are counted in a row of their own, also on a server that had numbers
// before the count was kept; many rows inserted or deleted in one statement move it as
// much.
TEST(PostgreSql, TheIssuedNumbersAreCountedAsTheyComeAndGo)
{
    PgTestFolder server(QStringLiteral("numbercount"));
    NEED_PG_DATABASE(server);
    const auto open = [&](Database& db) {
        QString msg;
        return DataFolder(server.path()).openDatabase(db, &msg) ? std::string() : msg.toStdString();
    };
    {
        Database db;
        ASSERT_EQ(open(db), "");
        db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001'), ('000002'), ('000003')").finish();
        // As a server from before the count was kept.
        db.exec("DROP TABLE bianhao_count").finish();
        db.exec("DROP TRIGGER tr_bianhao_count_insert ON bianhao").finish();
        db.exec("DROP TRIGGER tr_bianhao_count_delete ON bianhao").finish();
        db.exec("DROP FUNCTION bianhao_counts()").finish();
        db.exec("DROP TABLE danjubiaoshi").finish();
        db.exec("DROP TABLE zhongduan").finish();
        db.exec("UPDATE shop_meta SET v = '22' WHERE k = 'schema_version'").finish();
    }
    Database db;
    ASSERT_EQ(open(db), "");
    EXPECT_EQ(Schema::check(db, nullptr), Schema::Check::Ok);
    EXPECT_EQ(db.scalar("SELECT n FROM bianhao_count").toInt(), 3);
    db.exec("INSERT INTO bianhao(bianhao) VALUES ('000004'), ('000005')").finish();
    db.exec("DELETE FROM bianhao WHERE bianhao IN ('000001', '000002', '000003')").finish();
    EXPECT_EQ(db.scalar("SELECT n FROM bianhao_count").toInt(), 2);
    EXPECT_EQ(DocumentNumbers::next(db, QString()), "000003");
}

// Two tills on one server database, selling the same product and taking in stock at the
// same moment: every document gets a number of its own, no refusal, the stock adds up.
TEST(PostgreSql, TwoTillsSellAndBuyAtTheSameMoment)
{
    PgTestFolder server(QStringLiteral("twotills"));
    NEED_PG_DATABASE(server);
    QTemporaryDir secondTill;
    ASSERT_TRUE(QFile::copy(server.path() + "/shd.ini", secondTill.filePath("shd.ini")));
    {
        DataFolder folder(server.path());
        Database db;
        QString msg;
        ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                "VALUES ('01010001', '扳手', '个', 100, 8, 800, 12.5)")
            .finish();
    }

    constexpr int kRounds = 10;
    const auto till = [&](const QString& home, const QString& customer, QStringList* numbers, QString* failure) {
        DataFolder folder(home);
        Database db;
        QString msg;
        if (!folder.openDatabase(db, &msg)) {
            *failure = msg;
            return;
        }
        Session session;
        session.CurrentUser = "admin";
        session.AdminKey = session.CurrentUserKey = "admin88key";
        for (int i = 0; i < kRounds; ++i) {
            SalesDraft desk(db, session);
            const auto added = desk.addLine(deskLine("扳手", "1", "12.5", customer));
            SalesCommit::Input in{customer, "admin", "", "2026-12-13", desk.runningTotal().toFixed(2), "0", "0",
                                  desk.runningProfit().toFixed(2)};
            const auto sold = SalesCommit(db, session).commit(in);
            if (added.refusal || sold.refusal) {
                *failure = (added.refusal ? added.refusal : sold.refusal)->text;
                return;
            }
            *numbers << sold.number;
            PurchaseDocument document(db);
            StockIn stockIn(db, session, document);
            const ActionResult line =
                stockIn.addLine({"01010001", "扳手", "个", "3", "8", "24.00", "甲公司", "2026-12-13", "0101"});
            const ActionResult bought = line.done ? stockIn.commit() : line;
            if (!bought.done) {
                *failure = bought.notice.text;
                return;
            }
            *numbers << QStringLiteral("进") + stockIn.committedNumber();
        }
    };
    QStringList first, second;
    QString firstFailure, secondFailure;
    std::thread other([&] { till(secondTill.path(), "李四", &second, &secondFailure); });
    till(server.path(), "张三", &first, &firstFailure);
    other.join();
    ASSERT_TRUE(firstFailure.isEmpty()) << firstFailure.toStdString();
    ASSERT_TRUE(secondFailure.isEmpty()) << secondFailure.toStdString();

    const QStringList all = first + second;
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 4 * kRounds) << all.join(' ').toStdString();
    DataFolder folder(server.path());
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(db.scalar("SELECT shuliang FROM pinming WHERE pinming = '扳手'").toDouble(), 100 - 2 * kRounds + 6 * kRounds);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT b) FROM jinhuo").toInt(), 2 * kRounds);
}

// The server's dump holds the accounts too: the owner's only, as a backup file of the shop.
TEST(PostgreSql, TheDumpIsTheOwnersOnly)
{
    PgTestFolder server(QStringLiteral("dump"));
    NEED_PG_DATABASE(server);
    DataFolder folder(server.path());
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    QTemporaryDir out;
    const Backup::Result r = Backup(db, folder).backup(out.path());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(r.path) & others, QFileDevice::Permissions());
}

// While one till's writing action runs, another till still puts lines of known products on
// its desk; a line that adds to what all tills share (here a new unit) waits for that
// action and then sees what it added, instead of adding it a second time.
TEST(PostgreSql, DeskLinesWaitForOtherTillsOnlyToAddWhatTheyShare)
{
    PgTestFolder server(QStringLiteral("desklines"));
    NEED_PG_DATABASE(server);
    QTemporaryDir secondTill;
    ASSERT_TRUE(QFile::copy(server.path() + "/shd.ini", secondTill.filePath("shd.ini")));
    DataFolder folder(server.path());
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
            "VALUES ('01010001', '扳手', '个', 100, 8, 800, 12.5)")
        .finish();
    db.exec("INSERT INTO danwei(danwei) VALUES ('个')").finish();
    db.exec("INSERT INTO fahuoren(fahuoren) VALUES ('admin')").finish();

    std::atomic<int> linesAdded{0};
    QString failure;
    std::optional<WriteTransaction> other(std::in_place, db);
    db.exec("INSERT INTO danwei(danwei) VALUES ('箱')").finish();
    std::thread till([&] {
        DataFolder tillFolder(secondTill.path());
        Database tillDb;
        QString why;
        if (!tillFolder.openDatabase(tillDb, &why)) {
            failure = why;
            linesAdded = -1;
            return;
        }
        tillDb.setTerminal(QStringLiteral("second"));
        Session session;
        session.CurrentUser = QStringLiteral("admin");
        SalesDraft desk(tillDb, session);
        auto boxed = deskLine(QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("30"));
        boxed.unit = QStringLiteral("箱");
        for (const auto& line : {deskLine(QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("12.5")), boxed}) {
            const auto added = desk.addLine(line);
            if (added.refusal) {
                failure = added.refusal->text;
                linesAdded = -1;
                return;
            }
            ++linesAdded;
        }
    });
    // The first line goes through while the other action holds its turn (waiting for it
    // would take the whole lock timeout and refuse).
    QElapsedTimer waited;
    waited.start();
    while (linesAdded == 0 && waited.elapsed() < 5000)
        QThread::msleep(5);
    EXPECT_EQ(linesAdded.load(), 1) << failure.toStdString();
    QThread::msleep(300); // the boxed line is waiting now
    EXPECT_EQ(linesAdded.load(), 1) << "the line with a new unit did not wait";
    other->commit();
    other.reset();
    till.join();
    EXPECT_EQ(linesAdded.load(), 2) << failure.toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM danwei WHERE danwei = '箱'").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM songhuodantmp").toInt(), 2);
}
