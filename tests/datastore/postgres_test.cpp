// Runs against a real PostgreSQL server when TANDREL_TEST_PG names one, e.g.
// TANDREL_TEST_PG="host=127.0.0.1 port=5432 dbname=shoptest user=shop password=pw".
// The database is emptied first: point it at a throwaway database only.
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "salesdesk/DeskOpening.h"
#include "users/LoginService.h"
#include "common/Session.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QMap<QString, QString> pgSettings()
{
    QMap<QString, QString> out;
    for (const QString& part : qEnvironmentVariable("TANDREL_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

} // namespace

TEST(PostgreSql, NewSharedDatabaseIsCreatedAndUsable)
{
    const auto pg = pgSettings();
    if (pg.isEmpty())
        GTEST_SKIP() << "TANDREL_TEST_PG not set";

    QTemporaryDir dir;
    {
        QSettings ini(dir.filePath("shd.ini"), QSettings::IniFormat);
        ini.setValue("datasource/driver", "QPSQL");
        ini.setValue("datasource/host", pg.value("host", "127.0.0.1"));
        ini.setValue("datasource/port", pg.value("port", "5432"));
        ini.setValue("datasource/database", pg.value("dbname"));
        ini.setValue("datasource/user", pg.value("user"));
        ini.setValue("datasource/password", pg.value("password"));
    }
    DataFolder folder(dir.path());
    QString msg;
    ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Existing);
    {
        Database raw;
        ConnectionSettings s;
        ASSERT_TRUE(folder.readSettings(&s, &msg)) << msg.toStdString();
        ASSERT_TRUE(raw.open(s, &msg)) << msg.toStdString();
        raw.exec("DROP SCHEMA public CASCADE").finish();
        raw.exec("CREATE SCHEMA public").finish();
    }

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
