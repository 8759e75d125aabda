#include "OwnCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

OwnCluster::OwnCluster()
{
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
    server = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
    if (server.isEmpty())
        skipReason = QStringLiteral("no cluster of its own: ") + QString::fromUtf8(start.readAllStandardError());
}

OwnCluster::~OwnCluster()
{
    signalAll(SIGCONT);
    QProcess::execute(QStringLiteral(TEST_SCRIPTS "/stop-test-servers"), {dir.path()});
}

namespace {

bool pgCtl(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(script, args);
    return p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

bool OwnCluster::restart(const QString& mode)
{
    return pgCtl(dir.filePath("pg/pg_ctl"), {"restart", "-m", mode, "-w", "-t", "60"});
}

bool OwnCluster::signalAll(int signal)
{
    QFile pidFile(dir.filePath("pg/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    if (postmaster <= 0)
        return false;
    // The postmaster and its children (backends, checkpointer, walwriter …).
    QStringList pids{QString::number(postmaster)};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == postmaster)
            pids << entry;
    }
    bool ok = true;
    for (const QString& pid : pids)
        ok = ::kill(pid.toInt(), signal) == 0 && ok;
    return ok;
}
