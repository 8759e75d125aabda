/*
 * Tests ProductCatalog against a temporary shop database. It covers normalising a typed category
 * prefix, the list queries filtered by prefix, category and name, category and single-product
 * lookups, and choosing the next free code in a four-digit category. Products go straight into the
 * pinming table through a helper. A ProductCatalog built on the same database then runs each
 * ListQuery through open(), and the first column is read back in row order.
 */
#include "TempShop.h"

#include "masterdata/ProductCatalog.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Only the code, the name and the sale price vary. Unit, quantity 5, purchase price 0.5 and by5
// 0.8 are fixed, and the test below reads that by5 back as wholesalePrice. The price defaults to
// "1".
void addProduct(TempShop& shop, const QString& code, const QString& name, const QString& price = "1")
{
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, xiaoshoujia, by5) "
                 "VALUES (?, ?, '个', 5, 0.5, ?, 0.8)",
                 {code, name, price})
        .finish();
}

// The rows come back in the query's own order, so each expected list below also checks that order.
QStringList names(const ProductCatalog& c, const ListQuery& l)
{
    QSqlQuery q = c.open(l);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

TEST(ProductCatalog, PrefixBox)
{
    // A single digit is zero-padded ("1" gives "01") and two digits are kept. Empty stays empty,
    // three digits give an empty prefix, and surrounding blanks are trimmed (" 3 " gives "03").
    const struct { const char* typed; const char* prefix; } cases[] = {
        {"1", "01"}, {"12", "12"}, {"", ""}, {"123", ""}, {" 3 ", "03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductCatalog::normalisedPrefix(c.typed), QString(c.prefix)) << c.typed;
}

TEST(ProductCatalog, ListsFilterByPrefixCategoryAndName)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // The codes read as two digits of level 1, two of level 2 and a four-digit serial: 01030001
    // sits in category 0103, which productsInCategory("0103") finds below.
    addProduct(shop, "01020001", "扳手");
    addProduct(shop, "01030001", "钳子");
    addProduct(shop, "10010001", "胶带");
    addProduct(shop, "11010001", "100%棉布");
    addProduct(shop, "11010002", "1000棉线");
    addProduct(shop, "11010003", "a_b");
    addProduct(shop, "11010004", "axb");
    ProductCatalog c(shop.db);

    // "1" filters like "01": products of 01, not 10 or 11.
    EXPECT_EQ(names(c, ProductCatalog::productsWithPrefix(ProductCatalog::normalisedPrefix("1"))),
              (QStringList{"扳手", "钳子"}));
    // An empty prefix lists nothing rather than every product.
    EXPECT_TRUE(names(c, ProductCatalog::productsWithPrefix("")).isEmpty());
    EXPECT_EQ(names(c, ProductCatalog::productsInCategory("0103")), QStringList{"钳子"});
    // Typed % and _ match only themselves.
    EXPECT_EQ(names(c, ProductCatalog::productsNamedLike("0%")), QStringList{"100%棉布"});
    EXPECT_EQ(names(c, ProductCatalog::productsNamedLike("_")), QStringList{"a_b"});
    // Both 100%棉布 and 1000棉线 contain 棉; the limit of 1 keeps the first in sort order.
    EXPECT_EQ(c.searchNames("棉", 1), QStringList{"100%棉布"}); // sorted, limited
    // All seven inserted products are listed.
    EXPECT_EQ(names(c, ProductCatalog::allProducts()).size(), 7);
}

TEST(ProductCatalog, CategoriesAndLookups)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // level1List below also holds 10、默认分类, which is not inserted here, so the temporary shop
    // already has it.
    shop.db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('12', '12、文具')").finish();
    shop.db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('12', '03、笔')").finish();
    // The apostrophe in the name checks that lookups by name handle quoting.
    addProduct(shop, "12030001", "O'Neil 笔", "2.5");
    ProductCatalog c(shop.db);
    EXPECT_EQ(names(c, ProductCatalog::level1List()), (QStringList{"10、默认分类", "12、文具"}));
    EXPECT_EQ(c.level1Code("12、文具"), "12");
    EXPECT_EQ(names(c, ProductCatalog::level2List("12")), QStringList{"03、笔"});
    // The level-2 code joins the level-1 code with the two digits before 、 in the entry: "12" and
    // "03、笔" give "1203".
    EXPECT_EQ(ProductCatalog::level2Code("12", "03、笔"), "1203");

    const auto byName = c.byName("O'Neil 笔");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->code, "12030001");
    EXPECT_EQ(byName->salePrice, *Decimal::parse(u"2.5"));
    EXPECT_EQ(byName->wholesalePrice, *Decimal::parse(u"0.8"));
    const auto byCode = c.byCode("12030001");
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->name, "O'Neil 笔");
    EXPECT_FALSE(c.byCode("99999999"));
    // byName needs the whole name; a leading part of it finds nothing.
    EXPECT_FALSE(c.byName("O'Neil"));
}

TEST(ProductCatalog, HandTypedProductsGetTheNextCodeOf1001)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    ProductCatalog c(shop.db);
    // An empty category starts at serial 0001.
    EXPECT_EQ(c.nextCodeIn("1001"), "10010001");
    addProduct(shop, "10010001", "甲");
    addProduct(shop, "10020005", "乙"); // another category does not count
    // Only codes inside 1001 count, so the highest serial 0001 gives 0002, and 10020005 is
    // ignored.
    EXPECT_EQ(c.nextCodeIn("1001"), "10010002");
    addProduct(shop, "10019999", "丙");
    // With serial 9999 taken there is no next code, instead of 10020000 in the next category.
    EXPECT_FALSE(c.nextCodeIn("1001")); // would run into category 1002
}
