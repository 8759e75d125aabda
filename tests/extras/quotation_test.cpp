/*
 * Checks the quotation service without any windows. Lines go onto a quotation through addLine and
 * scan, where they are checked and totalled, and they stay apart from the desk's lines in the same
 * scratch table. The static draw lays a quotation out on a RecordingCanvas, and the tests inspect
 * its text and line operations by position. Each fixture test builds a TempShop, sets the
 * session's print header fields in SetUp, and builds a Quotation on the shop's database and
 * session. The QuotationPrint tests draw a hand-built Sheet and use no database.
 */
#include "TempShop.h"

#include "common/Formats.h"
#include "common/PaperFormat.h"
#include "datastore/ScratchTables.h"
#include "extras/Quotation.h"
#include "masterdata/PackUnits.h"
#include "reports/ExportTable.h"

#include <gtest/gtest.h>

namespace {

// Every line has the same customer, product code, unit and a valid date, so a test varies only the
// name, quantity, price and amount; the remark is left empty.
Quotation::LineInput line(const QString& name, const QString& quantity, const QString& price,
                          const QString& amount)
{
    return {"顺达装饰公司", "10010001", name, "把", quantity, price, amount, "", "2026-12-13"};
}

class QuotationTest : public ::testing::Test
{
protected:
    // These header fields are what draw prints at the top of the sheet and what exportTable puts
    // in its heading lines.
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        shop.session.PrintUnitName = "顺发五金交电";
        shop.session.PrintAddress = "地址：河西路88号";
        shop.session.PrintPhone = "电话：0371-5551234";
        shop.session.QuoteTitle = "报 价 单";
    }

    TempShop shop;
    // Declared after shop, so it is built on a database and session that already exist.
    Quotation quote{shop.db, shop.session};
};

} // namespace

TEST_F(QuotationTest, AnOrderFormOfTwoLinesPrintsFiveRuledRows)
{
    EXPECT_EQ(quote.chooseTitle(Quotation::Title::Order), "开 订 货 单");
    ASSERT_EQ(quote.addLine(line("活动扳手 8寸", "3", "12.5", "37.50")), "");
    ASSERT_EQ(quote.addLine(line("尖嘴钳 6寸", "2", "15", "30.00")), "");
    // 3 × 12.5 = 37.50 and 2 × 15 = 30.00, so the total is 67.50.
    EXPECT_EQ(quote.total()->toFixed(2), "67.50");

    RecordingCanvas canvas;
    Quotation::draw(canvas, quote.sheet("顺达装饰公司", "2026-12-13"));
    const auto title = canvas.findText("订 货 单");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->y, 1200);
    EXPECT_EQ(title->size, 15);
    EXPECT_TRUE(canvas.findText("客名户称: 顺达装饰公司"));
    EXPECT_TRUE(canvas.findText("日期: 2026-12-13"));
    // Prices are printed with three decimals; the second line's 15 falls in the second row,
    // between the rules at 2790 and 3190.
    EXPECT_EQ(canvas.findText("15.000")->y, 2900);
    // Rules at 2390 + 400k for k = 0..5: five rows, whatever the number of lines.
    QList<int> rules;
    for (const PrintOp& op : canvas.lines())
        if (op.x == 700 && op.x2 == 11200 && op.y == op.y2 && op.y >= 2390 && op.y < 2390 + 400 * 6)
            rules << op.y;
    EXPECT_EQ(rules, (QList<int>{2390, 2790, 3190, 3590, 3990, 4390}));
    const auto capitals = canvas.findText("合计金额（大写）：陆拾柒元伍角零分");
    // On failure, prints the first text found on the capitals' row instead.
    ASSERT_TRUE(capitals) << canvas.textsAt(4540).first().text.toStdString();
    // The capitals sit at 4540, below the last rule at 4390, on the same row as the figure total.
    EXPECT_EQ(capitals->y, 2540 + 2000);
    EXPECT_EQ(canvas.findText("￥：67.50元")->y, 4540);

    const ExportTable t = quote.exportTable();
    EXPECT_EQ(t.columnHeadings.join(","), "商品编号,商品名称及规格,单位,数量,单价,金额,备注");
    EXPECT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.headingLines.first(), "顺发五金交电");
}

