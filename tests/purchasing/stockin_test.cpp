/*
 * Tests the stock-in side: AverageCost's stock-position rules on their own, the rounding in
 * purchaseLineAmountText, and StockIn's addLine and commit through the database tables. addLine
 * checks a line and writes it to the document's scratch tables, giving a new product the next code
 * of its category. Commit numbers the document from the series shared with returns, writes jinhuo,
 * products and new suppliers, and moves stock, cost and value. A failure leaves every table as it
 * was. Committed lines stay in the scratch table until the next addLine starts a new document.
 */
#include "PurchasingFixture.h"

#include "purchasing/AverageCost.h"
#include "purchasing/PurchaseNumbers.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"

namespace {

// Test literals are all valid decimals, so the parse result is taken directly with value().
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text)).value();
}

} // namespace

// The cost rules on their own, one row per case.
TEST(AverageCost, StockInAndReturnRules)
{
    // The inputs are the stock, its cost, and the line's quantity, price and amount; n, c and v
    // are the expected quantity, cost and value afterwards.
    const struct
    {
        bool isReturn;
        const char *stock, *cost, *quantity, *price, *amount;
        const char *n, *c, *v;
        const char* why;
    } cases[] = {
        {false, "10", "1", "10", "2", "20", "20", "1.5", "30", "10 at 2.00 into 10 at 1.000"},
        {false, "-3", "1.2", "5", "2", "10", "2", "2", "4", "stock below zero takes the line price"},
        {false, "-3", "1.2", "2", "2", "4", "-1", "2", "0", "still below zero: line price, no value"},
        {false, "0", "1.25", "0", "3", "0", "0", "1.25", "0", "nothing from nothing keeps the old cost"},
        {false, "3", "1", "0", "7", "0", "3", "1", "3", "a zero line leaves the cost alone"},
        {false, "1", "0.001", "2", "0.0005", "0", "3", "0", "0", "rounded to three decimals"},
        {true, "10", "1", "-2", "1.6", "-3.2", "8", "0.85", "6.8", "return 2 at 1.600 from 10 at 1.000"},
        {true, "10", "1", "-10", "1.6", "-16", "0", "1.6", "0", "the whole stock: cost = return price"},
        {true, "10", "2", "-4", "1", "-4", "6", "2.667", "16", "a return below cost raises it"},
    };
    // For example, 10 at 1 plus 10 for 20 makes 20 units worth 30, a cost of 1.5. A return of 4
    // for 4 from 10 at 2 leaves 16 for 6 units: 2.6667, rounded to 2.667.
    for (const auto& c : cases) {
        const StockPosition p =
            c.isReturn ? AverageCost::afterReturn(d(c.stock), d(c.cost), d(c.quantity), d(c.price), d(c.amount))
                       : AverageCost::afterStockIn(d(c.stock), d(c.cost), d(c.quantity), d(c.price), d(c.amount));
        EXPECT_EQ(p.quantity, d(c.n)) << c.why;
        EXPECT_EQ(p.cost, d(c.c)) << c.why;
        EXPECT_EQ(p.value, d(c.v)) << c.why;
    }
}

TEST(StockInAmount, ThousandthsFirstThenTwoDecimals)
{
    // 0.0049 is rounded first to 0.005 and then to 0.01; rounding straight to two decimals would
    // give 0.00.
    EXPECT_EQ(purchaseLineAmountText("1", "0.0049"), "0.01");
    // 3 × 1.005 = 3.015, which rounds up to 3.02.
    EXPECT_EQ(purchaseLineAmountText("3", "1.005"), "3.02");
    // An empty quantity counts as zero.
    EXPECT_EQ(purchaseLineAmountText("", "2"), "0.00");
}

// Stock, average cost and value after committing one stock-in line, through the tables.
TEST_F(PurchasingTest, CommitMovesStockCostAndValue)
{
    // after is stock|cost|value as stockOf reports it, with the cost in three decimals and the
    // value in two. In the third case, -3 + 1 = -2 is still below zero, so the cost takes the line
    // price 2.5 and the value stays 0.
    const struct
    {
        const char* stock;
        const char* cost;
        const char* quantity;
        const char* price;
        const char* after;
    } cases[] = {
        {"10", "1", "10", "2", "20|1.500|30.00"},
        {"-3", "1.2", "5", "2", "2|2.000|4.00"},
        {"-3", "1.2", "1", "2.5", "-2|2.500|0.00"},
        {"0", "1.25", "0", "3", "0|1.250|0.00"},
    };
    int k = 0;
    for (const auto& c : cases) {
        const QString name = QString("商品%1").arg(++k);
        // Each case gets its own product, coded 03050001 upward, so earlier cases cannot affect
        // later ones.
        addProduct(name, QString("0305%1").arg(k, 4, 10, QChar('0')), c.stock, c.cost);
        StockIn in(shop.db, shop.session, document);
        ASSERT_TRUE(in.addLine(line(name, c.quantity, c.price)).done);
        ASSERT_TRUE(in.commit().done);
        EXPECT_EQ(stockOf(name), c.after) << name.toStdString();
    }
}

