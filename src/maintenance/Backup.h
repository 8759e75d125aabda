#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class Database;
class DataFolder;
struct Session;

// Backup and restore of the shop database with its pictures. A backup is written through
// SQLite's online backup into a temporary name, checked, then renamed; a restore checks
// the candidate on a private copy, keeps the current database as a dated copy, and swaps
// only while the connection is closed.
class Backup
{
public:
    struct Result
    {
        bool ok = false;
        QString message; // what the operator is shown
        QString path;    // the file written or kept
        // An automatic backup's failure that could not be kept for the next start (its
        // disk is full too): to be told at once.
        bool unrecorded = false;
    };
    // Told the share done (0..100); false asks to stop.
    using Progress = std::function<bool(int percent)>;

    Backup(Database& db, DataFolder& folder);

    static QString fileName() { return QStringLiteral("shd.db"); }

    // Safe off the interface thread: reads the live file through its own connection.
    Result backup(const QString& targetFolder, const Progress& progress = {}) const;
    // Writes one checked copy to exactly `targetFile` (temporary name, check, rename).
    Result copyTo(const QString& targetFile, const Progress& progress = {}) const;

    // Whether `name` is a file a restore may take: shd.db, a daily backup (shd-yyyy-MM-dd.db),
    // a copy kept by a restore or a backup (shd-yyyyMMdd-HHmmss.db).
    static bool isRestorableName(const QString& name);

    // The checks of a restore, on a private copy next to the live database; safe off the
    // interface thread. The candidate is read through SQLite, so a write-ahead log left
    // beside it comes along. On success `staged` names the copy that restore() swaps in.
    Result prepareRestore(const QString& candidate, QString* staged, const Progress& progress = {}) const;
    // Closes the connection, keeps the current database as a dated copy, puts the staged
    // copy in its place and opens it; on any failure the shop is put back as it was.
    // Administrators only; the restored database records when, by whom and from where.
    Result restore(const QString& candidate, const QString& staged, const QDateTime& now, const Session& by) const;
    // The same before anyone can log in: the start found the database damaged or missing.
    Result restoreAtStart(const QString& candidate, const QString& staged, const QDateTime& now) const;

    // Copies a restore can take without searching: the daily backups and the copies kept
    // by earlier restores, newest first.
    struct Copy
    {
        QString path;
        QString kind; // "每日备份", "恢复前的数据"
        QDateTime when;
        qint64 size = 0;
    };
    QList<Copy> recentCopies(int limit = 20) const;
    // "2026-12-13 09:30  1.2 MB": how a copy is shown in lists and questions.
    static QString describe(const Copy& copy);
    static Copy copyAt(const QString& path);

    // Copies a backed-up companion program over the one in the data folder.
    static QString programName() { return QStringLiteral("tdr"); }
    Result restoreProgram(const QString& file) const;

    // PRAGMA quick_check of the live database.
    Result checkLive() const;

    // SQLite's quick check of a file; empty when sound, else what it found. A `stop` set
    // meanwhile ends it early, with empty as the answer.
    static QString quickCheck(const QString& file, const std::atomic<bool>* stop = nullptr);

private:
    // The file the connection works on.
    QString livePath() const;
    Result serverBackup(const QString& targetFolder) const;
    // Returns how many pictures could not be copied (a full disk).
    int copyPictures(const QString& fromDir, const QString& toDir, bool clearTarget) const;
    Result swapIn(const QString& candidate, const QString& staged, const QDateTime& now, const QString& who) const;
    Result writeCopy(const QString& targetFile, const Progress& progress, bool keepPrevious) const;

    Database& m_db;
    DataFolder& m_folder;
};

// One checked backup a day into a folder of its own (default: backups/ in the data
// folder), named by the date, the newest `keep` kept.
class AutoBackup
{
public:
    using Clock = std::function<QDate()>;

    AutoBackup(Database& db, DataFolder& folder, Clock clock = {});

    bool enabled() const;
    QString folderPath() const;
    // False when the settings file could not be written (a full disk): then nothing
    // changed, for this run as for the next start.
    bool setEnabled(bool on);
    bool setFolderPath(const QString& path);
    // True when the daily backups would sit on the disk of the data itself, where a broken
    // disk takes both; never for a server's data.
    bool onDataDisk() const;
    // What the backup screen says while onDataDisk(); empty otherwise.
    QString diskWarning() const;
    // Both choices of the backup screen stored; refused with the message when the
    // settings file could not be written.
    struct Stored
    {
        bool ok = false;
        QString message;
    };
    Stored choose(bool on, const QString& path);

    static constexpr int keep = 30;

    // At start: makes today's backup unless it exists. At close: always renews it.
    enum class When { Start, Close };
    Backup::Result run(When when) const;

    // A failure of the last automatic backup, kept for the next start; taken once.
    QString takeLastFailure() const;

    // Removes the oldest dated backups beyond `keep`; returns how many it removed.
    int rotate() const;

private:
    bool store(const QString& key, const std::optional<QString>& value) const;
    QString settingsPath() const;

    Database& m_db;
    DataFolder& m_folder;
    Clock m_clock;
};
