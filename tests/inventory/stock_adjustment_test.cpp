/*
 * Drives StockAdjustment end to end against a seeded test shop. It saves documents of signed
 * quantity lines, then checks product stock and value, the adjustment rows, the stock journal, the
 * audit log and the shop-wide cents total. Saved documents are read back through find() and
 * recent() or through the printed slip, and refusals, a full disk and a PostgreSQL server are
 * covered too. Fixture tests start from products whose journal holds one opening movement matching
 * their current stock, so later journal balances can be compared with pinming.
 */
#include "InventoryFixture.h"
#include "PgTestFolder.h"
#include "SmallDisk.h"

#include "common/PrintCanvas.h"
#include "datastore/DataFolder.h"
#include "datastore/StockJournal.h"
#include "inventory/AdjustmentPrint.h"
#include "inventory/StockAdjustment.h"
#include "masterdata/EditRights.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

using Line = StockAdjustment::Line;

// The products' stock as it stood before any adjustment, as the opening movement the
// upgrade writes for every product.
void openBooks(const Database& db, const QStringList& codes)
{
    // Reads the stock already in pinming and records it as an Opening movement, so StockJournal's
    // running balance starts equal to the product's stock.
    for (const QString& code : codes) {
        const qint64 id = StockJournal::productIdByCode(db, code);
        const Decimal stock = Decimal::fromVariant(db.scalar("SELECT shuliang FROM pinming WHERE id = ?", {id}));
        StockJournal::record(db, {id, StockJournal::Kind::Opening, "", stock, "", ""});
    }
}

// shuliang, jinhuojia, jine of a product, as text.
QStringList productRow(const Database& db, const QString& code)
{
    // Values go through Decimal, so a stored 15.000 reads back as "15". A code with no product
    // yields an empty list, which never equals an expected row.
    QSqlQuery q = db.exec("SELECT shuliang, jinhuojia, jine FROM pinming WHERE bianma = ?", {code});
    if (!q.next())
        return {};
    return {Decimal::fromVariant(q.value(0)).toString(), Decimal::fromVariant(q.value(1)).toString(),
            Decimal::fromVariant(q.value(2)).toString()};
}

qint64 rowsIn(const Database& db, const char* table)
{
    // The table name is spliced into the SQL text, not bound, so only fixed literal names should
    // be passed.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
}

class StockAdjustmentTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // Gives 扳手 a barcode so that a line can name the product by barcode, as the first test
        // does.
        shop.db.exec("UPDATE pinming SET tiaoma = '6901234567892' WHERE bianma = '10010001'").finish();
        // Opening movements for the five seeded products, so the journal balance agrees with stock
        // before any test saves.
        openBooks(shop.db, {"01020001", "01020002", "01030001", "10010001", "12010001"});
    }

    // A fresh StockAdjustment on the signed-in session for each call, so each save stands on its
    // own.
    ActionResult save(const QList<Line>& lines) const { return StockAdjustment(shop.db, shop.session).save(lines); }

    // Nothing of an adjustment reached the database.
    void expectNothingWritten() const
    {
        // Checks all three places a save writes to, then that two products are back at their
        // seeded stock, cost and value.
        EXPECT_EQ(rowsIn(shop.db, "kucuntiaozheng"), 0);
        EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM kucunmingxi WHERE leixing = '库存调整'").toInt(), 0);
        EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '库存调整'").toInt(), 0);
        EXPECT_EQ(productRow(shop.db, "10010001"), QStringList({"2", "15", "30"}));
        EXPECT_EQ(productRow(shop.db, "01030001"), QStringList({"5", "0.5", "2.5"}));
    }
};

} // namespace

