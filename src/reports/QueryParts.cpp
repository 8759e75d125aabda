#include "reports/QueryParts.h"

#include "common/Formats.h"
#include "datastore/Database.h"
#include "datastore/RowReader.h"

Condition& Condition::operator&=(const Condition& other)
{
    sql = sql.isEmpty() ? other.sql : sql + QStringLiteral(" AND ") + other.sql;
    params += other.params;
    return *this;
}

namespace QueryParts {

Condition period(const QString& column, Period period, const QString& value)
{
    const int length = int(period);
    if (length == 0 || value.isEmpty())
        return length == 0 ? equals(column, value)
                           : Condition{QStringLiteral("substr(%1, 1, %2) = ?").arg(column).arg(length), {value}};
    // Every text starting with the prefix lies in [prefix, prefix with its last character
    // raised by one).
    QString upper = value;
    upper[upper.size() - 1] = QChar(upper.at(upper.size() - 1).unicode() + 1);
    return {QStringLiteral("%1 >= ? AND %1 < ? AND substr(%1, 1, %2) = ?").arg(column).arg(length),
            {value, upper, value}};
}

Condition equals(const QString& column, const QString& value)
{
    return {column + QStringLiteral(" = ?"), {value}};
}

ListQuery distinctDescending(const QString& table, const QString& column, Period period)
{
    const int length = int(period);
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
    return {QStringLiteral("WITH RECURSIVE v(x) AS (SELECT MIN(%1) FROM %2 "
                           "UNION ALL SELECT (SELECT MIN(%1) FROM %2 WHERE %1 > v.x) FROM v WHERE v.x IS NOT NULL) "
                           "SELECT x AS %1 FROM v WHERE x IS NOT NULL")
                .arg(column, table),
            {}};
}

QString exactSum(const QString& column)
{
    return QStringLiteral("SUM(ROUND(COALESCE(%1, 0) * 1000))").arg(column);
}

Decimal thousandths(const QVariant& sum)
{
    return Decimal::fromVariant(sum).rounded(0) / Decimal::fromInt(1000);
}

} // namespace QueryParts

AmountsModel::AmountsModel(QObject* parent) : QAbstractTableModel(parent) {}

AmountsModel::~AmountsModel() = default;

void AmountsModel::open(const Database& db, const ListQuery& list)
{
    beginResetModel();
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
        endResetModel();
        throw;
    }
    endResetModel();
}

void AmountsModel::clear()
{
    beginResetModel();
    m_reader.reset();
    m_cells.clear();
    m_rows = 0;
    m_headings.clear();
    endResetModel();
}

int AmountsModel::readBlock()
{
    const int columns = int(m_headings.size());
    int n = 0;
    for (; n < kBlock; ++n) {
        if (!m_reader->next()) {
            // Every row is here: the read ends now, not when the grid is closed.
            m_reader.reset();
            break;
        }
        const qsizetype previous = m_cells.size() - columns;
        for (int c = 0; c < columns; ++c)
            m_cells.append(previous >= 0 ? m_reader->value(c, m_cells.at(previous + c)) : m_reader->value(c));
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
        m_cells.resize(qsizetype(m_rows) * m_headings.size());
        return;
    }
    if (added > 0) {
        // Read first, told after: the new cells are in place before the view asks for them.
        beginInsertRows({}, m_rows, m_rows + added - 1);
        m_rows += added;
        endInsertRows();
    }
}

QVariant AmountsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant AmountsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_headings.size())
        return {};
    const bool money = m_money.contains(index.column());
    const bool number = money || m_numbers.contains(index.column());
    if (role == Qt::TextAlignmentRole && number)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant& raw = m_cells.at(qsizetype(index.row()) * m_headings.size() + index.column());
    if (!number)
        return raw;
    if (raw.isNull() || raw.toString().trimmed().isEmpty())
        return money ? formatMoney(Decimal()) : QString();
    return money ? formatMoney(Decimal::fromVariant(raw)) : Decimal::fromVariant(raw).toString();
}
