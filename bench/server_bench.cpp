// The seeded shop on a PostgreSQL server of this program's own, over loopback: committing a
// 20-line sale (beside the same commit on the embedded SQLite file, in the same run), and
// the sales per second of 1, 2, 4 and 8 tills selling at once. The cluster: BenchServer.h.
//
// SHOP_BENCH_TILL_SECONDS is how long each till count sells (default 5).
#include "BenchServer.h"

#include "datastore/ScratchTables.h"
#include "maintenance/ShopImport.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

#include <QUuid>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <thread>

namespace {

using bench::median;
using bench::Server;
using bench::ServerTill;
using bench::serverOrSkip;

QStringList productNames(const Database& db)
{
    QStringList names;
    // Every 100th product: spread over the catalogue.
    QSqlQuery q = db.exec(QStringLiteral("SELECT pinming FROM pinming WHERE id % 100 = 7 ORDER BY id"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

SalesDraft::LineInput lineFor(const QString& name, int i)
{
    SalesDraft::LineInput in;
    in.customer = QStringLiteral("基准客户");
    in.issuer = QStringLiteral("admin");
    in.name = name;
    in.unit = QStringLiteral("个");
    in.quantity = QString::number(1 + i % 5);
    in.price = QStringLiteral("12.5");
    in.amount = SalesDraft::amountText(in.quantity, in.price);
    in.documentNumber = QStringLiteral("000001");
    in.date = QStringLiteral("2025-07-01");
    in.received = QStringLiteral("0");
    return in;
}

void clearDesk(const Database& db)
{
    WriteTransaction tx(db);
    ScratchTables(db).clearDesk();
    tx.commit();
}

// One till's sale: 20 lines on the desk, then the commit. Returns the refusal, if any.
struct Sale
{
    const Database& db;
    Session& session;
    const QStringList& names;
    SalesDraft draft{db, session};
    SalesCommit commit{db, session};
    int i = 0;
    int first = 0; // the till's own products: names[first … first + span)
    int span = 0;

    QString addLines()
    {
        draft.startNew();
        for (int k = 0; k < 20; ++k, ++i) {
            const int of = span > 0 ? span : int(names.size());
            const auto r = draft.addLine(lineFor(names[first + (i * 7) % of], i));
            if (r.refusal)
                return r.refusal->text;
        }
        return {};
    }

    QString commitIt()
    {
        SalesCommit::Input in;
        in.customer = QStringLiteral("基准客户");
        in.issuer = QStringLiteral("admin");
        // As the desk's: the sale's identity, kept unique on the server.
        in.identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
        in.date = QStringLiteral("2025-07-01");
        in.total = draft.runningTotal().toFixed(2);
        in.received = QStringLiteral("0");
        in.profit = draft.runningProfit().toFixed(2);
        const auto r = commit.commit(in);
        return r.refusal ? r.refusal->text : QString();
    }
};

// The 20-line commit, each one timed; "median_ms" is the median of the single commits.
void commit20(benchmark::State& state, const Database& db, Session& session, const QStringList& names)
{
    clearDesk(db);
    Sale sale{db, session, names};
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        const QString notAdded = sale.addLines();
        if (!notAdded.isEmpty()) {
            state.SkipWithError(qPrintable(notAdded));
            break;
        }
        state.ResumeTiming();
        const auto start = bench::Clock::now();
        const QString refused = sale.commitIt();
        ms.push_back(bench::secondsSince(start) * 1000);
        if (!refused.isEmpty()) {
            state.SkipWithError(qPrintable(refused));
            break;
        }
    }
    state.counters["median_ms"] = median(ms);
}

// --- the server ---

// Busy and total jiffies of all processors, from /proc/stat: the machine's load over a span.
std::pair<double, double> cpuJiffies()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    const double busy = user + nice + system + irq + softirq + steal;
    return {busy, busy + idle + iowait};
}

// --- the benchmarks ---

void BM_Commit20LinesSqlite(benchmark::State& state)
{
    static bench::ShopCopy shop;
    static const QStringList names = productNames(shop.db);
    commit20(state, shop.db, shop.session, names);
}

void BM_Commit20LinesServer(benchmark::State& state)
{
    Server* server = serverOrSkip(state);
    if (!server)
        return;
    static ServerTill till(server->home, QStringLiteral("bench-till-0"));
    if (!till.error.isEmpty()) {
        state.SkipWithError(qPrintable(till.error));
        return;
    }
    static const QStringList names = productNames(till.db);
    commit20(state, till.db, till.session, names);
    state.SetLabel(server->importLine.toStdString());
}

// What the tills' connections wait for, sampled from pg_locks: the shop's write turn, the
// document numbers, a customer, a row (another transaction's row lock), anything else by its
// lock type. The keys are those of Database.cpp and DocumentNumbers.cpp.
class LockSampler
{
public:
    LockSampler(const QString& home, const std::atomic<bool>& stop) : m_home(home), m_stop(stop) {}

    void run()
    {
        ServerTill watcher(m_home, QStringLiteral("bench-locks"));
        if (!watcher.error.isEmpty())
            return;
        while (!m_stop) {
            QSqlQuery q = watcher.db.exec(QStringLiteral(
                "SELECT CASE WHEN locktype = 'advisory' AND objsubid = 1 AND objid = 1952739948 THEN 'turn' "
                "WHEN locktype = 'advisory' AND objsubid = 1 AND objid = 1651011183 THEN 'number' "
                "WHEN locktype = 'advisory' AND objsubid = 2 THEN 'customer' "
                "WHEN locktype IN ('transactionid', 'tuple') THEN 'row' ELSE locktype END, COUNT(*) "
                "FROM pg_locks WHERE NOT granted GROUP BY 1"));
            while (q.next())
                waits[q.value(0).toString()] += q.value(1).toInt();
            ++samples;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QMap<QString, qint64> waits;
    int samples = 0;

private:
    QString m_home;
    const std::atomic<bool>& m_stop;
};

// `tills` threads sell for the same span, each a whole sale after another (20 lines added,
// then the commit), each its own products. Counters: sales per second of all tills, each
// till's median add (the 20 lines) and commit, the machine's processors busy over the span,
// and the connections waiting for a lock, on average over the samples (wait_all), by what
// they wait for (wait_turn, wait_number, wait_customer, wait_row, …).
void BM_ServerTills(benchmark::State& state)
{
    Server* server = serverOrSkip(state);
    if (!server)
        return;
    const int tills = int(state.range(0));
    const double seconds = qEnvironmentVariableIsSet("SHOP_BENCH_TILL_SECONDS")
                               ? qEnvironmentVariable("SHOP_BENCH_TILL_SECONDS").toDouble()
                               : 5.0;
    static QStringList names;
    if (names.isEmpty()) {
        ServerTill reader(server->home, QStringLiteral("bench-reader"));
        names = productNames(reader.db);
    }
    for (auto _ : state) {
        std::latch ready(tills + 1);
        std::latch go(1);
        std::atomic<qint64> sales{0};
        std::vector<std::vector<double>> addMs(tills), commitMs(tills);
        std::vector<QString> errors(tills);
        std::vector<std::thread> threads;
        bench::Clock::time_point end;
        for (int t = 0; t < tills; ++t) {
            threads.emplace_back([&, t] {
                ServerTill till(server->home, QStringLiteral("bench-till-%1").arg(t));
                if (till.error.isEmpty())
                    clearDesk(till.db);
                Sale sale{till.db, till.session, names};
                sale.span = int(names.size()) / tills;
                sale.first = t * sale.span;
                ready.count_down();
                go.wait();
                while (till.error.isEmpty() && errors[t].isEmpty() && bench::Clock::now() < end) {
                    auto start = bench::Clock::now();
                    errors[t] = sale.addLines();
                    addMs[t].push_back(bench::secondsSince(start) * 1000);
                    if (!errors[t].isEmpty())
                        break;
                    start = bench::Clock::now();
                    errors[t] = sale.commitIt();
                    commitMs[t].push_back(bench::secondsSince(start) * 1000);
                    if (errors[t].isEmpty())
                        ++sales;
                }
                if (!till.error.isEmpty())
                    errors[t] = till.error;
            });
        }
        std::atomic<bool> stopSampling{false};
        LockSampler sampler(server->home, stopSampling);
        std::thread sampling([&] { sampler.run(); });
        ready.arrive_and_wait();
        const auto cpu0 = cpuJiffies();
        const auto start = bench::Clock::now();
        end = start + std::chrono::duration_cast<bench::Clock::duration>(std::chrono::duration<double>(seconds));
        go.count_down();
        for (std::thread& th : threads)
            th.join();
        const double wall = bench::secondsSince(start);
        const auto cpu1 = cpuJiffies();
        stopSampling = true;
        sampling.join();
        state.SetIterationTime(wall);
        for (const QString& e : errors)
            if (!e.isEmpty()) {
                state.SkipWithError(qPrintable(e));
                return;
            }
        std::vector<double> adds, commits;
        for (int t = 0; t < tills; ++t) {
            adds.insert(adds.end(), addMs[t].begin(), addMs[t].end());
            commits.insert(commits.end(), commitMs[t].begin(), commitMs[t].end());
        }
        state.counters["sales_per_s"] = double(sales) / wall;
        state.counters["add20_ms"] = median(adds);
        state.counters["commit_ms"] = median(commits);
        state.counters["cpu_busy"] = (cpu1.first - cpu0.first) / std::max(1.0, cpu1.second - cpu0.second);
        const double samples = std::max(1, sampler.samples);
        qint64 all = 0;
        for (auto it = sampler.waits.cbegin(); it != sampler.waits.cend(); ++it) {
            state.counters["wait_" + it.key().toStdString()] = double(it.value()) / samples;
            all += it.value();
        }
        state.counters["wait_all"] = double(all) / samples;
    }
}

} // namespace

BENCHMARK(BM_Commit20LinesSqlite)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Commit20LinesServer)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ServerTills)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
