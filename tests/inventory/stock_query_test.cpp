/*
 * Tests the stock query against the shop fixture. Each query mode lists its codes and total, and
 * an unset mode is refused. A session without administrator rights gets nothing. The supplier
 * listing is valued at the latest purchase price using exact decimals. The export table carries
 * headings, pictures and, once any product has a pack, a pack column. List clicks are accepted or
 * refused by mode. A listing hands back SQL and parameters, which the tests either run through
 * column() or open into a StockListModel through ProductCatalog.
 */
#include "InventoryFixture.h"

#include "common/Formats.h"
#include "inventory/StockListModel.h"
#include "inventory/StockQuery.h"
#include "masterdata/ProductCatalog.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductImages.h"
#include "reports/ExportTable.h"

#include "XlsxReader.h"

#include <QDir>
#include <QImage>

namespace {

// One row of the mode table: a label for failure output, the mode, the condition given to run, the
// codes expected in listed order, and the total as formatMoney prints it.
struct ModeCase
{
    const char* what;
    int mode;
    StockCondition condition;
    QStringList codes;
    const char* total;
};

} // namespace

TEST_F(InventoryTest, EachModeListsItsProductsWithTheirTotal)
{
    // Each mode gets a hit, a miss or malformed input. A miss still comes back Listed with no rows
    // and total "0.00". In the conditions, the third field holds a product name or code and the
    // fourth a supplier. Blanks around a code are trimmed. "1001" begins 10010001 yet matches
    // nothing, and so does the name part "螺".
    const ModeCase cases[] = {
        {"whole store, negative stock counted", StockMode::WholeStore, {},
         {"01020001", "01020002", "01030001", "10010001", "12010001"}, "56.63"},
        {"first level 01", StockMode::Level1, {"01", {}, {}, {}}, {"01020001", "01020002", "01030001"}, "6.50"},
        {"first level 12", StockMode::Level1, {"12", {}, {}, {}}, {"12010001"}, "20.13"},
        {"no first level chosen", StockMode::Level1, {}, {}, "0.00"},
        {"second level 0102", StockMode::Level2, {"01", "0102", {}, {}}, {"01020001", "01020002"}, "4.00"},
        {"second level needs four digits", StockMode::Level2, {"01", "102", {}, {}}, {}, "0.00"},
        {"one product", StockMode::Product, {{}, {}, "螺母", {}}, {"01020002"}, "-6.00"},
        {"a quote in the name is just a character", StockMode::Product, {{}, {}, "O'Neil 钳", {}}, {"12010001"},
         "20.13"},
        {"unknown product: nothing, total 0", StockMode::Product, {{}, {}, "螺", {}}, {}, "0.00"},
        {"one code, blanks around", StockMode::Code, {{}, {}, " 10010001 ", {}}, {"10010001"}, "30.00"},
        {"unknown code", StockMode::Code, {{}, {}, "1001", {}}, {}, "0.00"},
    };
    const StockQuery query(shop.db, shop.session);
    for (const ModeCase& c : cases) {
        const StockListing l = query.run(c.mode, c.condition);
        ASSERT_EQ(l.outcome, StockListing::Outcome::Listed) << c.what;
        EXPECT_EQ(column(l.rows.sql, l.rows.params, 0), c.codes) << c.what;
        EXPECT_EQ(formatMoney(l.total), c.total) << c.what;
        // Only the supplier mode computes values; every case here leaves valueComputed false.
        EXPECT_FALSE(l.valueComputed) << c.what;
    }
    // The whole-store listing also hands back the condition text the window displays.
    EXPECT_EQ(query.run(StockMode::WholeStore, {}).condition, "全部库存商品");
}

