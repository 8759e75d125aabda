#include "DistinctValues.h"

QString distinctValuesSql(const char* table, const char* column)
{
    // "> ''" leaves out NULL and blank and lets a partial index on the non-blank values serve.
    // Each step names one bound only: given two, SQLite seeks to the first and walks every
    // row up to the second, all the lines of every value before it.
    return QStringLiteral("WITH RECURSIVE v(x) AS ("
                          "SELECT MIN(%2) FROM %1 WHERE %2 > '' "
                          "UNION ALL "
                          "SELECT (SELECT MIN(%2) FROM %1 WHERE %2 > v.x) FROM v WHERE v.x IS NOT NULL) "
                          "SELECT x FROM v WHERE x IS NOT NULL")
        .arg(QLatin1String(table), QLatin1String(column));
}
