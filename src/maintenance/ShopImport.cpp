#include "maintenance/ShopImport.h"

#include "common/Decimal.h"
#include "common/Messages.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Schema.h"
#include "datastore/StockJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <optional>

#include <sqlite3.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ShopImport", text);
}

QString shown(const QString& path)
{
    return Messages::shortened(QDir::toNativeSeparators(path));
}

// What a new server database holds before anyone works on it: the built-in category, the
// print settings, the company texts and the first account, one row each. More than that is
// someone's shop.
const QHash<QString, int>& newDatabaseRows()
{
    static const QHash<QString, int> rows{{QStringLiteral("spfl"), 1}, {QStringLiteral("spfl2"), 1},
                                          {QStringLiteral("geshi"), 1}, {QStringLiteral("a"), 1},
                                          {QStringLiteral("yonghu"), 1}};
    return rows;
}

// The shop's own names are plain letters; the debt table's columns are Chinese.
QString ident(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What each table holds, shown beside its name in the comparison and in refusals.
QString tableMeaning(const QString& table)
{
    static const QHash<QString, const char*> meanings{
        {QStringLiteral("pinming"), QT_TRANSLATE_NOOP("ShopImport", "商品")},
        {QStringLiteral("spfl"), QT_TRANSLATE_NOOP("ShopImport", "一级分类")},
        {QStringLiteral("spfl2"), QT_TRANSLATE_NOOP("ShopImport", "二级分类")},
        {QStringLiteral("songhuodan"), QT_TRANSLATE_NOOP("ShopImport", "销售明细")},
        {QStringLiteral("songhuodantmp"), QT_TRANSLATE_NOOP("ShopImport", "开单中的单据")},
        {QStringLiteral("songhuodantmp1"), QT_TRANSLATE_NOOP("ShopImport", "分析用临时表")},
        {QStringLiteral("xianjin"), QT_TRANSLATE_NOOP("ShopImport", "收款记录")},
        {QStringLiteral("qiankuan"), QT_TRANSLATE_NOOP("ShopImport", "客户欠款")},
        {QStringLiteral("kehu"), QT_TRANSLATE_NOOP("ShopImport", "客户")},
        {QStringLiteral("gonghuodanwei"), QT_TRANSLATE_NOOP("ShopImport", "供货单位")},
        {QStringLiteral("jinhuo"), QT_TRANSLATE_NOOP("ShopImport", "进货明细")},
        {QStringLiteral("bianhao"), QT_TRANSLATE_NOOP("ShopImport", "已用单号")},
        {QStringLiteral("yonghu"), QT_TRANSLATE_NOOP("ShopImport", "登录用户")},
        {QStringLiteral("yuangong"), QT_TRANSLATE_NOOP("ShopImport", "员工")},
        {QStringLiteral("fahuoren"), QT_TRANSLATE_NOOP("ShopImport", "发货人")},
        {QStringLiteral("danwei"), QT_TRANSLATE_NOOP("ShopImport", "计量单位")},
        {QStringLiteral("guanjian"), QT_TRANSLATE_NOOP("ShopImport", "商品关键字")},
        {QStringLiteral("guanjian2"), QT_TRANSLATE_NOOP("ShopImport", "客户关键字")},
        {QStringLiteral("geshi"), QT_TRANSLATE_NOOP("ShopImport", "打印设置")},
        {QStringLiteral("a"), QT_TRANSLATE_NOOP("ShopImport", "公司说明")},
        {QStringLiteral("dianhua"), QT_TRANSLATE_NOOP("ShopImport", "电话簿")},
        {QStringLiteral("chaxun"), QT_TRANSLATE_NOOP("ShopImport", "备用表")},
        {QStringLiteral("shouhuoren"), QT_TRANSLATE_NOOP("ShopImport", "收货人")},
        {QStringLiteral("b"), QT_TRANSLATE_NOOP("ShopImport", "备用表")},
        {QStringLiteral("c"), QT_TRANSLATE_NOOP("ShopImport", "备用表")},
        {QStringLiteral("d"), QT_TRANSLATE_NOOP("ShopImport", "备用表")},
        {QStringLiteral("e"), QT_TRANSLATE_NOOP("ShopImport", "备用表")},
        {QStringLiteral("caozuojilu"), QT_TRANSLATE_NOOP("ShopImport", "操作记录")},
        {QStringLiteral("rijie"), QT_TRANSLATE_NOOP("ShopImport", "交班日结")},
        {QStringLiteral("shop_meta"), QT_TRANSLATE_NOOP("ShopImport", "数据库版本")},
        {QStringLiteral("kucunmingxi"), QT_TRANSLATE_NOOP("ShopImport", "库存明细")},
        {QStringLiteral("kucuntiaozheng"), QT_TRANSLATE_NOOP("ShopImport", "库存调整")},
        {QStringLiteral("pandian"), QT_TRANSLATE_NOOP("ShopImport", "盘点")},
        {QStringLiteral("pandianfanwei"), QT_TRANSLATE_NOOP("ShopImport", "盘点商品")},
        {QStringLiteral("pandianmingxi"), QT_TRANSLATE_NOOP("ShopImport", "盘点明细")},
        {QStringLiteral("danhaoxulie"), QT_TRANSLATE_NOOP("ShopImport", "单号序列")},
        {QStringLiteral("fukuan"), QT_TRANSLATE_NOOP("ShopImport", "供货商付款")},
        {QStringLiteral("baozhuang"), QT_TRANSLATE_NOOP("ShopImport", "包装单位")},
    };
    const char* meaning = meanings.value(table.toLower());
    return meaning ? tr(meaning) : QString();
}

// Tables added after the first version (stock movements, counts, adjustments, supplier
// money, packs): copied when the file has them. Rows keep their ids, so a pack's spid
// still names its product.
const QStringList& laterTables()
{
    static const QStringList tables{QStringLiteral("kucunmingxi"), QStringLiteral("kucuntiaozheng"),
                                    QStringLiteral("pandian"),     QStringLiteral("pandianfanwei"),
                                    QStringLiteral("pandianmingxi"), QStringLiteral("danhaoxulie"),
                                    QStringLiteral("fukuan"), QStringLiteral("baozhuang")};
    return tables;
}

struct Failure
{
    QString text;
};

struct Cancelled
{
};

[[noreturn]] void failed(const QSqlQuery& q, const QString& what)
{
    throw Failure{what + QLatin1Char('\n') + q.lastError().text()};
}

// SQLite removes a WAL database's two side files when its last connection closes, but not
// when that connection could only read: an import only reads, and one killed half-way leaves
// them beside the file for good. A connection that may write, closed without writing, has
// SQLite remove them, unless another program still uses the file. A log with something in it
// is the shop's last work and stays for the shop to play back.
void tidySideFiles(const QString& file)
{
    const QFileInfo wal(file + QStringLiteral("-wal"));
    if ((wal.exists() && wal.size() > 0) || (!wal.exists() && !QFileInfo::exists(file + QStringLiteral("-shm"))))
        return;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(h, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(h);
}

// The embedded file, opened read-only for the length of the import.
class SourceConnection
{
public:
    explicit SourceConnection(const QString& file)
        : m_name(QStringLiteral("import-") + QUuid::createUuid().toString(QUuid::WithoutBraces)), m_file(file)
    {
        tidySideFiles(m_file);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~SourceConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        tidySideFiles(m_file);
    }
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    QSqlDatabase handle() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_file;
    bool m_open = false;
    QString m_error;
};

struct Column
{
    QString name;
    bool numeric = false;
};

struct TablePlan
{
    QString name;
    QList<Column> columns;
    qint64 rows = 0;
    bool hasId = false;
    // The amount columns' sums as read from the embedded file.
    QList<Decimal> sums;
};

QSqlQuery sourceQuery(const SourceConnection& src, const QString& sql)
{
    QSqlQuery q(src.handle());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        failed(q, tr("无法读取单机版数据文件。"));
    return q;
}

// The schema version of the embedded file, or why it cannot be imported.
QString checkSource(const SourceConnection& src, const QString& file)
{
    const QStringList tables = src.handle().tables();
    if (!tables.contains(QStringLiteral("shop_meta"), Qt::CaseInsensitive))
        return tr("%1 不是本程序的数据库文件。").arg(shown(file));
    for (const QString& t : Schema::coreTables()) {
        if (!tables.contains(t, Qt::CaseInsensitive))
            return tr("%1 不是本程序的数据库文件（缺少表 %2）。").arg(shown(file), t);
    }
    QSqlQuery q = sourceQuery(src, QStringLiteral("SELECT v FROM shop_meta WHERE k = 'schema_version'"));
    const int version = q.next() ? q.value(0).toInt() : 0;
    if (version > Schema::latestVersion())
        return tr("%1 由更新版本的程序建立，请使用新版本程序导入。").arg(shown(file));
    if (version < Schema::latestVersion())
        return tr("%1 由旧版本的程序建立。请先在原来的电脑上用本程序打开它一次（程序会把它升级），然后再导入。")
            .arg(shown(file));
    return {};
}

// A value of an amount column as the server takes it, with the number it stands for; nothing
// when the file holds no number there (a word typed into a quantity, a number out of
// range). Carried as written: the program's forgiving reading would turn "abc" into 0 and
// "1,200" into 1 on the server without a word.
std::optional<QVariant> serverNumber(const QVariant& v, Decimal* read)
{
    *read = Decimal();
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        static const qint64 largest = Decimal::max().toInt64();
        const qint64 n = v.toLongLong();
        if (n > largest || n < -largest)
            return std::nullopt;
        *read = Decimal::fromInt(n);
        return QString::number(n);
    }
    case QMetaType::Double: {
        // Decimal's range ends a little past 9.2e12.
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9e12)
            return std::nullopt;
        *read = Decimal::fromDouble(d);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        break;
    }
    const QString text = (v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString()).trimmed();
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    const std::optional<Decimal> number = Decimal::parse(text);
    if (!number)
        return std::nullopt;
    *read = *number;
    return text;
}

