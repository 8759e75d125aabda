#include "maintenance/Backup.h"

#include "common/Messages.h"
#include "datastore/DataFolder.h"
#include "datastore/IniText.h"
#include "datastore/Database.h"
#include "datastore/FileChecks.h"
#include "datastore/Schema.h"
#include "common/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QDateTime>
#include <QSqlQuery>
#include <QSettings>
#include <QStorageInfo>
#include <QLocale>

#include <algorithm>

#include <sqlite3.h>

#include <filesystem>
#include <thread>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Backup", text);
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString canonicalDir(const QString& dir)
{
    const QString c = QFileInfo(dir).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : c;
}

// Replaces `to` in one step, so a reader finds either the old file or the new one.
bool replaceFile(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    return !ec;
}

// An empty file only its owner may read, for a copy of the shop to be written into.
void makePrivateFile(const QString& path)
{
    QFile empty(path);
    if (empty.open(QIODevice::WriteOnly))
        empty.close();
    empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

struct Handle
{
    sqlite3* h = nullptr;
    ~Handle() { sqlite3_close_v2(h); }
    QString error() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : tr("无法打开文件"); }
};

bool openFile(Handle& f, const QString& path, int flags)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &f.h, flags, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(f.h, 5000);
    return rc == SQLITE_OK;
}

