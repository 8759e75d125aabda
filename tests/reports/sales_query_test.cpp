/*
 * Exercises SalesQuery, which turns a numbered query type and up to two choices into a grid query,
 * a total, a printable statement and an export table. It also exercises the AmountsModel grid and
 * BackgroundTotal. The fixture holds four sale lines for two customers and two shippers, plus
 * three catalogue products, one never sold. Tests run each type with matching and missing choices
 * and read the pick lists. They also print statements onto a RecordingCanvas, export with a
 * picture cap, report and cancel export progress, read and refresh the grid block by block, and
 * add up totals with BackgroundTotal.
 */
#include "TempShop.h"
#include "XlsxReader.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/PrintCanvas.h"
#include "datastore/ScratchTables.h"
#include "reports/QueryParts.h"
#include "reports/SalesQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SalesQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        shop.session.PrintUnitName = QStringLiteral("顺发五金交电");
        // Fields are number, customer, product, amount, date and shipper; document 000001 has two
        // lines, 10 + 5.5 = 15.50, and the first month sums to 35.50.
        const char* rows[][6] = {
            {"000001", "张三", "笔", "10", "2025-12-01", "李师傅"},
            {"000001", "张三", "纸", "5.5", "2025-12-01", "李师傅"},
            {"000002", "李四", "笔", "20", "2025-12-15", "王师傅"},
            {"000003", "张三", "笔", "7.25", "2026-01-03", "李师傅"},
        };
        for (const auto& r : rows)
            line(r[0], r[1], r[2], r[3], r[4], r[5]);
        // The third product is never sold, so only the product filter finds it.
        shop.db.exec("INSERT INTO pinming(bianma, pinming) VALUES ('10010001', '笔'), ('10010002', '纸'), "
                     "('10010003', '铅笔盒')")
            .finish();
    }

    void line(const QString& number, const QString& customer, const QString& product, const QString& amount,
              const QString& date, const QString& shipper) const
    {
        // Quantity is fixed at 1 and unit at 个, so the amount also serves as price, and every line
        // gets the same note.
        shop.db.exec("INSERT INTO songhuodan(bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian, fahuoren, "
                     "beizhu) VALUES (?, ?, ?, '个', 1, ?, ?, ?, ?, '急')",
                     {number, customer, product, amount, amount, date, shipper})
            .finish();
    }

    // Runs a ListQuery and collects the first column of every row as text.
    QStringList listOf(const ListQuery& list) const
    {
        QSqlQuery q = shop.db.exec(list.sql, list.params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    TempShop shop;
};

TEST_F(SalesQueryTest, EveryQueryTypeSelectsAndTellsWhatIsMissing)
{
    // At 200 characters long, this customer name, like the one with a quote, must simply find
    // nothing.
    const QString longName(200, QChar(u'客'));
    const struct
    {
        int type;
        QString first;
        QString second;
        const char* result; // "total/rows", or the message shown
    } cases[] = {
        {11, "2025-12-01", "", "15.50/2"},
        {11, "2025-12-02", "", ""}, // nothing is shown
        {12, "2025-12", "", "35.50/3"},
        {12, "2024-01", "", "没有数据"},
        {12, "", "", "没有数据"},
        {13, "2025", "", "35.50/3"},
        {13, "2027", "", "没有数据"},
        {21, "笔", "2025-12-15", "20.00/1"},
        {21, "", "2025-12-15", "请选择商品名称及日期！"},
        {22, "笔", "2025-12", "30.00/2"},
        {22, "笔", "", "请选择商品名称及月份！"},
        {23, "笔", "2026", "7.25/1"},
        {23, "", "", "请选择商品名称及年份！"},
        {31, "张三", "2025-12-01", "15.50/2"},
        {31, "张三", "2025-12-15", "没有查询结果！"},
        {31, "张'三", "2025-12-01", "没有查询结果！"},
        {31, longName, "2025-12-01", "没有查询结果！"},
        {32, "张三", "2025-12", "15.50/2"},
        {32, "", "2025-12", "请选择客户名称及日期！"},
        {33, "张三", "2026", "7.25/1"},
        {33, "张三", "", "请选择客户名称及日期！"},
        {34, "张三", "000001", "15.50/2"},
        {34, "李四", "000001", "没有查询结果！"},
        {34, "张三", "", "请选择客户名称及单据编号！"},
        {35, "", "000002", "20.00/1"},
        {35, "", "", "请选择单据单号！"},
        {41, "李师傅", "2025-12-01", "15.50/2"},
        {41, "", "2025-12-01", "请选择发货人名及日期！"},
        {42, "李师傅", "2025-12", "15.50/2"},
        {42, "", "", "请选择发货人姓名及月份！"},
        {43, "王师傅", "2025", "20.00/1"},
        {43, "王师傅", "", "请选择发货人姓名及年份！"},
    };
    const SalesQuery query(shop.db, shop.session);
    for (const auto& c : cases) {
        const SalesQuery::Outcome out = query.run(c.type, c.first, c.second);
        int rows = 0;
        // Rows are counted by running the returned grid SQL, since an outcome carries the query
        // and not its rows.
        if (out.kind == SalesQuery::Outcome::Kind::Listed)
            for (QSqlQuery grid = shop.db.exec(out.grid.sql, out.grid.params); grid.next();)
                ++rows;
        // When nothing is listed, the message is compared: an empty day of type 11 gives an empty
        // message, types 12 and 13 say 没有数据, and types 31 and 34 say 没有查询结果！.
        const QString got = out.kind == SalesQuery::Outcome::Kind::Listed
                                ? formatMoney(query.total(c.type, c.first, c.second)) + "/" + QString::number(rows)
                                : out.message;
        EXPECT_EQ(got, QString::fromUtf8(c.result)) << c.type << " " << c.first.toStdString() << " " << c.second.toStdString();
        // Any outcome not refused carries a runnable grid whose fifth column is 數量; type 35 has
        // one column more than the others.
        if (out.kind != SalesQuery::Outcome::Kind::Refused) {
            QSqlQuery grid = shop.db.exec(out.grid.sql, out.grid.params);
            EXPECT_EQ(grid.record().fieldName(4), "數量");
            EXPECT_EQ(grid.record().count(), c.type == 35 ? 9 : 8);
        }
    }
    // Fourteen types, each with a title, a label for its first input and a pick kind for it; type
    // 35 has none.
    EXPECT_EQ(SalesQuery::type(43)->title, "发货人按年份查询");
    EXPECT_EQ(SalesQuery::type(12)->firstLabel, "请输入 年-月：");
    EXPECT_EQ(SalesQuery::type(35)->first, Pick::None);
    EXPECT_EQ(SalesQuery::types().size(), 14);
}

TEST_F(SalesQueryTest, PickListsAndTheProductFilter)
{
    // Dates and document numbers come newest first, drawn from the sale lines.
    EXPECT_EQ(listOf(SalesQuery::pickList(Pick::Month)), QStringList({"2026-01", "2025-12"}));
    EXPECT_EQ(listOf(SalesQuery::pickList(Pick::Year)), QStringList({"2026", "2025"}));
    EXPECT_EQ(listOf(SalesQuery::pickList(Pick::Day)), QStringList({"2026-01-03", "2025-12-15", "2025-12-01"}));
    EXPECT_EQ(listOf(SalesQuery::pickList(Pick::Customer)), QStringList({"张三", "李四"}));
    EXPECT_EQ(listOf(SalesQuery::pickList(Pick::Number)), QStringList({"000003", "000002", "000001"}));
    EXPECT_EQ(listOf(SalesQuery::pickList(Pick::Shipper)), QStringList({"李师傅", "王师傅"}));
    // Catalogue products containing the text, also those never sold.
    EXPECT_EQ(listOf(SalesQuery::productsLike("笔")), QStringList({"笔", "铅笔盒"}));
    // A typed % matches nothing, so it is treated as plain text rather than a LIKE wildcard.
    EXPECT_EQ(listOf(SalesQuery::productsLike("%")), QStringList());
}

TEST_F(SalesQueryTest, QueriesLeaveTheDesksDocumentAlone)
{
    // One desk line is put down first; a run, a statement and an export of a month must leave it
    // the only desk line, unchanged.
    ScratchTables scratch(shop.db);
    ScratchTables::DeskLine l;
    l.kehu = "王五";
    l.pinming = "笔";
    l.shuliang = Decimal::fromInt(2);
    l.jine = Decimal::fromInt(4);
    scratch.addDeskLine(l);
    const SalesQuery query(shop.db, shop.session);
    query.run(12, "2025-12", {});
    query.statement(12, "2025-12", {}, "按月查询");
    query.exportTable(12, "2025-12", {}, true, shop.folder->imageDir());
    const auto lines = scratch.deskLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].kehu, "王五");
}

