// Tills on one server database: hearing each other's changes, and the server going away.
// The server tests run on the cluster TANDREL_TEST_PG names (./test starts one of its own);
// the restart test starts a cluster of its own beside it.
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/ServerLink.h"
#include "datastore/StockJournal.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/StockIn.h"
#include "common/Decimal.h"

#include "DeskLines.h"
#include "OwnCluster.h"
#include "PgTestFolder.h"
#include "TempShop.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

TEST(ServerLink, NoticesTravelAsPlainValues)
{
    const ShopChange products{ShopChange::Products | ShopChange::Stock, {"01010001", "01010002"}};
    const auto back = ServerLink::decode(QString::fromUtf8(ServerLink::encode(products)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kinds, products.kinds);
    EXPECT_EQ(back->productCodes, products.productCodes);

    // Too many codes for one notice: it stands for any product.
    ShopChange many{ShopChange::Stock, {}};
    for (int i = 0; i < 2000; ++i)
        many.productCodes << QString::number(10000000 + i);
    const QByteArray big = ServerLink::encode(many);
    EXPECT_LT(big.size(), 8000);
    EXPECT_TRUE(ServerLink::decode(QString::fromUtf8(big))->productCodes.isEmpty());

    // Whatever else someone sends on the channel is no notice.
    for (const char* junk : {"", "hello", "{\"k\":\"x\"}", "{\"k\":0}", "[1,2]", "{\"c\":[\"1\"]}"})
        EXPECT_FALSE(ServerLink::decode(QString::fromUtf8(junk))) << junk;
    EXPECT_EQ(ServerLink::decode("{\"k\":4294967295}")->kinds, ShopChange::Kinds(ShopChange::Everything));
}

struct Till
{
    QTemporaryDir home;
    DataFolder folder;
    Database db;
    Session session;
    QString error;

    explicit Till(const QString& serverHome) : folder(home.path())
    {
        QFile::copy(serverHome + "/shd.ini", home.filePath("shd.ini"));
        folder.openDatabase(db, &error);
        session.CurrentUser = "admin";
        session.AdminKey = session.CurrentUserKey = "admin88key";
    }
};

TEST(PostgreSql, OtherTillsHearWhatOneCommits)
{
    PgTestFolder server(QStringLiteral("notices"));
    NEED_PG_DATABASE(server);
    Till a(server.path()), b(server.path());
    ASSERT_TRUE(a.error.isEmpty() && b.error.isEmpty()) << a.error.toStdString() << b.error.toStdString();
    QList<ShopChange> heardA, heardB;
    QObject::connect(&a.db.changes(), &ChangeNotifier::changed, [&](const ShopChange& c) { heardA << c; });
    QObject::connect(&b.db.changes(), &ChangeNotifier::changed, [&](const ShopChange& c) { heardB << c; });

    {
        WriteTransaction tx(a.db);
        a.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('01010001', '扳手')").finish();
        tx.changed(ShopChange::Products, {"01010001"});
        // Not committed: nobody hears of it.
    }
    QObject windowOfA;
    {
        const ActionOrigin origin(a.db, &windowOfA);
        WriteTransaction tx(a.db);
        a.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('01010002', '钳子')").finish();
        tx.changed(ShopChange::Products, {"01010002"});
        tx.commit();
    }
    ASSERT_TRUE(waitFor([&] { return !heardB.isEmpty(); }));
    waitFor([] { return false; }, 300); // anything more would come by now
    ASSERT_EQ(heardB.size(), 1);
    EXPECT_EQ(heardB[0].kinds, ShopChange::Kinds(ShopChange::Products));
    EXPECT_EQ(heardB[0].productCodes, QStringList{"01010002"});
    // The till that wrote heard it once, when it committed, not again from the server.
    EXPECT_EQ(heardA.size(), 1);
    EXPECT_EQ(heardA[0].originFor(&windowOfA), ShopChange::Origin::ThisWindow);
    EXPECT_EQ(heardA[0].originFor(nullptr), ShopChange::Origin::OtherWindow);
    EXPECT_EQ(heardB[0].originFor(&windowOfA), ShopChange::Origin::OtherTill);

    // A sale on B: A hears of the number and the stock.
    heardA.clear();
    SalesDraft desk(b.db, b.session);
    ASSERT_FALSE(desk.addLine(deskLine("钳子", "1", "5")).refusal);
    ASSERT_FALSE(SalesCommit(b.db, b.session)
                     .commit({"张三", "admin", "", "2026-12-13", "5.00", "0", "0", "0"})
                     .refusal);
    ASSERT_TRUE(waitFor([&] {
        for (const ShopChange& c : heardA)
            if (c.touches(ShopChange::Documents))
                return true;
        return false;
    }));
}

// The server restarted between two actions: the next action reconnects by itself and works.
// Restarted in the middle of a run of sales: each sale is stored whole or not at all, and a
// sale reported done is stored.
TEST(PostgreSql, TheServerRestartingLosesNothingHalfDoneAndTheTillGoesOn)
{
    OwnCluster cluster;
    SKIP_WITHOUT_PG(cluster);
    PgTestFolder server(QStringLiteral("restart"), cluster.server);
    ASSERT_TRUE(server.ready()) << server.error.toStdString();
    Till till(server.path());
    ASSERT_TRUE(till.error.isEmpty()) << till.error.toStdString();
    till.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                 "VALUES ('01010001', '扳手', '个', 1000, 8, 8000, 12.5)")
        .finish();
    const auto sell = [&](QString* failure) {
        SalesDraft desk(till.db, till.session);
        // A line typed before the server went away is dropped, so every sale holds one line;
        // a cancel that did not go through leaves it, and this sale is not tried.
        Notice notCancelled;
        if (!desk.cancel(&notCancelled)) {
            *failure = notCancelled.text;
            return false;
        }
        const auto added = desk.addLine(deskLine("扳手", "1", "12.5"));
        if (added.refusal) {
            *failure = added.refusal->text;
            return false;
        }
        const auto sold = SalesCommit(till.db, till.session)
                              .commit({"张三", "admin", "", "2026-12-13", "12.50", "0", "0", "0"});
        if (sold.refusal)
            *failure = sold.refusal->text;
        return !sold.refusal;
    };
    QString failure;
    ASSERT_TRUE(sell(&failure)) << failure.toStdString();

    for (const char* mode : {"fast", "immediate"}) {
        ASSERT_TRUE(cluster.restart(mode)) << mode;
        ASSERT_TRUE(sell(&failure)) << mode << ": " << failure.toStdString();
    }

    // In the middle of sales.
    std::atomic<bool> restarted = false;
    std::thread restart([&] {
        QThread::msleep(150);
        restarted = cluster.restart("immediate");
    });
    int reportedDone = 2 + 1;
    int lostTold = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 8000) {
        QString why;
        if (sell(&why)) {
            ++reportedDone;
        } else {
            // Said as the server going away, never a bare engine error.
            EXPECT_TRUE(why.contains(QStringLiteral("与数据库服务器的连接"))) << why.toStdString();
            ++lostTold;
            QThread::msleep(100);
        }
        if (restarted && clock.elapsed() > 3000)
            break;
    }
    restart.join();
    ASSERT_TRUE(restarted);
    EXPECT_GT(lostTold, 0) << "the restart fell between sales";
    ASSERT_TRUE(sell(&failure)) << failure.toStdString();
    ++reportedDone;

    // Every sale is whole: its lines, its money row and its stock move together.
    Database check;
    QString msg;
    DataFolder folder(server.path());
    ASSERT_TRUE(folder.openDatabase(check, &msg)) << msg.toStdString();
    const int documents = check.scalar("SELECT COUNT(*) FROM xianjin").toInt();
    EXPECT_EQ(check.scalar("SELECT COUNT(DISTINCT bianhao) FROM songhuodan").toInt(), documents);
    EXPECT_EQ(check.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), documents);
    EXPECT_EQ(check.scalar("SELECT CAST(shuliang AS INTEGER) FROM pinming").toInt(), 1000 - documents);
    // A sale told done is there; one told lost may have been stored only when the commit
    // itself was cut, which the message then says.
    EXPECT_GE(documents, reportedDone);
    EXPECT_LE(documents, reportedDone + lostTold);
}

