#include "datastore/DataFolder.h"

#include "common/Messages.h"
#include "datastore/FileChecks.h"
#include "datastore/IniText.h"
#include "datastore/ServerLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QSysInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DataFolder", text);
}

const char* const kSection = "datasource";
const QString kDefaultUser = QStringLiteral("admin");
const QString kDefaultPassword = QStringLiteral("888888");
// The database password of a server database unless the settings name another.
const QString kDefaultServerPassword = QStringLiteral("604172604172");

// The first bytes and the size of a database file, read through SQLite's own handle of it.
// A descriptor of our own would, once closed, drop every lock SQLite holds on the file in
// this process (POSIX locks belong to the process), and another program could then fold
// away the write-ahead log that holds the last sale.
struct FileHead
{
    QByteArray bytes;
    qint64 size = -1;
};

FileHead readHead(const QString& path, int length)
{
    FileHead head;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods) {
            sqlite3_int64 size = 0;
            if (file->pMethods->xFileSize(file, &size) == SQLITE_OK)
                head.size = size;
            QByteArray buffer(length, '\0');
            const int rc = file->pMethods->xRead(file, buffer.data(), length, 0);
            if (rc == SQLITE_OK)
                head.bytes = buffer;
            else if (rc == SQLITE_IOERR_SHORT_READ && head.size >= 0)
                head.bytes = buffer.left(int(std::min<qint64>(head.size, length)));
        }
    }
    sqlite3_close_v2(h);
    return head;
}

bool looksLikeSqliteFile(const QString& path)
{
    return readHead(path, 16).bytes == QByteArray("SQLite format 3\0", 16);
}