TEST_F(InventoryTest, NoModeIsRefusedAndOnlyAdministratorsQuery)
{
    // StockMode::None gives Refused with the prompt text rather than an empty listing.
    const StockListing none = StockQuery(shop.db, shop.session).run(StockMode::None, {});
    EXPECT_EQ(none.outcome, StockListing::Outcome::Refused);
    EXPECT_EQ(none.message, "请选择好查询条件后再按此按钮");

    // With an empty AdminKey the session has no administrator rights. run answers NotAllowed, and
    // exportRows fails with an empty message, so the user is told nothing.
    Session operatorSession;
    operatorSession.CurrentUser = "op";
    operatorSession.CurrentUserKey = "op80x";
    operatorSession.AdminKey = "";
    const StockQuery asOperator(shop.db, operatorSession);
    EXPECT_EQ(asOperator.run(StockMode::WholeStore, {}).outcome, StockListing::Outcome::NotAllowed);
    EXPECT_FALSE(asOperator.exportRows(StockMode::WholeStore, {}, false, {}).ok);
    EXPECT_TRUE(asOperator.exportRows(StockMode::WholeStore, {}, false, {}).message.isEmpty());
}

TEST_F(InventoryTest, SupplierListingIsValuedAtTheLatestPurchasePrice)
{
    // Only 甲公司's products are listed below, but the price taken is each product's latest purchase
    // from any supplier.
    addPurchase("螺丝 M6", "甲公司", "2", "2025-01-10");
    addPurchase("螺丝 M6", "乙公司", "2.5", "2025-02-01"); // latest, from anyone
    // The return row is newer than the 2.5 purchase and dearer, so the total would change if it
    // were counted.
    addPurchase("螺丝 M6", "退货给： 甲公司", "9.99", "2025-03-01"); // a return is no purchase
    addPurchase("垫片", "甲公司", "0.4", "2025-01-05");
    addPurchase("垫片", "甲公司", "0.3", "2025-01-05"); // same day: the later entry
    addPurchase("扳手", "乙公司", "14", "2025-01-05");   // not this supplier's
    // A purchase with a NULL price: 螺母 belongs to this supplier but has no price, so it lists with
    // an empty price cell.
    shop.db.exec("INSERT INTO jinhuo(pinming, danjia, beizhu, shijian) VALUES ('螺母', NULL, '甲公司', '2025-01-01')")
        .finish();

    // Three products are listed: 螺丝 M6 and 螺母, and 垫片 at its later same-day price 0.3. 扳手 was
    // bought only from 乙公司 and is left out.
    const StockListing l = StockQuery(shop.db, shop.session).run(StockMode::Supplier, {{}, {}, {}, "甲公司"});
    ASSERT_EQ(l.outcome, StockListing::Outcome::Listed);
    EXPECT_TRUE(l.valueComputed);
    // 10 × 2.500 + 5 × 0.300, and a product never priced counts 0.
    EXPECT_EQ(formatMoney(l.total), "26.50");

    StockListModel model;
    // The rows are opened through the catalog. With setValueComputed(true), the price column is
    // headed as the latest purchase price and a value column is filled.
    model.setQuery(ProductCatalog(shop.db).open(l.rows));
    model.setValueComputed(true);
    ASSERT_EQ(model.rowCount(), 3);
    auto row = [&model](int r) {
        QStringList cells;
        for (int c = 0; c < StockListModel::ColumnCount; ++c)
            cells << model.index(r, c).data().toString();
        return cells.join('|');
    };
    EXPECT_EQ(row(0), "01020001|螺丝 M6|2.500|个|10|25.00|");
    // The unpriced product shows an empty price, negative stock -3 and value 0.00.
    EXPECT_EQ(row(1), "01020002|螺母||个|-3|0.00|");
    EXPECT_EQ(row(2), "01030001|垫片|0.300|个|5|1.50|");
    EXPECT_EQ(model.headerData(StockListModel::Price, Qt::Horizontal).toString(), "最近进价");

    // An unknown supplier lists nothing, and its total equals a default-constructed Decimal.
    EXPECT_EQ(StockQuery(shop.db, shop.session).run(StockMode::Supplier, {{}, {}, {}, "无此单位"}).total, Decimal());
}

// Stock is counted in pieces: a box of 200 bought at 30 prices each piece at 0.15, also
// where SQLite would divide two whole numbers as integers.
TEST_F(InventoryTest, SupplierListingPricesABoxBoughtPerPiece)
{
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, b, huansuan) "
                 "VALUES ('', '螺丝 M6', '箱', 1, 30, 30, '甲公司', '2025-01-10', '000001', 200)")
        .finish();
    const StockListing l = StockQuery(shop.db, shop.session).run(StockMode::Supplier, {{}, {}, {}, "甲公司"});
    // Priced per piece, 30 / 200 = 0.15. Integer division of the two stored integers would give 0
    // and a total of "0.00".
    EXPECT_EQ(formatMoney(l.total), "1.50"); // 10 pieces × 0.15
}

