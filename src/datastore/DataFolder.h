#pragma once

#include "datastore/Database.h"
#include "datastore/Schema.h"

#include <QLockFile>
#include <QString>
#include <memory>

// The shop's data folder: the database, the data-source settings, the pictures, the
// first-run marker and the lock that keeps a second program away.
class DataFolder
{
public:
    explicit DataFolder(QString home);
    ~DataFolder();

    // --home DIR, else TANDREL_HOME, else the user's application data folder.
    static QString resolveHome(const QString& commandLineHome);

    QString home() const { return m_home; }
    QString databasePath() const;
    QString settingsPath() const;
    QString markerPath() const;
    // The product pictures: the folder set as pictures/folder in the settings (shared by
    // the tills of one server database), else img/ in the data folder.
    QString imageDir() const;
    // This till's name among the tills of one shop: terminal/name in the settings, else the
    // computer's host name.
    QString tillName() const;
    QString companionPath() const;

    // Creates the folder if needed and takes the lock. False (with a message) when the
    // folder cannot be used or another program already runs on it.
    bool lock(QString* message);

    // A folder with neither database nor a named data source (its shd.ini may name the first
    // account only) gets a new database and the marker.
    // An existing database is never replaced.
    enum class Prepared { Existing, Created, Failed };
    Prepared prepare(QString* message);

    // First-run registration: when the marker is present, write the data-source settings
    // naming driver and database, then remove the marker. True when it registered.
    bool registerIfMarked(QString* message = nullptr);

    // Starts the companion program detached when present. True when it was started.
    bool startCompanion() const;

    // Reads the data-source settings; false when the source was never registered.
    bool readSettings(ConnectionSettings* out, QString* message) const;

    // Opens and checks the database, then upgrades it when it is older. On any refusal
    // the file is left exactly as it was; `why` tells a damaged or missing file apart, for
    // which the start offers a restore.
    enum class OpenFailure { None, Damaged, Missing, Other };
    bool openDatabase(Database& db, QString* message, OpenFailure* why = nullptr) const;

    // A till's own copy of what it sells with, for selling while the server is away.
    static QString tillCopyPath(const QString& home) { return home + QStringLiteral("/till-copy.db"); }
    // The server named by the settings does not answer: opens the till on its copy, when the
    // copy was filled from the server before. False with `message` otherwise.
    bool openTillCopy(Database& db, QString* message) const;

    // Names of a restore's files beside the database `live`: the checked copy waiting to be
    // put in place, and the copies kept of the database a restore replaced (newest first).
    static QString stagedRestorePath(const QString& live) { return live + QStringLiteral(".restore"); }
    static QStringList safetyCopies(const QString& live);

    // Name and password of the first account of a new database (settings, else defaults).
    Schema::InitialAccount initialAccount() const;

private:
    QString m_home;
    std::unique_ptr<QLockFile> m_lock;
};
