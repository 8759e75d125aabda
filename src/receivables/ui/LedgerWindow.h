#pragma once

#include "reports/ui/QueryFrame.h"

class PaymentChooser;
class QLabel;
class QLineEdit;
class QPushButton;

// "kehuzhangdan" (客户欠款明细): a debtor's unsettled money movements with the totals,
// the repayment panel ("客 户 还 款"), the statement print and the export.
class LedgerWindow : public QueryFrame
{
    Q_OBJECT
public:
    explicit LedgerWindow(AppContext ctx, QWidget* parent = nullptr);

    static LedgerWindow* showOver(AppContext ctx, QWidget* desk);

public Q_SLOTS:
    void search();        // "搜索"
    void confirmRepayment(); // "收款确认"
    void printStatement(); // "打  印"
    void exportRows();    // "输出数据"

private:
    QWidget* buildRepaymentPanel();
    void loadDebtors();
    // Shows the ledger of the selected customer; false when it has no rows.
    bool showLedger(bool resetDiscount);
    bool showLedgerOf(const QString& customer, bool resetDiscount, bool tellNone);
    // Another till committed: the debtors, the next number and the ledger shown.
    void reread();
    void clearTotals();

    // The customer whose ledger is on screen: print and export carry it.
    QString m_shownCustomer;
    bool m_narrowed = false; // the selector lists only the customers a search matched
    Selector m_customer; // DataCombo1
    QLabel* m_receivable = nullptr; // Label2
    QLabel* m_received = nullptr;   // Label3
    QLabel* m_debt = nullptr;       // Label8
    QLabel* m_discount = nullptr;   // Label17
    QLineEdit* m_panelCustomer = nullptr; // Text3
    QLineEdit* m_summary = nullptr;  // Text1
    QLineEdit* m_amount = nullptr;   // Text2
    QLineEdit* m_payee = nullptr;    // Text5
    QLineEdit* m_number = nullptr;   // Text4
    QLabel* m_date = nullptr;
    QLabel* m_panelDebt = nullptr;   // Label14
    QPushButton* m_confirm = nullptr; // Command2
    PaymentChooser* m_way = nullptr;
};
