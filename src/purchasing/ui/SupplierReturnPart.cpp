#include "purchasing/ui/SupplierReturnPart.h"

#include "widgets/FormHelpers.h"
#include "purchasing/ui/PurchaseLineEntry.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/ui/SupplierPart.h"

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
    m_shared.suppliers->setText(QString());
    m_shared.entry->focusName();
}

void SupplierReturnPart::commit()
{
    commitWith(ReturnToSupplier(m_shared.ctx.db, m_shared.ctx.session, m_shared.document));
}
