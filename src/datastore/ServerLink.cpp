/*
 * Connects the program's PostgreSQL use to libpq directly. Helpers pull the libpq connection out
 * of Qt's QPSQL driver to read its backend pid and socket and to tell whether it is lost.
 * NoticeListener keeps a second connection of its own that runs LISTEN on the change channel: the
 * first connect blocks, later ones go through PQconnectPoll driven by QSocketNotifier, and each
 * failure drops the connection and arms the retry timer. It passes on other backends'
 * notifications and answers ping() through a nested event loop. StatementWatch pings the server
 * from a thread while a statement runs and shuts the statement's socket when no answer comes;
 * encode and decode turn a ShopChange into a JSON payload and back.
 */
#include "datastore/ServerLink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QEventLoop>
#include <QTimer>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <iterator>

#include <sys/socket.h>

namespace ServerLink {

namespace {
// Payload size above which encode drops the product codes and sends the kinds alone.
constexpr qsizetype kMaxPayload = 7900;
} // namespace

namespace {
// Null for an invalid or non-QPSQL database and for a handle of any other type name; otherwise the
// PGconn the driver wraps.
PGconn* connectionOf(const QSqlDatabase& db)
{
    if (!db.isValid() || db.driverName() != QLatin1String("QPSQL"))
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Qt 6 names the type as the compiler spells it.
    if (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}
} // namespace

// False for anything not QPSQL, since only libpq's status can be asked; a closed database, a
// missing handle or CONNECTION_BAD all count as lost.
bool connectionLost(const QSqlDatabase& db)
{
    if (!db.isValid() || db.driverName() != QLatin1String("QPSQL"))
        return false;
    // The driver closes itself on some failures of the connection.
    if (!db.isOpen())
        return true;
    PGconn* conn = connectionOf(db);
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}


// The server process id of the driver's connection, or 0 when there is no libpq connection.
int backendOf(const QSqlDatabase& db)
{
    PGconn* conn = connectionOf(db);
    return conn ? PQbackendPID(conn) : 0;
}

NoticeListener::NoticeListener(const Settings& settings, std::function<int()> ownBackend,
                               std::function<void(const QString& payload)> heard,
                               std::function<void(bool)> listening, QObject* parent)
    : QObject(parent), m_settings(settings), m_ownBackend(std::move(ownBackend)), m_heard(std::move(heard)),
      m_listeningChanged(std::move(listening))
{
    // The retry timer runs start(false) once per failure, so every reconnect after the first goes
    // through the non-blocking path.
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] { start(false); });
    // A server that takes the connection but never answers (frozen) is given up on.
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    m_deadline->setInterval(kConnectMs);
    // If the connect or the LISTEN answer has not come when the deadline fires, the half-open
    // connection is dropped and a retry scheduled; readNotices stops the deadline once LISTEN is
    // answered.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        drop();
        m_retry->start();
    });
    // The first time as the working connection is opened, waiting, so that nothing committed
    // after the till opened goes unheard; later ones without blocking.
    start(true);
}

// Frees the socket notifier before closing the libpq connection it watches.
NoticeListener::~NoticeListener()
{
    delete m_notifier;
    if (m_conn)
        PQfinish(m_conn);
}

// 0 while a connection is still being set up or waiting for its LISTEN answer, not only when there
// is none.
int NoticeListener::backend() const
{
    return m_conn && m_listening ? PQbackendPID(m_conn) : 0;
}

