// Tills selling on from their own copies while the server is away, then sending what they
// sold: the server stopped under two till processes, tills killed at random moments, a
// connection cut after the server stored a sale, products changed on the server meanwhile.
// Each ends with the replay check: every sale a till reported is on the server once, no
// number twice, and stock, money rows and debts are what the same sales made online give.
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/LocalCopy.h"
#include "datastore/ServerLink.h"
#include "datastore/StockJournal.h"
#include "salesdesk/OfflineJournal.h"
#include "salesdesk/OfflineTill.h"

#include "DeskSale.h"
#include "OwnCluster.h"
#include "PgTestFolder.h"
#include "WaitFor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

const QStringList kProducts{QStringLiteral("扳手"), QStringLiteral("钳子"), QStringLiteral("锤子")};
constexpr int kOpeningStock = 1000;

// Products 01010001… named as given, 1000 each in stock at a cost of 8, with their opening
// movements; `barcodes` by name.
void addProducts(const Database& db, const QMap<QString, QString>& barcodes = {})
{
    for (int i = 0; i < kProducts.size(); ++i)
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, tiaoma) "
                "VALUES (?, ?, '个', ?, 8, ?, 12.5, ?)",
                {QStringLiteral("0101%1").arg(i + 1, 4, 10, QLatin1Char('0')), kProducts[i], kOpeningStock,
                 kOpeningStock * 8,
                 barcodes.contains(kProducts[i]) ? QVariant(barcodes[kProducts[i]])
                                                 : QVariant(QMetaType(QMetaType::QString))})
            .finish();
    StockJournal::recordOpenings(db);
}

// The products on the shop `server` names: empty, or why not.
QString stockShop(const PgTestFolder& server)
{
    Database shop;
    QString error;
    if (server.open(shop, &error))
        addProducts(shop);
    return error;
}

struct Sold
{
    QString number, identity, total;
};

// One till's sales as a till_worker makes them, and what it reported.
struct TillPlan
{
    DeskSale sale;
    QList<Sold> sold;
    // Runs killed while selling: each may have stored one sale it never reported.
    int killedSelling = 0;

    QStringList sellArgs(int count, const QStringList& more = {}) const
    {
        QStringList items;
        for (const auto& [name, quantity] : sale.items)
            items << name + QLatin1Char(':') + quantity;
        QStringList args{"sell-away", QString::number(count), sale.customer, items.join(QLatin1Char(','))};
        if (sale.received)
            args << "received=" + sale.received->toString();
        if (sale.wechat)
            args << "pay=wechat";
        return args + more;
    }
};

// A till's data folder, kept across its runs: the server's settings, the go file.
struct TillHome
{
    QTemporaryDir dir;
    explicit TillHome(const QString& serverHome)
    {
        QFile::copy(serverHome + "/shd.ini", dir.filePath("shd.ini"));
        QFile go(dir.filePath("go"));
        go.open(QIODevice::WriteOnly);
    }
    QString path() const { return dir.path(); }
};

// One run of till_worker; what it prints is read as it comes.
class WorkerRun
{
public:
    WorkerRun(const TillHome& home, const QStringList& args)
    {
        m_process.start(QStringLiteral(TILL_WORKER), QStringList{home.path()} + args);
        m_process.waitForStarted();
    }
    ~WorkerRun() { kill(); }

