#pragma once

#include "common/ActionResult.h"
#include "common/Decimal.h"
#include "common/PaymentWays.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class Database;
struct Session;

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
class SupplierAccount
{
    Q_DECLARE_TR_FUNCTIONS(SupplierAccount)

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

    // What a document owes each supplier, in the order the suppliers first come.
    using Owed = QList<QPair<QString, Decimal>>;
    static void owe(Owed& owed, const QString& supplier, const Decimal& amount);
    // A document's rows, one per supplier: owed[i] and paid[i], the ways spread over them
    // (spread), dated as the document is (empty: today). Inside the caller's transaction;
    // what stops it, else nullopt.
    static std::optional<QString> addDocumentRows(const Database& db, const QString& number, const QString& summary,
                                                  const Owed& owed, const QList<Decimal>& paid, const Payment& ways,
                                                  const QString& handler, const QString& date = {});
    // The date a document's lines carry, when it is one (yyyy-MM-dd); else empty.
    static QString documentDate(const QStringList& lineDates);

    // Takes back every row of the document `number` (a void): per supplier, one row under
    // `summary` whose amounts and ways are the negatives of the sums of its rows. Nothing
    // for a document without rows, as every purchase from before the rows were kept.
    static void reverseDocument(const Database& db, const QString& number, const QString& summary,
                                const QString& handler, const QString& note);

    // Hands the ways of one payment out to several suppliers, each its share in the order
    // of the ways, so that every row's parts add up to what it paid. The shares add up to
    // the payment, all of one sign with it.
    static QList<Payment> spread(Payment ways, const QList<Decimal>& shares);

    // "进货默认付款方式": what a stock-in proposes as paid now. A shop that never chose
    // pays in full in cash, as every stock-in did before debts to suppliers were kept.
    enum class StockInDefault { PaidInCash, OnCredit };
    // "全部现金付清", "全部赊账", in the order of the enum.
    static QStringList stockInDefaultTexts();
    static StockInDefault stockInDefault(const Database& db);
    // An administrator's choice, kept for every till. Refused for others.
    static ActionResult setStockInDefault(const Database& db, const Session& session, StockInDefault choice);
};
