/*
 * Gives stock-in and return documents their next number from the jinhuo table.
 */
#include "purchasing/PurchaseNumbers.h"

#include "common/Formats.h"
#include "datastore/Database.h"

namespace PurchaseNumbers {

QString next(const Database& db)
{
    // Numerically: "1000000" must come after "999999".
    const QVariant max = db.scalar(QStringLiteral("SELECT MAX(CAST(b AS INTEGER)) FROM jinhuo"));
    // On an empty table the maximum is NULL, which reads as 0, so numbering starts at 1.
    return formatDocNumber(max.toLongLong() + 1);
}

} // namespace PurchaseNumbers
