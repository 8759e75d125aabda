#include "datastore/DocumentNumbers.h"

#include "common/Formats.h"
#include "datastore/Database.h"

#include <QObject>

namespace {

// The advisory lock of the numbers shared by sales, returns and repayments: held from
// reading the count to the commit, so take() comes last in an action.
constexpr qint64 kNumbersLock = 0x62686e6f; // "bhno"

qint64 issuedCount(const Database& db)
{
    // Triggers keep the count in a row of its own (on a server since schema step 23).
    return db.scalar(QStringLiteral("SELECT n FROM bianhao_count")).toLongLong();
}

// Away from the server a till numbers its sales in a series of its own: its till number
// (given by the server) after an L, so no two tills and no server number ever meet.
QString offlineSeries(const Database& db, const QString& prefix)
{
    const QString till = db.scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"), {QStringLiteral("till_number")})
                             .toString();
    if (till.isEmpty())
        throw DbError(QObject::tr("这台收银机还没有在服务器上登记，离线时不能给单据编号。"));
    return prefix + QStringLiteral("L") + till + QLatin1Char('-');
}

} // namespace

namespace DocumentNumbers {

QString next(const Database& db, const QString& prefix)
{
    if (db.onLocalCopy()) {
        const QString series = offlineSeries(db, prefix);
        const qint64 n =
            db.scalar(QStringLiteral("SELECT n FROM danhaoxulie WHERE mingcheng = ?"), {series}).toLongLong();
        return series + formatDocNumber(n + 1);
    }
    return prefix + formatDocNumber(issuedCount(db) + 1);
}

QString take(const Database& db, const QString& prefix)
{
    if (db.onLocalCopy())
        return takeInSeries(db, offlineSeries(db, prefix));
    if (!db.isSqlite())
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kNumbersLock)).finish();
    qint64 n = issuedCount(db) + 1;
    QString number = prefix + formatDocNumber(n);
    while (db.exists(QStringLiteral("SELECT 1 FROM bianhao WHERE bianhao = ?"), {number}))
        number = prefix + formatDocNumber(++n);
    return number;
}

QString takeInSeries(const Database& db, const QString& prefix)
{
    db.exec(QStringLiteral("INSERT INTO danhaoxulie(mingcheng, n) VALUES (?, 0) ON CONFLICT DO NOTHING"), {prefix})
        .finish();
    db.exec(QStringLiteral("UPDATE danhaoxulie SET n = n + 1 WHERE mingcheng = ?"), {prefix}).finish();
    const qint64 n = db.scalar(QStringLiteral("SELECT n FROM danhaoxulie WHERE mingcheng = ?"), {prefix}).toLongLong();
    return prefix + formatDocNumber(n);
}

} // namespace DocumentNumbers
