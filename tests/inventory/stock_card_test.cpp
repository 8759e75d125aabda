/*
 * Tests StockCard, a product's journal movements listed with a running balance, and its drift
 * check against pinming stock, on a temporary shop. Fixture helpers add products with zero stock
 * and move stock the way the writing code does: update pinming, record the movement, then
 * optionally redate it. Cards are read through read(id, from, to), whose outcome must succeed.
 * Tests then check kinds, numbers, balances, brought-forward lines, text summaries and the print
 * sheet.
 */
#include "TempShop.h"

#include "common/Decimal.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "common/ListPrint.h"
#include "common/Session.h"
#include "inventory/StockCard.h"
#include "masterdata/PackUnits.h"

#include <gtest/gtest.h>

using Kind = StockJournal::Kind;

namespace {

QString str(const Decimal& d)
{
    return d.toString();
}

} // namespace

// Two products; movements written the way the writers write them: the product's row first,
// then StockJournal::record in the same breath, dated afterwards where a test needs a day.
class StockCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A TempShop that failed to open stops the test here.
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        screw = addProduct("01020001", "螺丝 M6", "2");
        nut = addProduct("01020002", "螺母", "1");
    }

    qint64 addProduct(const QString& code, const QString& name, const QString& cost) const
    {
        // New products start with zero stock and zero value at the given cost.
        shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES (?, ?, '个', 0, ?, 0)",
                     {code, name, cost})
            .finish();
        return StockJournal::productIdByCode(shop.db, code);
    }

    // The stock moves by `change` at the product's cost; the movement is dated `day`.
    void move(qint64 id, Kind kind, const QString& number, const char* change, const QString& day = {}) const
    {
        // SET expressions see the row as it was before the update, so the change is added again to
        // value the new stock: 0 + 10 at cost 2 gives jine 20.
        shop.db.exec("UPDATE pinming SET shuliang = shuliang + ?, jine = (shuliang + ?) * jinhuojia WHERE id = ?",
                     {QString::fromLatin1(change), QString::fromLatin1(change), id})
            .finish();
        // The movement uses the same change, which keeps the journal balance equal to the stock.
        StockJournal::record(shop.db, {id, kind, number, Decimal::parse(QString::fromLatin1(change)).value(), "admin", {}});
        // Redating picks the newest movement by max(id), so it must run right after record.
        if (!day.isEmpty())
            shop.db.exec("UPDATE kucunmingxi SET shijian = ? WHERE id = (SELECT max(id) FROM kucunmingxi)",
                         {day + " 10:00:00"})
                .finish();
    }

    StockCard::Card card(qint64 id, QDate from = {}, QDate to = {}) const
    {
        // A default from or to leaves that end of the range open.
        StockCard::Read r = StockCard(shop.db).read(id, from, to);
        EXPECT_TRUE(r.outcome.done) << r.outcome.notice.text.toStdString();
        return r.card;
    }

    TempShop shop;
    qint64 screw = 0;
    qint64 nut = 0;
};

TEST_F(StockCardTest, ListsEveryKindOldestFirstWithTheBalanceAfterEach)
{
    // The running balances are 10, 15, 12, 13, 10.5 and 11. The nut's move sits among them but
    // must not appear.
    move(screw, Kind::Opening, "", "10");
    move(screw, Kind::Purchase, "JH0001", "5");
    move(nut, Kind::Purchase, "JH0001", "7"); // another product's line stays off this card
    move(screw, Kind::Sale, "000123", "-3");
    move(screw, Kind::SalesReturn, "000123", "1");
    move(screw, Kind::WriteOff, "BS0001", "-2.5");
    move(screw, Kind::CountAdjust, "PD000001", "0.5");

    const StockCard::Card c = card(screw);
    struct Row { const char* kind; const char* number; const char* in; const char* out; const char* balance; };
    const Row expected[] = {{"期初", "", "10", "0", "10"},        {"进货", "JH0001", "5", "0", "15"},
                            {"销售", "000123", "0", "3", "12"},  {"销售退货", "000123", "1", "0", "13"},
                            {"报废/赠送", "BS0001", "0", "2.5", "10.5"}, {"盘点调整", "PD000001", "0.5", "0", "11"}};
    ASSERT_EQ(c.lines.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const StockCard::Line& l = c.lines[i];
        EXPECT_EQ(l.kind, QString::fromUtf8(expected[i].kind));
        EXPECT_EQ(l.number, QString::fromUtf8(expected[i].number));
        EXPECT_EQ(str(l.in), expected[i].in);
        EXPECT_EQ(str(l.out), expected[i].out);
        EXPECT_EQ(str(l.balance), expected[i].balance);
        EXPECT_EQ(l.code, "01020001");
        // Undated moves carry today's date.
        EXPECT_EQ(l.date, QDate::currentDate().toString(Qt::ISODate));
        EXPECT_FALSE(l.broughtForward);
    }
    // The last value is 11 × 2 = 22.
    EXPECT_EQ(str(c.lines.last().cost), "2");
    EXPECT_EQ(str(c.lines.last().value), "22");
    EXPECT_EQ(str(c.stock), "11");
    EXPECT_EQ(str(c.stockValue), "22");
    EXPECT_TRUE(c.balanceMeetsStock());
    EXPECT_EQ(c.balanceText(), "结存与库存一致");
}

