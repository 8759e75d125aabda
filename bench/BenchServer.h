#pragma once

// The seeded shop on a PostgreSQL server of the benchmarks' own, over loopback, shared by
// the programs that time a till on a server.
//
// The cluster lives in <bench data>/server-<shop folder>/pg. The first run starts it with
// scripts/start-test-postgres and imports the seeded shop into it with ShopImport; later
// runs start the same cluster again with its pg_ctl. It is stopped when the program ends.
//
// SHOP_BENCH_PG_FSYNC=off runs the server without fsync (default: on, as a shop's server
// runs).

#include "BenchShop.h"

#include "ClusterSignals.h"

#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "maintenance/ShopImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

#ifndef TANDREL_SCRIPTS_DIR
#error "TANDREL_SCRIPTS_DIR names the project's scripts folder"
#endif

inline QString scriptsDir() { return QStringLiteral(TANDREL_SCRIPTS_DIR); }

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}


inline QMap<QString, QString> connectionParts(const QString& text)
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
inline int run(const QString& program, const QStringList& args, QString* out = nullptr, bool tellErrors = false)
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

    // For the benchmarks that take the server away: pg_ctl's stop in `mode`, a start again
    // as before, and every process of it stopped or let go on (SIGSTOP, SIGCONT).
    bool stop(const QString& mode)
    {
        const bool stopped = run(m_dir + QStringLiteral("/pg/pg_ctl"),
                                 {QStringLiteral("-m"), mode, QStringLiteral("-w"), QStringLiteral("stop")}) == 0;
        m_running = m_running && !stopped;
        return stopped;
    }
    bool startAgain()
    {
        start();
        return m_running;
    }
    bool signalAll(int signal) { return signalCluster(m_dir + QStringLiteral("/pg/data"), signal); }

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

inline Server* serverOrSkip(benchmark::State& state)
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

} // namespace bench