TEST_F(QuotationTest, TitlesAndRefusals)
{
    // The custom title is kept in the session, as the next check shows.
    EXPECT_EQ(quote.chooseTitle(Quotation::Title::Custom, "询 价 单"), "开 询 价 单");
    EXPECT_EQ(shop.session.QuoteTitle, "询 价 单");
    EXPECT_EQ(quote.chooseTitle(Quotation::Title::Quotation), "开 报 价 单");
    const QString blank = "客户、商品名称规格、数量、单价、金额不能空白！";
    auto noCustomer = line("扳手", "1", "2", "2.00");
    // A customer of only a space counts as blank.
    noCustomer.customer = " ";
    for (const auto& in : {noCustomer, line("", "1", "2", "2.00"), line("扳手", "", "2", "2.00"),
                           line("扳手", "1", "", "2.00"), line("扳手", "1", "2", "")})
        EXPECT_EQ(quote.addLine(in), blank);
    // A quantity that is not a number is refused with some message other than the blank one.
    EXPECT_NE(quote.addLine(line("扳手", "1x", "2", "2.00")), "");
    // Nothing was accepted, so total() holds no value at all rather than zero.
    EXPECT_FALSE(quote.total());

    const QString dateText = "日期请按“yyyy-mm-dd”输入，例如 2026-01-31。";
    // Refused in turn: empty, not a date, month 13, a day February lacks, an unpadded month and
    // day, and no dashes.
    for (const char* date : {"", "明天", "2026-13-01", "2026-02-30", "2026-1-5", "20261213"}) {
        auto in = line("扳手", "1", "2", "2.00");
        in.date = date;
        EXPECT_EQ(quote.addLine(in), dateText) << date;
    }
    EXPECT_FALSE(quote.total());
    // Spaces around an otherwise valid date are ignored.
    EXPECT_EQ(Quotation::dateProblem(" 2026-12-31 "), "");
}

TEST_F(QuotationTest, NeverTouchesTheDesksDocument)
{
    // The desk's lines live in the same scratch table as the quotation's and are told apart by
    // owner.
    ScratchTables scratch(shop.db);
    ScratchTables::DeskLine desk;
    desk.kehu = "张三";
    desk.pinming = "电工胶带";
    desk.shuliang = val(u"10");
    scratch.addDeskLine(desk);
    quote.clear();
    ASSERT_EQ(quote.addLine(line("扳手", "1", "2", "2.00")), "");
    EXPECT_EQ(quote.lines().size(), 1);
    // A line deleted is the quotation's own; the desk's line of the same table stays.
    const qint64 deskId = scratch.deskLines().first().id;
    // The id of a desk line is refused: deleteLine returns false and removes nothing.
    EXPECT_FALSE(quote.deleteLine(deskId));
    ASSERT_EQ(quote.addLine(line("钳子", "2", "3", "6.00")), "");
    QSqlQuery grid = quote.openGrid();
    ASSERT_TRUE(grid.next());
    // Column 0 of the grid query is the line id; its first row is the first line added, 扳手.
    const qint64 first = grid.value(0).toLongLong();
    // Finishing the query releases its open result set before the delete runs.
    grid.finish();
    EXPECT_TRUE(quote.deleteLine(first));
    ASSERT_EQ(quote.lines().size(), 1);
    EXPECT_EQ(quote.lines().first().name, "钳子");
    quote.clear();
    EXPECT_TRUE(quote.lines().isEmpty());
    ASSERT_EQ(scratch.deskLines().size(), 1);
    EXPECT_EQ(scratch.deskLines().first().pinming, "电工胶带");
}

namespace {

// Each line is 2 × 15 = 30, so 30 lines total 900. The address is kept short so that the telephone
// is the wider header line.
Quotation::Sheet sheetOf(int lines, const QString& name = "尖嘴钳 6寸")
{
    Quotation::Sheet s{"顺发五金交电", "短", "电话：0371-5551234 5551235", "报 价 单", "顺达装饰公司", "2026-12-13", {}};
    for (int i = 0; i < lines; ++i)
        s.lines << SlipLine{"10010001", i == 0 ? name : QStringLiteral("品%1").arg(i), "把", val(u"2"), val(u"15"),
                            val(u"30"), ""};
    return s;
}

} // namespace

