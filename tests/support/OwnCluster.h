#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL cluster of the test's own, which it may stop, freeze and start without
// cutting off the other tests that share the run's cluster. Skips where TANDREL_TEST_PG is
// not set (no PostgreSQL server programs to start one with).
struct OwnCluster
{
    QTemporaryDir dir;
    QString server; // in TANDREL_TEST_PG's form; empty when none could be started
    QString skipReason;

    OwnCluster();
    ~OwnCluster();
    // pg_ctl's restart in `mode` ("fast", "immediate"), waiting until it answers again.
    bool restart(const QString& mode);
    // pg_ctl's stop in `mode`, and a start with the options it last ran with.
    bool stop(const QString& mode);
    bool start();
    // Sends `signal` (SIGSTOP, SIGCONT) to every process of the cluster.
    bool signalAll(int signal);
};
