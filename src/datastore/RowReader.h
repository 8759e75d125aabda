#pragma once

#include "common/Decimal.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

class Database;
struct sqlite3_stmt;

// Walks every row of a reading statement once, front to back, for lists read whole (prints,
// exports, totals, grids filled block by block). On SQLite it steps the statement through
// the connection's own sqlite3 handle: a value costs a copy, where QSqlQuery makes a
// QVariant of every value and keeps it. On PostgreSQL it reads through QtSql.
//
// Values read as QtSql gives them: NULL is an empty text and 0; a number asked for as text
// is QVariant's text of it. The reader must not outlive its Database and holds a read open
// until it is done, destroyed or paused.
//
// A read left open between turns of the event loop keeps the connection's view of the file
// as it was when the read began: once another connection has written, this one could not
// write any more (SQLite refuses to write from an old view) and would read old data. So the
// connection pauses its readers before it writes and when it hears of a change (see
// Database::endOpenReads); a paused reader ends its read and, asked for its next row, runs
// its statement again and goes on past the rows it has already given.
class RowReader
{
public:
    // Positional (?) parameters, bound as Database::exec binds them. Throws DbError.
    RowReader(const Database& db, const QString& sql, const QVariantList& params = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The next row; false once all are read. Throws DbError.
    bool next();
    // Ends the read for now; next() goes on where it was.
    void pause();
    // The rows of a statement as a query a list model scrolls (QSqlQueryModel): read as the
    // model asks for them, through a reader of the connection, and kept. Throws DbError.
    static QSqlQuery scrollable(const Database& db, const QString& sql, const QVariantList& params);
    int columnCount() const;
    QString columnName(int column) const;

    bool isNull(int column) const;
    QString text(int column) const;
    Decimal decimal(int column) const;
    // The value as QSqlQuery::value() would give it.
    QVariant value(int column) const;
    // The same, sharing `previous` (the column's value in the row before) when the text is
    // the same: a list in date or document order repeats its dates, numbers and customers,
    // and a shared text costs no memory of its own.
    QString text(int column, const QString& previous) const;
    QVariant value(int column, const QVariant& previous) const;

private:
    friend class Database;
    // Ends the read when the connection closes; the reader then reads no more rows.
    void release();

    const Database& m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    std::optional<QSqlQuery> m_query;
    bool m_done = false;
    bool m_paused = false;
    qint64 m_read = 0; // rows given
};
