/*
 * Tests selling one product by the piece, by the box and by the case, once on the shop's own file
 * and once on a PostgreSQL server, picked by the bool parameter through db(). SetUp writes the
 * screw row and its two pack units. The helpers add a line in a chosen unit, commit it paid in
 * full, and read back the product's stock columns and its stock movements as text. The tests then
 * check the following against those readings: conversion to pieces, profit, stock value, slips and
 * tickets, voids, write-offs, scans, the offered units and the six-decimal limit on a base amount.
 */
#include "DeskLines.h"
#include "PgTestFolder.h"
#include "TempShop.h"

#include "common/PrintCanvas.h"
#include "datastore/DataFolder.h"
#include "datastore/ScratchTables.h"
#include "masterdata/PackUnits.h"
#include "returns/Corrections.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "salesdesk/SlipData.h"
#include "salesdesk/SlipLayouts.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Parses a literal into a Decimal and dereferences the result unchecked, so callers pass only text
// that parses.
Decimal d(const char* text)
{
    return *Decimal::parse(QString::fromUtf8(text));
}

// Screws kept by the piece (个) at an average cost of 0.15, sold at 0.50 a piece, in a
// box of 10 (盒, its own price 4.50, its own barcode) and a case of 200 (箱, no price of
// its own: 200 × 0.50). On the shop's own file, and on the server when one is given.
class PackSalesTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok());
        // The server run opens onServer through a data folder. The file run leaves it closed, and
        // db() then answers with shop.db.
        if (GetParam()) {
            // A database of each test's own: ctest runs them side by side.
            const QByteArray test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            // The name is derived from a hash of the test's name, so each test of the suite gets a
            // database of its own.
            server = std::make_unique<PgTestFolder>(QStringLiteral("packsales_%1").arg(qHash(test, 0)));
            NEED_PG_DATABASE(*server);
            QString message;
            ASSERT_TRUE(DataFolder(server->path()).openDatabase(onServer, &message)) << message.toStdString();
        }
        // The draft is built on db(), so its lines go to the same database as everything below.
        draft = std::make_unique<SalesDraft>(db(), shop.session);
        shop.signInAdmin();
        shop.session.CurrentUser = "admin";
        // 1000 pieces at a cost of 0.15 give the stored value 150. The barcode is the piece's own,
        // distinct from the box's.
        db().exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5, tiaoma) "
                     "VALUES ('01010001', '螺丝', '个', 1000, 0.15, 150, 0.5, 0.4, '6901000000028')")
            .finish();
        productId = db().scalar("SELECT id FROM pinming WHERE bianma = '01010001'").toLongLong();
        // A case of 200 pieces with no price of its own sells at 200 × 0.50 = 100.
        savePacks("200");
    }

    // Saves both packs in one write transaction. Calling it again with another size rewrites the
    // case for later reads, which lets a test resize the case after a sale.
    void savePacks(const char* caseSize)
    {
        WriteTransaction tx(db());
        PackUnits(db()).save(productId, {PackUnit{0, productId, "盒", d("10"), "6901000000011", d("4.5"), {}},
                                            PackUnit{0, productId, "箱", d(caseSize), {}, {}, {}}});
        tx.commit();
    }

    SalesDraft::LineInput line(const QString& unit, const QString& quantity, const QString& price) const
    {
        SalesDraft::LineInput in = deskLine("螺丝", quantity, price);
        in.unit = unit;
        return in;
    }

    // Starts a new draft after each commit, so the next line is added to an empty document.
    QString commit()
    {
        const auto r = SalesCommit(db(), shop.session).commit(paidInFull(*draft));
        EXPECT_FALSE(r.refusal) << r.refusal->text.toStdString();
        draft->startNew();
        return r.number;
    }

    // Returns stock, value, average cost and unit joined by spaces, with numbers in Decimal's
    // shortest form, e.g. "597 89.55 0.15 个".
    QString productColumns() const
    {
        QSqlQuery q = db().exec("SELECT shuliang, jine, jinhuojia, danwei FROM pinming WHERE id = ?", {productId});
        q.next();
        return QStringList{Decimal::fromVariant(q.value(0)).toString(), Decimal::fromVariant(q.value(1)).toString(),
                           Decimal::fromVariant(q.value(2)).toString(), q.value(3).toString()}
            .join(' ');
    }

    // Returns each stock movement of the product in id order as "type +in -out". The quantities
    // are always in pieces, whatever unit the line was sold in.
    QStringList movements() const
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT leixing, ruku, chuku FROM kucunmingxi WHERE spid = ? ORDER BY id",
                                   {productId});
        while (q.next())
            out << QStringLiteral("%1 +%2 -%3")
                       .arg(q.value(0).toString(), Decimal::fromVariant(q.value(1)).toString(),
                            Decimal::fromVariant(q.value(2)).toString());
        return out;
    }

    const Database& db() const { return GetParam() ? onServer : shop.db; }

    TempShop shop;
    std::unique_ptr<PgTestFolder> server;
    Database onServer;
    std::unique_ptr<SalesDraft> draft;
    qint64 productId = 0;
};

