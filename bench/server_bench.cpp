// The seeded shop on a PostgreSQL server of this program's own, over loopback: committing a
// 20-line sale (beside the same commit on the embedded SQLite file, in the same run), and
// the sales per second of 1, 2, 4 and 8 tills selling at once.
//
// The cluster lives in <bench data>/server-<shop folder>/pg. The first run starts it with
// scripts/start-test-postgres and imports the seeded shop into it with ShopImport; later
// runs start the same cluster again with its pg_ctl. It is stopped when the program ends.
//
// SHOP_BENCH_PG_FSYNC=off runs the server without fsync (default: on, as a shop's server
// runs); SHOP_BENCH_TILL_SECONDS is how long each till count sells (default 5).
#include "BenchShop.h"

#include "datastore/ScratchTables.h"
#include "maintenance/ShopImport.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"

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

#ifndef TANDREL_SCRIPTS_DIR
#error "TANDREL_SCRIPTS_DIR names the project's scripts folder"
#endif

namespace {

QString scriptsDir() { return QStringLiteral(TANDREL_SCRIPTS_DIR); }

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
        in.date = QStringLiteral("2025-07-01");
        in.total = draft.runningTotal().toFixed(2);
        in.received = QStringLiteral("0");
        in.profit = draft.runningProfit().toFixed(2);
        const auto r = commit.commit(in);
        return r.refusal ? r.refusal->text : QString();
    }
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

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

QMap<QString, QString> connectionParts(const QString& text)
{
    QMap<QString, QString> out;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1));
    }
    return out;
}

// `out` gets what the program printed; with `tellErrors` its stderr goes to ours.
int run(const QString& program, const QStringList& args, QString* out = nullptr, bool tellErrors = false)
{
    QProcess p;
    if (tellErrors)
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(180000))
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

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

// The cluster and the data folder whose shd.ini names the imported shop on it.
class Server
{
public:
    static Server& get()
    {
        static Server server;
        return server;
    }

    QString skipReason; // no server could be had: why
    QString home;       // the data folder of the tills
    QString importLine; // the import's figures, as printed when it ran

    ~Server()
    {
        // The application object is gone by now: no QProcess.
        if (m_running) {
            const std::string stop = "'" + (m_dir + QStringLiteral("/pg/pg_ctl")).toStdString() + "' -m fast -w stop >/dev/null 2>&1";
            std::fprintf(stderr, "server: %s\n", std::system(stop.c_str()) == 0 ? "stopped" : "did not stop");
        }
    }

private:
    QString m_dir;
    bool m_running = false;

    QString markerPath() const { return m_dir + QStringLiteral("/imported"); }