bool execOn(Handle& f, const char* sql)
{
    return sqlite3_exec(f.h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A page-by-page copy of a snapshot of `source`: the read transaction held across the
// steps keeps the copy consistent while the desk goes on writing.
QString onlineCopy(const QString& source, const QString& target, const Backup::Progress& progress)
{
    Handle src, dst;
    if (!openFile(src, source, SQLITE_OPEN_READONLY))
        return src.error();
    if (!openFile(dst, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return dst.error();
    if (!execOn(src, "BEGIN; SELECT COUNT(*) FROM sqlite_master;"))
        return src.error();
    sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", src.h, "main");
    if (!b)
        return dst.error();
    int rc = SQLITE_OK;
    bool stopped = false;
    while (true) {
        rc = sqlite3_backup_step(b, 2048);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        const int total = sqlite3_backup_pagecount(b);
        const int done = total - sqlite3_backup_remaining(b);
        if (progress && !progress(total > 0 ? int(qint64(done) * 90 / total) : 0)) {
            stopped = true;
            break;
        }
        if (rc == SQLITE_DONE)
            break;
    }
    sqlite3_backup_finish(b);
    execOn(src, "COMMIT");
    if (stopped)
        return tr("备份已取消。");
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    // One self-contained file: no write-ahead log is needed beside the copy.
    if (!execOn(dst, "PRAGMA journal_mode=DELETE"))
        return dst.error();
    return {};
}

// What a restore candidate is, read on a private copy. Empty when it is this program's
// sound database of this or an older version.
QString refusalOf(const QString& staged)
{
    const QString damage = Backup::quickCheck(staged);
    if (!damage.isEmpty())
        return tr("这个文件已损坏或不是数据库文件，不能恢复。") + Messages::detailMarker() + damage;
    Database candidate;
    ConnectionSettings s;
    s.database = staged;
    QString error;
    if (!candidate.open(s, &error))
        return tr("这个文件已损坏或不是数据库文件，不能恢复。") + Messages::detailMarker() + error;
    QString detail;
    const Schema::Check verdict = Schema::check(candidate, &detail);
    int version = 0;
    try {
        version = Schema::storedVersion(candidate);
    } catch (const DbError&) {
    }
    candidate.close();
    switch (verdict) {
    case Schema::Check::Ok:
        if (version >= 1)
            return {};
        [[fallthrough]];
    case Schema::Check::NotOurs:
        return tr("这个文件不是本程序的数据文件，不能恢复。");
    case Schema::Check::Newer:
        return tr("数据库 %1 由更新版本的程序建立，请使用新版本程序打开。").arg(Backup::fileName());
    case Schema::Check::Damaged:
        return tr("这个文件已损坏或不是数据库文件，不能恢复。") + Messages::detailMarker() + detail;
    }
    return {};
}

} // namespace

Backup::Backup(Database& db, DataFolder& folder) : m_db(db), m_folder(folder) {}

QString Backup::livePath() const
{
    // The settings may name a database outside the data folder; a shd.db left in the
    // folder is then not the shop's.
    QString opened = m_db.isSqlite() ? m_db.settings().database : QString();
    if (opened.isEmpty()) {
        // Not opened (a start that found the database damaged): the file the settings name.
        ConnectionSettings s;
        QString ignored;
        if (m_folder.readSettings(&s, &ignored) && s.driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0)
            opened = s.database;
    }
    return opened.isEmpty() ? m_folder.databasePath() : opened;
}

QString Backup::quickCheck(const QString& file, const std::atomic<bool>* stop)
{
    const QuickCheck check = QuickCheck::of(file, stop);
    if (check.whole() || check.stopped)
        return {};
    return check.found.isEmpty() ? tr("检查没有结果") : check.found.mid(0, 5).join(QLatin1Char('\n'));
}

Backup::Result Backup::copyTo(const QString& targetFile, const Progress& progress) const
{
    return writeCopy(targetFile, progress, false);
}

Backup::Result Backup::writeCopy(const QString& targetFile, const Progress& progress, bool keepPrevious) const
{
    const QString part = targetFile + QStringLiteral(".part");
    QFile::remove(part);
    // The copy holds the accounts: made private before SQLite fills it, as the database is.
    makePrivateFile(part);
    QString error = onlineCopy(livePath(), part, progress);
    if (error.isEmpty()) {
        const QString damage = quickCheck(part);
        if (!damage.isEmpty())
            error = tr("备份文件检查不合格：") + damage;
    }
    if (error.isEmpty() && keepPrevious && QFileInfo::exists(targetFile)) {
        // An earlier backup in the same folder stays, under the time it was made.
        const QDir dir = QFileInfo(targetFile).absoluteDir();
        const QString stamp = QFileInfo(targetFile).lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = dir.filePath(QStringLiteral("shd-%1.db").arg(stamp));
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = dir.filePath(QStringLiteral("shd-%1-%2.db").arg(stamp).arg(n));
        if (!replaceFile(targetFile, aside, &error))
            error = tr("无法保留原来的备份文件：") + error;
    }
    if (error.isEmpty() && !replaceFile(part, targetFile, &error))
        error = tr("无法写入备份文件：") + error;
    if (!error.isEmpty()) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        const QString why = Messages::isDiskFull(error) ? Messages::diskFullAdvice() + Messages::detailMarker() + error
                                                         : error;
        return {false, tr("数据备份没有完成，原来的备份文件没有改动。") + QLatin1Char('\n') + why, {}};
    }
    return {true, {}, targetFile};
}

int Backup::copyPictures(const QString& fromDir, const QString& toDir, bool clearTarget) const
{
    QDir to(toDir);
    if (clearTarget && to.exists())
        for (const QString& f : to.entryList(QDir::Files))
            to.remove(f);
    const QStringList pictures = QDir(fromDir).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    if (pictures.isEmpty())
        return 0;
    QDir().mkpath(toDir);
    int failed = 0;
    for (const QString& f : pictures) {
        to.remove(f);
        if (!QFile::copy(QDir(fromDir).filePath(f), to.filePath(f)))
            ++failed;
    }
    return failed;
}

Backup::Result Backup::backup(const QString& targetFolder, const Progress& progress) const
{
    if (targetFolder.trimmed().isEmpty())
        return {false, tr("  请选择要备份文件的保存地址!   "), {}};
    if (canonicalDir(targetFolder) == canonicalDir(m_folder.home())
        || (m_db.isSqlite() && canonicalDir(targetFolder) == canonicalDir(QFileInfo(livePath()).absolutePath())))
        return {false, tr("备份的文件不要和源文件保存在同一地址，请另选一地址 "), {}};
    if (!QDir().mkpath(targetFolder))
        return {false, tr("无法使用这个文件夹：%1").arg(shown(targetFolder)), {}};
    if (!m_db.isSqlite())
        return serverBackup(targetFolder);
    const QString target = QDir(targetFolder).filePath(fileName());
    Result r = writeCopy(target, progress, true);
    if (!r.ok)
        return r;
    const QString pictureDir = QDir(targetFolder).filePath(QStringLiteral("img1"));
    const int missing = copyPictures(m_folder.imageDir(), pictureDir, true);
    if (progress)
        progress(100);
    if (missing > 0) {
        // The database is saved, the backup as a whole is not: never told as a success.
        r.ok = false;
        r.message = tr("数据备份没有完成：数据库已备份（%1），但有 %2 张商品图像没有复制到 %3。")
                        .arg(shown(target))
                        .arg(missing)
                        .arg(shown(pictureDir))
            + QLatin1Char('\n') + tr("请检查这个位置的磁盘空间，腾出空间后再备份一次。");
        return r;
    }
    r.message = tr("    数据备份成功！  ") + QLatin1Char('\n') + tr("备份文件：%1").arg(shown(target));
    return r;
}

// A server database is the administrator's to back up and load; the program only runs
// the dump into the chosen folder.
Backup::Result Backup::serverBackup(const QString& targetFolder) const
{
    const ConnectionSettings& s = m_db.settings();
    const QString target = QDir(targetFolder).filePath(s.database + QStringLiteral(".dump"));
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    dump.setProcessEnvironment(env);
    QFile::remove(target + QStringLiteral(".part"));
    // pg_dump writes into the file as it finds it, so the dump stays private too.
    makePrivateFile(target + QStringLiteral(".part"));
    QStringList args{QStringLiteral("-Fc"), QStringLiteral("-f"), target + QStringLiteral(".part")};
    if (!s.host.isEmpty())
        args << QStringLiteral("-h") << s.host << QStringLiteral("-p") << QString::number(s.port);
    if (!s.user.isEmpty())
        args << QStringLiteral("-U") << s.user;
    // A name from the settings file is never read as an option.
    args << QStringLiteral("--") << s.database;
    dump.start(QStringLiteral("pg_dump"), args);
    const bool ran = dump.waitForFinished(-1) && dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0;
    QString error;
    if (!ran || !replaceFile(target + QStringLiteral(".part"), target, &error)) {
        QFile::remove(target + QStringLiteral(".part"));
        const QString why = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        return {false, tr("数据备份没有完成：pg_dump 没有成功。\n%1").arg(why.isEmpty() ? dump.errorString() : why), {}};
    }
    return {true,
            tr("    数据备份成功！  ") + QLatin1Char('\n') + tr("备份文件：%1").arg(shown(target)) + QLatin1Char('\n')
                + tr("共享数据库由服务器保存，恢复时请服务器管理员用 pg_restore 载入这个文件。"),
            target};
}

bool Backup::isRestorableName(const QString& name)
{
    static const QRegularExpression dated(
        QStringLiteral("^shd-(\\d{4}-\\d{2}-\\d{2}|\\d{8}-\\d{6}(-\\d+)?)\\.db$"));
    return name == fileName() || dated.match(name).hasMatch();
}

Backup::Result Backup::prepareRestore(const QString& candidate, QString* staged, const Progress& progress) const
{
    if (candidate.trimmed().isEmpty())
        return {false, tr("  请在原存放备份文件的地址中，找“shd.db”文件!"), {}};
    if (!isRestorableName(QFileInfo(candidate).fileName()))
        return {false, tr("数据不对，请选择 shd.db 文件。"), {}};
    if (!m_db.isSqlite())
        return {false,
                tr("共享数据库由服务器保存，不能在这里替换。\n请服务器管理员用 pg_restore 载入备份文件，例如：\n"
                   "pg_restore --clean -d %1 %1.dump")
                    .arg(m_db.settings().database),
                {}};
    if (QFileInfo(candidate).canonicalFilePath() == QFileInfo(livePath()).canonicalFilePath())
        return {false, tr("请在原存放备份文件的地址中，找“shd.db”文件! "), {}};
    if (!QFileInfo::exists(candidate))
        return {false, tr("找不到文件：%1").arg(shown(candidate)), {}};
    // Every check runs on a private copy: the chosen file is only read, and read through
    // SQLite, which takes in a write-ahead log copied along beside it.
    const QString copy = DataFolder::stagedRestorePath(livePath());
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
    makePrivateFile(copy);
    const QString copyError = onlineCopy(candidate, copy, [&](int percent) {
        return !progress || progress(percent * 80 / 90);
    });
    if (!copyError.isEmpty()) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        if (copyError == tr("备份已取消。"))
            return {false, tr("数据恢复已取消，原来的数据没有改动。"), {}};
        // The data folder's disk, not the chosen file, is what fails most often here.
        if (Messages::isDiskFull(copyError)
            || QStorageInfo(m_folder.home()).bytesAvailable() < QFileInfo(candidate).size())
            return {false, tr("数据恢复没有完成，原来的数据没有改动。") + QLatin1Char('\n') + Messages::diskFullAdvice()
                               + QLatin1Char('\n') + shown(m_folder.home()),
                    {}};
        return {false,
                tr("这个文件已损坏或不是数据库文件，不能恢复。") + Messages::detailMarker() + shown(candidate)
                    + QLatin1Char('\n') + copyError,
                {}};
    }
    const QString refusal = refusalOf(copy);
    if (!refusal.isEmpty()) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        return {false, refusal, {}};
    }
    if (progress)
        progress(90);
    *staged = copy;
    return {true, {}, copy};
}

