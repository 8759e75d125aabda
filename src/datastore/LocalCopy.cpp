#include "datastore/LocalCopy.h"

#include "datastore/FileChecks.h"
#include "datastore/Schema.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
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
        const QString row =
            QLatin1Char('(') + QStringList(m_width, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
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

QString placeholders(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

template <typename T>
QVariantList values(const QList<T>& list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const T& v : list)
        out << QVariant::fromValue(v);
    return out;
}

// Copies the server's rows of `table` (those `where` picks, bound to `params`) into the copy.
void copyRows(const Database& server, const Database& local, const QString& table, const QString& where,
              const QVariantList& params, const std::atomic<bool>* stop)
{
    const Columns c = columnsOf(server, local, table);
    Inserter insert(local, table, c.names, stop);
    QSqlQuery read = server.exec(
        QStringLiteral("SELECT %1 FROM %2%3").arg(c.reads.join(QLatin1Char(',')), table, where), params);
    while (read.next())
        insert.add(read);
    insert.finish();
}

// Runs `sql` (holding one %1 for the placeholders) for each slice of `list`.
void inChunks(const QVariantList& list, const std::function<void(const QString&, const QVariantList&)>& run,
              const QString& sql)
{
    for (qsizetype from = 0; from < list.size(); from += kInChunk) {
        const QVariantList part = list.mid(from, kInChunk);
        run(sql.arg(placeholders(part.size())), part);
    }
}

QList<qint64> ids(const Database& db, const QString& sql, const QVariantList& list)
{
    QList<qint64> out;
    inChunks(
        list,
        [&](const QString& s, const QVariantList& part) {
            QSqlQuery q = db.exec(s, part);
            while (q.next())
                out << q.value(0).toLongLong();
        },
        sql);
    return out;
}

// The table as the server has it when read; what changes there meanwhile comes with a
// notice of its own.
void replaceTable(const Database& server, const Database& local, const QString& table,
                  const std::atomic<bool>* stop)
{
    local.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table)).finish();
    copyRows(server, local, table, QString(), {}, stop);
}

// The products of those codes as the server has them now, with their packs: rows renamed,
// recoded or deleted there follow, by id.
void replaceProducts(const Database& server, const Database& local, const QStringList& codes)
{
    const QVariantList named = values(codes);
    const QList<qint64> fresh =
        ids(server, QStringLiteral("SELECT id FROM pinming WHERE bianma IN (%1)"), named);
    QList<qint64> gone = ids(local, QStringLiteral("SELECT id FROM pinming WHERE bianma IN (%1)"), named);
    gone += fresh;
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    const QVariantList old = values(gone);
    const auto run = [&](const QString& sql, const QVariantList& part) { local.exec(sql, part).finish(); };
    inChunks(old, run, QStringLiteral("DELETE FROM baozhuang WHERE spid IN (%1)"));
    inChunks(old, run, QStringLiteral("DELETE FROM pinming WHERE id IN (%1)"));
    if (fresh.isEmpty())
        return;
    // A barcode the server moved to one of these products has left the row that held it
    // in the copy (its own change comes by itself).
    const QVariantList wanted = values(fresh);
    for (const char* table : {"pinming", "baozhuang"}) {
        const QString key = QLatin1String(table) == QLatin1String("pinming") ? QStringLiteral("id") : QStringLiteral("spid");
        QVariantList codesHeld;
        inChunks(
            wanted,
            [&](const QString& sql, const QVariantList& part) {
                QSqlQuery q = server.exec(sql, part);
                while (q.next())
                    codesHeld << q.value(0);
            },
            QStringLiteral("SELECT tiaoma FROM %1 WHERE %2 IN (%3) AND tiaoma <> ''").arg(QLatin1String(table), key, QStringLiteral("%1")));
        inChunks(codesHeld, run, QStringLiteral("UPDATE %1 SET tiaoma = NULL WHERE tiaoma IN (%2)").arg(QLatin1String(table), QStringLiteral("%1")));
    }
    const auto copy = [&](const QString& table, const QString& key) {
        inChunks(
            wanted,
            [&](const QString& where, const QVariantList& part) { copyRows(server, local, table, where, part, nullptr); },
            QStringLiteral(" WHERE %1 IN (%2)").arg(key, QStringLiteral("%1")));
    };
    copy(QStringLiteral("pinming"), QStringLiteral("id"));
    copy(QStringLiteral("baozhuang"), QStringLiteral("spid"));
}

void setKey(const Database& local, const QString& key, const std::optional<QString>& value)
{
    local.exec(QStringLiteral("DELETE FROM shop_meta WHERE k = ?"), {key}).finish();
    if (value)
        local.exec(QStringLiteral("INSERT INTO shop_meta(k, v) VALUES (?, ?)"), {key, *value}).finish();
}

void copyKeys(const Database& server, const Database& local)
{
    for (const char* name : kCopiedKeys) {
        const QString key = QString::fromLatin1(name);
        const QVariant v = server.scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"), {key});
        setKey(local, key, v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    }
}

void refreshAllStoppable(const Database& server, const Database& local, const std::atomic<bool>* stop)
{
    WriteTransaction tx(local);
    for (const Copied& c : kCopied)
        replaceTable(server, local, QString::fromLatin1(c.table), stop);
    copyKeys(server, local);
    setKey(local, kCopiedAt, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    tx.commit();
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
    if ((change.kinds & ShopChange::Everything) == Kinds(ShopChange::Everything)) {
        refreshAll(server, local);
        return;
    }
    const Kinds products = Kinds(ShopChange::Products) | ShopChange::Stock;
    bool copied = change.touches(kKeyKinds);
    for (const Copied& c : kCopied)
        copied = copied || change.touches(c.kinds);
    if (!copied)
        return;
    WriteTransaction tx(local);
    for (const Copied& c : kCopied) {
        if ((c.kinds & change.kinds) == Kinds())
            continue;
        // The named products alone, when a change names them.
        if (c.kinds == products && !change.productCodes.isEmpty())
            continue;
        replaceTable(server, local, QString::fromLatin1(c.table), nullptr);
    }
    if (change.touches(products) && !change.productCodes.isEmpty())
        replaceProducts(server, local, change.productCodes);
    if (change.touches(kKeyKinds))
        copyKeys(server, local);
    tx.commit();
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

    std::atomic<bool> stop{false};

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
        if (m_paused || stop)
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
                refreshAllStoppable(*m_server, *m_local, &stop);
            else
                LocalCopy::refresh(*m_server, *m_local, change);
            m_stale = false;
        } catch (const DbError& e) {
            // The copy stays as it was; the next refresh is a whole one, on a fresh connection.
            m_stale = true;
            m_server.reset();
            if (!stop)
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
    m_worker->stop = true;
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
    QMetaObject::invokeMethod(m_worker, [w = m_worker, paused] { w->pause(paused); }, Qt::QueuedConnection);
}
