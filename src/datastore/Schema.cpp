#include "datastore/Schema.h"

#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "common/PasswordHasher.h"

#include <QSqlQuery>

namespace Schema {
namespace {

const char* const kMetaTable = "shop_meta";

// A table's own row id, numbered by the database.
QString idColumn(const Database& db)
{
    return db.isSqlite() ? QStringLiteral("id INTEGER PRIMARY KEY") : QStringLiteral("id BIGSERIAL PRIMARY KEY");
}

// Column lists: N = NUMERIC (quantities, prices, amounts), everything else TEXT.
struct Table
{
    const char* name;
    const char* columns;
};

// The three document tables share their columns in one order: rows are copied between them.
#define DOC_COLUMNS                                                                                \
    "kehu TEXT, bianma TEXT, pinming TEXT, danwei TEXT, shuliang NUMERIC, danjia NUMERIC, "        \
    "jine NUMERIC, beizhu TEXT, bianhao TEXT, shijian TEXT, fahuoren TEXT, beiyong1 NUMERIC, "     \
    "beiyong2 TEXT, beiyong3 TEXT, beiyong4 TEXT, beiyong5 TEXT, dingdan TEXT"

#define PARTY_COLUMNS                                                                              \
    "quanming TEXT, dianhua TEXT, lianxiren TEXT, dizhi TEXT, yinhang TEXT, zhanghao TEXT, "       \
    "shuoming TEXT"

const Table kTables[] = {
    {"pinming", "bianma TEXT, pinming TEXT, danwei TEXT, shuliang NUMERIC, jinhuojia NUMERIC, "
                "jine NUMERIC, xiaoshoujia NUMERIC, by1 TEXT, by2 TEXT, by3 TEXT, by4 TEXT, "
                "by5 NUMERIC, shangxian NUMERIC, xiaxian NUMERIC"},
    {"spfl", "shouhao TEXT, shangpinfenlei TEXT"},
    {"spfl2", "yijihao TEXT, erjifenlei TEXT"},
    {"songhuodan", DOC_COLUMNS},
    {"songhuodantmp", DOC_COLUMNS},
    {"songhuodantmp1", DOC_COLUMNS},
    {"xianjin", "bianhao TEXT, kehu TEXT, zhaiyao TEXT, yingshou NUMERIC, yishou NUMERIC, "
                "qiankuan NUMERIC, shoukuanren TEXT, shijian TEXT, yuangong TEXT, y1 NUMERIC, "
                "y2 NUMERIC"},
    {"kehu", "kehu TEXT, " PARTY_COLUMNS},
    {"gonghuodanwei", "jianming TEXT, " PARTY_COLUMNS},
    {"jinhuo", "bianma TEXT, pinming TEXT, danwei TEXT, shuliang NUMERIC, danjia NUMERIC, "
               "jine NUMERIC, beizhu TEXT, shijian TEXT, jingshouren TEXT, b TEXT"},
    {"bianhao", "bianhao TEXT"},
    {"yonghu", "name TEXT, mima TEXT, yuangong TEXT, beiyong TEXT"},
    {"yuangong", "yuangong1 TEXT"},
    {"fahuoren", "fahuoren TEXT"},
    {"danwei", "danwei TEXT"},
    {"guanjian", "guanjian TEXT"},
    {"guanjian2", "guanjian2 TEXT"},
    {"geshi", "geshi TEXT, leixing TEXT, kehu TEXT, kucun1 TEXT"},
    {"A", "A1 TEXT, A2 TEXT, A3 TEXT"},
    {"dianhua", "xingming TEXT, danwei TEXT, dianhua TEXT, shouji TEXT, QQ TEXT, E_Mail TEXT, "
                "dizhi TEXT, beizhu TEXT"},
    {"chaxun", "neirong TEXT"},
    {"shouhuoren", "shouhuoren TEXT"},
    {"B", "neirong TEXT"},
    {"C", "neirong TEXT"},
    {"D", "neirong TEXT"},
    {"E", "neirong TEXT"},
};

// Every column a screen looks rows up by.
const char* const kIndexes[] = {
    "CREATE INDEX ix_pinming_pinming ON pinming(pinming)",
    "CREATE INDEX ix_pinming_bianma ON pinming(bianma)",
    "CREATE INDEX ix_songhuodan_bianhao ON songhuodan(bianhao)",
    "CREATE INDEX ix_songhuodan_shijian ON songhuodan(shijian)",
    "CREATE INDEX ix_songhuodan_kehu ON songhuodan(kehu)",
    "CREATE INDEX ix_songhuodan_bianma ON songhuodan(bianma)",
    "CREATE INDEX ix_songhuodan_pinming ON songhuodan(pinming)",
    "CREATE INDEX ix_songhuodan_fahuoren ON songhuodan(fahuoren)",
    "CREATE INDEX ix_xianjin_kehu ON xianjin(kehu)",
    "CREATE INDEX ix_xianjin_bianhao ON xianjin(bianhao)",
    "CREATE INDEX ix_xianjin_shijian ON xianjin(shijian)",
    "CREATE INDEX ix_xianjin_shoukuanren ON xianjin(shoukuanren)",
    "CREATE INDEX ix_jinhuo_b ON jinhuo(b)",
    "CREATE INDEX ix_jinhuo_pinming ON jinhuo(pinming)",
    "CREATE INDEX ix_jinhuo_shijian ON jinhuo(shijian)",
    "CREATE INDEX ix_jinhuo_beizhu ON jinhuo(beizhu)",
    // Two documents never share a number.
    "CREATE UNIQUE INDEX ux_bianhao_bianhao ON bianhao(bianhao)",
    "CREATE INDEX ix_kehu_kehu ON kehu(kehu)",
    "CREATE INDEX ix_gonghuodanwei_jianming ON gonghuodanwei(jianming)",
    "CREATE INDEX ix_yonghu_name ON yonghu(name)",
    "CREATE INDEX ix_spfl_shouhao ON spfl(shouhao)",
    "CREATE INDEX ix_spfl2_yijihao ON spfl2(yijihao)",
    "CREATE INDEX ix_danwei_danwei ON danwei(danwei)",
    "CREATE INDEX ix_fahuoren_fahuoren ON fahuoren(fahuoren)",
};

void createBaseTables(const Database& db)
{
    const QString id = idColumn(db);
    for (const Table& t : kTables) {
        db.exec(QStringLiteral("CREATE TABLE %1 (%2, %3)")
                    .arg(QLatin1String(t.name), id, QLatin1String(t.columns)))
            .finish();
    }
    // Rebuilt from xianjin by a plain insert-select, so no id column here.
    db.exec(QStringLiteral("CREATE TABLE qiankuan (\"客户\" TEXT, \"应收款\" NUMERIC, "
                           "\"已收款\" NUMERIC, \"欠款\" NUMERIC)"))
        .finish();
    for (const char* ix : kIndexes)
        db.exec(QLatin1String(ix)).finish();
}

// The desk and the back-office windows share songhuodantmp while both are open; each row
// names its owner. Rows written without one are the desk's, the table's first role.
void addScratchOwner(const Database& db)
{
    db.exec(QStringLiteral("ALTER TABLE songhuodantmp ADD COLUMN yongtu TEXT DEFAULT 'xiaoshou'")).finish();
    // The three document tables keep one column list.
    db.exec(QStringLiteral("ALTER TABLE songhuodan ADD COLUMN yongtu TEXT")).finish();
    db.exec(QStringLiteral("ALTER TABLE songhuodantmp1 ADD COLUMN yongtu TEXT")).finish();
}

// Document numbers without a scan. The purchase series is the largest jinhuo.b as a
// number: an index on that value answers MAX at once (SQLite; PostgreSQL keeps the plain
// MAX, since its cast refuses a non-numeric b). The sales series counts the issued
// numbers: a counter row kept by triggers in the inserting transaction, filled from the
// numbers already issued.
void addNumberCounters(const Database& db)
{
    if (!db.isSqlite())
        return;
    db.exec(QStringLiteral("CREATE INDEX ix_jinhuo_b_number ON jinhuo(CAST(b AS INTEGER))")).finish();
    db.exec(QStringLiteral("CREATE TABLE bianhao_count (n INTEGER NOT NULL)")).finish();
    db.exec(QStringLiteral("INSERT INTO bianhao_count(n) SELECT COUNT(*) FROM bianhao")).finish();
    db.exec(QStringLiteral("CREATE TRIGGER tr_bianhao_count_insert AFTER INSERT ON bianhao "
                           "BEGIN UPDATE bianhao_count SET n = n + 1; END"))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER tr_bianhao_count_delete AFTER DELETE ON bianhao "
                           "BEGIN UPDATE bianhao_count SET n = n - 1; END"))
        .finish();
}

