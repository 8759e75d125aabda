// Times SQLite's name scan (LIKE '%12%' over 100,000 names, in sqlite3 alone) in three
// processes' states: before anything of Qt ran, after a QGuiApplication and a QtSql query,
// and the same with the program's start-up setting (keepHashesOffWideAes) made first.
//
//     qt_scan_penalty plain|qt|qt-fixed
//
// Each mode runs in its own process, as the setting only counts before the first hash. The
// scan's time is the median of 31 runs; XINUSE bit 2 (AVX upper halves in use) is printed
// after Qt has run.
#include "common/HashSeed.h"

#include <QDir>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

int upperHalvesInUse()
{
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(0xd, 1, &a, &b, &c, &d) || !(a & (1u << 2)))
        return -1;
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1) : "memory");
    return (lo >> 2) & 1;
#else
    return -1;
#endif
}

void fill(sqlite3* db)
{
    sqlite3_exec(db, "CREATE TABLE pinming(id INTEGER PRIMARY KEY, pinming TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pinming(pinming) VALUES (?)", -1, &s, nullptr);
    const char* syllables[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    unsigned x = 42;
    for (int i = 0; i < 100000; ++i) {
        std::string name = "商品";
        for (int k = 0; k < 6; ++k) {
            x = x * 1103515245u + 12345u;
            name += syllables[(x >> 16) % 10];
        }
        name += std::to_string(i);
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

double medianScanMs(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT pinming FROM pinming WHERE pinming LIKE '%12%'", -1, &s, nullptr);
    std::vector<double> times;
    for (int r = 0; r < 31; ++r) {
        const auto start = std::chrono::steady_clock::now();
        while (sqlite3_step(s) == SQLITE_ROW)
            sqlite3_column_text(s, 0);
        sqlite3_reset(s);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    sqlite3_finalize(s);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "plain";
    if (mode != "plain" && mode != "qt" && mode != "qt-fixed") {
        std::fprintf(stderr, "usage: %s plain|qt|qt-fixed\n", argv[0]);
        return 2;
    }
    if (mode == "qt-fixed")
        keepHashesOffWideAes();
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("scan.db")).toStdString();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    fill(db);
    std::printf("%-9s before Qt: %6.2f ms\n", mode.c_str(), medianScanMs(db));
    if (mode == "plain")
        return sqlite3_close(db) == SQLITE_OK ? 0 : 1;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    {
        QSqlDatabase qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        qt.setDatabaseName(QString::fromStdString(path));
        qt.open();
        QSqlQuery q(qt);
        q.prepare(QStringLiteral("SELECT count(*) FROM pinming WHERE id > ?"));
        q.addBindValue(0);
        q.exec();
        q.next();
        const qlonglong rows = q.value(0).toLongLong();
        const int dirty = upperHalvesInUse();
        const double ms = medianScanMs(db);
        std::printf("%-9s after Qt:  %6.2f ms (%lld rows; AVX upper halves in use after Qt: %d)\n", mode.c_str(),
                    ms, rows, dirty);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
