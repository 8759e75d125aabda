// The floor: the work of each timed action of the program done with hand-written,
// prepared sqlite3 statements and nothing else, on the same seeded shop. What the program
// needs beyond these figures is its own cost. bench/floor runs this program beside the
// program's benchmarks and prints the ratios.
//
// The shop is the cached full-scale shop (SHOP_BENCH_DATA, SHOP_BENCH_SEED as for the other
// programs; SHOP_FLOOR_DB names a database file directly). Writing benchmarks work on a
// copy in a temporary folder.

#include "DiskLoad.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(sqlite3* db, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

class Stmt
{
public:
    Stmt(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            die(db, sql);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& text(int i, const std::string& v)
    {
        sqlite3_bind_text(m_stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& number(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Stmt& integer(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    bool row()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            die(m_db, sqlite3_sql(m_stmt));
        return false;
    }
    // Runs a statement that changes rows.
    void run()
    {
        row();
        reset();
    }
    void reset() { sqlite3_reset(m_stmt); }
    double real(int c) const { return sqlite3_column_double(m_stmt, c); }
    sqlite3_int64 id(int c) const { return sqlite3_column_int64(m_stmt, c); }
    std::string str(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_stmt, c))) : std::string();
    }
    // Reads every row and every column as the program's grid would (text of each cell).
    size_t drain()
    {
        size_t rows = 0;
        const int columns = sqlite3_column_count(m_stmt);
        while (row()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(m_stmt, c));
            ++rows;
        }
        reset();
        return rows;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        die(db, std::string(sql) + ": " + (error ? error : ""));
}

std::string seededShop()
{
    if (const char* file = std::getenv("SHOP_FLOOR_DB"))
        return file;
    const char* data = std::getenv("SHOP_BENCH_DATA");
    const char* seed = std::getenv("SHOP_BENCH_SEED");
    return std::string(data ? data : SHOP_BENCH_DATA_DIR) + "/full-" + (seed ? seed : "42") + "/shd.db";
}

sqlite3* openShop(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK)
        die(db, "open " + path);
    sqlite3_busy_timeout(db, 5000);
    // The settings the program gives its connection.
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=FULL");
    // The program's page cache (16 MiB); SHOP_FLOOR_CACHE_KIB tries another size.
    const char* cache = std::getenv("SHOP_FLOOR_CACHE_KIB");
    exec(db, ("PRAGMA cache_size=-" + std::string(cache ? cache : "16384")).c_str());
    return db;
}

