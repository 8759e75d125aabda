/*
 * Builds the three strips a purchasing mode owns (its own row, the pay bar and the bottom bar),
 * each with a margin-free horizontal layout, and shows or hides them from the document state.
 * Notices go through the context's prompter, and a line that went in is announced with lineAdded.
 */
#include "purchasing/ui/PurchaseModePart.h"

#include "common/Prompter.h"

#include <QHBoxLayout>

namespace {

QHBoxLayout* strip(QWidget* widget)
{
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

PurchaseModePart::PurchaseModePart(PurchaseShared shared, PurchaseDocState::Mode mode, QWidget* parent)
    : QWidget(parent), m_shared(shared), m_bottomBar(new QWidget(this)), m_payBar(new QWidget(this)), m_mode(mode)
{
    strip(this);
    strip(m_bottomBar);
    strip(m_payBar);
}

void PurchaseModePart::applyState(const PurchaseDocState& state)
{
    enableFrom(state);
    // An empty strip would still take the row's spacing.
    const bool mine = state.mode() == m_mode;
    setVisible(mine && !layout()->isEmpty());
    m_bottomBar->setVisible(mine && !m_bottomBar->layout()->isEmpty());
    m_payBar->setVisible(mine && !m_payBar->layout()->isEmpty());
}

void PurchaseModePart::showNotice(const Notice& notice) const
{
    inform(m_shared.ctx.prompter, notice);
}

// The notice shows whether or not the line went in; lineAdded fires only when the result is done.
bool PurchaseModePart::added(const ActionResult& result)
{
    showNotice(result.notice);
    if (!result.done)
        return false;
    Q_EMIT lineAdded();
    return true;
}