    // Whole lines printed so far.
    QStringList lines()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        QStringList out = m_output.split('\n');
        out.removeLast(); // a line still being written, or nothing
        return out;
    }
    QList<Sold> sold()
    {
        QList<Sold> out;
        for (const QString& line : lines()) {
            const QStringList parts = line.split(' ');
            if (parts.size() == 4 && parts[0] == "sold")
                out.append({parts[1], parts[2], parts[3]});
        }
        return out;
    }
    QString output()
    {
        lines();
        return m_output;
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Until it has reported `count` sales; false when it ended or the time is up first.
    bool waitSold(int count, int ms = 60000)
    {
        QDeadlineTimer deadline(ms);
        while (sold().size() < count) {
            if (!running() || deadline.hasExpired())
                return sold().size() >= count;
            m_process.waitForReadyRead(50);
        }
        return true;
    }
    // Until it ends by itself: its exit code, or -1 when it did not end in time.
    int finish(int ms = 240000)
    {
        if (!m_process.waitForFinished(ms))
            return -1;
        lines();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // kill -9; whether it was still running.
    bool kill()
    {
        if (!running())
            return false;
        m_process.kill();
        m_process.waitForFinished();
        lines();
        return true;
    }

private:
    QProcess m_process;
    QString m_output;
};

// Sends what the till kept, to the end.
void sendAll(const TillHome& home)
{
    WorkerRun send(home, {"send"});
    EXPECT_EQ(send.finish(), 0) << send.output().toStdString();
    EXPECT_EQ(send.output().trimmed(), "unsent 0 refused 0");
}

Decimal num(const QVariant& v)
{
    return Decimal::fromVariant(v);
}

std::string text(const Decimal& d)
{
    return d.toString().toStdString();
}

// The replay check, after every till has sent all it kept.
void expectReplayed(const Database& db, const QList<const TillPlan*>& tills)
{
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM (SELECT bianhao FROM xianjin GROUP BY bianhao HAVING COUNT(*) > 1) twice")
                  .toInt(),
              0)
        << "a number stored twice";
    // Every sale whole: its lines make what its money row charges, a movement for each line,
    // its identity beside it; nothing of a sale without its money row.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM xianjin x WHERE x.yingshou <> (SELECT COALESCE(SUM(s.jine), 0) "
                        "FROM songhuodan s WHERE s.bianhao = x.bianhao) OR (SELECT COUNT(*) FROM songhuodan s "
                        "WHERE s.bianhao = x.bianhao) <> (SELECT COUNT(*) FROM kucunmingxi m WHERE m.bianhao = x.bianhao) "
                        "OR NOT EXISTS (SELECT 1 FROM danjubiaoshi d WHERE d.bianhao = x.bianhao)")
                  .toInt(),
              0)
        << "a sale stored in part";
    EXPECT_EQ(db.scalar("SELECT (SELECT COUNT(*) FROM songhuodan s WHERE NOT EXISTS (SELECT 1 FROM xianjin x WHERE "
                        "x.bianhao = s.bianhao)) + (SELECT COUNT(*) FROM kucunmingxi m WHERE m.leixing <> '期初' AND "
                        "NOT EXISTS (SELECT 1 FROM xianjin x WHERE x.bianhao = m.bianhao)) + (SELECT COUNT(*) FROM "
                        "danjubiaoshi d WHERE NOT EXISTS (SELECT 1 FROM xianjin x WHERE x.bianhao = d.bianhao))")
                  .toInt(),
              0)
        << "lines, movements or identities without their sale";

    QMap<QString, Decimal> taken; // base units the stored sales took, by product
    for (const TillPlan* till : tills) {
        const DeskSale& sale = till->sale;
        SCOPED_TRACE(sale.customer.toStdString());
        QSet<QString> identities;
        for (const Sold& s : till->sold) {
            EXPECT_FALSE(identities.contains(s.identity)) << "reported twice: " << s.identity.toStdString();
            identities.insert(s.identity);
            QSqlQuery q = db.exec("SELECT d.bianhao, (SELECT COUNT(*) FROM xianjin x WHERE x.bianhao = d.bianhao), "
                                  "(SELECT MAX(x.yingshou) FROM xianjin x WHERE x.bianhao = d.bianhao) "
                                  "FROM danjubiaoshi d WHERE d.biaoshi = ?",
                                  {s.identity});
            if (!q.next()) {
                ADD_FAILURE() << "reported but not on the server: " << s.number.toStdString();
                continue;
            }
            EXPECT_EQ(q.value(0).toString(), s.number) << "stored under another number";
            EXPECT_EQ(q.value(1).toInt(), 1) << s.number.toStdString();
            EXPECT_EQ(num(q.value(2)).toFixed(2), s.total) << s.number.toStdString();
        }
        const int reported = int(till->sold.size());
        const int stored = db.scalar("SELECT COUNT(*) FROM xianjin WHERE kehu = ?", {sale.customer}).toInt();
        EXPECT_GE(stored, reported);
        EXPECT_LE(stored, reported + till->killedSelling) << "stored sales nobody was told of";

        // Each money row as the sale charged it.
        const Decimal total = sale.totalDue(), received = sale.receivedOf();
        QSqlQuery money = db.exec("SELECT bianhao, yingshou, yishou, qiankuan, weixin FROM xianjin WHERE kehu = ?",
                                  {sale.customer});
        while (money.next()) {
            const std::string number = money.value(0).toString().toStdString();
            EXPECT_EQ(text(num(money.value(1))), text(total)) << number;
            EXPECT_EQ(text(num(money.value(2))), text(received)) << number;
            EXPECT_EQ(text(num(money.value(3))), text(total - received)) << number;
            EXPECT_EQ(text(num(money.value(4))), text(sale.byWeChat())) << number;
        }
        if (stored > 0) {
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM qiankuan WHERE \"客户\" = ?", {sale.customer}).toInt(), 1);
            EXPECT_EQ(text(num(db.scalar("SELECT \"欠款\" FROM qiankuan WHERE \"客户\" = ?", {sale.customer}))),
                      text((total - received) * Decimal::fromInt(stored)));
        }
        for (const auto& [name, quantity] : sale.items)
            taken[name] += *Decimal::parse(quantity) * Decimal::fromInt(stored);
    }

    // Stock down by what was sold, explained movement by movement.
    for (const QString& name : kProducts) {
        SCOPED_TRACE(name.toStdString());
        const qint64 id = db.scalar("SELECT id FROM pinming WHERE pinming = ?", {name}).toLongLong();
        if (!id)
            continue;
        const Decimal stock = num(db.scalar("SELECT shuliang FROM pinming WHERE id = ?", {id}));
        EXPECT_EQ(text(stock), text(Decimal::fromInt(kOpeningStock) - taken.value(name)));
        Decimal balance;
        QSqlQuery m = db.exec("SELECT ruku, chuku, jiecun FROM kucunmingxi WHERE spid = ? ORDER BY id", {id});
        while (m.next()) {
            balance += num(m.value(0)) - num(m.value(1));
            EXPECT_EQ(text(num(m.value(2))), text(balance));
        }
        EXPECT_EQ(text(balance), text(stock)) << "the last movement's balance";
    }
}

