// Every writer of a product's stock keeps its movement: after a day of every kind of them,
// each product's movements add up to its stock.
#include "PgTestFolder.h"
#include "TempShop.h"
#include "TradingDay.h"

#include "common/Decimal.h"
#include "datastore/StockJournal.h"
#include "masterdata/ListImport.h"
#include "masterdata/ProductMaintenance.h"
#include "masterdata/PriceEdits.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "returns/Corrections.h"
#include "returns/SalesReturn.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

namespace {

// Products whose movements do not explain their stock: "name: stock / last balance / sum".
QStringList unexplained(const Database& db)
{
    // Rows are read into a list and the query finished before the loop below runs its own queries
    // on the same database.
    QList<std::tuple<qint64, QString, Decimal>> products;
    QSqlQuery q = db.exec("SELECT id, pinming, shuliang FROM pinming ORDER BY id");
    while (q.next())
        products.append({q.value(0).toLongLong(), q.value(1).toString(), Decimal::fromVariant(q.value(2))});
    q.finish();
    QStringList out;
    for (const auto& [id, name, stock] : products) {
        const Decimal last = StockJournal::lastBalance(db, id);
        // In minus out summed over every movement row of this product.
        const Decimal sum = Decimal::fromVariant(db.scalar("SELECT SUM(ruku - chuku) FROM kucunmingxi WHERE spid = ?", {id}));
        // Both checks must hold: stock equals the last movement's balance, and the movements' net
        // sum equals that balance. For example, stock 5, last 5 and sum 3 is reported as "name: 5
        // / 5 / 3".
        if (last != stock || sum != last)
            out << name + ": " + stock.toString() + " / " + last.toString() + " / " + sum.toString();
    }
    return out;
}

// A product's movements as "code|kind|number|in|out|balance|cost|value".
QStringList movementsOf(const Database& db, qint64 productId)
{
    QStringList out;
    // Ordered by id, so rows come in the order they were written; columns 3 to 7 go through
    // Decimal::toString, so the expected strings in the tests are written in that form.
    QSqlQuery q = db.exec("SELECT bianma, leixing, bianhao, ruku, chuku, jiecun, chengben, jine FROM kucunmingxi "
                          "WHERE spid = ? ORDER BY id",
                          {productId});
    while (q.next()) {
        QStringList cells{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        for (int i = 3; i < 8; ++i)
            cells << Decimal::fromVariant(q.value(i)).toString();
        out << cells.join('|');
    }
    return out;
}

// Lists compared as text, so that a failure reads.
std::string lines(const QStringList& list)
{
    return list.join('\n').toStdString();
}

qint64 idOf(const Database& db, const QString& name)
{
    return StockJournal::productIdByName(db, name);
}

// Category 03 with second-level 05 and 06; the list import and the recode below name them by these
// texts.
void addCategories(const Database& db)
{
    db.exec("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES ('03', '03、文具')").finish();
    for (const char* level2 : {"05、笔", "06、纸"})
        db.exec("INSERT INTO spfl2(yijihao, erjifenlei) VALUES ('03', ?)", {QString::fromUtf8(level2)}).finish();
}

// Test shop signed in as admin, holding one product, 钳子, with stock 5, cost 2 and value 10,
// inserted straight into pinming. recordOpenings then gives it the opening movement that the first
// test expects as "期初5".
struct DayShop : TempShop
{
    DayShop()
    {
        signInAdmin();
        addCategories(db);
        // A product the shop had before movements were kept: its book opens with its stock.
        db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia) "
                "VALUES ('03050001', '钳子', '个', 5, 2, 10, 4)")
            .finish();
        StockJournal::recordOpenings(db);
    }

    // Returns the stock-in's number, or a text beginning "refused" when it is turned down.
    QString stockIn(const QList<PurchaseLineInput>& lines) { return ::stockIn(db, session, lines); }
};

} // namespace

