/*
 * Checks the notices that services and write transactions send through the database's
 * ChangeNotifier, heard by a slot the way a window hears them. The fixture opens a temporary shop
 * as the super-user, seeds one product with code 01010001 and collects every ShopChange it hears
 * in heard. Each test acts, then runs letNoticesArrive before reading heard, because a notice is
 * not delivered during the action but later, with all commits of one event-loop turn merged into
 * one. The tests cover which kinds and codes each action reports, silence on refusal, when
 * delivery happens, merging, the acting window, and delivery without an event loop.
 */
#include "DeskLines.h"
#include "Notices.h"
#include "TempShop.h"

#include "maintenance/PrintSettings.h"
#include "masterdata/Categories.h"
#include "masterdata/PriceEdits.h"
#include "receivables/CustomerLedger.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "users/Personnel.h"

#include <QDeadlineTimer>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

// What the services tell once their action is stored, heard the way a window hears it.
class ChangeNoticesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        // Logging in must succeed first, since the admin key is looked up for the user that login
        // makes current.
        ASSERT_TRUE(shop.logIn("admin", "888888")); // the super-user, who manages staff
        shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
        // Seeds the one product every case works on; its code is the one the notices below must
        // carry.
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES ('01010001', '扳手', '个', 10, 8, 80, 12.5)")
            .finish();
        // Connected before any test acts, so every notice sent later lands in heard for the life
        // of the fixture.
        QObject::connect(&shop.db.changes(), &ChangeNotifier::changed, [this](const ShopChange& c) { heard << c; });
    }

    // Looked up each time rather than stored, since the database assigns the id on insert.
    qint64 productId() { return shop.db.scalar("SELECT id FROM pinming WHERE bianma = '01010001'").toLongLong(); }

    TempShop shop;
    QList<ShopChange> heard;
};

TEST_F(ChangeNoticesTest, EachWriteTellsTheKindsItChanged)
{
    using K = ShopChange;
    // Cases run in order against the same shop, so a later case relies on the state an earlier one
    // left.
    const struct {
        const char* what;
        std::function<bool(ChangeNoticesTest&)> act; // true when the action was stored
        ShopChange::Kinds kinds;
        QStringList codes;
    } cases[] = {
        {"rename in the price editor",
         [](ChangeNoticesTest& t) {
             // A single edit of the name column; a rename reports both Products and Stock with the
             // product's code.
             return PriceEdits(t.shop.db, t.shop.session).save({{t.productId(), PriceEdits::Name, "大扳手"}}).done;
         },
         K::Kinds(K::Products) | K::Stock, {"01010001"}},
        {"staff added", [](ChangeNoticesTest& t) { return Personnel(t.shop.db, t.shop.session).addStaff("王五").done; },
         K::Staff, {}},
        {"second-level category added",
         [](ChangeNoticesTest& t) { return Categories(t.shop.db, t.shop.session).addLevel2("10", "螺丝").done; },
         K::Categories, {}},
        {"print settings saved",
         [](ChangeNoticesTest& t) {
             return PrintSettings(t.shop.db, t.shop.session).save({"1", "收  据", "", "2", ""}).done;
         },
         K::Settings, {}},
        {"sale to a new customer",
         [](ChangeNoticesTest& t) {
             SalesDraft draft(t.shop.db, t.shop.session);
             if (draft.addLine(deskLine("大扳手", "2", "12.5", "新客户")).refusal) // renamed above
                 return false;
             // The shipper's notice is delivered before heard is cleared; left pending, it would
             // merge into the commit's notice in the same turn.
             letNoticesArrive();
             t.heard.clear(); // the line names a new shipper: told on its own
             SalesCommit::Input in;
             in.customer = "新客户";
             in.issuer = "admin";
             in.date = "2026-12-13";
             in.total = "25.00";
             in.received = "0";
             // commit answers with an optional refusal; none means the sale was stored.
             return !SalesCommit(t.shop.db, t.shop.session).commit(in).refusal.has_value();
         },
         K::Kinds(K::Documents) | K::Stock | K::Customers, {"01010001"}},
        {"repayment takes a number",
         [](ChangeNoticesTest& t) {
             // Gives the customer an open balance of 30 first, so repaying 10 has something to
             // settle; the repayment reports Documents with no product code.
             t.shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shijian) "
                            "VALUES ('000001', '张三', '发货', 30, 0, 30, '2026-12-13')")
                 .finish();
             return !CustomerLedger(t.shop.db, t.shop.session)
                         .repay({"张三", "还款", "10", "admin", "2026-12-13"})
                         .refusal.has_value();
         },
         K::Documents, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so exactly one notice, the case's own, must arrive with the expected
        // kinds and codes.
        heard.clear();
        ASSERT_TRUE(c.act(*this));
        letNoticesArrive();
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard[0].kinds, c.kinds);
        EXPECT_EQ(heard[0].productCodes, c.codes);
    }
}

