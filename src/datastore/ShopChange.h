#pragma once

#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// What one committed action changed, as plain values: the same notice can later arrive
// from another till sharing the database.
struct ShopChange
{
    // Who caused a change, as the window hearing it sees it.
    enum class Origin { ThisWindow, OtherWindow, OtherTill };

    enum Kind : unsigned {
        None = 0,
        Products = 1u << 0,
        Categories = 1u << 1,
        Keywords = 1u << 2,
        Customers = 1u << 3,
        Suppliers = 1u << 4,
        Staff = 1u << 5,      // staff and shippers
        Documents = 1u << 6,  // documents and their numbers
        Stock = 1u << 7,
        Settings = 1u << 8,   // settings and company texts
        // A restore or a clearing: every kind at once, so a window asking for any kind hears it.
        Everything = (1u << 9) - 1,
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    Kinds kinds;
    // The products whose entry or stock changed; empty: any may have.
    QStringList productCodes;
    // The window whose action committed it (see ActionOrigin); null when no window named
    // itself, or when notices of several were gathered into this one.
    QPointer<const QObject> by;
    bool fromOtherTill = false;

    bool touches(Kinds wanted) const { return (kinds & wanted) != Kinds(); }
    bool allProducts() const { return touches(Kinds(Products) | Stock) && productCodes.isEmpty(); }
    void add(Kinds more, const QStringList& codes = {});
    // Gathers another notice into this one: it is this window's own only when all were.
    void merge(const ShopChange& other);
    Origin originFor(const QObject* window) const;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(ShopChange::Kinds)
Q_DECLARE_METATYPE(ShopChange)

// Carries every committed change of the shop's data to whoever shows it, after the action
// that made it has returned: a notice is gathered and told when the event loop next turns,
// together with every other notice gathered meanwhile, so a burst of commits is read once.
// Nothing is told while the database is inside a write (see setHeld): no one reads a
// database that a service is still writing.
//
// Without an event loop (no QCoreApplication, a worker's plain thread) there is no window to
// follow a notice: they are gathered until deliver() is called.
class ChangeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Gathers the change for the next turn of the event loop; an empty one says nothing.
    void notify(const ShopChange& change);
    // Tells at once what was gathered (unless held).
    void deliver();
    bool pending() const { return m_gathered.kinds != ShopChange::Kinds(); }
    // Nothing is told while `held` says so; told as soon as it no longer does.
    void setHeld(std::function<bool()> held) { m_held = std::move(held); }

Q_SIGNALS:
    void changed(const ShopChange& change);
    // On a server: false while this till cannot hear the other tills' notices (the server
    // went away), true once it hears them again.
    void hearingOtherTills(bool hearing);
    // True while an action waits for a server that is slow to answer; false once it is over.
    void waitingForServer(bool waiting);

private:
    void post();

    ShopChange m_gathered;
    bool m_posted = false;
    std::function<bool()> m_held;
};
