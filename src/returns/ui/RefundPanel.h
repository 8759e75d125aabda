#pragma once

#include "common/AppContext.h"
#include "common/PaymentWays.h"
#include "returns/SalesReturn.h"

#include <QWidget>

class PaymentChooser;
class QLineEdit;
class QPushButton;

// The return's money and its buttons: the total, the customer's debt before and after,
// the cash paid back and how, "退货确认", the print choice, "取消退单" and "关闭".
class RefundPanel : public QWidget
{
    Q_OBJECT
public:
    RefundPanel(AppContext ctx, QWidget* parent);

    void showTotals(const SalesReturn::Totals& totals);
    // No figure of a return stays: a dropped one shows a total of 0, a new one none.
    void clearTotals(bool dropped);
    void setCommitEnabled(bool enabled);
    // Committed: only the print choice is open; else all but the print choice.
    void showCommitted(bool committed);

    // The refund's way of paying, chosen by the keys F5-F8 while the focus is in `window`.
    void listenForWays(QWidget* window);
    Payment::Way refundWay() const;
    void resetWay();

Q_SIGNALS:
    void commitRequested(); // "退货确认"
    void printRequested();  // "打印"
    void skipRequested();   // "不打印"
    void cancelRequested(); // "取消退单"
    void closeRequested();  // "关闭"

private:
    QLineEdit* m_total = nullptr; // Text2
    QLineEdit* m_debt = nullptr;  // Text11
    QLineEdit* m_left = nullptr;  // Text12
    QLineEdit* m_cash = nullptr;  // Text3
    PaymentChooser* m_refundWay = nullptr;
    QPushButton* m_commit = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_noPrint = nullptr;
    QPushButton* m_cancel = nullptr;
};
