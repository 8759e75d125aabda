#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

// How many POSIX (fcntl) locks this process holds on `path`, as the kernel lists them in
// /proc/locks: "1: POSIX  ADVISORY  READ 4242 08:01:1234567 128 128". -1 when unreadable.
inline int heldPosixLocks(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    const QString pid = QString::number(::getpid());
    const QString inode = QLatin1Char(':') + QString::number(st.st_ino);
    int held = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        // A waiting lock is listed with "->" after its number.
        if (f.size() >= 6 && f.at(1) == QLatin1String("POSIX") && f.at(4) == pid && f.at(5).endsWith(inode))
            ++held;
    }
    return held;
}
