/*
 * Serves the rows of a count grid as plain texts, read-only, with column headings and the index of
 * the first figure column given at construction. setRows replaces all rows with a model reset, so
 * attached views reload and lose their selection. countGrid builds the view every count grid uses
 * over such a model.
 */
#include "inventory/ui/CountRowsModel.h"

#include <QHeaderView>
#include <QTableView>

CountRowsModel::CountRowsModel(QStringList headings, int firstNumber, QObject* parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings)), m_firstNumber(firstNumber)
{
}

void CountRowsModel::setRows(QList<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString CountRowsModel::text(int row, int column) const
{
    // value() gives an empty string for a missing row or cell, so a short row shows blank cells
    // rather than failing.
    return m_rows.value(row).value(column);
}

int CountRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CountRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant CountRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    // Every column from m_firstNumber on is right-aligned and vertically centred; other roles
    // return nothing.
    if (role == Qt::TextAlignmentRole && index.column() >= m_firstNumber)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CountRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QTableView* countGrid(const char* name, CountRowsModel* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Set after the general mode, so column 1 stretches while every other column fits its
    // contents.
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return grid;
}