QVariant serverText(const QVariant& v)
{
    if (v.isNull() || v.typeId() == QMetaType::QString)
        return v;
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

Decimal parsedSum(const QVariant& v)
{
    return v.isNull() ? Decimal() : Decimal::parse(v.toString()).value_or(Decimal::max());
}

} // namespace

QString ShopImport::Result::comparisonText() const
{
    // A terminal gives a Chinese character two columns.
    const auto columns = [](const QString& text) {
        qsizetype n = 0;
        for (const QChar c : text)
            n += c.unicode() >= 0x1100 ? 2 : 1;
        return n;
    };
    const auto padded = [&](const QString& text, qsizetype width) {
        return text + QString(std::max<qsizetype>(0, width - columns(text)), QLatin1Char(' '));
    };
    const auto nameOf = [](const Line& l) { return l.table + QLatin1Char(' ') + l.meaning; };
    qsizetype nameWidth = 0, labelWidth = 0;
    for (const Line& l : compared) {
        nameWidth = std::max(nameWidth, columns(nameOf(l)));
        labelWidth = std::max(labelWidth, columns(l.label));
    }
    QString out;
    for (const Line& l : compared) {
        out += QStringLiteral("%1  %2  %3  %4  %5\n")
                   .arg(padded(nameOf(l), nameWidth), padded(l.label, labelWidth))
                   .arg(l.source, 16)
                   .arg(l.target, 16)
                   .arg(l.equal ? tr("一致") : tr("不一致"));
    }
    return out;
}