// A list still holding rows read before the server restarted (a window not yet read again)
// outlives the connection they came through: reading it and reading it anew after the till
// has connected again never reaches a freed driver.
TEST(PostgreSql, ListsReadBeforeARestartStaySafeAfterTheTillConnectsAgain)
{
    OwnCluster cluster;
    SKIP_WITHOUT_PG(cluster);
    PgTestFolder server(QStringLiteral("oldlists"), cluster.server);
    ASSERT_TRUE(server.ready()) << server.error.toStdString();
    Till till(server.path());
    ASSERT_TRUE(till.error.isEmpty()) << till.error.toStdString();
    till.db.exec("INSERT INTO kehu(kehu) VALUES ('张三'), ('李四')").finish();
    QSqlQueryModel list;
    list.setQuery(till.db.browse("SELECT kehu FROM kehu WHERE kehu <> ? ORDER BY kehu", {""}));
    ASSERT_EQ(list.rowCount(), 2);

    ASSERT_TRUE(cluster.restart("fast"));
    EXPECT_EQ(till.db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 2); // connects again
    EXPECT_EQ(list.query().record().count(), 1);
    EXPECT_EQ(list.index(1, 0).data().toString(), "李四");
    list.setQuery(till.db.browse("SELECT kehu FROM kehu WHERE kehu <> ? ORDER BY kehu", {""}));
    EXPECT_EQ(list.rowCount(), 2);
}

