/*
 * A staff performance dialog: commission figures for one employee or for all staff in a chosen
 * month, a table and bar chart of the all-staff figures with their export, and a month's sales,
 * receipts, debt and profit. The figures come from PerformanceStats, and the window fills its
 * combo boxes at construction, shows results and reports refusals and DbError through the
 * prompter. The last all-staff result shown is kept in m_shownAll, so the export sends the table
 * on screen. The chart's series and axes are created once and reused by each drawChart call.
 */
#include "reports/ui/PerformanceWindow.h"

#include "common/Formats.h"
#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ChartAxis.h"
#include "widgets/NumberBoxes.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "reports/ExportTable.h"
#include "reports/ui/ExportSaver.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;

namespace {

QPointer<PerformanceWindow>& openWindow()
{
    // A QPointer turns null when the window is destroyed, so showOver then sees no open window.
    static QPointer<PerformanceWindow> window;
    return window;
}

void fill(QComboBox* combo, const QStringList& entries)
{
    // Clears first, so refilling never duplicates entries.
    combo->clear();
    for (const QString& entry : entries)
        combo->addItem(entry);
}

} // namespace

PerformanceWindow::PerformanceWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("yejitongji"));
    setWindowTitle(tr("业绩统计"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    auto* calc = new QGroupBox(tr("业绩计算"), this);
    auto* grid = new QGridLayout(calc);
    m_staff = new QComboBox(calc);
    m_staff->setObjectName(QStringLiteral("DataCombo1"));
    m_month = new QComboBox(calc);
    m_month->setObjectName(QStringLiteral("DataCombo2"));
    m_all = new QCheckBox(tr("全体员工提成      %"), calc);
    m_all->setObjectName(QStringLiteral("Check1"));
    m_allPct = box(QStringLiteral("Text4"), calc);
    QPushButton* ok = button(QStringLiteral("Command1"), tr("确定"), calc);
    QPushButton* out = button(QStringLiteral("Command2"), tr("数据输出"), calc);
    grid->addWidget(new QLabel(tr("选择员工"), calc), 0, 0);
    grid->addWidget(m_staff, 0, 1);
    grid->addWidget(new QLabel(tr("选择时间"), calc), 0, 2);
    grid->addWidget(m_month, 0, 3);
    grid->addWidget(m_all, 1, 0, 1, 2);
    grid->addWidget(m_allPct, 1, 2);
    grid->addWidget(ok, 1, 3);
    grid->addWidget(out, 1, 4);
    m_sales = box(QStringLiteral("Text1"), calc);
    m_salesPct = box(QStringLiteral("Text2"), calc);
    m_salesComm = box(QStringLiteral("Text3"), calc);
    m_profit = box(QStringLiteral("Text12"), calc);
    m_profitPct = box(QStringLiteral("Text11"), calc);
    m_profitComm = box(QStringLiteral("Text10"), calc);
    grid->addWidget(new QLabel(tr("销售商品总额"), calc), 2, 0);
    grid->addWidget(m_sales, 2, 1);
    grid->addWidget(new QLabel(tr("提成"), calc), 2, 2);
    grid->addWidget(m_salesPct, 2, 3);
    grid->addWidget(new QLabel(tr("业绩提成金额"), calc), 2, 4);
    grid->addWidget(m_salesComm, 2, 5);
    grid->addWidget(new QLabel(tr("实现利润总额"), calc), 3, 0);
    grid->addWidget(m_profit, 3, 1);
    grid->addWidget(new QLabel(tr("提成"), calc), 3, 2);
    grid->addWidget(m_profitPct, 3, 3);
    grid->addWidget(new QLabel(tr("业绩提成金额"), calc), 3, 4);
    grid->addWidget(m_profitComm, 3, 5);
    grid->addWidget(new QLabel(tr("（填上给员工提成的百分比就很容易算出业绩提成了）"), calc), 4, 0, 1, 6);
    grid->addWidget(new QLabel(tr("全体员工业绩总表："), calc), 5, 0, 1, 6);
    auto* table = new QTableView(calc);
    table->setObjectName(QStringLiteral("DataGrid2"));
    table->setTabKeyNavigation(false); // Tab goes on to the totals
    // Columns in the order showAll fills them: staff, sales, profit, commission.
    m_table = new QStandardItemModel(0, 4, table);
    m_table->setHorizontalHeaderLabels(tr("员工姓名,销售总额,实现利润总额,业绩提成金额").split(u','));
    table->setModel(m_table);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setMinimumHeight(50); // a small screen shortens the table, not the window's reach
    grid->addWidget(table, 6, 0, 1, 6);
    m_profitTotal = box(QStringLiteral("Text5"), calc);
    m_commTotal = box(QStringLiteral("Text6"), calc);
    grid->addWidget(new QLabel(tr("实现利润总金额"), calc), 7, 0);
    grid->addWidget(m_profitTotal, 7, 1);
    grid->addWidget(new QLabel(tr("业绩提成总金额："), calc), 7, 2);
    grid->addWidget(m_commTotal, 7, 3);
    left->addWidget(calc);

    auto* profit = new QGroupBox(tr("利润查询"), this);
    auto* pform = new QGridLayout(profit);
    m_queryMonth = new QComboBox(profit);
    m_queryMonth->setObjectName(QStringLiteral("DataCombo3"));
    QPushButton* query = button(QStringLiteral("Command3"), tr("查询"), profit);
    m_monthSales = box(QStringLiteral("Text13"), profit);
    m_monthReceived = box(QStringLiteral("Text14"), profit);
    m_monthDebt = box(QStringLiteral("Text15"), profit);
    m_monthProfit = box(QStringLiteral("Text16"), profit);
    pform->addWidget(new QLabel(tr("选择查询时间："), profit), 0, 0);
    pform->addWidget(m_queryMonth, 0, 1);
    pform->addWidget(query, 0, 2);
    pform->addWidget(new QLabel(tr("月销售总金额："), profit), 1, 0);
    pform->addWidget(m_monthSales, 1, 1);
    pform->addWidget(new QLabel(tr("已收款合计："), profit), 1, 2);
    pform->addWidget(m_monthReceived, 1, 3);
    pform->addWidget(new QLabel(tr("欠款合计："), profit), 2, 0);
    pform->addWidget(m_monthDebt, 2, 1);
    pform->addWidget(new QLabel(tr("月利润总金额："), profit), 2, 2);
    pform->addWidget(m_monthProfit, 2, 3);
    left->addWidget(profit);
    layout->addLayout(left, 3);

    m_chart = new QChartView(this);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumWidth(340);
    layout->addWidget(m_chart, 2);

    // Result boxes are read-only. Sales and profit stay editable, so a typed figure and percentage
    // give a commission without the database.
    for (QLineEdit* e : {m_profitTotal, m_commTotal, m_monthSales, m_monthReceived, m_monthDebt, m_monthProfit,
                         m_salesComm, m_profitComm})
        e->setReadOnly(true);
    for (QLineEdit* e : {m_allPct, m_salesPct, m_profitPct, m_sales, m_profit})
        e->installEventFilter(new NumericKeyFilter(ctx.prompter, e));
    // Runs on each user edit only: setText does not emit textEdited, so compute filling the boxes
    // does not trigger it.
    const auto recompute = [this] {
        m_salesComm->setText(PerformanceStats::commission(m_sales->text(), m_salesPct->text()));
        m_profitComm->setText(PerformanceStats::commission(m_profit->text(), m_profitPct->text()));
    };
    for (QLineEdit* e : {m_sales, m_salesPct, m_profit, m_profitPct}) {
        // Pasted text passes the key filter: "1,000" would count as 1. Judged before the
        // commission is worked out.
        NumberBoxes::guard(e, m_ctx.prompter, Messages::NumberKind::Plain, true);
        connect(e, &QLineEdit::textEdited, this, recompute);
    }
    connect(ok, &QPushButton::clicked, this, &PerformanceWindow::compute);
    connect(out, &QPushButton::clicked, this, &PerformanceWindow::exportAll);
    connect(query, &QPushButton::clicked, this, &PerformanceWindow::monthTotals);
    installEnterKeys(this);

    // After a database error the window still opens, with whatever the combo boxes received.
    try {
        const PerformanceStats stats(ctx.db);
        fill(m_staff, stats.staffNames());
        const QStringList months = stats.monthNames();
        fill(m_month, months);
        fill(m_queryMonth, months);
    } catch (const DbError& e) {
        informDatabaseError(ctx.prompter, e.text());
    }
    // No employee is chosen at first.
    m_staff->setCurrentIndex(-1);
    // An empty result creates the chart objects and sets the general title, with no bars or axes.
    drawChart({});
    resize(1180, 640);
}

PerformanceWindow* PerformanceWindow::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new PerformanceWindow(ctx, parent); });
}

