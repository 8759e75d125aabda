#pragma once

#include "reports/ui/QueryFrame.h"

class QLabel;
class QPushButton;

// "shoukuanchaxun" (数 据 查 询): what one payee took on a day, in a month or a year
// (QueryType 51, 52, 53), with totals, the print "收款人查询表" and the export.
class ReceiptQueryWindow : public QueryFrame
{
    Q_OBJECT
public:
    ReceiptQueryWindow(AppContext ctx, int queryType, QWidget* parent = nullptr);

    static ReceiptQueryWindow* showOver(AppContext ctx, QWidget* desk);

public Q_SLOTS:
    void runQuery();   // "查询"
    void printRows();  // "打印"
    void exportRows(); // "输出数据"

private:
    void clearTotals();
    // Shows the answer for the payee and period asked; false when nothing was found.
    bool showAnswer(const QString& payee, const QString& period);
    // Another till committed: the lists, and the rows and totals shown.
    void reread();

    int m_type = 0;
    // The payee and period of the rows on screen: print and export carry them.
    QString m_shownPayee;
    QString m_shownPeriod;
    bool m_listed = false;
    Selector m_payee;  // DataCombo1
    Selector m_period; // DataCombo2
    QLabel* m_receivable = nullptr;
    QLabel* m_received = nullptr;
    QLabel* m_discount = nullptr;
    QLabel* m_debt = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
};