// The telephone and the address share the centre of the wider one, as on the slips.
// A case's barcode quotes the case at its price, the product's own the piece; a typed case
// keeps its size with the line. Nothing leaves the stock.
TEST_F(QuotationTest, PacksAreQuotedInTheirOwnUnitAndPrice)
{
    shop.db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, tiaoma) "
                 "VALUES ('10010001', '螺丝', '个', 50, 0.15, 7.5, 0.5, '6901000000028')")
        .finish();
    const qint64 id = shop.db.scalar("SELECT id FROM pinming").toLongLong();
    {
        WriteTransaction tx(shop.db);
        // One case (箱) holds 200 pieces and has its own barcode; it has no price of its own.
        PackUnits(shop.db).save(id, {PackUnit{0, id, "箱", *Decimal::parse(u"200"), "6901000000011", {}, {}}});
        tx.commit();
    }
    // A scan takes only the customer and the date from this heading.
    const Quotation::LineInput heading{"顺达装饰公司", {}, {}, {}, {}, {}, {}, {}, "2026-12-13"};
    for (const char* code : {"6901000000011", "6901000000011", "6901000000028"})
        ASSERT_EQ(quote.scan(code, heading), "") << code;
    Quotation::LineInput typed = line("螺丝", "3", "95", "285.00");
    typed.unit = "箱";
    ASSERT_EQ(quote.addLine(typed), "");

    QStringList lines;
    for (const auto& l : ScratchTables(shop.db).deskLines(ScratchTables::Owner::Quotation))
        lines << QStringLiteral("%1 %2 %3 %4").arg(l.danwei, l.shuliang.toString(), l.danjia.toString(), l.huansuan.toString());
    // The two case scans merge into one line of 2 cases at 200 × 0.5 = 100. The piece barcode
    // quotes 1 at 0.5 with a conversion of 1. The typed case keeps its own price of 95 but takes
    // the case's size of 200.
    EXPECT_EQ(lines, QStringList({"箱 2 100 200", "个 1 0.5 1", "箱 3 95 200"}));
    // The stock quantity is still the 50 inserted above.
    EXPECT_EQ(shop.db.scalar("SELECT shuliang FROM pinming").toString(), "50");
}

TEST(QuotationPrint, AddressAndTelephoneShareTheWiderOnesCentre)
{
    const Quotation::Sheet s = sheetOf(1);
    RecordingCanvas canvas;
    Quotation::draw(canvas, s);
    // The wider line is centred across the 10500 twips that start at x 700, and the other line
    // starts at the same x.
    const int x = (10500 - RecordingCanvas::fixedTextWidth(10, s.phone)) / 2 + 700;
    EXPECT_EQ(canvas.findText(s.phone)->x, x);
    EXPECT_EQ(canvas.findText(s.address)->x, x);
}

TEST(QuotationPrint, ALongNameWrapsInsideItsColumn)
{
    const QString name = "YJV22-0.6/1kV 4×185+1×95铠装电力电缆（阻燃）500米/盘";
    RecordingCanvas canvas;
    Quotation::draw(canvas, sheetOf(2, name));
    QString printed;
    for (const PrintOp& op : canvas.texts())
        if (op.x == 2100 && !op.text.isEmpty() && name.contains(op.text)) {
            printed += op.text;
            // Each piece starts at the name column's x 2100 and must end before 5400.
            EXPECT_LT(op.x + RecordingCanvas::fixedTextWidth(op.size, op.text), 5400) << op.toString().toStdString();
        }
    // Spaces may be dropped where the name wraps, so the pieces are compared without them.
    EXPECT_EQ(printed.remove(u' '), QString(name).remove(u' '));
    // The wrapped name takes more than one row, so the next line, 品1, is printed below 2900.
    EXPECT_GT(canvas.findText("品1")->y, 2500 + 400) << "the next line comes after the wrapped name";
}

TEST(QuotationPrint, ALongQuotationGoesOnOverFurtherSheets)
{
    RecordingCanvas canvas;
    canvas.beginJob();
    Quotation::draw(canvas, sheetOf(30));
    canvas.endJob();
    const PrintJob job = canvas.jobs().constFirst();
    EXPECT_GT(job.pages, 1);
    // The height of paper format 0 bounds every text and rule on every page.
    const int bottom = paperFormatFor("0")->sizeTwips().height();
    for (const PrintOp& op : job.texts)
        EXPECT_LE(op.y + printTextHeight(op.size), bottom) << op.toString().toStdString();
    for (const PrintOp& op : job.lines)
        EXPECT_LE(std::max(op.y, op.y2), bottom) << op.toString().toStdString();
    for (int i = 1; i < 30; ++i)
        EXPECT_TRUE(job.findText(QStringLiteral("品%1").arg(i))) << i;
    // The capitals for 900.
    const auto total = job.findText("合计金额（大写）：玖佰零拾零元零角零分");
    ASSERT_TRUE(total);
    // Pages are counted from zero, so the total falls on the last page.
    EXPECT_EQ(total->page, job.pages - 1);
}
