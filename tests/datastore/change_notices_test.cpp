#include "DeskLines.h"
#include "TempShop.h"

#include "maintenance/PrintSettings.h"
#include "masterdata/Categories.h"
#include "masterdata/PriceEdits.h"
#include "receivables/CustomerLedger.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "users/Personnel.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// What the services tell once their action is stored, heard the way a window hears it.
class ChangeNoticesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        ASSERT_TRUE(shop.logIn("admin", "888888")); // the super-user, who manages staff
        shop.session.AdminKey = DeskOpening::adminKeyFor(shop.db, shop.session.CurrentUser);
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES ('01010001', '扳手', '个', 10, 8, 80, 12.5)")
            .finish();
        QObject::connect(&shop.db.changes(), &ChangeNotifier::changed, [this](const ShopChange& c) { heard << c; });
    }

    qint64 productId() { return shop.db.scalar("SELECT id FROM pinming WHERE bianma = '01010001'").toLongLong(); }

    TempShop shop;
    QList<ShopChange> heard;
};

TEST_F(ChangeNoticesTest, EachWriteTellsTheKindsItChanged)
{
    using K = ShopChange;
    const struct {
        const char* what;
        std::function<bool(ChangeNoticesTest&)> act; // true when the action was stored
        ShopChange::Kinds kinds;
        QStringList codes;
    } cases[] = {
        {"rename in the price editor",
         [](ChangeNoticesTest& t) {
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
             t.heard.clear(); // the line names a new shipper: told on its own
             SalesCommit::Input in;
             in.customer = "新客户";
             in.issuer = "admin";
             in.date = "2026-12-13";
             in.total = "25.00";
             in.received = "0";
             return !SalesCommit(t.shop.db, t.shop.session).commit(in).refusal.has_value();
         },
         K::Kinds(K::Documents) | K::Stock | K::Customers, {"01010001"}},
        {"repayment takes a number",
         [](ChangeNoticesTest& t) {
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
        heard.clear();
        ASSERT_TRUE(c.act(*this));
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard[0].kinds, c.kinds);
        EXPECT_EQ(heard[0].productCodes, c.codes);
    }
}

TEST_F(ChangeNoticesTest, ARefusedActionTellsNothing)
{
    EXPECT_FALSE(Categories(shop.db, shop.session).addLevel1("10", "重复").done); // the code is taken
    EXPECT_FALSE(PriceEdits(shop.db, shop.session).save({{productId(), PriceEdits::SalePrice, "abc"}}).done);
    shop.signInAdmin(false);
    EXPECT_FALSE(PriceEdits(shop.db, shop.session).save({{productId(), PriceEdits::Name, "x"}}).done);
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