void NoticeListener::start(bool waiting)
{
    // Any earlier connection, notifier and deadline are released first, so start may run from the
    // retry timer whatever state the listener was left in.
    drop();
    // Keyword and value apart: nothing typed into the settings can add an option.
    const QByteArray values[] = {m_settings.host.toUtf8(),
                                 QByteArray::number(m_settings.port),
                                 m_settings.database.toUtf8(),
                                 m_settings.user.toUtf8(),
                                 m_settings.password.toUtf8(),
                                 m_settings.sslmode.isEmpty() ? QByteArrayLiteral("prefer") : m_settings.sslmode.toUtf8(),
                                 QByteArrayLiteral("1"),
                                 QByteArray::number(kKeepaliveIdleS),
                                 QByteArray::number(kKeepaliveIntervalS),
                                 QByteArray::number(kKeepaliveCount),
                                 QByteArray(kListenerName),
                                 QByteArray::number(kConnectMs / 1000)};
    // keywords and values pair up by index; the trailing nullptr ends the list for libpq, and vals
    // gets its matching null from the extra zero-initialised slot. connect_timeout is in whole
    // seconds, e.g. 2500 ms would give 2.
    const char* keywords[] = {"host",       "port",          "dbname",   "user",
                              "password",   "sslmode",       "keepalives", "keepalives_idle",
                              "keepalives_interval", "keepalives_count", "application_name", "connect_timeout",
                              nullptr};
    const char* vals[std::size(values) + 1] = {};
    for (size_t i = 0; i < std::size(values); ++i)
        vals[i] = values[i].constData();
    // Connects and sends LISTEN synchronously; on success m_sentListen is set before watch so the
    // notifier goes straight to readNotices.
    if (waiting) {
        m_conn = PQconnectdbParams(keywords, vals, 0);
        const QByteArray listen = QByteArrayLiteral("LISTEN ") + kChangeChannel;
        PGresult* r = PQstatus(m_conn) == CONNECTION_OK ? PQexec(m_conn, listen.constData()) : nullptr;
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) {
            drop();
            m_retry->start();
            return;
        }
        m_sentListen = true;
        watch(false);
        setListening(true);
        return;
    }
    // The non-blocking connect starts by waiting for the socket to become writable, as libpq
    // requires; poll then follows whatever PQconnectPoll asks for until the deadline runs out.
    m_conn = PQconnectStartParams(keywords, vals, 0);
    if (!m_conn || PQstatus(m_conn) == CONNECTION_BAD) {
        drop();
        m_retry->start();
        return;
    }
    m_deadline->start();
    watch(true);
}

// The old notifier is retired first; m_sentListen picks the slot: poll while connecting,
// readNotices once LISTEN has been sent.
void NoticeListener::watch(bool forWriting)
{
    retireNotifier();
    m_notifier = new QSocketNotifier(PQsocket(m_conn), forWriting ? QSocketNotifier::Write : QSocketNotifier::Read,
                                     this);
    if (m_sentListen)
        connect(m_notifier, &QSocketNotifier::activated, this, &NoticeListener::readNotices);
    else
        connect(m_notifier, &QSocketNotifier::activated, this, &NoticeListener::poll);
}

void NoticeListener::poll()
{
    // READING and WRITING re-aim the notifier at the socket, which libpq may change while
    // connecting; OK sends LISTEN without waiting for it; a failed send, FAILED or any other state
    // ends in drop and retry.
    switch (PQconnectPoll(m_conn)) {
    case PGRES_POLLING_READING:
        watch(false);
        return;
    case PGRES_POLLING_WRITING:
        watch(true);
        return;
    case PGRES_POLLING_OK: {
        const QByteArray listen = QByteArrayLiteral("LISTEN ") + kChangeChannel;
        if (PQsendQuery(m_conn, listen.constData())) {
            m_sentListen = true;
            watch(false);
            return;
        }
        break;
    }
    default:
        break;
    }
    drop();
    m_retry->start();
}

void NoticeListener::readNotices()
{
    if (!PQconsumeInput(m_conn)) {
        // The server went away: its socket stays readable, so listen again once it is back.
        drop();
        m_retry->start();
        return;
    }
    // Results are taken only while PQisBusy is false, so PQgetResult never blocks. A ping's SELECT
    // 1 gives TUPLES_OK and the LISTEN gives COMMAND_OK; any other status drops the connection.
    while (!PQisBusy(m_conn)) {
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (m_ping == Ping::Waiting && status == PGRES_TUPLES_OK) {
            m_ping = Ping::Answered;
            if (m_pingLoop)
                m_pingLoop->quit();
            continue;
        }
        if (status != PGRES_COMMAND_OK) {
            drop();
            m_retry->start();
            return;
        }
        m_deadline->stop();
        // A repeated COMMAND_OK does no harm, since setListening only reports a change.
        setListening(true);
    }
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        drop();
        m_retry->start();
        return;
    }
    // Notifications from the backend that m_ownBackend reports are skipped, so the till does not
    // react to what it committed itself; only the change channel's payloads reach m_heard.
    const int own = m_ownBackend();
    while (PGnotify* n = PQnotifies(m_conn)) {
        if (n->be_pid != own && qstrcmp(n->relname, kChangeChannel) == 0)
            m_heard(QString::fromUtf8(n->extra));
        PQfreemem(n);
    }
}