TEST_F(PurchasingTest, CommitWritesLinesNewProductsAndSuppliers)
{
    addProduct("旧商品", "01020001", "10", "1");
    StockIn in(shop.db, shop.session, document);
    ASSERT_TRUE(in.addLine(line("新商品", "4", "2.5")).done);
    // The name is trimmed before matching, so " 旧商品 " adds to the existing 01020001.
    ASSERT_TRUE(in.addLine(line(" 旧商品 ", "10", "2")).done);
    ASSERT_TRUE(in.addLine(line("新商品二", "1", "0.0049", "乙公司")).done);
    // 10.00 + 20.00 + 0.01, where the third line's 0.0049 rounds through thousandths to 0.01.
    EXPECT_EQ(purchaseDocumentTotal(shop.db), "30.01");

    const auto r = in.commit();
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.notice.text, "   入库操作完成。 进货单号是：000001   ");
    EXPECT_EQ(in.committedNumber(), "000001");
    // The price 0.0049 is stored as 0.005, in three decimals. The new products take the next codes
    // of category 0305.
    EXPECT_EQ(rowsOf("jinhuo", "bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, jingshouren, b"),
              (QStringList{"03050001|新商品|个|4|2.5|10|甲公司|2025-06-30|admin|000001",
                           "01020001|旧商品|个|10|2|20|甲公司|2025-06-30|admin|000001",
                           "03050002|新商品二|个|1|0.005|0.01|乙公司|2025-06-30|admin|000001"}));
    // 旧商品 goes from 10 at 1 to 20 worth 30, a cost of 1.5. New products start with their line's
    // quantity, price and amount.
    EXPECT_EQ(rowsOf("pinming", "bianma, pinming, shuliang, jinhuojia, jine, xiaoshoujia"),
              (QStringList{"01020001|旧商品|20|1.5|30|5", "03050001|新商品|4|2.5|10|0",
                           "03050002|新商品二|1|0.005|0.01|0"}));
    EXPECT_EQ(rowsOf("gonghuodanwei", "jianming"), (QStringList{"甲公司", "乙公司"}));
    // The committed lines stay in the grid for printing.
    EXPECT_EQ(scratchCodes().size(), 3);

    // A second delivery from a known supplier adds no supplier row.
    ASSERT_TRUE(in.addLine(line("新商品", "1", "2.5")).done);
    EXPECT_EQ(scratchCodes(), QStringList{"03050001"}) << "the next document starts empty";
    ASSERT_TRUE(in.commit().done);
    // Still two rows: the known 甲公司 is not registered again.
    EXPECT_EQ(rowsOf("gonghuodanwei", "jianming").size(), 2);
}

TEST_F(PurchasingTest, ANewProductBringsItsBarcode)
{
    addProduct("旧商品", "03050002", "10", "1"); // a code that reads as a valid EAN-8
    // Every product row, here only 旧商品, gets this barcode, which the first refusal collides with.
    shop.db.exec("UPDATE pinming SET tiaoma = '6901234567892'").finish();
    StockIn in(shop.db, shop.session, document);
    const auto withBarcode = [](const QString& name, const QString& barcode) {
        PurchaseLineInput l = line(name, "2", "3");
        l.barcode = barcode;
        return l;
    };
    // A barcode is refused when another product already has it as barcode or as code, when its
    // check digit fails, or when an existing product already has a barcode. The notice names the
    // clash or the reason.
    const struct
    {
        const char* name;
        const char* barcode;
        const char* inRefusal;
    } refused[] = {
        {"新商品", "6901234567892", "旧商品"},  // another product's barcode
        {"新商品", "03050002", "旧商品"},       // another product's code
        {"新商品", "6901234567893", "校验位不对"},
        {"旧商品", "96385074", "已经有条码"},   // a product keeps the barcode it has
    };
    for (const auto& r : refused) {
        const auto result = in.addLine(withBarcode(r.name, r.barcode));
        EXPECT_FALSE(result.done) << r.barcode;
        EXPECT_TRUE(result.notice.text.contains(QString::fromUtf8(r.inRefusal))) << result.notice.text.toStdString();
    }
    // No refused line reached the scratch table.
    EXPECT_TRUE(scratchCodes().isEmpty());

    ASSERT_TRUE(in.addLine(withBarcode("新商品", "96385074")).done);
    // The same barcode for a second new product of the document is refused before the commit.
    const auto twice = in.addLine(withBarcode("另一新商品", "96385074"));
    EXPECT_FALSE(twice.done);
    EXPECT_TRUE(twice.notice.text.contains("新商品"));
    ASSERT_TRUE(in.commit().done);
    // The old product keeps its barcode, and the new one gets 96385074.
    EXPECT_EQ(rowsOf("pinming", "pinming, tiaoma"), (QStringList{"旧商品|6901234567892", "新商品|96385074"}));
}

