/*
 * Builds the money area of the desk: total, received, debt, cash and change boxes, the commit,
 * delete-confirm and cancel buttons, a payment chooser, and two discount frames opened from their
 * captions. The arithmetic is done by SalesDraft's helpers; the panel feeds them the boxes' texts
 * and writes their results back, using the draft's running total as the base for a total discount.
 * Each editable number box passes guard before its text is used, and guard keeps the last accepted
 * text for a refused paste to return to. The desk pushes totals in with showTotals, the stage in
 * with applyState, and reads the document back through commitInput.
 */
#include "salesdesk/ui/MoneyPanel.h"

#include "widgets/PaymentChooser.h"

#include "common/Formats.h"
#include "common/KeyFilter.h"
#include "widgets/CachedFrames.h"
#include "widgets/ClickLabel.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"
#include "salesdesk/DeskDocumentState.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FormHelpers::box;
using FormHelpers::caption;

MoneyPanel::MoneyPanel(AppContext ctx, const SalesDraft& draft, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_draft(draft)
{
    // Discount frames, hidden until their captions are clicked.
    auto* discounts = new QHBoxLayout;
    m_lineDiscountFrame = new QGroupBox(tr("对单笔商品打折"), this);
    m_lineDiscountFrame->setObjectName(QStringLiteral("Frame_dazhe"));
    auto* ld = new QHBoxLayout(m_lineDiscountFrame);
    ld->setContentsMargins(6, 2, 6, 2); // no taller than the two rows of totals beside it
    m_originalPrice = box("Text3", m_lineDiscountFrame, tr("没有打折前的销售价"));
    m_discount = box("Text16", m_lineDiscountFrame);
    // Starts at 10, the value closeLineDiscount and showLineDiscount put back.
    m_discount->setText(QStringLiteral("10"));
    ld->addWidget(caption(tr("原价："), m_lineDiscountFrame, tr("没有打折前的销售价")));
    ld->addWidget(m_originalPrice);
    ld->addWidget(caption(tr("折扣："), m_lineDiscountFrame));
    ld->addWidget(m_discount);
    ld->addWidget(caption(tr("折"), m_lineDiscountFrame));
    m_lineDiscountFrame->hide();
    m_totalDiscountFrame = new QGroupBox(tr("对合计进行优惠"), this);
    m_totalDiscountFrame->setObjectName(QStringLiteral("Frame_youhui"));
    auto* td = new QHBoxLayout(m_totalDiscountFrame);
    td->setContentsMargins(6, 2, 6, 2);
    m_totalDiscount = box("Text17", m_totalDiscountFrame);
    // Starts at "0", as reset restores it; showTotals reapplies the discount only when this box
    // reads non-zero.
    m_totalDiscount->setText(QStringLiteral("0"));
    td->addWidget(caption(tr("优惠："), m_totalDiscountFrame));
    td->addWidget(m_totalDiscount);
    td->addWidget(caption(tr("元"), m_totalDiscountFrame));
    m_totalDiscountFrame->hide();
    discounts->addWidget(m_lineDiscountFrame);
    discounts->addWidget(m_totalDiscountFrame);
    discounts->addStretch();

    auto* money = new QGridLayout(this);
    money->setContentsMargins(0, 0, 0, 0);
    money->setSpacing(5);
    m_total = box("Text11", this, tr("当前单据合计"));
    // Read-only and out of the Tab order: the total is written only by showTotals and the total
    // discount.
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_received = box("Text12", this);
    m_debt = box("Text13", this, tr("欠款明细在\"客户帐单\"查到"));
    m_debt->setReadOnly(true);
    m_debt->setFocusPolicy(Qt::NoFocus);
    m_cash = box("Text14", this, tr("应收货款,如实收不足货款将自动归入欠款项"));
    m_change = box("Text15", this, tr("在收\"收钱\"栏输入收到客户的实际票额,会自动算出找零."));
    m_change->setReadOnly(true);
    m_change->setFocusPolicy(Qt::NoFocus);
    CachedFrames::use({m_total, m_received, m_debt, m_cash, m_change});
    m_commit = new QPushButton(tr("收款确认"), this);
    m_commit->setObjectName(QStringLiteral("Command7"));
    m_deleteConfirm = new QPushButton(tr("删除确认"), this);
    m_deleteConfirm->setObjectName(QStringLiteral("Command3"));
    // Hidden until applyState allows ConfirmDeletion.
    m_deleteConfirm->hide();
    m_cancel = new QPushButton(tr("取消开单"), this);
    m_cancel->setObjectName(QStringLiteral("Command4"));
    // Disabled until applyState allows Cancel.
    m_cancel->setEnabled(false);
    auto* lineDiscount = new ClickLabel(tr("对单笔商品打折"), this);
    lineDiscount->setObjectName(QStringLiteral("Label_dazhe"));
    lineDiscount->setToolTip(tr("对单个商品单价进行打折"));
    auto* totalDiscount = new ClickLabel(tr("对合计进行优惠"), this);
    totalDiscount->setObjectName(QStringLiteral("Label_youhui"));
    totalDiscount->setToolTip(tr("对合计金额进行优惠"));
    for (QLabel* l : {static_cast<QLabel*>(lineDiscount), static_cast<QLabel*>(totalDiscount)})
        l->setStyleSheet(QStringLiteral("color: #0040c0; text-decoration: underline"));
    m_totalCaption = caption(tr("合计："), this, tr("当前单据合计"));
    m_receivedCaption = caption(tr("收款："), this);
    m_debtCaption = caption(tr("欠款："), this, tr("欠款明细在\"客户帐单\"查到"));
    money->addWidget(m_totalCaption, 0, 0);
    money->addWidget(m_total, 0, 1);
    money->addWidget(m_receivedCaption, 0, 2);
    money->addWidget(m_received, 0, 3);
    money->addWidget(m_debtCaption, 0, 4);
    money->addWidget(m_debt, 0, 5);
    money->addWidget(m_commit, 0, 6);
    // A split divides the amount due; the cash handed over is counted against what is left.
    m_payment = new PaymentChooser(m_ctx, [this] { return val(m_total->text()); }, this);
    m_payment->listenTo(m_cash);
    m_payment->listenTo(m_received);
    connect(m_payment, &PaymentChooser::chosen, this, &MoneyPanel::wayChosen);
    money->addWidget(m_payment, 0, 7);
    money->addWidget(caption(tr("收钱"), this, tr("应收货款,如实收不足货款将自动归入欠款项")), 1, 0);
    money->addWidget(m_cash, 1, 1);
    money->addWidget(caption(tr("找钱"), this, tr("在收\"收钱\"栏输入收到客户的实际票额,会自动算出找零.")), 1, 2);
    money->addWidget(m_change, 1, 3);
    money->addWidget(lineDiscount, 1, 4);
    money->addWidget(totalDiscount, 1, 5);
    money->addWidget(m_deleteConfirm, 1, 6);
    money->addWidget(m_cancel, 1, 7);
    // Beside the totals, not under them: opening a discount keeps the desk's height.
    money->addLayout(discounts, 0, 8, 2, 1);

    // A working box, never shown: the document's running profit.
    m_profit = box("Text20", this);
    m_profit->hide();

    connect(lineDiscount, &ClickLabel::clicked, this, &MoneyPanel::lineDiscountRequested);
    // The total discount is checked here against m_discountOpen, while the line discount caption
    // only signals and leaves the check to the receiver.
    connect(totalDiscount, &ClickLabel::clicked, this, &MoneyPanel::showTotalDiscount);
    connect(m_commit, &QPushButton::clicked, this, &MoneyPanel::commitRequested);
    connect(m_deleteConfirm, &QPushButton::clicked, this, &MoneyPanel::deletionConfirmed);
    connect(m_cancel, &QPushButton::clicked, this, &MoneyPanel::cancelRequested);

    // The discount takes digits and the point only.
    m_discount->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789."), true, m_ctx.prompter, this));
    // A pasted "1,000" or "０.５" would read as 1 or 0 and set the price without a word.
    for (QLineEdit* e : {m_discount, m_originalPrice}) {
        // textChanged also guards texts set by code, such as the discount put back after a
        // refusal; textEdited alone recomputes, so setOriginalPrice moves no price.
        connect(e, &QLineEdit::textChanged, this, [this, e] { guard(e); });
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (guard(e))
                lineDiscountEdited();
        });
    }
    // What each number box holds now is what a refused paste goes back to.
    for (QLineEdit* e : {m_received, m_totalDiscount, m_cash, m_discount, m_originalPrice})
        guard(e);
    // Only typing recomputes: totalDiscountEdited and cashEdited write the other boxes with
    // setText, which emits no textEdited and so starts no loop.
    connect(m_totalDiscount, &QLineEdit::textEdited, this, [this] {
        if (guard(m_totalDiscount))
            totalDiscountEdited();
    });
    connect(m_cash, &QLineEdit::textEdited, this, [this] {
        if (guard(m_cash))
            cashEdited();
    });
    // textChanged rather than textEdited, so the debt follows received when cashEdited or
    // totalDiscountEdited sets it too.
    connect(m_received, &QLineEdit::textChanged, this, [this] {
        if (guard(m_received))
            m_debt->setText(SalesDraft::debtText(m_total->text(), m_received->text()));
    });
}

