#include "datastore/Database.h"

#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/ServerLink.h"
#include "datastore/RowReader.h"

#include <QDateTime>
#include <QMetaObject>
#include <QMutex>
#include <QScopedValueRollback>
#include <QSqlDriver>
#include <QThread>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

Database::Database()
    : m_name(QStringLiteral("shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_changes(std::make_unique<ChangeNotifier>())
{
    // Connected first, so the windows that follow the change read a current view.
    QObject::connect(m_changes.get(), &ChangeNotifier::changed, m_changes.get(), [this] { endOpenReads(); });
    // A loop run while an action waits for the server or writes tells nothing yet.
    m_changes->setHeld([this] { return m_awaiting || inTransaction(); });
}

Database::~Database()
{
    close();
}

bool Database::open(const ConnectionSettings& settings, QString* error)
{
    close();
    m_damage.clear();
    ++m_generation;
    m_settings = settings;
    m_sqlite = settings.driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) != 0;
    return connect(error);
}

bool Database::connect(QString* error)
{
    m_lost = false;
    const QString driver = m_sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        if (error)
            *error = QObject::tr("缺少数据库驱动 %1。").arg(driver);
        return false;
    }
    // Each connection its own name: one given up stays apart until the database is closed.
    m_connection = m_name + QLatin1Char('-') + QString::number(++m_connections);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connection);
    db.setDatabaseName(sqliteFile());
    if (m_sqlite) {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
        // A server that does not answer is told within seconds, not after the system's
        // minutes; sslmode is one of libpq's own words (checked when the settings are read).
        QString options = QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=%1;"
                                         "keepalives_interval=%2;keepalives_count=%3")
                              .arg(ServerLink::kKeepaliveIdleS)
                              .arg(ServerLink::kKeepaliveIntervalS)
                              .arg(ServerLink::kKeepaliveCount);
        if (ServerLink::isValidSslMode(m_settings.sslmode))
            options += QStringLiteral(";sslmode=") + m_settings.sslmode;
        db.setConnectOptions(options);
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        return false;
    }
    if (!m_sqlite) {
        // Bounds the server's own work (the connection's default): a statement that runs
        // away is ended by the server; one the server never answers, by the watch.
        QSqlQuery limit(db);
        limit.exec(QStringLiteral("SET statement_timeout = %1").arg(kServerStatementTimeoutMs));
        if (!m_watch)
            m_watch = std::make_unique<ServerLink::StatementWatch>(linkSettings());
        if (!m_listener)
            listenToOtherTills();
    }
    return true;
}

ServerLink::NoticeListener::Settings Database::linkSettings() const
{
    return {m_settings.host,     m_settings.port,
            m_settings.database, m_settings.user,
            m_settings.password, ServerLink::isValidSslMode(m_settings.sslmode) ? m_settings.sslmode : QString()};
}

