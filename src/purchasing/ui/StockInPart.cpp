#include "purchasing/ui/StockInPart.h"

#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "inventory/ShelfLabels.h"
#include "inventory/ui/LabelDialog.h"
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
    m_labels = button("Command_biaoqian", tr("打印标签"), m_bottomBar, tr("为刚入库的商品打印价格标签，张数按进货数量"));
    m_labels->setEnabled(false);
    m_bottomBar->layout()->addWidget(m_labels);
    connect(m_labels, &QPushButton::clicked, this, &StockInPart::printLabels);
    connect(m_add, &QPushButton::clicked, this, &StockInPart::addRequested);
    connect(m_commit, &QPushButton::clicked, this, &StockInPart::commit);
}

QWidget* StockInPart::afterDate() const
{
    return m_add;
}

void StockInPart::enableFrom(const PurchaseDocState& state)
{
    m_commit->setEnabled(state.allows(PurchaseDocState::Commit));
    m_labels->setEnabled(!m_stored.isEmpty());
}

bool StockInPart::addLine(const PurchaseLineInput& input)
{
    return added(StockIn(m_shared.ctx.db, m_shared.ctx.session, m_shared.document).addLine(input));
}

void StockInPart::commit()
{
    StockIn service(m_shared.ctx.db, m_shared.ctx.session, m_shared.document);
    if (!commitWith(service))
        return;
    m_stored = service.committedNumber();
    m_labels->setEnabled(true);
}

void StockInPart::printLabels()
{
    if (m_stored.isEmpty())
        return;
    ShelfLabels::Delivery delivery;
    try {
        delivery = ShelfLabels(m_shared.ctx.db).stockIn(m_stored);
    } catch (const DbError& e) {
        informDatabaseError(m_shared.ctx.prompter, e.text());
        return;
    }
    LabelDialog::openOver(m_shared.ctx, delivery.items, window(), delivery.capped ? ShelfLabels::cappedNote() : QString());
}