// 扳手 up by 3 (by code) and down by 1 (by barcode), 垫片 down by 2.5 (by name).
TEST_F(StockAdjustmentTest, MovesStockAndValueAndKeepsEveryTrace)
{
    // The shop-wide total is kept in integer cents, and the asserted sum pins the seeded starting
    // point.
    const qint64 centsBefore = shop.db.scalar("SELECT cents FROM stock_total").toLongLong();
    ASSERT_EQ(centsBefore, 1000 - 600 + 250 + 3000 + 2013);

    // Three lines in one document name their products by code, by name and by barcode. The second
    // note has surrounding spaces that must be trimmed.
    const ActionResult r = save({{"10010001", "3", "盘盈", ""},
                                 {"垫片", "-2.5", "损坏", " 受潮 "},
                                 {"6901234567892", "-1", "其他", "送检"}});
    ASSERT_TRUE(r.done) << r.notice.text.toStdString();
    // Numbers are TZ followed by six digits, and the first one is TZ000001.
    EXPECT_EQ(r.value, "TZ000001");
    EXPECT_TRUE(r.notice.text.contains("TZ000001"));

    // 2 + 3 - 1 = 4 at 15.000 = 60.00; 5 - 2.5 = 2.5 at 0.500 = 1.25; the cost stays.
    EXPECT_EQ(productRow(shop.db, "10010001"), QStringList({"4", "15", "60"}));
    EXPECT_EQ(productRow(shop.db, "01030001"), QStringList({"2.5", "0.5", "1.25"}));
    // Net change in cents: 扳手 +3 − 1 at 15 gives +30.00 = 3000, and 垫片 −2.5 at 0.5 gives −1.25 =
    // 125.
    EXPECT_EQ(shop.db.scalar("SELECT cents FROM stock_total").toLongLong(), centsBefore + 3000 - 125);

    // One row per input line in input order, all sharing the number. jine is quantity × cost (3 ×
    // 15 = 45, −2.5 × 0.5 = −1.25), the note is trimmed and the operator is the session user.
    EXPECT_EQ(column("SELECT bianhao || '|' || bianma || '|' || pinming || '|' || danwei || '|' || "
                     "CAST(shuliang AS TEXT) || '|' || CAST(chengben AS TEXT) || '|' || CAST(jine AS TEXT) || '|' || "
                     "yuanyin || '|' || beizhu || '|' || caozuoyuan FROM kucuntiaozheng ORDER BY id",
                     {}, 0),
              QStringList({"TZ000001|10010001|扳手|个|3|15|45|盘盈||admin",
                           "TZ000001|01030001|垫片|个|-2.5|0.5|-1.25|损坏|受潮|admin",
                           "TZ000001|10010001|扳手|个|-1|15|-15|其他|送检|admin"}));

    // Movements: in, out, balance carried on, the cost and value after each.
    EXPECT_EQ(column("SELECT leixing || '|' || bianhao || '|' || CAST(ruku AS TEXT) || '|' || CAST(chuku AS TEXT) "
                     "|| '|' || CAST(jiecun AS TEXT) || '|' || CAST(chengben AS TEXT) || '|' || CAST(jine AS TEXT) "
                     "|| '|' || beizhu FROM kucunmingxi WHERE bianma = ? ORDER BY id",
                     {"10010001"}, 0),
              QStringList({"期初||2|0|2|15|30|", "库存调整|TZ000001|3|0|5|15|75|盘盈",
                           "库存调整|TZ000001|0|1|4|15|60|其他：送检"}));
    // The journal's running balance for 垫片 ends where pinming's stock does.
    EXPECT_EQ(StockJournal::lastBalance(shop.db, StockJournal::productIdByCode(shop.db, "01030001")), dec("2.5"));

    // One audit entry per line, bound to the document number. The second entry records stock
    // before and after, and the third joins reason and note as the journal does.
    const QStringList audit = column("SELECT neirong FROM caozuojilu WHERE dongzuo = '库存调整' AND bianhao = ? "
                                     "ORDER BY id",
                                     {"TZ000001"}, 0);
    ASSERT_EQ(audit.size(), 3);
    EXPECT_TRUE(audit[1].contains("垫片")) << audit[1].toStdString();
    EXPECT_TRUE(audit[1].contains("5 → 2.5")) << audit[1].toStdString();
    EXPECT_TRUE(audit[2].contains("其他：送检")) << audit[2].toStdString();

    // find() trims the number it is given. total is the signed sum of line values, 45 − 1.25 − 15
    // = 28.75, and an unused number finds nothing.
    const auto doc = StockAdjustment(shop.db, shop.session).find(" TZ000001 ");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->operatorName, "admin");
    EXPECT_EQ(doc->lines.size(), 3);
    EXPECT_EQ(doc->total, dec("28.75"));
    EXPECT_FALSE(StockAdjustment(shop.db, shop.session).find("TZ000002"));

    // A second save takes the next number. recent() lists the newest first, and this one-line
    // document of 1 × 15 totals 15.
    ASSERT_TRUE(save({{"扳手", "1", "盘盈", ""}}).done);
    const auto recent = StockAdjustment(shop.db, shop.session).recent();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].number, "TZ000002");
    EXPECT_EQ(recent[0].total, dec("15"));
    EXPECT_EQ(recent[1].total, dec("28.75"));
}

