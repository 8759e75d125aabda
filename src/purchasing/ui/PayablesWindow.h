#pragma once

#include "purchasing/Payables.h"
#include "reports/ui/QueryFrame.h"

class QStandardItemModel;

// "应付款一览": every supplier owed (or holding credit), the total and the ages of what is
// unpaid, with a totals row; printed and exported.
class PayablesWindow : public QueryFrame
{
    Q_OBJECT
public:
    explicit PayablesWindow(AppContext ctx, QWidget* parent = nullptr);

    // Administrators only: an operator is told so and no screen opens.
    static PayablesWindow* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void load();
    void printList();  // "打 印"
    void exportRows(); // "输出数据"

private:
    QStandardItemModel* m_rows = nullptr;
    QLabel* m_total = nullptr;
    Payables::Listing m_shown;
};
