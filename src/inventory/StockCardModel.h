/*
 * Qt table models for stock-card lines and drift rows. HeldRowsModel holds the whole list of rows
 * and the list of headings. It answers row and column counts, horizontal headings, and right
 * alignment for every column from the first number column on. A subclass only turns one row and
 * one column into text. Rows are replaced all at once through setRows, which resets any attached
 * view.
 */
#pragma once

#include "inventory/StockCard.h"

#include <QAbstractTableModel>

// A grid over rows held whole, numbers right-aligned from `firstNumber` on.
template <class Row>
class HeldRowsModel : public QAbstractTableModel
{
public:
    HeldRowsModel(QStringList headings, int firstNumber, QObject* parent)
        : QAbstractTableModel(parent), m_headings(std::move(headings)), m_firstNumber(firstNumber)
    {
    }

    // The begin/end reset pair tells attached views to drop their indexes. Without it, a view
    // could read rows past the end of a shorter new list.
    void setRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Precondition: r must lie within 0..rowCount()-1.
    const Row& row(int r) const { return m_rows.at(r); }

    // A flat table has no child rows, so any valid parent gets zero rows and zero columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        // Rejects an index that points past the current rows, such as one left over from before a
        // reset.
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        // Alignment depends only on the column. With firstNumber set to In (5), columns 5 to 9
        // align right.
        if (role == Qt::TextAlignmentRole && index.column() >= m_firstNumber)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::DisplayRole)
            return text(m_rows.at(index.row()), index.column());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        // Only horizontal display headings come from the list, and value() gives an empty string
        // for a section past its end. Vertical headers fall back to Qt's default.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headings.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

protected:
    virtual QString text(const Row& row, int column) const = 0;

private:
    QList<Row> m_rows;
    QStringList m_headings;
    int m_firstNumber;
};

// The card's lines as the grid shows them: quantities as stored, cost "####0.000",
// value "####0.00"; a brought-forward line leaves its in and out blank.
class StockCardModel : public HeldRowsModel<StockCard::Line>
{
public:
    // The same index picks the heading from StockCard::columnHeadings and the field in text(), so
    // this order and that list must agree. ColumnCount is a count, not a column.
    enum Column { Date, Number, Kind, Code, Name, In, Out, Balance, Cost, Value, ColumnCount };
    explicit StockCardModel(QObject* parent);

protected:
    QString text(const StockCard::Line& l, int column) const override;
};

// "账实核对": the products whose balance drifted from their stock.
class StockDriftModel : public HeldRowsModel<StockCard::Drift>
{
public:
    // Matches the order of the five headings passed by the constructor.
    enum Column { Code, Name, Stock, Balance, Difference, ColumnCount };
    explicit StockDriftModel(QObject* parent);

protected:
    QString text(const StockCard::Drift& d, int column) const override;
};
