// The stock list of the seeded shop with the "折合包装" column against the same shop without
// packs: a copy of the shop where one product in twenty has a pack and one in forty a
// second, queried as "立即查询" does (the total and the grid's first page, every cell of the
// rows a screen shows), and the whole store read for an export.
#include "BenchMain.h"

#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "inventory/StockListModel.h"
#include "inventory/StockQuery.h"
#include "masterdata/ProductCatalog.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

struct Shops
{
    QTemporaryDir copy;
    Database plain;  // the seeded shop as it is
    Database packed; // its copy with packs
    Session session;
    StockCondition level1;
    StockCondition supplier;
    qint64 packs = 0;

    static Shops& get()
    {
        static Shops shops;
        return shops;
    }

private:
    static void open(Database& db, const QString& home)
    {
        QString error;
        ConnectionSettings settings;
        settings.database = QDir(home).filePath(QStringLiteral("shd.db"));
        if (!db.open(settings, &error))
            qFatal("cannot open %s: %s", qPrintable(home), qPrintable(error));
        db.applySqliteSettings();
    }

    Shops()
    {
        const QString home = copy.filePath(QStringLiteral("shop"));
        QString error;
        if (!cloneShop(bench::shopHome(), home, &error))
            qFatal("cannot copy the seeded shop: %s", qPrintable(error));
        open(plain, bench::shopHome());
        open(packed, home);
        {
            WriteTransaction tx(packed);
            packed.exec(QStringLiteral("INSERT INTO baozhuang(spid, mingcheng, huansuan, xuhao) "
                                       "SELECT id, '箱', 10 * (1 + id % 5), 1 FROM pinming WHERE id % 20 = 0"))
                .finish();
            packed.exec(QStringLiteral("INSERT INTO baozhuang(spid, mingcheng, huansuan, tiaoma, xuhao) "
                                       "SELECT id, '盒', 5, 'BZ' || id, 2 FROM pinming WHERE id % 40 = 0"))
                .finish();
            tx.commit();
        }
        packs = packed.scalar(QStringLiteral("SELECT COUNT(*) FROM baozhuang")).toLongLong();
        session.CurrentUser = QStringLiteral("admin");
        session.CurrentUserKey = QStringLiteral("admin-key");
        session.AdminKey = session.CurrentUserKey;
        level1.prefix = plain.scalar(QStringLiteral("SELECT substr(bianma, 1, 2) FROM pinming GROUP BY substr(bianma, 1, 2) "
                                                    "ORDER BY COUNT(*) DESC LIMIT 1"))
                            .toString();
        supplier.supplier = plain.scalar(QStringLiteral("SELECT beizhu FROM jinhuo WHERE shuliang > 0 GROUP BY beizhu "
                                                        "ORDER BY COUNT(*) DESC LIMIT 1"))
                                .toString();
    }
};

// Arguments: packs (0: the plain shop, 1: the copy with packs), the query mode, and what is
// read of the first page (0: the first row's value and pack cells, 1: a screenful).
void BM_StockListPage(benchmark::State& state)
{
    Shops& shops = Shops::get();
    const Database& db = state.range(0) ? shops.packed : shops.plain;
    const int mode = int(state.range(1));
    const bool screenful = state.range(2) != 0;
    const StockCondition condition = mode == StockMode::Level1     ? shops.level1
                                     : mode == StockMode::Supplier ? shops.supplier
                                                                   : StockCondition{};
    const StockQuery query(db, shops.session);
    const ProductCatalog catalog(db);
    StockListModel model;
    model.setPackSource(&db);
    StockListing listing;
    int shown = 0;
    for (auto _ : state) {
        listing = query.run(mode, condition);
        model.setPacksShown(listing.packsShown);
        model.setQuery(catalog.open(listing.rows));
        model.setValueComputed(listing.valueComputed);
        // As inventory_bench's query: the first row's value (and its packs); or what a
        // 1366×768 screen paints: about thirty rows, every column.
        shown = 0;
        const int rows = screenful ? std::min(30, model.rowCount()) : std::min(1, model.rowCount());
        for (int row = 0; row < rows; ++row)
            for (int column = screenful ? 0 : StockListModel::Value; column < model.columnCount();
                 column += screenful ? 1 : StockListModel::PackStock - StockListModel::Value)
                shown += model.index(row, column).data().toString().size();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(QStringLiteral("%1, mode %2, %3: %4 columns, %5 rows on the first page")
                       .arg(listing.packsShown ? QStringLiteral("packs") : QStringLiteral("plain"))
                       .arg(mode)
                       .arg(screenful ? QStringLiteral("a screenful read") : QStringLiteral("one row read"))
                       .arg(model.columnCount())
                       .arg(model.rowCount())
                       .toStdString());
}

// "输出数据" of the whole store: every row read and laid out.
void BM_StockExportAll(benchmark::State& state)
{
    Shops& shops = Shops::get();
    const StockQuery query(state.range(0) ? shops.packed : shops.plain, shops.session);
    qsizetype rows = 0;
    for (auto _ : state)
        rows = query.exportRows(StockMode::WholeStore, {}, false, {}).table.rows.size();
    state.SetLabel(QStringLiteral("%1 rows, %2 packs in the shop")
                       .arg(rows)
                       .arg(state.range(0) ? shops.packs : 0)
                       .toStdString());
}

} // namespace

BENCHMARK(BM_StockListPage)
    ->ArgsProduct({{0, 1}, {StockMode::WholeStore, StockMode::Level1, StockMode::Supplier}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockExportAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
