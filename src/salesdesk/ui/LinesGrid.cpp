#include "salesdesk/ui/LinesGrid.h"

#include "common/ui/NumberDelegate.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQueryModel>

LinesGrid::LinesGrid(AppContext ctx, QWidget* parent) : QTableView(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("DataGrid1"));
    setMinimumHeight(50);
    m_model = new QSqlQueryModel(this);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next box, as everywhere on the desk; the arrows walk the lines.
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(22);
    setToolTip(tr("选中一行后按 Delete 键删除，再按“删除确认”"));
    setItemDelegateForColumn(5, new NumberDelegate(false, this));
    setItemDelegateForColumn(6, new NumberDelegate(false, this));
    setItemDelegateForColumn(7, new NumberDelegate(true, this));
    connect(this, &QTableView::clicked, this, &LinesGrid::rowPicked);
}

void LinesGrid::reload()
{
    try {
        m_model->setQuery(ScratchTables(m_ctx.db).openDeskGrid());
    } catch (const DbError& e) {
        Q_EMIT databaseFailed(e.text());
        return;
    }
    while (m_model->canFetchMore())
        m_model->fetchMore();
    const char* heads[] = {"", "客户", "商品编号", "品名及规格", "单位", "数量", "单价", "金额", "备注"};
    for (int c = 1; c < 9; ++c)
        m_model->setHeaderData(c, Qt::Horizontal, tr(heads[c]));
    setColumnHidden(0, true);
    horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

QList<qint64> LinesGrid::selectedIds() const
{
    QList<qint64> ids;
    for (const QModelIndex& row : selectionModel()->selectedRows(0))
        ids << m_model->data(row).toLongLong();
    return ids;
}

void LinesGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        Q_EMIT deleteKeyPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}