TEST(StockMovements, ADayOfEveryWriterLeavesEachProductExplained)
{
    DayShop shop;
    ASSERT_TRUE(shop.ok());
    const Database& db = shop.db;
    Session& s = shop.session;

    // 扳手 is new, so its id is looked up afterwards. Its code is kept before the recode so that its
    // older rows can be matched.
    const QString in1 = shop.stockIn({purchaseLine("扳手", "10", "8"), purchaseLine("钳子", "5", "3")});
    ASSERT_FALSE(in1.startsWith("refused")) << in1.toStdString();
    const qint64 wrench = idOf(db, "扳手");
    const QString code = db.scalar("SELECT bianma FROM pinming WHERE id = ?", {wrench}).toString();

    // Each sale line is its own movement: saleA takes 2 and then 3 wrenches, and saleB takes 1
    // wrench and 2 pliers.
    const QString saleA = sell(db, s, {{"扳手", "2", "12"}, {"扳手", "3", "12"}});
    const QString saleB = sell(db, s, {{"扳手", "1", "12"}, {"钳子", "2", "4"}});
    ASSERT_FALSE(saleA.startsWith("refused")) << saleA.toStdString();
    ASSERT_FALSE(saleB.startsWith("refused")) << saleB.toStdString();

    SalesReturn ret(db, s);
    // One wrench at 12 comes back against a sale.
    ASSERT_FALSE(ret.addLine({"张三", "admin", code, "扳手", "个", "1", "12", SalesDraft::amountText("1", "12"),
                                 "000009", "2026-12-14"}).refusal);
    const auto returned = ret.commit({"", "2026-12-14"});
    ASSERT_FALSE(returned.refusal) << returned.refusal->text.toStdString();

    const Corrections corrections(db, s);
    // Voiding saleB puts back its wrench and pliers as 作废 rows. in2 is stocked in and then voided,
    // leaving the pliers +4 and then -4.
    ASSERT_TRUE(corrections.voidSale(saleB, "开错了").done);
    const QString in2 = shop.stockIn({purchaseLine("钳子", "4", "3")});
    ASSERT_TRUE(corrections.voidPurchase(in2, "重复录入").done);

    // ReturnToSupplier fills a PurchaseDocument switched to Return mode; two wrenches at 8 go
    // back.
    PurchaseDocument back(db);
    back.switchTo(PurchaseDocument::Mode::Return);
    ReturnToSupplier toSupplier(db, s, back);
    ASSERT_TRUE(toSupplier.addLine(purchaseLine("扳手", "2", "8")).done);
    ASSERT_TRUE(toSupplier.commit().done);
    const QString supplierReturn = toSupplier.committedNumber();

    // Write-off against saleA for the wrench; its row moves no quantity but raises the cost, as
    // the worked numbers below show.
    const ActionResult writtenOff = corrections.writeOff({saleA, code, "扳手", "送客户", true});
    ASSERT_TRUE(writtenOff.done) << writtenOff.notice.text.toStdString();

    // The list file is built by hand: row numbers start at 1 and the first row holds the headings.
    // Importing it adds 铅笔 with 100 and sets the pliers' stock from 10 to 20, giving "导入10".
    ListFile file;
    file.ok = true;
    const QList<QStringList> rows{{"商品名称", "单位", "进价", "销售价", "库存数量", "一级分类", "二级分类"},
                                  {"铅笔", "支", "0.35", "1", "100", "03、文具", "05、笔"},
                                  {"钳子", "", "", "", "20", "", ""}};
    for (int i = 0; i < rows.size(); ++i)
        file.rows.append({i + 1, rows[i]});
    const auto sheet = ListImport::sheetOf(file, ListImport::Kind::Products, "清单.csv");
    const auto imported = ListImport(db, s).apply(ListImport::Kind::Products, sheet,
                                                  ListImport::matchHeadings(sheet.headings, ListImport::Kind::Products),
                                                  {true, {}});
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();

    const ProductMaintenance maintenance(db, s);
    // Recoding moves the wrench to 03/06 and returns its new code, under which saleC is written.
    const ActionResult recoded = maintenance.recode(code, "03、文具", "06、纸");
    ASSERT_TRUE(recoded.done) << recoded.notice.text.toStdString();
    const QString newCode = recoded.value;
    const QString saleC = sell(db, s, {{"扳手", "1", "15"}});
    ASSERT_FALSE(saleC.startsWith("refused")) << saleC.toStdString();

    // A product deleted keeps its movements, but a product given its row later starts afresh.
    const qint64 pencil = idOf(db, "铅笔");
    // The pencil's id was taken before the delete; the new product 橡皮 then gets that same id.
    ASSERT_TRUE(maintenance.deleteNamed("铅笔").done);
    ASSERT_FALSE(shop.stockIn({purchaseLine("橡皮", "3", "1")}).startsWith("refused"));
    EXPECT_EQ(idOf(db, "橡皮"), pencil);
    // Under the reused id only the eraser's stock-in is found; the pencil's import row stays with
    // no spid and its name.
    EXPECT_EQ(movementsOf(db, pencil).size(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM kucunmingxi WHERE spid IS NULL AND pinming = '铅笔'").toInt(), 1);

    EXPECT_EQ(lines(unexplained(db)), "");

    // Worked by hand: the stock-in's cost 8 carried through, the write-off's two carried
    // into the four left ((4 + 2) × 8 / 4 = 12), the older rows under the old code.
    EXPECT_EQ(lines(movementsOf(db, wrench)), lines({
                  code + "|进货|" + in1 + "|10|0|10|8|80",
                  code + "|销售|" + saleA + "|0|2|8|8|64",
                  code + "|销售|" + saleA + "|0|3|5|8|40",
                  code + "|销售|" + saleB + "|0|1|4|8|32",
                  code + "|销售退货|" + returned.number + "|1|0|5|8|40",
                  code + "|作废|" + saleB + "|1|0|6|8|48",
                  code + "|退货给供货商|" + supplierReturn + "|0|2|4|8|32",
                  code + "|报废/赠送|" + saleA + "|0|0|4|12|48",
                  newCode + "|销售|" + saleC + "|0|1|3|12|36",
              }));
    // The pliers: opening, stock-in, sale, its void, the voided stock-in both ways, the import.
    QStringList kinds;
    // The sign of in minus out gives each row's direction.
    QSqlQuery q = db.exec("SELECT leixing, ruku - chuku FROM kucunmingxi WHERE spid = ? ORDER BY id", {idOf(db, "钳子")});
    while (q.next())
        kinds << q.value(0).toString() + Decimal::fromVariant(q.value(1)).toString();
    // Opening 5, stock-in 5, sale -2, void +2, stock-in 4, void -4, import +10 make the final 20.
    EXPECT_EQ(lines(kinds), lines({"期初5", "进货5", "销售-2", "作废2", "进货4", "作废-4", "导入10"}));
}

// The price editor sets every stock value from its purchase price: a product whose value
// that moves keeps a movement of value alone, the edited one saying what was edited.
TEST(StockMovements, ARevaluationIsAMovementOfValueAlone)
{
    // Fresh shop; the pliers again hold 5 at cost 2 with value 10.
    DayShop shop;
    ASSERT_TRUE(shop.ok());
    const Database& db = shop.db;
    // Worth 7 when the shop took it over, though its cost makes it 6; nothing held of the other.
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES ('03050002', '旧货', '个', 4, 1.5, 7)")
        .finish();
    // 空的 holds nothing, so its value stays 0 whatever its price.
    db.exec("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine) VALUES ('03050003', '空的', '个', 0, 1, 0)")
        .finish();
    // Run again so that the two products just inserted get openings.
    StockJournal::recordOpenings(db);
    // Edits the pliers' purchase price from 2 to 2.5 and that of 空的 to 3. Saving recomputes each
    // stock value from its purchase price.
    const ActionResult saved = PriceEdits(db, shop.session)
                                   .save({{idOf(db, "钳子"), PriceEdits::PurchasePrice, "2.5"},
                                          {idOf(db, "空的"), PriceEdits::PurchasePrice, "3"}});
    ASSERT_TRUE(saved.done) << saved.notice.text.toStdString();
    // Text of the newest movement row of the named product; the test expects an empty string for a
    // product with no such row.
    const auto last = [&](const QString& name) {
        return db.scalar("SELECT leixing || '|' || ruku || '|' || chuku || '|' || jiecun || '|' || chengben || '|' || "
                         "jine || '|' || beizhu FROM kucunmingxi WHERE spid = ? ORDER BY id DESC",
                         {idOf(db, name)})
            .toString();
    };
    // 5 × 2.5 = 12.5, with a remark naming the edited price.
    EXPECT_EQ(last("钳子"), "库存调整|0|0|5|2.5|12.5|修改进货价 2 → 2.5");
    // Not edited, but 4 × 1.5 = 6 replaces its value of 7, so it too gets a value-only row.
    EXPECT_EQ(last("旧货"), "库存调整|0|0|4|1.5|6|库存金额按进货价重算");
    // Stock 0 at any price is worth 0, so its edit writes no movement.
    EXPECT_EQ(last("空的"), "");
    EXPECT_EQ(lines(unexplained(db)), "");
}

// Two tills sell the same product, on two lines of each sale, at the same moment.
TEST(StockMovements, TwoTillsSellingTheSameProductKeepItsBalance)
{
    PgTestFolder server(QStringLiteral("movements"));
    NEED_PG_DATABASE(server);
    QTemporaryDir secondTill;
    // The second till's folder holds a copy of the server folder's shd.ini, so both tills open the
    // same database.
    ASSERT_TRUE(QFile::copy(server.path() + "/shd.ini", secondTill.filePath("shd.ini")));
    Session session;
    session.CurrentUser = "admin";
    session.AdminKey = session.CurrentUserKey = "admin88key";
    Database db;
    QString msg;
    // This connection only stocks the product in and checks the result.
    ASSERT_TRUE(DataFolder(server.path()).openDatabase(db, &msg)) << msg.toStdString();
    // The product is new to the server: its first movement names the row the stock-in made.
    addCategories(db);
    // 100 wrenches at 8; this stock-in must be the first movement row.
    const QString bought = stockIn(db, session, {purchaseLine("扳手", "100", "8")});
    ASSERT_FALSE(bought.startsWith("refused")) << bought.toStdString();
    constexpr int kRounds = 10;
    // Each till opens its own Database from its folder, sells ten times and stops at the first
    // refusal, writing it to failure.
    const auto till = [&](const QString& home, const QString& customer, QString* failure) {
        Database tillDb;
        if (!DataFolder(home).openDatabase(tillDb, failure))
            return;
        // Each till works on its own copy of the session.
        Session own = session;
        for (int i = 0; i < kRounds; ++i) {
            const QString sold = sell(tillDb, own, {{"扳手", "1", "12.5"}, {"扳手", "2", "12.5"}}, customer);
            if (sold.startsWith("refused")) {
                *failure = sold;
                return;
            }
        }
    };
    QString firstFailure, secondFailure;
    // The second till runs on its own thread while the first runs here, so their sales overlap.
    std::thread other([&] { till(secondTill.path(), "李四", &secondFailure); });
    till(server.path(), "张三", &firstFailure);
    other.join();
    ASSERT_TRUE(firstFailure.isEmpty()) << firstFailure.toStdString();
    ASSERT_TRUE(secondFailure.isEmpty()) << secondFailure.toStdString();

    // Each sale takes 1 + 2 = 3; with ten rounds on each of two tills that is 100 - 60 = 40.
    EXPECT_EQ(Decimal::fromVariant(db.scalar("SELECT shuliang FROM pinming")), Decimal::fromInt(100 - 2 * 3 * kRounds));
    // One stock-in row plus two rows per sale: 1 + 2 × 2 × 10 = 41.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM kucunmingxi").toInt(), 1 + 2 * 2 * kRounds);
    EXPECT_EQ(db.scalar("SELECT leixing FROM kucunmingxi ORDER BY id LIMIT 1").toString(), "进货");
    EXPECT_EQ(lines(unexplained(db)), "");
}
