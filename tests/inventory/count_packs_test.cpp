/*
 * Tests stock counting of a product that has packaging units. Quantities scanned by a box barcode
 * or typed with a unit are turned into base pieces before they are stored and posted, and unknown
 * units or quantities too fine to convert are refused. Each test starts a count over category
 * 0102, so the review's uncounted line is 螺母.
 */
#include "InventoryFixture.h"
#include "Packs.h"

#include "common/Formats.h"
#include "inventory/StockCount.h"

namespace {

// 螺丝 M6 (10 pieces at 1.000) also comes in boxes of 200 with their own barcode and in
// bags of 1.5.
class CountPacksTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        addPack(shop.db, "01020001", "箱", "200", "6901234567892");
        addPack(shop.db, "01020001", "袋", "1.5");
        // The count number returned in value is what every later call addresses.
        const ActionResult started = counts.start({CountScope::Kind::Categories, {"0102"}, {}}, false);
        ASSERT_TRUE(started.done) << started.notice.text.toStdString();
        number = started.value;
    }

    StockCount counts{shop.db, shop.session};
    QString number;
};

} // namespace

TEST_F(CountPacksTest, BoxesScannedAndTypedAndPiecesTypedPostInPieces)
{
    // A bare scan of the box barcode counts one box, which is 200 pieces.
    EXPECT_EQ(counts.scan(number, "6901234567892").value, "螺丝 M6（01020001）：200");
    EXPECT_TRUE(counts.enter(number, "01020001", "40", StockCount::Entry::Add).done);
    // Two boxes typed by name: 200 + 40 + 2 × 200 = 640.
    const ActionResult typedBox = counts.enter(number, "螺丝 M6", "2", StockCount::Entry::Add, "箱");
    EXPECT_EQ(typedBox.value, "螺丝 M6（01020001）：640");
    // A quantity typed before a box's barcode is that many boxes.
    EXPECT_EQ(counts.enter(number, "6901234567892", "1", StockCount::Entry::Add).value, "螺丝 M6（01020001）：840");
    // The stored line holds the total in base pieces, with no per-unit breakdown.
    EXPECT_EQ(counts.lines(number, true).first().quantity, Decimal::fromInt(840));

    const CountReview review = counts.review(number, StockCount::Uncounted::Keep);
    ASSERT_EQ(review.counted.size(), 1);
    const ReviewLine& l = review.counted.first();
    // 840 pieces are 4 boxes of 200 with 40 pieces left over.
    EXPECT_EQ(PackUnits::withPacks(l.counted_, l.unit, l.packs), "840（4箱 40个）");
    // The book figure 10 is below one box, so it shows without a breakdown.
    EXPECT_EQ(PackUnits::withPacks(l.book, l.unit, l.packs), "10");
    // A product without packs shows the figure alone.
    EXPECT_EQ(PackUnits::withPacks(review.uncounted.first().book, "个", review.uncounted.first().packs), "-3");

    ASSERT_TRUE(counts.post(number, StockCount::Uncounted::Keep).done);
    // The value is worked out at the cost of 1.000, so 840 × 1 = 840.
    EXPECT_EQ(shop.db.scalar("SELECT shuliang || '|' || jine FROM pinming WHERE bianma = '01020001'").toString(),
              "840|840");
    // The sheet shows the book figure in boxes beside the pieces.
    const ListSheet sheet = counts.countSheet(number);
    EXPECT_EQ(sheet.rows.first().value(3), "840（4箱 40个）");
}

TEST_F(CountPacksTest, UnitsOfferedAndBadUnitsOrQuantitiesRefused)
{
    // The base unit 个 comes first, then the packs in the order they were added. A product without
    // packs offers an empty list, not just its base unit.
    EXPECT_EQ(counts.unitsOf("6901234567892"), (QStringList{"个", "箱", "袋"}));
    EXPECT_TRUE(counts.unitsOf("01030001").isEmpty());
    const struct
    {
        const char *product, *quantity, *unit, *text;
    } cases[] = {
        {"01020001", "0.000001", "袋", "0.000001袋 折合成基本单位超出了六位小数或数量范围，请改一下数量或单位。"},
        {"01020001", "1", "卷", "“螺丝 M6”没有“卷”这个单位。"},
        {"01030001", "1", "箱", "“垫片”没有“箱”这个单位。"},
    };
    for (const auto& c : cases) {
        const ActionResult r = counts.enter(number, c.product, c.quantity, StockCount::Entry::Add, c.unit);
        EXPECT_FALSE(r.done) << c.unit;
        EXPECT_EQ(r.notice.text, QString::fromUtf8(c.text));
    }
    // No refused entry leaves a line behind.
    EXPECT_TRUE(counts.lines(number, false).isEmpty());
}
