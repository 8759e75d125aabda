#include "salesdesk/ui/LinesGrid.h"

#include "widgets/NumberDelegate.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "salesdesk/ui/DeskLinesModel.h"
#include "salesdesk/ui/RowNumberHeader.h"

#include <QHeaderView>
#include <QKeyEvent>

LinesGrid::LinesGrid(AppContext ctx, QWidget* parent) : QTableView(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("DataGrid1"));
    setMinimumHeight(50);
    setVerticalHeader(new RowNumberHeader(this));
    m_model = new DeskLinesModel(this);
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
        m_model->replaceWith(ScratchTables(m_ctx.db).deskLines());
    } catch (const DbError& e) {
        Q_EMIT databaseFailed(e.text());
        return;
    }
    setColumnHidden(0, true);
    horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

void LinesGrid::showAdded()
{
    try {
        m_model->append(ScratchTables(m_ctx.db).deskLines(ScratchTables::Owner::Desk, m_model->lastId()));
    } catch (const DbError& e) {
        Q_EMIT databaseFailed(e.text());
    }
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
