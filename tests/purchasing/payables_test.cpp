/*
 * Tests the supplier ledger and the aged payables listing against money rows that the row helper
 * writes straight into fukuan. SetUp signs in an administrator and fixes the session's today date
 * and print header; the ageing columns and the printed and exported headings read these.
 * SupplierLedger::ledger builds one supplier's running balance over a date range, and its
 * printSheet and exportTable turn that result into a page layout and a spreadsheet table.
 * Payables::load ages each supplier's unpaid purchases and feeds its own printSheet and
 * exportTable. The last test reads the PDFs back through pdftotext and the .xlsx files through the
 * XLSX reader.
 */
#include "TempShop.h"
#include "XlsxReader.h"

#include "common/Formats.h"
#include "common/PrintCanvas.h"
#include "masterdata/EditRights.h"
#include "purchasing/Payables.h"
#include "purchasing/SupplierLedger.h"
#include "reports/ExportTable.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an expected Decimal through val() from Latin-1 text; every call here passes plain ASCII
// digits with an optional minus sign.
Decimal d(const char* text)
{
    return val(QString::fromLatin1(text));
}

class PayablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        shop.session.TodayText = "2026-12-13";
        shop.session.PrintUnitName = "顺发五金交电";
        shop.session.PrintAddress = "河西路88号";
        shop.session.PrintPhone = "0371-5551234";
    }

    // A money row with the supplier: what it owes, what it paid (all cash unless a way is named).
    void row(const char* supplier, const char* day, const char* kind, const char* number, const char* owed,
             const char* paid, const char* way = "xianjin") const
    {
        // The payment way is spliced in as a column name, and the paid amount is bound twice: once
        // into yifu and once into that way's column. Every row gets the time 09:00:00 and the
        // handler admin.
        shop.db.exec(QStringLiteral("INSERT INTO fukuan(gonghuo, riqi, shijian, zhaiyao, bianhao, yingfu, yifu, %1, "
                                    "jingshouren) VALUES (?, ?, '09:00:00', ?, ?, ?, ?, ?, 'admin')")
                         .arg(QString::fromLatin1(way)),
                     {QString::fromUtf8(supplier), day, QString::fromUtf8(kind), number, owed, paid, paid})
            .finish();
    }

    // 甲公司 by hand: balance after each row on the right.
    void seedLedger() const
    {
        // Each balance is the previous one plus owed minus paid: 0 + 500 - 100 = 400, then 400 + 0
        // - 200 = 200 for the payment below.
        row("甲公司", "2026-10-01", "进货", "JH0001", "500", "100"); //  400
        row("甲公司", "2026-10-15", "付款", "FK0001", "0", "200");   //  200
        row("甲公司", "2026-11-02", "进货", "JH0002", "300", "0");   //  500
        // A return is entered with a negative owed amount, and the ledger shows it as 50 in the
        // returned column (TH0001 in the expected rows).
        row("甲公司", "2026-11-10", "退货", "TH0001", "-50", "0");   //  450
        row("甲公司", "2026-11-20", "付款", "FK0002", "0", "600", "yinhangka"); // -150
        row("甲公司", "2026-12-01", "预付", "YF0001", "0", "100");  // -250
        row("甲公司", "2026-12-05", "进货", "JH0003", "400", "0");   //  150
        // Another supplier's row, which the 甲公司 ledger must leave out; in the payables listing its
        // 999 from 2026-11-05 is 38 days old on 2026-12-13.
        row("乙公司", "2026-11-05", "进货", "JH0009", "999", "0");
    }

    TempShop shop;
};

// Flattens each ledger entry to number|purchase|returned|paid|balance, so a whole ledger compares
// as one list.
QStringList rowsOf(const SupplierLedger::Ledger& l)
{
    QStringList out;
    for (const auto& e : l.entries)
        out << QStringList{e.number, e.purchase.toString(), e.returned.toString(), e.paid.toString(), e.balance.toString()}
                   .join('|');
    return out;
}

