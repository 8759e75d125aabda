/*
 * Exercises the customer ledger, the debtor list and the receipt queries by payee, on a fixture
 * shop filled through the sale helper of ReceivablesTest. LedgerTest seeds seven money rows, and
 * its repay and debtOf helpers go through CustomerLedger. Its tests check refusal messages,
 * document numbering, the qiankuan table kept in step with xianjin, and rebuilds beside a second
 * connection. ReceiptTest seeds rows for two payees and checks day, month and year totals, the
 * offered periods, printing and the xlsx export read back cell by cell.
 */
#include "ReceivablesFixture.h"
#include "XlsxReader.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "datastore/ScratchTables.h"
#include "receivables/CustomerLedger.h"
#include "receivables/Debtors.h"
#include "receivables/ReceiptQuery.h"
#include "reports/ui/ExportSaver.h"

#include <QSqlQuery>

namespace {

// 张三 owes 100.00 over two documents, 李四 has paid everything, 王五 owes 10.00,
// O'Brien (a quote in the name) owes 8.00, 赵六 returned more than he bought.
class LedgerTest : public ReceivablesTest
{
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        sale("000001", "张三", "60", "0", "2026-12-01");
        sale("000002", "李四", "30", "30", "2026-12-01");
        sale("000003", "张三", "50", "10", "2026-12-02");
        sale("000004", "王五", "10", "0", "2026-12-02");
        sale("000005", "O'Brien", "8", "0", "2026-12-03");
        sale("000006", "赵六", "20", "20", "2026-12-03");
        // The last row is a 退货 of -35. Together with 赵六's settled 20 it leaves him 35 in credit.
        sale("000007", "赵六", "-35", "0", "2026-12-04", "admin", "退货");
    }

    // Every repayment is booked by admin on 2026-12-13. summary defaults to 客户还款 and can be
    // emptied to test the blank check.
    CustomerLedger::Repayment repay(const QString& customer, const QString& amount,
                                    const QString& summary = QStringLiteral("客户还款")) const
    {
        return CustomerLedger(shop.db, shop.session).repay({customer, summary, amount, "admin", "2026-12-13"});
    }

    // The debt as formatted money, taken from the totals of a ledger search.
    QString debtOf(const QString& customer) const
    {
        return formatMoney(CustomerLedger(shop.db, shop.session).search(customer).totals.debt());
    }
};

TEST_F(LedgerTest, TheLedgerListsUnsettledRowsWithTheirTotals)
{
    const auto ledger = CustomerLedger(shop.db, shop.session).search("张三");
    ASSERT_TRUE(ledger.found);
    // 110 is 60 + 50 over 张三's two documents, against 10 received.
    EXPECT_EQ(formatMoney(ledger.totals.receivable), "110.00");
    EXPECT_EQ(formatMoney(ledger.totals.received), "10.00");
    EXPECT_EQ(formatMoney(ledger.totals.debt()), "100.00");
    EXPECT_FALSE(CustomerLedger(shop.db, shop.session).search("李四").found) << "settled rows are not listed";
    // A 200-character name finds nothing rather than failing.
    EXPECT_FALSE(CustomerLedger(shop.db, shop.session).search(QString(200, QChar(u'客'))).found);
    EXPECT_EQ(debtOf("O'Brien"), "8.00");
}

TEST_F(LedgerTest, PartOfANameFindsTheCustomer)
{
    sale("000008", "张小明", "5", "0", "2026-12-05");
    const struct
    {
        const char* typed;
        const char* customer;   // empty: several to choose from
        const char* candidates; // joined by "|"
    } cases[] = {
        {"张三", "张三", ""},           // the name itself
        {"Bri", "O'Brien", ""},         // the one customer containing it
        {"李四", "李四", ""},           // settled, but the very name: "没有欠款记录！" follows
        {"李", "李", ""},               // only settled rows: nobody to offer
        {"%", "%", ""},                 // a LIKE sign matches itself
        {"张", "", "张三|张小明"},
    };
    const CustomerLedger ledger(shop.db, shop.session);
    for (const auto& c : cases) {
        // findCustomer gives either the customer to use or, when several debtors contain the text,
        // the candidates to choose from.
        const auto m = ledger.findCustomer(QString::fromUtf8(c.typed));
        EXPECT_EQ(m.customer, QString::fromUtf8(c.customer)) << c.typed;
        EXPECT_EQ(m.candidates.join('|'), QString::fromUtf8(c.candidates)) << c.typed;
    }
}