// The remark list reads only the lines that carry a remark, a few in a hundred.
void addRemarkIndex(const Database& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_songhuodan_beizhu ON songhuodan(beizhu) WHERE beizhu > ''")).finish();
}

// A stock value counted in whole cents, and an "odd" count of rows that are not (a text,
// a fraction of a cent); kept by triggers in each transaction that changes pinming.
const char* const kStockCents = "COALESCE(CAST(round(%1.jine * 100) AS INTEGER), 0)";
const char* const kStockOdd = "(CASE WHEN typeof(%1.jine) NOT IN ('integer', 'real', 'null') "
                              "OR abs(%1.jine * 100 - round(%1.jine * 100)) > 1e-6 THEN 1 ELSE 0 END)";

// The whole-store stock total without reading the catalogue. The supplier listing reads
// a supplier's products and each one's latest purchase price from index entries alone:
// by supplier with the product, and by product in date order with the price and remark.
void addStockTotal(const Database& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_jinhuo_pinming_shijian ON jinhuo(pinming, shijian, id, beizhu, danjia)"))
        .finish();
    db.exec(QStringLiteral("DROP INDEX ix_jinhuo_pinming")).finish();
    db.exec(QStringLiteral("CREATE INDEX ix_jinhuo_beizhu_pinming ON jinhuo(beizhu, pinming)")).finish();
    db.exec(QStringLiteral("DROP INDEX ix_jinhuo_beizhu")).finish();
    if (!db.isSqlite())
        return;
    const auto cents = [](const char* row) { return QString::fromLatin1(kStockCents).arg(QLatin1String(row)); };
    const auto odd = [](const char* row) { return QString::fromLatin1(kStockOdd).arg(QLatin1String(row)); };
    db.exec(QStringLiteral("CREATE TABLE stock_total (cents INTEGER NOT NULL, odd INTEGER NOT NULL)")).finish();
    db.exec(QStringLiteral("INSERT INTO stock_total(cents, odd) SELECT COALESCE(SUM(%1), 0), COALESCE(SUM(%2), 0) "
                           "FROM pinming")
                .arg(cents("pinming"), odd("pinming")))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER tr_stock_total_insert AFTER INSERT ON pinming BEGIN "
                           "UPDATE stock_total SET cents = cents + %1, odd = odd + %2; END")
                .arg(cents("NEW"), odd("NEW")))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER tr_stock_total_delete AFTER DELETE ON pinming BEGIN "
                           "UPDATE stock_total SET cents = cents - %1, odd = odd - %2; END")
                .arg(cents("OLD"), odd("OLD")))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER tr_stock_total_update AFTER UPDATE OF jine ON pinming BEGIN "
                           "UPDATE stock_total SET cents = cents - %1 + %2, odd = odd - %3 + %4; END")
                .arg(cents("OLD"), cents("NEW"), odd("OLD"), odd("NEW")))
        .finish();
}