// A statement on a server waits under the watch (see ServerLink::StatementWatch).
class Database::Watched
{
public:
    explicit Watched(const Database& db) : m_watch(db.m_watch.get())
    {
        if (m_watch)
            m_watch->arm(ServerLink::socketOf(db.handle()));
    }
    ~Watched()
    {
        if (m_watch)
            m_watch->disarm();
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

private:
    ServerLink::StatementWatch* m_watch;
};

void Database::listenToOtherTills()
{
    // Only a thread with an event loop can hear the server; a worker's connection (an
    // import, a test's till on a plain thread) has nothing to show the notices in anyway.
    if (!m_listening || !QThread::currentThread()->eventDispatcher())
        return;
    m_listener = std::make_unique<ServerLink::NoticeListener>(
        linkSettings(), [this] { return ServerLink::backendOf(handle()); },
        [this](const QString& payload) {
            if (auto change = ServerLink::decode(payload)) {
                change->fromOtherTill = true;
                m_changes->notify(*change);
            }
        },
        [this](bool listening) {
            if (listening)
                m_unanswered = false;
            Q_EMIT m_changes->hearingOtherTills(listening);
            // Heard again after a gap: what the other tills changed meanwhile is read anew.
            if (listening && std::exchange(m_heardBefore, true))
                notifyEverythingLater();
        });
    // Without it the tills see each other's changes when their windows are next read.
}

void Database::awaitServer() const
{
    if (!m_listener || onLocalCopy())
        return;
    // Still silent since it last did not answer: refused at once, until it is heard again.
    if (m_unanswered && !m_listener->listening())
        throw DbError(Messages::serverNotAnswering(serverAddress(), kServerPatienceS));
    bool told = false;
    const QScopedValueRollback awaiting(m_awaiting, true);
    const bool answered = m_listener->ping(kServerPatienceS * 1000, [&] {
        told = true;
        Q_EMIT m_changes->waitingForServer(true);
    });
    if (told)
        Q_EMIT m_changes->waitingForServer(false);
    if (!answered) {
        m_unanswered = true;
        throw DbError(Messages::serverNotAnswering(serverAddress(), kServerPatienceS));
    }
}

bool Database::hearsOtherTills() const
{
    return m_listener && m_listener->listening();
}

void Database::notifyEverythingLater() const
{
    // What the other tills changed while this one could not hear them.
    ShopChange everything{ShopChange::Everything, {}};
    everything.fromOtherTill = true;
    m_changes->notify(everything);
}

QString Database::serverAddress() const
{
    return m_settings.host + QLatin1Char(':') + QString::number(m_settings.port);
}

void Database::reconnectIfLost() const
{
    if (!m_lost)
        return;
    // The action under way lost its transaction with the connection: it fails as a whole,
    // and the next one connects again.
    if (m_transactionDepth > 0)
        throw DbError(Messages::connectionLost(serverAddress(), QStringLiteral("(transaction lost)")));
    // Until it is heard from again, a server that did not answer would only keep this
    // connection waiting for it.
    if (m_unanswered && m_listener && !m_listener->listening())
        throw DbError(Messages::serverNotAnswering(serverAddress(), kServerPatienceS));
    auto* self = const_cast<Database*>(this);
    self->retireConnection();
    QString error;
    if (!self->connect(&error)) {
        m_lost = true;
        throw DbError(Messages::connectionLost(serverAddress(), error));
    }
    m_unanswered = false;
    // What other tills changed while this one could not hear them.
    notifyEverythingLater();
}

void Database::retireConnection()
{
    for (RowReader* reader : std::exchange(m_readers, {}))
        reader->release();
    m_transactionDepth = 0;
    if (!QSqlDatabase::contains(m_connection))
        return;
    // The windows' lists may still hold rows read through it: its driver stays, closed,
    // until the database is closed, so nothing ever reaches a freed driver or sends a
    // statement over the broken connection again (not even to free the kept ones).
    QSqlDatabase::database(m_connection, false).close();
    m_retired.push_back({m_connection, std::exchange(m_statements, {})});
}

bool Database::useLocalCopy(const QString& file, QString* error)
{
    if (onLocalCopy())
        return true;
    if (m_transactionDepth > 0) {
        if (error)
            *error = QStringLiteral("inside a transaction");
        return false;
    }
    retireConnection();
    m_sqlite = true;
    m_localCopy = file;
    if (!connect(error)) {
        m_sqlite = false;
        m_localCopy.clear();
        m_lost = true; // the next statement tries the server again
        return false;
    }
    try {
        applySqliteSettings();
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        retireConnection();
        m_sqlite = false;
        m_localCopy.clear();
        m_lost = true;
        return false;
    }
    return true;
}

bool Database::openOnLocalCopy(const ConnectionSettings& server, const QString& file, QString* error)
{
    close();
    m_damage.clear();
    ++m_generation;
    m_settings = server;
    m_sqlite = true;
    m_localCopy = file;
    if (!connect(error)) {
        m_localCopy.clear();
        return false;
    }
    try {
        applySqliteSettings();
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        close();
        return false;
    }
    // Listens for the server from the start: hearingOtherTills(true) tells it is back.
    m_unanswered = true;
    listenToOtherTills();
    return true;
}

bool Database::useServer(QString* error)
{
    if (!onLocalCopy())
        return true;
    if (m_transactionDepth > 0) {
        if (error)
            *error = QStringLiteral("inside a transaction");
        return false;
    }
    const QString copy = m_localCopy;
    retireConnection();
    m_sqlite = false;
    m_localCopy.clear();
    if (connect(error)) {
        m_unanswered = false;
        return true;
    }
    // Still away: back on the copy, as before.
    m_sqlite = true;
    m_localCopy = copy;
    QString again;
    if (connect(&again))
        applySqliteSettings();
    return false;
}

QString Database::valueMarks(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

QString Database::localCopyRefusal()
{
    return QObject::tr("服务器连接中断：离线时只能在销售台销售，这个操作要等服务器恢复后再做。");
}

void Database::close()
{
    m_localCopy.clear();
    m_listener.reset();
    m_watch.reset();
    m_heardBefore = false;
    // A statement of its own left open would keep SQLite from closing the file.
    for (RowReader* reader : std::exchange(m_readers, {}))
        reader->release();
    m_statements.clear();
    m_transactionDepth = 0;
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    // Their drivers go first: a statement whose driver is gone frees nothing on the server.
    for (Retired& retired : std::exchange(m_retired, {})) {
        QSqlDatabase::removeDatabase(retired.name);
        retired.statements.clear();
    }
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connection, false);
}

// The cache shares one prepared statement between the cache and the caller's query; Qt 6
// still shares a copied QSqlQuery, it only discourages the copy.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {

// DDL run at start-up would otherwise pile up; the actions use far fewer texts.
constexpr int kMaxKeptStatements = 256;

} // namespace