TEST_F(StockCardTest, ARangeStartsWithTheBalanceBroughtForward)
{
    // Before February, 10 − 4 = 6 is brought forward at cost 2, worth 12. February holds the
    // purchase and the sale on the 28th, and March's sale falls outside.
    move(screw, Kind::Opening, "", "10", "2025-01-05");
    move(screw, Kind::Sale, "000001", "-4", "2025-01-31");
    move(screw, Kind::Purchase, "JH0001", "20", "2025-02-01");
    move(screw, Kind::Sale, "000002", "-1", "2025-02-28");
    move(screw, Kind::Sale, "000003", "-2", "2025-03-01");

    const StockCard::Card feb = card(screw, QDate(2025, 2, 1), QDate(2025, 2, 28));
    ASSERT_EQ(feb.lines.size(), 3);
    const StockCard::Line& forward = feb.lines[0];
    EXPECT_TRUE(forward.broughtForward);
    EXPECT_EQ(forward.kind, "上期结存");
    EXPECT_EQ(forward.date, "2025-02-01");
    EXPECT_EQ(str(forward.balance), "6");
    EXPECT_EQ(str(forward.value), "12");
    EXPECT_EQ(feb.lines[1].number, "JH0001");
    EXPECT_EQ(feb.lines[2].number, "000002"); // the last day counts whole
    // The check is against the last movement of all, not the last one shown.
    EXPECT_EQ(str(feb.lastBalance), "23");
    // 23 = 6 + 20 − 1 − 2, which equals the stock.
    EXPECT_TRUE(feb.balanceMeetsStock());

    // Nothing before the range: no brought-forward line; only an end: from the first.
    EXPECT_FALSE(card(screw, QDate(2025, 1, 1), {}).lines.first().broughtForward);
    // Up to January 31: the opening and the first sale.
    EXPECT_EQ(card(screw, {}, QDate(2025, 1, 31)).lines.size(), 2);
    // A range after every movement still shows where the stock stands.
    const StockCard::Card later = card(screw, QDate(2025, 4, 1), {});
    ASSERT_EQ(later.lines.size(), 1);
    // With no movement in range only the brought-forward line is left, at 23.
    EXPECT_EQ(str(later.lines[0].balance), "23");

    // A start after the end is refused.
    const StockCard::Read backwards = StockCard(shop.db).read(screw, QDate(2025, 3, 1), QDate(2025, 2, 1));
    EXPECT_FALSE(backwards.outcome.done);
    EXPECT_EQ(backwards.outcome.notice.text, "开始日期在结束日期之后，请重新输入。");
}

TEST_F(StockCardTest, ARecodedAndRenamedProductKeepsItsWholeCard)
{
    move(screw, Kind::Purchase, "JH0001", "5");
    // Code and name change between the two movements.
    shop.db.exec("UPDATE pinming SET bianma = '01029999', pinming = '螺丝 M6 镀锌' WHERE id = ?", {screw}).finish();
    move(screw, Kind::Sale, "000001", "-1");

    const StockCard::Card c = card(screw);
    ASSERT_EQ(c.lines.size(), 2);
    // Each line shows the code and name stored with its movement, while the card's own code is the
    // current one.
    EXPECT_EQ(c.lines[0].code, "01020001");
    EXPECT_EQ(c.lines[0].name, "螺丝 M6");
    EXPECT_EQ(c.lines[1].code, "01029999");
    EXPECT_EQ(c.lines[1].name, "螺丝 M6 镀锌");
    EXPECT_EQ(c.code, "01029999");
    EXPECT_EQ(str(c.lines[1].balance), "4");
}

