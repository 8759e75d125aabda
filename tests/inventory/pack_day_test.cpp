// A day of a hardware shop that buys screws by the box and sells them by the piece, the
// small box and the box, worked by hand: after each document the stock, average cost,
// stock value and profit are what the sums on paper give, and the slip and the ticket
// print each line in the unit it was sold in.
#include "DeskLines.h"
#include "TempShop.h"
#include "TradingDay.h"

#include "common/PrintCanvas.h"
#include "datastore/StockJournal.h"
#include "inventory/StockCount.h"
#include "masterdata/PackUnits.h"
#include "returns/SalesReturn.h"
#include "salesdesk/SlipData.h"
#include "salesdesk/SlipLayouts.h"
#include "ticketprinter/EscPosTicket.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

Decimal d(const char* text)
{
    return *Decimal::parse(QString::fromUtf8(text));
}

// 螺丝M4: 100 pieces at 0.10 (10.00), sold at 0.30 a piece; a small box (盒) of 10 at 2.80
// and a box (箱) of 200 at 50.00, each with its own barcode.
class PackDayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        shop.session.CurrentUser = "admin";
        db().exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、五金')").finish();
        db().exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', '05、螺丝')").finish();
        db().exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5) "
                  "VALUES ('03050001', '螺丝M4', '个', 100, 0.1, 10, 0.3, 0.25)")
            .finish();
        productId = StockJournal::productIdByCode(db(), "03050001");
        StockJournal::recordOpenings(db());
        WriteTransaction tx(db());
        PackUnits(db()).save(productId, {{0, productId, "盒", d("10"), "4006381333931", d("2.8"), {}},
                                         {0, productId, "箱", d("200"), "6901234567892", d("50"), {}}});
        tx.commit();
    }

    const Database& db() const { return shop.db; }

    // "stock|average cost|stock value", and the stock as the stock list shows it in packs.
    QString product() const
    {
        QSqlQuery q = db().exec("SELECT shuliang, jinhuojia, jine FROM pinming WHERE id = ?", {productId});
        q.next();
        const Decimal stock = Decimal::fromVariant(q.value(0));
        return QStringList{stock.toString(), Decimal::fromVariant(q.value(1)).toFixed(3),
                           Decimal::fromVariant(q.value(2)).toFixed(2),
                           PackUnits::stockText(stock, "个", PackUnits(db()).of(productId))}
            .join('|');
    }

    QStringList movements() const
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT leixing, ruku, chuku, jiecun FROM kucunmingxi WHERE spid = ? ORDER BY id",
                                {productId});
        while (q.next())
            out << QStringLiteral("%1 +%2 -%3 =%4")
                       .arg(q.value(0).toString(), Decimal::fromVariant(q.value(1)).toString(),
                            Decimal::fromVariant(q.value(2)).toString(), Decimal::fromVariant(q.value(3)).toString());
        return out;
    }

    TempShop shop;
    qint64 productId = 0;
};

} // namespace