namespace {

// Per SQLite file, how many connections of this program are inside a writing transaction.
QMutex writersLock;
QHash<QString, int> writers;

} // namespace

// QtSql's driver on this system is built against the same libsqlite3 this program links, so
// the handle is one this library can use.
sqlite3* Database::sqliteHandle() const
{
    if (!m_sqlite || !QSqlDatabase::contains(m_connection))
        return nullptr;
    const QVariant h = handle().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

void Database::writing(bool begun) const
{
    if (!m_sqlite)
        return;
    const QMutexLocker locked(&writersLock);
    int& n = writers[sqliteFile()];
    n = std::max(0, n + (begun ? 1 : -1));
}

void Database::fail(const QSqlQuery& q, const QString& sql) const
{
    const QString engine = q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    if (sqlite3* h = sqliteHandle(); h && (sqlite3_errcode(h) & 0xff) == SQLITE_BUSY) {
        if (sqlite3_extended_errcode(h) == SQLITE_BUSY_SNAPSHOT) {
            // A read of this connection had kept an old view of the file; it is ended now,
            // so the action works when tried again. No other program is to blame.
            endOpenReads();
            throw DbError(QStringLiteral("SQLITE_BUSY_SNAPSHOT: a read had kept an old view of the file [") + sql
                          + QLatin1Char(']'));
        }
        bool here = false;
        {
            const QMutexLocker locked(&writersLock);
            here = writers.value(sqliteFile()) > 0;
        }
        if (here)
            throw DbError(Messages::lockedHere(engine));
    }
    // Class 08 (connection exception) and 57P (the server shutting down or starting) may
    // come before libpq sees the connection close.
    const QString code = q.lastError().nativeErrorCode();
    const bool serverGone = code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"));
    if (!m_sqlite && (serverGone || ServerLink::connectionLost(handle()))) {
        m_lost = true;
        if (m_watch && m_watch->cut()) {
            m_unanswered = true;
            // Heard again only once the server answers a fresh connection.
            if (m_listener)
                m_listener->reconnect();
            throw DbError(Messages::serverNotAnswering(
                              serverAddress(), ServerLink::StatementWatch::kCheckMs / 1000 + ServerLink::StatementWatch::kPingTimeoutS)
                          + QLatin1Char('\n') + engine);
        }
        throw DbError(Messages::connectionLost(serverAddress(), engine));
    }
    throw DbError(engine);
}

// Outside a transaction a statement on a broken connection did nothing: the connection is
// opened again and the statement run once more, so the first action after the server is back
// just works. Inside one, the transaction is gone with the connection and the action fails.
template <typename Run>
auto Database::retrying(Run&& run) const
{
    try {
        return run();
    } catch (const DbError&) {
        // A server that did not answer is not asked at once again.
        if (!m_lost || m_transactionDepth > 0 || m_unanswered)
            throw;
        reconnectIfLost();
        return run();
    }
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params) const
{
    reconnectIfLost();
    // PostgreSQL cannot prepare DDL or transaction control; statements without values
    // need no preparing there.
    if (!m_sqlite && params.isEmpty()) {
        return retrying([&] {
            QSqlQuery q(handle());
            q.setForwardOnly(true);
            const Watched watched(*this);
            if (!q.exec(sql))
                fail(q, sql);
            return q;
        });
    }
    QSqlQuery q = prepared(sql, params, false);
    if (!q.isSelect())
        keep(sql, q);
    return q;
}

QSqlQuery Database::browse(const QString& sql, const QVariantList& params) const
{
    if (m_sqlite)
        return RowReader::scrollable(*this, sql, params);
    return browseWhole(sql, params);
}

void Database::endOpenReads() const
{
    for (RowReader* reader : m_readers)
        reader->pause();
}

QSqlQuery Database::browseWhole(const QString& sql, const QVariantList& params) const
{
    reconnectIfLost();
    return retrying([&] {
        QSqlQuery q(handle());
        const Watched watched(*this);
        if (!q.prepare(sql))
            fail(q, sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec())
            fail(q, sql);
        return q;
    });
}

QSqlQuery Database::prepared(const QString& sql, const QVariantList& params, bool reading) const
{
    reconnectIfLost();
    return retrying([&] { return preparedOnce(sql, params, reading); });
}

QSqlQuery Database::preparedOnce(const QString& sql, const QVariantList& params, bool reading) const
{
    const Watched watched(*this);
    QSqlQuery q;
    const auto it = m_statements.constFind(sql);
    // A kept statement that changes rows is done (SQLite resets it at its end) once its
    // exec returns. One that reads rows is reused only by scalar() and exists(), which
    // finish it; a query handed to a caller may still be walked and is never kept.
    if (it != m_statements.cend() && (!it->isSelect() || (reading && !it->isActive()))) {
        q = *it;
    } else {
        q = QSqlQuery(handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q, sql);
    }
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& p = params[i];
        // The last guard: half a character never reaches a column, whatever service forgot.
        if (p.typeId() == QMetaType::QString) {
            if (auto refusal = Messages::invalidTextRefusal({p.toString()}))
                throw DbError(*refusal);
        }
        q.bindValue(int(i), p);
    }
    if (!q.exec())
        fail(q, sql);
    return q;
}

