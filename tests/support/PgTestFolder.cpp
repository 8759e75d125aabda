/*
 * Makes a database of the test's own on a shared PostgreSQL server and a data folder whose shd.ini
 * points at it. The server string is parsed into key/value settings, then the base database is
 * opened to drop and recreate the test's database, and only after that is the ini written. A
 * failure before then leaves skipReason or error set and no ini. open() then goes through
 * DataFolder as a till would.
 */
#include "PgTestFolder.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"

#include <QMap>
#include <QSettings>

namespace {

// Splits on spaces into "key=value" words; a word with no '=' or starting with '=' is dropped, and
// a repeated key keeps its last value. E.g. "host=h port=5433" gives {host: h, port: 5433}.
QMap<QString, QString> pgSettings(const QString& server)
{
    QMap<QString, QString> out;
    for (const QString& part : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

} // namespace

PgTestFolder::PgTestFolder(const QString& name) : PgTestFolder(name, qEnvironmentVariable("TANDREL_TEST_PG")) {}

PgTestFolder::PgTestFolder(const QString& name, const QString& server)
{
    const auto pg = pgSettings(server);
    // A variable that is set but holds no key=value word also ends here.
    if (pg.isEmpty()) {
        skipReason = QStringLiteral("no PostgreSQL test server: TANDREL_TEST_PG is not set (./test starts a cluster of its own where PostgreSQL's server programs are installed)");
        return;
    }
    ConnectionSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = pg.value(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    s.port = pg.value(QStringLiteral("port"), QStringLiteral("5432")).toInt();
    s.database = pg.value(QStringLiteral("dbname"));
    s.user = pg.value(QStringLiteral("user"));
    s.password = pg.value(QStringLiteral("password"));
    // E.g. dbname=postgres and name "SalesDesk" give postgres_salesdesk.
    const QString own = s.database + QLatin1Char('_') + name.toLower();
    {
        // The connection to the base database is scoped to this block, ending before the ini is
        // written.
        Database server;
        if (!server.open(s, &error))
            return;
        try {
            // Dropping first gives each run an empty database even when an earlier run left one
            // behind.
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(own)).finish();
            server.exec(QStringLiteral("CREATE DATABASE %1").arg(own)).finish();
        } catch (const DbError& e) {
            error = e.text();
            return;
        }
    }
    // The ini names the test's own database, not the base one from the server string.
    QSettings ini(dir.filePath(QStringLiteral("shd.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("datasource/driver"), s.driver);
    ini.setValue(QStringLiteral("datasource/host"), s.host);
    ini.setValue(QStringLiteral("datasource/port"), s.port);
    ini.setValue(QStringLiteral("datasource/database"), own);
    ini.setValue(QStringLiteral("datasource/user"), s.user);
    ini.setValue(QStringLiteral("datasource/password"), s.password);
}

bool PgTestFolder::open(Database& db, QString* message) const
{
    DataFolder folder(path());
    // Only a folder found already existing, as the constructor left it, counts; any other outcome
    // of prepare is false.
    if (folder.prepare(message) != DataFolder::Prepared::Existing)
        return false;
    return folder.openDatabase(db, message);
}