TEST_F(LedgerTest, RepaymentsAreCheckedAgainstTheStoredDebtOfThePanelCustomer)
{
    const struct
    {
        const char* customer;
        const char* amount;
        const char* message; // empty: accepted
    } cases[] = {
        {"张三", "-5", "还款金额不能小于或等于 0 ！"},
        {"张三", "0", "还款金额不能小于或等于 0 ！"},
        {"张三", "100.01", "金额不能大于欠款!"},
        // 张三's 100.00 may be on screen; the panel names 王五, who owes 10.00.
        {"王五", "50", "金额不能大于欠款!"},
        {"李四", "5", "客户没有欠款!"},
        {"赵六", "5", "客户没有欠款!"},
        {"没有这个人", "5", "客户没有欠款!"},
        {"张三", "abc", "不能输入字符，只能输入数字。"},
        {"张三", "1,000", "不能输入字符，只能输入数字。"},
        {"张三", "NaN", "不能输入字符，只能输入数字。"},
        {"张三", "99999999999999999999", "数字太大，请重新输入。"},
        {"张三", "1.2.3", "数字格式不对，请重新输入。"},
        // Paid to the cent: 0.001 would leave a debt of 99.999 that shows as 100.00.
        {"张三", "0.001", "金额只能精确到分（最多两位小数），请重新输入。"},
        {"张三", "99.995", "金额只能精确到分（最多两位小数），请重新输入。"},
        {"张三", "", "客户名称、摘要、金额、收款人 不能空白!"},
        {"", "5", "客户名称、摘要、金额、收款人 不能空白!"},
    };
    // Counts taken before the loop show afterwards that no refusal wrote a row or used up a
    // number.
    const qint64 rows = count("SELECT COUNT(*) FROM xianjin");
    const qint64 numbers = count("SELECT COUNT(*) FROM bianhao");
    for (const auto& c : cases) {
        const auto r = repay(QString::fromUtf8(c.customer), QString::fromUtf8(c.amount));
        ASSERT_TRUE(r.refusal) << c.customer << " " << c.amount;
        EXPECT_EQ(r.refusal->text, QString::fromUtf8(c.message)) << c.customer << " " << c.amount;
    }
    // An empty summary is refused under the title 提示.
    EXPECT_EQ(repay("张三", "5", "").refusal->title, "提示");
    EXPECT_EQ(count("SELECT COUNT(*) FROM xianjin"), rows) << "a refusal writes nothing";
    EXPECT_EQ(count("SELECT COUNT(*) FROM bianhao"), numbers);
}

TEST_F(LedgerTest, TheWholeDebtIsRepaidUnderTheNextNumber)
{
    // The fixture takes numbers 000001 to 000007, so the repayment gets 000008 and offers 000009
    // next.
    const auto r = repay("张三", "100");
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.number, "000008") << "repayments share the sales documents' numbers";
    EXPECT_EQ(r.nextNumber, "000009");
    EXPECT_TRUE(shop.db.exists("SELECT 1 FROM bianhao WHERE bianhao = '000008'"));
    QSqlQuery q = shop.db.exec("SELECT kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian FROM xianjin "
                               "WHERE bianhao = '000008'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "张三");
    EXPECT_EQ(q.value(1).toString(), "客户还款");
    EXPECT_TRUE(q.value(2).isNull()) << "a repayment has no receivable";
    // Received is the amount and qiankuan is its negative, so the 100 cancels the debt in the
    // sums.
    EXPECT_EQ(Decimal::fromVariant(q.value(3)).toString(), "100");
    EXPECT_EQ(Decimal::fromVariant(q.value(4)).toString(), "-100");
    EXPECT_EQ(q.value(6).toString(), "2026-12-13");

    // The repayment row stays in the ledger and the rows balance to no debt.
    const auto ledger = CustomerLedger(shop.db, shop.session).search("张三");
    ASSERT_TRUE(ledger.found);
    EXPECT_EQ(formatMoney(ledger.totals.debt()), "0.00");
    EXPECT_EQ(repay("张三", "1").refusal->text, "客户没有欠款!");
}