// How many of the customer's stored sales were made online, and how many offline.
std::pair<int, int> onlineAndOffline(const Database& db, const QString& customer)
{
    const auto count = [&](int offline) {
        return db.scalar("SELECT COUNT(*) FROM danjubiaoshi d JOIN xianjin x ON x.bianhao = d.bianhao "
                         "WHERE x.kehu = ? AND d.lixian = ?",
                         {customer, offline})
            .toInt();
    };
    return {count(0), count(1)};
}

TillPlan planFor(const QString& customer, const QList<std::pair<QString, QString>>& items,
                 std::optional<Decimal> received = {}, bool wechat = false)
{
    TillPlan plan;
    plan.sale.customer = customer;
    plan.sale.items = items;
    plan.sale.received = received;
    plan.sale.wechat = wechat;
    return plan;
}

// Two tills sell on while the server stops (fast, then at once on another shop), and go on
// from their copies until it is back; then they send what they kept.
TEST(OfflineSelling, TwoTillsSellingThroughTheServerStoppingLoseNothingAndDoubleNothing)
{
    OwnCluster cluster;
    SKIP_WITHOUT_PG(cluster);
    for (const QString mode : {"fast", "immediate"}) {
        SCOPED_TRACE(mode.toStdString());
        PgTestFolder server("stopped_" + mode, cluster.server);
        ASSERT_TRUE(server.ready()) << server.error.toStdString();
        const QString notStocked = stockShop(server);
        ASSERT_TRUE(notStocked.isEmpty()) << notStocked.toStdString();
        TillPlan cash = planFor("甲", {{"扳手", "1"}, {"钳子", "2"}});
        TillPlan credit = planFor("乙", {{"钳子", "1"}, {"扳手", "3"}, {"锤子", "0.5"}}, Decimal::fromInt(20), true);
        TillHome homeA(server.path()), homeB(server.path());
        WorkerRun a(homeA, cash.sellArgs(250, {"pause=20"}));
        WorkerRun b(homeB, credit.sellArgs(250, {"pause=20"}));
        ASSERT_TRUE(a.waitSold(5) && b.waitSold(5)) << a.output().toStdString() << b.output().toStdString();

        ASSERT_TRUE(cluster.stop(mode));
        const qsizetype atStopA = a.sold().size(), atStopB = b.sold().size();
        EXPECT_TRUE(a.waitSold(int(atStopA) + 10) && b.waitSold(int(atStopB) + 10))
            << "the tills did not sell on: " << a.output().toStdString() << b.output().toStdString();
        ASSERT_TRUE(cluster.start());

        EXPECT_EQ(a.finish(), 0) << a.output().toStdString();
        EXPECT_EQ(b.finish(), 0) << b.output().toStdString();
        cash.sold = a.sold();
        credit.sold = b.sold();
        EXPECT_EQ(cash.sold.size(), 250);
        EXPECT_EQ(credit.sold.size(), 250);
        sendAll(homeA);
        sendAll(homeB);

        Database check;
        QString error;
        ASSERT_TRUE(server.open(check, &error)) << error.toStdString();
        expectReplayed(check, {&cash, &credit});
        for (const TillPlan* till : {&cash, &credit}) {
            const auto [online, offline] = onlineAndOffline(check, till->sale.customer);
            EXPECT_GT(online, 0);
            EXPECT_GT(offline, 0);
        }
    }
}

