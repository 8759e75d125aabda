#include "datastore/LocalCopy.h"

#include "datastore/FileChecks.h"
#include "datastore/Schema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

namespace {

using Kinds = ShopChange::Kinds;

// What the desk reads, by the kind of change that touches it. Documents, money, numbers,
// stock movements, the audit log and the offline journal are never among them: those in
// the copy are the till's own sales made offline.
struct Copied
{
    const char* table;
    Kinds kinds;
};
const Copied kCopied[] = {
    {"pinming", Kinds(ShopChange::Products) | ShopChange::Stock},
    {"baozhuang", Kinds(ShopChange::Products) | ShopChange::Stock},
    {"spfl", ShopChange::Categories},
    {"spfl2", ShopChange::Categories},
    {"guanjian", ShopChange::Keywords},
    {"guanjian2", ShopChange::Keywords},
    // A sale that adds a unit tells it as a keyword.
    {"danwei", ShopChange::Keywords},
    {"kehu", ShopChange::Customers},
    {"yuangong", ShopChange::Staff},
    {"fahuoren", ShopChange::Staff},
    {"yonghu", ShopChange::Staff},
    {"A", ShopChange::Settings},
    {"geshi", ShopChange::Settings},
};

// The login reads whether the first account still has its initial password.
const char* const kCopiedKeys[] = {"initial_mima"};
const Kinds kKeyKinds = Kinds(ShopChange::Staff) | ShopChange::Settings;

const QString kCopiedAt = QStringLiteral("copied_at");

// IN lists stay well below SQLite's limit of bound values.
constexpr int kInChunk = 500;
// Values bound per INSERT of many rows.
constexpr int kValuesPerInsert = 900;

[[noreturn]] void stopped()
{
    throw DbError(QObject::tr("本地副本的更新被中止。"));
}

// The columns both sides have, in the copy's spelling; numbers are read as the server's
// exact text, which the copy stores as the embedded shop does.
struct Columns
{
    QStringList names;
    QStringList reads;
};

Columns columnsOf(const Database& server, const Database& local, const QString& table)
{
    // Read through the connection's own statements, so a server gone away says so.
    const QSqlRecord there = server.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).record();
    Columns c;
    QSqlQuery info = local.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (info.next()) {
        const QString name = info.value(1).toString();
        bool onServer = false;
        for (int i = 0; i < there.count() && !onServer; ++i)
            onServer = there.fieldName(i).compare(name, Qt::CaseInsensitive) == 0;
        if (!onServer)
            continue;
        c.names << name;
        const bool numeric = info.value(2).toString().compare(QLatin1String("NUMERIC"), Qt::CaseInsensitive) == 0;
        c.reads << (numeric ? QStringLiteral("CAST(%1 AS TEXT)").arg(name) : name);
    }
    if (c.names.isEmpty())
        throw DbError(QObject::tr("本地副本中没有表 %1。").arg(table));
    return c;
}

// Rows into one table of the copy, many to a statement, the statement prepared once.
class Inserter
{
public:
    Inserter(const Database& local, const QString& table, const QStringList& columns,
             const std::atomic<bool>* stop)
        : m_local(local), m_width(int(columns.size())), m_batch(std::max(1, kValuesPerInsert / m_width)),
          m_stop(stop)
    {
        const QString row = QLatin1Char('(') + Database::valueMarks(m_width) + QLatin1Char(')');
        const QString head = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')));
        m_many = head + QStringList(m_batch, row).join(QLatin1Char(','));
        m_one = head + row;
        m_pending.reserve(m_batch * m_width);
    }

    void add(const QSqlQuery& read)
    {
        for (int i = 0; i < m_width; ++i)
            m_pending << read.value(i);
        if (++m_rows == m_batch) {
            if (m_stop && m_stop->load())
                stopped();
            m_local.exec(m_many, m_pending).finish();
            m_pending.clear();
            m_rows = 0;
        }
    }

    void finish()
    {
        for (int r = 0; r < m_rows; ++r)
            m_local.exec(m_one, m_pending.mid(r * m_width, m_width)).finish();
        m_pending.clear();
        m_rows = 0;
    }

private:
    const Database& m_local;
    const int m_width;
    const int m_batch;
    const std::atomic<bool>* m_stop;
    QString m_many;
    QString m_one;
    QVariantList m_pending;
    int m_rows = 0;
};

