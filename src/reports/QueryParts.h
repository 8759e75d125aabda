#pragma once

#include "common/Decimal.h"
#include "datastore/ListQuery.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QSqlQueryModel>
#include <QString>
#include <QVariantList>

#include <memory>

class Database;
class RowReader;

// A piece of a WHERE clause with its bound values.
struct Condition
{
    QString sql;
    QVariantList params;

    Condition& operator&=(const Condition& other);
};

// The building blocks the query screens share: period conditions that an index on the
// date serves, pick lists that read an index instead of the whole table, and exact sums.
namespace QueryParts {

// How much of a "yyyy-mm-dd" date a selection compares: the whole date, the month
// "yyyy-mm" or the year "yyyy".
enum class Period { Day = 0, Month = 7, Year = 4 };

// column = value for a day; for a month or year the prefix compare, with a range in
// front of it so that the date's index is used (the range holds every date starting
// with the prefix; the prefix compare keeps the meaning exact).
Condition period(const QString& column, Period period, const QString& value);
Condition equals(const QString& column, const QString& value);

// Distinct values of a column, newest (largest) first, or of its month or year prefix:
// one index look-up per value listed, so a list of 40 months never reads a million rows.
ListQuery distinctDescending(const QString& table, const QString& column, Period period = Period::Day);
// Distinct values of a column in ascending order, the same way.
ListQuery distinctAscending(const QString& table, const QString& column);

// The sum of a money column, exact: amounts are stored to the thousandth, and adding
// them as whole thousandths keeps SQLite's binary arithmetic out of the total.
QString exactSum(const QString& column);
Decimal thousandths(const QVariant& sum);

} // namespace QueryParts

// A query grid: the statement's own headings, money columns shown "####0.00" and right
// aligned, other numbers as stored. Rows are read front to back in blocks as the grid
// scrolls, and kept as read: a year of sales lines scrolled to its end is read once, with
// no scrollable result caching every value beside them.
class AmountsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AmountsModel(QObject* parent = nullptr);
    ~AmountsModel() override;
    void setMoneyColumns(QSet<int> columns) { m_money = std::move(columns); }
    void setNumberColumns(QSet<int> columns) { m_numbers = std::move(columns); }
    // Runs the statement and reads its first block; throws DbError.
    void open(const Database& db, const ListQuery& list);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // Rows read per block, as QSqlQueryModel does.
    static constexpr int kBlock = 256;

private:
    // Appends up to a block of rows to the cells; how many.
    int readBlock();

    QSet<int> m_money;
    QSet<int> m_numbers;
    QStringList m_headings;
    QList<QVariant> m_cells; // row by row
    int m_rows = 0;
    std::unique_ptr<RowReader> m_reader; // until every row is read
};