void Database::keep(const QString& sql, const QSqlQuery& q) const
{
    // A kept reading statement still active was left unfinished by an exception: the new
    // one takes its place, so that no read stays open.
    const auto it = m_statements.constFind(sql);
    if (it != m_statements.cend() && !(it->isSelect() && it->isActive()))
        return;
    if (m_statements.size() >= kMaxKeptStatements)
        m_statements.clear();
    m_statements.insert(sql, q);
}

QT_WARNING_POP

void Database::clearStatementCache() const
{
    m_statements.clear();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const
{
    if (!m_sqlite && params.isEmpty()) {
        QSqlQuery q = exec(sql, params);
        return q.next() ? q.value(0) : QVariant();
    }
    QSqlQuery q = prepared(sql, params, true);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    keep(sql, q);
    return value;
}

bool Database::exists(const QString& sql, const QVariantList& params) const
{
    if (!m_sqlite && params.isEmpty()) {
        QSqlQuery q = exec(sql, params);
        return q.next();
    }
    QSqlQuery q = prepared(sql, params, true);
    const bool found = q.next();
    q.finish();
    keep(sql, q);
    return found;
}

bool Database::tableExists(const QString& table) const
{
    const QStringList tables = handle().tables();
    return tables.contains(table, Qt::CaseInsensitive);
}

void Database::applySqliteSettings() const
{
    if (!m_sqlite)
        return;
    exec(QStringLiteral("PRAGMA journal_mode=WAL")).finish();
    exec(QStringLiteral("PRAGMA synchronous=FULL")).finish();
    exec(QStringLiteral("PRAGMA trusted_schema=OFF")).finish();
    exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kSqliteCacheKiB)).finish();
}

void Database::markDamaged(const QString& detail)
{
    m_damage = detail.isEmpty() ? QStringLiteral("quick_check") : detail;
}