// The record of corrections: rows go in with the action they record and can neither be
// changed nor removed afterwards, not even by a clearing of the database.
void addAuditLog(const Database& db)
{
    const QString id = idColumn(db);
    db.exec(QStringLiteral("CREATE TABLE caozuojilu (%1, shijian TEXT, caozuoyuan TEXT, dongzuo TEXT, "
                           "bianhao TEXT, neirong TEXT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE INDEX ix_caozuojilu_shijian ON caozuojilu(shijian)")).finish();
    if (db.isSqlite()) {
        for (const QString& event : {QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
            db.exec(QStringLiteral("CREATE TRIGGER caozuojilu_no_%1 BEFORE %2 ON caozuojilu "
                                   "BEGIN SELECT RAISE(ABORT, 'caozuojilu is append-only'); END")
                        .arg(event.toLower(), event))
                .finish();
        }
        return;
    }
    db.exec(QStringLiteral("CREATE FUNCTION caozuojilu_refuse() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'caozuojilu is append-only'; END $$ LANGUAGE plpgsql"))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER caozuojilu_no_change BEFORE UPDATE OR DELETE ON caozuojilu "
                           "FOR EACH ROW EXECUTE FUNCTION caozuojilu_refuse()"))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER caozuojilu_no_truncate BEFORE TRUNCATE ON caozuojilu "
                           "FOR EACH STATEMENT EXECUTE FUNCTION caozuojilu_refuse()"))
        .finish();
}

// Performance statistics and the return's checks look documents up by staff member and
// by customer and product.
void addReturnIndexes(const Database& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_xianjin_yuangong ON xianjin(yuangong)")).finish();
    db.exec(QStringLiteral("CREATE INDEX ix_songhuodan_kehu_bianma ON songhuodan(kehu, bianma)")).finish();
}

// The shop's address and telephone print under its name on every slip, beside the name in
// A; the document-number prefix is a print setting. An older shop gets them empty.
void addHeadingTexts(const Database& db)
{
    db.exec(QStringLiteral("ALTER TABLE A ADD COLUMN dizhi TEXT DEFAULT ''")).finish();
    db.exec(QStringLiteral("ALTER TABLE A ADD COLUMN dianhua TEXT DEFAULT ''")).finish();
    db.exec(QStringLiteral("ALTER TABLE geshi ADD COLUMN qianzhui TEXT DEFAULT ''")).finish();
}

