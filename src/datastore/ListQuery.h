#pragma once

#include <QString>
#include <QVariantList>

// A statement and its bound values, for a lazy list model (see ProductCatalog::open).
struct ListQuery
{
    QString sql;
    QVariantList params;
};