TEST_P(PackSalesTest, PiecesAndCasesOfOneProductSellInBaseUnits)
{
    // Three pieces at 0.50 and two cases at 100 each, on one document.
    for (const auto& in : {line("个", "3", "0.5"), line("箱", "2", "100")}) {
        const auto r = draft->addLine(in);
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    }
    // The case line's profit is its amount less 400 pieces at their average cost.
    EXPECT_EQ(draft->runningProfit().toString(), "141.05"); // (0.5 − 0.15) × 3 + 200 − 400 × 0.15
    const QString number = commit();

    // 403 pieces out; average cost kept, stock value on what is left, the unit still 个.
    EXPECT_EQ(productColumns(), "597 89.55 0.15 个");
    QSqlQuery q = db().exec("SELECT danwei, shuliang, danjia, jine, huansuan, beiyong1 FROM songhuodan "
                               "WHERE bianhao = ? ORDER BY id",
                               {number});
    QStringList stored;
    while (q.next()) {
        QStringList row{q.value(0).toString()};
        for (int c = 1; c < 6; ++c)
            row << Decimal::fromVariant(q.value(c)).toString();
        stored << row.join(' ');
    }
    // The quantity and price stay in the unit sold, the factor is stored with the line, and the
    // last column holds each line's profit: 3 × (0.5 − 0.15) = 1.05 and 200 − 400 × 0.15 = 140.
    EXPECT_EQ(stored, QStringList({"个 3 0.5 1.5 1 1.05", "箱 2 100 200 200 140"}));
    EXPECT_EQ(movements(), QStringList({"销售 +0 -3", "销售 +0 -400"}));

    // A case of another size later: the sale, its slip and its ticket stay as they were.
    savePacks("100");
    // The slip is read after the case was resized to 100, yet it still shows the stored factor
    // 200.
    const auto doc = SlipData::load(db(), number);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->lines.size(), 2);
    EXPECT_EQ(doc->lines[0].quantityText(), "3");
    EXPECT_EQ(doc->lines[1].quantityText(), "2 箱");
    EXPECT_EQ(doc->lines[1].factor.toString(), "200");
    const Ticket ticket = SlipData::ticket(shop.session, "顺发", number, doc->date, doc->lines, std::nullopt);
    RecordingCanvas canvas;
    SlipLayouts::drawTicket(canvas, ticket);
    EXPECT_TRUE(canvas.findText("2 箱"));
    EXPECT_TRUE(canvas.findText("3"));
    const TicketContent thermal = SlipData::thermalTicket(ticket);
    // The base-unit line prints no unit on the thermal ticket, while the case line prints 箱.
    EXPECT_EQ(thermal.lines[0].unit, "");
    EXPECT_EQ(thermal.lines[1].unit, "箱");

    // The void brings back the 403 pieces, not 5.
    const auto voided = Corrections(db(), shop.session).voidSale(number, "开错");
    ASSERT_TRUE(voided.done) << voided.notice.text.toStdString();
    // Stock and value return to the starting 1000 and 150.
    EXPECT_EQ(productColumns(), "1000 150 0.15 个");
    // Skips the two sale movements and checks the two void movements, which are also counted in
    // pieces.
    EXPECT_EQ(movements().mid(2), QStringList({"作废 +3 -0", "作废 +400 -0"}));
}

