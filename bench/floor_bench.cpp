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

#include <algorithm>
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
    // Reads every cell of up to `limit` rows as the program does: a text as its bytes, a
    // number as a number (the program never asks a stored number for its text).
    size_t drain(size_t limit = size_t(-1))
    {
        size_t rows = 0;
        const int columns = sqlite3_column_count(m_stmt);
        while (rows < limit && row()) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(m_stmt, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(m_stmt, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(m_stmt, c));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(m_stmt, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(m_stmt, c));
                }
            }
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
    Stmt product(db, "SELECT bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5, shangxian, "
                     "xiaxian FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1");
    Stmt stock(db, "UPDATE pinming SET shuliang = ?, jine = ?, bianma = ?, danwei = ? WHERE pinming = ?");
    Stmt clear(db, "DELETE FROM songhuodantmp WHERE yongtu = 'xiaoshou'");
    Stmt copies(db, "SELECT kucun1 FROM geshi ORDER BY id LIMIT 1");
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
                const double left = product.real(3) - quantity;
                const double value = left < 0 ? 0 : left * product.real(4);
                const std::string code = product.str(0), unit = product.str(2);
                product.reset();
                stock.number(1, left).number(2, value).text(3, code).text(4, unit).text(5, name).run();
            } else {
                product.reset();
            }
        }
        clear.run();
        exec(db, "COMMIT");
        // After the commit: the slip's copies and the number shown for the next document.
        copies.row();
        benchmark::DoNotOptimize(copies.str(0));
        copies.reset();
        number.row();
        const std::string next = "F" + std::to_string(number.id(0) + 1);
        number.reset();
        taken.text(1, next).row();
        taken.reset();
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

// The statements both purchase commits share: the document's lines, the next number from
// the index on its value, the purchase row of each line, the lines marked as committed.
struct PurchaseStatements
{
    explicit PurchaseStatements(sqlite3* db)
        : doc(db, "INSERT INTO songhuodantmp(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, "
                  "yongtu) VALUES (?, ?, '个', ?, 3.25, ?, ?, '2025-07-01', ?)"),
          lines(db, "SELECT id, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, dingdan "
                    "FROM songhuodantmp WHERE yongtu = ? ORDER BY id"),
          next(db, "SELECT MAX(CAST(b AS INTEGER)) FROM jinhuo"),
          purchase(db, "INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, "
                       "jingshouren, b) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'admin', ?)"),
          committed(db, "UPDATE songhuodantmp SET bianhao = ? WHERE yongtu = ?"),
          clear(db, "DELETE FROM songhuodantmp WHERE yongtu = ?")
    {
    }
    struct Line
    {
        std::string code, name, unit, supplier;
        double quantity;
    };
    std::string number()
    {
        next.row();
        const std::string b = std::to_string(next.id(0) + 1);
        next.reset();
        return b;
    }
    std::vector<Line> read(const char* owner)
    {
        std::vector<Line> rows;
        lines.text(1, owner);
        while (lines.row())
            rows.push_back({lines.str(1), lines.str(2), lines.str(3), lines.str(7), lines.real(4)});
        lines.reset();
        return rows;
    }
    void post(const Line& line, const std::string& b)
    {
        purchase.text(1, line.code).text(2, line.name).text(3, line.unit).number(4, line.quantity).number(5, 3.25)
            .number(6, line.quantity * 3.25).text(7, line.supplier).text(8, "2025-07-01").text(9, b).run();
    }
    Stmt doc, lines, next, purchase, committed, clear;
};

