// Stocktaking on a copy of the seeded shop (100,000 products): starting a count of the whole
// shop, one scan, the review an administrator reads, and posting a whole-shop count with
// 1,000 products counted.
#include "BenchMain.h"
#include "BenchShop.h"

#include "inventory/StockCount.h"

#include <QSqlQuery>

namespace {

struct Shop : bench::ShopCopy
{
    QStringList codes; // 1,000 products spread over the catalogue

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

    StockCount counts() const { return StockCount(db, session); }

    // A whole-shop count with every one of `codes` counted at one more than its stock.
    QString countedWholeShop() const
    {
        const QString number = counts().start({}, false).value;
        WriteTransaction tx(db);
        db.exec(QStringLiteral("INSERT INTO pandianmingxi(pdid, spid, caozuoyuan, shuliang, zhangmian, shijian) "
                               "SELECT f.pdid, f.spid, 'admin', COALESCE(p.shuliang, 0) + 1, COALESCE(p.shuliang, 0), "
                               "'2025-07-01 10:00:00.000' FROM pandianfanwei f JOIN pandian d ON d.id = f.pdid "
                               "JOIN pinming p ON p.id = f.spid WHERE d.bianhao = ? AND p.id % 100 = 7"),
                {number})
            .finish();
        tx.commit();
        return number;
    }

private:
    Shop()
    {
        session.CurrentUserKey = QStringLiteral("admin-key");
        session.AdminKey = session.CurrentUserKey;
        QSqlQuery q = db.exec(QStringLiteral("SELECT bianma FROM pinming WHERE id % 100 = 7 ORDER BY id"));
        while (q.next())
            codes << q.value(0).toString();
    }
};

// "新建盘点" for the whole shop: every product joins the count.
void BM_StartWholeShopCount(benchmark::State& state)
{
    Shop& shop = Shop::get();
    for (auto _ : state) {
        const ActionResult r = shop.counts().start({}, false);
        state.PauseTiming();
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
        shop.counts().abandon(r.value);
        state.ResumeTiming();
    }
}

// One scan into an open whole-shop count: the line stored and committed.
void BM_ScanIntoCount(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const QString number = shop.counts().start({}, false).value;
    qsizetype i = 0;
    for (auto _ : state) {
        const ActionResult r = shop.counts().scan(number, shop.codes[i++ % shop.codes.size()]);
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
    shop.counts().abandon(number);
}

// "盘点审核" of a whole-shop count with 1,000 products counted.
void BM_ReviewWholeShopCount(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const QString number = shop.countedWholeShop();
    for (auto _ : state) {
        const CountReview r = shop.counts().review(number, StockCount::Uncounted::Keep);
        benchmark::DoNotOptimize(r.counted.size());
    }
    shop.counts().abandon(number);
}

// "过账" of a whole-shop count with 1,000 products counted, the others kept.
void BM_PostWholeShopCount(benchmark::State& state)
{
    Shop& shop = Shop::get();
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = shop.countedWholeShop();
        state.ResumeTiming();
        const ActionResult r = shop.counts().post(number, StockCount::Uncounted::Keep);
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

} // namespace

BENCHMARK(BM_StartWholeShopCount)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScanIntoCount)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReviewWholeShopCount)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PostWholeShopCount)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
