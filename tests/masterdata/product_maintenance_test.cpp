/*
 * Tests ProductMaintenance as an administrator would use it. It moves a product into another
 * category under a fresh code, and deletes products by code prefix or by name. MaintenanceShop
 * seeds eight products, each with quantity 2, purchase price 1.25 and amount 2.5, named 品 followed
 * by the code. Results are read from the returned ActionResult (done, value and notice text), then
 * checked against the pinming table and the caozuojilu log.
 */
#include "TempShop.h"

#include "masterdata/ProductMaintenance.h"

#include <gtest/gtest.h>

namespace {

struct MaintenanceShop : TempShop
{
    MaintenanceShop()
    {
        // The sign-in comes first so that the session handed to ProductMaintenance is an
        // administrator's; the deletion test switches it off near its end.
        signInAdmin();
        // 1102X is not a full eight-digit code, yet it still falls under prefix 1102 in the
        // deletion test.
        for (const char* code : {"01020003", "03050001", "03050002", "11010001", "11020001", "11020002", "11030001",
                                 "1102X"})
            db.exec("INSERT INTO pinming(bianma, pinming, shuliang, jinhuojia, jine) VALUES (?, ?, 2, 1.25, 2.5)",
                    {code, QString("品") + code})
                .finish();
    }
    QStringList codes() const
    {
        // Codes are sorted so that lists of remaining products compare independently of insertion
        // order.
        QSqlQuery q = db.exec("SELECT bianma FROM pinming ORDER BY bianma");
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // m() builds a new ProductMaintenance on each call, and the deletion test calls it again after
    // the sign-in changes.
    ProductMaintenance m() const { return ProductMaintenance(db, session); }
};

} // namespace

TEST(ProductMaintenance, RecodeIntoFilledAndEmptyCategory)
{
    MaintenanceShop shop;
    ASSERT_TRUE(shop.ok());
    const ProductMaintenance m = shop.m();
    EXPECT_EQ(m.nameOfCode("01020003"), "品01020003");
    EXPECT_EQ(m.nameOfCode("99999999"), "没有此编号的商品，请查正。");

    // 03、五金 and 05、螺丝 make category 0305, which already holds 0001 and 0002, so the product
    // becomes 03050003.
    const ActionResult filled = m.recode("01020003", "03、五金", "05、螺丝");
    ASSERT_TRUE(filled.done);
    EXPECT_EQ(filled.value, "03050003");
    // Category 0401 is empty, so the first serial 0001 is taken.
    const ActionResult empty = m.recode("03050003", "04、文具", "01、笔");
    EXPECT_EQ(empty.value, "04010001");
    EXPECT_EQ(shop.db.scalar("SELECT bianma FROM pinming WHERE pinming = '品01020003'").toString(), "04010001");
    // The newest log row names the product and its code before and after the second move.
    EXPECT_EQ(shop.db.scalar("SELECT neirong FROM caozuojilu ORDER BY id DESC").toString(),
              "商品：品01020003；编号：03050003 → 04010001");

    // The last case is refused because 01020003 no longer exists after the first move.
    const struct { const char* code; const char* l1; const char* l2; const char* message; } refused[] = {
        {"", "03、五金", "05、螺丝", "请输入要更改的原编号。"},
        {"03050001", "", "05、螺丝", "请输入要重新存放的目录。"},
        {"03050001", "03、五金", "", "请输入要重新存放的目录。"},
        {"01020003", "03、五金", "05、螺丝", "没有此编号的商品，请查正。"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(m.recode(r.code, r.l1, r.l2).notice.text, QString(r.message)) << r.code;

    // A full category takes no more products.
    shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('05019999', '最后')").finish();
    EXPECT_EQ(m.recode("03050001", "05、杂", "01、杂").notice.text, "类别“0501”的9999个商品编号已经用完，无法再存放商品。");
    EXPECT_EQ(shop.db.scalar("SELECT bianma FROM pinming WHERE pinming = '品03050001'").toString(), "03050001");
}

TEST(ProductMaintenance, DeletionRemovesExactlyItsProductsAndSaysHowMany)
{
    MaintenanceShop shop;
    const ProductMaintenance m = shop.m();
    const auto extent = m.extentOfPrefix("1102");
    // The amount in the question is the sum of the three stored amounts: 3 × 2.5 = 7.50.
    EXPECT_EQ(extent.count, 3); // 11020001, 11020002 and the odd code 1102X
    EXPECT_EQ(ProductMaintenance::question("二级分类“02、螺丝”", extent),
              "二级分类“02、螺丝”：共 3 个商品，库存金额 7.50 元。\n      是否真的要删除？ 要请按“是”，不要请按“否”     ");

    EXPECT_TRUE(m.deleteWithPrefix("1102").done);
    EXPECT_EQ(shop.codes(), (QStringList{"01020003", "03050001", "03050002", "11010001", "11030001"}));
    // A prefix with no products left is neither done nor reported.
    EXPECT_FALSE(m.deleteWithPrefix("1102").done); // nothing left, nothing said
    EXPECT_TRUE(m.deleteWithPrefix("1102").notice.text.isEmpty());

    // Prefix 11 takes 11010001 and 11030001; the named deletion then takes 03050001.
    EXPECT_TRUE(m.deleteWithPrefix("11").done);
    EXPECT_TRUE(m.deleteNamed("品03050001").done);
    EXPECT_EQ(shop.codes(), (QStringList{"01020003", "03050002"}));
    // A name that matches nothing is said to, not passed over in silence.
    const ActionResult none = m.deleteNamed("品03050001");
    EXPECT_FALSE(none.done);
    EXPECT_EQ(none.notice.text, "没有商品名称为“品03050001”的商品，什么也没有删除。");
    // Only the three deletions that removed something were logged; the one that matched nothing
    // was not.
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '删除商品'").toInt(), 3);

    shop.signInAdmin(false);
    // Once not signed in as administrator, the deletion is refused and both products stay.
    EXPECT_EQ(shop.m().deleteNamed("品03050002").notice.text, "权限不够！只有管理员可以处理。");
    EXPECT_EQ(shop.codes().size(), 2);
}
