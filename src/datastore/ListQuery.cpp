/*
 * Runs the list's statement and collects each row's first column as text, in row order.
 */
#include "datastore/ListQuery.h"

#include "datastore/Database.h"

#include <QSqlQuery>

QStringList firstColumnOf(const Database& db, const ListQuery& list)
{
    QStringList values;
    QSqlQuery q = db.exec(list.sql, list.params);
    while (q.next())
        values << q.value(0).toString();
    return values;
}