// A path inside a message: the platform's separators, cut to a readable length.
QString shown(const QString& path)
{
    return Messages::shortened(QDir::toNativeSeparators(path));
}

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// The file's first 100 bytes against what they say about it: a page size SQLite can
// have, and at least as many pages as the header counts. Cheap, so it runs at every start.
bool headerIsSound(const QString& path)
{
    const FileHead head = readHead(path, 100);
    const QByteArray& h = head.bytes;
    if (h.size() < 100)
        return false;
    quint32 pageSize = bigEndian(h, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    // Reserved bytes, payload fractions: fixed values in every SQLite file.
    if (quint8(h.at(20)) > 32 || h.at(21) != 64 || h.at(22) != 32 || h.at(23) != 32)
        return false;
    const quint32 pages = bigEndian(h, 28, 4);
    const bool countValid = bigEndian(h, 24, 4) == bigEndian(h, 92, 4) && pages > 0;
    // A checkpoint cut off by a crash may leave the file short of its count until the
    // write-ahead log beside it is played back: only without such a log is it cut short.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (countValid && quint64(head.size) < quint64(pages) * pageSize && !(wal.exists() && wal.size() > 0))
        return false;
    return quint64(head.size) >= pageSize;
}

// Text of an engine that met a broken file.
bool saysDamaged(const QString& engineText)
{
    return engineText.contains(QLatin1String("malformed"), Qt::CaseInsensitive)
        || engineText.contains(QLatin1String("not a database"), Qt::CaseInsensitive)
        || engineText.contains(QLatin1String("corrupt"), Qt::CaseInsensitive);
}

QString damagedMessage(const QString& path)
{
    return tr("数据库文件已损坏：%1\n程序没有改动这个文件。\n"
              "可以在下面选一个最近的备份，点“恢复并启动”恢复数据（损坏的文件会另存一份），"
              "或把数据文件夹复制一份交给维护人员检查。")
        .arg(shown(path));
}

// Whether the disk of `file` has no room left: said by the engine, or a failure to make
// the files beside the database (its -shm) that comes out as a plain I/O error.
bool diskIsFull(const QString& file, const QString& engineText)
{
    constexpr qint64 kRoomToOpen = 1024 * 1024;
    return Messages::isDiskFull(engineText)
        || QStorageInfo(QFileInfo(file).absolutePath()).bytesAvailable() < kRoomToOpen;
}

// A database that could not be read at start: damaged only when the engine says so. A
// full disk or a file held elsewhere must never be told as damage, whose remedy (restoring
// a backup) would throw away the sales since.
QString notOpenedMessage(const QString& path, const QString& engineText)
{
    if (saysDamaged(engineText))
        return damagedMessage(path) + Messages::detailMarker() + engineText;
    const QString why = diskIsFull(path, engineText)
        ? Messages::diskFullAdvice()
        : tr("请关闭其他正在使用这个文件的程序，然后重新启动本程序。");
    return tr("无法打开数据库文件：%1\n程序没有改动这个文件。").arg(shown(path)) + QLatin1Char('\n') + why
        + Messages::detailMarker() + engineText;
}

// Files of the shop hold its accounts and, for a server, a password: the owner's only.
void ownerOnly(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A lock file of this computer that no program holds open: copied along with the folder of
// a running shop, whose owner still runs under the same number, so QLockFile keeps it. A
// holder keeps an flock on it from the moment the file exists, and writes its details only
// after taking it, so a file with details and without an flock belongs to nobody. It is
// removed only under an flock of our own and only if the name still leads to it. (A lock of
// another computer is not judged so: on a network folder its flock may not reach here.)
// A kill or a power cut can leave the file empty, its details never written. A starting
// program writes its details within a moment of creating the file, flock or not, so an
// empty file that stays empty while we hold its flock belongs to nobody either.
bool removeUnheldLock(const QString& path)
{
    constexpr auto kWriteMoment = std::chrono::milliseconds(150);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0) {
        bool unheld = true;
        if (opened.st_size == 0) {
            std::this_thread::sleep_for(kWriteMoment);
            // Details written meanwhile: a program is starting on the folder right now.
            unheld = ::fstat(fd, &opened) == 0 && opened.st_size == 0;
        }
        if (unheld && ::stat(name.constData(), &named) == 0 && named.st_ino == opened.st_ino
            && named.st_dev == opened.st_dev)
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

// True when the settings file names a data source; a file holding only the first account
// (typed into an empty folder before the first start) does not.
bool namesDataSource(const QString& path)
{
    return !IniText::typedValues(path, QLatin1String(kSection)).isEmpty();
}

// Adds the data-source section to a settings file typed by hand, leaving its own lines
// byte for byte: QSettings would rewrite them in UTF-8 and turn "a,b" into a list.
bool appendDataSource(const QString& path, const QString& database)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray existing = f.readAll();
    const QByteArray eol = existing.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray text;
    if (!existing.isEmpty() && !existing.endsWith('\n'))
        text += eol;
    text += "[" + QByteArray(kSection) + "]" + eol + "name=shd" + eol + "driver=QSQLITE" + eol + "database="
        + database.toUtf8() + eol;
    return f.write(text) == text.size() && f.flush();
}

// A restore puts the database aside under a dated name, then renames its checked copy
// (`.restore`) into place. Cut off between the two, the shop has no database: when the copy
// is whole and no write-ahead log of the old file is left beside the name, finishing the
// swap is what the restore meant; anything else is left for the owner, told where both are.
bool finishInterruptedRestore(const QString& live, QString* message)
{
    const QString staged = DataFolder::stagedRestorePath(live);
    const QStringList kept = DataFolder::safetyCopies(live);
    if (!QFileInfo::exists(staged) || kept.isEmpty()) {
        *message = tr("找不到数据库文件：%1").arg(shown(live));
        return false;
    }
    const QFileInfo wal(live + QStringLiteral("-wal"));
    bool whole = !(wal.exists() && wal.size() > 0) && headerIsSound(staged);
    if (whole)
        whole = QuickCheck::of(staged).whole();
    if (whole) {
        QFile::remove(live + QStringLiteral("-wal"));
        QFile::remove(live + QStringLiteral("-shm"));
        if (QFile::rename(staged, live))
            return true;
    }
    *message = tr("找不到数据库文件：%1\n上次的数据恢复没有做完。恢复前的数据保存为：%2\n要恢复的数据在：%3\n"
                  "请把其中一个文件改名为 %4 后重新启动程序，或用“恢复并启动”选择一个备份。")
                   .arg(shown(live), shown(kept.first()), shown(staged), QFileInfo(live).fileName());
    return false;
}

} // namespace

DataFolder::DataFolder(QString home) : m_home(QDir::cleanPath(std::move(home))) {}

DataFolder::~DataFolder() = default;

QString DataFolder::resolveHome(const QString& commandLineHome)
{
    if (!commandLineHome.isEmpty())
        return QDir(commandLineHome).absolutePath();
    const QString env = qEnvironmentVariable("TANDREL_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DataFolder::databasePath() const { return m_home + QStringLiteral("/shd.db"); }
QString DataFolder::settingsPath() const { return m_home + QStringLiteral("/shd.ini"); }
QString DataFolder::markerPath() const { return m_home + QStringLiteral("/sn.txt"); }
QString DataFolder::imageDir() const
{
    // Tills on one server database share one folder of pictures when the settings name it;
    // a relative name is taken inside the data folder.
    const QString shared =
        IniText::SectionReader(settingsPath(), QStringLiteral("pictures")).text(QStringLiteral("folder"), {}).trimmed();
    if (shared.isEmpty())
        return m_home + QStringLiteral("/img");
    return QDir::cleanPath(QDir(m_home).absoluteFilePath(QDir::fromNativeSeparators(shared)));
}
QString DataFolder::tillName() const
{
    const QString named =
        IniText::SectionReader(settingsPath(), QStringLiteral("terminal")).text(QStringLiteral("name"), {}).trimmed();
    return named.isEmpty() ? QSysInfo::machineHostName() : named;
}

QString DataFolder::companionPath() const { return m_home + QStringLiteral("/tdr"); }

bool DataFolder::lock(QString* message)
{
    QDir dir(m_home);
    if (!dir.exists() && !QDir().mkpath(m_home)) {
        *message = tr("无法创建数据文件夹：%1").arg(shown(m_home));
        return false;
    }
    QFileInfo info(m_home);
    if (!info.isDir() || !info.isReadable() || !info.isWritable()) {
        *message = tr("无法读写数据文件夹：%1").arg(shown(m_home));
        return false;
    }
    m_lock = std::make_unique<QLockFile>(m_home + QStringLiteral("/shd.lock"));
    // A lock left by a crashed program is stale at once: QLockFile checks the process.
    m_lock->setStaleLockTime(0);
    bool locked = m_lock->tryLock(200);
    qint64 ownerPid = 0;
    QString ownerHost, ownerApp;
    const bool ownerKnown = !locked && m_lock->error() == QLockFile::LockFailedError
        && m_lock->getLockInfo(&ownerPid, &ownerHost, &ownerApp);
    const bool otherComputer = ownerKnown && !ownerHost.isEmpty() && ownerHost != QSysInfo::machineHostName();
    if (!locked && m_lock->error() == QLockFile::LockFailedError && !otherComputer
        && removeUnheldLock(m_lock->fileName()))
        locked = m_lock->tryLock(200);
    if (!locked) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        const QString lockFile = m_lock->fileName();
        m_lock.reset();
        if (otherComputer) {
            *message = tr("这个数据文件夹正由另一台电脑（%1）上的本程序使用，不能同时打开。\n"
                          "如果那台电脑上的程序已经关闭（例如这个文件夹是从那里复制或搬过来的），"
                          "请删除文件 %2 后重新启动本程序。")
                           .arg(ownerHost, shown(lockFile));
        } else if (held) {
            *message = tr("本程序已经在这个数据文件夹上运行，不能同时打开两个。\n%1").arg(shown(m_home));
        } else {
            *message = tr("无法在数据文件夹中建立锁文件：%1").arg(shown(m_home));
            if (diskIsFull(m_home + QStringLiteral("/shd.lock"), {}))
                *message += QLatin1Char('\n') + Messages::diskFullAdvice();
        }
        return false;
    }
    return true;
}

DataFolder::Prepared DataFolder::prepare(QString* message)
{
    if (QFileInfo::exists(databasePath()) || namesDataSource(settingsPath()))
        return Prepared::Existing;

    QDir().mkpath(imageDir());
    // Build the new database beside the final name and move it in only when complete,
    // so a failure never leaves a half-made database under the real name.
    const QString temp = databasePath() + QStringLiteral(".new");
    QFile::remove(temp);
    {
        // Made empty and private first: SQLite then fills it and keeps its permissions.
        QFile empty(temp);
        if (empty.open(QIODevice::WriteOnly))
            empty.close();
        ownerOnly(temp);
        Database db;
        ConnectionSettings s;
        s.database = temp;
        QString error;
        if (!db.open(s, &error)) {
            *message = tr("无法建立新数据库：%1").arg(error);
            return Prepared::Failed;
        }
        try {
            Schema::upgrade(db);
            Schema::seed(db, initialAccount());
        } catch (const DbError& e) {
            db.close();
            QFile::remove(temp);
            *message = tr("无法建立新数据库：%1").arg(e.text());
            return Prepared::Failed;
        }
        db.close();
    }
    if (!QFile::rename(temp, databasePath())) {
        QFile::remove(temp);
        *message = tr("无法建立新数据库：%1").arg(shown(databasePath()));
        return Prepared::Failed;
    }
    // The account is in the database now; its password leaves the settings file.
    IniText::removeSection(settingsPath(), QStringLiteral("initial"));
    QFile marker(markerPath());
    if (!marker.open(QIODevice::WriteOnly)) {
        *message = tr("无法写入首次运行标记：%1").arg(shown(markerPath()));
        return Prepared::Failed;
    }
    marker.close();
    return Prepared::Created;
}

bool DataFolder::registerIfMarked(QString* message)
{
    if (!QFileInfo::exists(markerPath()))
        return false;
    // Relative to the data folder, so a copied or moved folder opens its own database.
    const QString database = QFileInfo(databasePath()).fileName();
    bool written = false;
    if (QFileInfo::exists(settingsPath()) && !namesDataSource(settingsPath())) {
        written = appendDataSource(settingsPath(), database);
    } else {
        QSettings ini(settingsPath(), QSettings::IniFormat);
        ini.beginGroup(QLatin1String(kSection));
        ini.setValue(QStringLiteral("name"), QStringLiteral("shd"));
        ini.setValue(QStringLiteral("driver"), QStringLiteral("QSQLITE"));
        ini.setValue(QStringLiteral("database"), database);
        ini.endGroup();
        ini.sync();
        written = ini.status() == QSettings::NoError;
    }
    ownerOnly(settingsPath());
    if (!written) {
        if (message)
            *message = tr("无法写入数据源设置：%1").arg(shown(settingsPath()));
        return false;
    }
    QFile::remove(markerPath());
    return true;
}

bool DataFolder::startCompanion() const
{
    const QFileInfo info(companionPath());
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), {}, m_home);
}

