#pragma once

#include "common/Decimal.h"
#include "common/PaymentWays.h"

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <stdexcept>

class Database;

// One money row of a supplier's account (fukuan): what it adds to the shop's debt to the
// supplier and what it paid, with the ways it was paid.
struct SupplierMoneyRow
{
    QString number;   // bianhao: the document it belongs to
    QString supplier; // gonghuo: gonghuodanwei.jianming
    QString summary;  // zhaiyao: "进货", "退货", "作废", …
    Decimal owed;     // yingfu
    Decimal paid;     // yifu
    Payment ways;     // the parts of `paid`
    QString handler;  // jingshouren
    QString date;     // riqi 'yyyy-MM-dd'; empty: today
    QString time;     // shijian 'hh:mm:ss'; empty: now
    QString note;     // beizhu
};

// The shop's debt to its suppliers, kept as rows of fukuan that are never changed.
class Payables
{
    Q_DECLARE_TR_FUNCTIONS(Payables)

public:
    // A row that breaks the rules of addRow.
    class BadRow : public std::runtime_error
    {
    public:
        explicit BadRow(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
        QString text() const { return m_text; }

    private:
        QString m_text;
    };

    // Debt to the supplier: SUM(yingfu) − SUM(yifu), summed exactly; below zero the shop
    // has paid in advance. A supplier without rows (every purchase from before the rows
    // were kept) is 0.
    static Decimal debtOf(const Database& db, const QString& supplier);

    // Why the row may not be written (no supplier, amounts beyond cents, ways not adding
    // up to what was paid or going the other way); nullopt when it may.
    static std::optional<QString> problem(const SupplierMoneyRow& row);

    // Writes the row inside the caller's transaction. Throws BadRow when problem() has
    // something to say, DbError when the database refuses.
    static void addRow(const Database& db, const SupplierMoneyRow& row);
};
