/*
 * Builds SQL pieces for the query screens and runs statements in two ways. QueryParts returns
 * conditions and list statements as text with bound values. BackgroundTotal hands a sum to a
 * Worker thread, which opens its own clone of the shop's connection. AmountsModel reads a
 * statement block by block into a grid. A run number ties each finished total to the newest
 * start(), and older or cancelled results are dropped on the object's own thread. AmountsModel
 * keeps m_cells at m_rows times the column count, row by row.
 */
#include "reports/QueryParts.h"

#include "common/Formats.h"
#include "datastore/Database.h"
#include "datastore/RowReader.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

Condition& Condition::operator&=(const Condition& other)
{
    // An empty left side takes the other text with no leading AND. Params are appended in
    // placeholder order, so the bound values stay aligned with the SQL.
    sql = sql.isEmpty() ? other.sql : sql + QStringLiteral(" AND ") + other.sql;
    params += other.params;
    return *this;
}

namespace QueryParts {

Condition period(const QString& column, Period period, const QString& value)
{
    // The enum's value is the prefix length compared: 0 for a whole day, 7 for a month, 4 for a
    // year.
    const int length = int(period);
    // An empty prefix has no last character to raise, so it gets the plain substr compare without
    // the range.
    if (length == 0 || value.isEmpty())
        return length == 0 ? equals(column, value)
                           : Condition{QStringLiteral("substr(%1, 1, %2) = ?").arg(column).arg(length), {value}};
    // Every text starting with the prefix lies in [prefix, prefix with its last character
    // raised by one).
    QString upper = value;
    // Example: the prefix "ab" gives the range ["ab", "ac"), which holds "ab", "ab1" and "abz" but
    // not "ac".
    upper[upper.size() - 1] = QChar(upper.at(upper.size() - 1).unicode() + 1);
    // The three placeholders are bound as the lower bound, the upper bound and the prefix.
    return {QStringLiteral("%1 >= ? AND %1 < ? AND substr(%1, 1, %2) = ?").arg(column).arg(length),
            {value, upper, value}};
}

Condition equals(const QString& column, const QString& value)
{
    return {column + QStringLiteral(" = ?"), {value}};
}

ListQuery distinctDescending(const QString& table, const QString& column, Period period)
{
    // The seed is the largest value, or for a month or a year the prefix of the largest date.
    const int length = int(period);
    // Each recursive step takes the largest value below the current one. When none is left, the
    // subquery yields NULL, which stops the recursion, and the outer WHERE drops that NULL. The
    // column is named after the column for a day, ye for a month and nian for a year.
    const QString value = length == 0 ? QStringLiteral("MAX(%1)").arg(column)
                                      : QStringLiteral("substr(MAX(%1), 1, %2)").arg(column).arg(length);
    // A prefix is smaller than every date that starts with it, so "< prefix" skips the
    // rest of its month or year in one step.
    return {QStringLiteral("WITH RECURSIVE v(x) AS (SELECT %1 FROM %2 "
                           "UNION ALL SELECT (SELECT %1 FROM %2 WHERE %3 < v.x) FROM v WHERE v.x IS NOT NULL) "
                           "SELECT x AS %4 FROM v WHERE x IS NOT NULL")
                .arg(value, table, column,
                     length == 0 ? column : (length == 7 ? QStringLiteral("ye") : QStringLiteral("nian"))),
            {}};
}

ListQuery distinctAscending(const QString& table, const QString& column)
{
    // The same walk runs upward from the smallest value, each step taking the MIN above the
    // current one. An empty table gives a NULL seed and no rows.
    return {QStringLiteral("WITH RECURSIVE v(x) AS (SELECT MIN(%1) FROM %2 "
                           "UNION ALL SELECT (SELECT MIN(%1) FROM %2 WHERE %1 > v.x) FROM v WHERE v.x IS NOT NULL) "
                           "SELECT x AS %1 FROM v WHERE x IS NOT NULL")
                .arg(column, table),
            {}};
}

QString exactSum(const QString& column)
{
    // COALESCE counts a NULL amount as zero. Example: 1.005 and 2.1 add as 1005 + 2100 = 3105.
    return QStringLiteral("SUM(ROUND(COALESCE(%1, 0) * 1000))").arg(column);
}

Decimal thousandths(const QVariant& sum)
{
    // Reverses exactSum. Rounding to a whole number first drops any binary fraction the SUM came
    // back with, so 3105 gives 3.105.
    return Decimal::fromVariant(sum).rounded(0) / Decimal::fromInt(1000);
}

} // namespace QueryParts