// The commit button is hidden while lines are being deleted, and the delete confirmation shows
// only while it is allowed.
void MoneyPanel::applyState(const DeskDocumentState& state)
{
    using A = DeskDocumentState::Action;
    const bool deleting = state.stage() == DeskDocumentState::Stage::DeletingLines;
    m_commit->setVisible(!deleting);
    m_commit->setEnabled(state.allows(A::Commit));
    m_deleteConfirm->setVisible(state.allows(A::ConfirmDeletion));
    m_cancel->setEnabled(state.allows(A::Cancel));
    // Read by showTotalDiscount when the caption is clicked.
    m_discountOpen = state.allows(A::DiscountTotal);
}

QString MoneyPanel::total() const
{
    return m_total->text();
}

QString MoneyPanel::received() const
{
    return m_received->text();
}

// No value when no cash was typed, so a sale paid without counting cash carries no change;
// otherwise the change box's value.
std::optional<Decimal> MoneyPanel::change() const
{
    if (m_cash->text().trimmed().isEmpty())
        return std::nullopt;
    return val(m_change->text());
}

QString MoneyPanel::totalDiscount() const
{
    return m_totalDiscount->text();
}

QString MoneyPanel::profit() const
{
    return m_profit->text();
}

// Read from the boxes as shown, so the total is already reduced by any total discount.
SalesCommit::Input MoneyPanel::commitInput() const
{
    SalesCommit::Input in;
    in.total = total();
    in.received = received();
    in.totalDiscount = totalDiscount();
    in.profit = profit();
    in.payment = payment();
    in.change = change();
    return in;
}

