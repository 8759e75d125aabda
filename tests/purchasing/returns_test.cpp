/*
 * Tests ReturnToSupplier on a document in Return mode. Each added line goes into the songhuodantmp
 * scratch table with a negative quantity and amount and a remark naming the supplier. Commit
 * writes the lines to jinhuo and lowers stock and value through the average-cost rules. SetUp
 * gives 笔 a stock of 10 at cost 1.
 */
#include "PurchasingFixture.h"

#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"

class ReturnTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        addProduct("笔", "03050001", "10", "1");
        document.switchTo(PurchaseDocument::Mode::Return);
    }
    // Built when the fixture is constructed, before SetUp switches the fixture's document to
    // Return mode.
    ReturnToSupplier back{shop.db, shop.session, document};
};

TEST_F(ReturnTest, ReturnLowersStockAtTheReturnPrice)
{
    ASSERT_TRUE(back.addLine(line("笔", "2", "1.6")).done);
    EXPECT_EQ(rowsOf("songhuodantmp", "bianma, shuliang, danjia, jine, beizhu"),
              QStringList{"03050001|-2|1.6|-3.2|退货给： 甲公司"});
    ASSERT_TRUE(back.commit().done);
    EXPECT_EQ(rowsOf("jinhuo", "bianma, pinming, shuliang, danjia, jine, beizhu, jingshouren, b"),
              QStringList{"03050001|笔|-2|1.6|-3.2|退货给： 甲公司|admin|000001"});
    // 10 at 1.000 is worth 10; taking out 3.2 leaves 6.80 for 8 units, a cost of 0.850.
    EXPECT_EQ(stockOf("笔"), "8|0.850|6.80");
    EXPECT_TRUE(rowsOf("gonghuodanwei", "jianming").isEmpty()) << "a return registers no supplier";
}

TEST_F(ReturnTest, ReturningTheWholeStock)
{
    ASSERT_TRUE(back.addLine(line("笔", "10", "1.6")).done);
    ASSERT_TRUE(back.commit().done);
    // With nothing left, the cost becomes the return price 1.600 and the value 0.
    EXPECT_EQ(stockOf("笔"), "0|1.600|0.00");
}

TEST_F(ReturnTest, ChecksAndMessages)
{
    const QString blank = "商品名称规格、单位、数量、单价、金额不能空白！";
    const QString tooMany = "      库存数量不够退货！     ";
    PurchaseLineInput noUnit = line("笔", "1", "1");
    noUnit.unit.clear();
    PurchaseLineInput noSupplier = line("笔", "1", "1");
    noSupplier.supplier.clear();
    // The stock check counts lines already in the document. 6 is accepted, then 1 and 3 bring the
    // total to exactly 10, so even 0.5 more is refused.
    const struct
    {
        PurchaseLineInput input;
        bool accepted;
        QString message;
    } cases[] = {
        {line("笔", "", "1"), false, blank},
        {noUnit, false, blank},
        {line("钢笔", "1", "1"), false, "库中没有此商品，请查正后再退货"},
        {line("笔", "11", "1"), false, tooMany},
        {line("笔", "6", "1"), true, {}},
        // The lines of the document add up: 6 + 5 would take the stock below zero.
        {line("笔", "5", "1"), false, tooMany},
        {noSupplier, true, {}},
        {line("笔", "3", "1"), true, {}},
        {line("笔", "0.5", "1"), false, tooMany},
    };
    for (const auto& c : cases) {
        const auto r = back.addLine(c.input);
        EXPECT_EQ(r.done, c.accepted) << c.input.quantity.toStdString();
        EXPECT_EQ(r.notice.text, c.message) << c.input.quantity.toStdString();
    }
    // The line without a supplier is kept, its remark ending right after the prefix.
    EXPECT_EQ(rowsOf("songhuodantmp", "shuliang, beizhu"),
              (QStringList{"-6|退货给： 甲公司", "-1|退货给： ", "-3|退货给： 甲公司"}));
    ASSERT_TRUE(back.commit().done);
    // All 10 units returned at price 1 leaves a value of 0 and the cost at 1.000.
    EXPECT_EQ(stockOf("笔"), "0|1.000|0.00");
}