// The seeded shop read as it is, and a writable copy of it.
struct Shop
{
    sqlite3* db = nullptr;   // the seeded shop, only read
    sqlite3* copy = nullptr; // the copy the writing benchmarks change
    fs::path dir;
    std::vector<std::string> names;   // every 100th product
    std::vector<std::string> stocked; // products with stock, for returns
    std::string supplier;             // the supplier with the most deliveries

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    Shop()
    {
        const std::string source = seededShop();
        if (!fs::exists(source)) {
            std::fprintf(stderr, "no seeded shop at %s: run shop_seed_tool --cache first\n", source.c_str());
            std::exit(1);
        }
        db = openShop(source, SQLITE_OPEN_READWRITE);
        dir = fs::temp_directory_path() / ("shop-floor-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        fs::copy_file(source, dir / "shd.db");
        copy = openShop((dir / "shd.db").string(), SQLITE_OPEN_READWRITE);
        Stmt q(db, "SELECT pinming FROM pinming WHERE id % 100 = 7");
        while (q.row())
            names.push_back(q.str(0));
        Stmt s(db, "SELECT pinming FROM pinming WHERE shuliang > 100 AND id % 50 = 3");
        while (s.row())
            stocked.push_back(s.str(0));
        Stmt b(db, "SELECT beizhu FROM jinhuo WHERE shuliang > 0 GROUP BY beizhu ORDER BY COUNT(*) DESC LIMIT 1");
        if (b.row())
            supplier = b.str(0);
    }
    ~Shop()
    {
        sqlite3_close(db);
        sqlite3_close(copy);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// A bare commit: 20 rows into the sales lines, one WAL commit with the full sync.
void BM_BareCommit20Rows(benchmark::State& state)
{
    Shop& shop = Shop::get();
    Stmt insert(shop.copy, "INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, "
                           "beizhu, bianhao, shijian, fahuoren, beiyong1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int n = 0;
    for (auto _ : state) {
        exec(shop.copy, "BEGIN IMMEDIATE");
        for (int k = 0; k < 20; ++k, ++n) {
            insert.text(1, "基准客户").text(2, "11010001").text(3, shop.names[size_t(n) % shop.names.size()])
                .text(4, "个").number(5, 2).number(6, 12.5).number(7, 25).text(8, "").text(9, "F000001")
                .text(10, "2025-07-01").text(11, "admin").number(12, 3.5).run();
        }
        exec(shop.copy, "COMMIT");
    }
}

// The statements of a 20-line sales commit: the desk's lines copied, the cash row, the
// customer and number checks, 20 product lookups and stock updates, the desk cleared,
// one commit with the full sync. The desk is filled outside the timing.
void BM_SalesCommit20(benchmark::State& state)
{
    Shop& shop = Shop::get();
    sqlite3* db = shop.copy;
    Stmt desk(db, "INSERT INTO songhuodantmp(kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, "
                  "bianhao, shijian, fahuoren, beiyong1, yongtu) VALUES (?, ?, ?, '个', ?, 12.5, ?, '', '000001', "
                  "'2025-07-01', 'admin', 1, 'xiaoshou')");
    Stmt lines(db, "SELECT id, kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, bianhao, shijian, "
                   "fahuoren, beiyong1 FROM songhuodantmp WHERE yongtu = 'xiaoshou' ORDER BY id");
    Stmt number(db, "SELECT n FROM bianhao_count");
    Stmt taken(db, "SELECT 1 FROM bianhao WHERE bianhao = ?");
    Stmt copy(db, "INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, bianhao, "
                  "shijian, fahuoren, beiyong1) SELECT kehu, bianma, pinming, danwei, shuliang, danjia, jine, "
                  "beizhu, ?, shijian, fahuoren, beiyong1 FROM songhuodantmp WHERE yongtu = 'xiaoshou' ORDER BY id");
    Stmt cash(db, "INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, "
                  "yuangong, y1, y2) VALUES (?, '基准客户', '发货', 500, 0, 500, 'admin', '2025-07-01', 'admin', 0, 20)");
    Stmt customer(db, "SELECT 1 FROM kehu WHERE kehu = '基准客户'");
    Stmt issued(db, "INSERT INTO bianhao(bianhao) VALUES (?)");
    Stmt product(db, "SELECT id, bianma, pinming, danwei, shuliang, jinhuojia FROM pinming WHERE pinming = ? "
                     "ORDER BY id LIMIT 1");
    Stmt stock(db, "UPDATE pinming SET shuliang = ?, jine = ?, bianma = ?, danwei = ? WHERE pinming = ?");
    Stmt clear(db, "DELETE FROM songhuodantmp WHERE yongtu = 'xiaoshou'");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 20; ++k, ++n)
            desk.text(1, "基准客户").text(2, "11010001").text(3, shop.names[size_t(n * 7) % shop.names.size()])
                .number(4, 1 + n % 5).number(5, 12.5 * (1 + n % 5)).run();
        state.ResumeTiming();
        exec(db, "BEGIN IMMEDIATE");
        std::vector<std::pair<std::string, double>> rows;
        while (lines.row())
            rows.emplace_back(lines.str(3), lines.real(5));
        lines.reset();
        number.row();
        std::string bianhao = "F" + std::to_string(number.id(0) + 1);
        number.reset();
        while (taken.text(1, bianhao).row()) {
            taken.reset();
            bianhao += "+";
        }
        taken.reset();
        copy.text(1, bianhao).run();
        cash.text(1, bianhao).run();
        customer.row();
        customer.reset();
        issued.text(1, bianhao).run();
        for (const auto& [name, quantity] : rows) {
            product.text(1, name);
            if (product.row()) {
                const double left = product.real(4) - quantity;
                const double value = left < 0 ? 0 : left * product.real(5);
                const std::string code = product.str(1), unit = product.str(3);
                product.reset();
                stock.number(1, left).number(2, value).text(3, code).text(4, unit).text(5, name).run();
            } else {
                product.reset();
            }
        }
        clear.run();
        exec(db, "COMMIT");
    }
}

// Adding a desk line: the product lookup, the scratch insert, the unit and issuer
// checks, a commit without the disk sync (a draft need not survive a power cut).
void addDeskLine(benchmark::State& state, bool underLoad)
{
    Shop& shop = Shop::get();
    sqlite3* db = shop.copy;
    Stmt product(db, "SELECT id, bianma, pinming, danwei, shuliang, jinhuojia FROM pinming WHERE pinming = ? "
                     "ORDER BY id LIMIT 1");
    Stmt desk(db, "INSERT INTO songhuodantmp(kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, "
                  "bianhao, shijian, fahuoren, beiyong1, yongtu) VALUES ('基准客户', ?, ?, ?, 2, 12.5, 25, '', "
                  "'000001', '2025-07-01', 'admin', ?, 'xiaoshou')");
    Stmt unit(db, "SELECT 1 FROM danwei WHERE danwei = ?");
    Stmt issuer(db, "SELECT 1 FROM fahuoren WHERE fahuoren = 'admin'");
    std::unique_ptr<bench::DiskLoad> load;
    if (underLoad)
        load = std::make_unique<bench::DiskLoad>((shop.dir / "load.bin").string());
    exec(db, "PRAGMA synchronous=NORMAL");
    int n = 0;
    for (auto _ : state) {
        exec(db, "BEGIN IMMEDIATE");
        product.text(1, shop.names[size_t(n) % shop.names.size()]);
        std::string code, name, unitName;
        double cost = 0;
        if (product.row()) {
            code = product.str(1);
            name = product.str(2);
            unitName = product.str(3);
            cost = product.real(5);
        }
        product.reset();
        desk.text(1, code).text(2, name).text(3, unitName).number(4, 25 - 2 * cost).run();
        unit.text(1, unitName).row();
        unit.reset();
        issuer.row();
        issuer.reset();
        exec(db, "COMMIT");
        if (++n % 50 == 0) {
            state.PauseTiming();
            exec(db, "DELETE FROM songhuodantmp");
            state.ResumeTiming();
        }
    }
    exec(db, "PRAGMA synchronous=FULL");
    exec(db, "DELETE FROM songhuodantmp");
}

void BM_AddDeskLine(benchmark::State& state) { addDeskLine(state, false); }
void BM_AddDeskLineUnderDiskLoad(benchmark::State& state) { addDeskLine(state, true); }

// A purchase commit of `lines` lines: the document's lines read, the next number from the
// index on its value, per line the purchase row, the product lookup and its stock and
// average cost, the supplier check; the document cleared; one commit with the full sync.
void purchaseCommit(benchmark::State& state, int count, double sign)
{
    Shop& shop = Shop::get();
    sqlite3* db = shop.copy;
    Stmt doc(db, "INSERT INTO songhuodantmp(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, "
                 "yongtu) VALUES ('11010001', ?, '个', ?, 3.25, ?, '基准供货商', '2025-07-01', 'jinhuo')");
    Stmt lines(db, "SELECT id, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian FROM songhuodantmp "
                   "WHERE yongtu = 'jinhuo' ORDER BY id");
    Stmt next(db, "SELECT MAX(CAST(b AS INTEGER)) FROM jinhuo");
    Stmt purchase(db, "INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, "
                      "jingshouren, b) VALUES ('11010001', ?, '个', ?, 3.25, ?, '基准供货商', '2025-07-01', 'admin', ?)");
    Stmt product(db, "SELECT id, shuliang, jinhuojia FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1");
    Stmt stock(db, "UPDATE pinming SET shuliang = ?, jinhuojia = ?, jine = ? WHERE id = ?");
    Stmt supplier(db, "SELECT 1 FROM gonghuodanwei WHERE jianming = '基准供货商'");
    Stmt clear(db, "DELETE FROM songhuodantmp WHERE yongtu = 'jinhuo'");
    const auto& names = sign > 0 ? shop.names : shop.stocked;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < count; ++k, ++n)
            doc.text(1, names[size_t(n * 7) % names.size()]).number(2, sign * 5).number(3, sign * 16.25).run();
        state.ResumeTiming();
        exec(db, "BEGIN IMMEDIATE");
        next.row();
        const std::string b = std::to_string(next.id(0) + 1);
        next.reset();
        std::vector<std::pair<std::string, double>> rows;
        while (lines.row())
            rows.emplace_back(lines.str(2), lines.real(4));
        lines.reset();
        for (const auto& [name, quantity] : rows) {
            purchase.text(1, name).number(2, quantity).number(3, quantity * 3.25).text(4, b).run();
            product.text(1, name);
            if (product.row()) {
                const sqlite3_int64 id = product.id(0);
                const double after = product.real(1) + quantity;
                const double cost = after > 0 ? (product.real(1) * product.real(2) + quantity * 3.25) / after : 3.25;
                product.reset();
                stock.number(1, after).number(2, cost).number(3, after * cost).integer(4, id).run();
            } else {
                product.reset();
            }
            supplier.row();
            supplier.reset();
        }
        clear.run();
        exec(db, "COMMIT");
    }
}