QString Database::damagedRefusal()
{
    return QObject::tr("数据库文件已损坏，不能再保存任何改动。\n"
                       "请退出程序，再用最近的备份恢复数据（“工具”→“数据恢复”，或重新启动时选择备份）；"
                       "损坏的文件会在恢复时另存一份，可交给维护人员检查。");
}

void Database::setSynchronous(bool full) const
{
    exec(full ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL")).finish();
}

namespace {

// Any fixed number: the advisory lock every writing action on a server database takes,
// alone or shared (WriteTransaction::Turn).
constexpr qint64 kServerWriteLock = 0x7464726c; // "tdrl"
// The two-number advisory locks have a key space of their own: customers by the hash of
// their name (two names sharing a hash only wait for each other).
constexpr int kCustomerLocks = 0x6b656875; // "kehu"
constexpr int kServerWaitMs = 10000;

} // namespace

WriteTransaction::WriteTransaction(const Database& db, Durability durability)
    : WriteTransaction(db, durability, Turn::Alone)
{
}

WriteTransaction::WriteTransaction(const Database& db, Turn turn) : WriteTransaction(db, Durability::Full, turn) {}

WriteTransaction::WriteTransaction(const Database& db, Durability durability, Turn turn)
    : m_db(db), m_draft(durability == Durability::Draft && db.isSqlite() && !db.inTransaction())
{
    if (db.isDamaged())
        throw DbError(Database::damagedRefusal());
    // Away from the server the copy takes the desk's sales only: anything else would be
    // written where no other till, and no upload, ever finds it.
    const auto refusedOnCopy = [&] {
        return db.onLocalCopy() && durability == Durability::Full && turn != Turn::Sale && !db.inTransaction();
    };
    if (refusedOnCopy())
        throw DbError(Database::localCopyRefusal());
    // The sync level cannot change inside a transaction.
    if (m_draft)
        m_db.setSynchronous(false);
    // SQLite writes only from a current view of the file.
    m_db.endOpenReads();
    // A frozen server is waited for with the window still drawn, and only so long.
    if (!db.isSqlite() && !db.inTransaction()) {
        db.awaitServer();
        // The wait runs the event loop, where the till may have turned to its copy (it stopped
        // hearing the server): an upload or any other shared write would go there instead.
        if (refusedOnCopy())
            throw DbError(Database::localCopyRefusal());
    }
    try {
        m_db.exec(db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")).finish();
    } catch (const DbError&) {
        if (m_draft)
            m_db.setSynchronous(true);
        throw;
    }
    ++m_db.m_transactionDepth;
    m_db.writing(true);
    if (!db.isSqlite()) {
        // The server's counterpart of BEGIN IMMEDIATE: the writing actions of all tills take
        // their turn, so two never read the same next number or stock and both write it.
        // A till that stopped answering in the middle of one makes the others wait only so long.
        try {
            m_db.exec(QStringLiteral("SET LOCAL lock_timeout = '%1ms'").arg(kServerWaitMs)).finish();
            if (durability == Durability::Full && turn == Turn::Alone)
                takeTurn();
            else if (turn != Turn::Alone)
                m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1)").arg(kServerWriteLock)).finish();
        } catch (const DbError&) {
            --m_db.m_transactionDepth;
            try {
                m_db.exec(QStringLiteral("ROLLBACK")).finish();
            } catch (const DbError&) {
            }
            throw;
        }
    }
}

void WriteTransaction::takeTurn()
{
    if (m_turn || m_db.isSqlite())
        return;
    m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kServerWriteLock)).finish();
    m_turn = true;
}

void WriteTransaction::lockProducts(QList<qint64> ids)
{
    if (m_db.isSqlite() || ids.isEmpty())
        return;
    QStringList list;
    for (const qint64 id : ids)
        list << QString::number(id);
    // The rows are locked as the sort hands them over: in the order of their ids.
    m_db.exec(QStringLiteral("SELECT id FROM pinming WHERE id IN (%1) ORDER BY id FOR UPDATE").arg(list.join(u','))).finish();
}

