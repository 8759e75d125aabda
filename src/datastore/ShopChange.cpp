/*
 * Folds change notices into one and hands them on once per turn of the event loop. ShopChange::add
 * widens a notice to any product as soon as one write names no codes, and merge() gathers several
 * notices while keeping the window that caused them only when all agree. ChangeNotifier::notify
 * gathers into m_gathered, post() queues at most one deliver() at a time, and deliver() retries
 * every 5 ms while `held` reports a write in progress.
 */
#include "datastore/ShopChange.h"

#include <QMetaObject>
#include <QTimer>

void ShopChange::add(Kinds more, const QStringList& codes)
{
    // Products named by one write but not by another: any product may have changed.
    const bool wasAll = allProducts();
    kinds |= more;
    // Codes matter only for product or stock kinds, and a notice that already meant any product
    // must not be narrowed to a few codes: after add(Stock, {}), a later add(Products, {"A"})
    // still leaves it empty.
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

void ShopChange::merge(const ShopChange& other)
{
    if (other.kinds == Kinds())
        return;
    if (kinds == Kinds()) {
        *this = other;
        return;
    }
    add(other.kinds, other.productCodes);
    if (by != other.by)
        by = nullptr;
    fromOtherTill = fromOtherTill || other.fromOtherTill;
}

ShopChange::Origin ShopChange::originFor(const QObject* window) const
{
    if (fromOtherTill)
        return Origin::OtherTill;
    return by && by == window ? Origin::ThisWindow : Origin::OtherWindow;
}

void ChangeNotifier::notify(const ShopChange& change)
{
    if (change.kinds == ShopChange::Kinds())
        return;
    m_gathered.merge(change);
    post();
}

void ChangeNotifier::post()
{
    // std::exchange sets the flag and returns its old value, so a burst of notify() calls queues a
    // single deliver().
    if (std::exchange(m_posted, true))
        return;
    QMetaObject::invokeMethod(this, &ChangeNotifier::deliver, Qt::QueuedConnection);
}

void ChangeNotifier::deliver()
{
    m_posted = false;
    if (!pending())
        return;
    if (m_held && m_held()) {
        // Only an event loop run inside a write gets here; told once the write is over.
        m_posted = true;
        QTimer::singleShot(5, this, &ChangeNotifier::deliver);
        return;
    }
    // The gathered notice is reset before the signal runs, so a notify() from a slot starts a
    // fresh gathering and posts again.
    Q_EMIT changed(std::exchange(m_gathered, ShopChange()));
}
