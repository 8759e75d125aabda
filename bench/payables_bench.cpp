// Buying on credit on the seeded shop (60 suppliers, about 19,000 purchase documents and
// their supplier money rows): the busiest supplier's ledger ("供货商往来账") and the payables
// list with ageing ("应付款一览"), each as the service reads it and as its window opens to
// its first painted screen; and a 20-line stock-in committed paid in full in cash, on
// credit, and with the shop's "进货默认付款方式", to set beside purchasing_bench's
// BM_StockInCommit20Lines from before stock-ins wrote a money row.
#include "BenchShop.h"

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "purchasing/Payables.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/StockIn.h"
#include "purchasing/SupplierLedger.h"
#include "purchasing/ui/PayablesWindow.h"
#include "purchasing/ui/SupplierLedgerWindow.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QTableView>

#include <functional>
#include <memory>

namespace {

// The copy every benchmark of the run works on, signed in as the administrator; the
// stock-ins it gets are on a supplier of their own.
struct Shop : bench::ShopCopy
{
    QString busiest;   // the supplier with the most money rows
    QString second;    // and the one after
    QStringList names; // products spread over the catalogue
    RecordingPrompter prompter;
    AppContext ctx{db, session, *folder, prompter};

    Shop()
    {
        session.CurrentUserKey = session.AdminKey = QStringLiteral("admin-key");
        session.TodayText = QStringLiteral("2025-07-01");
        session.PrintUnitName = QStringLiteral("顺发五金交电");
        const QString bySize = QStringLiteral("SELECT gonghuo FROM fukuan GROUP BY gonghuo "
                                              "ORDER BY COUNT(*) DESC, gonghuo LIMIT 1 OFFSET %1");
        busiest = db.scalar(bySize.arg(0)).toString();
        second = db.scalar(bySize.arg(1)).toString();
        for (QSqlQuery q = db.exec(QStringLiteral("SELECT pinming FROM pinming WHERE id % 97 = 5")); q.next();)
            names << q.value(0).toString();
    }
};

Shop& theShop()
{
    static Shop shop;
    return shop;
}

void BM_SupplierLedger(benchmark::State& state)
{
    Shop& shop = theShop();
    const SupplierLedger service(shop.db, shop.session);
    SupplierLedger::Ledger l;
    for (auto _ : state)
        l = service.ledger(shop.busiest, {}, shop.session.TodayText);
    if (l.refusal)
        state.SkipWithError(qPrintable(l.refusal->text));
    state.SetLabel(QStringLiteral("%1: %2 rows, owed %3").arg(shop.busiest).arg(l.entries.size())
                       .arg(l.closing.toString()).toStdString());
}

void BM_Payables(benchmark::State& state)
{
    Shop& shop = theShop();
    const Payables service(shop.db, shop.session);
    Payables::Listing l;
    for (auto _ : state)
        l = service.load();
    if (l.refusal)
        state.SkipWithError(qPrintable(l.refusal->text));
    state.SetLabel(QStringLiteral("%1 suppliers, owed %2").arg(l.suppliers.size()).arg(l.totals.total.toString())
                       .toStdString());
}

// From the menu's click to the window's grid painted (the ledger with the supplier looked
// up before it shows). Wall time per iteration; "cpu_ms" the thread's own.
template <typename Window>
void timeOpening(benchmark::State& state, const std::function<void(Window&)>& before)
{
    Shop& shop = theShop();
    double cpuMs = 0;
    for (auto _ : state) {
        const bool painted = bench::timeOpening(state, [&] {
            auto w = std::make_unique<Window>(shop.ctx);
            before(*w);
            return w;
        }, cpuMs);
        if (!painted)
            state.SkipWithError("the grid was not painted");
        if (!shop.prompter.texts().isEmpty())
            return state.SkipWithError(qPrintable(shop.prompter.last()));
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

void BM_SupplierLedgerWindowOpen(benchmark::State& state)
{
    timeOpening<SupplierLedgerWindow>(state, [](SupplierLedgerWindow& w) {
        w.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(theShop().busiest);
        w.search();
    });
}

// "查询" in the open ledger, the busiest supplier and the next in turn (the same one again
// would change nothing on screen), to the grid painted again.
void BM_SupplierLedgerWindowSearch(benchmark::State& state)
{
    Shop& shop = theShop();
    SupplierLedgerWindow w(shop.ctx);
    w.show();
    if (!bench::waitExposed(&w))
        return state.SkipWithError("the ledger never showed");
    auto* box = w.findChild<QComboBox*>(QStringLiteral("DataCombo1"));
    box->setEditText(shop.second);
    w.search();
    QCoreApplication::processEvents();
    bench::PaintedSpan span(&w, w.findChild<QTableView*>(QStringLiteral("DataGrid1"))->viewport());
    int i = 0;
    for (auto _ : state) {
        box->setEditText(i++ % 2 ? shop.second : shop.busiest);
        if (!span.time(state, [&] { w.search(); })) {
            state.SkipWithError("the ledger was not painted");
            break;
        }
    }
    if (!shop.prompter.texts().isEmpty())
        state.SkipWithError(qPrintable(shop.prompter.last()));
}

void BM_PayablesWindowOpen(benchmark::State& state)
{
    timeOpening<PayablesWindow>(state, [](PayablesWindow&) {});
}

// The delivery of purchasing_bench's BM_StockInCommit20Lines (18 known products, two new),
// committed: 0 paid in full in cash, 1 on credit, 2 as the shop's setting proposes (a shop
// that never chose pays in cash).
void BM_StockInCommitPaying(benchmark::State& state)
{
    Shop& shop = theShop();
    const int how = int(state.range(0));
    PurchaseDocument document(shop.db);
    int i = 0;
    int fresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StockIn stockIn(shop.db, shop.session, document);
        document.switchTo(PurchaseDocument::Mode::Entry);
        for (int k = 0; k < 20; ++k, ++i) {
            const QString name = k < 18 ? shop.names[(i * 7) % shop.names.size()]
                                        : QStringLiteral("基准付款新商品%1-%2").arg(how).arg(++fresh);
            const QString quantity = QString::number(5 + i % 20);
            const QString price = QStringLiteral("3.25");
            const auto r = stockIn.addLine({{}, name, QStringLiteral("个"), quantity, price,
                                            purchaseLineAmountText(quantity, price), QStringLiteral("基准供货商"),
                                            QStringLiteral("2025-07-01"), QStringLiteral("1101")});
            if (!r.done)
                state.SkipWithError(qPrintable(r.notice.text));
        }
        if (how == 0)
            stockIn.payNow(purchaseDocumentTotal(shop.db));
        else if (how == 1)
            stockIn.payNow(QStringLiteral("0"));
        state.ResumeTiming();
        const auto r = stockIn.commit();
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
    const char* labels[] = {"paid in full in cash", "on credit", "shop's default"};
    state.SetLabel(labels[how]);
}

} // namespace

BENCHMARK(BM_SupplierLedger)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SupplierLedgerWindowOpen)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SupplierLedgerWindowSearch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Payables)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PayablesWindowOpen)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockInCommitPaying)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