// qiankuan follows xianjin inside the transaction of every write to it, so the debtor
// list reads a current table instead of rebuilding it from every money movement.
void keepDebtsCurrent(const Database& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_qiankuan_kehu ON qiankuan(\"客户\")")).finish();
    const QString add = QStringLiteral(
        "INSERT INTO qiankuan(\"客户\", \"应收款\", \"已收款\", \"欠款\") SELECT NEW.kehu, 0, 0, 0 "
        "WHERE NOT EXISTS (SELECT 1 FROM qiankuan WHERE \"客户\" %1 NEW.kehu); "
        "UPDATE qiankuan SET \"应收款\" = ROUND(\"应收款\" + COALESCE(NEW.yingshou, 0), 3), "
        "\"已收款\" = ROUND(\"已收款\" + COALESCE(NEW.yishou, 0), 3), "
        "\"欠款\" = ROUND(\"欠款\" + COALESCE(NEW.yingshou, 0) - COALESCE(NEW.yishou, 0), 3) "
        "WHERE \"客户\" %1 NEW.kehu;");
    const QString remove = QStringLiteral(
        "UPDATE qiankuan SET \"应收款\" = ROUND(\"应收款\" - COALESCE(OLD.yingshou, 0), 3), "
        "\"已收款\" = ROUND(\"已收款\" - COALESCE(OLD.yishou, 0), 3), "
        "\"欠款\" = ROUND(\"欠款\" - COALESCE(OLD.yingshou, 0) + COALESCE(OLD.yishou, 0), 3) "
        "WHERE \"客户\" %1 OLD.kehu;");
    if (db.isSqlite()) {
        const QString is = QStringLiteral("IS");
        db.exec(QStringLiteral("CREATE TRIGGER tr_xianjin_insert AFTER INSERT ON xianjin BEGIN %1 END")
                    .arg(add.arg(is)))
            .finish();
        db.exec(QStringLiteral("CREATE TRIGGER tr_xianjin_delete AFTER DELETE ON xianjin BEGIN %1 END")
                    .arg(remove.arg(is)))
            .finish();
        db.exec(QStringLiteral("CREATE TRIGGER tr_xianjin_update AFTER UPDATE OF kehu, yingshou, yishou ON xianjin "
                               "BEGIN %1 %2 END")
                    .arg(remove.arg(is), add.arg(is)))
            .finish();
    } else {
        const QString is = QStringLiteral("IS NOT DISTINCT FROM");
        db.exec(QStringLiteral("CREATE FUNCTION qiankuan_follows() RETURNS trigger AS $$ BEGIN "
                               "IF TG_OP <> 'INSERT' THEN %1 END IF; "
                               "IF TG_OP <> 'DELETE' THEN %2 END IF; "
                               "RETURN NULL; END $$ LANGUAGE plpgsql")
                    .arg(remove.arg(is), add.arg(is)))
            .finish();
        db.exec(QStringLiteral("CREATE TRIGGER tr_xianjin_qiankuan AFTER INSERT OR DELETE OR UPDATE OF kehu, yingshou, "
                               "yishou ON xianjin FOR EACH ROW EXECUTE FUNCTION qiankuan_follows()"))
            .finish();
    }
    // The debts as the money rows stand: this step's own statement, so that the step stays
    // what it was whatever the debtor list later becomes.
    if (!db.isSqlite())
        db.exec(QStringLiteral("LOCK TABLE qiankuan IN EXCLUSIVE MODE")).finish();
    db.exec(QStringLiteral("DELETE FROM qiankuan")).finish();
    db.exec(QStringLiteral("INSERT INTO qiankuan(\"客户\", \"应收款\", \"已收款\", \"欠款\") "
                           "SELECT kehu, ROUND(SUM(COALESCE(yingshou, 0)), 3), ROUND(SUM(COALESCE(yishou, 0)), 3), "
                           "ROUND(SUM(COALESCE(yingshou, 0)) - SUM(COALESCE(yishou, 0)), 3) FROM xianjin GROUP BY kehu"))
        .finish();
}

// The sales queries by month and year add up their amounts from the index alone.
void indexSalesAmountsByDate(const Database& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_songhuodan_shijian_jine ON songhuodan(shijian, jine)")).finish();
}

// The "速查" lists look keywords up by their text before adding one.
void addKeywordIndexes(const Database& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_guanjian_guanjian ON guanjian(guanjian)")).finish();
    db.exec(QStringLiteral("CREATE INDEX ix_guanjian2_guanjian2 ON guanjian2(guanjian2)")).finish();
}

// Later indexes serve every query these two served: (shijian, jine) the dates, (kehu,
// bianma) the customers. Dropping them saves space and a write on every sales line.
void dropSupersededSalesIndexes(const Database& db)
{
    db.exec(QStringLiteral("DROP INDEX IF EXISTS ix_songhuodan_shijian")).finish();
    db.exec(QStringLiteral("DROP INDEX IF EXISTS ix_songhuodan_kehu")).finish();
}

// SQLite's INSERT OR REPLACE removes the row it replaces without firing a DELETE trigger;
// an insert may never take the id of a row the log already holds.
void refuseReplacedAuditRows(const Database& db)
{
    if (!db.isSqlite())
        return; // a server has no REPLACE; ON CONFLICT DO UPDATE meets the UPDATE trigger
    db.exec(QStringLiteral("CREATE TRIGGER caozuojilu_no_replace BEFORE INSERT ON caozuojilu "
                           "WHEN EXISTS (SELECT 1 FROM caozuojilu WHERE id = NEW.id) "
                           "BEGIN SELECT RAISE(ABORT, 'caozuojilu is append-only'); END"))
        .finish();
}

// The unit lists step through the units in order instead of reading every product.
void indexProductUnits(const Database& db)
{
    db.exec(QStringLiteral("CREATE INDEX ix_pinming_danwei ON pinming(danwei)")).finish();
}

// Products carry the barcode printed on their packs; a scanned code finds one product at most.
void addProductBarcodes(const Database& db)
{
    db.exec(QStringLiteral("ALTER TABLE pinming ADD COLUMN tiaoma TEXT")).finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_pinming_tiaoma ON pinming(tiaoma) "
                           "WHERE tiaoma IS NOT NULL AND tiaoma <> ''"))
        .finish();
}