// Tills as processes of their own on one server database, each waiting for a "go" file so
// that all start at the same moment; what each printed and how it ended.
struct TillRun
{
    QString output;
    int exitCode = -1;
};

// `whileRunning` is called once every till has been told to start.
QList<TillRun> runTills(const QString& serverHome, const QList<QStringList>& actions,
                        const std::function<void()>& whileRunning = {})
{
    QList<std::shared_ptr<QTemporaryDir>> homes;
    QList<std::shared_ptr<QProcess>> processes;
    for (const QStringList& action : actions) {
        auto home = std::make_shared<QTemporaryDir>();
        QFile::copy(serverHome + "/shd.ini", home->filePath("shd.ini"));
        auto p = std::make_shared<QProcess>();
        p->start(QStringLiteral(TILL_WORKER), QStringList{home->path()} + action);
        homes << home;
        processes << p;
    }
    for (const auto& p : processes)
        p->waitForStarted();
    QThread::msleep(300); // every till has opened its connection
    for (const auto& home : homes) {
        QFile go(home->filePath("go"));
        go.open(QIODevice::WriteOnly);
    }
    if (whileRunning)
        whileRunning();
    QList<TillRun> out;
    for (const auto& p : processes) {
        p->waitForFinished(120000);
        out << TillRun{QString::fromUtf8(p->readAllStandardOutput()), p->exitCode()};
    }
    return out;
}

// Every till ended well and the numbers they printed are 000001 … count, each once.
void expectEveryNumberOnce(const QList<TillRun>& runs, int count)
{
    QStringList numbers;
    for (const TillRun& r : runs) {
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        numbers += r.output.split('\n', Qt::SkipEmptyParts);
    }
    numbers.sort();
    QStringList expected;
    for (int i = 1; i <= count; ++i)
        expected << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(numbers.join(' ').toStdString(), expected.join(' ').toStdString()) << "every number once, none skipped";
}

void addSpanner(const QString& serverHome, int stock)
{
    Till till(serverHome);
    till.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                 "VALUES ('01010001', '扳手', '个', ?, 8, ?, 12.5)",
                 {stock, stock * 8})
        .finish();
}

