/*
 * Starts a PostgreSQL cluster in a temporary folder through a test script, then drives it with
 * pg_ctl and signals. The constructor leaves server empty and skipReason set when no cluster could
 * be started. restart, stop and start each run the pg_ctl inside the folder's pg directory and
 * succeed only on a clean zero exit. The destructor resumes frozen processes before the stop
 * script runs.
 */
#include "OwnCluster.h"

#include "ClusterSignals.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

OwnCluster::OwnCluster()
{
    // Without the variable there are no server programs to start one with, so server stays empty.
    if (qEnvironmentVariableIsEmpty("TANDREL_TEST_PG")) {
        skipReason = QStringLiteral("no PostgreSQL test server: TANDREL_TEST_PG is not set");
        return;
    }
    // The cluster's account (not root) reaches it.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther
                                          | QFile::ReadGroup | QFile::ExeGroup);
    QProcess start;
    start.start(QStringLiteral(TEST_SCRIPTS "/start-test-postgres"), {dir.filePath("pg")});
    start.waitForFinished(120000);
    // The start script prints the connection string on standard output; empty output means it
    // failed, and its standard error becomes the reason.
    server = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
    if (server.isEmpty())
        skipReason = QStringLiteral("no cluster of its own: ") + QString::fromUtf8(start.readAllStandardError());
}

OwnCluster::~OwnCluster()
{
    // Resumes any processes a test left under SIGSTOP before the stop script is run on them.
    signalAll(SIGCONT);
    QProcess::execute(QStringLiteral(TEST_SCRIPTS "/stop-test-servers"), {dir.path()});
}

namespace {

bool pgCtl(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(script, args);
    // True only when pg_ctl finished within 90 seconds, was not killed, and exited with 0; a
    // timeout counts as failure.
    return p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

bool OwnCluster::restart(const QString& mode)
{
    return pgCtl(dir.filePath("pg/pg_ctl"), {"restart", "-m", mode, "-w", "-t", "60"});
}

bool OwnCluster::stop(const QString& mode)
{
    return pgCtl(dir.filePath("pg/pg_ctl"), {"stop", "-m", mode, "-w", "-t", "60"});
}

bool OwnCluster::start()
{
    // The server's own record of how it last ran: each argument quoted, the data folder
    // after -D (pg_ctl adds that itself).
    QFile opts(dir.filePath("pg/data/postmaster.opts"));
    if (!opts.open(QIODevice::ReadOnly))
        return false;
    QStringList args;
    const QString text = QString::fromLocal8Bit(opts.readAll());
    // Collects each double-quoted argument without its quotes.
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("\"([^\"]*)\"")).globalMatch(text))
        args << m.captured(1);
    // The -D and the folder after it are removed together, since pg_ctl passes the data folder
    // itself.
    const qsizetype data = args.indexOf(QStringLiteral("-D"));
    if (data >= 0)
        args.remove(data, 2);
    // The remaining options are joined with spaces and handed to the server through -o; -w waits
    // up to 60 seconds for it to answer.
    return pgCtl(dir.filePath("pg/pg_ctl"), {"start", "-w", "-t", "60", "-o", args.join(QLatin1Char(' '))});
}

bool OwnCluster::signalAll(int signal)
{
    return signalCluster(dir.filePath("pg/data"), signal);
}
