/*
 * Ties the purchase grid and its model to a PurchaseDocument. The constructor routes cell edits to
 * edited() and watches the grid for the Delete key. Both kinds of change go through the document,
 * and after a change succeeds the lines are read again from the scratch table and the total is
 * signalled through totalChanged(). showFound() swaps the lines for read-only query results.
 */
#include "purchasing/ui/DocumentLines.h"

#include "common/Prompter.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/PurchaseQueries.h"
#include "purchasing/StockIn.h"
#include "purchasing/ui/PurchaseGrid.h"

#include <QKeyEvent>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>

DocumentLines::DocumentLines(AppContext ctx, PurchaseDocument& document, PurchaseGrid* grid,
                             PurchaseLinesModel* model, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_document(document), m_grid(grid), m_model(model)
{
    m_model->setEditHandler([this](qint64 id, const QString& q, const QString& p) { return edited(id, q, p); });
    m_grid->installEventFilter(this);
}

void DocumentLines::show()
{
    try {
        // If reading fails, the grid's editable state and column layout are left untouched.
        m_model->show(ScratchTables(m_ctx.db).openDocumentLines(), PurchaseLinesModel::Layout::Document);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    m_model->setEditable(m_document.linesEditable());
    m_grid->layoutColumns();
}

void DocumentLines::showFound(const PurchaseListing& listing)
{
    try {
        // Unlike show(), the grid is still set read-only and laid out after a read error.
        m_model->show(PurchaseQueries(m_ctx.db, m_ctx.session).open(listing), PurchaseLinesModel::Layout::Query);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    m_model->setEditable(false);
    m_grid->layoutColumns();
}

void DocumentLines::showTotal()
{
    try {
        Q_EMIT totalChanged(purchaseDocumentTotal(m_ctx.db));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

bool DocumentLines::edited(qint64 lineId, const QString& quantity, const QString& price)
{
    // Notices are shown whether or not the edit went through. Returning false tells the model that
    // the edit was not taken.
    const ActionResult r = m_document.editLine({lineId, quantity, price});
    if (!r.notice.isEmpty())
        m_ctx.prompter.inform(r.notice.text, r.notice.title, r.notice.icon);
    if (!r.done)
        return false;
    Q_EMIT totalChanged({});
    // The model is reset after the editor has let go of it.
    QTimer::singleShot(0, this, [this] { show(); });
    return true;
}

bool DocumentLines::eventFilter(QObject* watched, QEvent* event)
{
    // Only Delete keys that reach the grid itself land here. The key is consumed even when
    // deleteCurrentLine() does nothing.
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // A cell being edited has its own editor, which gets its keys itself.
        deleteCurrentLine();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Delete on a line of a document that waits for its commit removes that line.
void DocumentLines::deleteCurrentLine()
{
    const QModelIndex current = m_grid->currentIndex();
    // Deleting is allowed only on a valid cell, in the document layout, while the document state
    // allows editing lines.
    if (!current.isValid() || m_model->layout() != PurchaseLinesModel::Layout::Document
        || !m_document.docState().allows(PurchaseDocState::EditLines))
        return;
    // Column 0 of the model's record holds the line id.
    const qint64 lineId = m_model->record(current.row()).value(0).toLongLong();
    const ActionResult r = m_document.deleteLine(lineId);
    if (!r.notice.isEmpty())
        m_ctx.prompter.inform(r.notice.text, r.notice.title, r.notice.icon);
    if (!r.done)
        return;
    show();
    showTotal();
    Q_EMIT lineDeleted();
    // The cursor stays on the same row, or on the new last row. For example, after deleting index
    // 4 of 5 rows it moves to index 3. An empty grid gets no cursor.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(current.row(), m_model->rowCount() - 1), current.column()));
}
