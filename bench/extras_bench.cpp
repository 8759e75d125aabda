// Backup and sales analysis on the seeded shop (100,000 products, 1,000,000 sales lines):
// a checked backup against a plain copy of the same file, the analysis window's lists and
// rankings, and one product's estimate.
#include "BenchMain.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "inventory/SalesAnalysis.h"
#include "maintenance/Backup.h"
#include "masterdata/ProductCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQueryModel>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

namespace {

struct Shop
{
    Database db;
    DataFolder folder{bench::shopHome()};
    QTemporaryDir work;
    QString product;

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    Shop()
    {
        QString error;
        ConnectionSettings settings;
        settings.database = folder.databasePath();
        if (!db.open(settings, &error))
            qFatal("cannot open the seeded shop: %s", qPrintable(error));
        // The best seller of the last ten days of the seeded period.
        product = db.scalar(QStringLiteral("SELECT pinming FROM songhuodan WHERE shijian >= '2025-06-20' GROUP BY pinming "
                                           "ORDER BY SUM(shuliang) DESC LIMIT 1"))
                      .toString();
    }
};

double megabytes(const QString& path)
{
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// Online backup page by page, quick_check of the copy, rename.
void BM_BackupChecked(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const Backup backup(shop.db, shop.folder);
    const QString target = QDir(shop.work.path()).filePath(QStringLiteral("shd.db"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Backup::Result r = backup.copyTo(target);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!r.ok)
            state.SkipWithError(qPrintable(r.message));
        state.SetIterationTime(s);
    }
    const double mb = megabytes(shop.folder.databasePath());
    state.counters["MB"] = mb;
    state.counters["MB_per_s"] = benchmark::Counter(mb * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit: the same file copied by the file system, unchecked.
void BM_PlainCopy(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const std::string target = QDir(shop.work.path()).filePath(QStringLiteral("plain.db")).toStdString();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::filesystem::copy_file(shop.folder.databasePath().toStdString(), target,
                                   std::filesystem::copy_options::overwrite_existing);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double mb = megabytes(shop.folder.databasePath());
    state.counters["MB"] = mb;
    state.counters["MB_per_s"] = benchmark::Counter(mb * double(state.iterations()), benchmark::Counter::kIsRate);
}

// quick_check alone, the part of the backup that reads the copy again.
void BM_QuickCheck(benchmark::State& state)
{
    Shop& shop = Shop::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(Backup::quickCheck(shop.folder.databasePath()));
}

SalesAnalysis analysis()
{
    return SalesAnalysis(Shop::get().db, QDate(2025, 7, 1));
}

// Opening: the category list, and the product list's first page as its lazy model
// fetches it.
void BM_AnalysisOpen(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis().categories());
        QSqlQueryModel products;
        products.setQuery(ProductCatalog(Shop::get().db).open(SalesAnalysis::products()));
        benchmark::DoNotOptimize(products.rowCount());
    }
}

// Each sales ranking over the recent 10 days (0..4), and the stock rankings of the
// largest category (5, 6).
void BM_AnalysisRanking(benchmark::State& state)
{
    const int which = int(state.range(0));
    const QString prefix = Shop::get().db.scalar(QStringLiteral("SELECT substr(bianma, 1, 2) FROM pinming GROUP BY 1 "
                                                                "ORDER BY COUNT(*) DESC LIMIT 1")).toString();
    for (auto _ : state) {
        if (which < 5)
            benchmark::DoNotOptimize(analysis().salesRanking(SalesAnalysis::Sales(which), 10));
        else
            benchmark::DoNotOptimize(analysis().stockRanking(
                prefix, which == 5 ? SalesAnalysis::Stock::Largest : SalesAnalysis::Stock::Smallest));
    }
}

void BM_AnalysisEstimate(benchmark::State& state)
{
    const QString product = Shop::get().product;
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis().estimate(product, 10));
}

} // namespace

BENCHMARK(BM_BackupChecked)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalysisOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalysisRanking)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalysisEstimate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
