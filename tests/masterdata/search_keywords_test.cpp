/*
 * Tests SearchKeywords: adding and removing product and customer keywords, searching customers by
 * text, and listing customer names in reading order. Keyword lists are ListQuery descriptors, some
 * from ProductCatalog and some from SearchKeywords, and all are run here through
 * ProductCatalog::open. column0 collects the first column of such a query in row order.
 */
#include "TempShop.h"

#include "masterdata/SearchKeywords.h"

#include <gtest/gtest.h>

namespace {

QStringList column0(const Database& db, const ListQuery& l)
{
    // A ProductCatalog is made for each call only to run the query, including SearchKeywords' own
    // customer queries.
    QSqlQuery q = ProductCatalog(db).open(l);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

TEST(SearchKeywords, ProductKeywordsFindNamesContainingThem)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // All three products share one code; only their names matter to keyword matching.
    for (const char* name : {"红色圆珠笔", "蓝色圆珠笔", "铅笔"})
        shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('12010001', ?)", {QString(name)}).finish();
    const SearchKeywords k(shop.db);
    EXPECT_TRUE(k.addProductKeyword("圆珠笔").done);
    // Blanks around a keyword are trimmed: " 红色 " is stored as 红色.
    EXPECT_TRUE(k.addProductKeyword(" 红色 ").done);
    // A duplicate product keyword is refused with a Stop notice, while a duplicate customer
    // keyword below is refused without any text.
    const ActionResult again = k.addProductKeyword("圆珠笔");
    EXPECT_FALSE(again.done);
    EXPECT_EQ(again.notice.text, "     已经有这个商品的类别！  ");
    EXPECT_EQ(again.notice.title, "提示");
    EXPECT_EQ(again.notice.icon, Prompter::Icon::Stop);
    // A keyword of blanks only is empty after trimming and is not added.
    EXPECT_FALSE(k.addProductKeyword("  ").done); // nothing to add
    EXPECT_EQ(column0(shop.db, ProductCatalog::keywordList()), (QStringList{"圆珠笔", "红色"}));

    // A keyword lists the products whose names contain it: 铅笔 does not contain 圆珠笔.
    EXPECT_EQ(column0(shop.db, ProductCatalog::productsWithKeyword("圆珠笔")), (QStringList{"红色圆珠笔", "蓝色圆珠笔"}));
    EXPECT_EQ(column0(shop.db, ProductCatalog::productsWithKeyword("红色")), QStringList{"红色圆珠笔"});

    EXPECT_TRUE(k.removeProductKeyword("红色").done);
    // Removing a keyword that is not there still counts as done.
    EXPECT_TRUE(k.removeProductKeyword("没有的").done); // changes nothing
    EXPECT_EQ(column0(shop.db, ProductCatalog::keywordList()), QStringList{"圆珠笔"});
}

TEST(SearchKeywords, CustomerKeywordsAndSearch)
{
    TempShop shop;
    for (const char* name : {"东方五金店", "西城文具", "东方文具", "100%商行", "O'Neil"})
        shop.db.exec("INSERT INTO kehu(kehu) VALUES (?)", {QString(name)}).finish();
    const SearchKeywords k(shop.db);
    EXPECT_TRUE(k.addCustomerKeyword("文具").done);
    const ActionResult twice = k.addCustomerKeyword("文具");
    EXPECT_FALSE(twice.done);
    EXPECT_TRUE(twice.notice.text.isEmpty()); // silently not added
    EXPECT_EQ(column0(shop.db, SearchKeywords::customerKeywordList()), QStringList{"文具"});

    // % and ' match only themselves, and an empty text lists every customer.
    const struct { const char* text; QStringList found; } cases[] = {
        {"文具", {"东方文具", "西城文具"}},
        {"东方", {"东方五金店", "东方文具"}},
        {"%", {"100%商行"}},
        {"'", {"O'Neil"}},
        {"", {"100%商行", "O'Neil", "东方五金店", "东方文具", "西城文具"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column0(shop.db, SearchKeywords::customersNamedLike(c.text)), c.found) << c.text;

    EXPECT_TRUE(k.removeCustomerKeyword("文具").done);
    EXPECT_TRUE(column0(shop.db, SearchKeywords::customerKeywordList()).isEmpty());
}

TEST(SearchKeywords, CustomerNamesReadInPinyinOrder)
{
    TempShop shop;
    // The empty name is stored but left out of customerNames.
    for (const char* name : {"张三", "李四", "王五", "阿明", "客户10", "客户2", ""})
        shop.db.exec("INSERT INTO kehu(kehu) VALUES (?)", {QString(name)}).finish();
    const SearchKeywords k(shop.db);
    // Names come in pinyin order, with numbers compared by value: 客户2 comes before 客户10, and the
    // empty name is dropped.
    EXPECT_EQ(k.customerNames(), (QStringList{"阿明", "客户2", "客户10", "李四", "王五", "张三"}));
    // With a text given, only names containing it are listed, in the same order.
    EXPECT_EQ(k.customerNames("客户"), (QStringList{"客户2", "客户10"}));
}
