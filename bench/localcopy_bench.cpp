// A till's copy of the seeded shop (100,000 products with their packs, 2,000 customers,
// the staff, texts and settings) filled from the server over loopback: whole, into an
// empty copy and over a filled one, and for a change naming 5 products.
#include "BenchServer.h"

#include "datastore/LocalCopy.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using bench::Server;
using bench::ServerTill;
using bench::serverOrSkip;

// An empty till-side copy in its own temporary folder, removed when the Copy is destroyed. An open
// failure is left in error, which callers check before using db.
struct Copy
{
    QTemporaryDir dir;
    Database db;
    QString error;

    Copy() { LocalCopy::open(db, dir.filePath(QStringLiteral("till-copy.db")), &error); }
};

// Returns null and marks the benchmark skipped when there is no server or the till could not
// connect. The ServerTill is static, so it is made once on first use and shared by both benchmarks
// and every repetition; a failed connection stays failed.
ServerTill* tillOrSkip(benchmark::State& state)
{
    Server* server = serverOrSkip(state);
    if (!server)
        return nullptr;
    static ServerTill till(server->home, QStringLiteral("bench-copy"));
    if (!till.error.isEmpty()) {
        state.SkipWithError(qPrintable(till.error));
        return nullptr;
    }
    state.SetLabel(server->importLine.toStdString());
    return &till;
}

// Arg 0: into a new, empty copy; 1: over a copy already filled.
void BM_LocalCopyRefreshAll(benchmark::State& state)
{
    ServerTill* till = tillOrSkip(state);
    if (!till)
        return;
    // With Arg 1 the copy is first filled untimed, so the timed refresh runs over existing rows.
    const bool over = state.range(0) == 1;
    for (auto _ : state) {
        // Making the fresh copy is kept out of the timing; only the second refreshAll call is
        // measured.
        state.PauseTiming();
        Copy copy;
        if (!copy.error.isEmpty()) {
            state.SkipWithError(qPrintable(copy.error));
            break;
        }
        try {
            if (over)
                LocalCopy::refreshAll(till->db, copy.db);
            state.ResumeTiming();
            LocalCopy::refreshAll(till->db, copy.db);
        } catch (const DbError& e) {
            state.SkipWithError(qPrintable(e.text()));
            break;
        }
        state.PauseTiming();
        // The row counts are read with timing paused; each iteration overwrites them, so the last
        // copy's counts are reported.
        state.counters["products"] = copy.db.scalar(QStringLiteral("SELECT COUNT(*) FROM pinming")).toDouble();
        state.counters["packs"] = copy.db.scalar(QStringLiteral("SELECT COUNT(*) FROM baozhuang")).toDouble();
        state.ResumeTiming();
    }
}

void BM_LocalCopyRefresh5Products(benchmark::State& state)
{
    ServerTill* till = tillOrSkip(state);
    if (!till)
        return;
    // Both statics outlive repetitions. std::exchange returns the old flag and sets it true, so
    // the full fill runs only on the first run and every later timing measures the five-product
    // refresh alone.
    static Copy copy;
    static bool filled = false;
    if (!copy.error.isEmpty()) {
        state.SkipWithError(qPrintable(copy.error));
        return;
    }
    // Five products spread over the catalogue.
    ShopChange change;
    {
        QStringList codes;
        // Picks ids 11, 20011, 40011, 60011 and 80011, one every 20,000. A smaller catalogue
        // yields fewer codes.
        QSqlQuery q = till->db.exec(QStringLiteral("SELECT bianma FROM pinming WHERE id % 20000 = 11 ORDER BY id LIMIT 5"));
        while (q.next())
            codes << q.value(0).toString();
        change.add(ShopChange::Products | ShopChange::Stock, codes);
    }
    try {
        if (!std::exchange(filled, true))
            LocalCopy::refreshAll(till->db, copy.db);
        for (auto _ : state)
            LocalCopy::refresh(till->db, copy.db, change);
    } catch (const DbError& e) {
        state.SkipWithError(qPrintable(e.text()));
    }
    state.counters["codes"] = double(change.productCodes.size());
}

} // namespace

BENCHMARK(BM_LocalCopyRefreshAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LocalCopyRefresh5Products)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
