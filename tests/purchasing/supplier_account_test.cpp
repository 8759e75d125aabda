/*
 * Tests that SupplierAccount keeps each supplier's money rows in fukuan and reads debt back from
 * them. debtOf sums owed less paid per supplier in exact decimals. addRow fills in a missing date
 * and time. problem() and addRow refuse malformed rows alike, and nothing of a refused row is
 * stored. The tests use the PurchasingTest fixture's shop database and its rowsOf helper.
 */
#include "PurchasingFixture.h"

#include "purchasing/SupplierAccount.h"

namespace {

// Turns a decimal literal into a Decimal; every literal in this file is written to parse.
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text)).value();
}

// A purchase row from 甲公司 with a fixed number, summary, handler, date and time. Only the amount
// owed, the amount paid and its split across the ways vary; the last field is left empty.
SupplierMoneyRow row(const char* owed, const char* paid, Payment ways)
{
    return {"JH000001", "甲公司", "进货", d(owed), d(paid), ways, "王", "2026-01-05", "10:00:00", {}};
}

} // namespace

TEST_F(PurchasingTest, SupplierAccountDebtIsOwedLessPaidSummedExactly)
{
    // A supplier with no rows at all owes zero.
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), Decimal());
    // The rows are written inside one write transaction and read back only after the commit.
    WriteTransaction tx(shop.db);
    // Tenths that binary floating point cannot add exactly.
    SupplierAccount::addRow(shop.db, row("0.10", "0", {}));
    SupplierAccount::addRow(shop.db, row("0.20", "0", {}));
    // Payment's fields go in the order cash, WeChat, Alipay, card: 20.25 lands in xianjin and 50
    // in weixin.
    SupplierAccount::addRow(shop.db, row("100.30", "70.25", {d("20.25"), d("50"), {}, {}}));
    // No paid amount, no ways, and no date or time, which addRow must fill in.
    SupplierAccount::addRow(shop.db, {"JH000002", "乙公司", "进货", d("9"), {}, {}, "王", {}, {}, {}});
    tx.commit();
    // Worked: owed 0.10 + 0.20 + 100.30 = 100.60, less paid 70.25, gives exactly 30.35; 乙公司's row
    // does not count here.
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, "甲公司"), d("30.35"));
    // The padded name still finds 乙公司, so the supplier name is matched without its surrounding
    // spaces.
    EXPECT_EQ(SupplierAccount::debtOf(shop.db, " 乙公司 "), d("9"));
    // The third row in rowsOf order; amounts print without trailing zeros, so 100.30 reads 100.3.
    EXPECT_EQ(rowsOf("fukuan", "gonghuo, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka").at(2),
              "甲公司|100.3|70.25|20.25|50|0|0");
    // Date and time left empty are filled in, in the shapes the day close reads.
    EXPECT_TRUE(QDate::fromString(shop.db.scalar("SELECT riqi FROM fukuan WHERE gonghuo = '乙公司'").toString(),
                                  "yyyy-MM-dd")
                    .isValid());
    EXPECT_TRUE(QTime::fromString(shop.db.scalar("SELECT shijian FROM fukuan WHERE gonghuo = '乙公司'").toString(),
                                  "hh:mm:ss")
                    .isValid());
}

TEST_F(PurchasingTest, SupplierAccountRefusesBadRowsAndWritesNothing)
{
    // Each case pairs a row that must be refused with the reason, which is printed if the case
    // passes.
    const struct
    {
        SupplierMoneyRow row;
        const char* why;
    } cases[] = {
        {row("10.001", "0", {}), "owed beyond cents"},
        {row("10", "5.555", Payment::allCash(d("5.555"))), "paid beyond cents"},
        {row("10", "5", Payment::allCash(d("4"))), "ways short of what was paid"},
        {row("10", "5", {d("6"), d("-1"), {}, {}}), "a way going the other way"},
        {row("-10", "-5", Payment::allCash(d("5"))), "a refund paid out"},
        {{"JH000001", " ", "进货", d("1"), {}, {}, "王", {}, {}, {}}, "no supplier"},
    };
    WriteTransaction tx(shop.db);
    for (const auto& c : cases) {
        // problem() must report every case that addRow refuses, so a caller can check before
        // writing.
        EXPECT_TRUE(SupplierAccount::problem(c.row).has_value()) << c.why;
        // addRow signals a bad row by throwing BadRow rather than by returning a result.
        EXPECT_THROW(SupplierAccount::addRow(shop.db, c.row), SupplierAccount::BadRow) << c.why;
    }
    tx.commit();
    // Even after the commit no row exists, so no refused row left anything behind in the
    // transaction.
    EXPECT_TRUE(rowsOf("fukuan", "id").isEmpty());
}
