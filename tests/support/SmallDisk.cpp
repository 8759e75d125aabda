/*
 * Mounts a tmpfs of a fixed size over a temporary folder and fills or empties it through one
 * filler file. The constructor records why in m_why when the process is not root or the mount
 * fails. The destructor unmounts only what it mounted.
 */
#include "SmallDisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(int megabytes)
{
    if (geteuid() != 0) {
        m_why = QStringLiteral("a full disk needs a tmpfs mount, which needs root");
        return;
    }
    // E.g. 3 megabytes gives "size=3m".
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH detaches the mount even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    const QByteArray name = QFile::encodeName(m_dir.path() + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Stops at the first write that writes nothing or fails, such as when the disk is full.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block, byte by byte, so that not even a small write fits.
    while (::write(fd, "x", 1) == 1) {
    }
    ::close(fd);
}

void SmallDisk::free()
{
    QFile::remove(m_dir.path() + QStringLiteral("/filler"));
}