// Rows that may be added and never changed nor removed afterwards.
void refuseChanges(const Database& db, const QString& table)
{
    if (db.isSqlite()) {
        for (const QString& event : {QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
            db.exec(QStringLiteral("CREATE TRIGGER %1_no_%2 BEFORE %3 ON %1 "
                                   "BEGIN SELECT RAISE(ABORT, '%1 is append-only'); END")
                        .arg(table, event.toLower(), event))
                .finish();
        }
        return;
    }
    db.exec(QStringLiteral("CREATE FUNCTION %1_refuse() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION '%1 is append-only'; END $$ LANGUAGE plpgsql")
                .arg(table))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER %1_no_change BEFORE UPDATE OR DELETE ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION %1_refuse()")
                .arg(table))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER %1_no_truncate BEFORE TRUNCATE ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION %1_refuse()")
                .arg(table))
        .finish();
}

// How each money movement was paid: beside the amount, its parts that were not cash (rows
// from before have none and count as cash). And the closes of the till count at a shift's
// end, kept as they were made; each money row names the operator's close (banciid) and the
// whole shop's close (rijieid) that counted it. Marks, not id ranges: SQLite gives a
// deleted last row's id to the next one.
void addPaymentWays(const Database& db)
{
    for (const char* column : {"weixin", "zhifubao", "yinhangka"})
        db.exec(QStringLiteral("ALTER TABLE xianjin ADD COLUMN %1 NUMERIC DEFAULT 0").arg(QLatin1String(column)))
            .finish();
    for (const char* column : {"banciid", "rijieid"})
        db.exec(QStringLiteral("ALTER TABLE xianjin ADD COLUMN %1 BIGINT").arg(QLatin1String(column))).finish();
    const QString id = idColumn(db);
    db.exec(QStringLiteral("CREATE TABLE rijie (%1, riqi TEXT, caozuoyuan TEXT, jiezhangren TEXT, shijian TEXT, "
                           "xs_xianjin NUMERIC, xs_weixin NUMERIC, xs_zhifubao NUMERIC, xs_yinhangka NUMERIC, "
                           "hk_xianjin NUMERIC, hk_weixin NUMERIC, hk_zhifubao NUMERIC, hk_yinhangka NUMERIC, "
                           "tk_xianjin NUMERIC, tk_weixin NUMERIC, tk_zhifubao NUMERIC, tk_yinhangka NUMERIC, "
                           "beiyongjin NUMERIC, yingyou NUMERIC, shidian NUMERIC, chae NUMERIC, "
                           "danshu INTEGER, zuofei INTEGER, tuihuo INTEGER)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE INDEX ix_rijie_riqi ON rijie(riqi, caozuoyuan)")).finish();
    refuseChanges(db, QStringLiteral("rijie"));
}

// A sale keeps the change handed back from the money given (NULL where none was counted, as
// on every sale from before) and the time of day it was made, so its ticket prints again
// as it first did.
void addSaleChangeAndTime(const Database& db)
{
    db.exec(QStringLiteral("ALTER TABLE xianjin ADD COLUMN zhaoling NUMERIC")).finish();
    db.exec(QStringLiteral("ALTER TABLE xianjin ADD COLUMN shike TEXT")).finish();
}