// Runs `sql` (holding one %1 for the values' marks) for each slice of `list`.
void inChunks(const QVariantList& list, const std::function<void(const QString&, const QVariantList&)>& run,
              const QString& sql)
{
    for (qsizetype from = 0; from < list.size(); from += kInChunk) {
        const QVariantList part = list.mid(from, kInChunk);
        run(sql.arg(Database::valueMarks(part.size())), part);
    }
}

QVariantList column(const Database& db, const QString& sql, const QVariantList& list)
{
    QVariantList out;
    inChunks(
        list,
        [&](const QString& s, const QVariantList& part) {
            QSqlQuery q = db.exec(s, part);
            while (q.next())
                out << q.value(0);
        },
        sql);
    return out;
}

// Rows of one table as the server has them, read before the copy is written: the copy is
// never held while the server is waited for.
struct Fetched
{
    QString table;
    QStringList columns;
    QSqlQuery rows;
};

// From a server all rows arrive within the statement, under the connection's watch: one
// that stops answering half-way is cut off, never waited for row by row.
Fetched fetch(const Database& server, const Database& local, const QString& table, const QString& where = {},
              const QVariantList& params = {})
{
    const Columns c = columnsOf(server, local, table);
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3").arg(c.reads.join(QLatin1Char(',')), table, where);
    return {table, c.names, server.isSqlite() ? server.exec(sql, params) : server.browse(sql, params)};
}

// Everything a refresh writes, gathered from the server first.
struct Plan
{
    // Emptied, then filled whole: each as the server had it when read; what changes there
    // meanwhile comes with a notice of its own.
    QStringList whole;
    // Products of those codes and ids leave the copy with their packs, and come back as
    // the server has them.
    QVariantList codes;
    QVariantList productIds;
    // Barcodes the server has given to those products: whatever other row holds one in
    // the copy has lost it there (its own change comes by itself).
    QVariantList productBarcodes;
    QVariantList packBarcodes;
    std::vector<Fetched> rows;
    QList<std::pair<QString, std::optional<QString>>> keys;
    bool stamp = false;
};

void planProducts(const Database& server, const Database& local, const QStringList& codes, Plan& plan)
{
    for (const QString& code : codes)
        plan.codes << code;
    plan.productIds = column(server, QStringLiteral("SELECT id FROM pinming WHERE bianma IN (%1)"), plan.codes);
    if (plan.productIds.isEmpty())
        return;
    plan.productBarcodes = column(
        server, QStringLiteral("SELECT tiaoma FROM pinming WHERE id IN (%1) AND tiaoma <> ''"), plan.productIds);
    plan.packBarcodes = column(
        server, QStringLiteral("SELECT tiaoma FROM baozhuang WHERE spid IN (%1) AND tiaoma <> ''"), plan.productIds);
    for (const auto& [table, key] : {std::pair{"pinming", "id"}, std::pair{"baozhuang", "spid"}}) {
        inChunks(
            plan.productIds,
            [&](const QString& where, const QVariantList& part) {
                plan.rows.push_back(fetch(server, local, QLatin1String(table), where, part));
            },
            QStringLiteral(" WHERE %1 IN (%2)").arg(QLatin1String(key), QStringLiteral("%1")));
    }
}

void planKeys(const Database& server, Plan& plan)
{
    for (const char* name : kCopiedKeys) {
        const QString key = QString::fromLatin1(name);
        const QVariant v = server.scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"), {key});
        plan.keys.append({key, v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt});
    }
}

Plan planAll(const Database& server, const Database& local)
{
    Plan plan;
    for (const Copied& c : kCopied) {
        plan.whole << QString::fromLatin1(c.table);
        plan.rows.push_back(fetch(server, local, plan.whole.last()));
    }
    planKeys(server, plan);
    plan.stamp = true;
    return plan;
}

void setKey(const Database& local, const QString& key, const std::optional<QString>& value)
{
    local.exec(QStringLiteral("DELETE FROM shop_meta WHERE k = ?"), {key}).finish();
    if (value)
        local.exec(QStringLiteral("INSERT INTO shop_meta(k, v) VALUES (?, ?)"), {key, *value}).finish();
}

