#include "datastore/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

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

bool looksLikeSqliteFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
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
QString DataFolder::imageDir() const { return m_home + QStringLiteral("/img"); }
QString DataFolder::companionPath() const { return m_home + QStringLiteral("/tdr"); }

bool DataFolder::lock(QString* message)
{
    QDir dir(m_home);
    if (!dir.exists() && !QDir().mkpath(m_home)) {
        *message = tr("无法创建数据文件夹：%1").arg(m_home);
        return false;
    }
    QFileInfo info(m_home);
    if (!info.isDir() || !info.isReadable() || !info.isWritable()) {
        *message = tr("无法读写数据文件夹：%1").arg(m_home);
        return false;
    }
    m_lock = std::make_unique<QLockFile>(m_home + QStringLiteral("/shd.lock"));
    // A lock left by a crashed program is stale at once: QLockFile checks the process.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(200)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        *message = held ? tr("本程序已经在这个数据文件夹上运行，不能同时打开两个。\n%1").arg(m_home)
                        : tr("无法在数据文件夹中建立锁文件：%1").arg(m_home);
        return false;
    }
    return true;
}

DataFolder::Prepared DataFolder::prepare(QString* message)
{
    if (QFileInfo::exists(databasePath()) || QFileInfo::exists(settingsPath()))
        return Prepared::Existing;

    QDir().mkpath(imageDir());
    // Build the new database beside the final name and move it in only when complete,
    // so a failure never leaves a half-made database under the real name.
    const QString temp = databasePath() + QStringLiteral(".new");
    QFile::remove(temp);
    {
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
        *message = tr("无法建立新数据库：%1").arg(databasePath());
        return Prepared::Failed;
    }
    QFile marker(markerPath());
    if (!marker.open(QIODevice::WriteOnly)) {
        *message = tr("无法写入首次运行标记：%1").arg(markerPath());
        return Prepared::Failed;
    }
    marker.close();
    return Prepared::Created;
}

bool DataFolder::registerIfMarked(QString* message)
{
    if (!QFileInfo::exists(markerPath()))
        return false;
    QSettings ini(settingsPath(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kSection));
    ini.setValue(QStringLiteral("name"), QStringLiteral("shd"));
    ini.setValue(QStringLiteral("driver"), QStringLiteral("QSQLITE"));
    ini.setValue(QStringLiteral("database"), databasePath());
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (message)
            *message = tr("无法写入数据源设置：%1").arg(settingsPath());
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
    if (!QFileInfo::exists(settingsPath())) {
        *message = tr("数据源 shd 尚未登记，无法连接数据库。\n"
                      "请在数据文件夹中放入 sn.txt 后重新启动程序，程序会自动登记。\n%1")
                       .arg(m_home);
        return false;
    }
    QSettings ini(settingsPath(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kSection));
    ConnectionSettings s;
    s.driver = ini.value(QStringLiteral("driver"), QStringLiteral("QSQLITE")).toString();
    s.database = ini.value(QStringLiteral("database")).toString();
    s.host = ini.value(QStringLiteral("host"), QStringLiteral("localhost")).toString();
    s.port = ini.value(QStringLiteral("port"), 5432).toInt();
    s.user = ini.value(QStringLiteral("user")).toString();
    s.password = ini.value(QStringLiteral("password"), kDefaultServerPassword).toString();
    ini.endGroup();
    const bool server = s.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
    if (!server && s.driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) != 0) {
        *message = tr("数据源设置中的驱动 %1 不受支持。").arg(s.driver);
        return false;
    }
    if (s.database.isEmpty()) {
        *message = tr("数据源设置中没有数据库名称：%1").arg(settingsPath());
        return false;
    }
    if (!server) {
        s.password.clear();
        if (QFileInfo(s.database).isRelative())
            s.database = QDir(m_home).absoluteFilePath(s.database);
    }
    *out = s;
    return true;
}

bool DataFolder::openDatabase(Database& db, QString* message) const
{
    ConnectionSettings s;
    if (!readSettings(&s, message))
        return false;
    if (s.driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0) {
        // Checked before opening: SQLite would otherwise create or write the file.
        const QFileInfo info(s.database);
        if (!info.exists()) {
            *message = tr("找不到数据库文件：%1").arg(s.database);
            return false;
        }
        if (!info.isReadable() || !info.isWritable()) {
            *message = tr("无法读写数据库文件：%1").arg(s.database);
            return false;
        }
        if (!looksLikeSqliteFile(s.database)) {
            *message = tr("%1 不是本程序的数据库文件，程序不会改动它。").arg(s.database);
            return false;
        }
    }
    QString error;
    if (!db.open(s, &error)) {
        *message = tr("无法连接数据库：%1").arg(error);
        return false;
    }
    QString detail;
    switch (Schema::check(db, &detail)) {
    case Schema::Check::Ok:
        break;
    case Schema::Check::NotOurs:
        db.close();
        *message = tr("%1 不是本程序的数据库，程序不会改动它。").arg(s.database);
        return false;
    case Schema::Check::Newer:
        db.close();
        *message = tr("数据库 %1 由更新版本的程序建立，请使用新版本程序打开。").arg(s.database);
        return false;
    case Schema::Check::Damaged:
        db.close();
        *message = tr("数据库 %1 已损坏或无法读取：%2").arg(s.database, detail);
        return false;
    }
    try {
        db.applySqliteSettings();
        if (Schema::storedVersion(db) < Schema::latestVersion()) {
            const bool fresh = Schema::storedVersion(db) == 0;
            Schema::upgrade(db);
            if (fresh)
                Schema::seed(db, initialAccount());
        }
    } catch (const DbError& e) {
        db.close();
        *message = tr("无法升级数据库：%1").arg(e.text());
        return false;
    }
    return true;
}

Schema::InitialAccount DataFolder::initialAccount() const
{
    QSettings ini(settingsPath(), QSettings::IniFormat);
    Schema::InitialAccount a;
    a.name = ini.value(QStringLiteral("initial/user"), kDefaultUser).toString().trimmed();
    a.password = ini.value(QStringLiteral("initial/password"), kDefaultPassword).toString().trimmed();
    if (a.name.isEmpty())
        a.name = kDefaultUser;
    if (a.password.isEmpty())
        a.password = kDefaultPassword;
    return a;
}