TEST_F(InventoryTest, ValuesAreExactDecimals)
{
    // 3 × 2.675 is 8.025 exactly and shows 8.03 (a binary double would give 8.02).
    addProduct("01030002", "铜线", "3", "9", "1");
    addPurchase("铜线", "丙", "2.675", "2025-01-01");
    // Supplier 丙 supplied only this product, so the total is its value alone.
    const StockListing l = StockQuery(shop.db, shop.session).run(StockMode::Supplier, {{}, {}, {}, "丙"});
    EXPECT_EQ(formatMoney(l.total), "8.03");
    StockListModel model;
    model.setQuery(ProductCatalog(shop.db).open(l.rows));
    model.setValueComputed(true);
    // The model's value cell rounds to the same 8.03 as the listing total.
    EXPECT_EQ(model.index(0, StockListModel::Value).data().toString(), "8.03");
}

TEST_F(InventoryTest, ExportHoldsTheListedRowsAndTheirPictures)
{
    // The picture is stored under the fixture's image folder, and exportRows is given that same
    // folder to find it.
    const QString img = shop.folder->imageDir();
    ASSERT_TRUE(shop.addPicture("垫片", {30, 20}, Qt::darkGreen));

    const StockQuery query(shop.db, shop.session);
    // Export with no mode is refused with the same text as run.
    EXPECT_EQ(query.exportRows(StockMode::None, {}, false, img).message, "请选择好查询条件后再按此按钮");

    // PrintUnitName becomes the heading in A1. A thirteen-digit barcode is set for 螺母 to check
    // that it is kept as text.
    shop.session.PrintUnitName = "顺发五金";
    shop.db.exec("UPDATE pinming SET tiaoma = '6901234567892' WHERE pinming = '螺母'").finish();
    // With the flag true, the table names column H for pictures. Only a row whose product has a
    // stored picture gets a path.
    const StockExport e = query.exportRows(StockMode::Level1, {"01", {}, {}, {}}, true, img);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(formatMoney(e.total), "6.50");
    EXPECT_EQ(e.table.columnHeadings.join(','), "商品编号,名称及规格,库存数量,单位,成本均价,金额,条码");
    EXPECT_EQ(e.table.pictureColumn, QChar(u'H'));
    ASSERT_EQ(e.table.rows.size(), 3);
    EXPECT_TRUE(e.table.rows[0].picturePath.isEmpty());
    EXPECT_EQ(e.table.rows[2].picturePath, ProductImages::pathFor(img, "垫片"));

    ASSERT_TRUE(xlsxReaderAvailable());
    const QString path = shop.dir.filePath("stock.xlsx");
    QString error;
    ASSERT_TRUE(XlsxWriter::write(e.table, path, &error)) << error.toStdString();
    // In the workbook, data starts at row 6 in listed order. The total sits two rows after the
    // last data row: with rows 6–8 here, it lands in A10.
    const XlsxContents x = readXlsx(path);
    ASSERT_TRUE(x.ok) << x.error.toStdString();
    EXPECT_EQ(x.text("A1"), "顺发五金");
    EXPECT_EQ(x.text("A6"), "01020001");
    // The code is a text cell, so its leading zero stays.
    EXPECT_TRUE(x.isText("A6"));
    EXPECT_EQ(x.text("B6"), "螺丝 M6");
    // C7 is 螺母's stock, written as a number.
    EXPECT_DOUBLE_EQ(x.number("C7"), -3);
    EXPECT_EQ(x.text("D6"), "个");
    EXPECT_DOUBLE_EQ(x.number("E6"), 1);
    EXPECT_DOUBLE_EQ(x.number("F8"), 2.5);
    EXPECT_EQ(x.text("G7"), "6901234567892"); // as text: thirteen digits are no number
    EXPECT_TRUE(x.isText("G7"));
    EXPECT_EQ(x.text("G6"), "");
    EXPECT_EQ(x.text("A10"), "合计金额：6.50元");
    // Only 垫片 has a picture, so the single picture cell is column H of its row, 8.
    EXPECT_EQ(x.pictureCells(), QStringList{"H8"});

    // The supplier listing exports its price and computed value.
    addPurchase("扳手", "乙公司", "14", "2025-01-05");
    // In supplier mode the exported price is the purchase price 14, and the amount is two in stock
    // × 14 = 28, which is also the total.
    const StockExport s = query.exportRows(StockMode::Supplier, {{}, {}, {}, "乙公司"}, false, img);
    ASSERT_EQ(s.table.rows.size(), 1);
    EXPECT_EQ(s.table.rows[0].cells[4].number(), dec("14"));
    EXPECT_EQ(s.table.rows[0].cells[5].number(), dec("28"));
    EXPECT_EQ(s.total, dec("28"));
}

