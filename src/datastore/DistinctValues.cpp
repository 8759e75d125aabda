#include "DistinctValues.h"

QString distinctValuesSql(const char* table, const char* column)
{
    // "> ''" leaves out NULL and blank and lets a partial index on the non-blank values serve;
    // the step needs it too, or SQLite cannot use that index and reads the whole table for
    // every value. SQLite seeks to the first bound named and walks up to the other, so the
    // step names "> v.x" first: one seek per value, whichever the index.
    return QStringLiteral("WITH RECURSIVE v(x) AS ("
                          "SELECT MIN(%2) FROM %1 WHERE %2 > '' "
                          "UNION ALL "
                          "SELECT (SELECT MIN(%2) FROM %1 WHERE %2 > v.x AND %2 > '') FROM v WHERE v.x IS NOT NULL) "
                          "SELECT x FROM v WHERE x IS NOT NULL")
        .arg(QLatin1String(table), QLatin1String(column));
}
