/*
 * Order mode's part: one button that emits addRequested, and addLine(), which writes the line to
 * the shared document through PurchaseOrder.
 */
#include "purchasing/ui/OrderPart.h"

#include "widgets/FormHelpers.h"
#include "purchasing/PurchaseOrder.h"

#include <QLayout>
#include <QPushButton>

using FormHelpers::button;

OrderPart::OrderPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Order, parent)
{
    m_add = button("Command3", tr("加入采购单"), this);
    layout()->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, &OrderPart::addRequested);
}

QWidget* OrderPart::afterDate() const
{
    return m_add;
}

// No control here depends on the document state, so nothing is enabled or disabled.
void OrderPart::enableFrom(const PurchaseDocState&) {}

bool OrderPart::addLine(const PurchaseLineInput& input)
{
    // The bool from PurchaseOrder goes through added(), whose result is returned as the answer.
    return added(PurchaseOrder(m_shared.ctx.db, m_shared.document).addLine(input));
}
