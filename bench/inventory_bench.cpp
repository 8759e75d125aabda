// The inventory window's actions on the seeded shop (100,000 products, 200,000 purchase
// lines): each stock query with the first page its grid fetches, the limits lists, and
// the spreadsheet export with and without pictures; the stock card of the product with the
// most movements and the whole shop's drift check.
#include "BenchMain.h"

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/RowReader.h"
#include "inventory/StockCard.h"
#include "inventory/StockLimits.h"
#include "inventory/StockListModel.h"
#include "inventory/StockQuery.h"
#include "inventory/ui/StockCardWindow.h"
#include "masterdata/ProductCatalog.h"
#include "masterdata/ProductImages.h"
#include "reports/ExportTable.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// The seeded shop, opened once and only read: no copy is needed.
struct Shop
{
    Database db;
    Session session;
    StockCondition level1;   // the largest first-level category
    StockCondition level2;   // the largest second-level category
    StockCondition product;  // one product by name
    StockCondition code;     // one product by code
    StockCondition supplier; // the supplier with the most deliveries
    qint64 busiest = 0;      // the product with the most stock movements (10,000)
    QTemporaryDir work;      // exports and generated pictures

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    QString first(const char* sql) { return db.scalar(QString::fromUtf8(sql)).toString(); }

    Shop()
    {
        QString error;
        ConnectionSettings settings;
        settings.database = QDir(bench::shopHome()).filePath(QStringLiteral("shd.db"));
        if (!db.open(settings, &error))
            qFatal("cannot open the seeded shop: %s", qPrintable(error));
        db.applySqliteSettings(); // as the program sets its connection
        session.CurrentUser = QStringLiteral("admin");
        session.CurrentUserKey = QStringLiteral("admin-key");
        session.AdminKey = session.CurrentUserKey;
        session.TodayText = QStringLiteral("2025-07-01");
        session.PrintUnitName = QStringLiteral("顺发五金交电");
        level1.prefix = first("SELECT substr(bianma, 1, 2) FROM pinming GROUP BY substr(bianma, 1, 2) "
                              "ORDER BY COUNT(*) DESC LIMIT 1");
        level2.category4 = first("SELECT substr(bianma, 1, 4) FROM pinming GROUP BY substr(bianma, 1, 4) "
                                 "ORDER BY COUNT(*) DESC LIMIT 1");
        level2.prefix = level2.category4.left(2);
        product.text = first("SELECT pinming FROM pinming WHERE id = 50000");
        code.text = first("SELECT bianma FROM pinming WHERE id = 50001");
        supplier.supplier = first("SELECT beizhu FROM jinhuo WHERE shuliang > 0 GROUP BY beizhu "
                                  "ORDER BY COUNT(*) DESC LIMIT 1");
        busiest = db.scalar(QStringLiteral("SELECT spid FROM kucunmingxi GROUP BY spid ORDER BY COUNT(*) DESC LIMIT 1"))
                      .toLongLong();
    }
};

// "立即查询": the total, and the grid's first page as the lazy model fetches it.
void BM_StockQuery(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const int mode = int(state.range(0));
    StockCondition condition;
    switch (mode) {
    case StockMode::Level1: condition = shop.level1; break;
    case StockMode::Level2: condition = shop.level2; break;
    case StockMode::Product: condition = shop.product; break;
    case StockMode::Code: condition = shop.code; break;
    case StockMode::Supplier: condition = shop.supplier; break;
    default: break;
    }
    const StockQuery query(shop.db, shop.session);
    const ProductCatalog catalog(shop.db);
    StockListModel model;
    StockListing listing;
    for (auto _ : state) {
        listing = query.run(mode, condition);
        model.setQuery(catalog.open(listing.rows));
        model.setValueComputed(listing.valueComputed);
        benchmark::DoNotOptimize(model.index(0, StockListModel::Value).data());
    }
    const int firstPage = model.rowCount();
    while (model.canFetchMore())
        model.fetchMore();
    state.SetLabel(QStringLiteral("mode %1: first page %2 of %3 rows, total %4")
                       .arg(mode).arg(firstPage).arg(model.rowCount()).arg(listing.total.toFixed(2))
                       .toStdString());
}

