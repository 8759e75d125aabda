/*
 * Reads a statement's rows for grids. On SQLite, RowReader steps its own prepared statement
 * through the C API and enters itself in the connection's m_readers set. Its pause resets the
 * statement, and the next call re-steps past the rows already read. On other drivers it wraps one
 * whole read from browseWhole. ScrolledRows puts a RowReader behind a QSqlResult, reads rows only
 * as the model asks and keeps every cell for scrolling back; scrollable picks it on SQLite and
 * browseWhole elsewhere.
 */
#include "datastore/RowReader.h"

#include "common/Messages.h"
#include "datastore/Database.h"

#include <QAnyStringView>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <limits>
#include <memory>

#include <sqlite3.h>

namespace {

[[noreturn]] void fail(sqlite3* db, const QString& sql)
{
    // The message is the engine's last error with the statement in brackets, as in "no such table:
    // x [SELECT * FROM x]".
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" [") + sql + QLatin1Char(']'));
}

// `i` is SQLite's 1-based parameter index: the constructor passes list position plus one.
void bind(sqlite3* db, sqlite3_stmt* stmt, int i, const QVariant& p, const QString& sql)
{
    int rc = SQLITE_OK;
    // A null variant binds NULL whatever its type.
    if (p.isNull()) {
        rc = sqlite3_bind_null(stmt, i);
    } else {
        switch (p.typeId()) {
        // A bool binds as the integer 0 or 1.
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
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so `b` may go once the call returns.
            rc = sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Dates and every other unlisted type bind as their toString text; only a real QString
            // goes through the text check below.
            const QString s = p.toString();
            // The last guard, as for every other statement: half a character never reaches SQL.
            if (p.typeId() == QMetaType::QString) {
                if (auto refusal = Messages::invalidTextRefusal({s}))
                    throw DbError(*refusal);
            }
            // UTF-16 with a byte length of twice the character count; SQLite copies it before `s`
            // goes.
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
    // A null handle means the connection is not SQLite.
    sqlite3* h = db.sqliteHandle();
    if (!h) {
        // Read whole when it runs: a grid reads its rows over many turns of the event loop,
        // and on a server any other statement in between would cut a row-by-row read short.
        m_query.emplace(db.browseWhole(sql, params));
        return;
    }
    const QByteArray text = sql.toUtf8();
    // Only the first statement in `text` is compiled, since the tail pointer is not asked for.
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK || !m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(h, sql);
    }
    // The destructor does not run when a constructor throws, so a failed bind finalizes the
    // statement here.
    try {
        for (qsizetype i = 0; i < params.size(); ++i)
            bind(h, m_stmt, int(i) + 1, params[i], sql);
    } catch (...) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw;
    }
    // Entered only once prepared and bound; release takes it out again.
    m_db.m_readers.insert(this);
}

RowReader::~RowReader()
{
    release();
}

// Safe to call twice: a second call finds m_stmt null; m_done makes next return false afterwards.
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
    // SQLITE_DONE is the normal end; any other code throws, with the reader already marked done.
    const auto ended = [this](int rc) {
        m_done = true;
        if (rc != SQLITE_DONE)
            fail(sqlite3_db_handle(m_stmt), m_sql);
        // Done: the read ends here rather than when the reader goes.
        sqlite3_reset(m_stmt);
        return false;
    };
    // A reset statement starts again at its first row, so the rows already handed out are stepped
    // over. For example, paused after 3 rows, the next call steps 3 times and then once more to
    // return row 4. Fewer rows now ends the read there.
    if (m_paused) {
        m_paused = false;
        for (qint64 i = 0; i < m_read; ++i)
            if (const int rc = sqlite3_step(m_stmt); rc != SQLITE_ROW)
                return ended(rc);
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW)
        return ended(rc);
    ++m_read;
    return true;
}