TEST_F(PurchasingTest, CodesOfNewAndExistingProducts)
{
    StockIn in(shop.db, shop.session, document);
    ASSERT_TRUE(in.addLine(line("笔", "1", "1")).done);
    ASSERT_TRUE(in.addLine(line("纸", "1", "1")).done);
    // New names take consecutive codes of category 0305.
    EXPECT_EQ(scratchCodes(), (QStringList{"03050001", "03050002"}));
    // The same new name twice in one document is one product with one code.
    ASSERT_TRUE(in.addLine(line("笔", "2", "1")).done);
    EXPECT_EQ(scratchCodes().last(), "03050001");
    ASSERT_TRUE(in.commit().done);
    EXPECT_EQ(rowsOf("pinming", "bianma, pinming, shuliang"), (QStringList{"03050001|笔|3", "03050002|纸|1"}));

    // An existing name keeps its code even when another category is chosen.
    addProduct("墨水", "01020007", "0", "0");
    // Category 0305 is asked for, but 墨水 keeps 01020007.
    ASSERT_TRUE(in.addLine(line("墨水", "1", "1", "甲公司", "0305")).done);
    EXPECT_EQ(scratchCodes(), QStringList{"01020007"});
    // An existing product of the category in the document does not lower the next code.
    addProduct("尺", "03050009", "0", "0");
    ASSERT_TRUE(in.addLine(line("笔", "1", "1")).done);
    ASSERT_TRUE(in.addLine(line("橡皮", "1", "1")).done);
    // The next new code follows the highest in the category, 03050009, not 03050001 already in the
    // document, so it is 03050010.
    EXPECT_EQ(scratchCodes(), (QStringList{"01020007", "03050001", "03050010"}));
    ASSERT_TRUE(in.commit().done);
    EXPECT_EQ(codeOf("墨水"), "01020007");
    // A stored code not in the usual form is written back in it; one in it is left alone.
    addProduct("胶水", "1020008", "0", "0");
    ASSERT_TRUE(in.addLine(line("胶水", "1", "1")).done);
    ASSERT_TRUE(in.addLine(line("墨水", "1", "1")).done);
    ASSERT_TRUE(in.commit().done);
    // The seven-digit 1020008 is padded to eight digits on commit.
    EXPECT_EQ(codeOf("胶水"), "01020008");
    EXPECT_EQ(codeOf("墨水"), "01020007");
}

TEST_F(PurchasingTest, CodeLimitsAreRefused)
{
    StockIn in(shop.db, shop.session, document);
    // The category's last code is taken, so a new product has none left there.
    addProduct("末号", "03059999", "0", "0");
    const auto full = in.addLine(line("新品", "1", "1"));
    EXPECT_FALSE(full.done);
    EXPECT_EQ(full.notice.text, "商品归类“0305”的9999个编号已经用完，新商品请放到别的二级分类。");
    EXPECT_TRUE(in.addLine(line("末号", "1", "1")).done) << "an existing product still comes in";
    EXPECT_TRUE(in.addLine(line("新品", "1", "1", "甲公司", "0306")).done);
    EXPECT_EQ(scratchCodes(), (QStringList{"03059999", "03060001"}));
    // Each of these category codes is refused with the category-code notice, whether it is all
    // digits or not.
    for (const char* bad : {"0005", "0300", "12a4"}) {
        const auto r = in.addLine(line("另一新品", "1", "1", "甲公司", bad));
        EXPECT_FALSE(r.done) << bad;
        EXPECT_TRUE(r.notice.text.startsWith("商品归类代号“")) << bad;
    }
    // Only the two accepted lines are in the scratch table.
    EXPECT_EQ(scratchCodes().size(), 2);
}

