#include "datastore/ServerLink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QSqlDriver>

#include <libpq-fe.h>

namespace ServerLink {

namespace {
constexpr qsizetype kMaxPayload = 7900;
} // namespace

namespace {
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


int backendOf(const QSqlDatabase& db)
{
    PGconn* conn = connectionOf(db);
    return conn ? PQbackendPID(conn) : 0;
}

NoticeListener::NoticeListener(const QString& host, int port, const QString& database, const QString& user,
                               const QString& password, const QString& sslmode, std::function<int()> ownBackend,
                               std::function<void(const QString& payload)> heard, std::function<void()> lost,
                               QObject* parent)
    : QObject(parent), m_ownBackend(std::move(ownBackend)), m_heard(std::move(heard)), m_lost(std::move(lost))
{
    // Keyword and value apart: nothing typed into the settings can add an option.
    const QByteArray values[] = {host.toUtf8(), QByteArray::number(port), database.toUtf8(), user.toUtf8(),
                                 password.toUtf8(), QByteArrayLiteral("5"),
                                 sslmode.isEmpty() ? QByteArrayLiteral("prefer") : sslmode.toUtf8()};
    const char* keywords[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "sslmode", nullptr};
    const char* vals[] = {values[0].constData(), values[1].constData(), values[2].constData(), values[3].constData(),
                          values[4].constData(), values[5].constData(), values[6].constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keywords, vals, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        return;
    }
    const QByteArray listen = QByteArrayLiteral("LISTEN ") + kChangeChannel;
    PGresult* r = PQexec(conn, listen.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        PQfinish(conn);
        return;
    }
    m_conn = conn;
    m_notifier = new QSocketNotifier(PQsocket(conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NoticeListener::readNotices);
}

NoticeListener::~NoticeListener()
{
    if (m_conn)
        PQfinish(m_conn);
}

void NoticeListener::readNotices()
{
    if (!PQconsumeInput(m_conn)) {
        // The server went away: its socket stays readable, so stop listening to it.
        m_notifier->setEnabled(false);
        m_lost();
        return;
    }
    const int own = m_ownBackend();
    while (PGnotify* n = PQnotifies(m_conn)) {
        if (n->be_pid != own && qstrcmp(n->relname, kChangeChannel) == 0)
            m_heard(QString::fromUtf8(n->extra));
        PQfreemem(n);
    }
}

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
    change.kinds = ShopChange::Kinds::fromInt(unsigned(kinds.toInteger()) & unsigned(ShopChange::Everything));
    if (!change.kinds)
        return std::nullopt;
    for (const QJsonValue& code : o.value(QStringLiteral("c")).toArray()) {
        if (code.isString())
            change.productCodes << code.toString();
    }
    return change;
}

bool isValidSslMode(const QString& mode)
{
    static const QStringList known{QStringLiteral("disable"), QStringLiteral("allow"),  QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return known.contains(mode);
}

} // namespace ServerLink