TEST_F(StockCardTest, ADeletedProductHasNoCard)
{
    move(screw, Kind::Purchase, "JH0001", "5");
    // The journal rows are detached before the product row is deleted.
    StockJournal::detachDeleted(shop.db, "id = ?", {screw});
    shop.db.exec("DELETE FROM pinming WHERE id = ?", {screw}).finish();

    // Reading a card for an id no longer in pinming is refused, and the card comes back empty.
    const StockCard::Read r = StockCard(shop.db).read(screw);
    EXPECT_FALSE(r.outcome.done);
    EXPECT_EQ(r.outcome.notice.text, "该商品已被删除，没有库存明细账。");
    EXPECT_TRUE(r.card.lines.isEmpty());
}

TEST_F(StockCardTest, TheDriftCheckNamesTheStockChangedBehindTheJournal)
{
    // Journal and stock agree for all three products, including one with nothing recorded and zero
    // stock.
    move(screw, Kind::Purchase, "JH0001", "11");
    move(nut, Kind::Purchase, "JH0002", "0.1");
    move(nut, Kind::Purchase, "JH0003", "0.2"); // 0.1 + 0.2 stored as binary fractions still meets 0.3
    addProduct("01030001", "垫片", "1"); // nothing recorded, stock 0: fine
    EXPECT_TRUE(StockCard(shop.db).drift().isEmpty());

    // Stock changes without any movement: the screw goes from 11 to 14, and a new washer sits at
    // −2 with no journal at all.
    shop.db.exec("UPDATE pinming SET shuliang = 14 WHERE id = ?", {screw}).finish();
    const qint64 washer = addProduct("01030002", "弹垫", "1");
    shop.db.exec("UPDATE pinming SET shuliang = -2 WHERE id = ?", {washer}).finish();

    const QList<StockCard::Drift> drift = StockCard(shop.db).drift();
    ASSERT_EQ(drift.size(), 2);
    // Both drifts carry stock, journal balance and difference = stock − balance: 14 − 11 = 3 for
    // the screw, −2 − 0 = −2 for the washer.
    EXPECT_EQ(drift[0].code, "01020001");
    EXPECT_EQ(drift[0].name, "螺丝 M6");
    EXPECT_EQ(drift[0].productId, screw);
    EXPECT_EQ(str(drift[0].stock), "14");
    EXPECT_EQ(str(drift[0].balance), "11");
    EXPECT_EQ(str(drift[0].difference()), "3");
    EXPECT_EQ(drift[1].code, "01030002");
    EXPECT_EQ(str(drift[1].balance), "0");
    EXPECT_EQ(str(drift[1].difference()), "-2");

    const StockCard::Card c = card(screw);
    // The card repeats the check for its product in the balance text.
    EXPECT_FALSE(c.balanceMeetsStock());
    EXPECT_EQ(c.balanceText(), "结存 11 与库存 14 不符，相差 3");
}

TEST_F(StockCardTest, APackedProductsCardNamesItsPacksAndItsStockInThem)
{
    // Without pack units there is no breakdown and no pack text.
    move(screw, Kind::Purchase, "000001", "640");
    EXPECT_EQ(card(screw).stockText(), "640");
    EXPECT_EQ(card(screw).packsText(), "");
    // Pack units of 箱 = 200 and 盒 = 100 for the screw.
    PackUnits(shop.db).save(screw, {{0, screw, "箱", *Decimal::parse(u"200"), {}, {}, {}},
                                    {0, screw, "盒", *Decimal::parse(u"100"), {}, {}, {}}});
    const StockCard::Card c = card(screw);
    EXPECT_EQ(c.packsText(), "包装：1箱=200个，1盒=100个");
    // 640 = 3 × 200 + 40, and 40 is less than a 盒 of 100, so the rest stays in 个.
    EXPECT_EQ(c.stockText(), "640（3箱 40个）");
    // The print sheet carries the same stock text in its total line and the pack units in its
    // right-hand note.
    EXPECT_TRUE(StockCard::printSheet(c, {}, {}, {}).totalLine.contains("640（3箱 40个）"));
    EXPECT_TRUE(StockCard::printSheet(c, {}, {}, {}).noteRight.contains("1箱=200个"));
}
