#include "purchasing/ui/StockInPart.h"

#include "common/ui/FormHelpers.h"
#include "purchasing/ui/PurchaseLineEntry.h"
#include "purchasing/StockIn.h"

#include <QLayout>
#include <QPushButton>

using FormHelpers::button;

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
    m_commit->setEnabled(state.allows(PurchaseDocState::Commit));
}

void StockInPart::addLine()
{
    m_shared.entry->forgetNewName();
    // The supplier stays: the lines of one delivery name it once.
    if (!added(StockIn(m_shared.ctx.db, m_shared.ctx.session, m_shared.document).addLine(m_shared.entry->lineInput())))
        return;
    m_shared.entry->focusName();
}

void StockInPart::commit()
{
    commitWith(StockIn(m_shared.ctx.db, m_shared.ctx.session, m_shared.document));
}