Backup::Result Backup::restore(const QString& candidate, const QString& staged, const QDateTime& now,
                               const Session& by) const
{
    // Taking an old copy undoes sales, passwords and the record itself: the owner's decision.
    if (auto refusal = Messages::administratorOnly(by)) {
        QFile::remove(staged);
        return {false, *refusal, {}};
    }
    return swapIn(candidate, staged, now, by.CurrentUser);
}

Backup::Result Backup::restoreAtStart(const QString& candidate, const QString& staged, const QDateTime& now) const
{
    return swapIn(candidate, staged, now, tr("（启动时恢复）"));
}

Backup::Result Backup::swapIn(const QString& candidate, const QString& staged, const QDateTime& now,
                              const QString& who) const
{
    const QString live = livePath();
    // Beside the live file, so that keeping it is a rename on the same disk. Never over an
    // earlier safety copy, even of a restore in the same second.
    const QDir beside = QFileInfo(live).absoluteDir();
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString safety = beside.filePath(QStringLiteral("shd-%1.db").arg(stamp));
    for (int n = 2; QFileInfo::exists(safety); ++n)
        safety = beside.filePath(QStringLiteral("shd-%1-%2.db").arg(stamp).arg(n));
    // Closing the last connection folds the write-ahead log into the file. A reader of our
    // own (the check after login, a daily backup) keeps the close from doing so: the
    // checkpoint first, and a log still left goes along with the kept file.
    if (m_db.isOpen()) {
        try {
            m_db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).finish();
        } catch (const DbError&) {
        }
    }
    m_db.close();
    QString error;
    // A start that found no database at all has nothing to keep.
    const bool hadLive = QFileInfo::exists(live);
    const bool kept = !hadLive || replaceFile(live, safety, &error);
    const QString liveLog = live + QStringLiteral("-wal");
    const bool logKept = kept && hadLive && QFileInfo(liveLog).size() > 0 && replaceFile(liveLog, safety + QStringLiteral("-wal"), nullptr);
    if (kept && hadLive) {
        for (const char* side : {"-wal", "-shm"})
            QFile::remove(live + QLatin1String(side));
    }
    const bool swapped = kept && replaceFile(staged, live, &error);
    QString reopenError;
    if (swapped && m_folder.openDatabase(m_db, &reopenError)) {
        const Copy from = copyAt(candidate);
        QString recorded;
        try {
            Session session;
            session.CurrentUser = who;
            WriteTransaction tx(m_db);
            tx.audit(session, tr("数据恢复"), {},
                        tr("从 %1（%2）恢复").arg(shown(candidate), describe(from))
                            + (hadLive ? tr("，恢复前的数据保存为 %1").arg(shown(safety)) : QString()));
            tx.commit();
        } catch (const DbError& e) {
            recorded = e.text();
        }
        const int missing = copyPictures(QDir(QFileInfo(candidate).absolutePath()).filePath(QStringLiteral("img1")),
                                         m_folder.imageDir(), false);
        QString message = tr("    数据恢复成功！  ");
        if (hadLive)
            message += QLatin1Char('\n') + tr("恢复前的数据已保存为：%1").arg(shown(safety));
        if (missing > 0)
            message += QLatin1Char('\n')
                + tr("但有 %1 张商品图像没有复制到 %2，请检查磁盘空间后从备份的 img1 文件夹中复制。")
                      .arg(missing)
                      .arg(shown(m_folder.imageDir()));
        if (!recorded.isEmpty())
            message += QLatin1Char('\n') + tr("这次恢复没有记入操作记录：%1").arg(recorded);
        // Another shop's data is in place, recorded or not.
        m_db.changes().notify({ShopChange::Everything, {}});
        return {true, message, hadLive ? safety : live};
    }
    // Put the shop back exactly as it was.
    if (swapped)
        QFile::remove(live);
    if (kept && hadLive)
        replaceFile(safety, live, nullptr);
    if (logKept)
        replaceFile(safety + QStringLiteral("-wal"), liveLog, nullptr);
    QFile::remove(staged);
    QString ignored;
    if (hadLive)
        m_folder.openDatabase(m_db, &ignored);
    return {false, tr("数据恢复没有完成，原来的数据没有改动。\n%1").arg(reopenError.isEmpty() ? error : reopenError), {}};
}

