#include "datastore/Database.h"

#include "common/Messages.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

Database::Database()
    : m_name(QStringLiteral("shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Database::~Database()
{
    close();
}

bool Database::open(const ConnectionSettings& settings, QString* error)
{
    close();
    m_settings = settings;
    m_sqlite = settings.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) != 0;
    const QString driver = m_sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        if (error)
            *error = QObject::tr("缺少数据库驱动 %1。").arg(driver);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
    db.setDatabaseName(settings.database);
    if (m_sqlite) {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    return true;
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params) const
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    // PostgreSQL cannot prepare DDL or transaction control; statements without values
    // need no preparing anyway.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
    for (const QVariant& p : params) {
        // The last guard: half a character never reaches a column, whatever service forgot.
        if (p.typeId() == QMetaType::QString) {
            if (auto refusal = Messages::invalidTextRefusal({p.toString()}))
                throw DbError(*refusal);
        }
        q.addBindValue(p);
    }
    if (!q.exec())
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const
{
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

bool Database::exists(const QString& sql, const QVariantList& params) const
{
    QSqlQuery q = exec(sql, params);
    return q.next();
}

bool Database::tableExists(const QString& table) const
{
    const QStringList tables = handle().tables();
    return tables.contains(table, Qt::CaseInsensitive);
}

void Database::applySqliteSettings() const
{
    if (!m_sqlite)
        return;
    exec(QStringLiteral("PRAGMA journal_mode=WAL")).finish();
    exec(QStringLiteral("PRAGMA synchronous=FULL")).finish();
    exec(QStringLiteral("PRAGMA trusted_schema=OFF")).finish();
}

WriteTransaction::WriteTransaction(const Database& db) : m_db(db)
{
    m_db.exec(db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")).finish();
}

WriteTransaction::~WriteTransaction()
{
    if (!m_done) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK")).finish();
        } catch (const DbError&) {
            // Nothing more can be done while unwinding; the database rolls back on close.
        }
    }
}

void WriteTransaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT")).finish();
    m_done = true;
}
