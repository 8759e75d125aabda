#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "datastore/ListQuery.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

class Database;
struct Session;

// "供货商往来账": one supplier's money rows (fukuan) over a range of days, each with the
// balance owed after it, the balance brought forward from before the range and the balance
// at its end; its print and export. For administrators only.
class SupplierLedger
{
    Q_DECLARE_TR_FUNCTIONS(SupplierLedger)

public:
    SupplierLedger(const Database& db, const Session& session);

    struct Entry
    {
        QString date;
        QString number;
        QString kind;
        Decimal purchase; // what a purchase (or its void, below 0) adds to the debt
        Decimal returned; // goods sent back, as an amount off the debt
        Decimal paid;     // below 0: money the supplier paid back
        Decimal balance;  // owed after this row; below 0 the supplier holds credit
        QString handledBy;
        QString note;
    };
    struct Ledger
    {
        std::optional<Notice> refusal; // nothing was read
        QString supplier;
        QString from; // "yyyy-MM-dd"; empty: from the first row
        QString to;   // empty: to the last row
        bool broughtForward = false; // rows before `from` make "上期结余"
        Decimal opening;
        QList<Entry> entries;
        Decimal purchases;
        Decimal returns;
        Decimal paid;
        Decimal closing;
    };
    // Throws DbError.
    Ledger ledger(const QString& supplier, const QString& from, const QString& to) const;

    // The suppliers that have money rows, by name (the supplier selector).
    static ListQuery suppliers();
    static QString broughtForwardCaption() { return tr("上期结余"); }

    ListSheet printSheet(const Ledger& ledger) const;
    ExportTable exportTable(const Ledger& ledger) const;

private:
    const Database& m_db;
    const Session& m_session;
};
