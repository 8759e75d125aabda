#pragma once

#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QStringList>

// What one committed action changed, as plain values: the same notice can later arrive
// from another till sharing the database.
struct ShopChange
{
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

    bool touches(Kinds wanted) const { return (kinds & wanted) != Kinds(); }
    bool allProducts() const { return touches(Kinds(Products) | Stock) && productCodes.isEmpty(); }
    void add(Kinds more, const QStringList& codes = {});
};
Q_DECLARE_OPERATORS_FOR_FLAGS(ShopChange::Kinds)
Q_DECLARE_METATYPE(ShopChange)

// Carries every committed change of the shop's data to whoever shows it.
class ChangeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Says nothing for an empty change.
    void notify(const ShopChange& change);

Q_SIGNALS:
    void changed(const ShopChange& change);
    // On a server: false while this till cannot hear the other tills' notices (the server
    // went away), true once it hears them again.
    void hearingOtherTills(bool hearing);
    // True while an action waits for a server that is slow to answer; false once it is over.
    void waitingForServer(bool waiting);
};
