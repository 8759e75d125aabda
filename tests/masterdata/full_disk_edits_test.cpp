/*
 * Runs the catalogue, customer, keyword, stock-limit and clearing edits against a shop whose files
 * sit on a SmallDisk. The fixture seeds categories and two products while there is still room. The
 * test then fills the disk, runs every attempt, and checks each message, and that no table
 * changed. It then frees the disk and repeats one edit. Each Attempt reduces its action's result
 * to the text it showed, so results of different shapes can be checked by one loop.
 */
#include "SmallDisk.h"
#include "TempShop.h"

#include "inventory/StockLimits.h"
#include "masterdata/CustomerDetails.h"
#include "masterdata/PriceEdits.h"
#include "masterdata/ProductMaintenance.h"
#include "masterdata/SearchKeywords.h"
#include "users/SuperUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The catalogue and customer edits on a full disk: each says the disk is full in the
// operator's language, stores nothing, and goes through once there is room again.
class FullDiskEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Where the machine cannot provide a small disk, the test is skipped with the reason
        // SmallDisk gives rather than failing.
        if (!disk.available())
            GTEST_SKIP() << disk.why().toStdString();
        // The shop's database is placed on the small disk so that filling the disk reaches the
        // engine's writes.
        shop = std::make_unique<TempShop>(disk.path());
        ASSERT_TRUE(shop->ok()) << shop->error().toStdString();
        shop->signInAdmin();
        // Category 03 with subcategory 05 gives the recode attempt a target, and the two products
        // under prefix 01 give the delete attempts rows they would remove.
        shop->db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
        shop->db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、笔')").finish();
        shop->db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                      "VALUES ('01010001', '扳手', '个', 10, 8, 80, 12.5), ('01010002', '钳子', '把', 5, 6, 30, 9)")
            .finish();
    }

    void TearDown() override
    {
        // A skipped SetUp leaves shop null, so the disk is only freed after a shop was built on
        // it.
        if (shop)
            disk.free();
    }

    qint64 idOf(const char* code) const
    {
        // Product ids are looked up by code because the price grid and stock limits address rows
        // by id.
        return shop->db.scalar("SELECT id FROM pinming WHERE bianma = ?", {QString::fromLatin1(code)}).toLongLong();
    }

    SmallDisk disk;
    std::unique_ptr<TempShop> shop;
};

struct Attempt
{
    const char* action;
    // What the action says; empty when it went through.
    std::function<QString(TempShop&, qint64)> run;
};

QString saidBy(const ActionResult& r)
{
    // An empty string stands for success, so every attempt can be checked through the one loop
    // below.
    return r.done ? QString() : r.notice.text;
}

} // namespace

TEST_F(FullDiskEditsTest, EveryEditNamesTheFullDiskAndStoresNothing)
{
    const std::vector<Attempt> attempts = {
        {"delete by name", [](TempShop& s, qint64) { return saidBy(ProductMaintenance(s.db, s.session).deleteNamed("钳子")); }},
        {"delete a category", [](TempShop& s, qint64) { return saidBy(ProductMaintenance(s.db, s.session).deleteWithPrefix("01")); }},
        {"recode", [](TempShop& s, qint64) { return saidBy(ProductMaintenance(s.db, s.session).recode("01010001", "03、文具", "05、笔")); }},
        {"price grid", [](TempShop& s, qint64 id) { return saidBy(PriceEdits(s.db, s.session).save({{id, PriceEdits::SalePrice, "13"}})); }},
        {"customer details", [](TempShop& s, qint64) { return saidBy(CustomerDetails(s.db, s.session).save({"张三", "张三五金店", "555", "", "", "", "", ""})); }},
        {"keyword", [](TempShop& s, qint64) { return saidBy(SearchKeywords(s.db).addProductKeyword("扳")); }},
        {"stock limits", [](TempShop& s, qint64 id) {
             // StockLimits reports through ok and message rather than an ActionResult, so its
             // result is turned into the same empty-or-text form here.
             const auto saved = StockLimits(s.db, s.session).save({{id, true, Decimal::fromInt(50), false, {}}});
             return saved.ok ? QString() : saved.message;
         }},
        {"clearing", [](TempShop& s, qint64) {
             // The clearing result carries its ActionResult in outcome.
             const auto c = SuperUser(s.db, s.session).clearDatabase(s.home(), s.folder->imageDir());
             return c.outcome.done ? QString() : c.outcome.notice.text;
         }},
    };
    // The id is read before the disk is filled, while every statement still has room.
    const qint64 wrench = idOf("01010001");
    disk.fill();
    for (const Attempt& a : attempts) {
        const QString said = a.run(*shop, wrench);
        EXPECT_TRUE(said.contains("磁盘空间已满")) << a.action << ": " << said.toStdString();
        // The engine's own words only follow as the detail, never lead the message.
        EXPECT_FALSE(said.startsWith("database") || said.contains("数据库错误")) << a.action;
    }
    // Nothing stored: both products remain, the wrench keeps its code and its 12.5 sale price, and
    // no customer or keyword row was added.
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM pinming").toInt(), 2);
    EXPECT_EQ(shop->db.scalar("SELECT bianma FROM pinming WHERE id = ?", {wrench}).toString(), "01010001");
    EXPECT_EQ(shop->db.scalar("SELECT xiaoshoujia FROM pinming WHERE id = ?", {wrench}).toString(), "12.5");
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM kehu").toInt(), 0);
    EXPECT_EQ(shop->db.scalar("SELECT COUNT(*) FROM guanjian").toInt(), 0);

    disk.free();
    // attempts[3] is the price-grid edit; with room again it returns no message and the sale price
    // becomes 13.
    EXPECT_EQ(attempts[3].run(*shop, wrench), QString());
    EXPECT_EQ(shop->db.scalar("SELECT xiaoshoujia FROM pinming WHERE id = ?", {wrench}).toString(), "13");
}
