#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted on a throwaway folder, to run the shop on a disk that fills up.
// Mounting needs root: without it available() is false and why() says so.
class SmallDisk
{
public:
    explicit SmallDisk(int megabytes = 3);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }

    // Writes a filler file until the disk refuses another byte; free() removes it.
    void fill();
    void free();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