TEST_F(ReturnTest, GridEditMakesTheQuantityNegativeAndIsCheckedAgain)
{
    ASSERT_TRUE(back.addLine(line("笔", "1", "2")).done);
    const qint64 id = shop.db.scalar("SELECT MAX(id) FROM songhuodantmp").toLongLong();
    // The grid edit takes a positive 3 and stores -3 with an amount of -6.
    ASSERT_TRUE(document.editLine({id, "3", "2"}).done);
    EXPECT_EQ(rowsOf("songhuodantmp", "shuliang, jine"), QStringList{"-3|-6"});

    // Raised above the stock in the grid: the commit refuses and writes nothing.
    const auto refused = back.commit(PurchaseGridEdit{id, "12", "2"});
    EXPECT_FALSE(refused.done);
    // The refusal puts the product's name on a line above the usual message.
    EXPECT_EQ(refused.notice.text, "笔\n      库存数量不够退货！     ");
    EXPECT_TRUE(rowsOf("jinhuo", "b").isEmpty());
    EXPECT_EQ(stockOf("笔"), "10|1.000|10.00");

    // The edit passed to commit is applied first: -4 at 1 brings 10 down to 6, at an unchanged
    // 1.000.
    ASSERT_TRUE(back.commit(PurchaseGridEdit{id, "4", "1"}).done);
    EXPECT_EQ(rowsOf("jinhuo", "shuliang, danjia, jine"), QStringList{"-4|1|-4"});
    EXPECT_EQ(stockOf("笔"), "6|1.000|6.00");
}

TEST_F(ReturnTest, OperatorAndSecondCommitAreRefused)
{
    ASSERT_TRUE(back.addLine(line("笔", "1", "1")).done);
    Session operatorSession = shop.session;
    // Any key other than the administrator's counts as an operator.
    operatorSession.AdminKey = "someone else";
    EXPECT_FALSE(ReturnToSupplier(shop.db, operatorSession, document).commit().done);
    EXPECT_TRUE(rowsOf("jinhuo", "b").isEmpty());
    // Nor does the operator's line get into the return: refused before anything is written.
    const QStringList lines = rowsOf("songhuodantmp", "id, pinming, shuliang");
    EXPECT_FALSE(ReturnToSupplier(shop.db, operatorSession, document).addLine(line("笔", "1", "1")).done);
    EXPECT_EQ(rowsOf("songhuodantmp", "id, pinming, shuliang"), lines);
    ASSERT_TRUE(back.commit().done);
    // A second commit of the same document is refused with the already-entered message.
    EXPECT_EQ(back.commit().notice.text, "    此单已经录入!    ");
}

TEST_F(ReturnTest, FailedReturnChangesNothing)
{
    addProduct("纸", "03050002", "5", "2");
    ASSERT_TRUE(back.addLine(line("笔", "1", "1")).done);
    ASSERT_TRUE(back.addLine(line("纸", "1", "1")).done);
    // The trigger aborts only the update of 纸's product row. 笔's unchanged stock shows that the
    // whole commit rolled back.
    shop.db.exec("CREATE TRIGGER fail_paper BEFORE UPDATE ON pinming WHEN OLD.pinming = '纸' "
                 "BEGIN SELECT RAISE(ABORT, 'forced'); END")
        .finish();
    EXPECT_FALSE(back.commit().done);
    EXPECT_EQ(stockOf("笔"), "10|1.000|10.00");
    EXPECT_TRUE(rowsOf("jinhuo", "b").isEmpty());
    EXPECT_TRUE(document.hasPendingLines());
}
