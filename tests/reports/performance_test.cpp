/*
 * Exercises PerformanceStats, which sums sales, amounts received, debt and profit from the xianjin
 * rows of a temporary shop. It does so for one staff member in a month, for all staff in a month
 * and for the whole month, and builds the table handed to the export. Commission is an amount
 * times a percent. The tests require an empty or non-numeric percent to give zero, and rounding to
 * happen once, on the total.
 */
#include "TempShop.h"

#include "common/Formats.h"
#include "reports/ExportTable.h"
#include "reports/PerformanceStats.h"

#include <gtest/gtest.h>

namespace {

TEST(PerformanceStatsTest, CommissionTable)
{
    struct Case { const char* amount; const char* percent; const char* commission; };
    // 33.33 × 3.3 % is 1.09989, shown as 1.10; a negative amount keeps its sign.
    for (const Case c : {Case{"200.00", "5", "10.00"}, Case{"0", "5", "0.00"}, Case{"99.99", "", "0.00"},
                         Case{"33.33", "3.3", "1.10"}, Case{"-200", "5", "-10.00"}, Case{"200", "5x", "0.00"}})
        EXPECT_EQ(PerformanceStats::commission(c.amount, c.percent).toStdString(), c.commission)
            << c.amount << " " << c.percent;
}

class PerformanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        // In the month: sales 100 + 300 + 50 + 0 = 450, received 100 + 200 + 0 + 30 = 330, debt 0
        // + 100 + 50 − 30 = 120, and profit 20 + 60 + 10 + 0 = 90; the row dated in the other
        // month is left out.
        add("000001", "2026-11-03", "甲", "100", "100", "20");
        add("000002", "2026-11-20", "甲", "300", "200", "60");
        add("000003", "2026-11-21", "乙", "50", "0", "10");
        add("000004", "2026-10-30", "甲", "999", "0", "99");
        add("000005", "2026-11-22", QString(), "0", "30", "0"); // a repayment credits nobody
    }
    // s and r are bound twice, once stored and once in the ? - ? that stores their difference; a
    // null staff string becomes NULL.
    void add(const char* n, const char* d, const QString& staff, const char* s, const char* r, const char* p)
    {
        shop.db.exec("INSERT INTO xianjin(bianhao, shijian, yuangong, yingshou, yishou, qiankuan, y2) "
                     "VALUES (?, ?, ?, ?, ?, ? - ?, ?)",
                     {n, d, staff.isNull() ? QVariant() : staff, s, r, s, r, p})
            .finish();
    }
    TempShop shop;
};

TEST_F(PerformanceTest, MonthsNewestFirstAndTheStaffInTheirOrder)
{
    for (const char* name : {"乙", "甲"})
        shop.db.exec("INSERT INTO yuangong(yuangong1) VALUES (?)", {QString::fromUtf8(name)}).finish();
    const PerformanceStats stats(shop.db);
    // Months come from the records, newest first, so the one row of the earlier month makes the
    // second entry.
    EXPECT_EQ(stats.monthNames(), QStringList({"2026-11", "2026-10"}));
    EXPECT_EQ(stats.staffNames(), QStringList({"乙", "甲"}));
}

TEST_F(PerformanceTest, OneStaffAllStaffAndTheMonth)
{
    const PerformanceStats stats(shop.db);
    // Sales 100 + 300 = 400 at 10 % is 40.00; profit 20 + 60 = 80 at 5 % is 4.00.
    const auto one = stats.forStaff("甲", "2026-11", "10", "5");
    EXPECT_EQ(one.sales, "400.00");
    EXPECT_EQ(one.profit, "80.00");
    EXPECT_EQ(one.salesCommission, "40.00");
    EXPECT_EQ(one.profitCommission, "4.00");
    EXPECT_EQ(stats.forStaff("", "2026-11", "1", "1").refusal->text, "   请选择员工和时间。   ");

    // Three rows, with the repayment's empty staff first; the last row's 80 at 5 % is 4, and 90 at
    // 5 % is 4.50 in all.
    const auto all = stats.forAllStaff("2026-11", "5");
    ASSERT_EQ(all.rows.size(), 3);
    EXPECT_EQ(all.rows[0].staff, "");
    EXPECT_EQ(all.rows[2].staff, "甲");
    EXPECT_EQ(all.rows[2].commission, val(u"4"));
    EXPECT_EQ(all.profitTotal, "90.00");
    EXPECT_EQ(all.commissionTotal, "4.50");
    EXPECT_EQ(stats.forAllStaff("", "5").refusal->text, "   请选择时间。   ");

    const auto month = stats.monthTotals("2026-11");
    EXPECT_EQ(month.sales, "450.00");
    EXPECT_EQ(month.received, "330.00");
    EXPECT_EQ(month.debt, "120.00");
    EXPECT_EQ(month.profit, "90.00");

    const ExportTable t = PerformanceStats::exportTable(shop.session, all);
    EXPECT_EQ(t.columnHeadings.join(','), "员工姓名,销售总额,实现利润总额,业绩提成金额");
    EXPECT_EQ(t.rows.size(), 3);
    // The two totals, each on a row of its own.
    ASSERT_EQ(t.totalLine.size(), 1);
    EXPECT_EQ(t.totalLine[0].text(), "实现利润总金额：90.00");
    ASSERT_EQ(t.moreTotalLines.size(), 1);
    EXPECT_EQ(t.moreTotalLines[0][0].text(), "业绩提成金额：4.50");
}

TEST_F(PerformanceTest, CommissionsAreRoundedOnceOnTheirTotal)
{
    // 1.50 of profit at 1 % is 0.015 a head: three heads make 0.045, shown 0.05; rounded
    // per head first they would make 0.06.
    for (const char* staff : {"丙", "丁", "戊"})
        add("000009", "2026-09-10", QString::fromUtf8(staff), "10", "10", "1.50");
    const auto all = PerformanceStats(shop.db).forAllStaff("2026-09", "1");
    ASSERT_EQ(all.rows.size(), 3);
    EXPECT_EQ(all.rows[0].commission.toString(), "0.015");
    EXPECT_EQ(formatMoney(all.rows[0].commission), "0.02");
    EXPECT_EQ(all.commissionTotal, "0.05");
    // Shown as computed, so the column adds up to the total under it.
    EXPECT_EQ(all.rows[0].commissionText(), "0.015");
    const ExportTable t = PerformanceStats::exportTable(shop.session, all);
    // The export cell keeps three decimals, so the 0.015 in the sheet matches the row text.
    EXPECT_EQ(t.rows[0].cells[3].decimals(), 3);
}

TEST(PerformanceStatsTest, ARowsCommissionShowsEveryDecimalItHas)
{
    struct Case { const char* commission; const char* shown; };
    // At least two decimals, and more only when the value has them: 10 shows 10.00, and 0.0375
    // keeps four.
    for (const Case c : {Case{"10", "10.00"}, Case{"0.015", "0.015"}, Case{"-0.015", "-0.015"}, Case{"0.0375", "0.0375"},
                         Case{"0", "0.00"}, Case{"1.5", "1.50"}}) {
        PerformanceStats::Row row;
        row.commission = val(QString::fromLatin1(c.commission));
        EXPECT_EQ(row.commissionText().toStdString(), c.shown) << c.commission;
    }
}

} // namespace