TEST_F(LedgerTest, TheDebtIsReadAgainAtTheCommitAndNumbersStayUnique)
{
    EXPECT_EQ(debtOf("张三"), "100.00"); // what the screen shows
    // Another terminal takes 60.00 and a number out of turn in the meantime.
    shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000009')").finish();
    // 60 is accepted while 000009 is already taken. The 50 after it exceeds the 40 left and is
    // refused.
    ASSERT_FALSE(repay("张三", "60").refusal);
    EXPECT_EQ(repay("张三", "50").refusal->text, "金额不能大于欠款!");
    const auto r = repay("张三", "40");
    ASSERT_FALSE(r.refusal);
    // The 40 skips the 000009 taken out of turn, and no number appears twice in bianhao.
    EXPECT_NE(r.number, "000009");
    EXPECT_EQ(count("SELECT COUNT(*) - COUNT(DISTINCT bianhao) FROM bianhao"), 0);
    EXPECT_EQ(debtOf("张三"), "0.00");
    // The quote in O'Brien must not break the repayment's statements.
    ASSERT_FALSE(repay("O'Brien", "8").refusal);
}

TEST_F(LedgerTest, StatementRunsOverPagesWithTheTotalOnTheLast)
{
    // Sixty 10.00 sales for 孙七, numbered 100000 to 100059, with the day cycling from 1 to 28. The
    // statement runs to two pages and 600.00 in total.
    for (int i = 0; i < 60; ++i)
        sale(QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')), "孙七", "10", "0",
             QStringLiteral("2026-11-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
    const ListSheet sheet = CustomerLedger(shop.db, shop.session).statement("孙七");
    ASSERT_EQ(sheet.rows.size(), 60);
    RecordingCanvas canvas;
    ASSERT_EQ(ListPrint::pageCount(sheet), 2);
    // Printing gives one job per page. Headings and the customer note repeat on each page, and the
    // total appears only on the last.
    ASSERT_TRUE(printCopies(canvas, 2, ListPrint::pagesLayout(sheet)));
    const QList<PrintJob> jobs = canvas.jobs();
    ASSERT_EQ(jobs.size(), 2);
    for (const PrintJob& page : jobs) {
        EXPECT_TRUE(page.findText("单据编号")) << "headings on every page";
        EXPECT_TRUE(page.findText("顺发五金交电"));
        EXPECT_TRUE(page.findText("客户名称： 孙七"));
    }
    const QString total = "应收款合计：600.00 元  实收款：0.00 元  仍欠款：600.00 元";
    EXPECT_FALSE(jobs[0].findText(total));
    EXPECT_TRUE(jobs[1].findText(total));
    EXPECT_TRUE(jobs[1].findText("第 2 页 共 2 页"));
}

TEST_F(LedgerTest, DebtorListLeavesCreditOutOfTheGridButNotOffThePrint)
{
    const Debtors debtors(shop.db, shop.session);
    const Debtors::Listing listing = debtors.load();
    // 100 + 10 + 8 owed, 35 in credit.
    EXPECT_EQ(Debtors::grandTotalCaption(listing.grandTotal), "欠款合计：83.00元");
    QSqlQuery grid = shop.db.exec(listing.grid.sql, listing.grid.params);
    QStringList listed;
    while (grid.next())
        listed << grid.value(0).toString();
    // The grid lists only debts, 100 then 10 then 8. 赵六's credit is left out.
    EXPECT_EQ(listed, QStringList({"张三", "王五", "O'Brien"}));

    const ListSheet sheet = debtors.printSheet();
    QStringList printed;
    for (const QStringList& row : sheet.rows)
        printed << row.value(0) + " " + row.value(3);
    // The print keeps 赵六's -35 so that its rows add up to the 83.00 total.
    EXPECT_EQ(printed, QStringList({"张三 100.00", "王五 10.00", "O'Brien 8.00", "赵六 -35.00"}));
    EXPECT_EQ(sheet.totalLine, "欠款合计：83.00 元");
    EXPECT_EQ(sheet.title, "客 户 欠 款 清 单");

    // Rebuilding again neither loses nor doubles a debtor.
    debtors.rebuild();
    debtors.rebuild();
    // qiankuan holds all five customers, including 李四 at zero.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qiankuan"), 5);
    QSqlQuery owing = shop.db.exec(Debtors::owingNames().sql);
    ASSERT_TRUE(owing.next());
    EXPECT_EQ(owing.value(0).toString(), "张三") << "largest debt first";
}

TEST_F(LedgerTest, TheDebtTableFollowsEveryWriteToTheMoneyMovements)
{
    // Lists each qiankuan row that has a receivable or a received amount, as text, so two
    // snapshots can be compared.
    const auto snapshot = [&] {
        QStringList rows;
        QSqlQuery q = shop.db.exec("SELECT \"客户\", \"应收款\", \"已收款\", \"欠款\" FROM qiankuan "
                                   "WHERE \"应收款\" <> 0 OR \"已收款\" <> 0 ORDER BY \"客户\"");
        while (q.next())
            rows << QStringList({q.value(0).toString(), formatMoney(Decimal::fromVariant(q.value(1))),
                                 formatMoney(Decimal::fromVariant(q.value(2))),
                                 formatMoney(Decimal::fromVariant(q.value(3)))})
                        .join(' ');
        return rows;
    };
    // Worked for 张三: received is 10, plus the 25 now written on 000001, plus the repayments of 0.1
    // and 0.2, which makes 35.30. Against 110.00 that leaves 74.70.
    ASSERT_FALSE(repay("张三", "0.1").refusal);
    ASSERT_FALSE(repay("张三", "0.2").refusal);
    // Moving 000004 to 钱八 and deleting O'Brien's 000005 must move and drop their debts as well.
    shop.db.exec("UPDATE xianjin SET kehu = '钱八' WHERE bianhao = '000004'").finish();
    shop.db.exec("UPDATE xianjin SET yishou = 25 WHERE bianhao = '000001'").finish();
    shop.db.exec("DELETE FROM xianjin WHERE bianhao = '000005'").finish();
    sale("000010", "新客户", "12.34", "0");
    const QStringList followed = snapshot();
    EXPECT_TRUE(followed.contains("张三 110.00 35.30 74.70")) << followed.join(" | ").toStdString();
    EXPECT_TRUE(followed.contains("钱八 10.00 0.00 10.00"));
    // A full rebuild must reproduce row for row what was kept during the writes.
    Debtors(shop.db, shop.session).rebuild();
    EXPECT_EQ(snapshot(), followed);
    EXPECT_EQ(debtOf("张三"), "74.70");
}

TEST_F(LedgerTest, ARebuildIsNeverSeenHalfDone)
{
    // A second program on the same shop reads while this one rebuilds.
    Database other;
    ConnectionSettings settings;
    QString error;
    ASSERT_TRUE(shop.folder->readSettings(&settings, &error)) << error.toStdString();
    ASSERT_TRUE(other.open(settings, &error)) << error.toStdString();
    // The other connection gives up after 50 ms instead of waiting out this test's write
    // transaction.
    other.exec("PRAGMA busy_timeout = 50").finish();
    {
        WriteTransaction tx(shop.db);
        Debtors::rebuildIn(shop.db);
        shop.db.exec("DELETE FROM qiankuan WHERE \"客户\" = '张三'").finish(); // still inside
        // The other connection still sees the five committed rows, not the work still in progress.
        EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM qiankuan").toInt(), 5);
        // The open write transaction holds the database, so a second rebuild fails with DbError
        // instead of running alongside it.
        EXPECT_THROW(Debtors(other, shop.session).rebuild(), DbError) << "a second rebuild waits its turn";
    } // rolled back
    EXPECT_EQ(count("SELECT COUNT(*) FROM qiankuan"), 5);
}

TEST_F(LedgerTest, ExportsReadBack)
{
    // The test needs a reader to open the written xlsx files.
    ASSERT_TRUE(xlsxReaderAvailable());
    const QString path = shop.dir.filePath("ledger.xlsx");
    QString error;
    ASSERT_TRUE(XlsxWriter::write(CustomerLedger(shop.db, shop.session).exportTable("张三"), path, &error));
    XlsxContents c = readXlsx(path);
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    EXPECT_EQ(c.text("A1"), "顺发五金交电");
    // Row 5 holds the headings and rows 6 and 7 hold 张三's two documents. G7 is the 50 - 10 = 40
    // still owed on 000003.
    EXPECT_EQ(c.text("C3"), "");
    EXPECT_EQ(c.text("G5"), "欠款小计");
    EXPECT_EQ(c.text("A6"), "000001");
    EXPECT_EQ(c.number("G7"), 40);
    // The three totals, one under the other.
    EXPECT_EQ(c.text("A9"), "应收款合计：110.00 元");
    EXPECT_EQ(c.text("A10"), "已收款合计：10.00 元");
    EXPECT_EQ(c.text("A11"), "欠款合计：100.00 元");
    // The totals sit in column A alone.
    EXPECT_EQ(c.text("B9") + c.text("C9"), "");

    Debtors debtors(shop.db, shop.session);
    debtors.load();
    ASSERT_TRUE(XlsxWriter::write(debtors.exportTable(), path, &error));
    c = readXlsx(path);
    // The debtor export has its headings in row 5, so the three debtors fill rows 6 to 8 and the
    // total comes after them.
    EXPECT_EQ(c.text("A5") + c.text("D5"), "客户欠款");
    EXPECT_EQ(c.text("A8"), "O'Brien");
    EXPECT_EQ(c.text("A9"), "") << "the customer in credit is not exported";
    EXPECT_EQ(c.text("A10"), "欠款合计：83.00元");
}

// Receipts by payee: 王会计 took two documents in December and a repayment in January.
class ReceiptTest : public ReceivablesTest
{
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // 王会计 sells 60 with 20 received and 30 fully paid, admin's 40 is fully paid, and the
        // January repayment of 15 has no receivable.
        sale("000001", "张三", "60", "20", "2025-12-01", "王会计");
        sale("000002", "李四", "30", "30", "2025-12-09", "王会计");
        sale("000003", "张三", "40", "40", "2025-12-09", "admin");
        shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yishou, qiankuan, shoukuanren, shijian) "
                     "VALUES ('000004', '张三', '客户还款', 15, -15, '王会计', '2026-01-05')")
            .finish();
        // Only 王会计's two documents get sales lines.
        shop.db.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, jine, shijian) VALUES "
                     "('000001', '张三', '笔', 60, '2025-12-01'), ('000002', '李四', '纸', 30, '2025-12-09')")
            .finish();
    }
};