TEST_F(SalesQueryTest, StatementAndExportWithAtMost300Pictures)
{
    const ListSheet sheet = SalesQuery(shop.db, shop.session).statement(12, "2025-12", {}, "按月查询");
    // The 35.50 total comes in words and in figures; the note lines name the choice and the query
    // type given.
    EXPECT_EQ(sheet.title, "对 帐 单");
    EXPECT_EQ(sheet.noteLeft, "查询对象： 2025-12");
    EXPECT_EQ(sheet.noteRight, "查询类型： 按月查询");
    EXPECT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.totalLeft, "合计金额（大写）：叁拾伍元伍角零分");
    EXPECT_EQ(sheet.totalLine, "￥：35.50");
    // Type 35 has no first choice, so the note shows nothing after the label.
    EXPECT_EQ(SalesQuery(shop.db, shop.session).statement(35, {}, "000002", "按单据单号查询").noteLeft, "查询对象： ");

    ASSERT_TRUE(xlsxReaderAvailable());
    // 301 lines for one month, numbered 1 plus five digits, each of amount 1: total 301.00, on
    // sheet rows 6 to 306, with the total on 301 + 7 = 308.
    for (int i = 0; i < 301; ++i)
        line(QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')), "孙七", "纸", "1", "2024-03-01", "李师傅");
    // A stored picture for the product that every one of those lines names.
    ASSERT_TRUE(shop.addPicture("纸", QSize(8, 8), Qt::red));
    const ExportTable table =
        SalesQuery(shop.db, shop.session).exportTable(12, "2024-03", {}, true, shop.folder->imageDir());
    const QString path = shop.dir.filePath("sales.xlsx");
    QString error;
    int pictures = 0;
    ASSERT_TRUE(XlsxWriter::write(table, path, &error, &pictures)) << error.toStdString();
    // Only 300 of the 301 rows get a picture, in column I; the 301st, on row 306, keeps its cells
    // but no image.
    EXPECT_EQ(pictures, 300);
    const XlsxContents c = readXlsx(path);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.text("A1"), "顺发五金交电");
    EXPECT_EQ(c.text("E5"), "数量");
    EXPECT_EQ(c.text("B306"), "孙七") << "the row beyond the 300th keeps its cells";
    EXPECT_EQ(c.text("A308"), "合计金额：301.00元");
    EXPECT_TRUE(c.pictureCells().contains("I6"));
    EXPECT_FALSE(c.pictureCells().contains("I306"));
}

