#include "datastore/RowReader.h"

#include "common/Messages.h"
#include "datastore/Database.h"

#include <QAnyStringView>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// The connection's sqlite3 handle. QtSql's driver on this system is built against the same
// libsqlite3 this program links, so the handle is one this library can use.
sqlite3* sqliteHandle(const Database& db)
{
    const QVariant h = db.handle().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

[[noreturn]] void fail(sqlite3* db, const QString& sql)
{
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" [") + sql + QLatin1Char(']'));
}

void bind(sqlite3* db, sqlite3_stmt* stmt, int i, const QVariant& p, const QString& sql)
{
    int rc = SQLITE_OK;
    if (p.isNull()) {
        rc = sqlite3_bind_null(stmt, i);
    } else {
        switch (p.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
            rc = sqlite3_bind_int(stmt, i, p.toInt());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, i, p.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, i, p.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = p.toByteArray();
            rc = sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString s = p.toString();
            // The last guard, as for every other statement: half a character never reaches SQL.
            if (p.typeId() == QMetaType::QString) {
                if (auto refusal = Messages::invalidTextRefusal({s}))
                    throw DbError(*refusal);
            }
            rc = sqlite3_bind_text16(stmt, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(db, sql);
}

} // namespace

RowReader::RowReader(const Database& db, const QString& sql, const QVariantList& params) : m_db(db), m_sql(sql)
{
    sqlite3* h = db.isSqlite() ? sqliteHandle(db) : nullptr;
    if (!h) {
        // Read whole when it runs: a grid reads its rows over many turns of the event loop,
        // and on a server any other statement in between would cut a row-by-row read short.
        m_query.emplace(db.browse(sql, params));
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK || !m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(h, sql);
    }
    try {
        for (qsizetype i = 0; i < params.size(); ++i)
            bind(h, m_stmt, int(i) + 1, params[i], sql);
    } catch (...) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw;
    }
    m_db.m_readers.insert(this);
}

RowReader::~RowReader()
{
    release();
}

void RowReader::release()
{
    if (!m_stmt)
        return;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_done = true;
    m_db.m_readers.remove(this);
}

bool RowReader::next()
{
    if (m_done)
        return false;
    if (m_query) {
        m_done = !m_query->next();
        return !m_done;
    }
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE)
        fail(sqlite3_db_handle(m_stmt), m_sql);
    // Done: the read ends here rather than when the reader goes.
    sqlite3_reset(m_stmt);
    return false;
}

int RowReader::columnCount() const
{
    if (m_query)
        return m_query->record().count();
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString RowReader::columnName(int column) const
{
    if (m_query)
        return m_query->record().fieldName(column);
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

bool RowReader::isNull(int column) const
{
    return m_query ? m_query->isNull(column) : sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString RowReader::text(int column) const
{
    if (m_query)
        return m_query->value(column).toString();
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column)).toString();
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
    }
    }
}

Decimal RowReader::decimal(int column) const
{
    if (m_query)
        return Decimal::fromVariant(m_query->value(column));
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_column_double(m_stmt, column));
    default:
        return Decimal::scan(text(column)).value;
    }
}

QVariant RowReader::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    default:
        return text(column);
    }
}

QString RowReader::text(int column, const QString& previous) const
{
    if (!m_query && sqlite3_column_type(m_stmt, column) == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        const QUtf8StringView bytes(p, sqlite3_column_bytes(m_stmt, column));
        if (!previous.isNull() && QAnyStringView::equal(bytes, previous))
            return previous;
    }
    return text(column);
}

QVariant RowReader::value(int column, const QVariant& previous) const
{
    if (!m_query && previous.typeId() == QMetaType::QString && !previous.isNull()
        && sqlite3_column_type(m_stmt, column) == SQLITE_TEXT)
        return text(column, *static_cast<const QString*>(previous.constData()));
    return value(column);
}