// Each case pairs a list and a mode with three results: whether the click is accepted, the prompt
// when it is refused, and the condition text it leaves. A refused click in whole-store mode still
// sets the whole-store text, while every other refusal leaves it empty. The wording also differs
// between the lists in Code mode.
TEST(StockListClicks, WhatEachListDoesInEachMode)
{
    enum List { Level1, Level2, Product };
    struct Case
    {
        List list;
        int mode;
        bool accepted;
        const char* message;
        const char* condition;
    };
    const Case cases[] = {
        {Level1, StockMode::WholeStore, false, "当前状态是显示所有库存商品！只需点“立即查询”", "显示所有库存商品询"},
        {Level1, StockMode::Code, false, "当前状态是按商品编号查询！请手工填写编号", ""},
        {Level1, StockMode::Level1, true, "", "五金"},
        {Level1, StockMode::Supplier, true, "", "五金"},
        {Level1, StockMode::LimitsByCategory, true, "", "五金"},
        {Level2, StockMode::WholeStore, false, "当前状态是显示所有库存商品！只需点“立即查询”", "显示所有库存商品询"},
        {Level2, StockMode::Code, false, "当前状态是按商品编号查询！请手工填写编号", ""},
        {Level2, StockMode::Supplier, false, "当前状态是按供货单位查询！请点选“供货单位”", ""},
        {Level2, StockMode::Level2, true, "", "五金"},
        {Product, StockMode::Level1, false, "当前状态是按一级分类查询！只能点选“一级分类”", ""},
        {Product, StockMode::Level2, false, "当前状态是按二级分类查询！只能点选“二级分类”", ""},
        {Product, StockMode::WholeStore, false, "当前状态是显示所有库存商品！只需点“立即查询”", "显示所有库存商品询"},
        {Product, StockMode::Code, false, "当前状态是按商品编号查询！请手工填入编号", ""},
        {Product, StockMode::LimitsByCategory, false, "当前状态是按商品分类设置上下限！", ""},
        {Product, StockMode::Product, true, "", "五金"},
        {Product, StockMode::LimitsByName, true, "", "五金"},
        {Product, StockMode::None, true, "", "五金"},
    };
    for (const Case& c : cases) {
        const QString entry = "五金";
        // The three click handlers are static and are called here without a database or window.
        const ListClick r = c.list == Level1   ? StockQuery::level1Clicked(c.mode, entry)
                            : c.list == Level2 ? StockQuery::level2Clicked(c.mode, entry)
                                               : StockQuery::productClicked(c.mode, entry);
        // to_string prints the enum's ordinal and the mode's number for the failure label.
        const std::string what = std::to_string(c.list) + " in mode " + std::to_string(c.mode);
        EXPECT_EQ(r.accepted, c.accepted) << what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << what;
        EXPECT_EQ(r.condition, QString::fromUtf8(c.condition)) << what;
    }
}

