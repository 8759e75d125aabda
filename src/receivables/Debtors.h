#pragma once

#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "datastore/ListQuery.h"
#include "reports/ExportTable.h"

#include <QCoreApplication>

class Database;
struct Session;

// The debt table qiankuan (one row per customer: 客户, 应收款, 已收款, 欠款) rebuilt from
// xianjin, and the debtor list "欠 款 客 户 列 表" with its print and export.
class Debtors
{
    Q_DECLARE_TR_FUNCTIONS(Debtors)

public:
    Debtors(const Database& db, const Session& session);

    // Empties and refills qiankuan in one transaction that holds the table for itself,
    // so a reader never sees it half filled and two rebuilds never add up. Throws DbError.
    void rebuild() const;
    // The same inside the caller's transaction (the schema upgrade).
    static void rebuildIn(const Database& db);

    // Customers who owe, largest debt first (the customer selector of the ledger).
    static ListQuery owingNames();

    struct Listing
    {
        Decimal grandTotal; // over every customer, credits included
        ListQuery grid;     // customers with a positive debt, largest first
    };
    // Triggers keep qiankuan current with every write to xianjin; this reads it.
    // Throws DbError.
    Listing load() const;
    static QString grandTotalCaption(const Decimal& total);

    // The export: customers with a positive debt and the grand-total line.
    ExportTable exportTable() const;
    // "客 户 欠 款 清 单": customers with debt or credit; the total is their sum.
    ListSheet printSheet() const;

private:
    const Database& m_db;
    const Session& m_session;
};