TEST_F(PackDayTest, ABoxBoughtPiecesAndBoxesSoldABoxReturnedAndACountInMixedUnits)
{
    // Morning: 2 boxes bought at 30.00 a box: 400 pieces at 0.15 join 100 at 0.10.
    PurchaseLineInput boxes = purchaseLine("螺丝M4", "2", "30");
    boxes.unit = "箱";
    const QString bought = stockIn(db(), shop.session, {boxes});
    ASSERT_FALSE(bought.startsWith("refused")) << bought.toStdString();
    EXPECT_EQ(product(), "500|0.140|70.00|2箱 100个"); // (10 + 60) / 500

    // A customer buys a box (scanned), 30 pieces and 3 small boxes.
    SalesDraft desk(db(), shop.session);
    const auto scanned = desk.scan("6901234567892", deskLine({}, {}, {}));
    ASSERT_FALSE(scanned.refusal) << scanned.refusal->text.toStdString();
    for (const auto& [unit, quantity, price] : {std::tuple{"个", "30", "0.3"}, std::tuple{"盒", "3", "2.8"}}) {
        SalesDraft::LineInput in = deskLine("螺丝M4", quantity, price);
        in.unit = unit;
        const auto added = desk.addLine(in);
        ASSERT_FALSE(added.refusal) << added.refusal->text.toStdString();
    }
    EXPECT_EQ(desk.runningTotal().toFixed(2), "67.40"); // 50 + 9 + 8.40
    // Profit on 260 pieces at 0.14: (50 − 28) + (9 − 4.20) + (8.40 − 4.20).
    EXPECT_EQ(desk.runningProfit().toFixed(2), "31.00");
    const auto sold = SalesCommit(db(), shop.session).commit(paidInFull(desk));
    ASSERT_FALSE(sold.refusal) << sold.refusal->text.toStdString();
    EXPECT_EQ(product(), "240|0.140|33.60|1箱 40个");
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SUM(beiyong1) FROM songhuodan WHERE bianhao = ?", {sold.number}))
                  .toFixed(2),
              "31.00");

    // The slip and the ticket print what was sold as it was sold.
    const auto document = SlipData::load(db(), sold.number);
    ASSERT_TRUE(document);
    QStringList quantities;
    for (const SlipLine& l : document->lines)
        quantities << l.quantityText();
    EXPECT_EQ(quantities, QStringList({"1 箱", "30", "3 盒"}));
    RecordingCanvas slip;
    ASSERT_TRUE(SlipLayouts::drawSaleSlip(slip, "1", SlipData::saleSlip(shop.session, sold.number, document->lines,
                                                                          document->date)));
    for (const char* text : {"箱", "盒", "50.00", "67.40"})
        EXPECT_TRUE(std::any_of(slip.texts().cbegin(), slip.texts().cend(),
                                [&](const PrintOp& op) { return op.text.contains(QString::fromUtf8(text)); }))
            << text;
    const Ticket ticket = SlipData::ticket(shop.session, "五金店", sold.number, document->date, document->lines,
                                           SlipData::payment(db(), sold.number));
    RecordingCanvas page;
    SlipLayouts::drawTicket(page, ticket);
    EXPECT_TRUE(page.findText("1 箱"));
    EXPECT_TRUE(page.findText("3 盒"));
    QStringList thermal;
    for (const auto& row : EscPosTicket::rows(SlipData::thermalTicket(ticket), 32))
        thermal << row.text;
    EXPECT_TRUE(thermal.join('\n').contains("1 箱")) << thermal.join('\n').toStdString();

    // Afternoon: the box comes back at what it was paid; its profit goes with it.
    SalesReturn ret(db(), shop.session);
    const auto back = ret.addLine({"张三", "admin", "03050001", "螺丝M4", "箱", "1", "50", "50.00", "", "2026-12-13"});
    ASSERT_FALSE(back.refusal) << back.refusal->text.toStdString();
    const auto returned = ret.commit({"", "2026-12-13"});
    ASSERT_FALSE(returned.refusal) << returned.refusal->text.toStdString();
    EXPECT_EQ(product(), "440|0.140|61.60|2箱 40个");
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SUM(beiyong1) FROM songhuodan")).toFixed(2), "9.00");

    // Evening count: two boxes scanned, 3 small boxes and 7 pieces typed: 437 of 440.
    const StockCount counts(db(), shop.session);
    const ActionResult started = counts.start({CountScope::Kind::Products, {}, {"03050001"}}, false);
    ASSERT_TRUE(started.done) << started.notice.text.toStdString();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(counts.scan(started.value, "6901234567892").done);
    ASSERT_TRUE(counts.enter(started.value, "03050001", "3", StockCount::Entry::Add, "盒").done);
    ASSERT_TRUE(counts.enter(started.value, "03050001", "7", StockCount::Entry::Add).done);
    const ActionResult posted = counts.post(started.value, StockCount::Uncounted::Keep);
    ASSERT_TRUE(posted.done) << posted.notice.text.toStdString();
    EXPECT_EQ(product(), "437|0.140|61.18|2箱 37个");

    // Every movement in pieces, each balance carried from the one before, the last the stock.
    EXPECT_EQ(movements(), QStringList({"期初 +100 -0 =100", "进货 +400 -0 =500", "销售 +0 -200 =300",
                                        "销售 +0 -30 =270", "销售 +0 -30 =240", "销售退货 +200 -0 =440",
                                        "盘点调整 +0 -3 =437"}));
    EXPECT_EQ(StockJournal::lastBalance(db(), productId), Decimal::fromInt(437));
}
