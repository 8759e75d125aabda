// Master data on the seeded shop (100,000 products in 20 first-level and 224 second-level
// categories, 2,000 customers): a category click to a filled price grid, a keyword click
// to the product list, the customer finder per keystroke, recoding one product and
// deleting the products of a second-level category.
#include "BenchShop.h"

#include "masterdata/PriceEdits.h"
#include "masterdata/ProductCatalog.h"
#include "masterdata/ProductMaintenance.h"
#include "masterdata/SearchKeywords.h"
#include "masterdata/ui/PriceGridModel.h"

#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

struct Shop : bench::ShopCopy
{
    QStringList level1;      // first-level codes
    QStringList level2;      // four-digit codes, largest first
    QStringList keywords;
    QStringList recodable;   // codes moved once each

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    Shop()
    {
        session.CurrentUserKey = QStringLiteral("admin-key");
        session.AdminKey = session.CurrentUserKey;
        QSqlQuery q = db.exec(QStringLiteral("SELECT shouhao FROM spfl ORDER BY shouhao"));
        while (q.next())
            level1 << q.value(0).toString();
        q = db.exec(QStringLiteral("SELECT substr(bianma, 1, 4) AS c FROM pinming GROUP BY c ORDER BY COUNT(*) DESC"));
        while (q.next())
            level2 << q.value(0).toString();
        q = db.exec(QStringLiteral("SELECT guanjian FROM guanjian"));
        while (q.next())
            keywords << q.value(0).toString();
        q = db.exec(QStringLiteral("SELECT bianma FROM pinming WHERE id % 97 = 5 LIMIT 2000"));
        while (q.next())
            recodable << q.value(0).toString();
    }
};

// A second-level (code4) or first-level (two digits) click: the grid's first fetch.
void BM_CategoryClickToGrid(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductCatalog catalog(shop.db);
    PriceGridModel model({PriceEdits::SalePrice}, [](qint64, PriceEdits::Column, const QString&) {
        return std::optional<DeskNotice>();
    });
    const bool second = state.range(0) == 2;
    int i = 0;
    for (auto _ : state) {
        const QString code = second ? shop.level2.at(i++ % 20) : shop.level1.at(1 + i++ % 20);
        model.setQuery(catalog.open(PriceEdits::rowsWithPrefix(code)));
        benchmark::DoNotOptimize(model.data(model.index(0, PriceEdits::Name)));
    }
    state.SetLabel(QStringLiteral("first fetch %1 rows").arg(model.rowCount()).toStdString());
}

void BM_KeywordClick(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    int i = 0;
    for (auto _ : state) {
        model.setQuery(catalog.open(ProductCatalog::productsWithKeyword(shop.keywords.at(i++ % shop.keywords.size()))));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The finder's list after each keystroke of a typed name.
void BM_CustomerFinderKeystroke(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    const QStringList typed = {QStringLiteral("东"), QStringLiteral("东方"), QStringLiteral("商"), QStringLiteral("公司")};
    int i = 0;
    for (auto _ : state) {
        model.setQuery(catalog.open(SearchKeywords::customersNamedLike(typed.at(i++ % typed.size()))));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_RecodeOneProduct(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductMaintenance m(shop.db, shop.session);
    for (auto _ : state) {
        state.PauseTiming();
        if (shop.recodable.isEmpty()) {
            state.SkipWithError("no products left");
            break;
        }
        const QString code = shop.recodable.takeLast();
        const QString target = shop.level2.at(shop.recodable.size() % shop.level2.size());
        state.ResumeTiming();
        const EditOutcome r = m.recode(code, target.left(2), target.mid(2, 2));
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

// The largest second-level categories first: about 450 products each.
void BM_DeleteSecondLevelProducts(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductMaintenance m(shop.db, shop.session);
    qint64 deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = shop.level2.takeFirst();
        const auto extent = m.extentOfPrefix(code);
        state.ResumeTiming();
        const EditOutcome r = m.deleteWithPrefix(code);
        if (!r.done)
            state.SkipWithError("nothing deleted");
        deleted += extent.count;
    }
    state.SetLabel(QStringLiteral("%1 products per category").arg(deleted / std::max<qint64>(1, state.iterations())).toStdString());
}

// "保存退出" with one edited cost: the edit and the stock values of every product.
void BM_PriceSave(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const PriceEdits edits(shop.db, shop.session);
    const qint64 id = shop.db.scalar(QStringLiteral("SELECT id FROM pinming WHERE id % 1000 = 1")).toLongLong();
    int i = 0;
    for (auto _ : state) {
        const EditOutcome r = edits.save({{id, PriceEdits::PurchasePrice, QString::number(1 + (i++ % 50))}});
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

} // namespace

BENCHMARK(BM_PriceSave)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CategoryClickToGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeywordClick)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CustomerFinderKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecodeOneProduct)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteSecondLevelProducts)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