// One transaction of the copy: it is never half old, half new.
void apply(const Database& local, Plan& plan, const std::atomic<bool>* stop)
{
    if (stop && stop->load())
        stopped();
    WriteTransaction tx(local);
    for (const QString& table : std::as_const(plan.whole))
        local.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table)).finish();
    if (!plan.codes.isEmpty()) {
        QVariantList gone =
            column(local, QStringLiteral("SELECT id FROM pinming WHERE bianma IN (%1)"), plan.codes) + plan.productIds;
        const auto run = [&](const QString& sql, const QVariantList& part) { local.exec(sql, part).finish(); };
        inChunks(gone, run, QStringLiteral("DELETE FROM baozhuang WHERE spid IN (%1)"));
        inChunks(gone, run, QStringLiteral("DELETE FROM pinming WHERE id IN (%1)"));
        inChunks(plan.productBarcodes, run, QStringLiteral("UPDATE pinming SET tiaoma = NULL WHERE tiaoma IN (%1)"));
        inChunks(plan.packBarcodes, run, QStringLiteral("UPDATE baozhuang SET tiaoma = NULL WHERE tiaoma IN (%1)"));
    }
    for (Fetched& f : plan.rows) {
        Inserter insert(local, f.table, f.columns, stop);
        while (f.rows.next())
            insert.add(f.rows);
        insert.finish();
    }
    for (const auto& [key, value] : std::as_const(plan.keys))
        setKey(local, key, value);
    if (plan.stamp)
        setKey(local, kCopiedAt, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    tx.commit();
}

void refreshAllStoppable(const Database& server, const Database& local, const std::atomic<bool>* stop)
{
    Plan plan = planAll(server, local);
    apply(local, plan, stop);
}

void refreshStoppable(const Database& server, const Database& local, const ShopChange& change,
                      const std::atomic<bool>* stop)
{
    if ((change.kinds & ShopChange::Everything) == Kinds(ShopChange::Everything)) {
        refreshAllStoppable(server, local, stop);
        return;
    }
    const Kinds products = Kinds(ShopChange::Products) | ShopChange::Stock;
    const bool named = change.touches(products) && !change.productCodes.isEmpty();
    Plan plan;
    for (const Copied& c : kCopied) {
        // The named products alone, when a change names them.
        if (!change.touches(c.kinds) || (named && c.kinds == products))
            continue;
        plan.whole << QString::fromLatin1(c.table);
        plan.rows.push_back(fetch(server, local, plan.whole.last()));
    }
    if (named)
        planProducts(server, local, change.productCodes, plan);
    if (change.touches(kKeyKinds))
        planKeys(server, plan);
    if (plan.whole.isEmpty() && plan.codes.isEmpty() && plan.keys.isEmpty())
        return;
    apply(local, plan, stop);
}

} // namespace

namespace LocalCopy {

bool open(Database& local, const QString& file, QString* error)
{
    const auto refuse = [&](const QString& why) {
        local.close();
        if (error)
            *error = why;
        return false;
    };
    // A damaged file may still hold sales not yet sent: it is left as it is.
    if (QFileInfo(file).size() > 0) {
        const QuickCheck check = QuickCheck::of(file);
        if (!check.whole())
            return refuse(QObject::tr("收银机的本地副本 %1 已损坏，不能使用：%2").arg(file, check.found.join(QLatin1Char(' '))));
    }
    ConnectionSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.database = file;
    QString why;
    if (!local.open(settings, &why))
        return refuse(QObject::tr("无法打开收银机的本地副本 %1：%2").arg(file, why));
    // It holds the accounts' password hashes, as the shop's own file does.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString detail;
    switch (Schema::check(local, &detail)) {
    case Schema::Check::Ok:
        break;
    case Schema::Check::NotOurs:
        return refuse(QObject::tr("%1 不是本程序的数据文件，不能用作收银机的本地副本。").arg(file));
    case Schema::Check::Newer:
        return refuse(QObject::tr("收银机的本地副本 %1 是更新版本的程序建立的，本程序不能使用。").arg(file));
    case Schema::Check::Damaged:
        return refuse(QObject::tr("收银机的本地副本 %1 已损坏，不能使用：%2").arg(file, detail));
    }
    try {
        local.applySqliteSettings();
        if (Schema::storedVersion(local) < Schema::latestVersion())
            Schema::upgrade(local);
    } catch (const DbError& e) {
        return refuse(QObject::tr("无法使用收银机的本地副本 %1：%2").arg(file, e.text()));
    }
    return true;
}

bool filled(const Database& local)
{
    return local.exists(QStringLiteral("SELECT 1 FROM shop_meta WHERE k = ?"), {kCopiedAt});
}

void refreshAll(const Database& server, const Database& local)
{
    refreshAllStoppable(server, local, nullptr);
}

void refresh(const Database& server, const Database& local, const ShopChange& change)
{
    refreshStoppable(server, local, change, nullptr);
}

} // namespace LocalCopy

