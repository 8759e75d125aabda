/*
 * Tests PackEdits, which turns typed pack rows into stored packs for one product. A row holds an
 * id, a name, and text for the factor, barcode, retail price and wholesale price. The fixture
 * signs in as admin and adds two products: a screw with its own barcode, and a cable whose pack
 * already carries a barcode, so that clashes with another product can be tried. The tests cover
 * refusals given in words, the admin-only rule, storage with audit rows, the warning for packs
 * that old documents use, and removal of packs when a product is deleted.
 */
#include "TempShop.h"

#include "masterdata/Barcode.h"
#include "masterdata/PackEdits.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductMaintenance.h"

#include <gtest/gtest.h>

namespace {

using Row = PackEdits::Row;

class PackEditsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        // Each product is looked up again by its code, so both codes must be unique within the
        // shop.
        screwId = add("10010001", "螺丝M4", "个", "6901234567892");
        cableId = add("10010006", "电线", "米", {});
        // The cable's pack is written through PackUnits directly, without PackEdits checks. Its
        // barcode then exists as another product's pack for the refusal cases below.
        PackUnits(shop.db).save(cableId, {{0, cableId, "卷", *Decimal::parse(u"100"), "4006381333931", {}, {}}});
    }
    // Writes the product straight into pinming with fixed prices of 0.2 and 0.15. An empty barcode
    // becomes SQL NULL rather than an empty string.
    qint64 add(const QString& code, const QString& name, const QString& unit, const QString& barcode) const
    {
        shop.db
            .exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5, tiaoma) "
                  "VALUES (?, ?, ?, 0, 0, 0, 0.2, 0.15, ?)",
                  {code, name, unit, barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : barcode})
            .finish();
        return shop.db.scalar("SELECT id FROM pinming WHERE bianma = ?", {code}).toLongLong();
    }
    int count(const QString& sql, const QVariantList& params = {}) const { return shop.db.scalar(sql, params).toInt(); }

    TempShop shop;
    qint64 screwId = 0, cableId = 0;
};

TEST_F(PackEditsTest, TypedPacksAreRefusedInWordsAndNothingIsStored)
{
    // Each case pairs the typed rows with a fragment that the refusal text must contain.
    const struct
    {
        QList<Row> rows;
        const char* inRefusal;
    } cases[] = {
        {{{0, "盒", "0", {}, {}, {}}}, "不小于 1"},
        {{{0, "盒", "-5", {}, {}, {}}}, "包装“盒”"},
        {{{0, "盒", "abc", {}, {}, {}}}, "包装“盒”"},
        {{{0, "盒", "", {}, {}, {}}}, "请填写每个包装含多少"},
        {{{0, "盒", "100", {}, "abc", {}}}, "零售价"},
        {{{0, "盒", "100", {}, {}, "-1"}}, "批发价"},
        {{{0, "盒", "100", "4006381333931", {}, {}}}, "电线"},  // another product's pack
        {{{0, "盒", "100", "10010006", {}, {}}}, "商品编号"},    // another product's code
        {{{0, "个", "100", {}, {}, {}}}, "基本单位相同"},
        {{{0, "盒", "100", {}, {}, {}}, {0, "盒", "200", {}, {}, {}}}, "重复"},
        {{{0, "", "100", {}, {}, {}}}, "不能空白"},
    };
    // A fresh PackEdits is used per case. That nothing was stored is checked once, after every
    // case has run.
    for (const auto& c : cases) {
        const ActionResult r = PackEdits(shop.db, shop.session).save(screwId, c.rows);
        EXPECT_FALSE(r.done) << c.inRefusal;
        EXPECT_TRUE(r.notice.text.contains(QString::fromUtf8(c.inRefusal)))
            << c.inRefusal << ": " << r.notice.text.toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM baozhuang WHERE spid = ?", {screwId}), 0);

    // Signing in without admin rights must refuse even a valid row, before anything is stored.
    shop.signInAdmin(false);
    const ActionResult operatorTry = PackEdits(shop.db, shop.session).save(screwId, {{0, "盒", "100", {}, {}, {}}});
    EXPECT_FALSE(operatorTry.done);
    EXPECT_EQ(operatorTry.notice.text, noRightsText());
    EXPECT_EQ(count("SELECT COUNT(*) FROM baozhuang WHERE spid = ?", {screwId}), 0);
}

TEST_F(PackEditsTest, PacksAreStoredEditedAndAudited)
{
    const PackEdits edits(shop.db, shop.session);
    // The box sets only a retail price. The carton sets a barcode and only a wholesale price.
    const ActionResult r = edits.save(screwId, {{0, "盒", "100", {}, "18", {}}, {0, "箱", "200", "5012345678900", {}, "35"}});
    ASSERT_TRUE(r.done) << r.notice.text.toStdString();
    QList<Row> rows = edits.rowsOf(screwId);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "盒");
    EXPECT_EQ(rows[0].retailPrice, "18");
    EXPECT_EQ(rows[0].wholesalePrice, ""); // empty stays empty: base price × factor
    EXPECT_EQ(rows[1].barcode, "5012345678900");
    // The audit text names the pack, its factor and the base unit, as in 1箱=200个.
    EXPECT_EQ(count("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '修改包装单位' AND neirong LIKE '%1箱=200个%'"), 1);

    // The box's barcode moves to the carton in one save; the box goes.
    const qint64 cartonId = rows[1].id;
    // In a single save the carton drops its barcode, the box is removed, and the carton's factor
    // becomes 240. The carton must keep its database id.
    rows[1].barcode.clear();
    rows.removeFirst();
    rows[0].factor = "240";
    ASSERT_TRUE(edits.save(screwId, rows).done);
    const QList<PackUnit> stored = PackUnits(shop.db).of(screwId);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id, cartonId);
    EXPECT_EQ(stored[0].factor.toString(), "240");
    EXPECT_TRUE(stored[0].barcode.isEmpty());

    // Saving what is already stored writes no audit row.
    const int audits = count("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '修改包装单位'");
    // Re-saving exactly what rowsOf returns must be seen as no change.
    ASSERT_TRUE(edits.save(screwId, edits.rowsOf(screwId)).done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '修改包装单位'"), audits);
}

