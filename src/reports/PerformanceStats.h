#pragma once

#include "common/Decimal.h"
#include "datastore/ListQuery.h"
#include "common/ActionResult.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class ExportTable;
struct Session;

// "业绩统计": per staff member and month, the sales (yingshou), the profit (y2) and a
// commission as a typed percentage; the month's totals over every money row.
class PerformanceStats
{
    Q_DECLARE_TR_FUNCTIONS(PerformanceStats)

public:
    explicit PerformanceStats(const Database& db);

    static ListQuery months(); // column ye, newest first
    static ListQuery staff();  // yuangong1
    // The two lists as their boxes show them. Throw DbError.
    QStringList monthNames() const;
    QStringList staffNames() const;

    // amount × percent × 0.01, "####0.00"; what every commission box shows.
    static QString commission(const QString& amount, const QString& percent);

    struct One
    {
        std::optional<Notice> refusal;
        QString sales, profit;                     // "####0.00"
        QString salesCommission, profitCommission; // "####0.00"
    };
    One forStaff(const QString& staff, const QString& month, const QString& salesPercent,
                 const QString& profitPercent) const;

    struct Row
    {
        QString staff;
        Decimal sales, profit, commission;
        // The commission exactly as computed: two decimals, three or more where it has
        // them (0.015 stays 0.015), so the rows shown add up to the total under them.
        QString commissionText() const;
        int commissionDecimals() const;
    };
    struct All
    {
        std::optional<Notice> refusal;
        QList<Row> rows;
        QString profitTotal;     // "实现利润总金额", "###0.00"
        QString commissionTotal; // "业绩提成总金额：", "###0.00"
    };
    // One row per staff member (repayments, which credit nobody, form the group with an
    // empty name); the commission is always on profit.
    All forAllStaff(const QString& month, const QString& percent) const;

    struct Month
    {
        std::optional<Notice> refusal;
        QString sales, received, debt, profit; // "###0.00"
    };
    Month monthTotals(const QString& month) const;

    // "数据输出": the all-staff table as a sheet.
    static ExportTable exportTable(const Session& session, const All& all);

private:
    const Database& m_db;
};