// Below zero a stock is worth nothing; the value follows the average cost in cents.
TEST_F(StockAdjustmentTest, StockValueAsTheDeskKeepsIt)
{
    // 螺母 goes from −3 to −4, so its stored value is 0 while the line still costs −1 × 2 = −2.
    // O'Neil 钳 goes from 1 to 3, and the apostrophe in its name is matched like any other
    // character.
    ASSERT_TRUE(save({{"螺母", "-1", "丢失", ""}, {"O'Neil 钳", "2", "盘盈", ""}}).done);
    EXPECT_EQ(productRow(shop.db, "01020002"), QStringList({"-4", "2", "0"}));
    // 3 × 20.125 = 60.375; the line 2 × 20.125 = 40.25.
    EXPECT_EQ(productRow(shop.db, "12010001"), QStringList({"3", "20.125", "60.38"}));
    // Raising 螺母 from −4 by 6 to 2 brings its value back to 2 × 2 = 4, and the line is 6 × 2 = 12.
    ASSERT_TRUE(save({{"螺母", "6", "盘盈", ""}}).done);
    EXPECT_EQ(productRow(shop.db, "01020002"), QStringList({"2", "2", "4"}));
    // Line values are signed quantity × cost at full precision, even where the product's stored
    // value is clamped to 0 or rounded.
    EXPECT_EQ(column("SELECT CAST(jine AS TEXT) FROM kucuntiaozheng ORDER BY id", {}, 0),
              QStringList({"-2", "40.25", "12"}));
    // The whole store's total still adds up the stored values.
    EXPECT_EQ(Decimal::fromRaw(shop.db.scalar("SELECT cents FROM stock_total").toLongLong() * 10'000),
              Decimal::fromVariant(shop.db.scalar("SELECT SUM(jine) FROM pinming")).rounded(2));
}

TEST_F(StockAdjustmentTest, RefusesBadLinesNamingTheLineAndWritesNothing)
{
    // A valid first line ahead of each bad one shows that messages name the failing line (第2行) and
    // that one bad line refuses the whole document.
    const Line good{"10010001", "1", "盘盈", ""};
    const struct
    {
        Line bad;
        const char* said;
    } cases[] = {
        {{"", "1", "盘盈", ""}, "第2行：请输入商品编号"},
        {{"垫片", "", "损坏", ""}, "第2行：请输入调整数量"},
        {{"垫片", "两个", "损坏", ""}, "第2行：不能输入字符"},
        {{"垫片", "0.000", "损坏", ""}, "第2行：调整数量不能为0"},
        {{"垫片", "1.0000001", "损坏", ""}, "第2行：数量最多只能有六位小数"},
        {{"垫片", "1", "", ""}, "第2行：请选择调整原因"},
        {{"垫片", "1", "被偷", ""}, "第2行：调整原因只能是：损坏、丢失、过期、盘盈、自用、其他"},
        {{"垫片", "1", "其他", "  "}, "第2行：原因为“其他”时"},
        {{"没有这种商品", "1", "损坏", ""}, "第2行：商品“没有这种商品”在商品资料中找不到"},
    };
    // Each message is matched by prefix only, and the title must be 提示 in every case.
    for (const auto& c : cases) {
        const ActionResult r = save({good, c.bad});
        EXPECT_FALSE(r.done) << c.said;
        EXPECT_TRUE(r.notice.text.startsWith(QString::fromUtf8(c.said))) << r.notice.text.toStdString();
        EXPECT_EQ(r.notice.title, "提示");
    }
    // An empty document is refused with its own message.
    EXPECT_TRUE(save({}).notice.text.contains("没有要调整的商品"));
    expectNothingWritten();

    // Signed in without admin rights, an otherwise valid document is refused.
    shop.signInAdmin(false);
    const ActionResult operatorTried = save({good});
    EXPECT_FALSE(operatorTried.done);
    EXPECT_EQ(operatorTried.notice.text, noRightsText());
    expectNothingWritten();

    // Nothing refused used up a number.
    shop.signInAdmin();
    // After all these refusals the number is still the first, so only successful saves use up
    // numbers.
    EXPECT_EQ(save({good}).value, "TZ000001");
}

// The window picked the product; another till deletes it before the document is saved.
TEST_F(StockAdjustmentTest, ProductDeletedBeforeSavingRefusesTheDocument)
{
    // check() validates one line with the given index and fills picked with the resolved product
    // and its value, −1 × 0.5 = −0.5.
    StockAdjustment adjust(shop.db, shop.session);
    StockAdjustment::Entry picked;
    ASSERT_TRUE(adjust.check({"垫片", "-1", "损坏", ""}, 1, &picked).done);
    EXPECT_EQ(picked.value, dec("-0.5"));
    // The product is deleted after it was picked, as another till would do.
    shop.db.exec("DELETE FROM pinming WHERE id = ?", {picked.productId}).finish();

    // The second line carries the picked productId, so save resolves it by id rather than by name
    // and finds it gone. The valid first line is not applied either.
    const ActionResult r = adjust.save({{"10010001", "1", "盘盈", ""}, {"垫片", "-1", "损坏", "", picked.productId}});
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.notice.text.startsWith("第2行：商品“垫片”已经不在商品资料中")) << r.notice.text.toStdString();
    EXPECT_EQ(rowsIn(shop.db, "kucuntiaozheng"), 0);
    EXPECT_EQ(productRow(shop.db, "10010001"), QStringList({"2", "15", "30"}));
}