TEST(PostgreSql, FourTillsSellingAtOnceGetNumbersOfTheirOwnAndTheStockAddsUp)
{
    PgTestFolder server(QStringLiteral("fourtills"));
    NEED_PG_DATABASE(server);
    addSpanner(server.path(), 1000);
    constexpr int kSales = 40;
    const QList<TillRun> runs = runTills(server.path(), {{"sell", QString::number(kSales), "甲"},
                                                         {"sell", QString::number(kSales), "乙"},
                                                         {"sell", QString::number(kSales), "丙"},
                                                         {"sell", QString::number(kSales), "丁"}});
    expectEveryNumberOnce(runs, 4 * kSales);

    Till check(server.path());
    EXPECT_EQ(check.db.scalar("SELECT CAST(shuliang AS INTEGER) FROM pinming").toInt(), 1000 - 4 * kSales);
    EXPECT_EQ(check.db.scalar("SELECT COUNT(*) FROM xianjin").toInt(), 4 * kSales);
    EXPECT_EQ(check.db.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 4 * kSales);
    EXPECT_EQ(Decimal::fromVariant(check.db.scalar("SELECT SUM(yingshou) FROM xianjin")), Decimal::fromInt(4 * kSales) * *Decimal::parse(u"12.5"));
}

TEST(PostgreSql, TheLastDebtPaidFromTwoTillsAtOnceIsPaidOnce)
{
    PgTestFolder server(QStringLiteral("lastdebt"));
    NEED_PG_DATABASE(server);
    addSpanner(server.path(), 10);
    const QList<TillRun> sale = runTills(server.path(), {{"sell", "1", "张三"}});
    ASSERT_EQ(sale[0].exitCode, 0) << sale[0].output.toStdString();

    const QList<TillRun> runs = runTills(server.path(), {{"repay", "张三", "12.5"}, {"repay", "张三", "12.5"}});
    int paid = 0;
    for (const TillRun& r : runs) {
        if (r.exitCode == 0)
            ++paid;
        else
            EXPECT_TRUE(r.output.startsWith("refused: ")) << r.output.toStdString();
    }
    EXPECT_EQ(paid, 1);
    Till check(server.path());
    EXPECT_EQ(check.db.scalar("SELECT COUNT(*) FROM xianjin WHERE yishou > 0").toInt(), 1);
    EXPECT_TRUE(Decimal::fromVariant(check.db.scalar("SELECT SUM(qiankuan) FROM xianjin WHERE kehu = '张三'")).isZero());
}

// The supplier's side: two tills paying what is left of one debt; one pays, the other is
// told there is nothing more owed.
TEST(PostgreSql, TheLastDebtToASupplierPaidFromTwoTillsAtOnceIsPaidOnce)
{
    PgTestFolder server(QStringLiteral("lastsupplierdebt"));
    NEED_PG_DATABASE(server);
    {
        Till setup(server.path());
        setup.db.exec("INSERT INTO gonghuodanwei(jianming) VALUES ('甲公司')").finish();
        setup.db.exec("INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu) VALUES ('JH000001', '甲公司', '进货', 80, 0)")
            .finish();
    }
    const QList<TillRun> runs = runTills(server.path(), {{"payout", "甲公司", "80"}, {"payout", "甲公司", "80"}});
    QStringList numbers;
    for (const TillRun& r : runs) {
        if (r.exitCode == 0)
            numbers << r.output.trimmed();
        else
            EXPECT_EQ(r.output.trimmed(), "refused: 现在不欠“甲公司”的钱。预先付款请勾选“预付”。");
    }
    EXPECT_EQ(numbers, QStringList({"FK000001"}));
    Till check(server.path());
    EXPECT_EQ(check.db.scalar("SELECT COUNT(*) FROM fukuan WHERE zhaiyao = '付款'").toInt(), 1);
    EXPECT_TRUE(Decimal::fromVariant(check.db.scalar("SELECT SUM(yingfu) - SUM(yifu) FROM fukuan")).isZero());
}

