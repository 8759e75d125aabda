#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// A statement and its bound values, for a lazy list model (see ProductCatalog::open).
struct ListQuery
{
    QString sql;
    QVariantList params;
};

// The first column of every row of the list, as texts: a box's entries. Throws DbError.
QStringList firstColumnOf(const Database& db, const ListQuery& list);