TEST_F(ChangeNoticesTest, ARefusedActionTellsNothing)
{
    // Each refused action must emit nothing, whichever check refuses it: a taken code, a price
    // that is not a number, or a rename after signInAdmin(false).
    EXPECT_FALSE(Categories(shop.db, shop.session).addLevel1("10", "重复").done); // the code is taken
    EXPECT_FALSE(PriceEdits(shop.db, shop.session).save({{productId(), PriceEdits::SalePrice, "abc"}}).done);
    shop.signInAdmin(false);
    EXPECT_FALSE(PriceEdits(shop.db, shop.session).save({{productId(), PriceEdits::Name, "x"}}).done);
    letNoticesArrive();
    EXPECT_TRUE(heard.isEmpty());
}

// A window that read the shop while the service was still at work would see it half done.
TEST_F(ChangeNoticesTest, TheNoticeArrivesAfterTheActionHasReturned)
{
    bool returned = false;
    bool heardAfterReturn = false;
    // Starts true so that, if the slot never runs, the later EXPECT_FALSE fails rather than
    // passing by default.
    bool heardInWrite = true;
    QString nameRead;
    // A second slot records, at delivery time, whether save had returned, whether a write was
    // still open, and the name the table then held.
    QObject::connect(&shop.db.changes(), &ChangeNotifier::changed, [&] {
        heardAfterReturn = returned;
        heardInWrite = shop.db.inTransaction();
        nameRead = shop.db.scalar("SELECT pinming FROM pinming WHERE bianma = '01010001'").toString();
    });
    ASSERT_TRUE(PriceEdits(shop.db, shop.session).save({{productId(), PriceEdits::Name, "大扳手"}}).done);
    returned = true;
    // save has returned, but its notice is still queued.
    EXPECT_TRUE(heard.isEmpty());

    // An event loop run inside the next write tells nothing until that write is over.
    {
        WriteTransaction tx(shop.db);
        letNoticesArrive();
        // The notice already pending from save is held as well, not only this write's own.
        EXPECT_TRUE(heard.isEmpty());
        shop.db.exec("UPDATE pinming SET pinming = '小扳手' WHERE bianma = '01010001'").finish();
        tx.changed(ShopChange::Products, {"01010001"});
        tx.commit();
    }
    // Delivery is waited for in 50 ms slices for up to five seconds. One notice must then carry
    // both the save and this write, and the slot must have read the later name, so it ran after
    // this commit.
    for (QDeadlineTimer wait(5000); heard.isEmpty() && !wait.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heardAfterReturn);
    EXPECT_FALSE(heardInWrite);
    EXPECT_EQ(nameRead, "小扳手");
}