TEST_F(InventoryTest, WithPacksTheListShowsTheStockInTheLargestPack)
{
    const StockQuery query(shop.db, shop.session);
    // Returns whether the listing asks for packs and, only when the model shows them, the
    // PackStock cell of each row. setPackSource lets the model read pack sizes from the database.
    const auto listed = [&](int mode, const StockCondition& c) {
        const StockListing l = query.run(mode, c);
        StockListModel model;
        model.setPackSource(&shop.db);
        model.setPacksShown(l.packsShown);
        model.setQuery(ProductCatalog(shop.db).open(l.rows));
        model.setValueComputed(l.valueComputed);
        QStringList shown;
        for (int row = 0; model.packsShown() && row < model.rowCount(); ++row)
            shown << model.index(row, StockListModel::PackStock).data().toString();
        return std::pair{l.packsShown, shown};
    };
    // A shop without packs lists as it always did.
    EXPECT_EQ(listed(StockMode::WholeStore, {}), std::pair(false, QStringList()));
    // Without packs the export has seven columns.
    EXPECT_EQ(query.exportRows(StockMode::WholeStore, {}, false, {}).table.columnHeadings.size(), 7);

    const auto id = [&](const char* name) {
        return shop.db.scalar("SELECT id FROM pinming WHERE pinming = ?", {QString::fromUtf8(name)}).toLongLong();
    };
    const PackUnits packs(shop.db);
    // The largest pack counts, whatever its place; a pack of one is no pack to count in.
    packs.save(id("螺丝 M6"), {{0, 0, "盒", dec("4"), {}, {}, {}}, {0, 0, "箱", dec("8"), {}, {}, {}},
                                {0, 0, "件", dec("1"), {}, {}, {}}});
    packs.save(id("螺母"), {{0, 0, "盒", dec("2"), {}, {}, {}}});
    packs.save(id("垫片"), {{0, 0, "件", dec("1"), {}, {}, {}}});
    EXPECT_EQ(listed(StockMode::WholeStore, {}),
              std::pair(true, QStringList({"1箱 2个", "-(1盒 1个)", "", "", ""})));
    // The second-level listing 0102 carries the pack column for its two products.
    EXPECT_EQ(listed(StockMode::Level2, {"01", "0102", {}, {}}), std::pair(true, QStringList({"1箱 2个", "-(1盒 1个)"})));
    addPurchase("螺丝 M6", "乙公司", "0.9", "2025-01-05");
    // The supplier listing carries the pack column as well; only 螺丝 M6 was bought from 乙公司 here.
    EXPECT_EQ(listed(StockMode::Supplier, {{}, {}, {}, "乙公司"}), std::pair(true, QStringList({"1箱 2个"})));

    // The packs are read for a screenful of rows at a time: a row past the first block has
    // its own.
    for (int i = 1; i <= 60; ++i)
        addProduct(QStringLiteral("0201%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("钉子%1").arg(i), "30", "0.1", "3");
    packs.save(id("钉子60"), {{0, 0, "盒", dec("20"), {}, {}, {}}});
    packs.save(id("钉子1"), {{0, 0, "盒", dec("25"), {}, {}, {}}});
    const QStringList nails = listed(StockMode::Level1, {"02", {}, {}, {}}).second;
    ASSERT_EQ(nails.size(), 60);
    EXPECT_EQ(nails.first(), "1盒 5个");
    EXPECT_EQ(nails.last(), "1盒 10个");
    // The other 58 nails have no pack and show empty cells.
    EXPECT_EQ(nails.count(""), 58);

    const StockExport e = query.exportRows(StockMode::Level1, {"01", {}, {}, {}}, true, shop.folder->imageDir());
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.table.columnHeadings.join(','), "商品编号,名称及规格,库存数量,单位,成本均价,金额,条码,折合包装");
    EXPECT_EQ(e.table.pictureColumn, QChar(u'I')); // the pictures move past the new column
    ASSERT_EQ(e.table.rows.size(), 3);
    // Index 7, the new eighth column, carries the same pack text as the list.
    EXPECT_EQ(e.table.rows[0].cells[7].text(), "1箱 2个");
    EXPECT_EQ(e.table.rows[2].cells[7].text(), "");

    // The printout has withPacks set and puts the pack text at index 7 of each sheet row.
    const StockPrintout printed = query.printout(StockMode::Level1, {"01", {}, {}, {}}, "按一级分类查询");
    ASSERT_TRUE(printed.ok);
    EXPECT_TRUE(printed.sheet.withPacks);
    EXPECT_EQ(printed.sheet.rows[1].value(7), "-(1盒 1个)");
}