TEST_F(PurchasingTest, AddLineChecksInOrder)
{
    StockIn in(shop.db, shop.session, document);
    // Compared exactly, trailing 、 included.
    const QString blank = "商品名称规格、单位、数量、单价、金额、供货商单位 不能空白！、";
    const QString category = "请选择一、二级商品归类。";
    PurchaseLineInput ok = line("笔", "1", "2");
    // Blank fields are checked before the category: with both supplier and category cleared, the
    // blank message wins. A three-character category is refused like an empty one.
    const struct
    {
        void (*change)(PurchaseLineInput&);
        QString message;
    } cases[] = {
        {[](PurchaseLineInput& l) { l.quantity.clear(); }, blank},
        {[](PurchaseLineInput& l) { l.price = " "; }, blank},
        {[](PurchaseLineInput& l) { l.amount.clear(); }, blank},
        {[](PurchaseLineInput& l) { l.name.clear(); }, blank},
        {[](PurchaseLineInput& l) { l.unit.clear(); }, blank},
        {[](PurchaseLineInput& l) { l.supplier.clear(); }, blank},
        {[](PurchaseLineInput& l) { l.supplier.clear(); l.category.clear(); }, blank},
        {[](PurchaseLineInput& l) { l.category = "030"; }, category},
        {[](PurchaseLineInput& l) { l.category.clear(); }, category},
    };
    for (const auto& c : cases) {
        PurchaseLineInput l = ok;
        c.change(l);
        const auto r = in.addLine(l);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.notice.text, c.message);
        // Every refusal carries the same title.
        EXPECT_EQ(r.notice.title, "提示");
    }
    EXPECT_TRUE(scratchCodes().isEmpty());
    // No refused line leaves anything pending.
    EXPECT_FALSE(document.hasPendingLines());
}

TEST_F(PurchasingTest, CommitIsForAdministratorsAndHappensOnce)
{
    StockIn in(shop.db, shop.session, document);
    // With no lines, commit answers as if the document were already entered.
    EXPECT_EQ(in.commit().notice.text, "    此单已经录入!    ") << "nothing added";
    ASSERT_TRUE(in.addLine(line("笔", "1", "2")).done);

    Session operatorSession = shop.session;
    operatorSession.AdminKey.clear();
    StockIn byOperator(shop.db, operatorSession, document);
    const auto refused = byOperator.commit();
    // The operator's refusal writes nothing and leaves the line pending for an administrator.
    EXPECT_FALSE(refused.done);
    EXPECT_TRUE(rowsOf("jinhuo", "b").isEmpty());
    EXPECT_TRUE(document.hasPendingLines());
    // Nor may the operator add lines to the document.
    const auto added = byOperator.addLine(line("纸", "1", "2"));
    EXPECT_FALSE(added.done);
    EXPECT_TRUE(added.notice.text.isEmpty()) << "as quiet as the commit's refusal";
    EXPECT_EQ(scratchCodes().size(), 1);

    // The administrator then commits the same pending line as 000001.
    ASSERT_TRUE(in.commit().done);
    const auto again = in.commit();
    EXPECT_FALSE(again.done);
    EXPECT_EQ(again.notice.text, "    此单已经录入!    ");
    EXPECT_EQ(rowsOf("jinhuo", "b"), QStringList{"000001"});
}

// An operator's line is refused before anything is written: on an empty document, on one
// with lines waiting, and on a committed one kept for printing, both scratch tables stay
// exactly as they were.
TEST_F(PurchasingTest, AnOperatorsLineWritesNothing)
{
    Session operatorSession = shop.session;
    operatorSession.AdminKey.clear();
    // Snapshots both scratch tables, songhuodantmp and songhuodantmp1, by their stored columns.
    const auto scratch = [this] {
        return rowsOf("songhuodantmp", "id, bianma, pinming, shuliang, danjia, jine, beizhu, yongtu")
               + rowsOf("songhuodantmp1", "id, bianma, pinming, shuliang, yongtu");
    };
    StockIn in(shop.db, shop.session, document);
    // Step 0 is an empty document, step 1 adds a pending line, and step 2 commits it so its lines
    // stay for printing.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        if (step == 1)
            ASSERT_TRUE(in.addLine(line("笔", "1", "2")).done);
        if (step == 2)
            ASSERT_TRUE(in.commit().done);
        const QStringList before = scratch();
        // The nameless line is refused as well; after each line, both tables must match the
        // snapshot.
        for (const PurchaseLineInput& l : {line("纸", "1", "2"), line("笔", "3", "2"), line("", "1", "2")}) {
            EXPECT_FALSE(StockIn(shop.db, operatorSession, document).addLine(l).done);
            EXPECT_EQ(scratch(), before);
        }
    }
}