// The printed slip, through a real PDF read back as text.
TEST_F(StockAdjustmentTest, PrintedSlipReadsBackFromPdf)
{
    // The slip's header fields come from the session.
    shop.session.PrintUnitName = "顺发五金商行";
    shop.session.PrintAddress = "解放路 12 号";
    ASSERT_TRUE(save({{"10010001", "3", "盘盈", ""}, {"垫片", "-2.5", "其他", "老鼠咬坏"}}).done);
    const auto doc = StockAdjustment(shop.db, shop.session).find("TZ000001");
    ASSERT_TRUE(doc);
    const ListSheet sheet = AdjustmentPrint::sheet(*doc, shop.session);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("tz.pdf");
    // Renders the sheet to a real PDF file in a temporary directory that goes away with dir.
    PdfCanvas canvas(pdf, ListPrint::paper());
    ASSERT_TRUE(printCopies(canvas, ListPrint::pageCount(sheet), ListPrint::pagesLayout(sheet)) && canvas.finish());
    QProcess text;
    // Needs pdftotext on the path. -layout keeps table rows on one line, and simplified()
    // collapses their column gaps to single spaces so that whole rows can be matched.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const char* expected :
         {"顺发五金商行", "解放路 12 号", "库存调整单", "单号：TZ000001", "操作员：admin", "商品编号", "成本单价",
          "10010001 扳手 个 3 盘盈 15.000 45.00", "01030001 垫片 个 -2.5 其他：老鼠咬坏 0.500 -1.25",
          "合计金额：43.75元", "经手人签字"})
        EXPECT_TRUE(read.contains(QString::fromUtf8(expected))) << expected << "\n" << read.toStdString();
    // The slip's date is the first ten characters of the document time, which is the date part.
    EXPECT_TRUE(read.contains("日期：" + doc->time.left(10)));
    // Spaces are removed because the layout may spread out the page footer.
    EXPECT_TRUE(QString(read).remove(' ').contains("第1页共1页"));
}