// The alert lists (products beyond their limits), first page.
// 库存管理's supplier box: every supplier of the purchase lines, read whole.
void BM_StockSupplierList(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    for (auto _ : state) {
        model.setQuery(catalog.open(StockQuery::supplierList()));
        while (model.canFetchMore())
            model.fetchMore();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(std::to_string(model.rowCount()) + " rows");
}

void BM_LimitsList(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ListQuery list = state.range(0) == StockMode::AboveUpper ? StockLimits::aboveUpper()
                                                                    : StockLimits::belowLower();
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    for (auto _ : state) {
        model.setQuery(catalog.open(list));
        benchmark::DoNotOptimize(model.rowCount());
    }
    while (model.canFetchMore())
        model.fetchMore();
    state.SetLabel(QStringLiteral("mode %1: %2 rows").arg(state.range(0)).arg(model.rowCount()).toStdString());
}

// The first `rows` products of the whole store as the export lays them out.
ExportTable firstRows(int rows)
{
    Shop& shop = Shop::get();
    StockExport all = StockQuery(shop.db, shop.session).exportRows(StockMode::WholeStore, {}, false, {});
    all.table.rows.resize(rows);
    return all.table;
}

// Every row of the whole store as print and export read them (100,000 products).
void BM_AllStockRows(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const StockQuery query(shop.db, shop.session);
    qsizetype rows = 0;
    for (auto _ : state) {
        const StockExport all = query.exportRows(StockMode::WholeStore, {}, false, {});
        rows = all.table.rows.size();
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

// The read of BM_AllStockRows alone: the same statement and the same values taken from
// each row (texts, numbers as Decimal), with no export table built. Beside the floor it
// shows what the reading costs; beside BM_AllStockRows, what building the table costs.
void BM_AllStockRowsRead(benchmark::State& state)
{
    Shop& shop = Shop::get();
    qsizetype rows = 0;
    for (auto _ : state) {
        RowReader q(shop.db, QStringLiteral("SELECT bianma, pinming, jinhuojia, danwei, shuliang, jine FROM pinming "
                                            "ORDER BY bianma, id"));
        Decimal total;
        rows = 0;
        while (q.next()) {
            const QString code = q.text(0).trimmed();
            const QString name = q.text(1);
            const QString unit = q.text(3);
            total += q.decimal(2) + q.decimal(4) + q.decimal(5);
            benchmark::DoNotOptimize(code.size() + name.size() + unit.size());
            ++rows;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

// Writing an export of 10,000 rows to .xlsx.
void BM_Export10000Rows(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ExportTable table = firstRows(10000);
    const QString path = shop.work.filePath(QStringLiteral("rows.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!XlsxWriter::write(table, path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetLabel(QStringLiteral("%1 KB").arg(QFileInfo(path).size() / 1024).toStdString());
}

// The whole "输出数据" of the largest first-level category: rows read, sheet written.
void BM_ExportCategory(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const StockQuery query(shop.db, shop.session);
    const QString path = shop.work.filePath(QStringLiteral("category.xlsx"));
    qsizetype rows = 0;
    for (auto _ : state) {
        const StockExport e = query.exportRows(StockMode::Level1, shop.level1, false, {});
        QString error;
        if (!XlsxWriter::write(e.table, path, &error))
            state.SkipWithError(qPrintable(error));
        rows = e.table.rows.size();
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(rows).toStdString());
}

// 200 rows, each with a product picture (small JPEGs as a shop's photos are after
// scaling down), written to .xlsx.
void BM_Export200Pictures(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const QString img = shop.work.filePath(QStringLiteral("img"));
    QDir().mkpath(img);
    ExportTable table = firstRows(200);
    table.pictureColumn = u'H';
    for (int i = 0; i < table.rows.size(); ++i) {
        // A gradient with a little grain: about the size of a phone photo scaled to 320 px.
        QImage picture(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x + i * 7) % 256, (y * 2 + i) % 256, ((x * y + i * 131) % 97) * 2));
        const QString path = ProductImages::pathFor(img, table.rows[i].cells[1].text());
        picture.save(path, "JPG", 85);
        table.rows[i].picturePath = path;
    }
    const QString path = shop.work.filePath(QStringLiteral("pictures.xlsx"));
    int placed = 0;
    for (auto _ : state) {
        QString error;
        if (!XlsxWriter::write(table, path, &error, &placed))
            state.SkipWithError(qPrintable(error));
    }
    state.SetLabel(QStringLiteral("%1 pictures, %2 KB").arg(placed).arg(QFileInfo(path).size() / 1024).toStdString());
}

} // namespace

// The stock card of the product with 10,000 movements, as the service reads it.
void BM_StockCardRead(benchmark::State& state)
{
    Shop& shop = Shop::get();
    qsizetype lines = 0;
    for (auto _ : state) {
        const StockCard::Read r = StockCard(shop.db).read(shop.busiest);
        if (!r.outcome.done)
            return state.SkipWithError(qPrintable(r.outcome.notice.text));
        lines = r.card.lines.size();
        benchmark::DoNotOptimize(r.card.lastBalance);
    }
    state.SetLabel(std::to_string(lines) + " lines");
}

// The card window opened for that product, to its grid's first screen painted: built,
// the card read, shown. Closing it is outside the span.
void BM_StockCardWindow(benchmark::State& state)
{
    Shop& shop = Shop::get();
    DataFolder folder(bench::shopHome());
    RecordingPrompter prompter;
    const AppContext ctx{shop.db, shop.session, folder, prompter};
    struct PaintWatch : QObject
    {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            painted = painted || e->type() == QEvent::Paint;
            return false;
        }
    } watch;
    double cpuMs = 0;
    for (auto _ : state) {
        watch.painted = false;
        const auto wall = bench::Clock::now();
        const double cpu = bench::threadCpuSeconds();
        auto* w = new StockCardWindow(ctx, shop.busiest);
        w->findChild<QTableView*>(QStringLiteral("DataGrid1"))->viewport()->installEventFilter(&watch);
        w->show();
        QElapsedTimer waited;
        waited.start();
        while (!watch.painted && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        state.SetIterationTime(bench::secondsSince(wall));
        cpuMs += (bench::threadCpuSeconds() - cpu) * 1000;
        const bool painted = watch.painted;
        delete w;
        QCoreApplication::processEvents();
        if (!painted)
            return state.SkipWithError("the card was not painted");
        if (!prompter.texts().isEmpty())
            return state.SkipWithError(qPrintable(prompter.last()));
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

// "账实核对": every product's last balance against its stock.
void BM_StockDrift(benchmark::State& state)
{
    Shop& shop = Shop::get();
    qsizetype drifted = 0;
    for (auto _ : state) {
        drifted = StockCard(shop.db).drift().size();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(drifted) + " drifted");
}

BENCHMARK(BM_StockCardRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockCardWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StockDrift)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockQuery)
    ->Arg(StockMode::WholeStore)->Arg(StockMode::Product)->Arg(StockMode::Level1)->Arg(StockMode::Code)
    ->Arg(StockMode::Supplier)->Arg(StockMode::Level2)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockSupplierList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LimitsList)->Arg(StockMode::AboveUpper)->Arg(StockMode::BelowLower)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AllStockRows)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AllStockRowsRead)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Export10000Rows)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportCategory)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Export200Pictures)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