// A till killed -9 at random moments: while selling from its copy, and while sending; each
// trial ends with everything sent. TANDREL_OFFLINE_TRIALS sets how many (3 by default; the
// long run's ctest entry runs 100).
TEST(OfflineSelling, ATillKilledAtRandomMomentsLosesNothingAndDoublesNothing)
{
    PgTestFolder server(QStringLiteral("offline_killed"));
    NEED_PG_DATABASE(server);
    const QString notStocked = stockShop(server);
    ASSERT_TRUE(notStocked.isEmpty()) << notStocked.toStdString();
    const int trials = qEnvironmentVariableIsSet("TANDREL_OFFLINE_TRIALS")
                           ? qEnvironmentVariableIntValue("TANDREL_OFFLINE_TRIALS")
                           : 3;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };

    TillPlan plan = planFor("甲", {{"扳手", "1"}, {"钳子", "2"}, {"锤子", "1"}}, Decimal::fromInt(10), true);
    TillHome home(server.path());
    Database check;
    QString error;
    ASSERT_TRUE(server.open(check, &error)) << error.toStdString();
    int killedSending = 0;
    for (int trial = 0; trial < trials && !::testing::Test::HasFailure(); ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Mostly in the middle of its sales, at times while it starts (and fills its copy).
        const auto sellKilled = [&] {
            WorkerRun sell(home, plan.sellArgs(120, {"away"}));
            if (random() % 4)
                sell.waitSold(1);
            QThread::msleep(between(0, 500));
            if (sell.kill())
                ++plan.killedSelling;
            else
                EXPECT_EQ(sell.finish(), 0) << sell.output().toStdString();
            plan.sold += sell.sold();
        };
        sellKilled();
        if (random() % 2) {
            sellKilled();
        } else {
            WorkerRun send(home, {"send"});
            QThread::msleep(between(50, 1500));
            killedSending += send.kill();
        }
        sendAll(home);
        expectReplayed(check, {&plan});
    }
    std::printf("%d trials (seed %u): %lld sales reported, %d runs killed while selling, %d while sending\n", trials,
                seed, static_cast<long long>(plan.sold.size()), plan.killedSelling, killedSending);
}

// A till of this process on a shop of the run's server: it sells offline, then comes back.
class OfflineTillHere : public ::testing::Test
{
protected:
    std::unique_ptr<PgTestFolder> server;
    Database shop; // the server, as another till sees it
    QTemporaryDir home;
    std::unique_ptr<DataFolder> folder;
    Database db;
    Session session;
    std::unique_ptr<OfflineTill> till;

    void SetUp() override
    {
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        server = std::make_unique<PgTestFolder>("here_" + name.left(40));
        NEED_PG_DATABASE(*server);
        QString error;
        ASSERT_TRUE(server->open(shop, &error)) << error.toStdString();
        addProducts(shop, {{"钳子", "6901234567892"}});
        QFile::copy(server->path() + "/shd.ini", home.filePath("shd.ini"));
        folder = std::make_unique<DataFolder>(home.path());
        ASSERT_TRUE(folder->openDatabase(db, &error)) << error.toStdString();
        session.CurrentUser = "admin";
        session.AdminKey = session.CurrentUserKey = "admin88key";
        till = std::make_unique<OfflineTill>(db, session, home.path());
        till->start();
        ASSERT_TRUE(till->fillNow(&error)) << error.toStdString();
        ASSERT_TRUE(till->goOffline({}, &error)) << error.toStdString();
    }

