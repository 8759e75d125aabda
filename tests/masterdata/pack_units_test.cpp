/*
 * Tests PackUnits, the stored pack model beneath PackEdits. It covers exact base-quantity
 * arithmetic, checks on typed factors, stock shown in the largest pack, and each product's list of
 * units with derived prices. It also covers lookup by scanned barcode, validation of pack lists,
 * and the schema upgrade that gives older document lines a factor. The free tests call static
 * helpers only. The PackCatalog fixture adds two products straight into pinming.
 */
#include "TempShop.h"

#include "datastore/Schema.h"
#include "masterdata/Barcode.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Dereferences the parse result unchecked, so only valid numeric text may be passed.
Decimal d(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// The one price goes into both xiaoshoujia and by5, so the base retail and wholesale prices are
// equal. An empty barcode is stored as NULL.
qint64 addProduct(const Database& db, const QString& code, const QString& name, const QString& unit,
                  const QString& price, const QString& barcode = {})
{
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5, tiaoma) "
            "VALUES (?, ?, ?, 0, 0, 0, ?, ?, ?)",
            {code, name, unit, price, price, barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : barcode})
        .finish();
    return db.scalar("SELECT id FROM pinming WHERE bianma = ?", {code}).toLongLong();
}

TEST(PackUnits, BaseQuantityIsExactOrRefused)
{
    struct Case
    {
        const char *quantity, *factor, *base; // base "" = refused
    } cases[] = {
        {"2", "200", "400"},       {"1.5", "200", "300"},        {"0.5", "2.5", "1.25"},
        {"-1", "200", "-200"},     {"0.000001", "1", "0.000001"}, {"0.000001", "1.5", ""},
        {"0.3", "0.000011", ""}, // below 1 as a factor is refused elsewhere; the sum is still checked
        {"9000000000000", "10", ""},
    };
    // For example, 1.5 × 200 gives 300 and 0.5 × 2.5 gives 1.25. The product 0.000001 × 1.5 =
    // 0.0000015 needs a seventh decimal and is refused. 9000000000000 × 10 is refused as too
    // large.
    for (const Case& c : cases) {
        const auto base = PackUnits::baseQuantity(d(c.quantity), d(c.factor));
        if (*c.base)
            EXPECT_EQ(base.value_or(Decimal()).toString(), QString::fromLatin1(c.base)) << c.quantity << "×" << c.factor;
        else
            EXPECT_FALSE(base) << c.quantity << "×" << c.factor;
    }
}

TEST(PackUnits, FactorsRefusedInWords)
{
    // Refused: empty text, zero, negatives, non-numbers, factors below 1, and more than six
    // decimals. Surrounding spaces are accepted.
    for (const char* typed : {"", "0", "-5", "abc", "0.5", "2.0000001"})
        EXPECT_TRUE(PackUnits::factorProblem(QString::fromUtf8(typed))) << typed;
    for (const char* typed : {"1", "200", "2.5", " 100 "})
        EXPECT_FALSE(PackUnits::factorProblem(QString::fromUtf8(typed))) << typed;
}

TEST(PackUnits, StockShownInTheLargestPack)
{
    // Two packs of product 1: 盒 holds 10 and 箱 holds 200.
    const QList<PackUnit> packs{{1, 1, "盒", d("10"), {}, {}, {}}, {2, 1, "箱", d("200"), {}, {}, {}}};
    // 640 is 3 × 200 with 40 left. The remainder is shown in the base unit, not in boxes of 10.
    EXPECT_EQ(PackUnits::stockText(d("640"), "个", packs), "3箱 40个");
    EXPECT_EQ(PackUnits::stockText(d("600"), "个", packs), "3箱");
    EXPECT_EQ(PackUnits::stockText(d("40"), "个", packs), "40个");
    // A negative stock is shown as its magnitude, in parentheses after a minus sign.
    EXPECT_EQ(PackUnits::stockText(d("-250"), "个", packs), "-(1箱 50个)");
    // A fractional remainder stays in the base unit: 250.5 is 2 × 100 plus 50.5.
    EXPECT_EQ(PackUnits::stockText(d("250.5"), "米", {{1, 1, "卷", d("100"), {}, {}, {}}}), "2卷 50.5米");
    EXPECT_EQ(PackUnits::stockText(d("7"), "个", {}), "7个");
}

class PackCatalog : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        screwId = addProduct(shop.db, "10010001", "螺丝M4", "个", "0.2", "6901234567892");
        cableId = addProduct(shop.db, "10010006", "电线", "米", "1.5");
    }
    // Reads the product again on each call, so it reflects what is stored now.
    std::optional<Product> screw() const { return ProductCatalog(shop.db).byId(screwId); }

    TempShop shop;
    qint64 screwId = 0, cableId = 0;
};

