/*
 * Implements the four modes of the purchasing window on a shared base: stock-in, return to
 * supplier, purchase order and queries. Each mode puts its add button in its own strip at the end
 * of the line's row, and its commit or query controls in the bottom bar. An add runs the mode's
 * service on the line entry's input and reports through added(). A commit goes through commitWith,
 * which first closes the grid's open editor and brackets the service call with commitStarted and
 * commitEnded. QueryPart keeps the chosen query item, the rows it last listed and the item that
 * listed them, so printing stays tied to the run on screen.
 */
#include "purchasing/ui/PurchaseModeParts.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "common/ui/FormHelpers.h"
#include "datastore/Database.h"
#include "purchasing/PurchaseOrder.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "purchasing/ui/EnterMovesOn.h"
#include "purchasing/ui/PurchaseGrid.h"
#include "purchasing/ui/PurchaseLineEntry.h"
#include "purchasing/ui/SupplierPart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

QHBoxLayout* strip(QWidget* widget)
{
    // Zero margins keep the strip flush inside the row it joins.
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

PurchaseModePart::PurchaseModePart(PurchaseShared shared, PurchaseDocState::Mode mode, QWidget* parent)
    : QWidget(parent), m_shared(shared), m_bottomBar(new QWidget(this)), m_mode(mode)
{
    // Both layouts exist before any subclass runs, so subclasses can add to layout() and
    // m_bottomBar->layout() at once, and applyState can test them for emptiness.
    strip(this);
    strip(m_bottomBar);
}

void PurchaseModePart::applyState(const PurchaseDocState& state)
{
    enableFrom(state);
    // An empty strip would still take the row's spacing.
    const bool mine = state.mode() == m_mode;
    setVisible(mine && !layout()->isEmpty());
    m_bottomBar->setVisible(mine && !m_bottomBar->layout()->isEmpty());
}

void PurchaseModePart::showNotice(const PurchaseNotice& notice) const
{
    // An empty notice means nothing to tell, so no dialog appears.
    if (!notice.isEmpty())
        m_shared.ctx.prompter.inform(notice.text, notice.title, notice.icon);
}

bool PurchaseModePart::added(const PurchaseResult& result)
{
    showNotice(result.notice);
    if (!result.done)
        return false;
    Q_EMIT lineAdded();
    return true;
}

template <class Commit>
bool PurchaseModePart::commitWith(Commit&& service)
{
    // Finishing the grid's edit first makes the cell being typed part of what the service commits.
    m_shared.grid->finishEditing();
    Q_EMIT commitStarted();
    const PurchaseResult r = service.commit();
    Q_EMIT commitEnded();
    showNotice(r.notice);
    // The number is asked of the service only when the commit succeeded.
    if (r.done)
        Q_EMIT committed(service.committedNumber());
    return r.done;
}

// ---- stock-in

StockInPart::StockInPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Entry, parent)
{
    m_add = button("Command11", tr("加入进货单"), this, tr("按此键之前要选好你所输的商品要存放的二级分类"));
    layout()->addWidget(m_add);
    m_commit = button("Command12", tr("&P 入库单确认"), m_bottomBar, tr("确定所填的单准确无误时按下"));
    m_bottomBar->layout()->addWidget(m_commit);
    connect(m_add, &QPushButton::clicked, this, &StockInPart::addLine);
    connect(m_commit, &QPushButton::clicked, this, &StockInPart::commit);
}

QWidget* StockInPart::afterDate() const
{
    return m_add;
}

void StockInPart::enableFrom(const PurchaseDocState& state)
{
    // Only the commit button follows the state here; this part never disables the add button.
    m_commit->setEnabled(state.allows(PurchaseDocState::Commit));
}

