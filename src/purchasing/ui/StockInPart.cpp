/*
 * Runs the stock-in mode: "加入进货单" adds lines, "入库单确认" commits them, and "打印标签" prints shelf labels
 * for the last stock-in committed here. Its pay bar proposes how much is paid now whenever the
 * total changes, until the user types an amount. It then shows what remains owed. On commit, the
 * paid amount and the payment chosen in the PaymentChooser are handed to a StockIn service.
 */
#include "purchasing/ui/StockInPart.h"

#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "inventory/ShelfLabels.h"
#include "inventory/ui/LabelDialog.h"
#include "common/Formats.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/StockIn.h"
#include "purchasing/ui/EnterMovesOn.h"
#include "widgets/PaymentChooser.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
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

    // Paid now: proposed from the shop's "进货默认付款方式" until typed.
    auto* caption = new QLabel(tr("本次付款："), m_payBar);
    m_paid = FormHelpers::box(QStringLiteral("fukuan"), m_payBar,
                              tr("这张进货单现在付给供货商多少钱；没付的部分记为欠供货商的款"));
    m_paid->setMaximumWidth(120);
    caption->setBuddy(m_paid);
    // The chooser reads the amount through this lambda, so it always sees the box's current text.
    m_ways = new PaymentChooser(m_shared.ctx, [this] { return val(m_paid->text().trimmed()); }, m_payBar);
    m_ways->listenTo(m_paid);
    m_owing = new QLabel(m_payBar);
    m_owing->setObjectName(QStringLiteral("Label_qiankuan"));
    auto* keys = new QLabel(tr("F5 现金  F6 微信  F7 支付宝  F8 银行卡/转账  F9 分开付款"), m_payBar);
    keys->setStyleSheet(QStringLiteral("color: #606060"));
    for (QWidget* w : std::initializer_list<QWidget*>{caption, m_paid, new QLabel(tr("元"), m_payBar), m_ways, m_owing})
        m_payBar->layout()->addWidget(w);
    static_cast<QBoxLayout*>(m_payBar->layout())->addStretch();
    m_payBar->layout()->addWidget(keys);
    // textEdited fires only on user edits, so the proposals made by setText() never count as
    // typed. textChanged fires for both, so the amount owed is always updated.
    connect(m_paid, &QLineEdit::textEdited, this, [this] { m_paidTyped = true; });
    connect(m_paid, &QLineEdit::textChanged, this, &StockInPart::showOwing);
    // Enter goes on to the commit, which Enter then presses.
    m_paid->installEventFilter(new EnterMovesOn(m_commit, m_paid));
}

void StockInPart::totalShown(const QString& total)
{
    m_total = total;
    if (!m_paidTyped) {
        // Falls back to paid-in-cash when the setting cannot be read.
        SupplierAccount::StockInDefault proposal = SupplierAccount::StockInDefault::PaidInCash;
        try {
            proposal = SupplierAccount::stockInDefault(m_shared.ctx.db);
        } catch (const DbError&) {
            // The proposal only: the commit reads the setting again and says what fails.
        }
        // With an empty total or a cash default, the full total is proposed; otherwise zero is
        // proposed, so all of it shows as owed (for example, a total of 120 proposes 0 and shows
        // 120 owed).
        const bool inFull = total.isEmpty() || proposal == SupplierAccount::StockInDefault::PaidInCash;
        m_paid->setText(inFull ? total : formatMoney(Decimal()));
    }
    showOwing();
}

void StockInPart::showOwing()
{
    // For example, a total of 100 with 30 paid shows 70 owed. The text is cleared when there is no
    // total or when the payment covers or exceeds the total.
    const Decimal owing = val(m_total) - val(m_paid->text().trimmed());
    m_owing->setText(m_total.isEmpty() || owing <= Decimal() ? QString() : tr("欠款：%1 元").arg(formatMoney(owing)));
}

QWidget* StockInPart::afterDate() const
{
    return m_add;
}

void StockInPart::enableFrom(const PurchaseDocState& state)
{
    m_commit->setEnabled(state.allows(PurchaseDocState::Commit));
    // Depends only on whether a stock-in has been committed here, not on the document state, so
    // labels stay available after the document empties.
    m_labels->setEnabled(!m_stored.isEmpty());
    m_paid->setEnabled(state.allows(PurchaseDocState::Commit));
    // An emptied document forgets the typed amount and the chosen payment, and clears the total,
    // so the next total is proposed afresh.
    if (state.state() == PurchaseDocState::State::Empty) {
        m_paidTyped = false;
        m_ways->reset();
        totalShown({});
    }
}

bool StockInPart::addLine(const PurchaseLineInput& input)
{
    return added(StockIn(m_shared.ctx.db, m_shared.ctx.session, m_shared.document).addLine(input));
}

void StockInPart::commit()
{
    StockIn service(m_shared.ctx.db, m_shared.ctx.session, m_shared.document);
    const QString paid = m_paid->text().trimmed();
    // The payment must be set on the service before commitWith() commits through it.
    service.payNow(paid, m_ways->payment(val(paid)));
    if (!commitWith(service))
        return;
    m_paidTyped = false;
    m_ways->reset();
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
    // When the delivery was capped, the dialog is given the cap note to show.
    LabelDialog::openOver(m_shared.ctx, delivery.items, window(), delivery.capped ? ShelfLabels::cappedNote() : QString());
}
