// The receivables and sales queries on PostgreSQL, when TANDREL_TEST_PG names a server,
// e.g. TANDREL_TEST_PG="host=127.0.0.1 port=5432 dbname=postgres user=shoptest password=pw".
// Each test makes a database of its own beside the named one (the role needs CREATEDB).
#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "receivables/CustomerLedger.h"
#include "receivables/DayClose.h"
#include "receivables/Debtors.h"
#include "receivables/ReceiptQuery.h"
#include "reports/SalesQuery.h"

#include "PgTestFolder.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a ListQuery with its bound parameters and returns the first column of every row as text.
QStringList listOf(const Database& db, const ListQuery& list)
{
    QSqlQuery q = db.exec(list.sql, list.params);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

TEST(ReceivablesOnPostgreSql, TheSameStatementsRunOnAServerDatabase)
{
    PgTestFolder server(QStringLiteral("receivables"));
    NEED_PG_DATABASE(server);
    DataFolder folder(server.path());
    QString msg;
    ASSERT_EQ(folder.prepare(&msg), DataFolder::Prepared::Existing);
    Database db;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    Session session;
    session.CurrentUser = "admin";

    // The quote in O'Neil makes every statement below handle quoted names. The sale leaves 80
    // owed, and 李四's return is a credit of 30.
    db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, y1) VALUES "
            "('000001', 'O''Neil', '发货', 100, 20, 80, 'admin', '2025-12-01', 0), "
            "('000002', '李四', '退货', -30, 0, -30, 'admin', '2025-12-02', 0)")
        .finish();
    // Both numbers are already taken in bianhao, so the next repayment gets 000003.
    db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001'), ('000002')").finish();
    db.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, shuliang, danjia, jine, shijian, fahuoren) VALUES "
            "('000001', 'O''Neil', '扳手', 4, 25, 100, '2025-12-01', 'admin')")
        .finish();

    const CustomerLedger ledger(db, session);
    // 90 exceeds the 80 owed and is refused. 30.5 is accepted, leaving 80 - 30.5 = 49.50.
    EXPECT_EQ(ledger.repay({"O'Neil", "客户还款", "90", "admin", "2025-12-03"}).refusal->text, "金额不能大于欠款!");
    const auto r = ledger.repay({"O'Neil", "客户还款", "30.5", "admin", "2025-12-03"});
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.number, "000003");
    EXPECT_EQ(formatMoney(ledger.search("O'Neil").totals.debt()), "49.50");

    const Debtors debtors(db, session);
    // The debtor total nets 李四's credit: 49.50 - 30 = 19.50. A rebuild gives the same figure.
    EXPECT_EQ(formatMoney(debtors.load().grandTotal), "19.50") << "kept by the trigger";
    debtors.rebuild();
    EXPECT_EQ(formatMoney(debtors.load().grandTotal), "19.50");
    // The print lists both customers, credit included, while owingNames keeps only those who owe.
    EXPECT_EQ(debtors.printSheet().rows.size(), 2);
    EXPECT_EQ(listOf(db, Debtors::owingNames()), QStringList({"O'Neil"}));

    // For the month, received is the 20 on the sale plus the 30.5 repayment, which is 50.50.
    const auto receipts = ReceiptQuery(db, session).run(52, "admin", "2025-12");
    EXPECT_TRUE(receipts.found);
    EXPECT_EQ(formatMoney(receipts.totals.received), "50.50");
    EXPECT_NO_THROW(db.exec(receipts.grid.sql, receipts.grid.params));
    EXPECT_EQ(listOf(db, ReceiptQuery::periodList(53)), QStringList({"2025"}));

    const SalesQuery sales(db, session);
    // Every sales query type's grid and total must run on PostgreSQL. A refused type has no grid
    // to run.
    for (const SalesQueryType& t : SalesQuery::types()) {
        const auto out = sales.run(t.type, "O'Neil", "2025-12");
        if (out.kind != SalesQuery::Outcome::Kind::Refused) {
            EXPECT_NO_THROW(db.exec(out.grid.sql, out.grid.params)) << t.type;
        }
        EXPECT_NO_THROW(sales.total(t.type, "O'Neil", "2025-12")) << t.type;
    }
    EXPECT_EQ(formatMoney(sales.total(12, "2025-12", {})), "100.00");
    EXPECT_EQ(sales.exportTable(13, "2025", {}, false, {}).rows.size(), 1);
    for (Pick p : {Pick::Day, Pick::Month, Pick::Year, Pick::Product, Pick::Customer, Pick::Shipper, Pick::Number})
        EXPECT_EQ(listOf(db, SalesQuery::pickList(p)).size(), 1);

    // A repayment by card, and the day's close on the server (its table refuses changes).
    const auto byCard = ledger.repay({"O'Neil", "客户还款", "9.5", "admin", "2025-12-03", Payment::allBy(Payment::Card, val(u"9.5"))});
    ASSERT_FALSE(byCard.refusal) << byCard.refusal->text.toStdString();
    const DayClose close(db, session);
    EXPECT_EQ(close.figures("2025-12-03", "admin", {}).repayments, (Payment{val(u"30.5"), {}, {}, val(u"9.5")}));
    // 20 paid to a supplier in cash out of the drawer: the server marks its row with the close.
    db.exec("INSERT INTO fukuan(gonghuo, zhaiyao, bianhao, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka, "
            "jingshouren, riqi, shijian) VALUES ('甲公司', '付款', 'FK01', 0, 20, 20, 0, 0, 0, 'admin', '2025-12-03', "
            "'10:00:00')")
        .finish();
    // Expected cash is float 100 + the 30.5 cash repayment - the 20 paid to the supplier = 110.5,
    // so a count of 110.5 leaves no difference.
    const auto closed = close.close("2025-12-03", "admin", "100", "110.5");
    ASSERT_FALSE(closed.refusal) << closed.refusal->toStdString();
    EXPECT_EQ(closed.close.difference, Decimal());
    EXPECT_EQ(db.scalar("SELECT banciid FROM fukuan").toLongLong(), closed.close.id);
    EXPECT_EQ(close.operatorsOf("2025-12-03"), QStringList({"admin"}));
    EXPECT_EQ(close.closes("2025-12-03").value(0).suppliers, Payment::allCash(val(u"20")));
    // The close marked the repayments, so admin's open figures for the day are empty again.
    EXPECT_EQ(close.figures("2025-12-03", "admin", {}).repayments, Payment{});
    EXPECT_EQ(close.closes("2025-12-03").size(), 1);
    EXPECT_THROW(db.exec("DELETE FROM rijie").finish(), DbError);
}