// Two programs: a sale made by another till's process reaches this one's open windows.
TEST(PostgreSql, AnotherProgramsSaleReachesThisOne)
{
    PgTestFolder server(QStringLiteral("twoprograms"));
    NEED_PG_DATABASE(server);
    addSpanner(server.path(), 10);
    Till here(server.path());
    ASSERT_TRUE(here.error.isEmpty()) << here.error.toStdString();
    QList<ShopChange> heard;
    QObject::connect(&here.db.changes(), &ChangeNotifier::changed, [&](const ShopChange& c) { heard << c; });

    const QList<TillRun> sale = runTills(server.path(), {{"sell", "1", "张三"}});
    ASSERT_EQ(sale[0].exitCode, 0) << sale[0].output.toStdString();
    ASSERT_TRUE(waitFor([&] {
        for (const ShopChange& c : heard)
            if (c.touches(ShopChange::Stock) && c.productCodes.contains("01010001"))
                return true;
        return false;
    }));
}

// Two tills buying while two sell: the average cost and the stock are those of the same
// actions done one after the other, in the order the server committed them (every writing
// action takes its turn, so the order of the transactions' ids is the order of the commits).
TEST(PostgreSql, BuyingWhileSellingCostsWhatTheSameActionsOneAfterAnotherCost)
{
    PgTestFolder server(QStringLiteral("buysell"));
    NEED_PG_DATABASE(server);
    addSpanner(server.path(), 50);
    const QList<TillRun> runs =
        runTills(server.path(), {{"buy", "10"}, {"sell", "10", "甲"}, {"buy", "10"}, {"sell", "10", "乙"}});
    for (const TillRun& r : runs)
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();

    Till shared(server.path());
    struct Step
    {
        bool buying;
        QString quantity, price;
    };
    QList<Step> steps;
    QSqlQuery q = shared.db.exec(
        "SELECT 1, CAST(CAST(xmin AS TEXT) AS BIGINT) AS tx, id, shuliang, danjia FROM jinhuo "
        "UNION ALL SELECT 0, CAST(CAST(xmin AS TEXT) AS BIGINT), id, shuliang, danjia FROM songhuodan ORDER BY 2, 3");
    while (q.next())
        steps << Step{q.value(0).toInt() == 1, Decimal::fromVariant(q.value(3)).toString(),
                      Decimal::fromVariant(q.value(4)).toString()};
    ASSERT_EQ(steps.size(), 40);

    // The same steps on a shop of its own, one after the other.
    TempShop alone;
    alone.signInAdmin();
    alone.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                  "VALUES ('01010001', '扳手', '个', 50, 8, 400, 12.5)")
        .finish();
    for (const Step& step : steps) {
        if (step.buying) {
            PurchaseDocument document(alone.db);
            StockIn stockIn(alone.db, alone.session, document);
            const Decimal amount = Decimal::parse(step.quantity).value_or(Decimal()) * Decimal::parse(step.price).value_or(Decimal());
            ASSERT_TRUE(stockIn.addLine({"01010001", "扳手", "个", step.quantity, step.price, amount.toFixed(2), "甲公司",
                                         "2026-12-13", "0101"})
                            .done);
            ASSERT_TRUE(stockIn.commit().done);
        } else {
            SalesDraft desk(alone.db, alone.session);
            ASSERT_FALSE(desk.addLine(deskLine("扳手", step.quantity, step.price, "甲")).refusal);
            ASSERT_FALSE(SalesCommit(alone.db, alone.session)
                             .commit({"甲", "admin", "", "2026-12-13", desk.runningTotal().toFixed(2), "0", "0",
                                      desk.runningProfit().toFixed(2)})
                             .refusal);
        }
    }
    const auto position = [](const Database& db) {
        QSqlQuery p = db.exec("SELECT shuliang, jinhuojia, jine FROM pinming WHERE bianma = '01010001'");
        p.next();
        return Decimal::fromVariant(p.value(0)).toString() + ' ' + Decimal::fromVariant(p.value(1)).toString() + ' '
            + Decimal::fromVariant(p.value(2)).toString();
    };
    EXPECT_EQ(position(shared.db), position(alone.db));
    EXPECT_TRUE(position(shared.db).startsWith("90 ")) << position(shared.db).toStdString();
}