Backup::Copy Backup::copyAt(const QString& path)
{
    const QFileInfo info(path);
    Copy c;
    c.path = info.absoluteFilePath();
    c.when = info.lastModified();
    c.size = info.size();
    static const QRegularExpression daily(QStringLiteral("^shd-\\d{4}-\\d{2}-\\d{2}\\.db$"));
    static const QRegularExpression kept(QStringLiteral("^shd-\\d{8}-\\d{6}(-\\d+)?\\.db$"));
    if (daily.match(info.fileName()).hasMatch())
        c.kind = tr("每日备份");
    else if (kept.match(info.fileName()).hasMatch())
        c.kind = tr("保留的旧数据");
    else
        c.kind = tr("备份");
    return c;
}

QString Backup::describe(const Copy& copy)
{
    return copy.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("  ")
        + QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(copy.size, 1, QLocale::DataSizeTraditionalFormat);
}

QList<Backup::Copy> Backup::recentCopies(int limit) const
{
    QList<Copy> found;
    // Names and times only: none of these files is opened to list it.
    const QDir daily(AutoBackup(m_db, m_folder).folderPath());
    static const QRegularExpression dated(QStringLiteral("^shd-\\d{4}-\\d{2}-\\d{2}\\.db$"));
    for (const QString& f : daily.entryList({QStringLiteral("shd-*.db")}, QDir::Files)) {
        if (dated.match(f).hasMatch())
            found << copyAt(daily.filePath(f));
    }
    for (const QString& f : DataFolder::safetyCopies(livePath())) {
        Copy c = copyAt(f);
        c.kind = tr("恢复前的数据");
        found << c;
    }
    std::stable_sort(found.begin(), found.end(), [](const Copy& a, const Copy& b) { return a.when > b.when; });
    if (found.size() > limit)
        found.resize(limit);
    return found;
}