// Every change of a product's stock is kept as a movement of that product (by its row, so a
// renamed or recoded product keeps its history), with the balance carried on from its
// previous movement: the last balance meeting the stock shows the figure never drifted.
// What a shop held before movements were kept is one opening row per product.
// Counts (pandian) name the products they cover; a product is in one open count at most.
// Stock adjustments (kucuntiaozheng) are documents of their own. Counts and adjustments
// draw numbers from series of their own (danhaoxulie).
void addStockMovements(const Database& db)
{
    const QString id = idColumn(db);
    db.exec(QStringLiteral("CREATE TABLE kucunmingxi (%1, spid BIGINT, bianma TEXT, pinming TEXT, danwei TEXT, "
                           "leixing TEXT, bianhao TEXT, shijian TEXT, ruku NUMERIC, chuku NUMERIC, jiecun NUMERIC, "
                           "chengben NUMERIC, jine NUMERIC, caozuoyuan TEXT, beizhu TEXT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE INDEX ix_kucunmingxi_spid ON kucunmingxi(spid, id)")).finish();
    db.exec(QStringLiteral("CREATE INDEX ix_kucunmingxi_bianhao ON kucunmingxi(bianhao)")).finish();
    StockJournal::recordOpenings(db);

    db.exec(QStringLiteral("CREATE TABLE danhaoxulie (%1, mingcheng TEXT NOT NULL, n BIGINT NOT NULL)").arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_danhaoxulie_mingcheng ON danhaoxulie(mingcheng)")).finish();

    db.exec(QStringLiteral("CREATE TABLE kucuntiaozheng (%1, bianhao TEXT, spid BIGINT, bianma TEXT, pinming TEXT, "
                           "danwei TEXT, shuliang NUMERIC, chengben NUMERIC, jine NUMERIC, yuanyin TEXT, beizhu TEXT, "
                           "caozuoyuan TEXT, shijian TEXT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE INDEX ix_kucuntiaozheng_bianhao ON kucuntiaozheng(bianhao)")).finish();

    // zhuangtai: 进行中, 已过账, 已放弃. weipan: what the posting did with products nobody
    // counted. pany / pank: the value of the gains and of the losses posted.
    db.exec(QStringLiteral("CREATE TABLE pandian (%1, bianhao TEXT NOT NULL, fanwei TEXT, mangpan INTEGER, "
                           "zhuangtai TEXT, kaishiren TEXT, kaishishijian TEXT, jieshuren TEXT, jieshushijian TEXT, "
                           "weipan TEXT, pany NUMERIC, pank NUMERIC, beizhu TEXT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_pandian_bianhao ON pandian(bianhao)")).finish();
    // The products a count covers. kai is 1 while the count is open: the unique index lets
    // a product be in one open count only, whichever till starts the second. The book and
    // counted figures, the difference and its value are filled when the count is posted.
    db.exec(QStringLiteral("CREATE TABLE pandianfanwei (%1, pdid BIGINT NOT NULL, spid BIGINT NOT NULL, kai INTEGER, "
                           "bianma TEXT, pinming TEXT, danwei TEXT, zhangmian NUMERIC, shipan NUMERIC, "
                           "chayi NUMERIC, chengben NUMERIC, chayijine NUMERIC)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_pandianfanwei_pdid_spid ON pandianfanwei(pdid, spid)")).finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_pandianfanwei_open ON pandianfanwei(spid) WHERE kai = 1")).finish();
    // What each counter counted of a product, with the book figure at the moment of the
    // last entry: sales and purchases after it are not part of the difference.
    db.exec(QStringLiteral("CREATE TABLE pandianmingxi (%1, pdid BIGINT NOT NULL, spid BIGINT NOT NULL, "
                           "caozuoyuan TEXT NOT NULL, shuliang NUMERIC, zhangmian NUMERIC, shijian TEXT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_pandianmingxi_line ON pandianmingxi(pdid, spid, caozuoyuan)"))
        .finish();
}

// What the shop owes its suppliers, as money rows beside the purchases (fukuan), kept as
// xianjin keeps the customers' side: yingfu is what a row adds to the debt (a purchase;
// negative for goods sent back or a purchase voided), yifu what it paid (negative: money the
// supplier paid back), split into the ways it went. The debt to a supplier is the sum of
// yingfu less the sum of yifu; below zero it is credit (an advance). Purchases from before
// have no row: they were paid. Rows are never changed nor removed, except the close marks.
void refuseSupplierMoneyDeletes(const Database& db)
{
    db.exec(QStringLiteral("CREATE TRIGGER fukuan_no_delete BEFORE DELETE ON fukuan "
                           "BEGIN SELECT RAISE(ABORT, 'fukuan is append-only'); END"))
        .finish();
}

void addSupplierMoney(const Database& db)
{
    const QString id = idColumn(db);
    db.exec(QStringLiteral("CREATE TABLE fukuan (%1, bianhao TEXT, gonghuo TEXT, zhaiyao TEXT, yingfu NUMERIC, "
                           "yifu NUMERIC, xianjin NUMERIC, weixin NUMERIC, zhifubao NUMERIC, yinhangka NUMERIC, "
                           "jingshouren TEXT, riqi TEXT, shijian TEXT, beizhu TEXT, banciid BIGINT, rijieid BIGINT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE INDEX ix_fukuan_gonghuo ON fukuan(gonghuo, id)")).finish();
    db.exec(QStringLiteral("CREATE INDEX ix_fukuan_bianhao ON fukuan(bianhao)")).finish();
    db.exec(QStringLiteral("CREATE INDEX ix_fukuan_riqi ON fukuan(riqi)")).finish();
    const QString kept = QStringLiteral("bianhao, gonghuo, zhaiyao, yingfu, yifu, xianjin, weixin, zhifubao, "
                                        "yinhangka, jingshouren, riqi, shijian, beizhu");
    if (db.isSqlite()) {
        db.exec(QStringLiteral("CREATE TRIGGER fukuan_no_update BEFORE UPDATE OF %1 ON fukuan "
                               "BEGIN SELECT RAISE(ABORT, 'fukuan is append-only'); END")
                    .arg(kept))
            .finish();
        refuseSupplierMoneyDeletes(db);
        return;
    }
    QStringList changed;
    for (const QString& column : kept.split(QStringLiteral(", ")))
        changed << QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(column);
    db.exec(QStringLiteral("CREATE FUNCTION fukuan_refuse() RETURNS trigger AS $$ BEGIN "
                           "IF TG_OP = 'DELETE' OR %1 THEN RAISE EXCEPTION 'fukuan is append-only'; END IF; "
                           "RETURN NEW; END $$ LANGUAGE plpgsql")
                .arg(changed.join(QStringLiteral(" OR "))))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER fukuan_no_change BEFORE UPDATE OR DELETE ON fukuan "
                           "FOR EACH ROW EXECUTE FUNCTION fukuan_refuse()"))
        .finish();
}

