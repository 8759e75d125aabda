#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "common/PaymentWays.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

class Database;
struct Session;

// "付款给供货商": money the shop pays a supplier against what it owes (fukuan rows), or in
// advance, with the voucher's details for printing now or later. Administrators only.
class SupplierPayments
{
    Q_DECLARE_TR_FUNCTIONS(SupplierPayments)

public:
    SupplierPayments(const Database& db, const Session& session);

    struct Input
    {
        QString supplier; // gonghuodanwei.jianming
        QString amount;   // as typed
        std::optional<Payment> payment; // all cash when not given
        bool advance = false; // "预付": may pay more than is owed, the rest kept as credit
        QString note;
    };
    // One fukuan row, its number (FK…), an audit row, all in one transaction; the debt is
    // read again inside it, so two tills paying the last debt at once pay it once.
    // value = the number.
    ActionResult pay(const Input& in) const;

    // What the shop owes the supplier now; below zero it is credit. Throws DbError.
    Decimal debtOf(const QString& supplier) const;

    struct SupplierDebt
    {
        QString supplier;
        Decimal debt;
    };
    // Every registered supplier with its debt, by name; empty for an operator. Throws DbError.
    QList<SupplierDebt> suppliers() const;

    struct Voucher
    {
        QString number;
        QString supplier;
        QString summary; // "付款", or "预付" when it left credit with the supplier
        Decimal amount;
        Payment payment;
        QString note;
        QString date;
        QString time;
        QString operatorName;
        Decimal debtBefore;
        Decimal debtAfter;
    };
    // The supplier's payments, newest first (at most `limit`), their debts left at 0; empty
    // for an operator. Throws DbError.
    QList<Voucher> recent(const QString& supplier, int limit = 50) const;
    // The payment of this number, as its voucher prints it; nullopt when there is none or
    // the session is an operator's. Throws DbError.
    std::optional<Voucher> voucher(const QString& number) const;

    static QString advanceText() { return tr("预付"); }
    static QString paymentText() { return tr("付款"); }
    static QString actionText() { return tr("付款给供货商"); }

private:
    const Database& m_db;
    const Session& m_session;
};