void NoticeListener::retireNotifier()
{
    // It may be the one whose signal is being handled.
    if (!m_notifier)
        return;
    // Disabled and disconnected first so no further activation reaches this object before
    // deleteLater frees the notifier.
    m_notifier->setEnabled(false);
    m_notifier->disconnect(this);
    m_notifier->deleteLater();
    m_notifier = nullptr;
}

// Returns false only when the server has not answered within ms, and then the listener reconnects.
// Not listening, a ping already running, a failed send and a connection lost during the wait all
// give true.
bool NoticeListener::ping(int ms, const std::function<void()>& slow)
{
    // Never from inside a wait of its own (an action started by what the wait let through).
    if (!m_listening || m_pingLoop)
        return true;
    if (!PQsendQuery(m_conn, "SELECT 1"))
        return true;
    QEventLoop loop;
    m_pingLoop = &loop;
    m_ping = Ping::Waiting;
    // Both timers use the loop as context, so neither fires once the wait is over; slow runs once
    // the wait has lasted kMomentMs. User input stays queued while readNotices or drop ends the
    // wait.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer::singleShot(kMomentMs, &loop, slow);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_pingLoop = nullptr;
    // The outcome is read and reset to None in one step; Answered and Lost both let the caller go
    // on.
    const Ping outcome = std::exchange(m_ping, Ping::None);
    if (outcome == Ping::Waiting) {
        // The question stays unanswered on this connection: a fresh one listens instead.
        reconnect();
        return false;
    }
    // Lost: the server went away rather than froze; the action finds out for itself.
    return true;
}

// Treated like a failure: drop now, connect again once the retry timer fires.
void NoticeListener::reconnect()
{
    drop();
    m_retry->start();
}

void NoticeListener::drop()
{
    // A ping waiting on this connection can no longer be answered, so it is marked Lost and its
    // loop is woken.
    if (m_ping == Ping::Waiting) {
        m_ping = Ping::Lost;
        if (m_pingLoop)
            m_pingLoop->quit();
    }
    retireNotifier();
    m_deadline->stop();
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    // Cleared so the next watch() sends the socket's activity to poll rather than readNotices.
    m_sentListen = false;
    setListening(false);
}

void NoticeListener::setListening(bool on)
{
    // The callback runs only on a change, so repeated calls from readNotices or drop report
    // nothing.
    if (on == m_listening)
        return;
    m_listening = on;
    m_listeningChanged(on);
}

namespace {
// Seven keywords in the order StatementWatch fills m_values; the nullptr ends the list.
const char* const kPingKeywords[] = {"host",     "port",    "dbname",         "user",
                                     "password", "sslmode", "connect_timeout", nullptr};
} // namespace

StatementWatch::StatementWatch(const NoticeListener::Settings& server)
    : m_values{server.host.toUtf8(),
               QByteArray::number(server.port),
               server.database.toUtf8(),
               server.user.toUtf8(),
               server.password.toUtf8(),
               server.sslmode.isEmpty() ? QByteArrayLiteral("prefer") : server.sslmode.toUtf8(),
               QByteArray::number(kPingTimeoutS)}
{
    // The thread starts in the body, after the member initialisers have run, since run reads the
    // members at once.
    m_thread = std::thread([this] { run(); });
}