// Total, debt and profit come from the draft; a non-zero total discount is then recomputed from
// the draft's running total and overwrites the total, received, change and debt just set.
void MoneyPanel::showTotals(const SalesDraft::Totals& totals)
{
    m_total->setText(totals.total);
    m_debt->setText(totals.debt);
    m_profit->setText(totals.profit);
    // A discount granted before this line still comes off the total it is stored with.
    if (!val(m_totalDiscount->text()).isZero())
        totalDiscountEdited();
}

// The discount box is emptied before showTotals, which reapplies a discount only when the box
// reads non-zero.
void MoneyPanel::showTotalsAfterDeletion(const SalesDraft::Totals& totals)
{
    m_totalDiscount->clear();
    showTotals(totals);
}

// Clearing m_countedSplit returns wayChosen to leaving a typed amount alone; the line discount
// frame is closed with its price emptied and its discount back at 10.
void MoneyPanel::reset()
{
    // The debt is cleared after the received box, whose change recomputes it.
    m_total->clear();
    m_received->setText(QStringLiteral("0"));
    m_debt->clear();
    m_debt->show();
    m_debtCaption->show();
    m_totalCaption->setText(tr("合计："));
    m_receivedCaption->setText(tr("收款："));
    m_cash->clear();
    m_change->setText(QStringLiteral("0"));
    m_totalDiscount->setText(QStringLiteral("0"));
    m_totalDiscountFrame->hide();
    m_profit->clear();
    m_payment->reset();
    m_countedSplit = false;
    closeLineDiscount();
}