    // A sale on the till's copy: its number.
    QString sell(const QString& customer, const QList<std::pair<QString, QString>>& items,
                 std::optional<Decimal> received = {}, bool wechat = false)
    {
        TillPlan plan = planFor(customer, items, received, wechat);
        if (!plan.sale.sell(db, session, QUuid::createUuid().toString(QUuid::WithoutBraces))) {
            ADD_FAILURE() << plan.sale.said.toStdString();
            return {};
        }
        EXPECT_TRUE(plan.sale.number.contains('L')) << "not sold offline: " << plan.sale.number.toStdString();
        return plan.sale.number;
    }

    void sendEverything()
    {
        ASSERT_TRUE(till->comeBack());
        while (till->sendOne()) {
        }
    }

    int storedAs(const QString& number)
    {
        return shop.scalar("SELECT COUNT(*) FROM xianjin WHERE bianhao = ?", {number}).toInt()
               + shop.scalar("SELECT COUNT(*) FROM danjubiaoshi WHERE bianhao = ?", {number}).toInt()
               + shop.scalar("SELECT COUNT(*) FROM songhuodan WHERE bianhao = ?", {number}).toInt();
    }

    QString stockOf(const QString& code)
    {
        return num(shop.scalar("SELECT shuliang FROM pinming WHERE bianma = ?", {code})).toString();
    }
};

// The server stored the sale but the till's connection was cut before the journal heard of
// it: sent again, it is found by its identity and kept once.
TEST_F(OfflineTillHere, ASaleWhoseAnswerWasCutAfterTheServersCommitIsStoredOnce)
{
    const QString number = sell("张三", {{"扳手", "2"}});
    ASSERT_TRUE(till->comeBack());
    ASSERT_EQ(till->unsent(), 1);

    Database journal;
    QString error;
    ASSERT_TRUE(LocalCopy::open(journal, OfflineTill::copyPath(home.path()), &error)) << error.toStdString();
    const auto entry = OfflineJournal::nextUnsent(journal);
    ASSERT_TRUE(entry);
    QString reason;
    ASSERT_EQ(OfflineJournal::upload(db, entry->sale, db.terminal(), &reason), OfflineJournal::Outcome::Stored)
        << reason.toStdString();
    const int backend = db.scalar("SELECT pg_backend_pid()").toInt();
    ASSERT_TRUE(shop.scalar("SELECT pg_terminate_backend(CAST(? AS INTEGER))", {backend}).toBool());
    for (int i = 0; i < 100 && shop.exists("SELECT 1 FROM pg_stat_activity WHERE pid = CAST(? AS INTEGER)", {backend}); ++i)
        QThread::msleep(20);

    EXPECT_TRUE(till->sendOne());
    EXPECT_EQ(till->unsent(), 0);
    EXPECT_EQ(till->refused(), 0);
    EXPECT_FALSE(till->sendOne());
    EXPECT_EQ(storedAs(number), 3) << "one money row, one identity, one line";
    EXPECT_EQ(stockOf("01010001"), "998");
}

// The till stops hearing the server just as it sends a sale (here its listening connection is
// cut), and turns to its copy when told the server is away, as the desk does: the sale under
// way is never stored on the copy, taken for sent or held as refused; it is on the server once
// when the till is back.
TEST_F(OfflineTillHere, ASaleBeingSentWhenTheTillStopsHearingTheServerIsStoredOnce)
{
    const QString number = sell("张三", {{"扳手", "2"}});
    ASSERT_TRUE(till->comeBack());
    QString error;
    QObject::connect(till.get(), &OfflineTill::serverAway, [&] { till->goOffline({}, &error); });
    shop.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?",
              {QString::fromLatin1(ServerLink::kListenerName)})
        .finish();
    for (int i = 0; i < 100 && shop.exists("SELECT 1 FROM pg_stat_activity WHERE application_name = ?",
                                          {QString::fromLatin1(ServerLink::kListenerName)});
         ++i)
        QThread::msleep(20);

    till->sendOne();
    EXPECT_EQ(till->refused(), 0) << till->refusedSales().value(0).reason.toStdString();
    EXPECT_EQ(storedAs(number) == 3, till->unsent() == 0) << "marked sent: " << (till->unsent() == 0)
                                                          << ", on the server: " << storedAs(number);

    // Heard again, the till comes back by itself and sends it.
    EXPECT_TRUE(waitFor([&] { return till->state() != OfflineTill::State::Offline && till->unsent() == 0; }, 20000));
    EXPECT_EQ(storedAs(number), 3);
    EXPECT_EQ(stockOf("01010001"), "998");
}

