// A till of the seeded shop's server (BenchServer.h) selling on while the server is away:
// how long from the server stopped or frozen to the first sale stored on the till's copy,
// a 20-line sale's commit on the copy of the 100,000-product shop, and how many kept sales
// a second go up once the server is back. The till is the program's own OfflineTill, its
// folder <bench data>/server-<shop folder>/offline-till kept between runs.
#include "BenchServer.h"

#include "DeskSale.h"

#include "datastore/LocalCopy.h"
#include "salesdesk/OfflineTill.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>

namespace {

using bench::median;
using bench::Server;
using bench::serverOrSkip;

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    const auto end = bench::Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && bench::Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The till: its data folder beside the server's, its own connection, its copy filled once.
struct Till
{
    QString home;
    std::unique_ptr<DataFolder> folder;
    Database db;
    Session session;
    std::unique_ptr<OfflineTill> till;
    QStringList names;
    QString error;
    int next = 0;

    explicit Till(const Server& server)
    {
        home = QFileInfo(server.home).absolutePath() + QStringLiteral("/offline-till");
        QDir().mkpath(home);
        // The server's port may have changed since the last run.
        QFile::remove(home + QStringLiteral("/shd.ini"));
        QFile::copy(server.home + QStringLiteral("/shd.ini"), home + QStringLiteral("/shd.ini"));
        folder = std::make_unique<DataFolder>(home);
        if (!folder->openDatabase(db, &error))
            return;
        session.CurrentUser = QStringLiteral("admin");
        till = std::make_unique<OfflineTill>(db, session, home);
        // The copy is filled (again) in the background as the till starts; the benchmarks
        // begin once that is done, so that it writes nothing to the copy while they run.
        bool filled = false;
        const auto start = bench::Clock::now();
        till->start();
        auto* keeper = till->findChild<LocalCopyKeeper*>();
        if (!keeper) {
            error = QStringLiteral("the till keeps no copy");
            return;
        }
        const auto told = QObject::connect(keeper, &LocalCopyKeeper::refreshed, [&](bool ok, const QString& why) {
            filled = true;
            error = ok ? QString() : why;
        });
        const bool done = waitUntil([&] { return filled; }, 900000);
        QObject::disconnect(told);
        if (!done || !error.isEmpty())
            return;
        std::fprintf(stderr, "offline: the till's copy filled in %.1f s\n", bench::secondsSince(start));
        // As the desk does when the till stops hearing the server between sales.
        QObject::connect(till.get(), &OfflineTill::serverAway, [this] {
            QString why;
            till->goOffline({}, &why);
        });
        QSqlQuery q = db.exec(QStringLiteral("SELECT pinming FROM pinming WHERE id % 100 = 7 ORDER BY id"));
        while (q.next())
            names << q.value(0).toString();
    }

    DeskSale saleOf(int lines)
    {
        DeskSale sale;
        sale.customer = QStringLiteral("基准客户");
        for (int k = 0; k < lines; ++k, ++next)
            sale.items.append({names[(next * 7) % names.size()], QString::number(1 + next % 5)});
        return sale;
    }

    // A whole sale, tried again whole (on the copy once the server is away) until stored.
    QString sellSomewhere(int lines)
    {
        DeskSale sale = saleOf(lines);
        const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (sale.sell(db, session, identity))
                return sale.number;
            if (db.serverAway() && !db.onLocalCopy()) {
                QString why;
                if (!till->goOffline({}, &why)) {
                    error = why;
                    return {};
                }
            }
            Notice notCleared;
            SalesDraft(db, session).cancel(&notCleared);
            QCoreApplication::processEvents();
        }
        error = sale.said;
        return {};
    }

    // Back on the server with nothing kept unsent.
    bool online(int ms = 60000)
    {
        if (!waitUntil([&] { return db.hearsOtherTills(); }, ms))
            return false;
        till->comeBack();
        while (till->sendOne()) {
        }
        return till->state() == OfflineTill::State::Online && till->unsent() == 0;
    }
};

Till* tillOrSkip(benchmark::State& state)
{
    Server* server = serverOrSkip(state);
    if (!server)
        return nullptr;
    static Till till(*server);
    if (!till.error.isEmpty() || till.names.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("the till did not start: ") + till.error));
        return nullptr;
    }
    return &till;
}