void StockInPart::addLine()
{
    // Cleared before the add, so a name typed after "新商品录入" is searched again whether or not this
    // line goes in.
    m_shared.entry->forgetNewName();
    // The supplier stays: the lines of one delivery name it once.
    if (!added(StockIn(m_shared.ctx.db, m_shared.ctx.session, m_shared.document).addLine(m_shared.entry->lineInput())))
        return;
    // Focus returns to the name only on success; a refused line keeps the focus where it was, for
    // correcting it.
    m_shared.entry->focusName();
}

void StockInPart::commit()
{
    commitWith(StockIn(m_shared.ctx.db, m_shared.ctx.session, m_shared.document));
}

// ---- return to supplier

SupplierReturnPart::SupplierReturnPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Return, parent)
{
    m_add = button("Command1", tr("加入退货单"), this);
    layout()->addWidget(m_add);
    m_commit = button("Command9", tr("退货单确认"), m_bottomBar);
    m_bottomBar->layout()->addWidget(m_commit);
    connect(m_add, &QPushButton::clicked, this, &SupplierReturnPart::addLine);
    connect(m_commit, &QPushButton::clicked, this, &SupplierReturnPart::commit);
}

QWidget* SupplierReturnPart::afterDate() const
{
    return m_add;
}

void SupplierReturnPart::enableFrom(const PurchaseDocState& state)
{
    m_commit->setEnabled(state.allows(PurchaseDocState::Commit));
}

void SupplierReturnPart::addLine()
{
    if (!added(ReturnToSupplier(m_shared.ctx.db, m_shared.ctx.session, m_shared.document)
                   .addLine(m_shared.entry->lineInput())))
        return;
    // The supplier box empties after each return line, so the next line names its own supplier.
    m_shared.suppliers->setText(QString());
    m_shared.entry->focusName();
}

void SupplierReturnPart::commit()
{
    commitWith(ReturnToSupplier(m_shared.ctx.db, m_shared.ctx.session, m_shared.document));
}

// ---- purchase order

OrderPart::OrderPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Order, parent)
{
    m_add = button("Command3", tr("加入采购单"), this);
    layout()->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, &OrderPart::addLine);
}

QWidget* OrderPart::afterDate() const
{
    return m_add;
}

// An order has no commit, so none of its controls follow the state.
void OrderPart::enableFrom(const PurchaseDocState&) {}

void OrderPart::addLine()
{
    if (added(PurchaseOrder(m_shared.ctx.db, m_shared.document).addLine(m_shared.entry->lineInput())))
        m_shared.entry->focusName();
}

// ---- queries

QueryPart::QueryPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Query, parent)
{
    const QString tip = tr("被选为查询条件时会变成红色");
    m_numberLabel = caption(tr("查询单号："), m_bottomBar, tip);
    m_number = box("Text12", m_bottomBar);
    // Narrow, because only a document number goes in.
    m_number->setMaximumWidth(90);
    m_run = button("Command8", tr("立即查询"), m_bottomBar, tr("先选好了查询条件后再按“查询”"));
    auto* bar = static_cast<QHBoxLayout*>(m_bottomBar->layout());
    bar->addWidget(m_numberLabel);
    bar->addWidget(m_number);
    bar->addStretch();
    bar->addWidget(m_run);
    // Keys other than the digits are filtered out before they reach the box, and Enter moves on to
    // "立即查询".
    m_number->installEventFilter(
        new AllowedCharsFilter(QStringLiteral("0123456789"), true, m_shared.ctx.prompter, this));
    m_number->installEventFilter(new EnterMovesOn(m_run, this));
    connect(m_run, &QPushButton::clicked, this, &QueryPart::run);
}

QWidget* QueryPart::afterDate() const
{
    return m_run;
}

