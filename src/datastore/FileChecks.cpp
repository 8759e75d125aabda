/*
 * Runs SQLite's quick_check on a read-only handle of its own and gathers its result lines into a
 * QuickCheck, with the engine's message added when opening, preparing or stepping fails.
 */
#include "datastore/FileChecks.h"

#include <QCoreApplication>

#include <sqlite3.h>

QuickCheck QuickCheck::of(const QString& file, const std::atomic<bool>* stop)
{
    QuickCheck out;
    sqlite3* h = nullptr;
    const auto error = [&] {
        return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QCoreApplication::translate("Backup", "无法打开文件");
    };
    // A failed open may still leave a handle, so it is closed here too; error() reads that
    // handle's message when there is one.
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        out.found << error();
        sqlite3_close_v2(h);
        return out;
    }
    sqlite3_busy_timeout(h, 5000);
    if (stop)
        sqlite3_progress_handler(
            h, 10000, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(stop));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        out.found << error();
        sqlite3_close_v2(h);
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // An interrupt counts as stopped only when the flag is raised; any other end but DONE adds the
    // engine's message.
    if (rc == SQLITE_INTERRUPT && stop && stop->load())
        out.stopped = true;
    else if (rc != SQLITE_DONE)
        out.found << error();
    sqlite3_finalize(st);
    sqlite3_close_v2(h);
    return out;
}