// A long product name heads the statement whole; address and telephone have a line of
// their own under the company.
TEST_F(SalesQueryTest, StatementHeadingKeepsALongProductName)
{
    shop.session.PrintAddress = QStringLiteral("河西区工业园河西路88号");
    shop.session.PrintPhone = QStringLiteral("0371-5551234");
    const QString product = QStringLiteral("不锈钢内六角圆柱头螺钉 M8×40 A2-70 国标 GB70");
    line("000009", "张三", product, "3.6", "2025-12-20", "李师傅");
    const ListSheet sheet = SalesQuery(shop.db, shop.session).statement(22, product, "2025-12", "商品按月份查询");
    ASSERT_EQ(sheet.rows.size(), 1);
    RecordingCanvas canvas;
    // One copy is printed onto a RecordingCanvas, which keeps every text drawn so the heading
    // lines can be searched.
    ASSERT_TRUE(printCopies(canvas, 1, ListPrint::pagesLayout(sheet)));
    EXPECT_TRUE(canvas.findText("查询对象： " + product));
    EXPECT_TRUE(canvas.findText("河西区工业园河西路88号    0371-5551234"));
}

// A day's list on A4: a long product or customer name prints whole over further lines of
// its row, and the amount keeps clear of the time next to it.
TEST_F(SalesQueryTest, ADayListKeepsLongNamesWholeAndItsColumnsApart)
{
    const QString product = QStringLiteral("镀锌钢丝绳 6mm×100米 一卷 国标 GB/T 20118-2017 带检测报告");
    const QString customer = QStringLiteral("河西区工业园顺发五金交电批发部（二分店）");
    line("000009", customer, product, "123456.78", "2025-12-20", "李师傅");
    line("000010", "王五", "笔", "99999.99", "2025-12-20", "李师傅");
    const ListSheet sheet = SalesQuery(shop.db, shop.session).statement(11, "2025-12-20", {}, "按日查询");
    ASSERT_EQ(sheet.rows.size(), 2);
    RecordingCanvas canvas(RecordingCanvas::Widths::RealFont);
    ASSERT_TRUE(printCopies(canvas, ListPrint::pageCount(sheet), ListPrint::pagesLayout(sheet)));
    const QList<PrintOp> texts = canvas.texts();
    // Every piece of a name in one column, top to bottom, adds up to the name.
    const auto printedWhole = [&](const QString& name) {
        const QString start = name.left(2);
        const auto first = std::find_if(texts.cbegin(), texts.cend(),
                                        [&](const PrintOp& op) { return op.text.startsWith(start); });
        if (first == texts.cend())
            return QString();
        const int nextRow = canvas.findText("000010")->y;
        QString joined;
        for (const PrintOp& op : texts)
            if (op.x == first->x && op.y >= first->y && op.y < nextRow)
                joined += op.text;
        return joined;
    };
    // The product is compared without spaces, so a space dropped at a line break does not count.
    EXPECT_EQ(printedWhole(product).remove(' '), QString(product).remove(' '));
    EXPECT_EQ(printedWhole(customer), customer);
    for (const PrintOp& op : texts)
        EXPECT_FALSE(op.text.contains(u'…')) << op.text.toStdString();
    // Each amount ends well clear of the time printed after it (a quarter of a centimetre at
    // least), in the headings and in every row.
    int rows = 0;
    // For the time heading and each row's date, the nearest text to its left on the same line is
    // the amount; its right edge must stop at least 250 canvas units short.
    for (const PrintOp& date : texts) {
        if (date.text != "2025-12-20" && date.text != "时 间")
            continue;
        const PrintOp* before = nullptr;
        for (const PrintOp& op : texts)
            if (op.y == date.y && op.x < date.x && (!before || op.x > before->x))
                before = &op;
        ASSERT_TRUE(before) << date.text.toStdString();
        EXPECT_GE(date.x - (before->x + canvas.textWidth(before->size, before->text)), 250) << before->text.toStdString();
        ++rows;
    }
    // The heading and the two rows.
    EXPECT_EQ(rows, 3);
}