// A case given away and carried into the cost carries its 200 pieces, not one.
TEST_P(PackSalesTest, AWriteOffOfACaseCarriesItsPiecesIntoTheCost)
{
    ASSERT_FALSE(draft->addLine(line("箱", "1", "100")).refusal);
    const QString number = commit();
    const Corrections corrections(db(), shop.session);
    // The line summary shows the quantity in the unit sold.
    EXPECT_EQ(corrections.lineSummary(number, "01010001").quantity, "1箱");
    const auto done = corrections.writeOff({number, "01010001", "螺丝", "赠送", true});
    ASSERT_TRUE(done.done) << done.notice.text.toStdString();
    // Carrying the case into the cost leaves 1000 − 200 = 800 pieces. The value 152 equals 800 ×
    // 0.19, the rounded cost.
    EXPECT_EQ(productColumns(), "800 152 0.19 个"); // (200 + 800) × 0.15 / 800
}

TEST_P(PackSalesTest, ScansRaiseTheLineOfTheirOwnUnit)
{
    // An empty heading, so each scan relies only on the code it reads.
    SalesDraft::LineInput heading = deskLine({}, {}, {});
    const struct
    {
        const char* code;
        bool raised;
    } scans[] = {{"6901000000011", false}, {"6901000000011", true}, {"6901000000028", false},
                 {"01010001", true},       {"6901000000011", true}};
    for (const auto& s : scans) {
        const auto r = draft->scan(s.code, heading);
        ASSERT_FALSE(r.refusal) << s.code << ": " << r.refusal->text.toStdString();
        EXPECT_EQ(r.raised, s.raised) << s.code;
    }
    QStringList lines;
    for (const auto& l : ScratchTables(db()).deskLines())
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.danwei, l.shuliang.toString(), l.danjia.toString(), l.jine.toString(), l.huansuan.toString());
    // The box line keeps its own price 4.5 and factor 10, and the piece line its factor 1.
    EXPECT_EQ(lines, QStringList({"盒 3 4.5 13.5 10", "个 2 0.5 1 1"}));
    // 3 boxes: 13.50 − 30 × 0.15; 2 pieces: (0.5 − 0.15) × 2.
    EXPECT_EQ(draft->runningProfit().toString(), "9.7");
    // 3 × 4.5 + 2 × 0.5 = 14.5.
    EXPECT_EQ(draft->runningTotal().toString(), "14.5");
}

TEST_P(PackSalesTest, ChoosingTheProductOffersItsUnitsAndAPackPricesByItself)
{
    const auto chosen = draft->choose("螺丝");
    ASSERT_TRUE(chosen);
    QStringList offered;
    for (const LineUnit& u : chosen->units)
        offered << u.name + ' ' + u.retailPrice.toString();
    // The box offers its own price, and the case its derived 200 × 0.5 = 100.
    EXPECT_EQ(offered, QStringList({"个 0.5", "盒 4.5", "箱 100"}));
    EXPECT_EQ(chosen->unit, "个");
    EXPECT_EQ(chosen->price, "0.5");
    // 1000 pieces in stock are shown as 1000 / 200 = 5 cases.
    EXPECT_EQ(chosen->stock, "5箱");

    // A product without packs offers none: the box keeps its list of every unit.
    db().exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                 "VALUES ('01010002', '钳子', '把', 5, 8, 40, 12)")
        .finish();
    // With no pack units saved, the list of units is empty.
    EXPECT_TRUE(draft->choose("钳子")->units.isEmpty());
}

TEST_P(PackSalesTest, ACaseWhoseBaseAmountNeedsMoreThanSixDecimalsIsRefused)
{
    // With a case of 1.333333 pieces, 0.5 case is 0.6666665 pieces, which needs seven decimals and
    // is refused before any desk line is written.
    savePacks("1.333333");
    const auto r = draft->addLine(line("箱", "0.5", "10"));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains("6 位小数")) << r.refusal->text.toStdString();
    EXPECT_TRUE(ScratchTables(db()).deskLines().isEmpty());
    EXPECT_FALSE(draft->addLine(line("箱", "3", "10")).refusal); // 3.999999 pieces fit
}

// Names each instance after where its data lives, OnFile or OnTheServer.
INSTANTIATE_TEST_SUITE_P(Shops, PackSalesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OnTheServer" : "OnFile"; });

} // namespace