TEST_F(ChangeNoticesTest, ABurstOfCommitsIsToldOnceATurn)
{
    // A second slot on the same signal must also be called once per merged notice.
    int secondFollower = 0;
    QObject::connect(&shop.db.changes(), &ChangeNotifier::changed, [&] { ++secondFollower; });
    for (int i = 0; i < 50; ++i) {
        // Fifty distinct codes padded to four digits, e.g. i = 7 gives 02020007.
        const QString code = QStringLiteral("0202%1").arg(i, 4, 10, QLatin1Char('0'));
        WriteTransaction tx(shop.db);
        shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES (?, ?)", {code, "螺丝" + code}).finish();
        // Every tenth commit (i = 0, 10, 20, 30, 40) reports Stock, the other 45 Products; the
        // merged notice must carry both kinds.
        tx.changed(i % 10 == 0 ? ShopChange::Kinds(ShopChange::Stock) : ShopChange::Kinds(ShopChange::Products),
                   {code});
        tx.commit();
    }
    // A service action in the same turn joins the merge and adds Staff: all 51 commits arrive as
    // one notice holding the 50 codes.
    ASSERT_TRUE(Personnel(shop.db, shop.session).addStaff("王五").done);
    letNoticesArrive();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(secondFollower, 1);
    EXPECT_EQ(heard[0].kinds, ShopChange::Kinds(ShopChange::Products) | ShopChange::Stock | ShopChange::Staff);
    EXPECT_EQ(heard[0].productCodes.size(), 50);

    // The next turn brings the next commit alone.
    ASSERT_TRUE(Categories(shop.db, shop.session).addLevel2("10", "螺丝").done);
    letNoticesArrive();
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[1].kinds, ShopChange::Kinds(ShopChange::Categories));
    EXPECT_EQ(secondFollower, 2);
}

TEST_F(ChangeNoticesTest, TheNoticeSaysWhichWindowActed)
{
    QObject purchasing, desk;
    using O = ShopChange::Origin;
    int n = 0;
    // The optional keeps an ActionOrigin alive only for this one addStaff call when a window is
    // given; the counter n gives each new staff member a distinct name.
    const auto addStaff = [&](const QObject* by) {
        std::optional<ActionOrigin> origin;
        if (by)
            origin.emplace(shop.db, by);
        ASSERT_TRUE(Personnel(shop.db, shop.session).addStaff(QStringLiteral("店员%1").arg(++n)).done);
    };
    // A window gets ThisWindow only when every commit merged into the notice was its own; one
    // commit with no window or with another window makes it OtherWindow for all.
    const struct {
        const char* what;
        std::vector<const QObject*> acting; // one commit each, in one turn
        O forPurchasing, forDesk;
    } cases[] = {
        {"its own action", {&purchasing}, O::ThisWindow, O::OtherWindow},
        {"two of its own", {&purchasing, &purchasing}, O::ThisWindow, O::OtherWindow},
        {"no window named", {nullptr}, O::OtherWindow, O::OtherWindow},
        {"its own and another's", {&purchasing, &desk}, O::OtherWindow, O::OtherWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        for (const QObject* by : c.acting)
            addStaff(by);
        letNoticesArrive();
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard[0].originFor(&purchasing), c.forPurchasing);
        EXPECT_EQ(heard[0].originFor(&desk), c.forDesk);
    }

    // Named only while held: the next action is nobody's.
    { const ActionOrigin origin(shop.db, &purchasing); }
    heard.clear();
    addStaff(nullptr);
    letNoticesArrive();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].originFor(&purchasing), O::OtherWindow);
}

// Without an event loop (a worker's plain thread) nobody follows a notice until it is asked for.
TEST(ChangeNotifierTest, WithoutAnEventLoopNoticesWaitToBeDelivered)
{
    QList<ShopChange> heard;
    // A plain std::thread has no Qt event loop; the notifier and its connection live on it, and
    // join comes before heard is checked.
    std::thread([&] {
        ChangeNotifier notices;
        QObject::connect(&notices, &ChangeNotifier::changed, [&](const ShopChange& c) { heard << c; });
        notices.notify({ShopChange::Stock, {"01010001"}});
        notices.notify({ShopChange::Stock, {"01010002"}});
        // Both notify calls are held until deliver sends them as one notice with both codes in the
        // order given.
        EXPECT_TRUE(heard.isEmpty());
        notices.deliver();
    }).join();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].productCodes, (QStringList{"01010001", "01010002"}));
}

} // namespace