TEST(ExportProgress, ALongExportTellsItsProgressAndCanBeCancelled)
{
    ExportTable table;
    for (int i = 0; i < 2500; ++i)
        table.addRow({ExportCell::text(QString::number(i))});
    QTemporaryDir dir;
    const QString path = dir.filePath("long.xlsx");
    QList<qsizetype> told;
    QString error;
    // The callback gets the rows written so far and the row count, and returning false stops the
    // write: it is told at 0, 1000 and 2000, where written < 2000 first fails.
    EXPECT_FALSE(XlsxWriter::write(table, path, &error, nullptr, [&](qsizetype written, qsizetype rows) {
        told << written;
        EXPECT_EQ(rows, 2500);
        return written < 2000;
    }));
    EXPECT_EQ(told, QList<qsizetype>({0, 1000, 2000}));
    EXPECT_EQ(error, XlsxWriter::cancelledText());
    // A cancelled write leaves neither the file nor a .part file behind, and error holds
    // cancelledText().
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".part"));
    // A callback that always returns true lets the same table be written in full.
    EXPECT_TRUE(XlsxWriter::write(table, path, &error, nullptr, [](qsizetype, qsizetype) { return true; }));
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace

// The grids' list: one day's lines in the order entered.
ListQuery oneDaysLines()
{
    // The aliases become the grid headings; ORDER BY id keeps the lines in insertion order, which
    // the row checks rely on.
    return {"SELECT bianhao AS 编号, kehu AS 客户, jine AS 金额 FROM songhuodan WHERE shijian = ? ORDER BY id",
            {"2025-01-01"}};
}

