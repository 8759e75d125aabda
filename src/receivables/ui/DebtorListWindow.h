#pragma once

#include "reports/ui/QueryFrame.h"

class QLabel;

// "qiankuan" (欠 款 客 户 列 表): every customer who owes, the grand total of debts, the
// printed list and the export.
class DebtorListWindow : public QueryFrame
{
    Q_OBJECT
public:
    explicit DebtorListWindow(AppContext ctx, QWidget* parent = nullptr);

    static DebtorListWindow* showOver(AppContext ctx, QWidget* desk);

public Q_SLOTS:
    void load();
    void printList();  // "打 印"
    void exportRows(); // "输出数据"

private:
    QLabel* m_total = nullptr; // Label2
};