void PerformanceWindow::tell(const Notice& n)
{
    m_ctx.prompter.inform(n.text, n.title, n.icon);
}

void PerformanceWindow::compute()
{
    // Only the queries are inside the try.
    const PerformanceStats stats(m_ctx.db);
    try {
        // Unchecked: one employee's figures for the month with the two percentage boxes; a refusal
        // leaves every box as it was.
        if (!m_all->isChecked()) {
            const auto one = stats.forStaff(m_staff->currentText(), m_month->currentText(), m_salesPct->text(),
                                            m_profitPct->text());
            if (one.refusal) {
                tell(*one.refusal);
                return;
            }
            m_sales->setText(one.sales);
            m_profit->setText(one.profit);
            m_salesComm->setText(one.salesCommission);
            m_profitComm->setText(one.profitCommission);
            // This path leaves the all-staff table, chart and m_shownAll untouched.
            return;
        }
        // Checked: every employee for the month with the single percentage from m_allPct.
        const auto all = stats.forAllStaff(m_month->currentText(), m_allPct->text());
        if (all.refusal) {
            tell(*all.refusal);
            return;
        }
        showAll(all);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void PerformanceWindow::showAll(const PerformanceStats::All& all)
{
    // Replaces the whole table; the three figure columns are right-aligned.
    m_table->removeRows(0, m_table->rowCount());
    for (const auto& r : all.rows) {
        QList<QStandardItem*> row = {new QStandardItem(r.staff), new QStandardItem(formatMoney(r.sales)),
                                     new QStandardItem(formatMoney(r.profit)),
                                     new QStandardItem(r.commissionText())};
        for (int c = 1; c < row.size(); ++c)
            row[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->appendRow(row);
    }
    m_profitTotal->setText(all.profitTotal);
    m_commTotal->setText(all.commissionTotal);
    // Kept for exportAll, which then sends this result instead of recomputing.
    m_shownAll = all;
    drawChart(all);
}

void PerformanceWindow::drawChart(const PerformanceStats::All& all)
{
    // One chart for the window's life: building a chart, its theme and legend costs more
    // than the month's figures, so each month only changes its bars and axes.
    QChart* chart = m_chart->chart();
    // First call: the view's own chart is replaced and deleted, and the bars and axes are parented
    // to the window so they outlive removal from the chart.
    if (!m_bars) {
        chart = new QChart;
        chart->legend()->setAlignment(Qt::AlignBottom);
        QChart* old = m_chart->chart();
        m_chart->setChart(chart);
        delete old;
        m_salesBars = new QBarSet(tr("销售总额"));
        m_profitBars = new QBarSet(tr("实现利润总额"));
        m_bars = new QBarSeries(this);
        m_bars->append(m_salesBars);
        m_bars->append(m_profitBars);
        m_names = new QBarCategoryAxis(this);
        m_values = new QValueAxis(this);
    }
    // The title's month is read from m_month at drawing time.
    chart->setTitle(all.rows.isEmpty() ? tr("员工月销售额与利润") : tr("%1 员工销售额与利润").arg(m_month->currentText()));
    if (all.rows.isEmpty()) {
        // Nothing to draw: no bars, and no axis of made-up ticks either.
        if (!chart->series().isEmpty()) {
            chart->removeSeries(m_bars);
            chart->removeAxis(m_names);
            chart->removeAxis(m_values);
            // Taken back from the chart: the window keeps them for the next month.
            for (QObject* o : std::initializer_list<QObject*>{m_bars, m_names, m_values})
                o->setParent(this);
        }
        return;
    }
    QList<qreal> sales;
    QList<qreal> profit;
    QStringList names;
    // Both bounds start at 0, so the axis always includes zero: sales of 1200.5 with a profit of
    // -30 give -30 to 1200.5 for setRoundRange.
    double top = 0;
    double bottom = 0; // a month of returns only sells below zero
    for (const auto& r : all.rows) {
        // An empty staff name still gets a category, under a placeholder label.
        names << (r.staff.isEmpty() ? tr("（未归属）") : r.staff);
        const double s = formatMoney(r.sales).toDouble(); // drawing only; figures stay exact
        const double p = formatMoney(r.profit).toDouble();
        sales << s;
        profit << p;
        top = std::max({top, s, p});
        bottom = std::min({bottom, s, p});
    }
    // Old values go before the new ones are appended, so each set holds exactly this month's
    // figures.
    m_salesBars->remove(0, m_salesBars->count());
    m_salesBars->append(sales);
    m_profitBars->remove(0, m_profitBars->count());
    m_profitBars->append(profit);
    m_names->setCategories(names);
    setRoundRange(m_values, bottom, top);
    // Re-attached only when absent, on the first drawing or after an empty month; otherwise the
    // attached objects were updated in place.
    if (chart->series().isEmpty()) {
        chart->addSeries(m_bars);
        chart->addAxis(m_names, Qt::AlignBottom);
        m_bars->attachAxis(m_names);
        chart->addAxis(m_values, Qt::AlignLeft);
        m_bars->attachAxis(m_values);
    }
}

void PerformanceWindow::exportAll()
{
    // The table on screen is what goes out, whatever the boxes hold by now.
    if (m_shownAll) {
        ExportSaver(m_ctx.prompter, this).save(PerformanceStats::exportTable(m_ctx.session, *m_shownAll), tr("业绩统计"));
        return;
    }
    // With no shown result, the export needs the all-staff box checked and a month, then computes,
    // shows and exports that result.
    if (!m_all->isChecked() || m_month->currentText().trimmed().isEmpty()) {
        m_ctx.prompter.inform(tr("   请勾选全体员工和时间。  "));
        return;
    }
    try {
        const auto all = PerformanceStats(m_ctx.db).forAllStaff(m_month->currentText(), m_allPct->text());
        if (all.refusal) {
            tell(*all.refusal);
            return;
        }
        showAll(all);
        ExportSaver(m_ctx.prompter, this).save(PerformanceStats::exportTable(m_ctx.session, all), tr("业绩统计"));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void PerformanceWindow::monthTotals()
{
    try {
        // A refusal leaves the four month boxes as they were.
        const auto m = PerformanceStats(m_ctx.db).monthTotals(m_queryMonth->currentText());
        if (m.refusal) {
            tell(*m.refusal);
            return;
        }
        m_monthSales->setText(m.sales);
        m_monthReceived->setText(m.received);
        m_monthDebt->setText(m.debt);
        m_monthProfit->setText(m.profit);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}