void QueryPart::enableFrom(const PurchaseDocState& state)
{
    // Kept for run(), which refuses to query outside query mode; applyState is where the mode is
    // learned.
    m_inQueryMode = state.mode() == PurchaseDocState::Mode::Query;
    m_run->setEnabled(state.allows(PurchaseDocState::RunQuery));
    // The number box shows only in query mode with the ByNumber item chosen; choosing ByDate hides
    // it at the next applyState.
    const bool byNumber = m_inQueryMode && m_queryMode == PurchaseQueries::ByNumber;
    m_numberLabel->setVisible(byNumber);
    m_number->setVisible(byNumber);
}

void QueryPart::reset()
{
    // The item and the listed rows are forgotten together, so sheet() prints nothing until a new
    // run.
    m_queryMode = PurchaseQueries::NoMode;
    m_listing = {};
    m_listedMode = PurchaseQueries::NoMode;
}

void QueryPart::choose(int queryMode)
{
    m_queryMode = queryMode;
    // The rows of the last query do not belong to the new item.
    m_listing = {};
    // The item that made the rows clears with them, so sheet() never pairs rows with another item.
    m_listedMode = PurchaseQueries::NoMode;
}

void QueryPart::showConditions(bool queryMode)
{
    // Each stock-in item and its returns twin read the same field: ByDate and ReturnsByDate both
    // mark the date, and ByNumber marks only the number caption. With queryMode false all three
    // come out false and the red clears.
    const int m = m_queryMode;
    m_shared.entry->highlightConditions(
        queryMode && (m == PurchaseQueries::ByDate || m == PurchaseQueries::ReturnsByDate),
        queryMode && (m == PurchaseQueries::ByProduct || m == PurchaseQueries::ReturnsByProduct),
        queryMode && (m == PurchaseQueries::BySupplier || m == PurchaseQueries::ReturnsBySupplier));
    m_numberLabel->setStyleSheet(queryMode && m == PurchaseQueries::ByNumber ? QStringLiteral("color: red")
                                                                             : QString());
    // The number is the only condition this item reads, so focus goes straight to Text12.
    if (queryMode && m == PurchaseQueries::ByNumber)
        m_number->setFocus();
}

void QueryPart::run()
{
    // Outside query mode a press does nothing.
    if (!m_inQueryMode)
        return;
    QString condition;
    // The condition comes from the field the chosen item marked; with NoMode or any other item it
    // stays empty.
    switch (m_queryMode) {
    case PurchaseQueries::ByDate:
    case PurchaseQueries::ReturnsByDate:
        condition = m_shared.entry->date();
        break;
    case PurchaseQueries::ByProduct:
    case PurchaseQueries::ReturnsByProduct:
        condition = m_shared.entry->productName();
        break;
    case PurchaseQueries::BySupplier:
    case PurchaseQueries::ReturnsBySupplier:
        condition = m_shared.suppliers->text();
        break;
    case PurchaseQueries::ByNumber:
        condition = m_number->text();
        break;
    default:
        break;
    }
    PurchaseQueries queries(m_shared.ctx.db, m_shared.ctx.session);
    const PurchaseQueries::Outcome out = queries.run(m_queryMode, condition);
    // Rows, item and total are kept only when the query ran; otherwise the earlier listing stays
    // and only the notice shows.
    if (out.ran) {
        m_listing = out.listing;
        m_listedMode = m_queryMode;
        Q_EMIT totalFound(out.total);
        // A failure to open the rows is told, but the grid is still made read-only and its columns
        // laid out.
        try {
            m_shared.model->show(queries.open(out.listing), PurchaseLinesModel::Layout::Query);
        } catch (const DbError& e) {
            informDatabaseError(m_shared.ctx.prompter, e.text());
        }
        m_shared.model->setEditable(false);
        m_shared.grid->layoutColumns();
    }
    showNotice(out.notice);
}

PurchaseSheet QueryPart::sheet() const
{
    // Prints the rows of the last run under the item that produced them, not an item chosen since;
    // after choose() or reset() both are empty.
    return PurchaseSheets(m_shared.ctx.db, m_shared.ctx.session).forQuery(m_listedMode, m_listing, {});
}
