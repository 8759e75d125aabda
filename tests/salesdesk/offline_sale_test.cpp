// A till on the run's own PostgreSQL (TANDREL_TEST_PG) sells from its copy while the server
// is away, and the sales reach the server once, as they would have online.
#include "DeskLines.h"
#include "PgTestFolder.h"

#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "receivables/CustomerLedger.h"
#include "salesdesk/OfflineJournal.h"
#include "salesdesk/OfflineTill.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct OfflineSaleTest : ::testing::Test
{
    // A database of each test's own: the tests run side by side.
    PgTestFolder server{QStringLiteral("offlinesale_")
                        + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower()};
    Database db;
    Session session;
    std::unique_ptr<OfflineTill> till;

    void SetUp() override
    {
        NEED_PG_DATABASE(server);
        QString msg;
        ASSERT_TRUE(server.open(db, &msg)) << msg.toStdString();
        session.CurrentUser = "admin";
        session.AdminKey = session.CurrentUserKey = "admin88key";
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, tiaoma) "
                "VALUES ('01010001', '扳手', '个', 10, 8, 80, 12.5, '6901234567892')")
            .finish();
        till = std::make_unique<OfflineTill>(db, session, server.path());
        till->start();
        ASSERT_TRUE(till->fillNow(&msg)) << msg.toStdString();
    }

    // A sale of `quantity` 扳手 to 张三 receiving `received`; its number.
    QString sell(const QString& quantity, const QString& received, const QString& identity = {})
    {
        SalesDraft draft(db, session);
        const auto added = draft.addLine(deskLine("扳手", quantity, "12.5"));
        EXPECT_FALSE(added.refusal) << added.refusal->text.toStdString();
        SalesCommit::Input in = paidInFull(draft);
        in.received = received;
        in.identity = identity;
        const auto r = SalesCommit(db, session).commit(in);
        EXPECT_FALSE(r.refusal) << r.refusal->text.toStdString();
        return r.number;
    }

    QString serverValue(const QString& sql, const QVariantList& params = {})
    {
        return db.scalar(sql, params).toString();
    }
};

TEST_F(OfflineSaleTest, SalesKeptOfflineReachTheServerOnceWithTheirNumbersStockAndDebt)
{
    QString error;
    ASSERT_TRUE(till->goOffline({}, &error)) << error.toStdString();
    ASSERT_TRUE(db.onLocalCopy());
    const QString first = sell("2", "25");
    const QString second = sell("3", "10"); // 27.50 of it on credit
    const QString till = this->till->tillNumber();
    EXPECT_EQ(first, "L" + till + "-000001");
    EXPECT_EQ(second, "L" + till + "-000002");
    EXPECT_EQ(this->till->unsent(), 2);
    // The copy answers for the till's own offline sales: the slip is printed from there.
    EXPECT_EQ(db.scalar("SELECT yingshou FROM xianjin WHERE bianhao = ?", {second}).toString().toDouble(), 37.5);

    // Anything but a sale is refused whole on the copy.
    const auto repaid = CustomerLedger(db, session).repay({"张三", "还款", "5", "admin", "2026-12-13"});
    ASSERT_TRUE(repaid.refusal);
    EXPECT_TRUE(repaid.refusal->text.contains(Database::localCopyRefusal())) << repaid.refusal->text.toStdString();

    ASSERT_TRUE(this->till->comeBack());
    ASSERT_FALSE(db.onLocalCopy());
    while (this->till->sendOne()) {
    }
    EXPECT_EQ(this->till->unsent(), 0);
    EXPECT_EQ(this->till->refused(), 0);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM xianjin WHERE bianhao IN (?, ?)", {first, second}), "2");
    EXPECT_EQ(serverValue("SELECT SUM(shuliang) FROM songhuodan WHERE bianhao IN (?, ?)", {first, second}).toDouble(), 5);
    EXPECT_EQ(serverValue("SELECT shuliang FROM pinming WHERE bianma = '01010001'").toDouble(), 5);
    EXPECT_EQ(serverValue("SELECT jine FROM pinming WHERE bianma = '01010001'").toDouble(), 40);
    EXPECT_EQ(serverValue("SELECT SUM(qiankuan) FROM xianjin WHERE kehu = '张三'").toDouble(), 27.5);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM danjubiaoshi WHERE lixian = 1"), "2");

    // Sent again (as after a cut connection that lost the answer to its commit): stored once.
    {
        Database journal;
        ConnectionSettings file;
        file.database = OfflineTill::copyPath(server.path());
        ASSERT_TRUE(journal.open(file, &error)) << error.toStdString();
        journal.exec("UPDATE lixianxiaoshou SET zhuangtai = 0").finish();
    }
    EXPECT_EQ(this->till->unsent(), 2);
    while (this->till->sendOne()) {
    }
    EXPECT_EQ(this->till->unsent(), 0);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM xianjin WHERE bianhao IN (?, ?)", {first, second}), "2");
    EXPECT_EQ(serverValue("SELECT shuliang FROM pinming WHERE bianma = '01010001'").toDouble(), 5);
}

