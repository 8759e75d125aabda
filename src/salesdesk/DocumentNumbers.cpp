#include "salesdesk/DocumentNumbers.h"

#include "common/Formats.h"
#include "datastore/Database.h"

namespace DocumentNumbers {

QString next(const Database& db, const QString& prefix)
{
    // bianhao is unique, so a plain count equals the count of distinct numbers and
    // needs no sort.
    const qint64 issued = db.scalar(QStringLiteral("SELECT COUNT(*) FROM bianhao")).toLongLong();
    return prefix + formatDocNumber(issued + 1);
}

} // namespace DocumentNumbers
