#include "datastore/ShopChange.h"

void ShopChange::add(Kinds more, const QStringList& codes)
{
    // Products named by one write but not by another: any product may have changed.
    const bool wasAll = allProducts();
    kinds |= more;
    if (!(more & (Kinds(Products) | Stock)) || wasAll)
        return;
    if (codes.isEmpty()) {
        productCodes.clear();
        return;
    }
    for (const QString& code : codes) {
        if (!productCodes.contains(code))
            productCodes.append(code);
    }
}

void ChangeNotifier::notify(const ShopChange& change)
{
    if (change.kinds != ShopChange::Kinds())
        Q_EMIT changed(change);
}