// Lives on the keeper's thread, with both connections made there.
class LocalCopyKeeper::Worker : public QObject
{
public:
    Worker(LocalCopyKeeper* keeper, ConnectionSettings server, QString file)
        : m_keeper(keeper), m_settings(std::move(server)), m_file(std::move(file))
    {
    }

    void wantAll()
    {
        m_all = true;
        runSoon();
    }

    void follow(const ShopChange& change)
    {
        if (m_paused)
            return;
        m_pending.merge(change);
        runSoon();
    }

    void pause(bool paused)
    {
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (paused) {
            m_pending = {};
            m_all = false;
            m_server.reset();
            return;
        }
        // What changed meanwhile was not followed.
        wantAll();
    }

    // Raised at once from the till's thread (a pause, the end): a refresh under way gives
    // the copy back within a few rows, for the desk to sell from.
    std::atomic<bool> halt{false};

private:
    // Every change told before the run begins is done by that one run.
    void runSoon()
    {
        if (m_paused || std::exchange(m_queued, true))
            return;
        QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
    }

    void run()
    {
        m_queued = false;
        if (m_paused || halt)
            return;
        const bool all = std::exchange(m_all, false) || m_stale;
        const ShopChange change = std::exchange(m_pending, {});
        if (!all && change.kinds == Kinds())
            return;
        QString error;
        try {
            if (!connected(&error)) {
                m_stale = true;
                Q_EMIT m_keeper->refreshed(false, error);
                return;
            }
            if (all || !LocalCopy::filled(*m_local))
                refreshAllStoppable(*m_server, *m_local, &halt);
            else
                refreshStoppable(*m_server, *m_local, change, &halt);
            m_stale = false;
        } catch (const DbError& e) {
            // The copy stays as it was; the next refresh is a whole one, on a fresh connection.
            m_stale = true;
            m_server.reset();
            if (!halt)
                Q_EMIT m_keeper->refreshed(false, e.text());
            return;
        }
        Q_EMIT m_keeper->refreshed(true, QString());
    }

    bool connected(QString* error)
    {
        if (!m_local) {
            auto local = std::make_unique<Database>();
            if (!LocalCopy::open(*local, m_file, error))
                return false;
            m_local = std::move(local);
        }
        if (!m_server) {
            auto server = std::make_unique<Database>();
            server->setListening(false);
            if (!server->open(m_settings, error))
                return false;
            m_server = std::move(server);
        }
        return true;
    }

    LocalCopyKeeper* m_keeper;
    const ConnectionSettings m_settings;
    const QString m_file;
    std::unique_ptr<Database> m_server;
    std::unique_ptr<Database> m_local;
    ShopChange m_pending;
    bool m_all = false;
    bool m_stale = false;
    bool m_paused = false;
    bool m_queued = false;
};

LocalCopyKeeper::LocalCopyKeeper(const ConnectionSettings& server, const QString& file, QObject* parent)
    : QObject(parent), m_thread(new QThread), m_worker(new Worker(this, server, file))
{
    m_thread->setObjectName(QStringLiteral("LocalCopyKeeper"));
    m_worker->moveToThread(m_thread);
    // Deleted on its own thread as the thread ends, so its connections close there.
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
}

LocalCopyKeeper::~LocalCopyKeeper()
{
    m_worker->halt = true;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void LocalCopyKeeper::refreshAll()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->wantAll(); }, Qt::QueuedConnection);
}

void LocalCopyKeeper::follow(const ShopChange& change)
{
    ShopChange plain = change;
    plain.by = nullptr; // a window of this thread, never read there
    QMetaObject::invokeMethod(m_worker, [w = m_worker, plain] { w->follow(plain); }, Qt::QueuedConnection);
}

void LocalCopyKeeper::pause(bool paused)
{
    m_worker->halt = paused;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, paused] { w->pause(paused); }, Qt::QueuedConnection);
}
