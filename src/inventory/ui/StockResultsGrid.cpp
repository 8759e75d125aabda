/*
 * A read-only table over StockListModel with extended row selection, so several products can be
 * picked at once. showRows loads a new query and sizes the columns. showAgain reloads the listing
 * while keeping the number of loaded rows, the cursor and the scroll position, and resizes the
 * columns only when the pack column appears or disappears. styleGrid is static and is also applied
 * to the limits grid, so both grids share one row look.
 */
#include "inventory/ui/StockResultsGrid.h"

#include "inventory/StockListModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlQuery>

#include <algorithm>

StockResultsGrid::StockResultsGrid(QWidget* parent) : QTableView(parent)
{
    styleGrid(this, QStringLiteral("DataGrid1"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection); // labels for several rows
    m_model = new StockListModel(this);
    setModel(m_model);
}

void StockResultsGrid::readPacksFrom(const Database& db)
{
    m_model->setPackSource(&db);
}

void StockResultsGrid::styleGrid(QTableView* grid, const QString& name)
{
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    grid->setTabKeyNavigation(false); // Tab moves on through the window; the arrows walk the cells
}

void StockResultsGrid::showRows(QSqlQuery&& rows, bool valueComputed, bool packsShown)
{
    m_model->setPacksShown(packsShown);
    m_model->setQuery(std::move(rows));
    m_model->setValueComputed(valueComputed);
    fitColumns();
}

void StockResultsGrid::fitColumns()
{
    horizontalHeader()->setSectionResizeMode(StockListModel::Name, QHeaderView::Stretch);
    // With "折合包装" the numbers give up room, so that the name keeps its share of the width.
    const bool packs = m_model->packsShown();
    // In pack mode each column narrows, for example Code from 110 to 90 and Value from 130 to 100,
    // and PackStock is given 100 of the space this frees.
    setColumnWidth(StockListModel::Code, packs ? 90 : 110);
    setColumnWidth(StockListModel::Price, packs ? 85 : 110);
    setColumnWidth(StockListModel::Unit, packs ? 50 : 70);
    setColumnWidth(StockListModel::Quantity, packs ? 85 : 110);
    setColumnWidth(StockListModel::Value, packs ? 100 : 130);
    setColumnWidth(StockListModel::Barcode, packs ? 115 : 130);
    if (packs)
        setColumnWidth(StockListModel::PackStock, 100);
}

void StockResultsGrid::showAgain(QSqlQuery&& rows, bool valueComputed, bool packsShown)
{
    const int scrolled = verticalScrollBar()->value();
    const int row = currentIndex().row();
    const int column = currentIndex().column();
    const int loaded = m_model->rowCount();
    // Widths depend only on whether packs are shown, so the columns are refitted only when that
    // changes. Otherwise widths the user has dragged stay as they are.
    const bool widths = packsShown != m_model->packsShown();
    m_model->setPacksShown(packsShown);
    m_model->setQuery(std::move(rows));
    // The new query may have loaded only its first batch, so rows are fetched until the earlier
    // count is reached or nothing is left. The restored cursor and scroll value then still point
    // at loaded rows.
    while (m_model->rowCount() < loaded && m_model->canFetchMore())
        m_model->fetchMore();
    m_model->setValueComputed(valueComputed);
    if (widths)
        fitColumns();
    // currentIndex() gives row -1 when there is no cursor. The cursor is restored by position only
    // while that row still exists.
    if (row >= 0 && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
    verticalScrollBar()->setValue(scrolled);
}

QString StockResultsGrid::currentCode() const
{
    const QModelIndex i = currentIndex();
    // The code is read from the Code column of the cursor's row, whichever column the cursor is
    // in.
    return i.isValid() ? m_model->index(i.row(), StockListModel::Code).data().toString() : QString();
}

QStringList StockResultsGrid::selectedCodes() const
{
    // selectedRows lists rows in the order they were selected, not by position. Sorting the row
    // numbers gives codes from top to bottom: picking row 5 and then row 2 yields the code of row
    // 2 first.
    QList<int> order;
    for (const QModelIndex& i : selectionModel()->selectedRows(StockListModel::Code))
        order << i.row();
    std::sort(order.begin(), order.end());
    QStringList codes;
    for (int row : order)
        codes << m_model->index(row, StockListModel::Code).data().toString();
    return codes;
}
