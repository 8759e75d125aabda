/*
 * Shows an editable list of products and their limits, with a wrapped hint line above it. showList
 * runs the catalogue query into StockLimitsModel, which keeps typed limits as pending changes. The
 * owner reads them through changes() and then calls changesStored() or discardChanges(). The query
 * text and parameters are remembered so that reread() and changesStored() can load the same list
 * again. Leaving a row that has pending changes emits rowLeftWithChanges, and a database error
 * while loading is reported through databaseFailed instead of being thrown.
 */
#include "inventory/ui/StockLimitsGrid.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"
#include "datastore/Database.h"
#include "masterdata/ProductCatalog.h"
#include "inventory/StockLimitsModel.h"
#include "inventory/ui/StockResultsGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Limits are quantities, typed and pasted under the desk's number rules; Enter stores the cell.
class LimitDelegate : public QStyledItemDelegate
{
public:
    LimitDelegate(Prompter& prompter, QObject* parent) : QStyledItemDelegate(parent), m_prompter(prompter) {}
    // Wraps the default editor. When that editor is a line edit, it gets a numeric key filter and
    // the quantity number guard, and the filter's moveOn both commits the value and closes the
    // editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            auto* filter = new NumericKeyFilter(m_prompter, line);
            line->installEventFilter(filter);
            // commitData and closeEditor are signals of the delegate, and createEditor is const,
            // so the cast is what lets the lambda emit them.
            auto* self = const_cast<LimitDelegate*>(this);
            QObject::connect(filter, &NumericKeyFilter::moveOn, line, [self, line] {
                Q_EMIT self->commitData(line);
                Q_EMIT self->closeEditor(line, QAbstractItemDelegate::NoHint);
            });
            NumberBoxes::guard(line, m_prompter, Messages::NumberKind::Quantity);
        }
        return editor;
    }

private:
    Prompter& m_prompter;
};

} // namespace

StockLimitsGrid::StockLimitsGrid(const AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("Label_shangxiaxian"));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #1a4f8b;"));
    m_view = new QTableView(this);
    StockResultsGrid::styleGrid(m_view, QStringLiteral("DataGrid2"));
    // Because any key press starts editing, typing a digit over a selected cell replaces its value
    // without a double click first.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    auto* delegate = new LimitDelegate(m_ctx.prompter, m_view);
    m_view->setItemDelegate(delegate);
    m_model = new StockLimitsModel(this);
    m_view->setModel(m_model);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hint);
    layout->addWidget(m_view, 1);

    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &StockLimitsGrid::editorClosed);
    // A limit is stored when its row is left, so the alert lists and the desk use it at once.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // Only a move to another row counts; moving between cells of the same row keeps
                // the changes pending. The zero-delay timer queues the signal, so its receiver
                // runs after the view has finished changing the current row.
                if (before.isValid() && now.row() != before.row() && m_model->hasChanges())
                    QTimer::singleShot(0, this, &StockLimitsGrid::rowLeftWithChanges);
            });
}

void StockLimitsGrid::setHint(const QString& text)
{
    m_hint->setText(text);
}

void StockLimitsGrid::showList(const ListQuery& list)
{
    m_sql = list.sql;
    m_params = list.params;
    try {
        m_model->setQuery(ProductCatalog(m_ctx.db).open(list));
    } catch (const DbError& e) {
        m_model->clear();
        Q_EMIT databaseFailed(e.text());
        return;
    }
    m_model->setHeadings();
    // The Id column stays in the model but is hidden. Name stretches to take whatever width the
    // fixed 110-pixel columns leave.
    m_view->hideColumn(StockLimitsModel::Id);
    m_view->horizontalHeader()->setSectionResizeMode(StockLimitsModel::Name, QHeaderView::Stretch);
    m_view->setColumnWidth(StockLimitsModel::Code, 110);
    m_view->setColumnWidth(StockLimitsModel::Quantity, 110);
    m_view->setColumnWidth(StockLimitsModel::Upper, 110);
    m_view->setColumnWidth(StockLimitsModel::Lower, 110);
}

void StockLimitsGrid::reread()
{
    if (m_sql.isEmpty())
        return;
    const QModelIndex current = m_view->currentIndex();
    const int scrolled = m_view->verticalScrollBar()->value();
    const int loaded = m_model->rowCount();
    showList({m_sql, m_params});
    // The model loads rows in batches, so after the new query it fetches until at least as many
    // rows are present as before. For example, with 300 rows loaded it keeps fetching until 300
    // are there or nothing is left. Without this, the restored scroll value could point past the
    // loaded rows.
    while (m_model->rowCount() < loaded && m_model->canFetchMore())
        m_model->fetchMore();
    // The cursor is put back by row and column number, and only when that row still exists.
    if (current.isValid() && current.row() < m_model->rowCount())
        m_view->setCurrentIndex(m_model->index(current.row(), current.column()));
    m_view->verticalScrollBar()->setValue(scrolled);
}

void StockLimitsGrid::finishEditing()
{
    // A focused widget inside the view, other than the view itself, is an open cell editor. Moving
    // focus to the view closes that editor, and Qt's item delegate commits the typed value when
    // the editor loses focus.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != m_view && m_view->isAncestorOf(focus))
        m_view->setFocus();
}

bool StockLimitsGrid::editing() const
{
    return FormHelpers::cellBeingEdited(m_view);
}

bool StockLimitsGrid::hasChanges() const
{
    return m_model->hasChanges();
}

QList<StockLimits::Change> StockLimitsGrid::changes() const
{
    return m_model->changes();
}

void StockLimitsGrid::discardChanges()
{
    m_model->clearChanges();
}

void StockLimitsGrid::changesStored()
{
    // Pending changes are dropped before reloading, because the rows read back now carry the
    // stored values. Unlike reread(), this loads only the first batch and does not keep the scroll
    // position.
    m_model->clearChanges();
    const QModelIndex current = m_view->currentIndex();
    showList({m_sql, m_params});
    if (current.isValid() && current.row() < m_model->rowCount())
        m_view->setCurrentIndex(m_model->index(current.row(), current.column()));
}