// A 20-line delivery as the program commits it: 18 known products and two new ones (the
// new ones inserted into the catalogue), the supplier looked up once and added when it is
// new, the lines marked as committed, one commit with the full sync. The document is
// entered and cleared outside the timing.
void BM_StockInCommit20(benchmark::State& state)
{
    Shop& shop = Shop::get();
    sqlite3* db = shop.copy;
    PurchaseStatements s(db);
    Stmt product(db, "SELECT id, bianma, shuliang, jinhuojia FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1");
    Stmt stock(db, "UPDATE pinming SET shuliang = ?, jinhuojia = ?, jine = ? WHERE id = ?");
    Stmt added(db, "INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5) "
                   "VALUES (?, ?, ?, ?, ?, ?, 0, 0)");
    Stmt supplier(db, "SELECT 1 FROM gonghuodanwei WHERE jianming = ?");
    Stmt newSupplier(db, "INSERT INTO gonghuodanwei(jianming) VALUES (?)");
    Stmt codeOf(db, "SELECT bianma FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1");
    int n = 0;
    int fresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 20; ++k, ++n) {
            std::string name, code;
            if (k < 18) {
                name = shop.names[size_t(n * 7) % shop.names.size()];
                codeOf.text(1, name);
                if (codeOf.row())
                    code = codeOf.str(0);
                codeOf.reset();
            } else {
                ++fresh;
                name = "基准新商品" + std::to_string(fresh);
                code = std::to_string(11010000 + 5000 + fresh % 4000);
            }
            const double quantity = 5 + n % 20;
            s.doc.text(1, code).text(2, name).number(3, quantity).number(4, quantity * 3.25).text(5, "基准供货商")
                .text(6, "jinhuo").run();
        }
        state.ResumeTiming();
        exec(db, "BEGIN IMMEDIATE");
        const std::string b = s.number();
        std::vector<std::string> known;
        for (const auto& line : s.read("jinhuo")) {
            s.post(line, b);
            product.text(1, line.name);
            if (product.row()) {
                const sqlite3_int64 id = product.id(0);
                const double after = product.real(2) + line.quantity;
                const double cost =
                    after > 0 ? (product.real(2) * product.real(3) + line.quantity * 3.25) / after : 3.25;
                product.reset();
                stock.number(1, after).number(2, cost).number(3, after * cost).integer(4, id).run();
            } else {
                product.reset();
                added.text(1, line.code).text(2, line.name).text(3, line.unit).number(4, line.quantity)
                    .number(5, 3.25).number(6, line.quantity * 3.25).run();
            }
            if (std::find(known.begin(), known.end(), line.supplier) == known.end()) {
                supplier.text(1, line.supplier);
                const bool found = supplier.row();
                supplier.reset();
                if (!found)
                    newSupplier.text(1, line.supplier).run();
                known.push_back(line.supplier);
            }
        }
        s.committed.text(1, b).text(2, "jinhuo").run();
        exec(db, "COMMIT");
        state.PauseTiming();
        s.clear.text(1, "jinhuo").run();
        state.ResumeTiming();
    }
}

// A 3-line return to the supplier as the program commits it: every line's product found by
// its code and its stock checked, then per line the purchase row, the product again and its
// stock and average cost; the lines marked as committed; one commit with the full sync.
void BM_ReturnCommit3(benchmark::State& state)
{
    Shop& shop = Shop::get();
    sqlite3* db = shop.copy;
    PurchaseStatements s(db);
    Stmt byCode(db, "SELECT id, bianma, shuliang, jinhuojia FROM pinming WHERE bianma = ? ORDER BY id LIMIT 1");
    Stmt stock(db, "UPDATE pinming SET shuliang = ?, jinhuojia = ?, jine = ? WHERE id = ?");
    Stmt codeOf(db, "SELECT bianma FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 3; ++k, ++n) {
            const std::string& name = shop.stocked[size_t(n * 11) % shop.stocked.size()];
            codeOf.text(1, name);
            const std::string code = codeOf.row() ? codeOf.str(0) : std::string();
            codeOf.reset();
            s.doc.text(1, code).text(2, name).number(3, -1).number(4, -3.25).text(5, "退货给： 基准供货商")
                .text(6, "tuihuo").run();
        }
        state.ResumeTiming();
        exec(db, "BEGIN IMMEDIATE");
        const std::string b = s.number();
        const auto lines = s.read("tuihuo");
        for (const auto& line : lines) {
            byCode.text(1, line.code);
            if (byCode.row())
                benchmark::DoNotOptimize(byCode.real(2) + line.quantity);
            byCode.reset();
        }
        for (const auto& line : lines) {
            s.post(line, b);
            byCode.text(1, line.code);
            if (byCode.row()) {
                const sqlite3_int64 id = byCode.id(0);
                const double after = byCode.real(2) + line.quantity;
                const double cost = after > 0 ? (byCode.real(2) * byCode.real(3) + line.quantity * 3.25) / after : 0;
                byCode.reset();
                stock.number(1, after).number(2, cost).number(3, after * cost).integer(4, id).run();
            } else {
                byCode.reset();
            }
        }
        s.committed.text(1, b).text(2, "tuihuo").run();
        exec(db, "COMMIT");
        state.PauseTiming();
        s.clear.text(1, "tuihuo").run();
        state.ResumeTiming();
    }
}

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

// A list of the distinct non-blank values of an indexed column, every row read: one seek
// per value from the one before it (the first bound named is the one SQLite seeks to), and
// "> ''" so that a partial index on the non-blank values serves.
void drainValueList(benchmark::State& state, const char* table, const char* column)
{
    const std::string c = column;
    const std::string sql = "WITH RECURSIVE v(x) AS (SELECT MIN(" + c + ") FROM " + table + " WHERE " + c + " > '' "
                            "UNION ALL SELECT (SELECT MIN(" + c + ") FROM " + table + " WHERE " + c + " > v.x AND " + c
                            + " > '') FROM v WHERE v.x IS NOT NULL) SELECT x FROM v WHERE x IS NOT NULL";
    Stmt q(Shop::get().db, sql.c_str());
    size_t rows = 0;
    for (auto _ : state)
        rows = q.drain();
    state.SetLabel(std::to_string(rows) + " rows");
}

