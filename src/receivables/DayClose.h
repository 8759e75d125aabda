#pragma once

#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "common/PaymentWays.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// "交班日结": what came in and went out of one operator's till (or every till) in a shift
// of a day, per way of paying, and the cash the drawer should hold; the operator's count
// against it is kept as a close that is never changed. A shift is what no earlier close of
// the same operator (or of the whole shop) counted: what is committed after a close belongs
// to the next shift.
class DayClose
{
    Q_DECLARE_TR_FUNCTIONS(DayClose)

public:
    DayClose(const Database& db, const Session& session);

    struct Figures
    {
        QString day;          // "yyyy-mm-dd" as the money rows carry it
        QString operatorName; // the payee of the rows; empty: every operator
        Payment sales;      // taken for sales documents
        Payment repayments; // taken for debts
        Payment refunds;    // paid back for returns, as amounts paid out
        // Paid to suppliers (fukuan's paid parts), as amounts paid out; a supplier's cash
        // refund is below 0. Closes from before have none.
        Payment suppliers;
        Decimal openingFloat;
        Decimal expectedCash; // float + cash taken - cash paid back - cash paid to suppliers
        int documents = 0;    // sales documents standing
        int voids = 0;        // sales documents voided
        int returns = 0;

        Payment takenIn() const;
    };
    struct Close : Figures
    {
        qint64 id = 0;
        QString closedBy;
        QString closedAt; // "yyyy-mm-dd hh:mm:ss"
        Decimal counted;
        Decimal difference; // counted - expected: below 0 the drawer is short
    };

    // The drawer as counted against the cash it should hold.
    struct DrawerCount
    {
        bool entered = false; // a count was typed
        Decimal counted;      // as typed, read the forgiving way; nothing typed is 0
        Decimal difference;   // counted - expected: below 0 the drawer is short
    };
    static DrawerCount countDrawer(const QString& counted, const Decimal& expectedCash);

    // The shift as it stands now, not stored. Throws DbError.
    Figures figures(const QString& day, const QString& operatorName, const Decimal& openingFloat) const;

    struct Outcome
    {
        std::optional<QString> refusal; // nothing was stored
        Close close;
    };
    // Why the session may not close this shift: nobody is logged in, or an operator asks
    // for the whole shop or another operator. nullopt when it may.
    std::optional<QString> rightsProblem(const QString& operatorName) const;
    // Counts the shift again inside the write and stores it with the counted cash.
    Outcome close(const QString& day, const QString& operatorName, const QString& openingFloat,
                  const QString& counted) const;

    // The closes of a day, oldest first. Throws DbError.
    QList<Close> closes(const QString& day) const;
    // The operators who took money or paid suppliers on a day, by name. Throws DbError.
    QStringList operatorsOf(const QString& day) const;

    static QString everyOperator(); // "全部"
    // The printed close: the A4 list and the ticket's text lines (columns wide).
    static ListSheet printSheet(const Session& session, const Close& close);
    static QStringList ticketLines(const Close& close, int columns);
    // "付供货商现金" and the other ways with their amounts, the ways paid only.
    static QList<std::pair<QString, Decimal>> supplierLines(const Payment& paid);

private:
    const Database& m_db;
    const Session& m_session;
};
