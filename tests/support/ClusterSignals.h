#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>

// Sends `signal` (SIGSTOP, SIGCONT) to every process of the PostgreSQL cluster in `dataDir`:
// the postmaster and its children (backends, checkpointer, walwriter …). A frozen server.
inline bool signalCluster(const QString& dataDir, int signal)
{
    QFile pidFile(dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    if (postmaster <= 0)
        return false;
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