void BM_StockInCommit20(benchmark::State& state) { purchaseCommit(state, 20, 1); }
void BM_ReturnCommit3(benchmark::State& state) { purchaseCommit(state, 3, -1); }

// The next sales number: one row read.
void BM_NextNumber(benchmark::State& state)
{
    Stmt q(Shop::get().db, "SELECT n FROM bianhao_count");
    for (auto _ : state) {
        q.row();
        benchmark::DoNotOptimize(q.id(0));
        q.reset();
    }
}

// One indexed read: the remark list through the index of the lines with a remark.
void BM_RemarkList(benchmark::State& state)
{
    Stmt q(Shop::get().db,
           "SELECT DISTINCT beizhu FROM songhuodan WHERE beizhu > '' ORDER BY beizhu");
    size_t rows = 0;
    for (auto _ : state)
        rows = q.drain();
    state.SetLabel(std::to_string(rows) + " rows");
}

// The 100,000-row sum of the stock value and the first page in code order.
void BM_StockTotalFirstPage(benchmark::State& state)
{
    Shop& shop = Shop::get();
    Stmt sum(shop.db, "SELECT sum(jine) FROM pinming");
    Stmt page(shop.db, "SELECT bianma, pinming, jinhuojia, danwei, shuliang, jine FROM pinming "
                       "ORDER BY bianma, id LIMIT 256");
    for (auto _ : state) {
        sum.row();
        benchmark::DoNotOptimize(sum.real(0));
        sum.reset();
        benchmark::DoNotOptimize(page.drain());
    }
}

