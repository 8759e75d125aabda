#include "purchasing/ui/SupplierReturnPart.h"

#include "widgets/FormHelpers.h"
#include "purchasing/ReturnToSupplier.h"

#include <QLayout>
#include <QPushButton>

using FormHelpers::button;

SupplierReturnPart::SupplierReturnPart(PurchaseShared shared, QWidget* parent)
    : PurchaseModePart(shared, PurchaseDocState::Mode::Return, parent)
{
    m_add = button("Command1", tr("加入退货单"), this);
    layout()->addWidget(m_add);
    m_commit = button("Command9", tr("退货单确认"), m_bottomBar);
    m_bottomBar->layout()->addWidget(m_commit);
    connect(m_add, &QPushButton::clicked, this, &SupplierReturnPart::addRequested);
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

bool SupplierReturnPart::addLine(const PurchaseLineInput& input)
{
    return added(ReturnToSupplier(m_shared.ctx.db, m_shared.ctx.session, m_shared.document).addLine(input));
}

void SupplierReturnPart::commit()
{
    commitWith(ReturnToSupplier(m_shared.ctx.db, m_shared.ctx.session, m_shared.document));
}