// The thread and its connection. Jobs replace each other: only the newest waits, and a
// newer one interrupts the statement of the one running.
class BackgroundTotal::Worker
{
public:
    // One request. run is echoed back to Done unchanged, and source with generation decide whether
    // the open connection can be reused.
    struct Job
    {
        quint64 run = 0;
        QString source; // QtSql's name of the shop's connection, cloned here
        int generation = 0;
        ListQuery sum;
    };
    using Done = std::function<void(quint64 run, const std::optional<Decimal>& total, const QString& error)>;

    // The connection name comes from this worker's address in hex, so each worker's clone has a
    // name of its own in QtSql's registry.
    explicit Worker(Done done)
        : m_name(QStringLiteral("total-%1").arg(quintptr(this), 0, 16)), m_done(std::move(done)),
          m_thread([this] { loop(); })
    {
    }
    // Under the lock, any waiting job is dropped and the running statement is interrupted, so join
    // does not wait for a long sum to finish.
    ~Worker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_job.reset();
            interruptLocked();
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // A newer job overwrites one still waiting, and the running one is interrupted, so at most one
    // job ever waits.
    void post(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_job = std::move(job);
            interruptLocked();
        }
        m_wake.notify_one();
    }
    // Nothing is woken here, as the loop has no job to take. A statement already running is
    // interrupted and is reported as failed.
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_job.reset();
        interruptLocked();
    }

