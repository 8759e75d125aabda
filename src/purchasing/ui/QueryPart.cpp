/*
 * Builds the query controls on the bottom bar: a "查询单号" caption and digits-only number box, plus
 * the "立即查询" button that emits runRequested. It remembers the chosen query item, which line fields
 * that item reads, and the rows of the last successful run together with the item that produced
 * them. choose() and reset() drop those rows, so printing falls back to an empty listing. run()
 * does nothing unless the last enableFrom() saw the query mode.
 */
#include "purchasing/ui/QueryPart.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "purchasing/ui/EnterMovesOn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

QueryPart::QueryPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Query, parent)
{
    const QString tip = tr("被选为查询条件时会变成红色");
    m_numberLabel = caption(tr("查询单号："), m_bottomBar, tip);
    m_number = box("Text12", m_bottomBar);
    m_number->setMaximumWidth(90);
    m_run = button("Command8", tr("立即查询"), m_bottomBar, tr("先选好了查询条件后再按“查询”"));
    auto* bar = static_cast<QHBoxLayout*>(m_bottomBar->layout());
    bar->addWidget(m_numberLabel);
    bar->addWidget(m_number);
    bar->addStretch();
    bar->addWidget(m_run);
    // Only digits can be typed into the number box, and Enter in it moves on to the run button.
    m_number->installEventFilter(
        new AllowedCharsFilter(QStringLiteral("0123456789"), true, m_shared.ctx.prompter, this));
    m_number->installEventFilter(new EnterMovesOn(m_run, this));
    connect(m_run, &QPushButton::clicked, this, &QueryPart::runRequested);
}

QWidget* QueryPart::afterDate() const
{
    return m_run;
}

void QueryPart::enableFrom(const PurchaseDocState& state)
{
    // Cached here because run() checks this flag, so a run requested outside the query mode is
    // ignored.
    m_inQueryMode = state.mode() == PurchaseDocState::Mode::Query;
    m_run->setEnabled(state.allows(PurchaseDocState::RunQuery));
    // The number box and its caption are shown only for a by-number query while in the query mode.
    const bool byNumber = m_inQueryMode && m_queryMode == PurchaseQueries::ByNumber;
    m_numberLabel->setVisible(byNumber);
    m_number->setVisible(byNumber);
}

void QueryPart::reset()
{
    m_queryMode = PurchaseQueries::NoMode;
    m_listing = {};
    m_listedMode = PurchaseQueries::NoMode;
}

void QueryPart::choose(int queryMode)
{
    m_queryMode = queryMode;
    // The rows of the last query do not belong to the new item.
    m_listing = {};
    m_listedMode = PurchaseQueries::NoMode;
}

void QueryPart::showConditions(bool queryMode)
{
    const int m = m_queryMode;
    // Each flag is true only in the query mode and for the matching pair of items; for example,
    // ReturnsByProduct gives (false, true, false).
    Q_EMIT conditionsMarked(
        queryMode && (m == PurchaseQueries::ByDate || m == PurchaseQueries::ReturnsByDate),
        queryMode && (m == PurchaseQueries::ByProduct || m == PurchaseQueries::ReturnsByProduct),
        queryMode && (m == PurchaseQueries::BySupplier || m == PurchaseQueries::ReturnsBySupplier));
    m_numberLabel->setStyleSheet(queryMode && m == PurchaseQueries::ByNumber ? QStringLiteral("color: red")
                                                                             : QString());
    if (queryMode && m == PurchaseQueries::ByNumber)
        m_number->setFocus();
}

void QueryPart::run(const PurchaseQueryFields& fields)
{
    if (!m_inQueryMode)
        return;
    QString condition;
    // For NoMode, or any item not listed here, the condition stays empty and is still passed to
    // queries.run().
    switch (m_queryMode) {
    case PurchaseQueries::ByDate:
    case PurchaseQueries::ReturnsByDate:
        condition = fields.date;
        break;
    case PurchaseQueries::ByProduct:
    case PurchaseQueries::ReturnsByProduct:
        condition = fields.product;
        break;
    case PurchaseQueries::BySupplier:
    case PurchaseQueries::ReturnsBySupplier:
        condition = fields.supplier;
        break;
    case PurchaseQueries::ByNumber:
        condition = m_number->text();
        break;
    default:
        break;
    }
    PurchaseQueries queries(m_shared.ctx.db, m_shared.ctx.session);
    const PurchaseQueries::Outcome out = queries.run(m_queryMode, condition);
    // Only a query that ran replaces the rows and records which item made them; otherwise the
    // earlier rows stay. The notice is shown either way.
    if (out.ran) {
        m_listing = out.listing;
        m_listedMode = m_queryMode;
        Q_EMIT totalFound(out.total);
        Q_EMIT rowsFound(out.listing);
    }
    showNotice(out.notice);
}

PurchaseSheet QueryPart::sheet() const
{
    // Uses m_listedMode rather than m_queryMode, so the sheet always describes the rows actually
    // listed, even after another item has been chosen.
    return PurchaseSheets(m_shared.ctx.db, m_shared.ctx.session).forQuery(m_listedMode, m_listing, {});
}