TEST_F(PayablesTest, LedgerRunsTheBalanceAndBringsItForward)
{
    seedLedger();
    const SupplierLedger ledger(shop.db, shop.session);

    // Empty from and to take every row of the supplier, so nothing is brought forward and the last
    // running balance, 150, is the closing.
    const auto all = ledger.ledger("甲公司", "", "");
    ASSERT_FALSE(all.refusal);
    EXPECT_FALSE(all.broughtForward);
    EXPECT_EQ(rowsOf(all), QStringList({"JH0001|500|0|100|400", "FK0001|0|0|200|200", "JH0002|300|0|0|500",
                                        "TH0001|0|50|0|450", "FK0002|0|0|600|-150", "YF0001|0|0|100|-250",
                                        "JH0003|400|0|0|150"}));
    EXPECT_EQ(all.closing, d("150"));

    // November: October's rows come in as one brought-forward balance.
    const auto november = ledger.ledger("甲公司", "2026-11-01", "2026-11-30");
    ASSERT_FALSE(november.refusal);
    EXPECT_TRUE(november.broughtForward);
    // The opening 200 is the balance after both October rows. The period totals count only
    // November: 200 + 300 - 50 - 600 = -150.
    EXPECT_EQ(november.opening, d("200"));
    EXPECT_EQ(rowsOf(november), QStringList({"JH0002|300|0|0|500", "TH0001|0|50|0|450", "FK0002|0|0|600|-150"}));
    EXPECT_EQ((std::tuple{november.purchases, november.returns, november.paid, november.closing}),
              (std::tuple{d("300"), d("50"), d("600"), d("-150")}));

    // A range starting on the first row's day has nothing before it.
    EXPECT_FALSE(ledger.ledger("甲公司", "2026-10-01", "").broughtForward);
    // A range after the last row: only the balance brought forward.
    const auto later = ledger.ledger("甲公司", "2027-01-01", "2027-01-31");
    EXPECT_TRUE(later.entries.isEmpty());
    EXPECT_EQ((std::tuple{later.opening, later.closing}), (std::tuple{d("150"), d("150")}));

    // Four rows: the brought-forward row plus November's three entries. The first row carries the
    // range's start date and the opening in the seventh column.
    const ListSheet sheet = ledger.printSheet(november);
    ASSERT_EQ(sheet.rows.size(), 4);
    EXPECT_EQ(sheet.rows[0], QStringList({"2026-11-01", "", "上期结余", "", "", "", "200.00", ""}));
    // The total line restates the period totals and the closing balance.
    EXPECT_EQ(sheet.totalLine, "进货：300.00  退货：50.00  付款：600.00  期末结余：-150.00 元");
}

