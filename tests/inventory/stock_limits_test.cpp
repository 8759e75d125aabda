/*
 * Checks the stock limit features. These are the query builders that list products at or past
 * their upper or lower limit, by category or by name, and the saving of typed limit changes as one
 * all-or-nothing write under edit rights. Also covered are the parser for a limit cell's text and
 * the grid model that keeps pending edits across list changes until they are saved and cleared.
 */
#include "InventoryFixture.h"

#include "inventory/StockLimits.h"
#include "inventory/StockLimitsModel.h"
#include "masterdata/ProductCatalog.h"

TEST_F(InventoryTest, ProductsAtOrBeyondTheirLimits)
{
    // code, stock, upper, lower
    addProduct("20010001", "上限相等", "20", "1", "20", 20, 1);
    // Reaching a limit counts: 20 against upper 20 is listed above and 19 is not, while 5 against
    // lower 5 is listed below. Stock -2 is below lower 0, a null stock with lower 3 is listed
    // below, and empty limits keep a product off both lists.
    addProduct("20010002", "低于上限", "19", "1", "19", 20, 1);
    addProduct("20010003", "超过上限", "25.5", "1", "25.5", "25", {});
    addProduct("20010004", "下限相等", "5", "1", "5", {}, 5);
    addProduct("20010005", "负库存", "-2", "1", "-2", 100, 0);
    addProduct("20010006", "空的上下限", "0", "1", "0", "", "");
    addProduct("20010007", "库存空", {}, "1", "0", {}, 3);

    const ListQuery above = StockLimits::aboveUpper();
    EXPECT_EQ(column(above.sql, above.params, 1), QStringList({"20010001", "20010003"}));
    const ListQuery below = StockLimits::belowLower();
    EXPECT_EQ(column(below.sql, below.params, 1), QStringList({"20010004", "20010005", "20010007"}));

    const ListQuery cat = StockLimits::inCategory("0102");
    EXPECT_EQ(column(cat.sql, cat.params, 1), QStringList({"01020001", "01020002"}));
    const ListQuery first = StockLimits::inCategory("20");
    EXPECT_EQ(column(first.sql, first.params, 1).size(), 7);
    // An empty category prefix lists nothing rather than every product.
    const ListQuery none = StockLimits::inCategory("");
    EXPECT_TRUE(column(none.sql, none.params, 1).isEmpty());
    // A single quote in the name is matched as text and still finds the product.
    const ListQuery named = StockLimits::named("O'Neil 钳");
    EXPECT_EQ(column(named.sql, named.params, 1), QStringList({"12010001"}));
}

TEST_F(InventoryTest, TypedLimitsAreStoredTogetherOrNotAtAll)
{
    auto idOf = [this](const char* code) {
        return shop.db.scalar("SELECT id FROM pinming WHERE bianma = ?", {QString::fromUtf8(code)}).toLongLong();
    };
    auto limitsOf = [this](const char* code) {
        QSqlQuery q = shop.db.exec("SELECT shangxian, xiaxian FROM pinming WHERE bianma = ?", {QString::fromUtf8(code)});
        q.next();
        return (q.value(0).isNull() ? QString("null") : Decimal::fromVariant(q.value(0)).toString()) + "|"
               + (q.value(1).isNull() ? QString("null") : Decimal::fromVariant(q.value(1)).toString());
    };
    const StockLimits limits(shop.db, shop.session);
    // A Change reads as product id, whether the upper limit is set, its value, then the same for
    // the lower. A false flag leaves that limit as stored, so b's upper stays null.
    StockLimits::Change a{idOf("01020001"), true, dec("50"), true, dec("2.5")};
    StockLimits::Change b{idOf("01020002"), false, {}, true, dec("4")};
    const StockLimits::Saved saved = limits.save({a, b});
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.products, 2);
    EXPECT_EQ(limitsOf("01020001"), "50|2.5");
    EXPECT_EQ(limitsOf("01020002"), "null|4");

    // Clearing a limit; the other one stays.
    ASSERT_TRUE(limits.save({{idOf("01020001"), true, std::nullopt, false, {}}}).ok);
    EXPECT_EQ(limitsOf("01020001"), "null|2.5");

    // When one product cannot be written, none is.
    shop.db.exec("CREATE TRIGGER refuse_wrench BEFORE UPDATE ON pinming WHEN OLD.bianma = '10010001' "
                 "BEGIN SELECT RAISE(ABORT, 'locked'); END").finish();
    const StockLimits::Saved failed = limits.save({{idOf("01030001"), true, dec("9"), false, {}},
                                                   {idOf("10010001"), true, dec("9"), false, {}}});
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.startsWith("库存上下限没有保存")) << failed.message.toStdString();
    EXPECT_EQ(limitsOf("01030001"), "null|null");

    Session operatorSession;
    operatorSession.CurrentUserKey = "op";
    // A session with a user key but no admin key is refused.
    EXPECT_FALSE(StockLimits(shop.db, operatorSession).save({a}).ok);
}