private:
    // Callers hold m_mutex, which also guards the two handles against disconnect clearing them.
    // Only a statement in progress is interrupted, and with no handle nothing is done.
    void interruptLocked()
    {
        if (!m_busy)
            return;
        if (m_sqlite)
            sqlite3_interrupt(m_sqlite);
        else if (m_pgCancel) {
            char error[256];
            PQcancel(m_pgCancel, error, sizeof error);
        }
    }

    void loop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || m_job; });
                if (m_stop)
                    break;
                // The job is moved out and the slot emptied before the lock is released, so a
                // later post waits as the next job.
                job = *std::exchange(m_job, std::nullopt);
                m_busy = true;
            }
            std::optional<Decimal> total;
            QString error;
            // The statement runs outside the lock, so post and cancel can interrupt it meanwhile.
            if (connectFor(job, &error))
                total = sum(job.sum, &error);
            // A connection that failed (a server restarted) is opened afresh for the next one.
            if (!total)
                disconnect();
            {
                std::lock_guard lock(m_mutex);
                m_busy = false;
            }
            // Done is called on this thread, after m_busy is cleared and outside the lock.
            m_done(job.run, total, error);
        }
        // On stop, the connection is closed on this thread, the one that used it.
        disconnect();
    }

    bool connectFor(const Job& job, QString* error)
    {
        // The open connection is reused only for the same source name and generation.
        if (m_open && m_source == job.source && m_generation == job.generation)
            return true;
        disconnect();
        // The clone copies the source's driver and settings under this worker's own name. A SQLite
        // clone is opened read-only.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(job.source, m_name);
        const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
        if (sqlite)
            db.setConnectOptions(db.connectOptions() + QStringLiteral(";QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *error = db.lastError().text();
            // The handle is released before removeDatabase, which otherwise warns that the
            // connection is still in use. m_open stays false.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
        m_open = true;
        m_source = job.source;
        m_generation = job.generation;
        // The handles are stored under the lock, as interruptLocked reads them from other threads.
        // A handle type matching neither driver leaves both null, and the job cannot be
        // interrupted.
        const QVariant h = db.driver()->handle();
        std::lock_guard lock(m_mutex);
        if (sqlite && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_sqlite = *static_cast<sqlite3* const*>(h.constData());
        else if (!sqlite && qstrcmp(h.typeName(), "PGconn*") == 0)
            m_pgCancel = PQgetCancel(*static_cast<PGconn* const*>(h.constData()));
        return true;
    }

    // The interrupt handles are cleared under the lock before closing, so no other thread
    // interrupts a connection being torn down.
    void disconnect()
    {
        if (!m_open)
            return;
        {
            std::lock_guard lock(m_mutex);
            m_sqlite = nullptr;
            if (m_pgCancel)
                PQfreeCancel(m_pgCancel);
            m_pgCancel = nullptr;
        }
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
        m_open = false;
    }

    std::optional<Decimal> sum(const ListQuery& list, QString* error)
    {
        // The query is forward-only, since only the first row's first column is read.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        bool ok = q.prepare(list.sql);
        for (const QVariant& p : list.params)
            q.addBindValue(p);
        // A failed prepare skips exec. Either failure returns the driver's text with no total,
        // which makes the loop drop the connection.
        ok = ok && q.exec();
        if (!ok) {
            *error = q.lastError().text();
            return std::nullopt;
        }
        // A result with no row gives a zero total.
        return q.next() ? QueryParts::thousandths(q.value(0)) : Decimal();
    }

    const QString m_name;
    const Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    bool m_stop = false;
    bool m_busy = false;
    sqlite3* m_sqlite = nullptr;
    PGcancel* m_pgCancel = nullptr;
    // The connection, used by the thread alone.
    bool m_open = false;
    QString m_source;
    int m_generation = 0;
    std::thread m_thread; // last: started once the rest is in place
};

BackgroundTotal::BackgroundTotal(const Database& db, QObject* parent) : QObject(parent), m_db(db) {}

BackgroundTotal::~BackgroundTotal()
{
    // Joined before this object goes: a total told meanwhile is dropped with its events.
    m_worker.reset();
}

void BackgroundTotal::start(const ListQuery& sum)
{
    // Each start gets a new run number, and only a result carrying the latest one is emitted. The
    // worker is made on first use.
    ++m_run;
    m_running = true;
    if (!m_worker)
        m_worker = std::make_unique<Worker>(
            [this](quint64 run, const std::optional<Decimal>& total, const QString& error) {
                // The callback runs on the worker thread, so it queues finished onto this object's
                // thread, capturing the values by copy.
                QMetaObject::invokeMethod(
                    this, [this, run, total, error] { finished(run, total, error); }, Qt::QueuedConnection);
            });
    // The job carries the connection's name and generation rather than the connection, so the
    // worker opens its own clone.
    m_worker->post({m_run, m_db.handle().connectionName(), m_db.generation(), sum});
}

void BackgroundTotal::cancel()
{
    // Raising the run number makes a result already on its way fail the check in finished.
    ++m_run;
    m_running = false;
    if (m_worker)
        m_worker->cancel();
}

void BackgroundTotal::finished(quint64 run, const std::optional<Decimal>& total, const QString& error)
{
    // A stale or cancelled run is dropped without a signal.
    if (run != m_run || !m_running)
        return;
    m_running = false;
    if (total)
        Q_EMIT ready(*total);
    else
        Q_EMIT failed(error);
}

AmountsModel::AmountsModel(QObject* parent) : QAbstractTableModel(parent) {}

AmountsModel::~AmountsModel() = default;

void AmountsModel::open(const Database& db, const ListQuery& list)
{
    // A rerun of the same statement is first tried in place, and the model is reset only when that
    // is refused.
    if (refresh(db, list))
        return;
    beginResetModel();
    m_list = list;
    m_reader.reset();
    m_cells.clear();
    m_rows = 0;
    m_headings.clear();
    try {
        m_reader = std::make_unique<RowReader>(db, list.sql, list.params);
        for (int c = 0; c < m_reader->columnCount(); ++c)
            m_headings << m_reader->columnName(c);
        m_rows = readBlock();
    } catch (...) {
        m_reader.reset();
        m_cells.clear();
        m_list = {};
        endResetModel();
        throw;
    }
    endResetModel();
}

bool AmountsModel::refresh(const Database& db, const ListQuery& list)
{
    const qsizetype columns = m_headings.size();
    // Only a list whose rows all fit in one block is refreshed in place, and only with the same
    // SQL and parameters. With no headings, or 300 rows shown, the caller reopens fully.
    if (columns == 0 || m_rows > kBlock || list.sql != m_list.sql || list.params != m_list.params)
        return false;
    std::unique_ptr<RowReader> reader;
    QList<QVariant> cells;
    int rows = 0;
    try {
        reader = std::make_unique<RowReader>(db, list.sql, list.params);
        // A changed column count would not fit the old cell layout, so the full open takes over.
        if (reader->columnCount() != columns)
            return false;
        rows = readRows(reader, cells, columns);
    } catch (const DbError&) {
        return false; // the full open reads it again and tells why
    }
    // The new cells go in between the begin and the end of the rows' move.
    const QList<QVariant> old = m_cells;
    const int shown = m_rows;
    if (rows < shown) {
        beginRemoveRows({}, rows, shown - 1);
        m_cells = std::move(cells);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > shown) {
        beginInsertRows({}, shown, rows - 1);
        m_cells = std::move(cells);
        m_rows = rows;
        endInsertRows();
    } else {
        m_cells = std::move(cells);
    }
    // A reader that still holds rows keeps canFetchMore true for the rest.
    m_reader = std::move(reader);
    // Rows present before and after are compared cell by cell. One dataChanged spans each row's
    // first to last changed column, and unchanged rows send nothing.
    for (int r = 0; r < std::min(rows, shown); ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < columns; ++c) {
            if (old.at(r * columns + c) != m_cells.at(r * columns + c)) {
                if (first < 0)
                    first = c;
                last = c;
            }
        }
        if (first >= 0)
            Q_EMIT dataChanged(index(r, first), index(r, last));
    }
    return true;
}

void AmountsModel::clear()
{
    // With no headings left, the next open cannot take the refresh path.
    beginResetModel();
    m_list = {};
    m_reader.reset();
    m_cells.clear();
    m_rows = 0;
    m_headings.clear();
    endResetModel();
}

int AmountsModel::readBlock()
{
    return readRows(m_reader, m_cells, m_headings.size());
}

int AmountsModel::readRows(std::unique_ptr<RowReader>& reader, QList<QVariant>& cells, qsizetype columns)
{
    int n = 0;
    // Reading stops after kBlock rows or at the end. Once a row exists, each value is read with
    // the cell of the same column one row up passed to RowReader.
    for (; n < kBlock; ++n) {
        if (!reader->next()) {
            // Every row is here: the read ends now, not when the grid is closed.
            reader.reset();
            break;
        }
        // This is the index of the first cell of the last row already in cells, or negative when
        // cells is empty.
        const qsizetype previous = cells.size() - columns;
        for (qsizetype c = 0; c < columns; ++c)
            cells.append(previous >= 0 ? reader->value(int(c), cells.at(previous + c)) : reader->value(int(c)));
    }
    return n;
}

int AmountsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int AmountsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

bool AmountsModel::canFetchMore(const QModelIndex& parent) const
{
    // More can be fetched while a reader is held, and readRows drops it at the last row.
    return !parent.isValid() && m_reader != nullptr;
}

void AmountsModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_reader)
        return;
    int added = 0;
    try {
        added = readBlock();
    } catch (const DbError&) {
        // A failed step ends the list where it is, as a scrolling grid cannot say more.
        m_reader.reset();
        // Cuts off the cells of a partly read row, so m_cells again holds m_rows times the column
        // count.
        m_cells.resize(qsizetype(m_rows) * m_headings.size());
        return;
    }
    // A block with no rows sends no signals.
    if (added > 0) {
        // Read first, told after: the new cells are in place before the view asks for them.
        beginInsertRows({}, m_rows, m_rows + added - 1);
        m_rows += added;
        endInsertRows();
    }
}

QVariant AmountsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headings come from the statement; the rest take the base class's
    // defaults.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant AmountsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_headings.size())
        return {};
    // A money column also counts as a number, so it is right aligned.
    const bool money = m_money.contains(index.column());
    const bool number = money || m_numbers.contains(index.column());
    if (role == Qt::TextAlignmentRole && number)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant& raw = m_cells.at(qsizetype(index.row()) * m_headings.size() + index.column());
    if (!number)
        return raw;
    // A blank or NULL value shows as a formatted zero in a money column and as empty text in a
    // number column.
    if (raw.isNull() || raw.toString().trimmed().isEmpty())
        return money ? formatMoney(Decimal()) : QString();
    return money ? formatMoney(Decimal::fromVariant(raw)) : Decimal::fromVariant(raw).toString();
}