TEST_F(ReceiptTest, ByDayMonthAndYear)
{
    const struct
    {
        int type;
        const char* payee;
        const char* period;
        const char* totals; // receivable/received/debt; empty: not found
    } cases[] = {
        {51, "王会计", "2025-12-09", "30.00/30.00/0.00"},
        {52, "王会计", "2025-12", "90.00/50.00/40.00"},
        {53, "王会计", "2025", "90.00/50.00/40.00"},
        {53, "王会计", "2026", "0.00/15.00/-15.00"}, // a repayment raises only the received total
        {52, "admin", "2025-12", "40.00/40.00/0.00"},
        {52, "王会计", "2025-1", ""},
        {51, "王'会计", "2025-12-09", ""},
        {52, "", "", ""},
    };
    const ReceiptQuery query(shop.db, shop.session);
    for (const auto& c : cases) {
        // Worked: for 王会计 in the month 2025-12, receivable is 60 + 30 = 90, received is 20 + 30 =
        // 50 and debt is 40. A period that matches no date or a quoted name finds nothing.
        const auto out = query.run(c.type, QString::fromUtf8(c.payee), QString::fromUtf8(c.period));
        const QString totals = out.found ? formatMoney(out.totals.receivable) + "/" + formatMoney(out.totals.received)
                                               + "/" + formatMoney(out.totals.debt())
                                         : QString();
        EXPECT_EQ(totals, QString::fromUtf8(c.totals)) << c.type << " " << c.payee << " " << c.period;
        // The grid statement must run even when nothing was found.
        EXPECT_NO_THROW(shop.db.exec(out.grid.sql, out.grid.params));
    }
    // Months are offered from the sales lines: January (a repayment only) is missing.
    QSqlQuery months = shop.db.exec(ReceiptQuery::periodList(52).sql);
    QStringList listed;
    while (months.next())
        listed << months.value(0).toString();
    EXPECT_EQ(listed, QStringList({"2025-12"}));
    // Types 51, 52 and 53 read a day, a month and a year, as their labels, titles and period lists
    // show.
    EXPECT_EQ(ReceiptQuery::periodLabel(52), "选择月份期：");
    EXPECT_EQ(ReceiptQuery::title(51), "收款人按日查询");
}

