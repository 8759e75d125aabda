/*
 * Builds a repeatable shop database for the benchmarks from a SeedScale. A Generator fills the
 * catalogue, customers, suppliers, sales, purchases, supplier money rows and stock movements
 * through prepared inserts, drawing from one seeded Rng and a second one for the supplier money.
 * seedShop locks and creates a fresh data folder, opens its database with load-speed settings and
 * runs the Generator. cachedShop keeps one folder per scale under a root and reuses it while a
 * marker file holds the same describe() text; cloneShop copies a finished database into a new
 * folder. The Generator's stages must run in their fixed order, since documents reference products
 * and parties and the movements replay what the documents recorded.
 */
#include "ShopSeed.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/PaymentWays.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

#ifndef SHOP_BENCH_DATA_DIR
// Default root for cached shops when neither the build nor SHOP_BENCH_DATA names one; it is
// relative, so it resolves against the working directory.
#define SHOP_BENCH_DATA_DIR "bench-data"
#endif

namespace {

// Own draws on top of mt19937: std's distributions differ between library vendors.
class Rng
{
public:
    // One seed always yields the same sequence of raw draws, so the same scale and seed rebuild
    // the same shop.
    explicit Rng(quint32 seed) : m_engine(seed) {}
    // 0 <= r < n
    int below(int n) { return n <= 1 ? 0 : int((quint64(m_engine()) * quint64(n)) >> 32); }
    // Inclusive at both ends: between(5, 200) is 5 + below(196), giving 5..200. below scales a
    // 32-bit draw by n and keeps the high 32 bits. For n <= 1 it returns 0 without drawing, so the
    // draws that follow shift compared with a call where n > 1.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // percent(0) is never true and percent(100) always is; each call uses one draw.
    bool percent(int p) { return below(100) < p; }
    // Favours small indexes: a few customers and products take much of the business.
    int skewed(int n) { return std::min(below(n), below(n)); }
    // Needs a non-empty vector, since for size 0 below gives 0 and v[0] is read; the callers pick
    // from the fixed staff and shipper lists, and check m_debtors for emptiness first.
    template<typename T>
    const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }
    template<typename T>
    void shuffle(std::vector<T>& v)
    {
        // Fisher–Yates from the back using below, so a seed shuffles the same way under every
        // standard library.
        for (int i = int(v.size()) - 1; i > 0; --i)
            std::swap(v[size_t(i)], v[size_t(below(i + 1))]);
    }

private:
    // The mt19937 sequence is fixed by the standard, unlike the std distributions, which is what
    // keeps the draws identical across vendors.
    std::mt19937 m_engine;
};

// One prepared statement, bound and executed once per row.
class Inserter
{
public:
    // The statement is prepared once per Inserter. A failure throws DbError carrying the driver
    // text and the SQL, and seedShop turns that into its error message.
    Inserter(const Database& db, const QString& sql) : m_query(db.handle()), m_sql(sql)
    {
        if (!m_query.prepare(sql))
            throw DbError(m_query.lastError().text() + QStringLiteral(" [") + sql + u']');
    }
    // Values bind by position in list order, so each call's list must follow the placeholders of
    // its SQL. A failing exec throws, which ends the whole load.
    void row(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant& v : values)
            m_query.bindValue(i++, v);
        if (!m_query.exec())
            throw DbError(m_query.lastError().text() + QStringLiteral(" [") + m_sql + u']');
    }

private:
    QSqlQuery m_query;
    // Kept only so that row() can name the statement in its error.
    QString m_sql;
};

// Both build a Decimal from raw units: cents(150) is 1.50 and mils(1500) is 1.500. Integer
// division of Scale makes both exact only while Scale is a multiple of 1000.
Decimal cents(qint64 c) { return Decimal::fromRaw(c * (Decimal::Scale / 100)); }
Decimal mils(qint64 m) { return Decimal::fromRaw(m * (Decimal::Scale / 1000)); }

