#include "salesdesk/DocumentNumbers.h"

#include "common/Formats.h"
#include "datastore/Database.h"

namespace DocumentNumbers {

QString next(const Database& db, const QString& prefix)
{
    const qint64 issued =
        db.scalar(QStringLiteral("SELECT COUNT(DISTINCT bianhao) FROM bianhao")).toLongLong();
    return prefix + formatDocNumber(issued + 1);
}

} // namespace DocumentNumbers
