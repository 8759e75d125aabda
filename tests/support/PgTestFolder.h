#pragma once

#include <QString>
#include <QTemporaryDir>

class Database;

// A data folder whose shd.ini names a fresh database of its own on the server given by
// TANDREL_TEST_PG (e.g. "host=127.0.0.1 port=5432 dbname=postgres user=shoptest password=pw", as ./test sets it),
// so that server tests running side by side never empty each other's tables.
struct PgTestFolder
{
    QTemporaryDir dir;
    QString skipReason; // set when no server is configured: the test should skip
    QString error;      // set when the server is configured but the database could not be made

    // `name` becomes part of the database name: letters, digits and '_' only.
    explicit PgTestFolder(const QString& name);
    // The same on the server `server` names (in TANDREL_TEST_PG's form).
    PgTestFolder(const QString& name, const QString& server);
    bool ready() const { return skipReason.isEmpty() && error.isEmpty(); }
    QString path() const { return dir.path(); }
    // Opens the shop its shd.ini names, as a till starting on this folder does; false, and
    // why in `message`, when the folder or the database does not open.
    bool open(Database& db, QString* message) const;
};

// The opening of a test on the server, for a PgTestFolder or an OwnCluster: skipped where no
// test server is set, failed where its fresh database could not be made.
#define SKIP_WITHOUT_PG(server)                                                                    \
    if (!(server).skipReason.isEmpty())                                                            \
    GTEST_SKIP() << (server).skipReason.toStdString()
#define NEED_PG_DATABASE(server)                                                                   \
    SKIP_WITHOUT_PG(server);                                                                       \
    ASSERT_TRUE((server).ready()) << (server).error.toStdString()
// The same in a Qt Test.
#define QSKIP_WITHOUT_PG(server)                                                                   \
    if (!(server).skipReason.isEmpty())                                                            \
    QSKIP(qPrintable((server).skipReason))
#define QNEED_PG_DATABASE(server)                                                                  \
    QSKIP_WITHOUT_PG(server);                                                                      \
    QVERIFY2((server).ready(), qPrintable((server).error))