TEST(StockAdjustmentDisk, FullDiskSavesNothingAndSaysSo)
{
    // Skips where a small disk cannot be set up.
    SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    // The shop's files live on the small disk, so its writes are the ones that fail.
    auto shop = std::make_unique<TempShop>(disk.path());
    ASSERT_TRUE(shop->ok()) << shop->error().toStdString();
    shop->signInAdmin();
    shop->db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
                  "VALUES ('01010001', '扳手', '个', 10, 8, 80)")
        .finish();
    // Enough lines that the document cannot hide in pages the database already has.
    QList<Line> lines;
    // 200 lines, each with a note repeated four times, make the document large.
    for (int i = 0; i < 200; ++i)
        lines << Line{"扳手", "1", "其他", QString("第%1次盘点后发现的差额，补记。").arg(i).repeated(4)};

    // The disk is filled only after the product exists, so only the save meets the full disk.
    disk.fill();
    const ActionResult r = StockAdjustment(shop->db, shop->session).save(lines);
    // Freed before the checks, so that the retry can write.
    disk.free();
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.notice.text.contains("磁盘空间已满")) << r.notice.text.toStdString();
    // Neither adjustment rows nor movements remain and the product is unchanged, so the failed
    // save wrote nothing at all.
    EXPECT_EQ(rowsIn(shop->db, "kucuntiaozheng"), 0);
    EXPECT_EQ(rowsIn(shop->db, "kucunmingxi"), 0);
    EXPECT_EQ(productRow(shop->db, "01010001"), QStringList({"10", "8", "80"}));

    // Once space is back the same lines save, still as TZ000001: stock 10 + 200 × 1 = 210 and
    // value 210 × 8 = 1680.
    const ActionResult again = StockAdjustment(shop->db, shop->session).save(lines);
    ASSERT_TRUE(again.done) << again.notice.text.toStdString();
    EXPECT_EQ(again.value, "TZ000001");
    EXPECT_EQ(productRow(shop->db, "01010001"), QStringList({"210", "8", "1680"}));
}

TEST(StockAdjustmentServer, SameAdjustmentOnASharedDatabase)
{
    // Works on a PostgreSQL database prepared by PgTestFolder, and NEED_PG_DATABASE decides
    // whether the test goes on.
    PgTestFolder server(QStringLiteral("adjustment"));
    NEED_PG_DATABASE(server);
    Database db;
    QString msg;
    ASSERT_TRUE(server.open(db, &msg)) << msg.toStdString();
    Session session;
    session.CurrentUser = "admin";
    // The session is admin, with the user key set equal to the admin key.
    session.CurrentUserKey = session.AdminKey = "admin88key";
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) "
            "VALUES ('01010001', '扳手', '个', 2, 15, 30), ('01010002', '垫片', '个', 5, 0.5, 2.5), "
            "('01010003', '螺母', '个', 1, 2, 2)")
        .finish();
    // Only two products get opening movements; 螺母 has nothing in the journal.
    openBooks(db, {"01010001", "01010002"});

    // The same three kinds of lookup as before, plus a stock pushed below zero: 螺母 1 − 3 = −2,
    // valued at 0.
    const ActionResult r = StockAdjustment(db, session).save(
        {{"01010001", "3", "盘盈", ""}, {"垫片", "-2.5", "损坏", ""}, {"螺母", "-3", "丢失", ""}});
    ASSERT_TRUE(r.done) << r.notice.text.toStdString();
    EXPECT_EQ(r.value, "TZ000001");
    EXPECT_EQ(productRow(db, "01010001"), QStringList({"5", "15", "75"}));
    EXPECT_EQ(productRow(db, "01010002"), QStringList({"2.5", "0.5", "1.25"}));
    EXPECT_EQ(productRow(db, "01010003"), QStringList({"-2", "2", "0"}));
    EXPECT_EQ(StockJournal::lastBalance(db, StockJournal::productIdByCode(db, "01010001")), Decimal::fromInt(5));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM caozuojilu WHERE dongzuo = '库存调整'").toInt(), 3);
    const auto doc = StockAdjustment(db, session).find("TZ000001");
    ASSERT_TRUE(doc);
    // 45 − 1.25 − 6 = 37.75.
    EXPECT_EQ(doc->total, Decimal::parse(QStringLiteral("37.75")).value());
    // Numbering continues on the server as well.
    EXPECT_EQ(StockAdjustment(db, session).save({{"扳手", "1", "自用", ""}}).value, "TZ000002");
}