TEST(StockLimitsText, WhatALimitCellAccepts)
{
    // parseLimit gives no value to refuse the text, an empty inner value to clear the limit, or
    // the number. Surrounding spaces are trimmed.
    struct Case
    {
        const char* text;
        bool accepted;
        const char* value; // "" clears
    };
    const Case cases[] = {{"5", true, "5"}, {" 2.5 ", true, "2.5"}, {"", true, ""}, {"  ", true, ""},
                          {"abc", false, ""}, {"1.2.3", false, ""}, {"5a", false, ""}};
    for (const Case& c : cases) {
        const auto r = StockLimits::parseLimit(QString::fromUtf8(c.text));
        EXPECT_EQ(r.has_value(), c.accepted) << c.text;
        if (r) {
            EXPECT_EQ(*r ? (*r)->toString() : QString(), QString::fromUtf8(c.value)) << c.text;
        }
    }
}

TEST_F(InventoryTest, LimitsGridKeepsEditsUntilSavedAcrossLists)
{
    StockLimitsModel model;
    const ProductCatalog catalog(shop.db);
    model.setQuery(catalog.open(StockLimits::inCategory("0102")));
    ASSERT_EQ(model.rowCount(), 2);
    // Only the limit columns are editable: Upper is, Quantity is not.
    EXPECT_TRUE(model.flags(model.index(0, StockLimitsModel::Upper)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, StockLimitsModel::Quantity)) & Qt::ItemIsEditable);

    // Text that is not a number is refused and records no change.
    EXPECT_FALSE(model.setData(model.index(0, StockLimitsModel::Upper), "x"));
    EXPECT_FALSE(model.hasChanges());
    EXPECT_TRUE(model.setData(model.index(0, StockLimitsModel::Upper), "30"));
    EXPECT_TRUE(model.setData(model.index(1, StockLimitsModel::Lower), "1"));
    EXPECT_EQ(model.index(0, StockLimitsModel::Upper).data().toString(), "30");

    // Another category and back: the typed values are still there.
    model.setQuery(catalog.open(StockLimits::inCategory("10")));
    model.setQuery(catalog.open(StockLimits::inCategory("0102")));
    EXPECT_EQ(model.index(0, StockLimitsModel::Upper).data().toString(), "30");
    EXPECT_EQ(model.index(1, StockLimitsModel::Lower).data().toString(), "1");
    // After switching categories and back, both typed values are still shown, and the two edits
    // come back from changes().
    ASSERT_EQ(model.changes().size(), 2);

    // After saving and clearing, the values come from the database: upper 30 is stored, and row
    // 0's lower is empty.
    ASSERT_TRUE(StockLimits(shop.db, shop.session).save(model.changes()).ok);
    model.clearChanges();
    model.setQuery(catalog.open(StockLimits::inCategory("0102")));
    EXPECT_EQ(model.index(0, StockLimitsModel::Upper).data().toString(), "30");
    EXPECT_EQ(model.index(0, StockLimitsModel::Lower).data().toString(), "");
    // Stored values show as numbers.
    const ListQuery above = StockLimits::belowLower();
    // With its stored lower limit of 1, 01020002 is the only product listed below its lower limit.
    EXPECT_EQ(column(above.sql, above.params, 1), QStringList({"01020002"}));
}