// Products 01010001… named as given, each with 1000 in stock at a cost of 8 (its opening
// movement).
void addProducts(const QString& serverHome, const QStringList& names)
{
    Till till(serverHome);
    for (int i = 0; i < names.size(); ++i)
        till.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES (?, ?, '个', 1000, 8, 8000, 12.5)",
                     {QStringLiteral("0101%1").arg(i + 1, 4, 10, QLatin1Char('0')), names[i]})
            .finish();
    StockJournal::recordOpenings(till.db);
}

// What several tills sold must be what the same sales one after another leave: every number
// once and none skipped, each product's stock down by what was sold and its movements a
// chain of balances ending at it, one debt row per customer holding what its money rows owe.
void expectSalesAddUp(const Database& db, const QList<TillRun>& runs, int sales, const QMap<QString, int>& soldOf)
{
    expectEveryNumberOnce(runs, sales);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM xianjin").toInt(), sales);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT bianhao) FROM songhuodan").toInt(), sales);
    EXPECT_EQ(db.scalar("SELECT n FROM bianhao_count").toInt(), sales);

    for (auto it = soldOf.cbegin(); it != soldOf.cend(); ++it) {
        const qint64 id = db.scalar("SELECT id FROM pinming WHERE pinming = ?", {it.key()}).toLongLong();
        const Decimal stock = Decimal::fromVariant(db.scalar("SELECT shuliang FROM pinming WHERE id = ?", {id}));
        EXPECT_EQ(stock.toString().toStdString(), std::to_string(1000 - it.value())) << it.key().toStdString();
        Decimal balance;
        int rows = 0;
        QSqlQuery m = db.exec("SELECT ruku, chuku, jiecun FROM kucunmingxi WHERE spid = ? ORDER BY id", {id});
        while (m.next()) {
            balance += Decimal::fromVariant(m.value(0)) - Decimal::fromVariant(m.value(1));
            EXPECT_EQ(Decimal::fromVariant(m.value(2)).toString().toStdString(), balance.toString().toStdString())
                << it.key().toStdString() << " movement " << rows;
            ++rows;
        }
        EXPECT_EQ(rows, 1 + db.scalar("SELECT COUNT(*) FROM songhuodan WHERE pinming = ?", {it.key()}).toInt());
        EXPECT_EQ(balance.toString().toStdString(), stock.toString().toStdString()) << it.key().toStdString();
        EXPECT_EQ(Decimal::fromVariant(db.scalar("SELECT SUM(shuliang) FROM songhuodan WHERE pinming = ?", {it.key()}))
                      .toString()
                      .toStdString(),
                  std::to_string(it.value()));
    }

    QSqlQuery debts = db.exec("SELECT x.kehu, SUM(x.yingshou) - SUM(x.yishou), "
                              "(SELECT COUNT(*) FROM qiankuan q WHERE q.\"客户\" = x.kehu), "
                              "(SELECT SUM(q.\"欠款\") FROM qiankuan q WHERE q.\"客户\" = x.kehu), "
                              "(SELECT COUNT(*) FROM kehu k WHERE k.kehu = x.kehu) FROM xianjin x GROUP BY x.kehu");
    while (debts.next()) {
        const std::string who = debts.value(0).toString().toStdString();
        EXPECT_EQ(debts.value(2).toInt(), 1) << who;
        EXPECT_EQ(Decimal::fromVariant(debts.value(3)).toString().toStdString(),
                  Decimal::fromVariant(debts.value(1)).toString().toStdString())
            << who;
        EXPECT_EQ(debts.value(4).toInt(), 1) << who;
    }
}