// A reset gives up the statement's read; next picks up from m_read.
void RowReader::pause()
{
    // Before its first row a statement holds no read.
    if (!m_stmt || m_done || m_paused || m_read == 0)
        return;
    sqlite3_reset(m_stmt);
    m_paused = true;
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
    // Null here is SQLite's NULL storage class, not empty text.
    return m_query ? m_query->isNull(column) : sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString RowReader::text(int column) const
{
    if (m_query)
        return m_query->value(column).toString();
    // Text by storage class: integers go through int64 so large ids keep every digit.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column)).toString();
    default: {
        // Read with its byte count rather than up to a terminator.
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
        // Text cells are scanned as decimal text; any other stored type uses the branches above.
        return Decimal::scan(text(column)).value;
    }
}

QVariant RowReader::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        // A null of type QString rather than an invalid QVariant.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    default:
        return text(column);
    }
}

// Compares the cell's UTF-8 bytes with `previous` without decoding; when equal, it returns
// `previous` itself, so repeated values down a column share one string's data.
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
    // Only a non-null QString previous and a text cell take the comparing path.
    if (!m_query && previous.typeId() == QMetaType::QString && !previous.isNull()
        && sqlite3_column_type(m_stmt, column) == SQLITE_TEXT)
        return text(column, *static_cast<const QString*>(previous.constData()));
    return value(column);
}

namespace {

// A QSqlQueryModel's rows on SQLite, read through a RowReader as the model scrolls and kept
// for scrolling back, as QtSql's own driver keeps them; unlike that driver's statement, the
// reader lets the connection end the read (RowReader::pause).
class ScrolledRows : public QSqlResult
{
public:
    ScrolledRows(const Database& db, const QString& sql, const QVariantList& params)
        : QSqlResult(db.handle().driver()), m_reader(std::make_unique<RowReader>(db, sql, params))
    {
        setQuery(sql);
        setSelect(true);
        setForwardOnly(false);
        for (int c = 0; c < m_reader->columnCount(); ++c)
            m_record.append(QSqlField(m_reader->columnName(c)));
        // The first row is read now, so that a statement the engine refuses fails here.
        readUpTo(0);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    // Cells are kept flat, row after row. With 3 columns, row 2 column 1 is cell 7; an index past
    // the end gives an empty QVariant.
    QVariant data(int i) override { return m_cells.value(qsizetype(at()) * m_record.count() + i); }
    bool isNull(int i) override { return data(i).isNull(); }
    // The statement is fixed at construction and cannot be run again.
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override
    {
        if (i < 0 || !readable(i))
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // Asking for row INT_MAX reads every row that is left.
    bool fetchLast() override
    {
        readable(std::numeric_limits<int>::max());
        return rows() > 0 && fetch(rows() - 1);
    }
    // The count is unknown until every row is read.
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
    QSqlRecord record() const override { return m_record; }
    // Drops the reader, which ends its read; cached rows stay for scrolling.
    void detachFromResultSet() override { m_reader.reset(); }

private:
    // Cell count over column count; no columns gives zero rows.
    int rows() const { return m_record.isEmpty() ? 0 : int(m_cells.size() / m_record.count()); }
    // Reads until row `i` is here or the rows end. Throws DbError.
    void readUpTo(int i)
    {
        const int columns = m_record.count();
        while (m_reader && rows() <= i) {
            if (!m_reader->next()) {
                // At the end, dropping the reader finalizes its statement and takes it out of the
                // connection's readers.
                m_reader.reset();
                break;
            }
            for (int c = 0; c < columns; ++c)
                m_cells.append(m_reader->value(c));
        }
    }
    // A read error becomes the result's lastError, and the rows read before it remain.
    bool readable(int i)
    {
        try {
            readUpTo(i);
        } catch (const DbError& e) {
            // A grid cannot say more than that its rows end here.
            m_reader.reset();
            setLastError(QSqlError(QString(), e.text(), QSqlError::StatementError));
        }
        return i < rows();
    }

    std::unique_ptr<RowReader> m_reader;
    QSqlRecord m_record;
    QList<QVariant> m_cells; // row by row
};

} // namespace

// Other drivers get a whole read at once.
QSqlQuery RowReader::scrollable(const Database& db, const QString& sql, const QVariantList& params)
{
    if (!db.sqliteHandle())
        return db.browseWhole(sql, params);
    return QSqlQuery(new ScrolledRows(db, sql, params));
}
