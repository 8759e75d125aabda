/*
 * Builds the return window's money row and button row. Four read-only boxes show the figures of a
 * SalesReturn::Totals, next to a chooser for how the refund is paid. The five buttons only re-emit
 * their clicks as signals, so every action is done by whoever listens. The owning window drives
 * the panel's state through showTotals, clearTotals, setCommitEnabled and showCommitted.
 */
#include "returns/ui/RefundPanel.h"

#include "widgets/FormHelpers.h"
#include "widgets/PaymentChooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

RefundPanel::RefundPanel(AppContext ctx, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* totals = new QHBoxLayout;
    m_total = box(QStringLiteral("Text2"), this);
    m_debt = box(QStringLiteral("Text11"), this);
    m_left = box(QStringLiteral("Text12"), this);
    m_cash = box(QStringLiteral("Text3"), this);
    // The figures are never typed: they only change through showTotals and clearTotals, so what
    // shows is always what SalesReturn worked out.
    for (QLineEdit* e : {m_total, m_debt, m_left, m_cash})
        e->setReadOnly(true);
    totals->addWidget(caption(tr("本次退货合计："), this));
    totals->addWidget(m_total);
    totals->addWidget(caption(tr("此客户欠款金额："), this));
    totals->addWidget(m_debt);
    totals->addWidget(caption(tr("本次退货后仍欠款："), this));
    totals->addWidget(m_left);
    totals->addWidget(caption(tr("实退现金："), this));
    totals->addWidget(m_cash);
    // The chooser's way is read by refundWay when the return is committed, and put back by
    // resetWay.
    m_refundWay = new PaymentChooser(ctx, {}, this);
    m_refundWay->setToolTip(tr("退款方式：F5 现金，F6 微信，F7 支付宝，F8 银行卡"));
    totals->addWidget(caption(tr("退款方式："), this));
    totals->addWidget(m_refundWay);
    layout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    m_commit = button(QStringLiteral("Command9"), tr("退货确认"), this);
    m_print = button(QStringLiteral("Command2"), tr("打印"), this);
    m_noPrint = button(QStringLiteral("Command3"), tr("不打印"), this);
    m_cancel = button(QStringLiteral("command6"), tr("取消退单"), this);
    // Close stays a local because no state method ever enables or disables it, so it can be
    // pressed at any time.
    QPushButton* close = button(QStringLiteral("Command8"), tr("关闭"), this);
    for (QPushButton* b : {m_commit, m_print, m_noPrint, m_cancel, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Each button forwards its click unchanged; the panel keeps no return state of its own.
    connect(m_commit, &QPushButton::clicked, this, &RefundPanel::commitRequested);
    connect(m_print, &QPushButton::clicked, this, &RefundPanel::printRequested);
    connect(m_noPrint, &QPushButton::clicked, this, &RefundPanel::skipRequested);
    connect(m_cancel, &QPushButton::clicked, this, &RefundPanel::cancelRequested);
    connect(close, &QPushButton::clicked, this, &RefundPanel::closeRequested);
}

void RefundPanel::showTotals(const SalesReturn::Totals& totals)
{
    // The texts are shown exactly as SalesReturn formatted them; no number is reformatted here.
    m_total->setText(totals.total);
    m_debt->setText(totals.debt);
    m_left->setText(totals.remainingDebt);
    m_cash->setText(totals.cash);
}

void RefundPanel::clearTotals(bool dropped)
{
    // A dropped return shows a total of "0", a fresh one an empty total; the cash always reads "0"
    // and both debt figures are emptied, since no customer's debt applies any more.
    if (dropped)
        m_total->setText(QStringLiteral("0"));
    else
        m_total->clear();
    m_cash->setText(QStringLiteral("0"));
    m_debt->clear();
    m_left->clear();
}

void RefundPanel::setCommitEnabled(bool enabled)
{
    m_commit->setEnabled(enabled);
}

void RefundPanel::showCommitted(bool committed)
{
    // Commit is switched off in both cases, so after this call only setCommitEnabled can open it
    // again; committed=true opens print and no-print and locks cancel, false does the reverse.
    m_cancel->setEnabled(!committed);
    m_commit->setEnabled(false);
    m_print->setEnabled(committed);
    m_noPrint->setEnabled(committed);
}

void RefundPanel::listenForWays(QWidget* window)
{
    // The F5-F8 keys are caught by the chooser for the whole window, not just while the chooser
    // has focus.
    m_refundWay->listenTo(window);
}

Payment::Way RefundPanel::refundWay() const
{
    return m_refundWay->way();
}

void RefundPanel::resetWay()
{
    m_refundWay->reset();
}