// Cash paid to suppliers out of the drawer leaves it, so a close keeps what went to them,
// per way of paying. Closes from before have these empty: nothing was counted then.
void addSupplierPaymentsToCloses(const Database& db)
{
    for (const char* column : {"fk_xianjin", "fk_weixin", "fk_zhifubao", "fk_yinhangka"})
        db.exec(QStringLiteral("ALTER TABLE rijie ADD COLUMN %1 NUMERIC").arg(QLatin1String(column))).finish();
}

// A product may be bought and sold in packs (a box of 200, a roll of 100 metres) besides
// its base unit, in which stock, cost and value stay. A pack has its own barcode and may
// have its own prices (NULL: the base price times the factor). Every document line keeps
// the unit it was entered in (danwei) with that unit's factor at the time, so a pack
// resized later never changes an old document; lines from before are in base units.
void addPackUnits(const Database& db)
{
    const QString id = idColumn(db);
    db.exec(QStringLiteral("CREATE TABLE baozhuang (%1, spid BIGINT NOT NULL, mingcheng TEXT NOT NULL, "
                           "huansuan NUMERIC NOT NULL, tiaoma TEXT, xiaoshoujia NUMERIC, pifajia NUMERIC, "
                           "xuhao INTEGER)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_baozhuang_spid ON baozhuang(spid, mingcheng)")).finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_baozhuang_tiaoma ON baozhuang(tiaoma) "
                           "WHERE tiaoma IS NOT NULL AND tiaoma <> ''"))
        .finish();
    for (const char* table : {"songhuodan", "songhuodantmp", "songhuodantmp1", "jinhuo"})
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN huansuan NUMERIC NOT NULL DEFAULT 1")
                    .arg(QLatin1String(table)))
            .finish();
}

// A server counts the issued numbers as the embedded file does (addNumberCounters): the
// next number is read under the numbers' lock by every sale, and counting every row of
// bianhao there took longer than the rest of the sale's turn. Statement triggers: the
// import's many-row inserts move the count once per statement.
void countNumbersOnServer(const Database& db)
{
    if (db.isSqlite())
        return;
    db.exec(QStringLiteral("CREATE TABLE bianhao_count (n BIGINT NOT NULL)")).finish();
    db.exec(QStringLiteral("LOCK TABLE bianhao IN EXCLUSIVE MODE")).finish();
    db.exec(QStringLiteral("INSERT INTO bianhao_count(n) SELECT COUNT(*) FROM bianhao")).finish();
    db.exec(QStringLiteral("CREATE FUNCTION bianhao_counts() RETURNS trigger AS $$ BEGIN "
                           "IF TG_OP = 'INSERT' THEN UPDATE bianhao_count SET n = n + (SELECT COUNT(*) FROM added); "
                           "ELSE UPDATE bianhao_count SET n = n - (SELECT COUNT(*) FROM removed); END IF; "
                           "RETURN NULL; END $$ LANGUAGE plpgsql"))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER tr_bianhao_count_insert AFTER INSERT ON bianhao REFERENCING NEW TABLE AS added "
                           "FOR EACH STATEMENT EXECUTE FUNCTION bianhao_counts()"))
        .finish();
    db.exec(QStringLiteral("CREATE TRIGGER tr_bianhao_count_delete AFTER DELETE ON bianhao REFERENCING OLD TABLE AS removed "
                           "FOR EACH STATEMENT EXECUTE FUNCTION bianhao_counts()"))
        .finish();
}

// A till that lost the server sells on and sends its sales when the server is back. Each
// sale carries an identity made on the till, unique here, so one sent twice (a connection
// cut after the commit) is stored once; numbers given offline are unique here too. Each till
// has a row: its number (which its offline numbers carry) and how many sales it still holds.
void addOfflineSales(const Database& db)
{
    const QString id = idColumn(db);
    db.exec(QStringLiteral("CREATE TABLE danjubiaoshi (%1, biaoshi TEXT NOT NULL, bianhao TEXT NOT NULL, "
                           "zhongduan TEXT, lixian INTEGER NOT NULL DEFAULT 0, shijian TEXT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_danjubiaoshi_biaoshi ON danjubiaoshi(biaoshi)")).finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_danjubiaoshi_bianhao ON danjubiaoshi(bianhao)")).finish();
    db.exec(QStringLiteral("CREATE TABLE zhongduan (%1, jiqi TEXT NOT NULL, mingcheng TEXT, "
                           "weishangchuan INTEGER NOT NULL DEFAULT 0, shibai INTEGER NOT NULL DEFAULT 0, "
                           "gengxin TEXT)")
                .arg(id))
        .finish();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ux_zhongduan_jiqi ON zhongduan(jiqi)")).finish();
}

int readVersion(const Database& db)
{
    return db.scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"),
                     {QStringLiteral("schema_version")})
        .toInt();
}

void writeVersion(const Database& db, int version)
{
    db.exec(QStringLiteral("UPDATE shop_meta SET v = ? WHERE k = ?"),
            {QString::number(version), QStringLiteral("schema_version")})
        .finish();
}

} // namespace

