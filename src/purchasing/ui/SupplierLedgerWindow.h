#pragma once

#include "purchasing/SupplierLedger.h"
#include "reports/ui/QueryFrame.h"

class QLineEdit;
class QStandardItemModel;

// "供货商往来账": a supplier's rows over a range of days with the running balance, the
// balance brought forward and at the end; printed and exported as the other lists.
class SupplierLedgerWindow : public QueryFrame
{
    Q_OBJECT
public:
    explicit SupplierLedgerWindow(AppContext ctx, QWidget* parent = nullptr);

    // Administrators only: an operator is told so and no screen opens.
    static SupplierLedgerWindow* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void search();     // "查询"
    void printList();  // "打 印"
    void exportRows(); // "输出数据"

private:
    // The ledger shown again as stored now; no message when nothing is chosen yet.
    void reread();
    void showLedger(const SupplierLedger::Ledger& ledger);

    Selector m_supplier;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QStandardItemModel* m_rows = nullptr;
    QLabel* m_opening = nullptr;
    QLabel* m_purchases = nullptr;
    QLabel* m_returns = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_closing = nullptr;
    std::optional<SupplierLedger::Ledger> m_shown;
};