TEST_F(ReceiptTest, PrintAndExport)
{
    const ReceiptQuery query(shop.db, shop.session);
    // Printing the month gives 王会计's two documents with the same totals as the query.
    const ListSheet sheet = query.printSheet(52, "王会计", "2025-12");
    EXPECT_EQ(sheet.title, "收款人查询表");
    EXPECT_EQ(sheet.noteLeft, "收款人：王会计");
    EXPECT_EQ(sheet.noteRight, "时  间：2025-12");
    EXPECT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.totalLine, "应收款：90.00 元  已收款：50.00 元  欠款：40.00 元");

    // How each was paid: the grid and the export say it.
    shop.db.exec("UPDATE xianjin SET weixin = 30 WHERE bianhao = '000002'").finish();
    const ReceiptQuery::Outcome shown = query.run(52, "王会计", "2025-12");
    QSqlQuery grid = shop.db.exec(shown.grid.sql, shown.grid.params);
    QStringList ways;
    while (grid.next())
        ways << grid.value(9).toString();
    EXPECT_EQ(ways, QStringList({"现金", "微信"}));

    const QString path = shop.dir.filePath("receipts.xlsx");
    QString error;
    // The export adds 优惠 and 付款方式 columns. Rows 6 and 7 follow the grid order, and the totals
    // start at row 9.
    ASSERT_TRUE(XlsxWriter::write(query.exportTable(52, "王会计", "2025-12"), path, &error));
    const XlsxContents c = readXlsx(path);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.text("A5"), "送货单编号");
    EXPECT_EQ(c.text("I5"), "优惠");
    EXPECT_EQ(c.text("J5"), "付款方式");
    EXPECT_EQ(c.text("J6"), "现金");
    EXPECT_EQ(c.text("J7"), "微信");
    EXPECT_EQ(c.text("B7"), "李四");
    EXPECT_EQ(c.text("A9"), "应收款合计：90.00 元");
    EXPECT_EQ(c.text("A10"), "已收款合计：50.00 元");
    EXPECT_EQ(c.text("B9"), "");
}

} // namespace
