/*
 * A button that holds the chosen payment: either one way in m_way, or a split in m_split whose
 * cash part is always worked out later from the amount. Function keys caught by a filter on the
 * boxes given to listenTo(), or the button's menu, call choose() or chooseSplit(). Both update the
 * caption through showChoice() and emit chosen(). chooseSplit() runs SplitPaymentDialog modally,
 * and payment() turns the choice into a Payment for a given amount.
 */
#include "widgets/PaymentChooser.h"

#include "common/Formats.h"
#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

PaymentChooser::PaymentChooser(AppContext ctx, std::function<Decimal()> amount, QWidget* parent)
    : QPushButton(parent), m_ctx(ctx), m_amount(std::move(amount))
{
    setObjectName(QStringLiteral("fukuanfangshi"));
    setToolTip(keysText());
    // Chosen by the keys from the money boxes; the mouse gets the menu.
    setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(this);
    // Way w gets key F(5+w), the same offset the event filter uses, so way 2 shows and answers F7.
    for (int w = 0; w < Payment::WayCount; ++w)
        menu->addAction(QStringLiteral("%1\tF%2").arg(Payment::wayName(Payment::Way(w))).arg(5 + w), this,
                        [this, w] { choose(Payment::Way(w)); });
    // The split entry is offered only with an amount source, since a split has to divide that
    // amount.
    if (m_amount)
        menu->addAction(tr("分开付款…\tF9"), this, [this] { chooseSplit(); });
    setMenu(menu);
    showChoice();
}

QString PaymentChooser::keysText()
{
    return tr("付款方式：F5 现金，F6 微信，F7 支付宝，F8 银行卡，F9 分开付款（找零只用现金）");
}

void PaymentChooser::listenTo(QWidget* box)
{
    box->installEventFilter(this);
}

bool PaymentChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F5 to F8 map to ways 0 to 3 by their offset from F5. The key is consumed, so the box
        // never receives it.
        if (key >= Qt::Key_F5 && key <= Qt::Key_F8) {
            choose(Payment::Way(key - Qt::Key_F5));
            return true;
        }
        // F9 is consumed only when splits are offered; otherwise it passes on to the box.
        if (key == Qt::Key_F9 && m_amount) {
            chooseSplit();
            return true;
        }
    }
    return QPushButton::eventFilter(watched, event);
}

void PaymentChooser::choose(Payment::Way way)
{
    m_way = way;
    m_split.reset();
    showChoice();
    emit chosen();
}

bool PaymentChooser::chooseSplit()
{
    const Decimal amount = m_amount();
    // A split already made is reopened as it was; otherwise the dialog starts with the whole
    // amount in the current way.
    Payment start = m_split.value_or(Payment::allBy(m_way, amount));
    // The keys go on in the box they were typed in.
    QPointer<QWidget> typing = QApplication::focusWidget();
    SplitPaymentDialog dialog(m_ctx, amount, start, window());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Focus returns to the box the keys came from whether or not the dialog was accepted; the
    // QPointer is null if that widget was destroyed meanwhile.
    if (typing) {
        typing->activateWindow();
        typing->setFocus();
    }
    if (!accepted)
        return false;
    const Payment p = dialog.payment();
    // When the dialog reports cash only, the plain cash choice is taken instead of keeping a
    // split.
    if (p.cashOnly()) {
        choose(Payment::Cash);
        return true;
    }
    m_split = p;
    showChoice();
    emit chosen();
    return true;
}

void PaymentChooser::reset()
{
    m_way = Payment::Cash;
    m_split.reset();
    showChoice();
}

std::optional<Payment> PaymentChooser::payment(const Decimal& amount) const
{
    if (m_split) {
        Payment p = *m_split;
        // Cash is recomputed from the amount given now, not the amount at split time: non-cash
        // parts of 30 with an amount of 100 leave cash 70.
        p.cash = amount - p.wechat - p.alipay - p.card;
        return p;
    }
    if (m_way == Payment::Cash)
        return std::nullopt;
    return Payment::allBy(m_way, amount);
}

Decimal PaymentChooser::otherWays() const
{
    return m_split ? m_split->wechat + m_split->alipay + m_split->card : Decimal();
}

void PaymentChooser::showChoice()
{
    // The caption shows only the non-cash parts; cash is zeroed because it depends on the amount
    // at payment time.
    if (m_split) {
        Payment p = *m_split;
        p.cash = Decimal();
        setText(tr("分开：%1").arg(p.describe()));
    } else {
        setText(Payment::wayName(m_way));
    }
}

SplitPaymentDialog::SplitPaymentDialog(AppContext ctx, const Decimal& amount, const Payment& start, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_amount(amount)
{
    setObjectName(QStringLiteral("fenkaifukuan"));
    setWindowTitle(tr("分开付款"));
    auto* form = new QFormLayout(this);
    auto* total = new QLabel(formatMoney(amount) + tr(" 元"), this);
    total->setObjectName(QStringLiteral("Label_jine"));
    form->addRow(tr("收款："), total);
    // Boxes start at Payment::WeChat, so the ways before it get no box and their m_parts slots
    // stay null.
    for (int w = Payment::WeChat; w < Payment::WayCount; ++w) {
        auto* box = FormHelpers::box(QStringLiteral("Text_fukuan%1").arg(w), this);
        const Decimal part = start.part(Payment::Way(w));
        if (!part.isZero())
            box->setText(part.toString());
        // guard() connects to textChanged before recount does, so a bad text is rolled back before
        // the cash label is counted.
        NumberBoxes::guard(box, m_ctx.prompter, Messages::NumberKind::Money);
        connect(box, &QLineEdit::textChanged, this, &SplitPaymentDialog::recount);
        enterMovesOn(box);
        form->addRow(Payment::wayName(Payment::Way(w)) + tr("："), box);
        m_parts[w] = box;
    }
    m_cashLeft = new QLabel(this);
    m_cashLeft->setObjectName(QStringLiteral("Label_xianjin"));
    form->addRow(tr("现金："), m_cashLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Needed because the starting texts were set before recount was connected.
    recount();
}

Payment SplitPaymentDialog::payment() const
{
    Payment p;
    for (int w = Payment::WeChat; w < Payment::WayCount; ++w)
        p.setPart(Payment::Way(w), val(m_parts[w]->text().trimmed()));
    // Cash is whatever the non-cash parts leave, and it goes negative when they exceed the amount.
    p.cash = m_amount - p.wechat - p.alipay - p.card;
    return p;
}

void SplitPaymentDialog::recount()
{
    m_cashLeft->setText(formatMoney(payment().cash) + tr(" 元"));
}

void SplitPaymentDialog::accept()
{
    const Payment p = payment();
    // The dialog stays open while the parts add up to more than the amount, so the operator can
    // correct them.
    if (p.cash.isNegative()) {
        m_ctx.prompter.inform(tr("微信、支付宝、银行卡合计不能大于收款。"), tr("提示"), Prompter::Icon::Stop);
        return;
    }
    QDialog::accept();
}