// Every stock row in code order, every cell read.
void BM_AllStockRows(benchmark::State& state)
{
    Stmt q(Shop::get().db, "SELECT bianma, pinming, jinhuojia, danwei, shuliang, jine FROM pinming "
                           "ORDER BY bianma, id");
    size_t rows = 0;
    for (auto _ : state)
        rows = q.drain();
    state.SetLabel(std::to_string(rows) + " rows");
}

// The name search's scan: every product whose name holds "12", every row read.
void BM_NameScan(benchmark::State& state)
{
    Stmt q(Shop::get().db, "SELECT DISTINCT pinming FROM pinming WHERE pinming LIKE '%12%' ORDER BY pinming");
    size_t rows = 0;
    for (auto _ : state)
        rows = q.drain();
    state.SetLabel(std::to_string(rows) + " rows");
}

// The supplier listing (mode 7): its rows at the latest purchase price, and their count.
void BM_SupplierListing(benchmark::State& state)
{
    Shop& shop = Shop::get();
    Stmt q(shop.db, "SELECT p.bianma, p.pinming, (SELECT j.danjia FROM jinhuo j WHERE j.pinming = p.pinming "
                    "AND substr(COALESCE(j.beizhu, ''), 1, 2) <> '退货' ORDER BY j.shijian DESC, j.id DESC LIMIT 1) "
                    "AS jinhuojia, p.danwei, p.shuliang, NULL AS jine FROM pinming p "
                    "WHERE p.pinming IN (SELECT pinming FROM jinhuo WHERE beizhu = ?) ORDER BY p.bianma, p.id");
    size_t rows = 0;
    for (auto _ : state) {
        q.text(1, shop.supplier);
        rows = q.drain();
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

#define FLOOR(fn, name) BENCHMARK(fn)->Name(name)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

FLOOR(BM_BareCommit20Rows, "floor/bare_commit_20_rows")->Iterations(20);
FLOOR(BM_SalesCommit20, "floor/sales_commit_20")->Iterations(20);
FLOOR(BM_StockInCommit20, "floor/stock_in_commit_20")->Iterations(20);
FLOOR(BM_ReturnCommit3, "floor/return_commit_3")->Iterations(20);
FLOOR(BM_AddDeskLine, "floor/add_desk_line");
FLOOR(BM_AddDeskLineUnderDiskLoad, "floor/add_desk_line_under_disk_load")->Iterations(200);
FLOOR(BM_NextNumber, "floor/next_number");
FLOOR(BM_RemarkList, "floor/remark_list");
FLOOR(BM_StockTotalFirstPage, "floor/stock_total_first_page");
FLOOR(BM_AllStockRows, "floor/all_stock_rows");
FLOOR(BM_NameScan, "floor/name_scan_12");
FLOOR(BM_SupplierListing, "floor/supplier_listing");

} // namespace

BENCHMARK_MAIN();
