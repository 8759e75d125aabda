/*
 * Builds the dialog the query screens share: a vertical body holding the title, a row of selector
 * boxes, a read-only grid over an AmountsModel, a row of totals and a row of buttons that starts
 * with a stretch so the buttons sit to the right. A screen adds its selectors, totals and buttons
 * while it is being constructed, then fills them from ListQuery objects. A database error in any
 * fill is shown through the prompter and reported to the caller as false. One BackgroundTotal
 * worker is made on first use and reused, and each request replaces the callback that receives its
 * result. The Enter rule is installed on the first show, after the screen has added all its
 * buttons.
 */
#include "reports/ui/QueryFrame.h"

#include "common/ListPrint.h"
#include "common/Prompter.h"
#include "masterdata/ProductCatalog.h"
#include "widgets/CachedFrames.h"
#include "widgets/ChangeFollower.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "datastore/Database.h"
#include "reports/ExportTable.h"
#include "reports/QueryParts.h"
#include "reports/ui/ExportSaver.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

void QueryFrame::Selector::show(bool shown) const
{
    caption->setVisible(shown);
    box->setVisible(shown);
}

QueryFrame::QueryFrame(AppContext ctx, const QString& formName, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(formName);
    resize(960, 620);
    m_body = new QVBoxLayout(this);
    m_title = FormHelpers::screenTitle({}, this);
    m_body->addWidget(m_title);

    m_selectors = new QHBoxLayout;
    m_body->addLayout(m_selectors);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    // Tab goes on to the buttons; the arrow keys move within the rows.
    m_grid->setTabKeyNavigation(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAlternatingRowColors(true);
    CachedFrames::useForCells(m_grid);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_model = new AmountsModel(this);
    m_grid->setModel(m_model);
    m_body->addWidget(m_grid, 1);

    m_totals = new QHBoxLayout;
    m_body->addLayout(m_totals);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_body->addLayout(m_buttons);
}

QueryFrame::Selector QueryFrame::addSelector(const QString& name)
{
    Selector s;
    s.caption = new QLabel(this);
    s.box = new QComboBox(this);
    s.box->setObjectName(name);
    // The box is editable so text can be typed, but NoInsert keeps Enter from adding the typed
    // text to the list model as a new entry.
    s.box->setEditable(true);
    s.box->setInsertPolicy(QComboBox::NoInsert);
    s.box->setMinimumWidth(220);
    // Both the box and its line edit take the Enter rule, because in an editable box the keys
    // reach the line edit.
    enterMovesOn(s.box);
    enterMovesOn(s.box->lineEdit());
    // Each selector has its own query model, parented to the frame so it lives as long as the
    // dialog does.
    s.model = new QSqlQueryModel(this);
    s.box->setModel(s.model);
    m_selectors->addWidget(s.caption);
    m_selectors->addWidget(s.box, 1);
    return s;
}

bool QueryFrame::fillSelector(const Selector& s, const ListQuery& list)
{
    try {
        // An empty query text clears the list instead of being run against the database.
        if (list.sql.isEmpty())
            s.model->clear();
        else
            s.model->setQuery(ProductCatalog(m_ctx.db).open(list));
    } catch (const DbError& e) {
        databaseError(e.text());
        return false;
    }
    // A list fills the box's text only when the user picks an entry.
    s.box->setCurrentIndex(-1);
    s.box->setEditText(QString());
    return true;
}

QLabel* QueryFrame::addTotal(const QString& caption, const QString& name)
{
    m_totals->addWidget(FormHelpers::caption(caption, this));
    auto* value = new QLabel(this);
    value->setObjectName(name);
    value->setMinimumWidth(120);
    m_totals->addWidget(value);
    return value;
}

QPushButton* QueryFrame::addButton(const QString& name, const QString& text, const QString& tip)
{
    QPushButton* b = FormHelpers::button(name, text, this, tip);
    m_buttons->addWidget(b);
    return b;
}

bool QueryFrame::showRows(const ListQuery& list)
{
    try {
        // open throws DbError on failure; the error is shown and false returned so the caller can
        // stop there.
        m_model->open(m_ctx.db, list);
    } catch (const DbError& e) {
        databaseError(e.text());
        return false;
    }
    return true;
}

void QueryFrame::clearRows()
{
    m_model->clear();
}

void QueryFrame::stretchColumn(int column)
{
    QHeaderView* header = m_grid->horizontalHeader();
    // The mode is set only when it differs, so a screen can call this after every query without
    // resizing the header again each time.
    if (header->sectionResizeMode(column) != QHeaderView::Stretch)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
}

bool QueryFrame::totalPending() const
{
    // False before the first showTotalWhenReady, since the worker does not exist until then.
    return m_background && m_background->running();
}

void QueryFrame::showTotalWhenReady(const ListQuery& sum, std::function<void(const Decimal&)> show)
{
    // The worker and its two connections are made once; connecting on every call would deliver
    // each result several times.
    if (!m_background) {
        m_background = new BackgroundTotal(m_ctx.db, this);
        connect(m_background, &BackgroundTotal::ready, this, [this](const Decimal& total) { m_showTotal(total); });
        connect(m_background, &BackgroundTotal::failed, this, &QueryFrame::databaseError);
    }
    // The ready lambda calls whatever m_showTotal holds when the result arrives, so the callback
    // is replaced before start and the newest request is the one that shows its total.
    m_showTotal = std::move(show);
    m_background->start(sum);
}

void QueryFrame::cancelTotal()
{
    // Does nothing when no total has ever been asked for.
    if (m_background)
        m_background->cancel();
}

void QueryFrame::followChanges(ShopChange::Kinds kinds, std::function<void()> reread)
{
    // The ShopChange passed in is ignored: any change of the given kinds runs reread with no
    // arguments.
    new ChangeFollower(this, m_ctx.db.changes(), kinds, [reread = std::move(reread)](const ShopChange&) { reread(); });
}

void QueryFrame::keepingPlace(const std::function<void()>& reread)
{
    // Row and scroll position are taken before reread, which may replace the model's rows.
    const QModelIndex current = m_grid->currentIndex();
    const int scrolled = m_grid->verticalScrollBar()->value();
    reread();
    if (current.isValid()) {
        // Rows come in batches, so batches are fetched until the old current row exists again;
        // e.g. old row 250 with 100 rows loaded fetches until rowCount exceeds 250 or nothing more
        // is left.
        while (m_model->rowCount() <= current.row() && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
        // With fewer rows than before the last row is chosen; an empty result gives -1 and nothing
        // is selected.
        const int row = std::min(current.row(), m_model->rowCount() - 1);
        if (row >= 0)
            m_grid->setCurrentIndex(m_model->index(row, current.column()));
    }
    // Likewise the grid is fetched until the scroll bar can reach the old value; otherwise
    // setValue would clamp it to a shorter range.
    while (m_grid->verticalScrollBar()->maximum() < scrolled && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    m_grid->verticalScrollBar()->setValue(scrolled);
}

bool QueryFrame::refillSelector(const Selector& s, const ListQuery& list)
{
    // Text and cursor are saved first because fillSelector empties the edit text and the index.
    const QString shown = s.box->currentText();
    const int cursor = s.box->lineEdit() ? s.box->lineEdit()->cursorPosition() : 0;
    if (!fillSelector(s, list))
        return false;
    // An exact match selects the entry again; an empty text is never matched, so a blank box stays
    // with no index.
    const int again = s.box->findText(shown, Qt::MatchExactly);
    if (again >= 0 && !shown.isEmpty())
        s.box->setCurrentIndex(again);
    // The text is put back even when no entry matches, so a half-typed entry survives the refill.
    s.box->setEditText(shown);
    if (s.box->lineEdit())
        s.box->lineEdit()->setCursorPosition(cursor);
    return true;
}

void QueryFrame::showEvent(QShowEvent* event)
{
    // Enter presses the focused button only: left over by the grid it would otherwise
    // press the dialog's default button (a print, a repayment).
    if (!m_enterKeysSet) {
        enterPressesFocusedButtonOnly(this);
        // showEvent runs at every show; the flag keeps the Enter rule from being installed twice.
        m_enterKeysSet = true;
    }
    QDialog::showEvent(event);
}

void QueryFrame::stop(const QString& text)
{
    m_ctx.prompter.inform(text, tr("提示"), Prompter::Icon::Stop);
}

void QueryFrame::databaseError(const QString& text)
{
    informDatabaseError(m_ctx.prompter, text);
}

void QueryFrame::printSheet(const ListSheet& sheet, const QString& documentName)
{
    // With a hook set nothing is printed: the sheet goes only to the hook.
    if (m_printHook) {
        m_printHook(sheet);
        return;
    }
    // Layout, paper and page count all come from ListPrint for the same sheet.
    PrintService(m_ctx.prompter, this)
        .print(ListPrint::pagesLayout(sheet), ListPrint::paper(), ListPrint::pageCount(sheet), documentName);
}

void QueryFrame::saveExport(const ExportTable& table, const QString& stem)
{
    ExportSaver(m_ctx.prompter, this).save(table, stem);
}