TEST_F(PayablesTest, LedgerRefusesOperatorsAndBadRanges)
{
    seedLedger();
    // The first case signs in a non-administrator. The others are administrators with an empty
    // supplier, an impossible month 13, and a start date after the end date.
    const struct
    {
        bool administrator;
        const char* supplier;
        const char* from;
        const char* to;
        const char* refusal;
    } cases[] = {
        {false, "甲公司", "", "", "权限不够！只有管理员可以处理。"},
        {true, "", "", "", "请选择供货商。"},
        {true, "甲公司", "2026-13-01", "", "请输入日期，格式为 年-月-日，例如 2026-12-13。"},
        {true, "甲公司", "2026-12-01", "2026-11-01", "开始日期不能晚于结束日期。"},
    };
    for (const auto& c : cases) {
        shop.signInAdmin(c.administrator);
        const auto l = SupplierLedger(shop.db, shop.session).ledger(QString::fromUtf8(c.supplier), c.from, c.to);
        ASSERT_TRUE(l.refusal) << c.refusal;
        EXPECT_EQ(l.refusal->text, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(l.entries.isEmpty());
    }
    // The payables listing also refuses a non-administrator, with the shared no-rights text.
    shop.signInAdmin(false);
    ASSERT_TRUE(Payables(shop.db, shop.session).load().refusal);
    EXPECT_EQ(Payables(shop.db, shop.session).load().refusal->text, noRightsText());
}

// Flattens one supplier's owing as supplier|total followed by its age amounts, in the printed
// header's order: 0–30, 31–60, 61–90 and over 90 days.
QString agesOf(const Payables::Owing& o)
{
    QStringList out{o.supplier, o.total.toString()};
    for (const Decimal& a : o.ages)
        out << a.toString();
    return out.join('|');
}

// As of 2026-12-13. 丙: purchases 134, 54 and 12 days old; 250 paid and 20 sent back settle
// the oldest first, leaving 30 of it. 丁: the edges of the columns (30, 31, 90, 91 days).
TEST_F(PayablesTest, UnpaidPurchasesAgeOldestSettledFirst)
{
    // 丙 owes 600 bought less 250 paid and 20 returned, which is 330. The 270 clears 270 of the 300
    // from 08-01, leaving 30 over 90 days, 200 at 54 days and 100 at 12 days.
    row("丙", "2026-08-01", "进货", "JH0101", "300", "0");
    row("丙", "2026-10-20", "进货", "JH0102", "200", "0");
    row("丙", "2026-12-01", "进货", "JH0103", "100", "0");
    row("丙", "2026-12-10", "付款", "FK0101", "0", "250");
    row("丙", "2026-12-11", "退货", "TH0101", "-20", "0");
    // Ages on 2026-12-13: 11-13 is 30 days old (first column), 11-12 is 31, 09-14 is 90 and 09-13
    // is 91. So each amount lands in a different column.
    row("丁", "2026-11-13", "进货", "JH0201", "10", "0");
    row("丁", "2026-11-12", "进货", "JH0202", "20", "0");
    row("丁", "2026-09-14", "进货", "JH0203", "40", "0");
    row("丁", "2026-09-13", "进货", "JH0204", "80", "0");
    // A prepayment leaves a credit of -100; it is listed with that total but adds to no age
    // column.
    row("戊", "2026-12-01", "预付", "YF0301", "0", "100", "weixin"); // credit
    // Owed equals paid here, so 己 does not appear in the listing.
    row("己", "2026-12-01", "进货", "JH0401", "50", "50");           // settled
    // Goods sent back and their money refunded in cash: owes nothing either way.
    row("庚", "2026-11-01", "进货", "JH0501", "100", "100");
    row("庚", "2026-11-02", "退货", "TH0501", "-40", "-40");
    // A delivery entered later with an earlier date is still the older one the payment settles.
    row("辛", "2026-12-01", "进货", "JH0601", "100", "0");
    row("辛", "2026-08-01", "进货", "JH0602", "100", "0");
    row("辛", "2026-12-02", "付款", "FK0601", "0", "100");

    const Payables::Listing l = Payables(shop.db, shop.session).load();
    ASSERT_FALSE(l.refusal);
    QStringList listed;
    for (const auto& o : l.suppliers)
        listed << agesOf(o);
    // The expected order runs from the largest total down to the credit; 己 and 庚, owing nothing,
    // are absent.
    EXPECT_EQ(listed, QStringList({"丙|330|100|200|0|30", "丁|150|10|20|40|80", "辛|100|100|0|0|0", "戊|-100|0|0|0|0"}));
    // The credit counts in the overall total, 330 + 150 + 100 - 100 = 480, but in no column: 210 =
    // 100 + 10 + 100, and 110 = 30 + 80.
    EXPECT_EQ(agesOf(l.totals), "合计|480|210|220|40|110");

    const ListSheet sheet = Payables(shop.db, shop.session).printSheet(l);
    // The printed last row repeats the totals with two decimals.
    EXPECT_EQ(sheet.rows.last(), QStringList({"合计", "480.00", "210.00", "220.00", "40.00", "110.00"}));
    EXPECT_EQ(sheet.totalLine, "应付款合计：480.00 元");
}

// Prints the sheet into a real PDF and returns its text, or an empty string if printing or
// finishing the file fails. The wait for pdftotext is capped at 30 seconds.
QString pdfText(const ListSheet& sheet, const QString& path)
{
    PdfCanvas canvas(path, ListPrint::paper());
    if (!printCopies(canvas, ListPrint::pageCount(sheet), ListPrint::pagesLayout(sheet)) || !canvas.finish())
        return {};
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    text.waitForFinished(30000);
    // simplified() collapses the layout's runs of spaces and line breaks into single spaces, which
    // is why the expected fragments use one space between columns.
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}

// The prints through real PDFs read back as text, the exports as .xlsx files read back.
TEST_F(PayablesTest, PrintsAndExportsReadBack)
{
    seedLedger();
    QTemporaryDir dir;
    const SupplierLedger ledger(shop.db, shop.session);
    const auto november = ledger.ledger("甲公司", "2026-11-01", "2026-11-30");
    const QString ledgerText = pdfText(ledger.printSheet(november), dir.filePath("wl.pdf"));
    for (const char* expected :
         {"顺发五金交电", "供货商往来账", "供货商：甲公司", "期间：2026-11-01 至 2026-11-30", "2026-11-01 上期结余 200.00",
          "2026-11-02 JH0002 进货 300.00 500.00 admin", "2026-11-10 TH0001 退货 50.00 450.00",
          "2026-11-20 FK0002 付款 600.00 -150.00", "期末结余：-150.00 元"})
        EXPECT_TRUE(ledgerText.contains(QString::fromUtf8(expected))) << expected << "\n" << ledgerText.toStdString();

    const Payables payables(shop.db, shop.session);
    const Payables::Listing owing = payables.load();
    const QString owingText = pdfText(payables.printSheet(owing), dir.filePath("yf.pdf"));
    // 甲公司's 150 is all in the first column. Its 1050 paid and returned clears 500, then 300, then
    // 250 of the 400 from 12-05, which is 8 days old. 乙公司's 999 is 38 days old.
    for (const char* expected : {"应付款一览", "截至：2026-12-13", "供货商 应付款 0–30天 31–60天 61–90天 90天以上",
                                 "乙公司 999.00 0.00 999.00 0.00 0.00", "甲公司 150.00 150.00 0.00 0.00 0.00",
                                 "合计 1149.00 150.00 999.00 0.00 0.00"})
        EXPECT_TRUE(owingText.contains(QString::fromUtf8(expected))) << expected << "\n" << owingText.toStdString();

    // The .xlsx checks need the reader's unzip; without it the test skips only after the PDF
    // checks have run.
    if (!xlsxReaderAvailable())
        GTEST_SKIP() << "unzip is not installed";
    QString error;
    const QString ledgerFile = dir.filePath("wl.xlsx");
    ASSERT_TRUE(XlsxWriter::write(ledger.exportTable(november), ledgerFile, &error)) << error.toStdString();
    const XlsxContents wl = readXlsx(ledgerFile);
    ASSERT_TRUE(wl.ok) << wl.error.toStdString();
    // Rows 1 to 4 hold the heading, row 5 the column titles and row 6 the brought-forward row, so
    // November's entries are rows 7 to 9.
    EXPECT_EQ(wl.text("A1"), "顺发五金交电");
    EXPECT_EQ(wl.text("G5"), "结余");
    EXPECT_EQ(wl.text("C6"), "上期结余");
    EXPECT_EQ(wl.number("G6"), 200);
    EXPECT_EQ(wl.text("B8"), "TH0001");
    EXPECT_EQ(wl.number("E8"), 50);
    // The balance is written as a number cell, minus sign included, not as text.
    EXPECT_TRUE(wl.isNumber("G9"));
    EXPECT_EQ(wl.number("G9"), -150);
    EXPECT_EQ(wl.text("A15"), "期末结余：-150.00 元");

    const QString owingFile = dir.filePath("yf.xlsx");
    ASSERT_TRUE(XlsxWriter::write(payables.exportTable(owing), owingFile, &error)) << error.toStdString();
    const XlsxContents yf = readXlsx(owingFile);
    ASSERT_TRUE(yf.ok) << yf.error.toStdString();
    EXPECT_EQ(yf.text("F5"), "90天以上");
    EXPECT_EQ(yf.text("A6"), "乙公司");
    EXPECT_EQ(yf.number("D6"), 999);
    EXPECT_EQ(yf.text("A9"), "合计");
    EXPECT_EQ(yf.number("B9"), 1149);
}

} // namespace