ShopImport::ShopImport(QString dataFolder) : m_home(std::move(dataFolder)) {}

ShopImport::Result ShopImport::run(const QString& sqliteFile, const Progress& progress) const
{
    QElapsedTimer clock;
    clock.start();
    Result result;
    const auto refuse = [&](const QString& why) {
        result.ok = false;
        result.message = why;
        result.milliseconds = clock.elapsed();
        return result;
    };

    const DataFolder folder(m_home);
    ConnectionSettings settings;
    QString message;
    if (!QFileInfo::exists(folder.settingsPath()))
        return refuse(tr("数据文件夹 %1 中没有数据源设置 shd.ini。\n请先在 shd.ini 中写上服务器上新建的空数据库"
                         "（driver=QPSQL、host、database、user、password），然后再导入。")
                          .arg(shown(m_home)));
    if (!folder.readSettings(&settings, &message))
        return refuse(message);
    if (settings.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) != 0)
        return refuse(tr("数据源设置 %1 指向的不是服务器数据库。\n请先把其中的 driver 改为 QPSQL，"
                         "并写上新建的空数据库的 host、database、user 和 password，然后再导入。")
                          .arg(shown(folder.settingsPath())));
    if (!QFileInfo(sqliteFile).isFile())
        return refuse(tr("找不到单机版数据文件：%1").arg(shown(sqliteFile)));

    SourceConnection src(sqliteFile);
    if (!src.isOpen())
        return refuse(tr("无法打开单机版数据文件：%1\n%2").arg(shown(sqliteFile), src.error()));
    Database db;
    QString error;
    if (!db.open(settings, &error))
        return refuse(tr("无法连接服务器数据库 %1：%2").arg(settings.database, error));
    const QString untouched = tr("导入没有完成，服务器数据库 %1 没有改动。").arg(settings.database);

    try {
        if (const QString why = checkSource(src, sqliteFile); !why.isEmpty())
            return refuse(why);

        // What the server holds decides whether it may be filled.
        const int version = Schema::storedVersion(db);
        if (version < 0)
            return refuse(tr("服务器数据库 %1 中有别的程序的表，不能导入到这里。请使用一个新建的空数据库。")
                              .arg(settings.database));
        if (version > Schema::latestVersion())
            return refuse(tr("服务器数据库 %1 由更新版本的程序建立，请使用新版本程序导入。").arg(settings.database));

        WriteTransaction tx(db);
        if (version >= 1) {
            const QStringList present = db.handle().tables();
            QStringList owned = Schema::coreTables();
            owned << QStringLiteral("caozuojilu") << QStringLiteral("rijie") << laterTables();
            for (const QString& t : owned) {
                if (!present.contains(t, Qt::CaseInsensitive))
                    continue;
                const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ident(t))).toLongLong();
                if (n > newDatabaseRows().value(t.toLower(), 0))
                    return refuse(tr("服务器数据库 %1 中已经有商店的数据（表 %2 有 %3 行），导入会覆盖它们，所以没有导入。\n"
                                     "请为导入新建一个空数据库。")
                                      .arg(settings.database, t)
                                      .arg(n));
            }
        }
        // The schema exactly as a new database gets it, in this same transaction: a
        // failure leaves no half-made database behind.
        Schema::upgradeWithin(db);
        // The first account and settings of the new database give way to the shop's own.
        for (auto it = newDatabaseRows().cbegin(); it != newDatabaseRows().cend(); ++it)
            db.exec(QStringLiteral("DELETE FROM %1").arg(it.key())).finish();
        db.exec(QStringLiteral("DELETE FROM shop_meta")).finish();

        // The tables to copy: the program's own, in a fixed order. The embedded file's
        // running counts (bianhao_count, stock_total) stay behind: a server counts itself.
        const QStringList targetTables = db.handle().tables();
        QStringList order = Schema::coreTables();
        order << QStringLiteral("caozuojilu") << QStringLiteral("rijie");
        const QStringList sourceTables = src.handle().tables();
        for (const QString& t : laterTables()) {
            if (sourceTables.contains(t, Qt::CaseInsensitive))
                order << t;
        }
        order << QStringLiteral("shop_meta");
        QList<TablePlan> plans;
        qint64 total = 0;
        for (const QString& t : order) {
            if (!targetTables.contains(t, Qt::CaseInsensitive))
                throw Failure{tr("服务器数据库中没有表 %1。").arg(t)};
            TablePlan plan;
            plan.name = t;
            const QSqlRecord target = db.handle().record(t.toLower());
            QSqlQuery info = sourceQuery(src, QStringLiteral("PRAGMA table_info(%1)").arg(ident(t)));
            while (info.next()) {
                const QString name = info.value(1).toString();
                if (target.indexOf(name.toLower()) < 0 && target.indexOf(name) < 0)
                    throw Failure{tr("服务器数据库的表 %1 中没有栏 %2。").arg(t, name)};
                const bool numeric = info.value(2).toString().compare(QLatin1String("NUMERIC"), Qt::CaseInsensitive) == 0;
                plan.columns.append({name, numeric});
                plan.hasId = plan.hasId || name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
                if (numeric)
                    plan.sums.append(Decimal());
            }
            QSqlQuery count = sourceQuery(src, QStringLiteral("SELECT COUNT(*) FROM %1").arg(ident(t)));
            plan.rows = count.next() ? count.value(0).toLongLong() : 0;
            total += plan.rows;
            plans.append(plan);
        }

        // The debt table comes over as it is; rebuilt on the way from each money row it
        // would be counted twice.
        db.exec(QStringLiteral("ALTER TABLE xianjin DISABLE TRIGGER tr_xianjin_qiankuan")).finish();
        // A million sales lines load faster into bare tables, their lookup indexes built once
        // afterwards (same transaction, same definitions) than kept up row by row.
        QStringList indexes;
        {
            QSqlQuery q(db.handle());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT i.indexname, i.indexdef FROM pg_indexes i WHERE i.schemaname = current_schema() "
                                       "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conname = i.indexname)")))
                failed(q, tr("无法读取服务器数据库的索引。"));
            QStringList names;
            while (q.next()) {
                names << q.value(0).toString();
                indexes << q.value(1).toString();
            }
            for (const QString& name : std::as_const(names))
                db.exec(QStringLiteral("DROP INDEX %1").arg(ident(name))).finish();
        }
        db.exec(QStringLiteral("SET LOCAL maintenance_work_mem = '256MB'")).finish();
        qint64 done = 0;
        if (progress && !progress(QString(), 0, total))
            throw Cancelled{};
        for (TablePlan& plan : plans) {
            if (progress && !progress(plan.name, done, total))
                throw Cancelled{};
            QStringList names;
            for (const Column& c : plan.columns)
                names << ident(c.name);
            const int width = int(plan.columns.size());
            // Many rows per statement: one round trip to the server for each batch.
            const int batch = std::max(1, std::min(500, 30000 / std::max(1, width)));
            const QString oneRow = QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(QLatin1Char(','))
                + QLatin1Char(')');
            const auto insertFor = [&](int rows) {
                QSqlQuery q(db.handle());
                const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                        .arg(ident(plan.name), names.join(QLatin1Char(',')),
                                             QStringList(rows, oneRow).join(QLatin1Char(',')));
                if (!q.prepare(sql))
                    failed(q, tr("无法写入服务器数据库的表 %1。").arg(plan.name));
                return q;
            };
            QSqlQuery full = insertFor(batch);
            QSqlQuery read = sourceQuery(src, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1")
                                                  .arg(names.join(QLatin1Char(',')), ident(plan.name)));
            QVariantList pending;
            pending.reserve(batch * width);
            int pendingRows = 0;
            const auto flush = [&] {
                if (pendingRows == 0)
                    return;
                QSqlQuery partial;
                QSqlQuery& q = pendingRows == batch ? full : (partial = insertFor(pendingRows));
                for (const QVariant& v : std::as_const(pending))
                    q.addBindValue(v);
                if (!q.exec())
                    failed(q, tr("无法写入服务器数据库的表 %1。").arg(plan.name));
                done += pendingRows;
                pending.clear();
                pendingRows = 0;
                if (progress && !progress(plan.name, done, total))
                    throw Cancelled{};
            };
            while (read.next()) {
                int sum = 0;
                for (int i = 0; i < width; ++i) {
                    const QVariant v = read.value(i);
                    if (plan.columns[i].numeric) {
                        Decimal number;
                        const std::optional<QVariant> value = serverNumber(v, &number);
                        if (!value)
                            throw Failure{tr("表 %1（%2）中 %3 的一行，栏 %4 是“%5”，不是本程序能保存的数字。\n"
                                             "请在单机版中改正后再导入。")
                                              .arg(plan.name, tableMeaning(plan.name),
                                                   plan.columns[0].name + QStringLiteral(" = ")
                                                       + Messages::shortened(serverText(read.value(0)).toString()),
                                                   plan.columns[i].name, Messages::shortened(serverText(v).toString()))};
                        plan.sums[sum] += number;
                        ++sum;
                        pending.append(*value);
                    } else {
                        const QVariant text = serverText(v);
                        // libpq cuts a text at a NUL without a word: refused, never shortened.
                        if (text.typeId() == QMetaType::QString
                            && (!Messages::isValidText(text.toString()) || text.toString().contains(QChar(0))))
                            throw Failure{tr("表 %1 的栏 %2 中有无法保存的文字：%3")
                                              .arg(plan.name, plan.columns[i].name,
                                                   Messages::shortened(text.toString()))};
                        pending.append(text);
                    }
                }
                if (++pendingRows == batch)
                    flush();
            }
            if (read.lastError().isValid())
                failed(read, tr("无法读取单机版数据文件的表 %1。").arg(plan.name));
            flush();
            // Later inserts number on from the highest id brought over.
            if (plan.hasId) {
                db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                       "COALESCE((SELECT MAX(id) FROM %1), 0) + 1, false)")
                            .arg(plan.name.toLower()))
                    .finish();
            }
        }
        db.exec(QStringLiteral("ALTER TABLE xianjin ENABLE TRIGGER tr_xianjin_qiankuan")).finish();
        for (const QString& definition : std::as_const(indexes))
            db.exec(definition).finish();
        // A file from before movements were kept starts its products' books as an upgrade would.
        if (!order.contains(QStringLiteral("kucunmingxi")))
            StockJournal::recordOpenings(db);

        // Both sides counted and summed before anything is kept.
        bool allEqual = true;
        for (const TablePlan& plan : std::as_const(plans)) {
            QStringList sums;
            for (const Column& c : plan.columns) {
                if (c.numeric)
                    sums << QStringLiteral("CAST(SUM(ROUND(%1, %2)) AS TEXT)").arg(ident(c.name)).arg(Decimal::Decimals);
            }
            QSqlQuery q(db.handle());
            q.setForwardOnly(true);
            const QString sql = QStringLiteral("SELECT COUNT(*)%1 FROM %2")
                                    .arg(sums.isEmpty() ? QString() : QLatin1Char(',') + sums.join(QLatin1Char(',')),
                                         ident(plan.name));
            if (!q.exec(sql) || !q.next())
                failed(q, tr("无法核对服务器数据库的表 %1。").arg(plan.name));
            const qint64 rows = q.value(0).toLongLong();
            result.compared.append(
                {plan.name, {}, QString::number(plan.rows), QString::number(rows), rows == plan.rows, tr("行数")});
            int at = 0;
            for (const Column& c : plan.columns) {
                if (!c.numeric)
                    continue;
                const Decimal there = parsedSum(q.value(1 + at));
                const Decimal here = plan.sums[at];
                result.compared.append(
                    {plan.name, c.name, here.toString(), there.toString(), here == there, c.name + tr(" 合计")});
                ++at;
            }
        }
        // What the tills show first: the next document number and the stock value, as the
        // embedded file kept them in running counts and as the server works them out.
        QSqlQuery issued = sourceQuery(src, QStringLiteral("SELECT n FROM bianhao_count"));
        if (issued.next()) {
            const qint64 here = issued.value(0).toLongLong() + 1;
            const qint64 there = db.scalar(QStringLiteral("SELECT n FROM bianhao_count")).toLongLong() + 1;
            result.compared.append({QStringLiteral("bianhao"), QStringLiteral("next"), QString::number(here),
                                    QString::number(there), here == there, tr("下一个单号")});
        }
        QSqlQuery stock = sourceQuery(src, QStringLiteral("SELECT cents FROM stock_total WHERE odd = 0"));
        if (stock.next()) {
            const Decimal here = Decimal::fromRaw(stock.value(0).toLongLong() * (Decimal::Scale / 100));
            const Decimal there =
                parsedSum(db.scalar(QStringLiteral("SELECT CAST(SUM(ROUND(jine, 2)) AS TEXT) FROM pinming")));
            result.compared.append({QStringLiteral("pinming"), QStringLiteral("stock"), here.toString(), there.toString(),
                                    here == there, tr("库存金额")});
        }
        for (Line& l : result.compared) {
            l.meaning = tableMeaning(l.table);
            allEqual = allEqual && l.equal;
        }
        result.rows = done;
        if (!allEqual) {
            result.milliseconds = clock.elapsed();
            result.message = untouched + QLatin1Char('\n') + tr("复制后两边的行数或金额合计不一致（见下表），已全部撤销。");
            return result;
        }
        // Every till on the server reads the whole shop again.
        tx.changed(ShopChange::Everything);
        tx.commit();
        // Rows copied in bulk leave the planner without statistics until autovacuum gets to
        // them; meanwhile a product looked up by name walks the whole primary key.
        // Only the shop's own tables: the whole database would have the server warn about
        // every system table its owner may not analyse.
        QStringList copied;
        for (const TablePlan& plan : std::as_const(plans))
            copied << ident(plan.name);
        try {
            db.exec(QStringLiteral("ANALYZE %1").arg(copied.join(QStringLiteral(", ")))).finish();
        } catch (const DbError&) {
            // The copy stands; autovacuum gathers them later.
        }
    } catch (const Cancelled&) {
        return refuse(tr("导入已取消，服务器数据库 %1 没有改动。").arg(settings.database));
    } catch (const Failure& f) {
        return refuse(untouched + QLatin1Char('\n') + f.text);
    } catch (const DbError& e) {
        return refuse(untouched + QLatin1Char('\n') + e.text());
    }
    result.ok = true;
    result.milliseconds = clock.elapsed();
    result.message = tr("单机版数据已导入服务器数据库 %1：%2 个表，共 %3 行，用时 %4 秒。\n两边的行数和金额合计一致。")
                         .arg(settings.database)
                         .arg(result.compared.isEmpty() ? 0 : int(std::count_if(result.compared.cbegin(), result.compared.cend(),
                                                                                 [](const Line& l) { return l.column.isEmpty(); })))
                         .arg(result.rows)
                         .arg(QString::number(result.milliseconds / 1000.0, 'f', 1));
    return result;
}
