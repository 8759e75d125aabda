// The stock card and the drift check on PostgreSQL, when TANDREL_TEST_PG names a server.
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "inventory/StockCard.h"

#include "PgTestFolder.h"

#include <gtest/gtest.h>

TEST(StockCardOnPostgreSql, TheCardAndTheDriftCheckRunOnAServerDatabase)
{
    // Uses a named database on the server, and the macro decides whether the test goes on.
    PgTestFolder server(QStringLiteral("stockcard"));
    NEED_PG_DATABASE(server);
    Database db;
    QString msg;
    ASSERT_TRUE(server.open(db, &msg)) << msg.toStdString();

    // The screw starts at 0 and gets journal movements, while the nut's stock of 3 gets none.
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES "
            "('01020001', '螺丝 M6', '个', 0, 0.5, 0), ('01020002', '螺母', '个', 3, 1, 3)")
        .finish();
    const qint64 screw = StockJournal::productIdByCode(db, "01020001");
    // Each move changes stock, records a Purchase of the same signed amount, then redates that
    // newest movement to the given day.
    const struct { const char* change; const char* day; } moves[] = {{"10.5", "2025-01-05"}, {"-0.25", "2025-02-10"}};
    for (const auto& m : moves) {
        db.exec("UPDATE pinming SET shuliang = shuliang + CAST(? AS NUMERIC) WHERE id = ?", {m.change, screw}).finish();
        StockJournal::record(db, {screw, StockJournal::Kind::Purchase, "JH0001",
                                  Decimal::parse(QString::fromLatin1(m.change)).value(), "admin", {}});
        // The newest movement is found by max(id), so this must follow its record call directly.
        db.exec("UPDATE kucunmingxi SET shijian = ? WHERE id = (SELECT max(id) FROM kucunmingxi)",
                {QString::fromLatin1(m.day) + " 09:00:00"})
            .finish();
    }

    // February only: the 10.5 of January 5 arrives as the brought-forward line, then 0.25 goes out
    // and leaves 10.25, equal to the stock.
    const StockCard::Read r = StockCard(db).read(screw, QDate(2025, 2, 1), QDate(2025, 2, 28));
    ASSERT_TRUE(r.outcome.done) << r.outcome.notice.text.toStdString();
    ASSERT_EQ(r.card.lines.size(), 2);
    EXPECT_EQ(r.card.lines[0].kind, "上期结存");
    EXPECT_EQ(r.card.lines[0].balance.toString(), "10.5");
    EXPECT_EQ(r.card.lines[1].out.toString(), "0.25");
    EXPECT_EQ(r.card.lines[1].balance.toString(), "10.25");
    EXPECT_TRUE(r.card.balanceMeetsStock());

    // The nut's 3 were never recorded.
    const QList<StockCard::Drift> drift = StockCard(db).drift();
    // Only the nut drifts, and its difference is stock minus journal balance, 3 − 0 = 3.
    ASSERT_EQ(drift.size(), 1);
    EXPECT_EQ(drift[0].code, "01020002");
    EXPECT_EQ(drift[0].difference().toString(), "3");
}