const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> steps = {
        {1, createBaseTables},
        {2, addScratchOwner},
        {3, addHeadingTexts},
        {4, addNumberCounters},
        {5, addRemarkIndex},
        {6, addStockTotal},
        {7, keepDebtsCurrent},
        {8, indexSalesAmountsByDate},
        {9, addAuditLog},
        {10, addReturnIndexes},
        {12, addKeywordIndexes},
        {13, dropSupersededSalesIndexes},
        {14, refuseReplacedAuditRows},
        {15, indexProductUnits},
        {16, addProductBarcodes},
        {17, addPaymentWays},
        {18, addSaleChangeAndTime},
        {19, addStockMovements},
        {20, addSupplierMoney},
        {21, addSupplierPaymentsToCloses},
        {22, addPackUnits},
        {23, countNumbersOnServer},
        {24, addOfflineSales},
    };
    return steps;
}

int latestVersion(const std::vector<Migration>& steps)
{
    return steps.empty() ? 0 : steps.back().version;
}

QStringList coreTables()
{
    QStringList out;
    for (const Table& t : kTables)
        out << QString::fromLatin1(t.name);
    out << QStringLiteral("qiankuan");
    return out;
}

int storedVersion(const Database& db)
{
    const QStringList tables = db.handle().tables();
    if (tables.isEmpty())
        return 0;
    if (!tables.contains(QLatin1String(kMetaTable), Qt::CaseInsensitive))
        return -1;
    return readVersion(db);
}

Check check(const Database& db, QString* detail, const std::vector<Migration>& steps)
{
    int version = 0;
    try {
        version = storedVersion(db);
    } catch (const DbError& e) {
        if (detail)
            *detail = e.text();
        return Check::Damaged;
    }
    if (version < 0)
        return Check::NotOurs;
    if (version > latestVersion(steps))
        return Check::Newer;
    if (version >= 1) {
        const QStringList tables = db.handle().tables();
        for (const QString& t : coreTables()) {
            if (!tables.contains(t, Qt::CaseInsensitive)) {
                if (detail)
                    *detail = t;
                return Check::NotOurs;
            }
        }
    }
    return Check::Ok;
}

void upgrade(const Database& db, const std::vector<Migration>& steps)
{
    WriteTransaction tx(db);
    upgradeWithin(db, steps);
    tx.commit();
    db.clearStatementCache();
}

void upgradeWithin(const Database& db, const std::vector<Migration>& steps)
{
    if (!db.tableExists(QLatin1String(kMetaTable))) {
        db.exec(QStringLiteral("CREATE TABLE shop_meta (k TEXT PRIMARY KEY, v TEXT)")).finish();
        db.exec(QStringLiteral("INSERT INTO shop_meta(k, v) VALUES (?, ?)"),
                {QStringLiteral("schema_version"), QStringLiteral("0")})
            .finish();
    }
    const int from = readVersion(db);
    for (const Migration& step : steps) {
        if (step.version <= from)
            continue;
        step.apply(db);
        writeVersion(db, step.version);
    }
}

void clearSupplierMoney(const Database& db)
{
    if (!db.isSqlite())
        throw DbError(QStringLiteral("fukuan is emptied on an embedded database only"));
    if (!db.tableExists(QStringLiteral("fukuan")))
        return;
    // Dropped and made again in the caller's transaction: no other writer ever sees the
    // table without its guard.
    db.exec(QStringLiteral("DROP TRIGGER fukuan_no_delete")).finish();
    db.exec(QStringLiteral("DELETE FROM fukuan")).finish();
    refuseSupplierMoneyDeletes(db);
}

void seed(const Database& db, const InitialAccount& account)
{
    WriteTransaction tx(db);
    db.exec(QStringLiteral("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES (?, ?)"),
            {QStringLiteral("10"), QStringLiteral("10、默认分类")})
        .finish();
    db.exec(QStringLiteral("INSERT INTO spfl2(yijihao, erjifenlei) VALUES (?, ?)"),
            {QStringLiteral("10"), QStringLiteral("01、默认分类")})
        .finish();
    db.exec(QStringLiteral("INSERT INTO geshi(geshi, leixing, kehu, kucun1) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("2"), QStringLiteral("销 售 单"), QString(), QStringLiteral("1")})
        .finish();
    // The name stays empty until the owner types it on the notes screen.
    db.exec(QStringLiteral("INSERT INTO A(A1, A2, A3) VALUES ('', '', '')")).finish();
    const QString name = account.name.trimmed();
    const QString mima = QStringLiteral("88") + PasswordHasher::hash(account.password.trimmed());
    db.exec(QStringLiteral("INSERT INTO yonghu(name, mima, yuangong, beiyong) VALUES (?, ?, ?, ?)"),
            {name, mima, name + mima, QStringLiteral("z")})
        .finish();
    // Lets the login hint tell whether the first account still has its initial password
    // without hashing at start-up.
    db.exec(QStringLiteral("INSERT INTO shop_meta(k, v) VALUES (?, ?)"),
            {QStringLiteral("initial_mima"), mima})
        .finish();
    tx.commit();
}

} // namespace Schema