TEST_F(PackCatalog, PacksStoredAndScannedWithTheirPrices)
{
    const PackUnits packs(shop.db);
    EXPECT_FALSE(packs.any());
    // A PackUnit holds id, product id, name, factor, barcode, retail price and wholesale price. Id
    // 0 marks a pack not yet stored.
    const QList<PackUnit> edited{{0, screwId, "盒", d("100"), "4006381333931", d("18"), {}},
                                 {0, screwId, "箱", d("200"), {}, {}, d("35")}};
    ASSERT_FALSE(packs.problem(*screw(), edited));
    packs.save(screwId, edited);
    EXPECT_TRUE(packs.any());

    // The base unit comes first, then the packs in the order they were saved.
    const auto units = packs.unitsOf(*screw());
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0].name, "个");
    EXPECT_TRUE(units[0].isBase());
    EXPECT_EQ(units[1].name, "盒");
    EXPECT_EQ(units[1].retailPrice.toString(), "18");   // its own price
    EXPECT_EQ(units[1].wholesalePrice.toString(), "20"); // empty: 0.2 × 100
    // The carton has no retail price of its own, so it becomes 0.2 × 200 = 40.
    EXPECT_EQ(units[2].retailPrice.toString(), "40");
    EXPECT_EQ(units[2].wholesalePrice.toString(), "35");

    const auto pack = packs.byScan("4006381333931");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->product.id, screwId);
    EXPECT_EQ(pack->unit.name, "盒");
    EXPECT_EQ(pack->unit.factor.toString(), "100");
    // The product's own barcode scans as its base unit.
    const auto piece = packs.byScan("6901234567892");
    ASSERT_TRUE(piece);
    EXPECT_TRUE(piece->unit.isBase());
    // No product or pack here carries this barcode.
    EXPECT_FALSE(packs.byScan("5012345678900"));
    EXPECT_EQ(packs.unitNamed(*screw(), "箱")->factor.toString(), "200");
    EXPECT_FALSE(packs.unitNamed(*screw(), "卷"));

    // Edited again: the kept pack keeps its row, a removed one goes.
    QList<PackUnit> again = packs.of(screwId);
    const qint64 boxId = again[0].id;
    // Drops the carton and changes the box's factor. The box must keep its row id rather than be
    // re-inserted.
    again.removeLast();
    again[0].factor = d("120");
    packs.save(screwId, again);
    ASSERT_EQ(packs.of(screwId).size(), 1);
    EXPECT_EQ(packs.of(screwId)[0].id, boxId);
    EXPECT_EQ(packs.of(screwId)[0].factor.toString(), "120");
}

TEST_F(PackCatalog, BadPacksAndTakenBarcodesRefused)
{
    const PackUnits packs(shop.db);
    // The cable's pack takes this barcode, so the screw's cases can clash with it.
    packs.save(cableId, {{0, cableId, "卷", d("100"), "4006381333931", {}, {}}});
    const Product p = *screw();
    struct Case
    {
        PackUnit pack;
        const char* inRefusal;
    } cases[] = {
        {{0, screwId, " ", d("10"), {}, {}, {}}, "不能空白"},
        {{0, screwId, "个", d("10"), {}, {}, {}}, "基本单位相同"},
        {{0, screwId, "盒", d("0"), {}, {}, {}}, "不小于 1"},
        {{0, screwId, "盒", d("-3"), {}, {}, {}}, "不小于 1"},
        {{0, screwId, "盒", d("10"), "4006381333931", {}, {}}, "电线"},   // another product's pack
        {{0, screwId, "盒", d("10"), "6901234567892", {}, {}}, "商品本身"}, // its own barcode
        {{0, screwId, "盒", d("10"), "10010006", {}, {}}, "商品编号"},      // another product's code
        {{0, screwId, "盒", d("10"), "6901234567893", {}, {}}, "校验位"},
        {{0, screwId, "盒", d("10"), {}, d("-1"), {}}, "负数"},
    };
    for (const Case& c : cases) {
        // Each case is checked alone, as a one-pack list.
        const auto refusal = packs.problem(p, {c.pack});
        ASSERT_TRUE(refusal) << c.inRefusal;
        EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.inRefusal))) << refusal->toStdString();
    }
    // Two packs with the same name are refused even when their factors differ.
    const auto twice = packs.problem(p, {{0, screwId, "盒", d("10"), {}, {}, {}}, {0, screwId, "盒", d("20"), {}, {}, {}}});
    ASSERT_TRUE(twice);
    EXPECT_TRUE(twice->contains("重复"));
    // A product may not take a barcode a pack carries either.
    const auto taken = Barcode::storeProblem(shop.db, "4006381333931", screwId);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->contains("包装")) << taken->toStdString();
}

TEST(PackUnitsUpgrade, OlderLinesAreInBaseUnits)
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    // Builds a version-21 shop whose document lines have no factor set. Opening the database must
    // upgrade it to the latest schema.
    ASSERT_TRUE(makeOlderShop(folder, 21, [](const Database& db) {
        db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, bianhao) "
                "VALUES ('张三', '10010001', '螺丝M4', '个', 30, 0.2, 6, '000001')")
            .finish();
        db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, b) "
                "VALUES ('10010001', '螺丝M4', '个', 400, 0.1, 40, '000001')")
            .finish();
    }));
    Database db;
    QString msg;
    ASSERT_TRUE(folder.openDatabase(db, &msg)) << msg.toStdString();
    EXPECT_EQ(Schema::storedVersion(db), Schema::latestVersion());
    // Every line written before packs existed reads as factor 1, that is, in base units.
    EXPECT_EQ(Decimal::fromVariant(db.scalar("SELECT huansuan FROM songhuodan")).toString(), "1");
    EXPECT_EQ(Decimal::fromVariant(db.scalar("SELECT huansuan FROM jinhuo")).toString(), "1");
    EXPECT_FALSE(PackUnits(db).any());
}

} // namespace