TEST_F(OfflineSaleTest, ASaleTriedOnlineThenOfflineUnderOneIdentityIsStoredOnce)
{
    // Stored online, but the answer never reached the desk: the operator sells it again offline.
    const QString online = sell("1", "12.5", "sale-identity-1");
    QString error;
    ASSERT_TRUE(till->goOffline({}, &error)) << error.toStdString();
    const QString offline = sell("1", "12.5", "sale-identity-1");
    EXPECT_TRUE(offline.contains(QRegularExpression("^L\\d+-\\d{6}$"))) << offline.toStdString();
    ASSERT_TRUE(till->comeBack());
    while (till->sendOne()) {
    }
    EXPECT_EQ(till->unsent(), 0);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM xianjin WHERE kehu = '张三'"), "1");
    EXPECT_EQ(serverValue("SELECT shuliang FROM pinming WHERE bianma = '01010001'").toDouble(), 9);
    EXPECT_EQ(serverValue("SELECT bianhao FROM danjubiaoshi WHERE biaoshi = 'sale-identity-1'"), online);
}

// A till started while its server does not answer opens on its copy (the copy filled on an
// earlier run), sells, and sends the sale once the server is reached.
TEST_F(OfflineSaleTest, ATillStartedOnItsCopySellsAndSendsLater)
{
    till.reset();
    DataFolder folder(server.path());
    Database started;
    QString message;
    ASSERT_TRUE(folder.openTillCopy(started, &message)) << message.toStdString();
    ASSERT_TRUE(started.onLocalCopy());
    OfflineTill offline(started, session, server.path());
    offline.start();
    EXPECT_EQ(offline.state(), OfflineTill::State::Offline);

    SalesDraft draft(started, session);
    ASSERT_FALSE(draft.addLine(deskLine("扳手", "4", "12.5")).refusal);
    const auto sold = SalesCommit(started, session).commit(paidInFull(draft));
    ASSERT_FALSE(sold.refusal) << sold.refusal->text.toStdString();
    EXPECT_TRUE(sold.number.startsWith("L")) << sold.number.toStdString();
    EXPECT_EQ(serverValue("SELECT shuliang FROM pinming WHERE bianma = '01010001'").toDouble(), 10);

    ASSERT_TRUE(offline.comeBack());
    while (offline.sendOne()) {
    }
    EXPECT_EQ(offline.unsent(), 0);
    EXPECT_EQ(serverValue("SELECT shuliang FROM pinming WHERE bianma = '01010001'").toDouble(), 6);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM xianjin WHERE bianhao = ?", {sold.number}), "1");
}

// Without a copy filled from the server there is nothing to sell from.
TEST(OfflineStart, AFolderWithoutACopyDoesNotOpenOffline)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    Database db;
    QString message;
    EXPECT_FALSE(folder.openTillCopy(db, &message));
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
