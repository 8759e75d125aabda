#include "salesdesk/ui/LinesGrid.h"

#include "widgets/NumberDelegate.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "salesdesk/ui/DeskLinesModel.h"
#include "salesdesk/ui/RowNumberHeader.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <utility>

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
        const auto lines = ScratchTables(m_ctx.db).deskLines(ScratchTables::Owner::Desk, m_model->lastId());
        // The numbers of the rows above stay as they are, but Qt's header paints them all
        // again for a row appended: only the new rows' numbers are painted. (A header that
        // grows wider is painted whole all the same.)
        const int from = m_model->rowCount();
        QWidget* numbers = verticalHeader()->viewport();
        const bool held = from > 0 && numbers->updatesEnabled();
        numbers->setAttribute(Qt::WA_UpdatesDisabled, held);
        m_model->appendLines(lines);
        numbers->setAttribute(Qt::WA_UpdatesDisabled, false);
        // Laid out now, so the new row is painted with the rest of the line's changes.
        executeDelayedItemsLayout();
        const int last = m_model->rowCount() - 1;
        if (held && last >= from) {
            const int top = std::max(verticalHeader()->sectionViewportPosition(from), 0);
            const int bottom = std::min(verticalHeader()->sectionViewportPosition(last) + verticalHeader()->sectionSize(last),
                                        numbers->height());
            if (bottom > top)
                numbers->update(0, top, numbers->width(), bottom - top);
        }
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

void LinesGrid::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    if (parent.isValid() || end != m_model->rowCount() - 1)
        m_appendedFrom = 0;
    else if (m_appendedFrom < 0 || start < m_appendedFrom)
        m_appendedFrom = start;
}

void LinesGrid::doItemsLayout()
{
    const int from = std::exchange(m_appendedFrom, -1);
    const int rows = m_model->rowCount();
    if (from <= 0 || from >= rows || !viewport()->updatesEnabled()) {
        QTableView::doItemsLayout();
        return;
    }
    // Rows appended below the others change nothing above them: Qt's layout would paint the
    // whole grid again, so its update is held back and only the new rows' band is painted.
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::doItemsLayout();
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    const int top = std::max(rowViewportPosition(from), 0);
    const int bottom = std::min(rowViewportPosition(rows - 1) + rowHeight(rows - 1), viewport()->height());
    if (bottom > top)
        viewport()->update(0, top, viewport()->width(), bottom - top);
}