// Renamed and recoded on the server meanwhile, products are found by code and by barcode and
// sold under their names now; a sale of a product deleted meanwhile is held, alone, with the
// reason, and goes up once the product is back.
TEST_F(OfflineTillHere, ProductsChangedMeanwhileAreFoundAndADeletedOneHoldsOnlyItsOwnSale)
{
    const QString both = sell("张三", {{"扳手", "1"}, {"钳子", "1"}});
    const QString gone = sell("张三", {{"锤子", "2"}});
    const QString later = sell("张三", {{"扳手", "2"}});
    shop.exec("UPDATE pinming SET pinming = '活动扳手' WHERE bianma = '01010001'").finish();
    shop.exec("UPDATE pinming SET bianma = '01020001' WHERE bianma = '01010002'").finish();
    shop.exec("DELETE FROM pinming WHERE bianma = '01010003'").finish();

    sendEverything();
    EXPECT_EQ(till->unsent(), 0);
    const QList<OfflineTill::Held> held = till->refusedSales();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].number, gone);
    EXPECT_TRUE(held[0].reason.contains("锤子")) << held[0].reason.toStdString();
    EXPECT_EQ(storedAs(gone), 0);
    EXPECT_EQ(storedAs(later), 3);
    QStringList lines;
    QSqlQuery q = shop.exec("SELECT bianma, pinming FROM songhuodan WHERE bianhao = ? ORDER BY id", {both});
    while (q.next())
        lines << q.value(0).toString() + ' ' + q.value(1).toString();
    EXPECT_EQ(lines, QStringList({"01010001 活动扳手", "01020001 钳子"}));
    EXPECT_EQ(stockOf("01010001"), "997");
    EXPECT_EQ(stockOf("01020001"), "999");

    shop.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
              "VALUES ('01010003', '锤子', '个', 50, 8, 400, 12.5)")
        .finish();
    till->retry(held[0].id);
    while (till->sendOne()) {
    }
    EXPECT_EQ(till->refused(), 0);
    EXPECT_EQ(till->unsent(), 0);
    EXPECT_EQ(storedAs(gone), 3);
    EXPECT_EQ(stockOf("01010003"), "48");
}

// Owed money sold offline becomes the customer's debt when the sale reaches the server, on
// top of what was owed before; a sale paid in full to a new customer leaves no debt.
TEST_F(OfflineTillHere, ACreditSaleMadeOfflinePostsTheDebtWhenItReachesTheServer)
{
    shop.exec("INSERT INTO kehu(kehu) VALUES ('张三')").finish();
    shop.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, y1) "
              "VALUES ('000001', '张三', '发货', 100, 20, 80, 'admin', '2026-12-01', 0)")
        .finish();
    const auto debtOf = [&](const QString& customer) {
        return num(shop.scalar("SELECT \"欠款\" FROM qiankuan WHERE \"客户\" = ?", {customer})).toString();
    };
    sell("张三", {{"扳手", "2"}}, Decimal::fromInt(0));
    const QString split = sell("张三", {{"钳子", "3"}}, Decimal::fromInt(10), true);
    sell("新客户", {{"扳手", "1"}});
    EXPECT_EQ(debtOf("张三"), "80") << "nothing reaches the server while it is away";

    sendEverything();
    EXPECT_EQ(till->unsent(), 0);
    EXPECT_EQ(debtOf("张三"), "132.5"); // 80 + 25 + (37.50 − 10)
    EXPECT_EQ(debtOf("新客户"), "0");
    EXPECT_TRUE(shop.exists("SELECT 1 FROM kehu WHERE kehu = '新客户'"));
    QSqlQuery q = shop.exec("SELECT yishou, qiankuan, weixin FROM xianjin WHERE bianhao = ?", {split});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(num(q.value(0)).toString() + ' ' + num(q.value(1)).toString() + ' ' + num(q.value(2)).toString(),
              "10 27.5 5");
}

} // namespace
