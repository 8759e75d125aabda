#pragma once

#include "datastore/ShopChange.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <optional>

// What a server database needs beyond plain SQL: knowing that its connection is gone, and
// carrying change notices between tills.
struct pg_conn;
class QSocketNotifier;
class QTimer;
class QEventLoop;

namespace ServerLink {

// The channel every till listens on and publishes its committed changes to.
inline constexpr char kChangeChannel[] = "tandrel_changes";
// How the listening connections show among the server's sessions.
inline constexpr char kListenerName[] = "tandrel-notices";

// The connection to the server is broken (the server stopped, the network went away): a
// failed statement on a live connection is an ordinary error instead.
bool connectionLost(const QSqlDatabase& db);

// A connection of its own that only LISTENs on the channel and tells `heard` each payload
// another till sent. The till's working connection cannot do this job: a query whose rows
// were not all read keeps it busy in libpq's eyes, and libpq reads no notice until then.
//
// It connects without blocking the thread, and when the server goes away (stopped,
// restarted, the connection cut) it connects again by itself, every few seconds, until the
// server answers. `listening` is told each change: false while the till cannot hear the
// others, true once it hears them again (what they changed meanwhile was not heard).
class NoticeListener : public QObject
{
public:
    struct Settings
    {
        QString host;
        int port = 5432;
        QString database;
        QString user;
        QString password;
        QString sslmode;
    };
    // `ownBackend` gives the server process of the till's working connection, whose own
    // notices are not told again.
    NoticeListener(const Settings& settings, std::function<int()> ownBackend,
                   std::function<void(const QString& payload)> heard, std::function<void(bool)> listening,
                   QObject* parent = nullptr);
    ~NoticeListener() override;
    bool listening() const { return m_listening; }
    // Asks the server for an answer over this connection and waits for it at most `ms`
    // while the thread's events (paints, timers, notices, but no user input) go on. False
    // when the server did not answer in time: the listening connection is given up and made
    // again. True when it answered, and when it cannot be asked (not listening yet).
    // `slow` is told when the answer takes longer than a moment.
    bool ping(int ms, const std::function<void()>& slow);
    static constexpr int kMomentMs = 300;
    // Gives the connection up and makes it again (the server was found not answering).
    void reconnect();
    // The server process of this connection (0 while there is none).
    int backend() const;
    // How long a connection attempt may take, and the pause before the next one.
    static constexpr int kConnectMs = 5000;
    static constexpr int kRetryMs = 1000;

private:
    void start(bool waiting);
    void poll();
    void watch(bool forWriting);
    void readNotices();
    void drop();
    void retireNotifier();
    void setListening(bool on);

    Settings m_settings;
    pg_conn* m_conn = nullptr;
    bool m_listening = false;
    bool m_sentListen = false;
    std::function<int()> m_ownBackend;
    std::function<void(const QString&)> m_heard;
    std::function<void(bool)> m_listeningChanged;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retry = nullptr;
    QTimer* m_deadline = nullptr;
    enum class Ping { None, Waiting, Answered, Lost };
    Ping m_ping = Ping::None;
    QEventLoop* m_pingLoop = nullptr;
};

// Watches the statements of a till's working connection from a thread of its own. One still
// running after kCheckMs is checked by asking the server for a fresh connection: a server that
// answers is busy and is waited for; one that does not answer within kPingTimeoutS either is
// frozen or gone, and the statement's connection is cut so that the statement fails at once
// instead of waiting for the server for as long as it stays away.
class StatementWatch
{
public:
    static constexpr int kCheckMs = 2000;
    static constexpr int kPingTimeoutS = 2;

    explicit StatementWatch(const NoticeListener::Settings& server);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // A statement is about to wait on `socket`, and is done.
    void arm(int socket);
    void disarm();
    // The last armed statement's connection was cut for a server that did not answer.
    bool cut() const { return m_cut; }

private:
    void run();

    std::vector<QByteArray> m_values;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_socket = -1;
    quint64 m_serial = 0;
    bool m_stop = false;
    std::atomic<bool> m_cut = false;
};

// The socket of a working connection (-1 when unknown).
int socketOf(const QSqlDatabase& db);

// TCP keepalives on every server connection: a server whose machine or network went away
// is noticed within about kKeepaliveIdleS + kKeepaliveIntervalS * kKeepaliveCount seconds.
inline constexpr int kKeepaliveIdleS = 5;
inline constexpr int kKeepaliveIntervalS = 2;
inline constexpr int kKeepaliveCount = 3;

// The server process behind a working connection (0 when unknown).
int backendOf(const QSqlDatabase& db);

// A notice as the payload of a NOTIFY (at most the server's 8000 bytes: too many product
// codes are sent as "any product"), and back. Anything else on the channel is no notice.
QByteArray encode(const ShopChange& change);
std::optional<ShopChange> decode(const QString& payload);

// The libpq settings the data-source file may name: only known, checked values.
bool isValidSslMode(const QString& mode);

} // namespace ServerLink