Backup::Result Backup::restoreProgram(const QString& file) const
{
    if (file.trimmed().isEmpty())
        return {false, tr("  请选择文件 “tdr”   "), {}};
    if (QFileInfo(file).fileName() != programName())
        return {false, tr("文件不对，请选择 tdr 文件。"), {}};
    const QString target = m_folder.companionPath();
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return {false, tr("请选择原备份的文件 “tdr” "), {}};
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QString error;
    if (!QFile::copy(file, part) || !replaceFile(part, target, &error)) {
        QFile::remove(part);
        return {false, tr("程序没有导入，原来的程序没有改动。\n%1").arg(error), {}};
    }
    return {true, tr("  程序导入成功！  "), target};
}

Backup::Result Backup::checkLive() const
{
    if (!m_db.isSqlite())
        return {false, tr("共享数据库由服务器检查和维护。"), {}};
    QStringList found;
    try {
        QSqlQuery q = m_db.exec(QStringLiteral("PRAGMA quick_check"));
        while (q.next())
            found << q.value(0).toString();
    } catch (const DbError& e) {
        return {false, tr("数据库检查发现问题：\n%1").arg(e.text()), {}};
    }
    if (found == QStringList{QStringLiteral("ok")})
        return {true, tr("数据库检查完毕，没有发现问题。"), {}};
    return {false, tr("数据库检查发现问题：\n%1").arg(found.mid(0, 10).join(QLatin1Char('\n'))), {}};
}

// --- automatic backups ---

AutoBackup::AutoBackup(Database& db, DataFolder& folder, Clock clock)
    : m_db(db), m_folder(folder), m_clock(clock ? std::move(clock) : Clock([] { return QDate::currentDate(); }))
{
}

QString AutoBackup::settingsPath() const
{
    return m_folder.settingsPath();
}

// The settings file also holds the data source as its owner typed it (a server password
// may hold a comma); these keys are written without rewriting any other line.
namespace {
const QString kAutoSection = QStringLiteral("autobackup");
}

bool AutoBackup::enabled() const
{
    const QString on = IniText::SectionReader(settingsPath(), kAutoSection).text(QStringLiteral("enabled"), {});
    return on.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && on.trimmed() != QLatin1String("0");
}

QString AutoBackup::folderPath() const
{
    const QString chosen = IniText::SectionReader(settingsPath(), kAutoSection).text(QStringLiteral("folder"), {});
    return chosen.isEmpty() ? QDir(m_folder.home()).filePath(QStringLiteral("backups")) : chosen;
}