bool DataFolder::readSettings(ConnectionSettings* out, QString* message) const
{
    if (!QFileInfo::exists(settingsPath()) && QFileInfo::exists(markerPath())) {
        // The registration ran and could not write the settings: the marker is there already.
        *message = tr("无法写入数据源设置：%1").arg(shown(settingsPath())) + QLatin1Char('\n')
            + (diskIsFull(settingsPath(), {}) ? Messages::diskFullAdvice() : tr("请检查数据文件夹是否可以写入。"));
        return false;
    }
    if (!QFileInfo::exists(settingsPath())) {
        *message = tr("数据源 shd 尚未登记，无法连接数据库。\n"
                      "请在数据文件夹中放入 sn.txt 后重新启动程序，程序会自动登记。\n%1")
                       .arg(shown(m_home));
        return false;
    }
    const IniText::SectionReader ini(settingsPath(), QLatin1String(kSection));
    ConnectionSettings s;
    const QString named = ini.text(QStringLiteral("database"), {});
    s.driver = ini.text(QStringLiteral("driver"), QStringLiteral("QSQLITE"));
    s.database = named;
    s.host = ini.text(QStringLiteral("host"), QStringLiteral("localhost"));
    s.port = ini.text(QStringLiteral("port"), QStringLiteral("5432")).toInt();
    s.user = ini.text(QStringLiteral("user"), {});
    s.password = ini.text(QStringLiteral("password"), kDefaultServerPassword);
    s.sslmode = ini.text(QStringLiteral("sslmode"), {}).trimmed();
    const bool server = s.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
    if (server && !s.sslmode.isEmpty() && !ServerLink::isValidSslMode(s.sslmode)) {
        *message = tr("数据源设置中的 sslmode “%1”不受支持，可用：disable、allow、prefer、require、verify-ca、verify-full。")
                       .arg(s.sslmode);
        return false;
    }
    if (!server && s.driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) != 0) {
        *message = tr("数据源设置中的驱动 %1 不受支持。").arg(s.driver);
        return false;
    }
    if (s.database.isEmpty()) {
        *message = tr("数据源设置中没有数据库名称：%1").arg(shown(settingsPath()));
        return false;
    }
    if (!server) {
        s.password.clear();
        const QFileInfo file(named);
        if (file.isRelative()) {
            s.database = QDir(m_home).absoluteFilePath(named);
        } else if (file.fileName() == QFileInfo(databasePath()).fileName()
                   && QFileInfo::exists(databasePath())
                   && QFileInfo(file.absolutePath()).canonicalFilePath() != QFileInfo(m_home).canonicalFilePath()) {
            // Written by an older version with the folder's path in it, and the folder has
            // since been copied or moved: this folder's own database is the one meant, never
            // the one of the folder it came from.
            s.database = databasePath();
        }
    }
    *out = s;
    return true;
}