// The desk's remark list, through the partial index of the lines with a remark.
void BM_RemarkList(benchmark::State& state)
{
    drainValueList(state, "songhuodan", "beizhu");
}

// The units of the products (the desk and stock-in unit boxes).
void BM_UnitList(benchmark::State& state)
{
    drainValueList(state, "pinming", "danwei");
}

// The suppliers of the purchase lines (stock-in's supplier box, 库存管理's supplier box).
void BM_SupplierList(benchmark::State& state)
{
    drainValueList(state, "jinhuo", "beizhu");
}

// The issuers of the sales lines (the sales query's 经手人 list). The sales query lists
// blank too, from MIN(fahuoren) on; the seeded shop has none, so the rows are the same.
void BM_IssuerList(benchmark::State& state)
{
    drainValueList(state, "songhuodan", "fahuoren");
}

// The whole store's value, kept in one counter row, and the grid's first page in code order
// (the grid reads 256 rows of the statement and leaves the rest).
void BM_StockTotalFirstPage(benchmark::State& state)
{
    Shop& shop = Shop::get();
    Stmt total(shop.db, "SELECT cents FROM stock_total WHERE odd = 0");
    Stmt page(shop.db, "SELECT bianma, pinming, jinhuojia, danwei, shuliang, jine FROM pinming ORDER BY bianma, id");
    for (auto _ : state) {
        total.row();
        benchmark::DoNotOptimize(total.id(0));
        total.reset();
        benchmark::DoNotOptimize(page.drain(256));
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
    Stmt q(Shop::get().db, "SELECT DISTINCT pinming FROM pinming WHERE pinming LIKE ? ORDER BY pinming");
    size_t rows = 0;
    for (auto _ : state) {
        q.text(1, "%12%");
        rows = q.drain();
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

// The supplier listing (mode 7): the value of every product the supplier delivered at its
// latest purchase price (a statement without the sort), and the grid's first page of the
// sorted rows.
void BM_SupplierListing(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const char* latest = "(SELECT j.danjia FROM jinhuo j WHERE j.pinming = p.pinming AND "
                         "substr(COALESCE(j.beizhu, ''), 1, 2) <> ? ORDER BY j.shijian DESC, j.id DESC LIMIT 1)";
    const char* supplied = "FROM pinming p WHERE p.pinming IN (SELECT pinming FROM jinhuo WHERE beizhu = ?) ";
    Stmt values(shop.db, (std::string("SELECT p.shuliang, ") + latest + " " + supplied).c_str());
    Stmt page(shop.db, (std::string("SELECT p.bianma, p.pinming, ") + latest + " AS jinhuojia, p.danwei, "
                        "p.shuliang, NULL AS jine " + supplied + "ORDER BY p.bianma, p.id").c_str());
    size_t rows = 0;
    for (auto _ : state) {
        double total = 0;
        values.text(1, "退货").text(2, shop.supplier);
        rows = 0;
        while (values.row()) {
            total += values.real(0) * values.real(1);
            ++rows;
        }
        values.reset();
        benchmark::DoNotOptimize(total);
        page.text(1, "退货").text(2, shop.supplier);
        benchmark::DoNotOptimize(page.drain(256));
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

// A year's sales lines (2024) in date order, every cell read, and their exact total: the
// sales query's grid scrolled to its end, its export and its statement read the same rows.
void BM_SalesYear(benchmark::State& state)
{
    const char* where = "WHERE shijian >= ? AND shijian < ? AND substr(shijian, 1, 4) = ? ";
    Stmt rows(Shop::get().db, (std::string("SELECT bianhao, kehu, pinming, danwei, shuliang, danjia, jine, shijian "
                                           "FROM songhuodan ") + where + "ORDER BY shijian, id").c_str());
    Stmt total(Shop::get().db,
               (std::string("SELECT SUM(ROUND(COALESCE(jine, 0) * 1000)) FROM songhuodan ") + where).c_str());
    size_t n = 0;
    for (auto _ : state) {
        rows.text(1, "2024").text(2, "2025").text(3, "2024");
        n = rows.drain();
        total.text(1, "2024").text(2, "2025").text(3, "2024");
        total.row();
        benchmark::DoNotOptimize(total.real(0));
        total.reset();
    }
    state.SetLabel(std::to_string(n) + " rows");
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
FLOOR(BM_UnitList, "floor/unit_list");
FLOOR(BM_SupplierList, "floor/supplier_list");
FLOOR(BM_IssuerList, "floor/issuer_list");
FLOOR(BM_StockTotalFirstPage, "floor/stock_total_first_page");
FLOOR(BM_AllStockRows, "floor/all_stock_rows");
FLOOR(BM_NameScan, "floor/name_scan_12");
FLOOR(BM_SupplierListing, "floor/supplier_listing");
FLOOR(BM_SalesYear, "floor/sales_year_all_rows")->Iterations(2);

} // namespace

BENCHMARK_MAIN();