QStringList words(const char* text)
{
    // Skips empty parts, so doubled spaces in a list add no empty entries.
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// The word lists that names are built from. Each is split by words() and indexed by a draw or a
// counter, so its order and length are part of what a seed produces. describe() does not include
// them, so a cached shop built before an edit still matches the marker.
const char* const kLevel1 =
    "五金工具 电工电料 水暖管件 劳保用品 建筑材料 油漆涂料 紧固件 灯具照明 厨卫洁具 园林工具 "
    "办公用品 日用百货 包装材料 胶粘制品 焊接材料 磨具磨料 轴承传动 仪器仪表 安防消防 汽配用品";
// Second-level names are taken at (i + j) modulo this list's size, so neighbouring first-level
// categories start at different words.
const char* const kLevel2 =
    "通用型 加厚型 轻型 重型 小号 中号 大号 精品 经济型 进口 国产 套装 散装 专业级 家用 工业级 "
    "耐高温 防水型 不锈钢 镀锌";
// A product name is one material, one noun and the running product number, so every name is unique
// even when the words repeat.
const char* const kMaterials =
    "镀锌 不锈钢 铜质 塑料 铝合金 加厚 防滑 耐磨 高强度 精制 黑色 白色 红色 加长 迷你 强力 "
    "防锈 环保 双层 多用";
const char* const kNouns =
    "螺丝 螺母 垫片 扳手 钳子 电线 开关 插座 灯泡 水管 阀门 手套 口罩 油漆 胶带 钻头 锯片 砂纸 "
    "轴承 皮带 水表 锁具 合页 拉手 铰链 电池 插头 胶水 刷子 铁钉 弯头 三通 龙头 软管 卡箍 "
    "膨胀管 角码 滑轮 链条 铁丝 绳索 梯子 推车 喷壶 剪刀 卷尺 水平尺 电笔 焊条 切割片 灯管 "
    "面板 线槽 地漏 花洒 密封圈 保险丝 扎带 雨衣";
// All of these are inserted into danwei, and each product draws one; quantityFor gives a half-unit
// quantity only for one of these units.
const char* const kUnits = "个 只 件 套 箱 包 米 卷 盒 把 台 桶 瓶 张 根";
// Customer names are place + trade + suffix; with these lists that is 30 × 20 × 10 = 6000
// combinations.
const char* const kPlaces =
    "城东 城西 城南 城北 新华 解放路 人民路 东风 红星 建设 光明 胜利 和平 长江 黄河 金桥 银河 "
    "阳光 永安 福田 南山 北岭 西湖 东湖 中山 朝阳 向阳 新村 开发区 工业园";
const char* const kTrades =
    "五金 建材 装饰 水电 电器 机电 工程队 物业 汽修 家具厂 超市 工地 灯饰 管业 门窗 装修队 "
    "农机 修理部 酒店 学校";
const char* const kSuffixes = "店 商行 经营部 公司 门市 批发部 工作室 厂 中心 分店";
// With 20 heads and 5 trades there are 100 supplier names, of which parties() uses the first 60.
const char* const kSupplierHeads =
    "宏达 永盛 鑫源 华通 金鼎 恒泰 瑞丰 兴隆 天成 广源 德胜 盛世 宏图 锦程 东方 腾飞 联合 "
    "富强 华美 新世纪";
const char* const kSupplierTrades = "五金 电器 建材 管业 工贸";
// personName joins one surname and one given name, each drawn uniformly from its 20 entries.
const char* const kSurnames = "张 王 李 刘 陈 杨 赵 黄 周 吴 徐 孙 马 朱 胡 郭 何 林 罗 高";
const char* const kGiven = "伟 芳 娜 敏 静 磊 强 军 洋 勇 艳 杰 涛 明 超 霞 平 刚 桂英 秀兰";
// Inserted into yuangong; a sale's staff column names one of these in 40% of documents.
const char* const kStaff = "张伟 王芳 李娜 刘洋 陈静 杨磊 赵敏 黄强";
// The issuers: login names of the desk; "admin" is the initial account.
const char* const kShippers = "admin 小王 小李 小张 老刘";
// One bank is drawn for each fully described customer and for each supplier.
const char* const kBanks = "工商银行 农业银行 建设银行 中国银行 交通银行 农村信用社";
// One of these is put on about 3% of sale lines; the rest get an empty remark.
const char* const kRemarks = "急件 含税 送货上门 自提";

// A product kept in memory so that sales, purchases and movements reuse its code, name, unit and
// prices without reading pinming back.
struct Product
{
    QString code;
    QString name;
    QString unit;
    // Purchase price with three decimals, drawn through mils().
    Decimal cost;
    // Zero for an unpriced product; only products with a non-zero retail enter m_sellable.
    Decimal retail;
    // Halfway between cost and retail, rounded to two decimals; zero when retail is zero.
    Decimal wholesale;
    // The balance that the last movement row of the product has to reach.
    Decimal stock;
};

// A stock movement a generated document implies, kept until every document is made so that
// the movements go in in date order and the opening row can make each product's last
// balance its generated stock.
struct Move
{
    // Used as the index into kinds[] and times[] in movements(), so this order must match those
    // arrays.
    enum Kind : quint8 { Purchase, SupplierReturn, Sale };
    // Index into m_products, not the database id; movements() maps it to the id by position.
    int product;
    // Day offset from m_firstDay, 0 being the first day.
    int day;
    // For a sale the shared sales counter `issued`; for a purchase document k + 1.
    qint64 number;
    // Signed: a purchase adds, while a sale and a supplier return subtract.
    Decimal change;
    Kind kind;
};

// Spreads `count` marked positions evenly over `total`: whether position `i` is one.
bool evenlyMarked(qint64 i, qint64 count, qint64 total)
{
    // True at the positions where floor(i·count/total) steps up. With count 3 and total 10 these
    // are i = 3, 6 and 9, so over i = 0..total−1 exactly count positions are marked when count <=
    // total. When count is 0 the test returns before dividing, so a total of 0 is reached only
    // with count 0.
    return count > 0 && (i + 1) * count / total != i * count / total;
}

// Fills one freshly created database from a scale. Products, parties, debts and pending movements
// live in its members across the stages that run() calls in order.
class Generator
{
public:
    // Keeps references to the database, the scale and the stats, so all three must outlive run().
    // m_firstDay and m_payRng are initialised from m_scale, which is declared before them.
    Generator(const Database& db, const SeedScale& scale, SeedStats& stats)
        : m_db(db), m_scale(scale), m_stats(stats), m_rng(scale.seed)
    {
    }

    // Each stage commits in its own transaction. A DbError thrown in any stage skips the later
    // stages and leaves the indexes dropped; no marker is written then, so cachedShop removes and
    // rebuilds that folder on its next call.
    void run()
    {
        const QStringList indexSql = dropIndexes();
        {
            WriteTransaction tx(m_db);
            categoriesAndProducts();
            parties();
            tx.commit();
        }
        {
            WriteTransaction tx(m_db);
            sales();
            tx.commit();
        }
        {
            WriteTransaction tx(m_db);
            purchases();
            tx.commit();
        }
        {
            WriteTransaction tx(m_db);
            movements();
            tx.commit();
        }
        WriteTransaction tx(m_db);
        // The indexes are rebuilt from their saved CREATE text only after every table is loaded.
        for (const QString& sql : indexSql)
            m_db.exec(sql).finish();
        tx.commit();
    }

private:
    // Secondary indexes of the bulk-loaded tables: building them once after the load is
    // far cheaper than keeping them up to date row by row. They come back with the very
    // text the schema created them with.
    QStringList dropIndexes()
    {
        QStringList names;
        QStringList sql;
        // `sql IS NOT NULL` leaves out SQLite's automatic indexes of UNIQUE and PRIMARY KEY
        // constraints, which have no SQL text and cannot be dropped. Ordering by rowid recreates
        // the indexes in their original order.
        QSqlQuery q = m_db.exec(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
            "AND tbl_name IN ('pinming', 'songhuodan', 'xianjin', 'jinhuo', 'bianhao', 'kehu', "
            "'gonghuodanwei', 'kucunmingxi', 'fukuan') ORDER BY rowid"));
        while (q.next()) {
            names << q.value(0).toString();
            sql << q.value(1).toString();
        }
        // The read statement is released before the DROP statements run on the same connection.
        q.finish();
        WriteTransaction tx(m_db);
        for (const QString& name : names)
            m_db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name)).finish();
        tx.commit();
        return sql;
    }

    QString dayText(int dayIndex) const
    {
        // Day 0 is m_firstDay; the text has the form the dates are stored in, for example
        // 2023-01-05.
        return m_firstDay.addDays(dayIndex).toString(QStringLiteral("yyyy-MM-dd"));
    }

    // Documents spread evenly over the days, the last one on the last day.
    static int dayOf(qint64 document, qint64 documents, int days)
    {
        // Integer scaling that never decreases, so document numbers rise with their dates. With 5
        // documents over 365 days: k = 0 gives day 0, k = 1 gives 364/4 = 91, and k = 4 gives 364.
        // A single document falls on the last day.
        return documents > 1 ? int(document * (days - 1) / (documents - 1)) : days - 1;
    }

    void categoriesAndProducts()
    {
        const QStringList level1 = words(kLevel1);
        const QStringList level2 = words(kLevel2);
        const QStringList materials = words(kMaterials);
        const QStringList nouns = words(kNouns);
        const QStringList units = words(kUnits);

        Inserter spfl(m_db, QStringLiteral("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES (?, ?)"));
        Inserter spfl2(m_db, QStringLiteral("INSERT INTO spfl2(yijihao, erjifenlei) VALUES (?, ?)"));
        struct Sub
        {
            QString prefix; // four digits
            int weight;
            int used = 0;
        };
        std::vector<Sub> subs;
        // First-level codes are 11 + i, so clamping to 89 keeps them two digits (11..99) and the
        // prefixes four digits.
        const int firstLevels = std::clamp(m_scale.level1Categories, 1, 89);
        const int maxSubs = std::clamp(m_scale.maxLevel2Categories, 1, 99);
        for (int i = 0; i < firstLevels; ++i) {
            const QString code = QString::number(11 + i);
            QString name = level1[i % level1.size()];
            // Past the end of the name list, names repeat with a number: i = 25 with 20 names
            // gives level1[5] followed by "2".
            if (i >= level1.size())
                name += QString::number(i / level1.size() + 1);
            spfl.row({code, code + QStringLiteral("、") + name});
            // Each first-level category gets from a quarter of the maximum up to the maximum; with
            // the tiny scale's 4 that is 1..4 subcategories.
            const int count = m_rng.between(std::max(1, maxSubs / 4), maxSubs);
            for (int j = 1; j <= count; ++j) {
                const QString two = QString::number(j).rightJustified(2, u'0');
                QString subName = level2[(i + j) % level2.size()];
                if (j > level2.size())
                    subName += QString::number(j);
                spfl2.row({code, two + QStringLiteral("、") + subName});
                // The subcategory is kept with a random weight of 1..10, which sets its share of
                // products.
                subs.push_back({code + two, m_rng.between(1, 10)});
            }
        }
        m_stats.categories = int(subs.size());
        // Each subcategory holds codes 0001..9999. With fewer slots than products, the search for
        // a free subcategory further down could never end, so the load stops here instead.
        if (qint64(subs.size()) * 9999 < m_scale.products)
            throw DbError(QStringLiteral("too many products for %1 categories").arg(subs.size()));

        // Weighted choice of a second-level category through a cumulative table.
        std::vector<int> cumulative;
        int total = 0;
        for (const Sub& s : subs)
            cumulative.push_back(total += s.weight);

        Inserter unit(m_db, QStringLiteral("INSERT INTO danwei(danwei) VALUES (?)"));
        for (const QString& u : units)
            unit.row({u});

        Inserter product(m_db, QStringLiteral(
            "INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, "
            "by5, shangxian, xiaxian) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        m_products.reserve(size_t(m_scale.products));
        for (int i = 0; i < m_scale.products; ++i) {
            // upper_bound returns the first running sum greater than the draw, which is the
            // subcategory whose range holds it.
            int s = int(std::upper_bound(cumulative.begin(), cumulative.end(), m_rng.below(total))
                        - cumulative.begin());
            // A full subcategory passes its product on to the next one, wrapping around; the
            // capacity check above guarantees a free slot exists.
            while (subs[size_t(s)].used >= 9999)
                s = (s + 1) % int(subs.size());
            Sub& sub = subs[size_t(s)];
            Product p;
            // Prefix and serial: the 7th product placed in prefix 1103 gets code 11030007.
            p.code = sub.prefix + QString::number(++sub.used).rightJustified(4, u'0');
            p.name = materials[m_rng.below(int(materials.size()))] + nouns[m_rng.below(int(nouns.size()))]
                + QString::number(i + 1);
            p.unit = units[m_rng.below(int(units.size()))];
            // 90% of costs are 0.500–80.000 and the rest 80.000–2000.000.
            p.cost = m_rng.percent(90) ? mils(m_rng.between(500, 80000)) : mils(m_rng.between(80000, 2000000));
            // Half a percent are not priced yet (xiaoshoujia 0).
            if (!m_rng.percent(1) || m_rng.percent(50)) {
                // Priced when the 1% draw misses, or when it hits and the 50% draw succeeds; that
                // leaves 0.5% unpriced. Retail is cost × 1.15..1.80 to one decimal: cost 2.000 at
                // 1.50 gives 3.0, and wholesale is then 2.0 + 1.0 × 0.50 = 2.50.
                p.retail = (p.cost * cents(m_rng.between(115, 180))).rounded(1);
                // Keeps every priced product above zero, because being priced is later judged by
                // retail being non-zero.
                if (p.retail.isZero())
                    p.retail = cents(10);
                p.wholesale = (p.cost + (p.retail - p.cost) * cents(50)).rounded(2);
            }
            const bool negative = m_rng.percent(1);
            // 1% of products start below zero (−1..−20) and are valued at 0; the others hold
            // 0..500 valued at cost.
            const Decimal stock = Decimal::fromInt(negative ? -m_rng.between(1, 20) : m_rng.between(0, 500));
            const Decimal value = negative ? Decimal() : p.cost * stock;
            const int low = m_rng.between(0, 20);
            // xiaxian is 0..20, and shangxian is xiaxian plus 50..1000 for 80% of products and 0
            // for the rest.
            const int high = m_rng.percent(80) ? low + m_rng.between(50, 1000) : 0;
            p.stock = stock;
            // Every numeric value is bound as text, in the column order of the INSERT.
            product.row({p.code, p.name, p.unit, stock.toString(), p.cost.toString(), formatMoney(value),
                         p.retail.toString(), p.wholesale.toString(), QString::number(high),
                         QString::number(low)});
            if (!p.retail.isZero())
                m_sellable.push_back(int(m_products.size()));
            m_products.push_back(std::move(p));
        }
        if (m_sellable.empty())
            throw DbError(QStringLiteral("no product has a price"));
        // The first priced product gets its many movements from lines set aside for it, so
        // that it has exactly busyTarget() of them whatever the draws.
        m_busy = m_sellable.front();
        m_busyPurchases = std::min<qint64>(m_scale.purchaseLines, (busyTarget() - 1) / 10);
        m_busySales = std::min<qint64>(m_scale.salesLines, busyTarget() - 1 - m_busyPurchases);
        // Popular products are spread over the catalogue, not the first codes only.
        m_rng.shuffle(m_sellable);

        Inserter keyword(m_db, QStringLiteral("INSERT INTO guanjian(guanjian) VALUES (?)"));
        // The first 20 nouns become keywords, fewer if the list is shorter.
        for (int i = 0; i < 20 && i < nouns.size(); ++i)
            keyword.row({nouns[i]});
    }

    QString personName()
    {
        // Built once per process on first call and shared by every later Generator.
        static const QStringList surnames = words(kSurnames);
        static const QStringList given = words(kGiven);
        return surnames[m_rng.below(int(surnames.size()))] + given[m_rng.below(int(given.size()))];
    }

    // 3000000000 plus 0..999999998 behind a leading 1 gives 11 digits from 13000000000 to
    // 13999999998.
    QString phone() { return QStringLiteral("1%1").arg(qint64(3000000000LL) + m_rng.below(999999999)); }

    void parties()
    {
        const QStringList places = words(kPlaces);
        const QStringList trades = words(kTrades);
        const QStringList suffixes = words(kSuffixes);
        const QStringList banks = words(kBanks);
        const qsizetype combos = places.size() * trades.size() * suffixes.size();

        for (int i = 0; i < m_scale.customers; ++i) {
            // A stride prime to the number of combinations visits each one once, mixed.
            const qsizetype j = (qsizetype(i) * 2347) % combos;
            // The stride 2347 shares no factor with 6000, so customers 0..5999 each get a
            // different combination. For i = 1, j = 2347 gives place 2347 % 30 = 7, trade (2347 /
            // 30) % 20 = 18 and suffix (2347 / 600) % 10 = 3.
            QString name = places[j % places.size()] + trades[(j / places.size()) % trades.size()]
                + suffixes[(j / (places.size() * trades.size())) % suffixes.size()];
            // Past the 6000 combinations the names repeat with a counter: i = 6000 reuses
            // combination 0 followed by "2".
            if (i >= combos)
                name += QString::number(i / combos + 1);
            m_customers.push_back(name);
        }
        // The shuffle unties the skewed draws, which favour low indexes, from the order names were
        // built in.
        m_rng.shuffle(m_customers);
        Inserter customer(m_db, QStringLiteral(
            "INSERT INTO kehu(kehu, quanming, dianhua, lianxiren, dizhi, yinhang, zhanghao, shuoming) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QString& c : m_customers) {
            // A sale to a new customer stores its name only; some were filled in later.
            if (m_rng.percent(40)) {
                customer.row({c, QStringLiteral("江南市") + c, phone(), personName(),
                              QStringLiteral("江南市%1路%2号").arg(places[m_rng.below(int(places.size()))])
                                  .arg(m_rng.between(1, 300)),
                              banks[m_rng.below(int(banks.size()))],
                              QString::number(6222020000000000000LL + m_rng.below(999999999)),
                              QString()});
            } else {
                customer.row({c, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                              QVariant()});
            }
        }
        // Debt and debtor slot are indexed by position in the shuffled m_customers.
        m_customerDebt.assign(m_customers.size(), Decimal());
        m_debtorSlot.assign(m_customers.size(), -1);

        const QStringList heads = words(kSupplierHeads);
        const QStringList supplierTrades = words(kSupplierTrades);
        Inserter supplier(m_db, QStringLiteral(
            "INSERT INTO gonghuodanwei(jianming, quanming, dianhua, lianxiren, dizhi, yinhang, zhanghao, "
            "shuoming) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // min(60, 100) with these lists, so 60 suppliers; finish() relies on there being at least
        // one.
        const int supplierCount = std::min<int>(60, int(heads.size() * supplierTrades.size()));
        for (int i = 0; i < supplierCount; ++i) {
            // Supplier i is head i % 20 with trade i / 20, so suppliers 0–19 share the first
            // trade, 20–39 the second and 40–59 the third.
            const QString name = heads[i % heads.size()] + supplierTrades[(i / heads.size()) % supplierTrades.size()];
            m_suppliers.push_back(name);
            supplier.row({name, QStringLiteral("江南市%1有限公司").arg(name), phone(), personName(),
                          QStringLiteral("江南市工业园%1号").arg(m_rng.between(1, 200)),
                          banks[m_rng.below(int(banks.size()))],
                          QString::number(6228480000000000000LL + m_rng.below(999999999)), QString()});
        }

        Inserter staff(m_db, QStringLiteral("INSERT INTO yuangong(yuangong1) VALUES (?)"));
        for (const QString& s : words(kStaff)) {
            staff.row({s});
            m_staff.push_back(s);
        }
        Inserter shipper(m_db, QStringLiteral("INSERT INTO fahuoren(fahuoren) VALUES (?)"));
        for (const QString& s : words(kShippers)) {
            shipper.row({s});
            m_shippers.push_back(s);
        }
    }

    // Keeps m_debtors equal to the set of customers whose debt is above zero, so repayments pick
    // only real debtors. Entry and exit cost O(1): a customer joins at the end, and a leaving one
    // is replaced by the last entry. From [4, 9, 2], removing 4 at slot 0 moves 2 into slot 0 and
    // gives [2, 9].
    void addDebt(int customer, const Decimal& amount)
    {
        Decimal& debt = m_customerDebt[size_t(customer)];
        debt += amount;
        int& slot = m_debtorSlot[size_t(customer)];
        if (debt > Decimal() && slot < 0) {
            slot = int(m_debtors.size());
            m_debtors.push_back(customer);
        } else if (debt <= Decimal() && slot >= 0) {
            const int last = m_debtors.back();
            m_debtors[size_t(slot)] = last;
            m_debtorSlot[size_t(last)] = slot;
            m_debtors.pop_back();
            slot = -1;
        }
    }

    Decimal quantityFor(const Product& p)
    {
        // 80% of lines take 1–10, 18% take 11–100 and 2% take 101–500.
        const int r = m_rng.below(100);
        Decimal q = Decimal::fromInt(r < 80 ? m_rng.between(1, 10) : r < 98 ? m_rng.between(11, 100)
                                                                            : m_rng.between(101, 500));
        // For that unit, 30% of lines get 0.50 more, so a quantity like 3.50 appears.
        if (p.unit == QStringLiteral("米") && m_rng.percent(30))
            q += cents(50);
        return q;
    }

    void sales()
    {
        std::vector<int> sizes;
        // Documents of 1–20 lines, with the last one taking the remainder, so the lines add up to
        // exactly salesLines; 0 lines gives no documents.
        for (int left = m_scale.salesLines; left > 0;) {
            const int n = std::min(left, m_rng.between(1, 20));
            sizes.push_back(n);
            left -= n;
        }
        // Both ends count: m_firstDay through lastDay.
        const int days = int(m_firstDay.daysTo(m_scale.lastDay)) + 1;
        std::vector<QString> dates;
        for (int d = 0; d < days; ++d)
            dates.push_back(dayText(d));
        const QStringList remarks = words(kRemarks);
        const QString empty = QStringLiteral("");
        const QString zero = QStringLiteral("0");
        const QString sent = QStringLiteral("发货");
        const QString repaid = QStringLiteral("客户还款");
        const Decimal nineTenths = Decimal::fromInt(9);

        Inserter line(m_db, QStringLiteral(
            "INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, "
            "bianhao, shijian, fahuoren, beiyong1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Inserter money(m_db, QStringLiteral(
            "INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, "
            "shijian, yuangong, y1, y2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Inserter repayment(m_db, QStringLiteral(
            "INSERT INTO xianjin(kehu, zhaiyao, yishou, qiankuan, shoukuanren, shijian, bianhao) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        Inserter number(m_db, QStringLiteral("INSERT INTO bianhao(bianhao) VALUES (?)"));

        // Sales and repayments draw numbers from this one counter, so their numbers never repeat
        // and rise with the date.
        qint64 issued = 0;
        const qint64 documents = qint64(sizes.size());
        for (qint64 k = 0; k < documents; ++k) {
            const QString& date = dates[size_t(dayOf(k, documents, days))];
            const QString doc = formatDocNumber(++issued);
            // Minimum of two uniform draws: index k of n comes up with probability (2(n − k) −
            // 1)/n². With 10 customers the first gets 19% of documents and the last 1%.
            const int customer = m_rng.skewed(int(m_customers.size()));
            const QString& kehu = m_customers[size_t(customer)];
            const QString& shipper = m_rng.pick(m_shippers);
            // 20% of documents are priced at wholesale for all their lines.
            const bool wholesaleCustomer = m_rng.percent(20);
            Decimal total;
            Decimal profit;
            // m_salesLine counts lines across all documents; it is the position evenlyMarked
            // tests.
            for (int l = 0; l < sizes[size_t(k)]; ++l, ++m_salesLine) {
                int index = m_busy;
                // Marked lines go to the busy product. The other lines redraw whenever they hit
                // it, so it gets exactly m_busySales sale lines, unless it is the only priced
                // product.
                if (!evenlyMarked(m_salesLine, m_busySales, m_scale.salesLines)) {
                    do
                        index = m_sellable[size_t(m_rng.skewed(int(m_sellable.size())))];
                    while (index == m_busy && m_sellable.size() > 1);
                }
                const Product& p = m_products[size_t(index)];
                const Decimal q = quantityFor(p);
                // The movement is recorded now and written only in movements(), after the date
                // sort.
                m_moves.push_back({index, dayOf(k, documents, days), issued, -q, Move::Sale});
                Decimal price = wholesaleCustomer ? p.wholesale : p.retail;
                if (m_rng.percent(5))
                    price = Decimal::discountedPrice(price, nineTenths);
                // lineAmount and rounding give the money shown on the line; profit is measured
                // against cost and can be negative after a discount.
                const Decimal amount = Decimal::lineAmount(q, price).rounded(2);
                const Decimal lineProfit = ((price - p.cost) * q).rounded(2);
                total += amount;
                profit += lineProfit;
                line.row({kehu, p.code, p.name, p.unit, q.toString(), formatPrice(price), formatMoney(amount),
                          m_rng.percent(3) ? remarks[m_rng.below(int(remarks.size()))] : empty, doc, date,
                          shipper, formatMoney(lineProfit)});
            }
            // 75% of documents are paid in full, 15% pay 0–99% of the total and 10% pay nothing.
            const int pay = m_rng.below(100);
            const Decimal received = pay < 75 ? total
                : pay < 90                    ? (total * cents(m_rng.between(0, 99))).rounded(2)
                                              : Decimal();
            // Only the unpaid rest adds to the debt; fully paid documents add zero and leave the
            // debtor set unchanged.
            addDebt(customer, total - received);
            const QString staff = m_rng.percent(60) ? DefaultStaffName() : m_rng.pick(m_staff);
            money.row({doc, kehu, sent, formatMoney(total), formatMoney(received), formatMoney(total - received),
                       shipper, date, staff, zero, formatMoney(profit)});
            number.row({doc});
            ++m_stats.salesDocuments;

            // After 8% of documents a random debtor repays on the same date.
            if (!m_debtors.empty() && m_rng.percent(8)) {
                const int debtor = m_rng.pick(m_debtors);
                const Decimal debt = m_customerDebt[size_t(debtor)];
                // Either the whole debt or 10–90% of it rounded to a whole amount. When rounding
                // gives zero or too much (a debt of 0.40 at 10% rounds to 0), the whole debt is
                // paid instead.
                Decimal amount = m_rng.percent(50) ? debt : (debt * cents(m_rng.between(10, 90))).rounded(0);
                if (amount <= Decimal() || amount > debt)
                    amount = debt;
                const QString paidDoc = formatDocNumber(++issued);
                repayment.row({m_customers[size_t(debtor)], repaid, formatMoney(amount),
                               u'-' + formatMoney(amount), m_rng.pick(m_shippers), date, paidDoc});
                number.row({paidDoc});
                // Repaying the whole debt removes the customer from m_debtors through addDebt.
                addDebt(debtor, -amount);
                ++m_stats.repayments;
            }
        }
    }

    void purchases()
    {
        std::vector<int> sizes;
        // Sized the same way as sales documents, so the purchase lines add up to exactly
        // purchaseLines.
        for (int left = m_scale.purchaseLines; left > 0;) {
            const int n = std::min(left, m_rng.between(1, 20));
            sizes.push_back(n);
            left -= n;
        }
        const int days = int(m_firstDay.daysTo(m_scale.lastDay)) + 1;
        const QString returnTo = QStringLiteral("退货给： ");
        Inserter line(m_db, QStringLiteral(
            "INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, "
            "jingshouren, b) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The constructor draws each supplier's first gap from m_payRng, so the goods drawn from
        // m_rng stay the same whatever the money side draws.
        SupplierMoney money(*this, days);
        const qint64 documents = qint64(sizes.size());
        for (qint64 k = 0; k < documents; ++k) {
            const QString date = dayText(dayOf(k, documents, days));
            // Purchase numbers form their own series from 1, apart from the sales counter.
            const QString b = formatDocNumber(k + 1);
            // 2% of documents are returns to the supplier.
            const bool isReturn = m_rng.percent(2);
            const int supplierIndex = m_rng.below(int(m_suppliers.size()));
            const QString& supplier = m_suppliers[size_t(supplierIndex)];
            Decimal total;
            const QString beizhu = isReturn ? returnTo + supplier : supplier;
            const QString& clerk = m_rng.pick(m_shippers);
            for (int l = 0; l < sizes[size_t(k)]; ++l, ++m_purchaseLine) {
                int index = m_busy;
                // Same reservation as in sales, but drawn from all products, priced or not.
                if (!evenlyMarked(m_purchaseLine, m_busyPurchases, m_scale.purchaseLines)) {
                    do
                        index = m_rng.skewed(int(m_products.size()));
                    while (index == m_busy && m_products.size() > 1);
                }
                const Product& p = m_products[size_t(index)];
                // Returns take 1–10 units, turned negative; deliveries take 5–200.
                Decimal q = Decimal::fromInt(isReturn ? m_rng.between(1, 10) : m_rng.between(5, 200));
                if (isReturn)
                    q = -q;
                m_moves.push_back({index, dayOf(k, documents, days), k + 1, q,
                                   isReturn ? Move::SupplierReturn : Move::Purchase});
                // Cost × 0.90–1.10 to three decimals; for a return the amount and the document
                // total come out negative.
                const Decimal price = (p.cost * cents(m_rng.between(90, 110))).rounded(3);
                const Decimal amount = (q * price).rounded(2);
                total += amount;
                line.row({p.code, p.name, p.unit, q.toString(), formatPrice(price), formatMoney(amount),
                          beizhu, date, clerk, b});
                if (isReturn)
                    ++m_stats.purchaseReturnLines;
            }
            ++m_stats.purchaseDocuments;
            // The money rows follow the lines because they need the document total.
            money.document(supplierIndex, dayOf(k, documents, days), b, total, isReturn, clerk);
        }
        money.finish();
    }

    // The supplier money rows (fukuan) of a shop that buys on credit: each delivery owes its
    // total, about half paid at once and the rest partly or not at all; each return takes its
    // amount off; every few weeks a supplier is paid part of the debt. The first four
    // suppliers are last paid 0, 45, 75 and 120 days before the end, so that their debts
    // reach different ages, and the last one ends with an advance ("预付").
    class SupplierMoney
    {
    public:
        // Resets the Generator's per-supplier vectors to the supplier count and gives each
        // supplier a first gap of 14–42 days.
        SupplierMoney(Generator& g, int days)
            : m_g(g), m_days(days),
              m_row(g.m_db, QStringLiteral(
                  "INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu, xianjin, weixin, zhifubao, "
                  "yinhangka, jingshouren, riqi, shijian, beizhu) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        {
            const size_t n = g.m_suppliers.size();
            g.m_supplierDebt.assign(n, Decimal());
            g.m_lastPaid.assign(n, 0);
            g.m_moneyRows.assign(n, 0);
            m_gap.assign(n, 0);
            for (size_t i = 0; i < n; ++i)
                m_gap[i] = g.m_payRng.between(14, 42);
        }

        void document(int s, int day, const QString& number, const Decimal& total, bool isReturn,
                      const QString& clerk)
        {
            Rng& rng = m_g.m_payRng;
            if (isReturn) {
                // Goods sent back for more than is owed: the supplier pays the rest back in cash.
                const Decimal left = m_g.m_supplierDebt[size_t(s)] + total;
                const Decimal refund = left.isNegative() ? left : Decimal();
                write(s, number, QStringLiteral("退货"), total, refund, clerk, day, QStringLiteral("08:00:00"));
            } else {
                // 50% of deliveries are paid at once, 25% pay 10–90% and 25% pay nothing.
                const int r = rng.below(100);
                const Decimal paid = r < 50 ? total
                    : r < 75                ? (total * cents(rng.between(10, 90))).rounded(2)
                                            : Decimal();
                write(s, number, QStringLiteral("进货"), total, paid, clerk, day, QStringLiteral("08:00:00"));
            }
            const Decimal debt = m_g.m_supplierDebt[size_t(s)];
            // A payment needs a debt above zero, at least the supplier's gap in days since the
            // last payment, and a day no later than lastPayDay.
            if (debt > Decimal() && day - m_g.m_lastPaid[size_t(s)] >= m_gap[size_t(s)] && day <= lastPayDay(s)) {
                // 30% pay the whole debt; otherwise 30–90% of it, rounded to a whole amount.
                const Decimal amount = rng.percent(30) ? debt : (debt * cents(rng.between(30, 90))).rounded(0);
                if (amount > Decimal() && amount <= debt) {
                    write(s, nextPaymentNumber(), QStringLiteral("付款"), Decimal(), amount, clerk, day,
                          QStringLiteral("16:00:00"));
                    // After a payment, a new gap of 14–42 days is drawn.
                    m_g.m_lastPaid[size_t(s)] = day;
                    m_gap[size_t(s)] = rng.between(14, 42);
                }
            }
        }

        // The advance of the last supplier, and the series the program numbers payments on.
        void finish()
        {
            // The last supplier; the supplier list must not be empty here.
            const int s = int(m_g.m_suppliers.size()) - 1;
            const Decimal debt = m_g.m_supplierDebt[size_t(s)];
            // The advance is the positive debt plus 2000, so a supplier that owed money ends at
            // −2000, and one already at or below zero ends 2000 lower.
            const Decimal advance = (debt > Decimal() ? debt : Decimal()) + Decimal::fromInt(2000);
            write(s, nextPaymentNumber(), QStringLiteral("预付"), Decimal(), advance, QStringLiteral("admin"),
                  m_days - 1, QStringLiteral("17:00:00"));
            // The FK series is stored at the count of payment numbers issued, advance included.
            Inserter series(m_g.m_db, QStringLiteral("INSERT INTO danhaoxulie(mingcheng, n) VALUES ('FK', ?)"));
            series.row({m_g.m_payments});
            // Most money rows wins; on a tie the smaller name by QString comparison wins.
            int busiest = 0;
            for (int i = 1; i <= s; ++i) {
                const int a = m_g.m_moneyRows[size_t(i)];
                const int b = m_g.m_moneyRows[size_t(busiest)];
                if (a > b || (a == b && m_g.m_suppliers[size_t(i)] < m_g.m_suppliers[size_t(busiest)]))
                    busiest = i;
            }
            m_g.m_stats.busySupplier = m_g.m_suppliers[size_t(busiest)];
            m_g.m_stats.busySupplierRows = m_g.m_moneyRows[size_t(busiest)];
            m_g.m_stats.creditSupplier = m_g.m_suppliers[size_t(s)];
        }

    private:
        // The first four suppliers stop being paid some days before the end.
        int lastPayDay(int s) const
        {
            static const int quiet[] = {0, 45, 75, 120};
            // With 365 days, supplier 2 is last paid no later than day 364 − 75 = 289; suppliers
            // from 4 on may be paid up to the last day.
            return s < 4 ? m_days - 1 - quiet[s] : m_days - 1;
        }

        // Payments and the advance share one counter, so FK numbers run 1, 2, 3… in the order
        // written.
        QString nextPaymentNumber() { return QStringLiteral("FK") + formatDocNumber(++m_g.m_payments); }

        void write(int s, const QString& number, const QString& summary, const Decimal& owed, const Decimal& paid,
                   const QString& clerk, int day, const QString& time)
        {
            Rng& rng = m_g.m_payRng;
            Payment ways;
            // Deliveries and refunds go in cash; later payments sometimes by WeChat or bank card.
            const bool later = summary == QStringLiteral("付款") || summary == QStringLiteral("预付");
            // Deliveries and refunds use way 0, cash. Payments and the advance use way 0–5 for
            // cash (60%), 6–7 for wechat (20%) and 8–9 for card; alipay is not set here.
            const int way = later ? rng.below(10) : 0;
            (way < 6 ? ways.cash : way < 8 ? ways.wechat : ways.card) = paid;
            m_row.row({number, m_g.m_suppliers[size_t(s)], summary, owed.toString(), paid.toString(),
                       ways.cash.toString(), ways.wechat.toString(), ways.alipay.toString(), ways.card.toString(),
                       clerk, m_g.dayText(day), time, QString()});
            // A delivery raises the debt by what is still owed, a payment lowers it by the amount
            // paid, and a return lowers it by the returned total less any refund.
            m_g.m_supplierDebt[size_t(s)] += owed - paid;
            ++m_g.m_moneyRows[size_t(s)];
            ++m_g.m_stats.supplierMoneyRows;
        }

        Generator& m_g;
        const int m_days;
        Inserter m_row;
        std::vector<int> m_gap; // days until the supplier is paid again
    };

    // One hundredth of the sales lines, kept within 1..10000: 2000 lines give 20.
    qint64 busyTarget() const { return std::clamp<qint64>(m_scale.salesLines / 100, 1, 10000); }

    // The movements the documents imply, in date order (a day's deliveries before its
    // sales), after one "期初" row per product on the first day that makes the last balance
    // the generated stock.
    void movements()
    {
        std::vector<qint64> ids;
        ids.reserve(m_products.size());
        // ids[i] is paired with m_products[i] by position, which relies on pinming returning its
        // ids in the order the products were inserted.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT id FROM pinming ORDER BY id"));
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        q.finish();
        std::vector<Decimal> balance(m_products.size());
        for (size_t i = 0; i < m_products.size(); ++i)
            balance[i] = m_products[i].stock;
        // Subtracting every change from the final stock gives the opening balance: a stock of 10
        // after +50 and −45 means an opening of 5.
        for (const Move& m : m_moves)
            balance[size_t(m.product)] -= m.change;
        // Stable, so within a day purchases and returns come before sales while generation order,
        // and with it document order, is otherwise kept.
        std::stable_sort(m_moves.begin(), m_moves.end(), [](const Move& a, const Move& b) {
            return a.day != b.day ? a.day < b.day : (a.kind == Move::Sale) < (b.kind == Move::Sale);
        });

        const QString kinds[] = {QStringLiteral("进货"), QStringLiteral("退货给供货商"), QStringLiteral("销售")};
        const QString times[] = {QStringLiteral(" 08:00:00"), QStringLiteral(" 08:00:00"), QStringLiteral(" 10:00:00")};
        const QString empty;
        const QString zero = QStringLiteral("0");
        const QString opening = QStringLiteral("期初");
        const QString clerk = QStringLiteral("admin");
        Inserter row(m_db, QStringLiteral(
            "INSERT INTO kucunmingxi(spid, bianma, pinming, danwei, leixing, bianhao, shijian, ruku, chuku, "
            "jiecun, chengben, jine, caozuoyuan, beizhu) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Writes the balance after the change. A negative balance is valued at 0, and the change
        // goes to ruku when positive and to chuku as its absolute value when negative.
        const auto write = [&](int product, const QString& kind, const QString& number, const QString& when,
                               const Decimal& change) {
            const Product& p = m_products[size_t(product)];
            const Decimal after = balance[size_t(product)];
            const Decimal value = after.isNegative() ? Decimal() : (p.cost * after).rounded(2);
            row.row({ids[size_t(product)], p.code, p.name, p.unit, kind, number, when,
                     change.isNegative() ? zero : change.toString(), change.isNegative() ? (-change).toString() : zero,
                     after.toString(), p.cost.toString(), formatMoney(value), clerk, empty});
            ++m_stats.movements;
            if (product == m_busy)
                ++m_stats.busyMovements;
        };
        const QString firstDay = dayText(0) + QStringLiteral(" 00:00:00");
        // One opening row per product at midnight of the first day, with the opening balance as
        // its change; a negative opening lands in chuku.
        for (size_t i = 0; i < m_products.size(); ++i)
            write(int(i), opening, empty, firstDay, balance[i]);
        std::vector<QString> days;
        for (int d = 0, n = int(m_firstDay.daysTo(m_scale.lastDay)) + 1; d < n; ++d)
            days.push_back(dayText(d));
        for (const Move& m : m_moves) {
            // The balance moves before the row is written, so each row shows its result and the
            // last row of a product equals its stock.
            balance[size_t(m.product)] += m.change;
            // Sales and purchase numbers both go through formatDocNumber, and both series start at
            // 1, so the same number text can appear for both kinds.
            write(m.product, kinds[m.kind], formatDocNumber(m.number), days[size_t(m.day)] + times[m.kind], m.change);
        }
        m_stats.busyProductCode = m_products[size_t(m_busy)].code;
        // Swapping with an empty vector releases the memory of the moves, which clear() alone
        // would keep.
        std::vector<Move>().swap(m_moves);
    }

    const Database& m_db;
    const SeedScale& m_scale;
    SeedStats& m_stats;
    Rng m_rng;
    // The day after lastDay minus the years (at least one), so one year spans exactly 365 or 366
    // days ending on lastDay.
    const QDate m_firstDay = m_scale.lastDay.addYears(-std::max(1, m_scale.years)).addDays(1);

    std::vector<Product> m_products;
    std::vector<int> m_sellable;
    std::vector<Move> m_moves;
    int m_busy = 0;
    qint64 m_busySales = 0;
    qint64 m_busyPurchases = 0;
    qint64 m_salesLine = 0;
    qint64 m_purchaseLine = 0;
    std::vector<QString> m_customers;
    std::vector<Decimal> m_customerDebt;
    std::vector<int> m_debtorSlot; // index into m_debtors, -1 when the customer owes nothing
    std::vector<int> m_debtors;
    std::vector<QString> m_suppliers;
    // The money side of the purchases draws on its own, so the goods stay as generator 4 made them.
    Rng m_payRng{m_scale.seed ^ 0x5eedfu};
    std::vector<Decimal> m_supplierDebt;
    std::vector<int> m_lastPaid; // day of the supplier's last payment
    std::vector<int> m_moneyRows;
    qint64 m_payments = 0;
    std::vector<QString> m_staff;
    std::vector<QString> m_shippers;
};

QString folderName(const SeedScale& scale)
{
    // A full scale gets a readable name; any other scale gets the describe() hash as 8 hex digits
    // plus the seed, so each scale and seed has its own folder.
    if (scale.isFull())
        return QStringLiteral("full-%1").arg(scale.seed);
    const QByteArray key = scale.describe().toUtf8();
    return QStringLiteral("scale-%1-%2").arg(qHash(key, 0), 8, 16, QLatin1Char('0')).arg(scale.seed);
}

} // namespace

SeedScale SeedScale::full(quint32 seed)
{
    SeedScale s;
    s.seed = seed;
    return s;
}

// A small scale for quick runs; the fields it leaves alone keep SeedScale's defaults.
SeedScale SeedScale::tiny(quint32 seed)
{
    SeedScale s;
    s.products = 200;
    s.customers = 20;
    s.salesLines = 2000;
    s.years = 1;
    s.purchaseLines = 300;
    s.level1Categories = 3;
    s.maxLevel2Categories = 4;
    s.seed = seed;
    return s;
}

SeedScale SeedScale::fromEnvironment()
{
    bool ok = false;
    // An absent or unparsable SHOP_BENCH_SEED gives seed 42, and only the exact value "tiny" of
    // SHOP_BENCH_SCALE selects the tiny scale.
    const uint seed = qEnvironmentVariable("SHOP_BENCH_SEED").toUInt(&ok);
    const quint32 s = ok ? seed : 42;
    return qEnvironmentVariable("SHOP_BENCH_SCALE") == QLatin1String("tiny") ? tiny(s) : full(s);
}

bool SeedScale::isFull() const
{
    // Compares describe() texts, so every described field counts and a field left out of
    // describe() does not.
    SeedScale f = full(seed);
    return f.describe() == describe();
}

QString SeedScale::describe() const
{
    // This text is also the cache key: folderName hashes it and cachedShop compares it with the
    // marker, so any change to it makes cachedShop build a new shop.
    return QStringLiteral("products=%1 customers=%2 salesLines=%3 years=%4 purchaseLines=%5 seed=%6 "
                          "level1=%7 maxLevel2=%8 lastDay=%9 generator=5")
        .arg(products)
        .arg(customers)
        .arg(salesLines)
        .arg(years)
        .arg(purchaseLines)
        .arg(seed)
        .arg(level1Categories)
        .arg(maxLevel2Categories)
        .arg(lastDay.toString(Qt::ISODate));
}

bool seedShop(const QString& home, const SeedScale& scale, QString* error, SeedStats* stats)
{
    QElapsedTimer timer;
    timer.start();
    SeedStats local;
    // stats is optional; without it the numbers go to a local that is dropped.
    SeedStats& out = stats ? *stats : local;
    out = SeedStats();
    QString message;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // An empty shop is allowed in sales and purchases but not in products or customers, which the
    // documents draw from.
    if (scale.products < 1 || scale.customers < 1 || scale.salesLines < 0 || scale.purchaseLines < 0
        || !scale.lastDay.isValid())
        return fail(QStringLiteral("invalid scale: ") + scale.describe());

    DataFolder folder(home);
    if (!folder.lock(&message))
        return fail(message);
    // Only a folder that prepare() has just created is filled; one that already holds a shop is
    // refused with its own message.
    const DataFolder::Prepared prepared = folder.prepare(&message);
    if (prepared != DataFolder::Prepared::Created)
        return fail(prepared == DataFolder::Prepared::Existing
                        ? QStringLiteral("%1 already holds a shop").arg(home)
                        : message);
    folder.registerIfMarked(&message);
    Database db;
    if (!folder.openDatabase(db, &message))
        return fail(message);
    try {
        // Connection-only settings for the load; the file keeps the program's WAL mode.
        db.exec(QStringLiteral("PRAGMA journal_mode=MEMORY")).finish();
        // Fast but not crash-safe while loading; a crash leaves no marker, so the folder is
        // rebuilt. A negative cache_size is in KiB, so −262144 is 256 MiB.
        db.exec(QStringLiteral("PRAGMA synchronous=OFF")).finish();
        db.exec(QStringLiteral("PRAGMA cache_size=-262144")).finish();
        db.exec(QStringLiteral("PRAGMA temp_store=MEMORY")).finish();
        // Any DbError from any stage lands in the catch below and becomes the error text.
        Generator(db, scale, out).run();
        // Put back after the load so the file is left in WAL mode.
        db.exec(QStringLiteral("PRAGMA journal_mode=WAL")).finish();
    } catch (const DbError& e) {
        return fail(e.text());
    }
    db.close();
    // The time covers the folder setup and the whole load, in seconds.
    out.seconds = timer.elapsed() / 1000.0;
    return true;
}

QString benchDataRoot()
{
    const QString env = qEnvironmentVariable("SHOP_BENCH_DATA");
    // SHOP_BENCH_DATA overrides the build's root when set and non-empty.
    return env.isEmpty() ? QStringLiteral(SHOP_BENCH_DATA_DIR) : env;
}

QString cachedShop(const SeedScale& scale, QString* error, const QString& root, bool* generated,
                   SeedStats* stats)
{
    if (generated)
        *generated = false;
    if (!QDir().mkpath(root)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(root);
        return {};
    }
    const QString name = folderName(scale);
    const QString home = QDir(root).absoluteFilePath(name);
    // Two benchmark programs started together must not build the same folder twice.
    QLockFile guard(home + QStringLiteral(".lock"));
    // A stale time of 0 means the lock file never counts as stale, so a second program waits for
    // as long as the first builds; QLockFile unlocks when guard leaves scope on return.
    guard.setStaleLockTime(0);
    if (!guard.lock()) {
        if (error)
            *error = QStringLiteral("cannot lock %1").arg(home);
        return {};
    }
    const QString marker = home + QStringLiteral("/complete");
    QFile done(marker);
    // Reused only when the marker holds exactly this scale's describe() text and the database file
    // exists.
    if (done.open(QIODevice::ReadOnly) && QString::fromUtf8(done.readAll()) == scale.describe()
        && QFileInfo::exists(home + QStringLiteral("/shd.db")))
        return home;
    done.close();
    // Anything else at that path, including a build that stopped before writing its marker, is
    // removed and built again.
    QDir(home).removeRecursively();
    if (!seedShop(home, scale, error, stats))
        return {};
    // The marker is written only after a successful build, which is what makes an interrupted
    // build count as absent.
    if (!done.open(QIODevice::WriteOnly | QIODevice::Truncate) || done.write(scale.describe().toUtf8()) < 0) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(marker);
        return {};
    }
    done.close();
    if (generated)
        *generated = true;
    return home;
}

bool cloneShop(const QString& fromHome, const QString& toHome, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    DataFolder from(fromHome);
    DataFolder to(toHome);
    // Refuses a target that already holds a database or settings file.
    if (QFileInfo::exists(to.databasePath()) || QFileInfo::exists(to.settingsPath()))
        return fail(QStringLiteral("%1 already holds a shop").arg(toHome));
    // A leftover -wal file means the source is open or was not checkpointed, and copying the main
    // file alone would miss what is still in the log.
    if (QFileInfo::exists(from.databasePath() + QStringLiteral("-wal")))
        return fail(QStringLiteral("%1 is open or was not closed cleanly").arg(fromHome));
    // Creating the image folder creates toHome along with it.
    if (!QDir().mkpath(to.imageDir()))
        return fail(QStringLiteral("cannot create %1").arg(toHome));
    // Only the database file is copied.
    if (!QFile::copy(from.databasePath(), to.databasePath()))
        return fail(QStringLiteral("cannot copy %1").arg(from.databasePath()));
    // An empty marker file is written and then handed to registerIfMarked, whose failure is
    // returned as the error.
    QFile marker(to.markerPath());
    if (!marker.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(to.markerPath()));
    marker.close();
    QString message;
    if (!to.registerIfMarked(&message))
        return fail(message);
    return true;
}