QStringList DataFolder::safetyCopies(const QString& live)
{
    static const QRegularExpression pattern(QStringLiteral("^shd-\\d{8}-\\d{6}(-\\d+)?\\.db$"));
    const QDir beside = QFileInfo(live).absoluteDir();
    QStringList found;
    for (const QString& f : beside.entryList({QStringLiteral("shd-*.db")}, QDir::Files, QDir::Name | QDir::Reversed)) {
        if (pattern.match(f).hasMatch())
            found << beside.filePath(f);
    }
    // "-2" after a second restore in the same second sorts before the bare name.
    std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        const auto stamp = [](const QString& p) { return QFileInfo(p).fileName().mid(4, 15); };
        return stamp(a) > stamp(b);
    });
    return found;
}

bool DataFolder::openDatabase(Database& db, QString* message, OpenFailure* why) const
{
    OpenFailure ignored;
    OpenFailure& failure = why ? *why : ignored;
    failure = OpenFailure::Other;
    ConnectionSettings s;
    if (!readSettings(&s, message))
        return false;
    if (s.driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0) {
        // Checked before opening: SQLite would otherwise create or write the file.
        if (!QFileInfo::exists(s.database) && !finishInterruptedRestore(s.database, message)) {
            failure = OpenFailure::Missing;
            return false;
        }
        const QFileInfo info(s.database);
        if (!info.isReadable() || !info.isWritable()) {
            *message = tr("无法读写数据库文件：%1").arg(shown(s.database));
            return false;
        }
        if (!looksLikeSqliteFile(s.database)) {
            *message = tr("%1 不是本程序的数据库文件，程序不会改动它。").arg(shown(s.database));
            // Under the shop's own name it was the shop's data until its first bytes were
            // overwritten: a backup brings the shop back, the file is kept aside.
            if (QFileInfo(s.database).canonicalFilePath() == QFileInfo(databasePath()).canonicalFilePath()) {
                failure = OpenFailure::Damaged;
                *message += QLatin1Char('\n')
                    + tr("如果它是本店的数据文件，它的开头已损坏：可以在下面选一个最近的备份，点“恢复并启动”恢复数据"
                         "（这个文件会另存一份）。");
            }
            return false;
        }
        if (!headerIsSound(s.database)) {
            failure = OpenFailure::Damaged;
            *message = damagedMessage(s.database);
            return false;
        }
    }
    QString error;
    if (!db.open(s, &error)) {
        *message = tr("无法连接数据库：%1").arg(error);
        return false;
    }
    // The document a till is entering is its own: other tills reach the same database
    // when it is a server's or another folder's. The same name at every start, so that
    // a till offers its own unfinished document back.
    const bool own = db.isSqlite()
        && QFileInfo(s.database).canonicalFilePath() == QFileInfo(databasePath()).canonicalFilePath();
    db.setTerminal(own ? QString() : QSysInfo::machineHostName() + QLatin1Char(':') + m_home);
    if (db.isSqlite()) {
        // The schema is read once now, so a broken one is told at start and not by the
        // first sale. (A full check of every page is for backup and restore: too slow here.)
        try {
            db.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).finish();
        } catch (const DbError& e) {
            db.close();
            if (saysDamaged(e.text()))
                failure = OpenFailure::Damaged;
            *message = notOpenedMessage(s.database, e.text());
            return false;
        }
    }
    QString detail;
    switch (Schema::check(db, &detail)) {
    case Schema::Check::Ok:
        break;
    case Schema::Check::NotOurs:
        db.close();
        *message = tr("%1 不是本程序的数据库，程序不会改动它。").arg(shown(s.database));
        return false;
    case Schema::Check::Newer:
        db.close();
        *message = tr("数据库 %1 由更新版本的程序建立，请使用新版本程序打开。").arg(shown(s.database));
        return false;
    case Schema::Check::Damaged:
        db.close();
        failure = OpenFailure::Damaged;
        *message = notOpenedMessage(s.database, detail);
        return false;
    }
    try {
        db.applySqliteSettings();
        if (Schema::storedVersion(db) < Schema::latestVersion()) {
            const bool fresh = Schema::storedVersion(db) == 0;
            Schema::upgrade(db);
            if (fresh) {
                Schema::seed(db, initialAccount());
                IniText::removeSection(settingsPath(), QStringLiteral("initial"));
            }
        }
    } catch (const DbError& e) {
        db.close();
        if (saysDamaged(e.text()))
            failure = OpenFailure::Damaged;
        *message = saysDamaged(e.text()) || diskIsFull(s.database, e.text()) ? notOpenedMessage(s.database, e.text())
                                                                             : tr("无法升级数据库：%1").arg(e.text());
        return false;
    }
    failure = OpenFailure::None;
    return true;
}