// The query grid reads its rows a block at a time, front to back, and keeps them: a list
// longer than a block comes whole and in order, with the statement's headings and the
// money column formatted. A grid left half-read lets its connection close (the file is no
// longer held: SQLite removes the write-ahead log only when its last handle closes).
TEST(AmountsGrid, ReadsBlockByBlockAndLetsTheConnectionClose)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Two full blocks and 17 rows: open reads one block, then fetchMore brings in the rest block
    // by block, the last one partial.
    const int count = AmountsModel::kBlock * 2 + 17;
    {
        WriteTransaction tx(shop.db);
        for (int i = 0; i < count; ++i)
            shop.db.exec("INSERT INTO songhuodan(bianhao, kehu, jine, shijian) VALUES (?, ?, ?, '2025-01-01')",
                         {QString::number(i), i % 3 ? QVariant("张三") : QVariant(QMetaType(QMetaType::QString)),
                          i * 0.5})
                .finish();
        tx.commit();
    }
    const ListQuery list = oneDaysLines();
    AmountsModel grid;
    grid.setMoneyColumns({2});
    grid.open(shop.db, list);
    EXPECT_EQ(grid.rowCount(), AmountsModel::kBlock);
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), "客户");
    while (grid.canFetchMore())
        grid.fetchMore();
    ASSERT_EQ(grid.rowCount(), count);
    for (const int row : {0, 1, AmountsModel::kBlock, count - 1}) {
        EXPECT_EQ(grid.index(row, 0).data().toString(), QString::number(row));
        EXPECT_EQ(grid.index(row, 1).data().toString(), row % 3 ? "张三" : "");
        // The expected money is row / 2 worked out in Decimal and formatted the way the money
        // column formats it.
        EXPECT_EQ(grid.index(row, 2).data().toString(), formatMoney(Decimal::fromInt(row) / Decimal::fromInt(2)));
    }

    // Reopened with only its first block read, the grid still has more to fetch when the
    // connection closes.
    grid.open(shop.db, list);
    ASSERT_TRUE(grid.canFetchMore());
    const QString wal = QDir(shop.home()).filePath("shd.db-wal");
    ASSERT_TRUE(QFile::exists(wal));
    shop.db.close();
    EXPECT_FALSE(QFile::exists(wal));
    // After the close, fetchMore adds nothing and the grid stops offering more rows.
    grid.fetchMore();
    EXPECT_EQ(grid.rowCount(), AmountsModel::kBlock);
    EXPECT_FALSE(grid.canFetchMore());
}

// A total added up off the interface thread, on its own connection: it equals the one the
// service adds up; a total started while another runs interrupts it, and only the newest is
// told; a cancelled one is never told; a failed statement says why.
TEST_F(SalesQueryTest, TotalsAddedUpAsideInterruptTheOneTheyReplace)
{
    const SalesQuery query(shop.db, shop.session);
    // totalQuery gives the statement behind total() as a ListQuery for BackgroundTotal to run.
    const ListQuery december = *query.totalQuery(12, "2025-12", {});
    // Long enough to be still running when the next total starts; ends only when interrupted
    // in any reasonable time.
    const ListQuery endless{"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400000000) "
                            "SELECT SUM(x) FROM c",
                            {}};
    BackgroundTotal aside(shop.db);
    QStringList told;
    QObject::connect(&aside, &BackgroundTotal::ready, [&](const Decimal& d) { told << formatMoney(d); });
    QObject::connect(&aside, &BackgroundTotal::failed, [&](const QString& e) { told << "failed: " + e; });
    // Pumps events for up to ten seconds so ready and failed signals arrive; returns whether the
    // total has stopped.
    const auto settle = [&] {
        QElapsedTimer waited;
        waited.start();
        while (aside.running() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !aside.running();
    };

    aside.start(december);
    ASSERT_TRUE(settle());
    // The total added up aside must match the one SalesQuery adds up itself: 35.50.
    EXPECT_EQ(told, QStringList{formatMoney(query.total(12, "2025-12", {}))});
    EXPECT_EQ(told.value(0), "35.50");

    for (const bool cancelled : {false, true}) {
        told.clear();
        aside.start(endless);
        QThread::msleep(30); // under way
        if (cancelled) {
            aside.cancel();
            // cancel stops it at once, before any event is processed.
            EXPECT_FALSE(aside.running());
        }
        aside.start(december);
        ASSERT_TRUE(settle()) << (cancelled ? "after a cancel" : "after a replaced total");
        // A further round of events catches any late signal from the replaced total, so a single
        // 35.50 shows the old one never reported.
        QCoreApplication::processEvents();
        EXPECT_EQ(told, QStringList{"35.50"});
    }

    told.clear();
    // An unknown column fails the statement, which is reported once through failed.
    aside.start({"SELECT no_such_column FROM songhuodan", {}});
    ASSERT_TRUE(settle());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith("failed: ")) << told.first().toStdString();
}