void WriteTransaction::lockProducts(const QStringList& names, const QStringList& codes)
{
    if (m_db.isSqlite() || (names.isEmpty() && codes.isEmpty()))
        return;
    QVariantList params;
    for (const QString& n : names)
        params << n;
    for (const QString& c : codes)
        params << c;
    m_db.exec(QStringLiteral("SELECT id FROM pinming WHERE pinming IN (%1) OR bianma IN (%2) ORDER BY id FOR UPDATE")
                  .arg(names.isEmpty() ? QStringLiteral("NULL") : Database::valueMarks(names.size()),
                       codes.isEmpty() ? QStringLiteral("NULL") : Database::valueMarks(codes.size())),
              params)
        .finish();
}

void WriteTransaction::lockCustomer(const QString& customer)
{
    if (m_db.isSqlite())
        return;
    m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(?))").arg(kCustomerLocks), {customer}).finish();
}

WriteTransaction::~WriteTransaction()
{
    if (!m_done) {
        --m_db.m_transactionDepth;
        m_db.writing(false);
        // A server whose connection broke rolled the transaction back itself.
        if (m_db.m_lost)
            m_db.m_transactionDepth = 0;
        else try {
            m_db.exec(QStringLiteral("ROLLBACK")).finish();
        } catch (const DbError&) {
            // Nothing more can be done while unwinding; the database rolls back on close.
        }
    }
    if (m_draft) {
        try {
            m_db.setSynchronous(true);
        } catch (const DbError&) {
            // Fails only while a transaction is still open, which the rollback above ended.
        }
    }
}

void WriteTransaction::commit()
{
    if (m_db.isSqlite()) {
        m_db.exec(QStringLiteral("COMMIT")).finish();
        m_done = true;
        --m_db.m_transactionDepth;
        m_db.writing(false);
        tellCommitted();
        return;
    }
    // The other tills hear of it when, and only if, it commits.
    if (m_change.kinds)
        m_db.exec(QStringLiteral("SELECT pg_notify(?, ?)"),
                  {QLatin1String(ServerLink::kChangeChannel), QString::fromUtf8(ServerLink::encode(m_change))})
            .finish();
    // Kept to learn, should the connection break during the commit, whether it took.
    const QVariant xid = m_db.scalar(QStringLiteral("SELECT CAST(txid_current() AS TEXT)"));
    try {
        m_db.exec(QStringLiteral("COMMIT")).finish();
    } catch (const DbError&) {
        if (!m_db.m_lost)
            throw;
        m_done = true; // nothing to roll back on a broken connection
        m_db.m_transactionDepth = 0;
        QVariant status;
        try {
            status = m_db.scalar(QStringLiteral("SELECT txid_status(CAST(? AS BIGINT))"), {xid});
        } catch (const DbError&) {
            throw DbError(Messages::commitUnknown(m_db.serverAddress()));
        }
        if (status.toString() != QLatin1String("committed"))
            throw;
        tellCommitted();
        return;
    }
    m_done = true;
    --m_db.m_transactionDepth;
    tellCommitted();
}

void WriteTransaction::tellCommitted()
{
    m_change.by = m_db.m_origin;
    m_db.changes().notify(m_change);
}

ActionOrigin::ActionOrigin(const Database& db, const QObject* window) : m_db(db), m_outer(db.m_origin)
{
    m_db.m_origin = window;
}

ActionOrigin::~ActionOrigin()
{
    m_db.m_origin = m_outer;
}

void WriteTransaction::changed(ShopChange::Kinds kinds, const QStringList& productCodes)
{
    m_change.add(kinds, productCodes);
}

void WriteTransaction::audit(const Session& session, const QString& action, const QString& number,
                             const QString& detail)
{
    m_db.exec(QStringLiteral("INSERT INTO caozuojilu(shijian, caozuoyuan, dongzuo, bianhao, neirong) "
                             "VALUES (?, ?, ?, ?, ?)"),
              {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), session.CurrentUser,
               action, number, detail})
        .finish();
}

DraftWrite::DraftWrite(const Database& db) : m_db(db), m_relaxed(db.isSqlite() && !db.inTransaction())
{
    if (db.isDamaged())
        throw DbError(Database::damagedRefusal());
    if (m_relaxed)
        m_db.setSynchronous(false);
    if (!db.inTransaction())
        m_db.endOpenReads();
}

DraftWrite::~DraftWrite()
{
    if (!m_relaxed)
        return;
    try {
        m_db.setSynchronous(true);
    } catch (const DbError&) {
        // The next connection sets it again; this one keeps the relaxed level.
    }
}
