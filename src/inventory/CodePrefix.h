#pragma once

#include <QString>
#include <QVariantList>

// A WHERE clause (with its trailing blank) and its bound values.
struct SqlCondition
{
    QString sql;
    QVariantList params;
};

// The products whose code starts with `prefix`. Codes compare as text; the range lets the
// bianma index find a prefix, the substr keeps the rule exact. An empty prefix matches none.
inline SqlCondition codePrefixCondition(const QString& prefix)
{
    if (prefix.isEmpty())
        return {QStringLiteral("WHERE 1 = 0 "), {}};
    QString upper = prefix;
    upper[upper.size() - 1] = QChar(upper.back().unicode() + 1);
    return {QStringLiteral("WHERE bianma >= ? AND bianma < ? AND substr(bianma, 1, %1) = ? ").arg(prefix.size()),
            {prefix, upper, prefix}};
}