// The list shown read again (a refresh after a change) tells the grid only what changed: the
// changed cells, the rows added or gone at the end; another list, or one scrolled past its
// first block, is shown afresh.
TEST(AmountsGrid, ARefreshTellsOnlyWhatChanged)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    // Adds a line on one day with the given number and amount.
    const auto add = [&](const QString& number, double amount) {
        shop.db.exec("INSERT INTO songhuodan(bianhao, kehu, jine, shijian) VALUES (?, '张三', ?, '2025-01-01')",
                     {number, amount})
            .finish();
    };
    for (int i = 1; i <= 3; ++i)
        add(QString::number(i), i);
    const ListQuery list = oneDaysLines();
    AmountsModel grid;
    grid.setMoneyColumns({2});
    grid.open(shop.db, list);
    QStringList told;
    QObject::connect(&grid, &QAbstractItemModel::modelReset, [&] { told << "reset"; });
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        told << QStringLiteral("changed %1:%2-%3").arg(a.row()).arg(a.column()).arg(b.column());
    });
    QObject::connect(&grid, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int a, int b) { told << QStringLiteral("added %1-%2").arg(a).arg(b); });
    QObject::connect(&grid, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int a, int b) { told << QStringLiteral("gone %1-%2").arg(a).arg(b); });
    const auto reopen = [&](const ListQuery& l) {
        told.clear();
        grid.open(shop.db, l);
        return told;
    };

    // Reading an unchanged list again emits nothing.
    EXPECT_EQ(reopen(list), QStringList{});
    shop.db.exec("UPDATE songhuodan SET jine = 20 WHERE bianhao = '2'").finish();
    add("4", 4);
    // One updated amount and one added line: the added row 3 is reported first, then only column 2
    // of row 1.
    EXPECT_EQ(reopen(list), (QStringList{"added 3-3", "changed 1:2-2"}));
    EXPECT_EQ(grid.index(1, 2).data().toString(), "20.00");
    EXPECT_EQ(grid.index(3, 0).data().toString(), "4");
    shop.db.exec("DELETE FROM songhuodan WHERE bianhao IN ('1', '4')").finish();
    EXPECT_EQ(reopen(list), (QStringList{"gone 2-3", "changed 0:0-2", "changed 1:0-2"}));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.index(1, 0).data().toString(), "3");

    // Another date makes another list, so the grid is reset.
    EXPECT_EQ(reopen({list.sql, {"2025-01-02"}}), QStringList{"reset"});
    {
        WriteTransaction tx(shop.db);
        // kBlock + 1 more lines make the whole-table list longer than one block; once fetchMore
        // has read past the first block, reopening resets.
        for (int i = 0; i < AmountsModel::kBlock + 1; ++i)
            add(QString::number(100 + i), 1);
        tx.commit();
    }
    const ListQuery every{"SELECT bianhao AS 编号, kehu AS 客户, jine AS 金额 FROM songhuodan ORDER BY id", {}};
    grid.open(shop.db, every);
    grid.fetchMore();
    EXPECT_EQ(reopen(every), QStringList{"reset"});
}
