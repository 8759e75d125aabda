// Runs against a real PostgreSQL server when TANDREL_TEST_PG names one, e.g.
// TANDREL_TEST_PG="host=127.0.0.1 port=5432 dbname=shoptest user=shop password=pw".
// Each test makes a database of its own beside the named one (the role needs CREATEDB).
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "salesdesk/DeskOpening.h"
#include "users/LoginService.h"
#include "common/Session.h"

#include "PgTestFolder.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PostgreSql, NewSharedDatabaseIsCreatedAndUsable)
{
    PgTestFolder server(QStringLiteral("datastore"));
    if (!server.skipReason.isEmpty())
        GTEST_SKIP() << server.skipReason.toStdString();
    ASSERT_TRUE(server.ready()) << server.error.toStdString();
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
