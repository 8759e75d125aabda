/*
 * Computes staff performance figures for one month from the xianjin table: the sums for one staff
 * member, the sums grouped by staff, and the month's four totals, with commissions as a typed
 * percentage of those sums. Every month filter is the half-open range from monthRange, bound as
 * two parameters. Each query method checks its inputs first. When one is blank, or
 * Notice::numberProblem objects to a percentage, it returns with only refusal set. exportTable
 * turns a forAllStaff result into an ExportTable.
 */
#include "reports/PerformanceStats.h"

#include "common/Formats.h"
#include "datastore/Database.h"
#include "reports/ExportTable.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// A refusal with no detail text and no icon.
Notice plain(const QString& text)
{
    return {text, {}, Prompter::Icon::None};
}

// A month as a range of shijian, so the date index serves it.
QVariantList monthRange(const QString& month)
{
    // A month "yyyy-mm" binds "yyyy-mm" and "yyyy-mm~". Every "yyyy-mm-dd" of that month sorts
    // between them, as '~' sorts after every digit and '-'.
    return {month, month + QStringLiteral("~")};
}

// Exact: a commission is rounded only where it is shown, so a column of them adds up
// to the total shown under it.
Decimal percentOf(const Decimal& amount, const QString& percent)
{
    // If the product fails, the result is zero, and a failed division also gives zero. Example:
    // 150 at "1.5" is 225, and divided by 100 that gives 2.25.
    const auto product = amount.times(val(percent.trimmed()));
    if (!product)
        return {};
    return product->divided(Decimal::fromInt(100)).value_or(Decimal());
}

} // namespace

PerformanceStats::PerformanceStats(const Database& db) : m_db(db) {}

int PerformanceStats::Row::commissionDecimals() const
{
    // Counts the digits after the point of the exact value, with a minimum of two. For example,
    // 0.015 gives 3, and both 12 and 1.5 give 2.
    const QString exact = commission.toString();
    const qsizetype point = exact.indexOf(QLatin1Char('.'));
    return point < 0 ? 2 : std::max(2, int(exact.size() - point - 1));
}

QString PerformanceStats::Row::commissionText() const
{
    return commission.toFixed(commissionDecimals());
}

ListQuery PerformanceStats::months()
{
    return {QStringLiteral("SELECT DISTINCT substr(shijian, 1, 7) AS ye FROM xianjin ORDER BY ye DESC"), {}};
}

ListQuery PerformanceStats::staff()
{
    return {QStringLiteral("SELECT yuangong1 FROM yuangong ORDER BY id"), {}};
}

QStringList PerformanceStats::monthNames() const
{
    return firstColumnOf(m_db, months());
}

QStringList PerformanceStats::staffNames() const
{
    return firstColumnOf(m_db, staff());
}

QString PerformanceStats::commission(const QString& amount, const QString& percent)
{
    // The totals may be negative (returns); only their range is checked.
    if (!valIsInRange(amount.trimmed()) || Notice::numberProblem(percent))
        return formatMoney(Decimal());
    // The amount arrives as text, and a bad amount or percentage shows as a formatted zero rather
    // than an error.
    return formatMoney(percentOf(val(amount.trimmed()), percent));
}

PerformanceStats::One PerformanceStats::forStaff(const QString& staff, const QString& month,
                                                 const QString& salesPercent, const QString& profitPercent) const
{
    One r;
    // A blank staff member or month refuses before any percentage is checked.
    if (staff.trimmed().isEmpty() || month.trimmed().isEmpty()) {
        r.refusal = plain(tr("   请选择员工和时间。   "));
        return r;
    }
    // The sales percentage is checked first, and the first problem found is the one returned.
    for (const QString* p : {&salesPercent, &profitPercent}) {
        if (auto problem = Notice::numberProblem(*p)) {
            r.refusal = problem;
            return r;
        }
    }
    QVariantList params = {staff.trimmed()};
    params << monthRange(month.trimmed());
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SUM(yingshou), SUM(y2) FROM xianjin WHERE yuangong = ? "
                                           "AND shijian >= ? AND shijian < ?"),
                            params);
    Decimal sales, profit;
    // With no row, both sums stay zero.
    if (q.next()) {
        sales = Decimal::fromVariant(q.value(0));
        profit = Decimal::fromVariant(q.value(1));
    }
    r.sales = formatMoney(sales);
    r.profit = formatMoney(profit);
    // Commissions are taken of the formatted sums, so they match the figures shown beside them.
    r.salesCommission = commission(r.sales, salesPercent);
    r.profitCommission = commission(r.profit, profitPercent);
    return r;
}

PerformanceStats::All PerformanceStats::forAllStaff(const QString& month, const QString& percent) const
{
    All r;
    if (month.trimmed().isEmpty()) {
        r.refusal = plain(tr("   请选择时间。   "));
        return r;
    }
    if (auto problem = Notice::numberProblem(percent)) {
        r.refusal = problem;
        return r;
    }
    // COALESCE folds rows without a staff name into one group named ''. ORDER BY 1 sorts the
    // groups by name, so that group comes first.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COALESCE(yuangong, ''), SUM(yingshou), SUM(y2) FROM xianjin "
                                           "WHERE shijian >= ? AND shijian < ? "
                                           "GROUP BY COALESCE(yuangong, '') ORDER BY 1"),
                            monthRange(month.trimmed()));
    Decimal profitTotal, commissionTotal;
    while (q.next()) {
        Row row{q.value(0).toString(), Decimal::fromVariant(q.value(1)), Decimal::fromVariant(q.value(2)), {}};
        // Each commission is kept exact. The totals add the exact values, and only the sums are
        // formatted.
        row.commission = percentOf(row.profit, percent);
        profitTotal += row.profit;
        commissionTotal += row.commission;
        r.rows << row;
    }
    r.profitTotal = formatPattern(profitTotal, u"###0.00");
    r.commissionTotal = formatPattern(commissionTotal, u"###0.00");
    return r;
}

PerformanceStats::Month PerformanceStats::monthTotals(const QString& month) const
{
    Month r;
    if (month.trimmed().isEmpty()) {
        r.refusal = plain(tr("   请选择查询时间。   "));
        return r;
    }
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SUM(yingshou), SUM(yishou), SUM(qiankuan), SUM(y2) FROM xianjin "
                                           "WHERE shijian >= ? AND shijian < ?"),
                            monthRange(month.trimmed()));
    Decimal s, rec, d, p;
    if (q.next()) {
        s = Decimal::fromVariant(q.value(0));
        rec = Decimal::fromVariant(q.value(1));
        d = Decimal::fromVariant(q.value(2));
        p = Decimal::fromVariant(q.value(3));
    }
    r.sales = formatPattern(s, u"###0.00");
    r.received = formatPattern(rec, u"###0.00");
    r.debt = formatPattern(d, u"###0.00");
    r.profit = formatPattern(p, u"###0.00");
    return r;
}

ExportTable PerformanceStats::exportTable(const Session& session, const All& all)
{
    ExportTable t;
    t.setHeadingFrom(session);
    t.setColumnHeadings(tr("员工姓名,销售总额,实现利润总额,业绩提成金额"));
    t.sheetName = tr("业绩统计");
    for (const Row& r : all.rows)
        t.addRow({ExportCell::text(r.staff), ExportCell::money(r.sales), ExportCell::money(r.profit),
                  ExportCell::number(r.commission, r.commissionDecimals())});
    // Both totals go in column A, the second on the row under the first.
    t.setTotalTexts({tr("实现利润总金额：") + all.profitTotal, tr("业绩提成金额：") + all.commissionTotal});
    return t;
}
