#pragma once

// A writable copy of the seeded shop, for benchmarks that write: the seeded shop itself
// stays as generated, so every run starts from the same data.

#include "BenchMain.h"

#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

// The copy is opened the way the program opens its folder; "admin" is the current user.
struct ShopCopy
{
    QTemporaryDir dir;
    std::unique_ptr<DataFolder> folder;
    Database db;
    Session session;

    ShopCopy()
    {
        QString error;
        const QString home = dir.filePath(QStringLiteral("shop"));
        if (!cloneShop(shopHome(), home, &error))
            qFatal("cannot copy the seeded shop: %s", qPrintable(error));
        folder = std::make_unique<DataFolder>(home);
        folder->prepare(&error);
        folder->registerIfMarked(&error);
        if (!folder->openDatabase(db, &error))
            qFatal("cannot open the copy: %s", qPrintable(error));
        session.CurrentUser = QStringLiteral("admin");
    }
};

} // namespace bench
