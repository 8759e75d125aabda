#pragma once

#include "common/PaymentWays.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// Return to supplier ("库存退货录入"): lines stored in jinhuo as negative purchase lines
// with the supplier written "退货给： " + name, sharing the stock-in number series.
class ReturnToSupplier
{
    Q_DECLARE_TR_FUNCTIONS(ReturnToSupplier)

public:
    ReturnToSupplier(const Database& db, const Session& session, PurchaseDocument& document);

    // Adds one return line (Command1). Only a product in the catalogue can be returned,
    // and never more than its stock, counting what this document already returns of it.
    ActionResult addLine(const PurchaseLineInput& line);

    // How the supplier settles the goods returned: "冲抵欠款" lowers the shop's debt to it
    // (the default), "退回现金/其他方式" is money paid back, in `ways` (of the return's
    // amount, above zero; nullopt: all in cash).
    enum class Settlement { OffsetDebt, Refund };
    static QStringList settlementTexts(); // in the order of the enum
    void settle(Settlement how, const std::optional<Payment>& ways = std::nullopt);

    // Commits the return ("退货单确认", Command9). Administrators only. Besides the lines,
    // a fukuan row "退货" per supplier: the return's amount off the debt, and what the
    // supplier paid back when it did.
    ActionResult commit(const std::optional<PurchaseGridEdit>& current = std::nullopt);

    QString committedNumber() const { return m_committedNumber; }

    // The supplier column of a return line.
    static QString returnSupplierText(const QString& supplier);

private:
    // The money rows of a return taking `owed` (below zero) off each supplier's account.
    std::optional<ActionResult> recordSettlement(const SupplierAccount::Owed& owed, const QString& date,
                                                 const QString& number) const;

    const Database& m_db;
    const Session& m_session;
    PurchaseDocument& m_document;
    QString m_committedNumber;
    Settlement m_settlement = Settlement::OffsetDebt;
    std::optional<Payment> m_refundWays;
};
