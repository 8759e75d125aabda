#include "Packs.h"
#include "TempShop.h"

#include "returns/SalesReturn.h"
#include "salesdesk/SalesDraft.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Screws in stock by the piece (cost 0.15), sold to 张三 as 2 boxes of 200 at 50.00 a box
// (a profit of 40.00); a bag of 1.5 pieces for the sums that do not fit.
class PackReturns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        shop.signInAdmin();
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                     "VALUES ('01010003', '螺丝', '个', 600, 0.15, 90, 0.3)")
            .finish();
        addPack(shop.db, "01010003", "箱", "200", "6901234567892");
        addPack(shop.db, "01010003", "袋", "1.5");
        shop.db.exec("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, beiyong1, "
                     "bianhao, shijian, huansuan) VALUES ('张三', '01010003', '螺丝', '箱', 2, 50, 100, 40, "
                     "'000001', '2026-12-13', 200)")
            .finish();
        shop.db.exec("INSERT INTO xianjin(bianhao, kehu, yingshou, yishou, qiankuan, shijian, y2) "
                     "VALUES ('000001', '张三', 100, 100, 0, '2026-12-13', 40)")
            .finish();
        shop.db.exec("INSERT INTO bianhao(bianhao) VALUES ('000001')").finish();
    }

    static SalesReturn::LineInput line(const QString& unit, const QString& quantity, const QString& price)
    {
        return {"张三", "admin", "01010003", "螺丝", unit, quantity, price, SalesDraft::amountText(quantity, price),
                "000009", "2026-12-14"};
    }

    QStringList rows(const QString& sql) const
    {
        QStringList out;
        QSqlQuery q = shop.db.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.value(c).typeId() == QMetaType::QString ? q.value(c).toString()
                                                                     : Decimal::fromVariant(q.value(c)).toString());
            out << cells.join('|');
        }
        return out;
    }

    TempShop shop;
};

} // namespace

TEST_F(PackReturns, ChosenInTheUnitBoughtAtThePricePaidPerThatUnit)
{
    SalesReturn ret(shop.db, shop.session);
    const auto chosen = ret.choose("螺丝", "张三");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->unit, "箱");
    EXPECT_EQ(chosen->price, "50");
    EXPECT_EQ(ret.unitsOf("01010003"), (QStringList{"个", "箱", "袋"}));
    // By the piece: what the box cost per piece, not the list price.
    EXPECT_EQ(ret.paidPrice("01010003", "张三", "个"), "0.25");
    EXPECT_EQ(ret.paidPrice("01010003", "张三", "袋"), "0.375");
    // A customer who never bought it: the product's own unit and price.
    EXPECT_EQ(ret.choose("螺丝", "李四")->unit, "个");
}

TEST_F(PackReturns, ABoxAndPiecesBackCheckedCountedAndStockedInPieces)
{
    SalesReturn ret(shop.db, shop.session);
    ASSERT_FALSE(ret.addLine(line("箱", "1", "50")).refusal);
    // 1 box and 201 pieces are more than the 400 pieces bought.
    const auto over = ret.addLine(line("个", "201", "0.25"));
    ASSERT_TRUE(over.refusal);
    EXPECT_EQ(over.refusal->text, SalesReturn::overReturnText("螺丝", "400"));
    const auto added = ret.addLine(line("个", "200", "0.25"));
    ASSERT_FALSE(added.refusal);
    EXPECT_EQ(added.totals.total, "100.00");

    const auto r = ret.commit({"", "2026-12-14"});
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(rows("SELECT shuliang, jine FROM pinming"), QStringList{"1000|150"});
    // Each line as entered, with its factor; each takes back half the sale's profit.
    EXPECT_EQ(rows("SELECT danwei, shuliang, danjia, jine, huansuan, beiyong1 FROM songhuodan WHERE bianhao = '" +
                   r.number + "' ORDER BY id"),
              (QStringList{"箱|-1|50|-50|200|-20", "个|-200|0.25|-50|1|-20"}));
    EXPECT_EQ(rows("SELECT yingshou, yishou, y2 FROM xianjin WHERE bianhao = '" + r.number + "'"),
              QStringList{"-100|-100|-40"});
    EXPECT_EQ(rows("SELECT ruku FROM kucunmingxi ORDER BY id"), (QStringList{"200", "200"}));
    // Everything bought has come back.
    EXPECT_TRUE(SalesReturn(shop.db, shop.session).addLine(line("个", "1", "0.25")).refusal);
}

TEST_F(PackReturns, AScannedBoxComesBackAsABoxAndRaisesItsOwnLine)
{
    SalesReturn ret(shop.db, shop.session);
    const SalesReturn::LineInput heading = line({}, {}, {});
    for (int i = 0; i < 2; ++i) {
        const auto r = ret.scan("6901234567892", heading);
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    }
    EXPECT_EQ(rows("SELECT danwei, shuliang, danjia, huansuan FROM songhuodantmp"), QStringList{"箱|-2|50|200"});
    // A third box would be 600 pieces of the 400 bought.
    EXPECT_TRUE(ret.scan("6901234567892", heading).refusal);
}

TEST_F(PackReturns, AQuantityWhosePiecesNeedMoreThanSixDecimalsIsRefused)
{
    SalesReturn ret(shop.db, shop.session);
    const auto r = ret.addLine(line("袋", "0.000001", "0.375"));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, "“螺丝”的数量 0.000001袋 折合成基本单位超出了六位小数或数量范围，请改一下数量或单位。");
}