    Server()
    {
        const QString shop = bench::shopHome();
        m_dir = QFileInfo(shop).absolutePath() + QStringLiteral("/server-") + QFileInfo(shop).fileName();
        home = m_dir + QStringLiteral("/home");
        const QString expected = SeedScale::fromEnvironment().describe();
        QFile marker(markerPath());
        if (marker.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'));
            if (lines.value(0) == expected && QFileInfo::exists(m_dir + QStringLiteral("/pg/pg_ctl"))) {
                importLine = lines.value(1);
                start();
                return;
            }
        }
        // Nothing usable: a cluster of an earlier, unfinished import is stopped and dropped.
        if (QFileInfo::exists(m_dir + QStringLiteral("/pg/pg_ctl")))
            run(scriptsDir() + QStringLiteral("/stop-test-servers"), {m_dir});
        QDir(m_dir).removeRecursively();
        QDir().mkpath(home);
        if (!importShop(shop, expected))
            return;
        // The first start was the test script's (fsync off); the benchmarks run on the
        // options every later run starts with.
        run(m_dir + QStringLiteral("/pg/pg_ctl"), {QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = false;
        start();
    }

    bool importShop(const QString& shop, const QString& expected)
    {
        QString connection;
        // The script says on stderr why no cluster could be had.
        run(scriptsDir() + QStringLiteral("/start-test-postgres"), {m_dir + QStringLiteral("/pg")}, &connection, true);
        if (connection.isEmpty()) {
            skipReason = QStringLiteral("no PostgreSQL cluster could be started (see the line above: are PostgreSQL's server programs, initdb and pg_ctl, installed?)");
            return false;
        }
        m_running = true;
        const auto pg = connectionParts(connection);
        ConnectionSettings s;
        s.driver = QStringLiteral("QPSQL");
        s.host = pg.value(QStringLiteral("host"));
        s.port = pg.value(QStringLiteral("port")).toInt();
        s.database = pg.value(QStringLiteral("dbname"));
        s.user = pg.value(QStringLiteral("user"));
        s.password = pg.value(QStringLiteral("password"));
        {
            Database admin;
            QString error;
            if (!admin.open(s, &error)) {
                skipReason = QStringLiteral("cannot connect to the new cluster: ") + error;
                return false;
            }
            try {
                admin.exec(QStringLiteral("CREATE DATABASE shop")).finish();
            } catch (const DbError& e) {
                skipReason = QStringLiteral("cannot make the shop's database: ") + e.text();
                return false;
            }
        }
        {
            QSettings ini(home + QStringLiteral("/shd.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("datasource/driver"), s.driver);
            ini.setValue(QStringLiteral("datasource/host"), s.host);
            ini.setValue(QStringLiteral("datasource/port"), s.port);
            ini.setValue(QStringLiteral("datasource/database"), QStringLiteral("shop"));
            ini.setValue(QStringLiteral("datasource/user"), s.user);
            ini.setValue(QStringLiteral("datasource/password"), s.password);
        }
        // From a copy: the import reads the file read-only, which leaves its -wal behind, and
        // a cached shop with one is taken for an open one.
        QTemporaryDir copyDir;
        QString error;
        const QString copy = copyDir.filePath(QStringLiteral("shop"));
        if (!cloneShop(shop, copy, &error)) {
            skipReason = QStringLiteral("cannot copy the seeded shop: ") + error;
            return false;
        }
        std::fprintf(stderr, "server: importing the seeded shop into a new cluster in %s\n", qPrintable(m_dir));
        const ShopImport::Result r = ShopImport(home).run(copy + QStringLiteral("/shd.db"));
        if (!r.ok) {
            skipReason = QStringLiteral("the import failed: ") + r.message;
            return false;
        }
        const double seconds = double(r.milliseconds) / 1000;
        importLine = QStringLiteral("imported %1 rows in %2 s (%3 rows/s)")
                         .arg(r.rows)
                         .arg(seconds, 0, 'f', 1)
                         .arg(qint64(double(r.rows) / std::max(seconds, 0.001)));
        std::fprintf(stderr, "server: %s\n", qPrintable(importLine));
        QFile marker(markerPath());
        if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            marker.write((expected + QLatin1Char('\n') + importLine + QLatin1Char('\n')).toUtf8());
        return true;
    }

    // Starts the kept cluster on the port shd.ini names, or on another free one (written back).
    void start()
    {
        const QString pgDir = m_dir + QStringLiteral("/pg");
        const QString ctl = pgDir + QStringLiteral("/pg_ctl");
        // A cluster left running by a program that was killed.
        run(ctl, {QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        const bool fsync = qEnvironmentVariable("SHOP_BENCH_PG_FSYNC", QStringLiteral("on")) != QLatin1String("off");
        QSettings ini(home + QStringLiteral("/shd.ini"), QSettings::IniFormat);
        int port = ini.value(QStringLiteral("datasource/port")).toInt();
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=%3")
                                        .arg(port)
                                        .arg(pgDir, fsync ? QStringLiteral("on") : QStringLiteral("off"));
            if (run(ctl, {QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                          QStringLiteral("start")}) == 0) {
                ini.setValue(QStringLiteral("datasource/port"), port);
                ini.sync();
                m_running = true;
                std::fprintf(stderr, "server: cluster in %s on port %d, fsync %s\n", qPrintable(pgDir), port,
                             fsync ? "on" : "off");
                return;
            }
            port = int(QRandomGenerator::global()->bounded(20000, 60000));
        }
        skipReason = QStringLiteral("the kept cluster did not start (see %1/server.log)").arg(pgDir);
    }
};

// A till on the server: its own data folder settings and connection, opened in the thread
// that uses it.
struct ServerTill
{
    DataFolder folder;
    Database db;
    Session session;
    QString error;

    ServerTill(const QString& home, const QString& name) : folder(home)
    {
        if (folder.openDatabase(db, &error))
            db.setTerminal(name);
        session.CurrentUser = QStringLiteral("admin");
    }
};

// --- the benchmarks ---

void BM_Commit20LinesSqlite(benchmark::State& state)
{
    static bench::ShopCopy shop;
    static const QStringList names = productNames(shop.db);
    commit20(state, shop.db, shop.session, names);
}

Server* serverOrSkip(benchmark::State& state)
{
    Server& server = Server::get();
    if (!server.skipReason.isEmpty()) {
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "server benchmarks skipped: %s\n", qPrintable(server.skipReason));
        said = true;
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + server.skipReason));
        return nullptr;
    }
    return &server;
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