bool AutoBackup::setEnabled(bool on)
{
    return store(QStringLiteral("enabled"), on ? QStringLiteral("true") : QStringLiteral("false"));
}

bool AutoBackup::setFolderPath(const QString& path)
{
    return store(QStringLiteral("folder"), path);
}

QString AutoBackup::diskWarning() const
{
    return onDataDisk() ? tr("注意：自动备份和数据在同一个磁盘上，磁盘坏了会一起丢失。"
                             "请点“更改…”选另一个磁盘（例如U盘）上的文件夹，或定期用上面的“确定”备份到U盘。")
                        : QString();
}

AutoBackup::Stored AutoBackup::choose(bool on, const QString& path)
{
    if (setEnabled(on) && setFolderPath(path))
        return {true, {}};
    return {false, tr("自动备份的设置没有保存：无法写入 %1。\n%2")
                       .arg(QDir::toNativeSeparators(m_folder.settingsPath()), Messages::diskFullAdvice())};
}

bool AutoBackup::onDataDisk() const
{
    // A server keeps the data on its own disks; the tills keep only the dumps.
    if (!m_db.isSqlite())
        return false;
    // The folder may not exist yet: its nearest existing parent tells the disk.
    QString dir = QDir::cleanPath(QDir(folderPath()).absolutePath());
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            break;
        dir = up;
    }
    const QStorageInfo backups(dir);
    const QStorageInfo data(m_folder.home());
    return backups.isValid() && data.isValid() && backups.device() == data.device();
}

bool AutoBackup::store(const QString& key, const std::optional<QString>& value) const
{
    return IniText::setValue(settingsPath(), kAutoSection, key, value);
}

Backup::Result AutoBackup::run(When when) const
{
    // Away from the server the till holds only its copy; the server keeps its own backups.
    if (!enabled() || m_db.onLocalCopy())
        return {true, {}, {}};
    const QString dir = folderPath();
    const QString stem = QStringLiteral("shd-") + m_clock().toString(QStringLiteral("yyyy-MM-dd"));
    const QString target = QDir(dir).filePath(stem + (m_db.isSqlite() ? QStringLiteral(".db") : QStringLiteral(".dump")));
    if (when == When::Start && QFileInfo::exists(target))
        return {true, {}, target};
    Backup::Result r;
    if (!QDir().mkpath(dir)) {
        r.message = tr("无法建立自动备份文件夹：%1").arg(shown(dir));
    } else if (m_db.isSqlite()) {
        r = Backup(m_db, m_folder).copyTo(target);
    } else {
        r = Backup(m_db, m_folder).backup(dir);
        if (r.ok && !replaceFile(r.path, target, &r.message))
            r.ok = false;
    }
    if (!r.ok) {
        r.message = tr("%1 的自动备份没有完成：\n%2").arg(m_clock().toString(QStringLiteral("yyyy-MM-dd")), r.message);
        r.unrecorded = !store(QStringLiteral("failure"), r.message);
        return r;
    }
    store(QStringLiteral("failure"), std::nullopt);
    r.path = target;
    rotate();
    return r;
}

QString AutoBackup::takeLastFailure() const
{
    const QString failure = IniText::SectionReader(settingsPath(), kAutoSection).text(QStringLiteral("failure"), {});
    store(QStringLiteral("failure"), std::nullopt);
    return failure;
}

int AutoBackup::rotate() const
{
    QDir dir(folderPath());
    // Dated names sort by date; files of other names are the user's and stay.
    QStringList dated;
    for (const QString& f : dir.entryList({QStringLiteral("shd-*")}, QDir::Files, QDir::Name)) {
        static const QRegularExpression pattern(QStringLiteral("^shd-\\d{4}-\\d{2}-\\d{2}\\.(db|dump)$"));
        // A copy cut off when the computer was switched off during a closing backup: as big
        // as the database, never finished, never removed otherwise.
        static const QRegularExpression unfinished(
            QStringLiteral("^shd-\\d{4}-\\d{2}-\\d{2}\\.(db|dump)\\.part(-journal)?$"));
        if (pattern.match(f).hasMatch())
            dated << f;
        else if (unfinished.match(f).hasMatch())
            dir.remove(f);
    }
    int removed = 0;
    while (dated.size() > keep) {
        if (dir.remove(dated.takeFirst()))
            ++removed;
    }
    return removed;
}
