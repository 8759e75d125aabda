#include "salesdesk/DocumentNumbers.h"

#include "common/Formats.h"
#include "datastore/Database.h"

namespace {

qint64 issuedCount(const Database& db)
{
    // bianhao is unique, so a plain count equals the count of distinct numbers and
    // needs no sort.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM bianhao")).toLongLong();
}

} // namespace

namespace DocumentNumbers {

QString next(const Database& db, const QString& prefix)
{
    return prefix + formatDocNumber(issuedCount(db) + 1);
}

QString take(const Database& db, const QString& prefix)
{
    qint64 n = issuedCount(db) + 1;
    QString number = prefix + formatDocNumber(n);
    while (db.exists(QStringLiteral("SELECT 1 FROM bianhao WHERE bianhao = ?"), {number}))
        number = prefix + formatDocNumber(++n);
    return number;
}

} // namespace DocumentNumbers
