/*
 * Shows a return's lines read-only. showLines hands the query to the model, and nameColumns then
 * puts headings over whatever columns that query returned.
 */
#include "returns/ui/ReturnLinesGrid.h"

#include "widgets/NumberDelegate.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>

ReturnLinesGrid::ReturnLinesGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DataGrid1"));
    // Tab goes on to the totals and the commit; the arrow keys move within the lines.
    setTabKeyNavigation(false);
    m_model = new QSqlQueryModel(this);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setStretchLastSection(true);
    // By the headings in nameColumns, columns 5 to 7 hold quantity, price and amount. Only the
    // amount's delegate is given true.
    setItemDelegateForColumn(5, new NumberDelegate(false, this));
    setItemDelegateForColumn(6, new NumberDelegate(false, this));
    setItemDelegateForColumn(7, new NumberDelegate(true, this));
}

void ReturnLinesGrid::showLines(QSqlQuery&& lines)
{
    m_model->setQuery(std::move(lines));
    // Column 0 holds the row id, as its empty heading shows. Both showLines and nameColumns hide
    // it, so it stays hidden whichever of them runs last.
    hideColumn(0);
}

void ReturnLinesGrid::nameColumns()
{
    const QStringList headings = {QString(), tr("客户"), tr("商品编号"), tr("品名及规格"), tr("单位"),
                                  tr("数量"), tr("单价"), tr("金额"), tr("备注")};
    // The loop stops at the model's column count, so a query with fewer columns gets only the
    // leading headings.
    for (int c = 0; c < headings.size() && c < m_model->columnCount(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, headings[c]);
    hideColumn(0);
}