// m_stop is set under the mutex before the notify, so run cannot miss it between its check and its
// wait; join may also wait for a ping still under way.
StatementWatch::~StatementWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Each arm bumps m_serial, so a check still running for an earlier statement is dropped when it
// compares serials; m_cut is reset for the new statement.
void StatementWatch::arm(int socket)
{
    {
        const std::lock_guard lock(m_mutex);
        m_socket = socket;
        ++m_serial;
        m_cut = false;
    }
    m_wake.notify_all();
}

// No notify: run sees the new serial when its wait times out or its ping returns, and goes back to
// sleep without cutting.
void StatementWatch::disarm()
{
    const std::lock_guard lock(m_mutex);
    m_socket = -1;
    ++m_serial;
}

void StatementWatch::run()
{
    std::unique_lock lock(m_mutex);
    // The statement gets kCheckMs; only if it is still armed with the same serial after that is
    // the server pinged over a fresh connection, with the mutex released so arm and disarm never
    // wait on the ping.
    while (!m_stop) {
        if (m_socket < 0) {
            m_wake.wait(lock);
            continue;
        }
        const quint64 serial = m_serial;
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kCheckMs),
                            [&] { return m_stop || m_serial != serial; }))
            continue;
        const int socket = m_socket;
        lock.unlock();
        // values has one slot more than m_values, left null to end the list.
        const char* values[std::size(kPingKeywords)] = {};
        for (size_t i = 0; i < m_values.size(); ++i)
            values[i] = m_values[i].constData();
        // Any answer other than PQPING_OK, a server that rejects connections included, leads to
        // the cut below.
        const PGPing answer = PQpingParams(kPingKeywords, values, 0);
        lock.lock();
        // Done meanwhile, or a busy server that answers: the statement is waited for.
        if (m_serial != serial || answer == PQPING_OK)
            continue;
        // Marked before the cut: the statement wakes the moment its socket closes and asks
        // at once whether this is why.
        m_cut = true;
        ::shutdown(socket, SHUT_RDWR);
        // Cleared so the same socket is not cut twice; the next arm brings a new one.
        m_socket = -1;
    }
}

// -1 when there is no libpq connection, the same value disarm uses for none.
int socketOf(const QSqlDatabase& db)
{
    PGconn* conn = connectionOf(db);
    return conn ? PQsocket(conn) : -1;
}

// The kinds go under "k" as an integer and the codes under "c" only when there are some, e.g.
// {"k":3,"c":["A1"]}. A payload over kMaxPayload is rebuilt with "k" alone, so listeners learn
// which kinds changed but not which products.
QByteArray encode(const ShopChange& change)
{
    QJsonObject o{{QStringLiteral("k"), qint64(change.kinds.toInt())}};
    if (!change.productCodes.isEmpty())
        o.insert(QStringLiteral("c"), QJsonArray::fromStringList(change.productCodes));
    QByteArray payload = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (payload.size() > kMaxPayload) {
        o.remove(QStringLiteral("c"));
        payload = QJsonDocument(o).toJson(QJsonDocument::Compact);
    }
    return payload;
}

std::optional<ShopChange> decode(const QString& payload)
{
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue kinds = o.value(QStringLiteral("k"));
    if (!kinds.isDouble())
        return std::nullopt;
    ShopChange change;
    // Unknown bits are masked off with Everything. Input that is not an object, has no numeric "k"
    // or keeps no kind after masking gives nullopt; a missing or non-array "c" gives no codes, and
    // entries that are not strings are skipped.
    change.kinds = ShopChange::Kinds::fromInt(unsigned(kinds.toInteger()) & unsigned(ShopChange::Everything));
    if (!change.kinds)
        return std::nullopt;
    for (const QJsonValue& code : o.value(QStringLiteral("c")).toArray()) {
        if (code.isString())
            change.productCodes << code.toString();
    }
    return change;
}

// Exact, case-sensitive match against libpq's six sslmode values; an empty string fails here even
// though the connect code treats it as prefer.
bool isValidSslMode(const QString& mode)
{
    static const QStringList known{QStringLiteral("disable"), QStringLiteral("allow"),  QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return known.contains(mode);
}

} // namespace ServerLink
