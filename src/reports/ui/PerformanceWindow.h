#pragma once

#include "common/AppContext.h"
#include "reports/PerformanceStats.h"

#include <QDialog>

#include <optional>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChartView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QValueAxis;

// "yejitongji" (业绩统计): one staff member's or every staff member's sales, profit and
// commission for a month, a bar chart of the month per staff member, and the month's
// totals.
class PerformanceWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PerformanceWindow(AppContext ctx, QWidget* parent = nullptr);
    static PerformanceWindow* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void compute();     // "确定"
    void exportAll();   // "数据输出"
    void monthTotals(); // "查询"

private:
    void showAll(const PerformanceStats::All& all);
    void drawChart(const PerformanceStats::All& all);
    void tell(const Notice& n);

    AppContext m_ctx;
    std::optional<PerformanceStats::All> m_shownAll; // the all-staff table on screen
    QComboBox* m_staff = nullptr;   // DataCombo1
    QComboBox* m_month = nullptr;   // DataCombo2
    QCheckBox* m_all = nullptr;     // Check1
    QLineEdit* m_allPct = nullptr;  // Text4
    QLineEdit* m_sales = nullptr;   // Text1
    QLineEdit* m_salesPct = nullptr;   // Text2
    QLineEdit* m_salesComm = nullptr;  // Text3
    QLineEdit* m_profit = nullptr;     // Text12
    QLineEdit* m_profitPct = nullptr;  // Text11
    QLineEdit* m_profitComm = nullptr; // Text10
    QLineEdit* m_profitTotal = nullptr; // Text5
    QLineEdit* m_commTotal = nullptr;   // Text6
    QComboBox* m_queryMonth = nullptr;  // DataCombo3
    QLineEdit* m_monthSales = nullptr;  // Text13
    QLineEdit* m_monthReceived = nullptr; // Text14
    QLineEdit* m_monthDebt = nullptr;     // Text15
    QLineEdit* m_monthProfit = nullptr;   // Text16
    QStandardItemModel* m_table = nullptr;
    QChartView* m_chart = nullptr;
    // The chart's series and axes, made once; held by the chart while it shows a month.
    QBarSeries* m_bars = nullptr;
    QBarSet* m_salesBars = nullptr;
    QBarSet* m_profitBars = nullptr;
    QBarCategoryAxis* m_names = nullptr;
    QValueAxis* m_values = nullptr;
};