// The chooser is handed the received amount, trimmed, to build the payment from.
std::optional<Payment> MoneyPanel::payment() const
{
    return m_payment->payment(val(m_received->text().trimmed()));
}

void MoneyPanel::closeLineDiscount()
{
    m_discount->setText(QStringLiteral("10"));
    m_originalPrice->clear();
    m_lineDiscountFrame->hide();
}

void MoneyPanel::setOriginalPrice(const QString& price)
{
    m_originalPrice->setText(price);
}

void MoneyPanel::clearOriginalPrice()
{
    m_originalPrice->clear();
}

// An original price already set stays; the given price fills the box only when it is empty. The
// discount restarts at 10 and is selected, so typing replaces it.
void MoneyPanel::showLineDiscount(const QString& price)
{
    if (m_originalPrice->text().isEmpty())
        m_originalPrice->setText(price);
    m_discount->setText(QStringLiteral("10"));
    m_lineDiscountFrame->show();
    m_discount->setFocus(Qt::OtherFocusReason);
    m_discount->selectAll();
}

// Refused with a message until applyState has allowed DiscountTotal; otherwise the frame opens
// with its amount selected for typing.
void MoneyPanel::showTotalDiscount()
{
    if (!m_discountOpen) {
        m_ctx.prompter.inform(tr("  请先输入商品后再行优惠!  "), tr("提示"), Prompter::Icon::Exclamation);
        return;
    }
    m_totalDiscountFrame->show();
    m_totalDiscount->setFocus(Qt::OtherFocusReason);
    m_totalDiscount->selectAll();
}

// On a refusal the message is shown and the discount box is set to the helper's discount, which
// fires only textChanged; the price is emitted whether or not it was refused.
void MoneyPanel::lineDiscountEdited()
{
    const auto r = SalesDraft::lineDiscount(m_originalPrice->text(), m_discount->text());
    if (r.refusal) {
        tell(*r.refusal);
        m_discount->setText(r.discount);
    }
    Q_EMIT linePriceChanged(r.price);
}

// The base is the draft's running total, not the total box, so editing the discount several times
// never discounts an already discounted total. Setting received recomputes the debt through its
// textChanged link, and the helper's debt then overwrites it.
void MoneyPanel::totalDiscountEdited()
{
    const auto r = SalesDraft::totalDiscount(m_draft.runningTotal(), m_totalDiscount->text(), m_cash->text(),
                                             m_payment->otherWays());
    if (r.refusal) {
        tell(*r.refusal);
        m_totalDiscount->setText(r.discount);
    }
    m_total->setText(r.total);
    m_received->setText(r.received);
    m_change->setText(r.change);
    m_debt->setText(r.debt);
}

// The other payment ways go to the helper so that cash counts only against what they leave unpaid.
void MoneyPanel::cashEdited()
{
    const auto r = SalesDraft::cashGiven(m_cash->text(), m_total->text(), m_payment->otherWays());
    m_received->setText(r.received);
    m_change->setText(r.change);
    // Recorded so a later way chosen recomputes even with the cash box empty, once a split was
    // counted.
    m_countedSplit = m_payment->isSplit();
}

// Example: 50 typed into received with no cash, no split now and none counted before stays 50;
// with cash typed, the received and change boxes are recomputed.
void MoneyPanel::wayChosen()
{
    // An amount typed straight into "收款：" stays unless cash or a split is counted.
    if (m_cash->text().isEmpty() && !m_payment->isSplit() && !m_countedSplit)
        return;
    cashEdited();
}

bool MoneyPanel::guard(QLineEdit* box)
{
    using Kind = Messages::NumberKind;
    // The discount and the original price are checked as plain numbers, every other box as money.
    const Kind kind = box == m_discount || box == m_originalPrice ? Kind::Plain : Kind::Money;
    // A pasted amount received below zero is left for the commit to refuse in its own words.
    return NumberBoxes::keep(box, m_ctx.prompter, kind, box == m_received);
}

void MoneyPanel::tell(const Notice& notice)
{
    m_ctx.prompter.inform(notice.text, notice.title, notice.icon);
}