// From the server stopped (pg_ctl -m immediate) or frozen (SIGSTOP to every process of it)
// to the first sale stored on the copy, the till selling one sale after another meanwhile.
void BM_SwitchToOffline(benchmark::State& state, bool frozen)
{
    Till* till = tillOrSkip(state);
    if (!till)
        return;
    Server& server = Server::get();
    std::vector<double> seconds;
    for (auto _ : state) {
        if (!till->online()) {
            state.SkipWithError("the till is not back on the server");
            break;
        }
        if (till->sellSomewhere(5).contains(QLatin1Char('L'))) {
            state.SkipWithError("sold offline before the server went away");
            break;
        }
        if (frozen ? !server.signalAll(SIGSTOP) : !server.stop(QStringLiteral("immediate"))) {
            state.SkipWithError("the server was not taken away");
            break;
        }
        const auto away = bench::Clock::now();
        QString number;
        while (!number.contains(QLatin1Char('L')) && bench::secondsSince(away) < 60) {
            number = till->sellSomewhere(5);
            if (number.isEmpty())
                break;
        }
        const double switched = bench::secondsSince(away);
        state.SetIterationTime(switched);
        seconds.push_back(switched);
        const bool back = frozen ? server.signalAll(SIGCONT) : server.startAgain();
        if (!number.contains(QLatin1Char('L')) || !back) {
            state.SkipWithError(qPrintable(QStringLiteral("no offline sale: ") + till->error));
            break;
        }
    }
    till->online();
    state.counters["median_s"] = median(seconds);
    state.counters["max_s"] = seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end());
    state.counters["load_1min"] = loadAverage();
}

// A 20-line sale's commit on the copy (its lines added untimed), the till offline; counter
// "median_ms" is the median of the single commits. The label names the copy's sync level and
// the disk it is on.
void BM_OfflineCommit20Lines(benchmark::State& state)
{
    Till* till = tillOrSkip(state);
    if (!till)
        return;
    QString why;
    if (!till->till->goOffline({}, &why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        DeskSale sale = till->saleOf(20);
        for (qsizetype k = 0; k < sale.items.size(); ++k) {
            SalesDraft draft(till->db, till->session);
            if (const auto r = draft.addLine(deskLine(sale.items[k].first, sale.items[k].second, QStringLiteral("12.5"),
                                                      sale.customer));
                r.refusal) {
                state.SkipWithError(qPrintable(r.refusal->text));
                return;
            }
        }
        state.ResumeTiming();
        const auto start = bench::Clock::now();
        const bool sold = sale.sell(till->db, till->session, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                    sale.items.size());
        ms.push_back(bench::secondsSince(start) * 1000);
        if (!sold || !sale.number.contains(QLatin1Char('L'))) {
            state.SkipWithError(qPrintable(QStringLiteral("not kept offline: ") + sale.said));
            return;
        }
    }
    state.counters["median_ms"] = median(ms);
    state.counters["load_1min"] = loadAverage();
    const QStorageInfo disk(till->home);
    state.SetLabel(QStringLiteral("synchronous=%1 on %2 (%3)")
                       .arg(till->db.scalar(QStringLiteral("PRAGMA synchronous")).toInt() == 2 ? QStringLiteral("FULL")
                                                                                             : QStringLiteral("not FULL"),
                            QString::fromUtf8(disk.device()), QString::fromUtf8(disk.fileSystemType()))
                       .toStdString());
    till->online();
}

// 500 sales of 5 lines kept offline (untimed), then sent: sales per second of the sending.
void BM_Upload500(benchmark::State& state)
{
    Till* till = tillOrSkip(state);
    if (!till)
        return;
    constexpr int kSales = 500;
    for (auto _ : state) {
        state.PauseTiming();
        QString why;
        if (!till->online() || !till->till->goOffline({}, &why)) {
            state.SkipWithError(qPrintable(QStringLiteral("not offline: ") + why));
            return;
        }
        for (int i = 0; i < kSales; ++i)
            if (!till->sellSomewhere(5).contains(QLatin1Char('L'))) {
                state.SkipWithError(qPrintable(QStringLiteral("not kept offline: ") + till->error));
                return;
            }
        if (!waitUntil([&] { return till->db.hearsOtherTills(); }, 60000) || !till->till->comeBack()) {
            state.SkipWithError("not back on the server");
            return;
        }
        state.ResumeTiming();
        const auto start = bench::Clock::now();
        while (till->till->sendOne()) {
        }
        const double wall = bench::secondsSince(start);
        state.SetIterationTime(wall);
        if (till->till->unsent() != 0 || till->till->refused() != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("not every sale went up: %1 unsent, %2 refused %3")
                                               .arg(till->till->unsent())
                                               .arg(till->till->refused())
                                               .arg(till->till->refusedSales().value(0).reason)));
            return;
        }
        state.counters["sales_per_s"] = kSales / wall;
        state.counters["load_1min"] = loadAverage();
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_SwitchToOffline, stopped, false)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_SwitchToOffline, frozen, true)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OfflineCommit20Lines)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Upload500)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(2);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