bool DataFolder::openTillCopy(Database& db, QString* message) const
{
    ConnectionSettings s;
    if (!readSettings(&s, message))
        return false;
    const QString copy = tillCopyPath(m_home);
    if (s.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) != 0 || !QFileInfo::exists(copy)
        || !looksLikeSqliteFile(copy)) {
        *message = tr("这台收银机没有本地副本。");
        return false;
    }
    QString error;
    if (!db.openOnLocalCopy(s, copy, &error)) {
        *message = tr("无法打开本地副本 %1：%2").arg(shown(copy), error);
        return false;
    }
    try {
        const auto meta = [&](const char* key) {
            return db.scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"), {QString::fromLatin1(key)}).toString();
        };
        if (Schema::storedVersion(db) != Schema::latestVersion() || meta("copied_at").isEmpty()
            || meta("till_number").isEmpty()) {
            db.close();
            *message = tr("这台收银机的本地副本还没有存好商品资料，不能离线使用。");
            return false;
        }
    } catch (const DbError& e) {
        db.close();
        *message = tr("无法打开本地副本 %1：%2").arg(shown(copy), e.text());
        return false;
    }
    db.setTerminal(QSysInfo::machineHostName() + QLatin1Char(':') + m_home);
    return true;
}

Schema::InitialAccount DataFolder::initialAccount() const
{
    const IniText::SectionReader ini(settingsPath(), QStringLiteral("initial"));
    Schema::InitialAccount a;
    a.name = ini.text(QStringLiteral("user"), kDefaultUser).trimmed();
    a.password = ini.text(QStringLiteral("password"), kDefaultPassword).trimmed();
    if (a.name.isEmpty())
        a.name = kDefaultUser;
    if (a.password.isEmpty())
        a.password = kDefaultPassword;
    return a;
}