// The tills lock the products of a sale in one order whatever the order of its lines, so
// two selling the same two products the other way round wait for each other, never in a
// ring (the server would end one of them as a deadlock). Two of them sell to a customer
// that is new to the shop at once.
TEST(PostgreSql, TillsSellingTheSameProductsInAnyLineOrderNeverDeadlockAndLoseNothing)
{
    PgTestFolder server(QStringLiteral("sameproducts"));
    NEED_PG_DATABASE(server);
    addProducts(server.path(), {"扳手", "钳子", "锤子"});
    constexpr int kSales = 25;
    const QString n = QString::number(kSales);
    const QList<TillRun> runs = runTills(server.path(), {{"sell-lines", n, "甲", "扳手:1,钳子:2"},
                                                         {"sell-lines", n, "新客户", "钳子:2,扳手:1"},
                                                         {"sell-lines", n, "新客户", "锤子:3,钳子:1,扳手:1"},
                                                         {"sell-lines", n, "乙", "扳手:1,锤子:1,扳手:2"}});
    Till check(server.path());
    expectSalesAddUp(check.db, runs, 4 * kSales, {{"扳手", kSales * 6}, {"钳子", kSales * 5}, {"锤子", kSales * 4}});
}

// Tills selling products of their own go beside each other, but a writer that takes the
// shop's turn alone (here one changing every product's cost, as the price editor's save
// does) holds them all back, and they then sell at the cost it left.
TEST(PostgreSql, TillsSellingDifferentProductsWaitOnlyForAnActionOnTheWholeShop)
{
    PgTestFolder server(QStringLiteral("ownproducts"));
    NEED_PG_DATABASE(server);
    addProducts(server.path(), {"扳手", "钳子", "锤子", "螺丝刀"});
    Till whole(server.path());
    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    Till watcher(server.path());
    auto held = std::make_unique<WriteTransaction>(whole.db);
    whole.db.exec("UPDATE pinming SET jinhuojia = 9").finish();
    int soldMeanwhile = -1;
    constexpr int kSales = 20;
    const QString n = QString::number(kSales);
    const QList<TillRun> runs = runTills(server.path(),
                                         {{"sell-lines", n, "甲", "扳手:1"},
                                          {"sell-lines", n, "乙", "钳子:1"},
                                          {"sell-lines", n, "丙", "锤子:1"},
                                          {"sell-lines", n, "丁", "螺丝刀:1"}},
                                         [&] {
                                             QThread::msleep(1500);
                                             soldMeanwhile = watcher.db.scalar("SELECT COUNT(*) FROM xianjin").toInt();
                                             held->commit();
                                             held.reset();
                                         });
    EXPECT_EQ(soldMeanwhile, 0);
    expectSalesAddUp(watcher.db, runs, 4 * kSales, {{"扳手", kSales}, {"钳子", kSales}, {"锤子", kSales}, {"螺丝刀", kSales}});
    EXPECT_EQ(watcher.db.scalar("SELECT COUNT(*) FROM kucunmingxi WHERE leixing = '销售' AND chengben <> 9").toInt(), 0);
    EXPECT_EQ(watcher.db.scalar("SELECT COUNT(*) FROM pinming WHERE jine <> shuliang * 9").toInt(), 0);
}

// Returns go beside the sales as well: the products taken back and sold at once keep their
// stock and movements exact, and the customer's debt falls by what it returned.
TEST(PostgreSql, ReturnsBesideSalesOfTheSameProductsLoseNothing)
{
    PgTestFolder server(QStringLiteral("returnsbeside"));
    NEED_PG_DATABASE(server);
    addProducts(server.path(), {"扳手", "钳子"});
    QList<TillRun> runs = runTills(server.path(), {{"sell-lines", "1", "乙", "扳手:50"}});
    constexpr int kEach = 15;
    const QString n = QString::number(kEach);
    runs += runTills(server.path(), {{"sell-lines", n, "甲", "扳手:1,钳子:1"},
                                     {"return", n, "乙", "01010001", "扳手", "1"},
                                     {"sell-lines", n, "甲", "钳子:1,扳手:1"},
                                     {"return", n, "乙", "01010001", "扳手", "1"}});
    Till check(server.path());
    expectSalesAddUp(check.db, runs, 1 + 4 * kEach, {{"扳手", 50}, {"钳子", 2 * kEach}});
    EXPECT_EQ(Decimal::fromVariant(check.db.scalar("SELECT \"欠款\" FROM qiankuan WHERE \"客户\" = '乙'")).toString().toStdString(),
              (Decimal::fromInt(50 - 2 * kEach) * *Decimal::parse(u"12.5")).toString().toStdString());
}

} // namespace