TEST_F(PurchasingTest, StockInAndReturnsShareOneNumberSeries)
{
    // With jinhuo empty, the series starts at 000001.
    EXPECT_EQ(PurchaseNumbers::next(shop.db), "000001");
    StockIn in(shop.db, shop.session, document);
    ASSERT_TRUE(in.addLine(line("笔", "10", "1")).done);
    ASSERT_TRUE(in.addLine(line("纸", "10", "1")).done);
    ASSERT_TRUE(in.commit().done);

    document.switchTo(PurchaseDocument::Mode::Return);
    ReturnToSupplier back(shop.db, shop.session, document);
    ASSERT_TRUE(back.addLine(line("笔", "1", "1")).done);
    const auto r = back.commit();
    ASSERT_TRUE(r.done);
    // The return takes the next number of the same series.
    EXPECT_EQ(r.notice.text, "   退货操作完成。 退货单号是：000002   ");

    document.switchTo(PurchaseDocument::Mode::Entry);
    ASSERT_TRUE(in.addLine(line("笔", "1", "1")).done);
    ASSERT_TRUE(in.commit().done);
    EXPECT_EQ(in.committedNumber(), "000003");
    EXPECT_EQ(rowsOf("jinhuo", "b"), (QStringList{"000001", "000001", "000002", "000003"}));

    // Numerically: a seven-digit number follows "999999".
    shop.db.exec("INSERT INTO jinhuo(b) VALUES ('999999'), ('1000000')").finish();
    EXPECT_EQ(PurchaseNumbers::next(shop.db), "1000001");
}

// A failure half-way through leaves every table as it was and the document pending.
TEST_F(PurchasingTest, FailedCommitChangesNothing)
{
    addProduct("笔", "03050001", "10", "1");
    StockIn in(shop.db, shop.session, document);
    ASSERT_TRUE(in.addLine(line("笔", "10", "2")).done);
    ASSERT_TRUE(in.addLine(line("新纸", "3", "1", "乙公司")).done);
    // The trigger fails only the registering of 乙公司, so everything else the commit did must be
    // undone.
    shop.db.exec("CREATE TRIGGER fail_supplier BEFORE INSERT ON gonghuodanwei "
                 "WHEN NEW.jianming = '乙公司' BEGIN SELECT RAISE(ABORT, 'forced'); END")
        .finish();
    const QString cols = "bianma, pinming, shuliang, jinhuojia, jine";
    const QStringList products = rowsOf("pinming", cols);

    const auto r = in.commit();
    EXPECT_FALSE(r.done);
    // The database error is passed on in the notice, under the warning title.
    EXPECT_EQ(r.notice.title, "警告");
    EXPECT_TRUE(r.notice.text.contains("forced"));
    EXPECT_EQ(rowsOf("pinming", cols), products);
    EXPECT_TRUE(rowsOf("jinhuo", "b").isEmpty());
    EXPECT_TRUE(rowsOf("gonghuodanwei", "jianming").isEmpty());
    EXPECT_EQ(scratchCodes().size(), 2);
    EXPECT_TRUE(document.hasPendingLines());

    shop.db.exec("DROP TRIGGER fail_supplier").finish();
    ASSERT_TRUE(in.commit().done) << "the same document commits once the fault is gone";
    // 10 at 1 plus 10 at 2 gives 20 units worth 30, a cost of 1.500.
    EXPECT_EQ(stockOf("笔"), "20|1.500|30.00");
    // The failed attempt used up no number: the retry is still 000001.
    EXPECT_EQ(rowsOf("jinhuo", "b"), (QStringList{"000001", "000001"}));
}

TEST_F(PurchasingTest, GridEditIsTakenOverAtCommit)
{
    addProduct("笔", "03050001", "10", "1");
    StockIn in(shop.db, shop.session, document);
    ASSERT_TRUE(in.addLine(line("笔", "1", "2")).done);
    ASSERT_TRUE(in.addLine(line("笔", "1", "2")).done);
    // The id of the second line, which the edit names.
    const qint64 second = shop.db.scalar("SELECT MAX(id) FROM songhuodantmp").toLongLong();
    // Only the edited line changes, not every line of the same product.
    ASSERT_TRUE(in.commit(PurchaseGridEdit{second, "9", "2.5"}).done);
    EXPECT_EQ(rowsOf("jinhuo", "shuliang, danjia, jine"), (QStringList{"1|2|2", "9|2.5|22.5"}));
    // 10 at 1.000, plus 1 at 2 and 9 at 2.5 (22.5), gives 20 units worth 34.50, a cost of 1.725.
    EXPECT_EQ(stockOf("笔"), "20|1.725|34.50") << "applied line by line";
}
