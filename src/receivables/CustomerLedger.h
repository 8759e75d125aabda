#pragma once

#include "common/Decimal.h"
#include "common/ListPrint.h"
#include "datastore/ListQuery.h"
#include "common/PaymentWays.h"
#include "reports/ExportTable.h"
#include "common/ActionResult.h"

#include <QCoreApplication>
#include <functional>
#include <optional>

class Database;
struct Session;

// "客户欠款明细": one customer's unsettled money movements (xianjin rows whose receivable
// and received differ), their totals, the repayment, the statement print and the export.
class CustomerLedger
{
    Q_DECLARE_TR_FUNCTIONS(CustomerLedger)

public:
    CustomerLedger(const Database& db, const Session& session);

    struct Totals
    {
        Decimal receivable;
        Decimal received;
        Decimal discount;
        Decimal debt() const { return receivable - received; }
    };
    struct Ledger
    {
        bool found = false; // false: "没有欠款记录！"
        Totals totals;
        ListQuery grid;
    };
    // Throws DbError.
    Ledger search(const QString& customer) const;

    // Who a typed name means: the customer of that very name, else the one customer with
    // unsettled rows whose name contains it. With several such customers `customer` is
    // empty and `candidates` lists them for choosing. Throws DbError.
    struct NameMatch
    {
        QString customer;
        QStringList candidates;
    };
    NameMatch findCustomer(const QString& typed) const;
    // Customers with unsettled rows whose name contains the text, by name.
    static ListQuery customersLike(const QString& typed);
    static QString amountCaption(const Decimal& amount); // "####0.00" + " 元"
    static QString noRecords() { return tr("没有欠款记录！"); }

    struct RepaymentInput
    {
        QString customer;
        QString summary;
        QString amount;
        QString payee;
        QString date;
        std::optional<Payment> payment; // all cash when not given
    };
    struct Repayment
    {
        std::optional<Notice> refusal;
        QString number;     // the repayment's document number
        QString nextNumber; // the number the box shows afterwards
    };
    // Checks the amount against the customer's debt as stored, then writes the repayment
    // row and registers its number, all in one transaction.
    Repayment repay(const RepaymentInput& in) const;
    // The number the next document would get (the panel's number box).
    QString nextNumber() const;

    ExportTable exportTable(const QString& customer) const;
    // The printed statement of the customer ("dayinzhangdan").
    ListSheet statement(const QString& customer) const;

private:
    // One unsettled row, trimmed as statements show it.
    struct Row
    {
        QString number;
        QString customer;
        QString summary;
        Decimal receivable;
        Decimal received;
        Decimal debt;
        QString date;
        QString payee;
    };
    // Calls `use` with each row of the ledger, oldest first, and returns their totals.
    Totals eachRow(const QString& customer, const std::function<void(const Row&)>& use) const;
    Totals totalsOf(const QString& customer) const;

    const Database& m_db;
    const Session& m_session;
};
