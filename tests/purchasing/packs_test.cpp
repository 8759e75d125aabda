#include "Packs.h"
#include "PurchasingFixture.h"

#include "purchasing/PurchaseProducts.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "returns/Corrections.h"

namespace {

// A shop selling screws by the piece that buys them by the box of 200 (its own barcode)
// and by the bag of 1.5 (a factor with decimals, for the sums that do not fit).
class PackPurchasing : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        addProduct("螺丝", "03050001", "0", "0");
        addPack(shop.db, "03050001", "箱", "200", "6901234567892");
        addPack(shop.db, "03050001", "袋", "1.5");
    }

    static PurchaseLineInput in(const QString& unit, const QString& quantity, const QString& price)
    {
        PurchaseLineInput l = line("螺丝", quantity, price);
        l.unit = unit;
        return l;
    }

    QString stockIn(const QList<PurchaseLineInput>& lines)
    {
        StockIn stockIn(shop.db, shop.session, document);
        for (const PurchaseLineInput& l : lines) {
            const ActionResult r = stockIn.addLine(l);
            EXPECT_TRUE(r.done) << r.notice.text.toStdString();
        }
        const ActionResult r = stockIn.commit();
        EXPECT_TRUE(r.done) << r.notice.text.toStdString();
        return stockIn.committedNumber();
    }

    QStringList movements() const { return rowsOf("kucunmingxi", "COALESCE(ruku, 0) - COALESCE(chuku, 0), jiecun"); }
};

} // namespace

TEST_F(PackPurchasing, ABoxAt30AddsTwoHundredPiecesAtFifteenCents)
{
    const QString number = stockIn({in("箱", "1", "30")});
    EXPECT_EQ(stockOf("螺丝"), "200|0.150|30.00");
    // The line keeps the box as typed; the movement is in pieces.
    EXPECT_EQ(rowsOf("jinhuo", "danwei, shuliang, danjia, jine, huansuan, b"),
              QStringList{"箱|1|30|30|200|" + number});
    EXPECT_EQ(movements(), QStringList{"200|200"});
}

TEST_F(PackPurchasing, BoxesAndPiecesOfOneProductOnOneDelivery)
{
    shop.db.exec("UPDATE pinming SET shuliang = 100, jinhuojia = 0.1, jine = 10 WHERE pinming = '螺丝'").finish();
    stockIn({in("箱", "2", "30"), in("个", "50", "0.2")});
    // 100 at 0.10, then 400 at 0.15 (cost 0.14 over 500), then 50 at 0.20: 80.00 over 550.
    EXPECT_EQ(stockOf("螺丝"), "550|0.145|79.75");
    EXPECT_EQ(rowsOf("jinhuo", "danwei, shuliang, huansuan"), (QStringList{"箱|2|200", "个|50|1"}));
    EXPECT_EQ(movements(), (QStringList{"400|400", "50|450"}));
}

TEST_F(PackPurchasing, ReturnToSupplierByTheBoxChecksAndMovesPieces)
{
    stockIn({in("箱", "1", "30"), in("个", "100", "0.15")});
    ASSERT_EQ(stockOf("螺丝"), "300|0.150|45.00");
    ReturnToSupplier back(shop.db, shop.session, document);
    // 2 boxes are 400 pieces: more than the 300 in stock.
    const ActionResult tooMany = back.addLine(in("箱", "2", "30"));
    EXPECT_FALSE(tooMany.done);
    EXPECT_EQ(tooMany.notice.text, "      库存数量不够退货！     ");
    ASSERT_TRUE(back.addLine(in("箱", "1", "30")).done);
    // The box already on the return counts: 101 pieces more would leave too few.
    EXPECT_FALSE(back.addLine(in("个", "101", "0.15")).done);
    const ActionResult r = back.commit();
    ASSERT_TRUE(r.done) << r.notice.text.toStdString();
    EXPECT_EQ(stockOf("螺丝"), "100|0.150|15.00");
    EXPECT_EQ(rowsOf("jinhuo", "danwei, shuliang, jine, huansuan").last(), "箱|-1|-30|200");
    EXPECT_EQ(movements().last(), "-200|100");
}

TEST_F(PackPurchasing, VoidOfADeliveryTakesBackItsPieces)
{
    const QString number = stockIn({in("箱", "2", "30"), in("个", "5", "0.2")});
    ASSERT_EQ(stockOf("螺丝").section('|', 0, 0), "405");
    const ActionResult r = Corrections(shop.db, shop.session).voidPurchase(number, "错进");
    ASSERT_TRUE(r.done) << r.notice.text.toStdString();
    EXPECT_EQ(stockOf("螺丝").section('|', 0, 0), "0");
    EXPECT_EQ(movements().last(), "-5|0");
}

TEST_F(PackPurchasing, QuantitiesWhosePiecesNeedMoreThanSixDecimalsAreRefused)
{
    StockIn stockIn(shop.db, shop.session, document);
    ReturnToSupplier back(shop.db, shop.session, document);
    const QString text = "“螺丝”的数量 0.000001袋 折合成基本单位超出了六位小数或数量范围，请改一下数量或单位。";
    for (const ActionResult& r : {stockIn.addLine(in("袋", "0.000001", "3")), back.addLine(in("袋", "0.000001", "3"))}) {
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.notice.text, text);
    }
    // Two bags are 3 pieces: fine.
    EXPECT_TRUE(stockIn.addLine(in("袋", "2", "3")).done);
    EXPECT_EQ(rowsOf("songhuodantmp", "danwei, shuliang, huansuan"), QStringList{"袋|2|1.5"});
    // Nor may a grid edit make it so.
    const qint64 id = shop.db.scalar("SELECT id FROM songhuodantmp").toLongLong();
    const ActionResult edited = document.editLine({id, "0.000001", "3"});
    EXPECT_FALSE(edited.done);
    EXPECT_EQ(edited.notice.text, text);
    EXPECT_TRUE(document.editLine({id, "4", "3"}).done);
}

TEST_F(PackPurchasing, AScanOfTheBoxProposesTheLastPricePerPieceTimesTheBox)
{
    stockIn({in("个", "10", "0.16")});
    const PurchaseProducts products(shop.db, shop.session);
    const auto box = products.byScan("6901234567892");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->unit, "箱");
    EXPECT_EQ(box->price, "32");
    ASSERT_EQ(box->units.size(), 3);
    EXPECT_EQ(box->basePrice, Decimal::parse(u"0.16").value());
    // After a delivery by the box, the piece's price is the box's share.
    stockIn({in("箱", "1", "31")});
    EXPECT_EQ(products.byScan("03050001")->price, "0.155");
}