TEST_F(PackEditsTest, APackOldDocumentsUseIsToldBeforeItGoes)
{
    // The product is loaded before the document lines are added. usedByDocuments then matches
    // lines by its code and unit.
    const Product screw = *ProductCatalog(shop.db).byId(screwId);
    // A delivery line in 箱 with factor 200, and a purchase line in 盒 with factor 1.
    shop.db.exec("INSERT INTO songhuodan(bianma, pinming, danwei, shuliang, huansuan, bianhao) "
                 "VALUES ('10010001', '螺丝M4', '箱', 2, 200, '000001')").finish();
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, huansuan, b) "
                 "VALUES ('10010001', '螺丝M4', '盒', 3, 1, '000001')").finish();
    const PackEdits edits(shop.db, shop.session);
    EXPECT_TRUE(edits.usedByDocuments(screw, "箱"));
    EXPECT_FALSE(edits.usedByDocuments(screw, "盒")); // a factor of 1 is the base unit's line
    // 卷 is the cable's pack, and no screw line uses it.
    EXPECT_FALSE(edits.usedByDocuments(screw, "卷"));
    // Passing true appends the warning that old documents stay unchanged.
    EXPECT_TRUE(PackEdits::removeQuestion("箱", true).endsWith("已有单据使用这个包装，删除后旧单据不变。"));
    EXPECT_FALSE(PackEdits::removeQuestion("盒", false).contains("已有单据"));
}

TEST_F(PackEditsTest, DeletingAProductTakesItsPacks)
{
    ASSERT_TRUE(PackEdits(shop.db, shop.session).save(screwId, {{0, "盒", "100", "5012345678900", {}, {}}}).done);
    // Deleting the screw must remove its pack while the cable's pack stays.
    ASSERT_TRUE(ProductMaintenance(shop.db, shop.session).deleteNamed("螺丝M4").done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM baozhuang WHERE spid = ?", {screwId}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM baozhuang WHERE spid = ?", {cableId}), 1);
    // The freed barcode may go to another product.
    EXPECT_FALSE(Barcode::storeProblem(shop.db, "5012345678900", cableId));

    // The prefix 1001 covers both products, so no pack rows may remain.
    ASSERT_TRUE(ProductMaintenance(shop.db, shop.session).deleteWithPrefix("1001").done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM baozhuang"), 0);
}

} // namespace
