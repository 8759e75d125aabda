#pragma once

#include "datastore/ShopChange.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// What a server database needs beyond plain SQL: knowing that its connection is gone, and
// carrying change notices between tills.
struct pg_conn;
class QSocketNotifier;

namespace ServerLink {

// The channel every till listens on and publishes its committed changes to.
inline constexpr char kChangeChannel[] = "tandrel_changes";

// The connection to the server is broken (the server stopped, the network went away): a
// failed statement on a live connection is an ordinary error instead.
bool connectionLost(const QSqlDatabase& db);

// A connection of its own that only LISTENs on the channel and tells `heard` each payload
// another till sent, `lost` when the server goes away. The till's working connection cannot
// do this job: a query whose rows were not all read keeps it busy in libpq's eyes, and libpq
// reads no notice until then.
class NoticeListener : public QObject
{
public:
    // `ownBackend` gives the server process of the till's working connection, whose own
    // notices are not told again.
    NoticeListener(const QString& host, int port, const QString& database, const QString& user,
                   const QString& password, const QString& sslmode, std::function<int()> ownBackend,
                   std::function<void(const QString& payload)> heard, std::function<void()> lost,
                   QObject* parent = nullptr);
    ~NoticeListener() override;
    bool listening() const { return m_conn != nullptr; }

private:
    void readNotices();

    pg_conn* m_conn = nullptr;
    std::function<int()> m_ownBackend;
    std::function<void(const QString&)> m_heard;
    std::function<void()> m_lost;
    QSocketNotifier* m_notifier = nullptr;
};

// The server process behind a working connection (0 when unknown).
int backendOf(const QSqlDatabase& db);

// A notice as the payload of a NOTIFY (at most the server's 8000 bytes: too many product
// codes are sent as "any product"), and back. Anything else on the channel is no notice.
QByteArray encode(const ShopChange& change);
std::optional<ShopChange> decode(const QString& payload);

// The libpq settings the data-source file may name: only known, checked values.
bool isValidSslMode(const QString& mode);

} // namespace ServerLink
