#pragma once

#include "datastore/Database.h"

#include <QString>
#include <QVariant>

// Gives the product of that code a pack of `factor` base units, with its own barcode when
// one is given (prices: the base price × factor).
inline void addPack(const Database& db, const QString& productCode, const QString& name, const QString& factor,
                    const QString& barcode = {})
{
    db.exec("INSERT INTO baozhuang(spid, mingcheng, huansuan, tiaoma, xuhao) SELECT id, ?, ?, ?, "
            "(SELECT COUNT(*) + 1 FROM baozhuang) FROM pinming WHERE bianma = ?",
            {name, factor, barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(barcode),
             productCode})
        .finish();
}
