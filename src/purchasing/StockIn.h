#pragma once

#include "common/PaymentWays.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class Database;
struct Session;

// Stock-in ("进货录入"): lines of one delivery collected in the scratch document, then
// committed in one transaction into jinhuo, the stock and average cost of pinming, new
// products and the supplier list.
class StockIn
{
    Q_DECLARE_TR_FUNCTIONS(StockIn)

public:
    StockIn(const Database& db, const Session& session, PurchaseDocument& document);

    // Adds one line (Command11). A new product gets the next code of the chosen category;
    // a product that exists keeps its own.
    ActionResult addLine(const PurchaseLineInput& line);

    // What the commit records as paid now: the amount as typed and its ways (nullopt: all
    // in cash). Without it the commit takes the shop's "进货默认付款方式".
    void payNow(const QString& amount, const std::optional<Payment>& ways = std::nullopt);

    // Commits the document (Command12); `current` is the grid row being edited, taken
    // over first. Administrators only. Besides the lines, a fukuan row per supplier: the
    // delivery's amount owed and what was paid now; what was not paid is the shop's debt.
    ActionResult commit(const std::optional<PurchaseGridEdit>& current = std::nullopt);

    // The number the document just committed got.
    QString committedNumber() const { return m_committedNumber; }

    // The code a line of this name in this category gets. Refused with a message when a
    // new product's category is not a valid code or is full.
    struct CodeChoice
    {
        QString code;
        QString refusal;
    };
    CodeChoice codeFor(const QString& name, const QString& category) const;

private:
    // Why the product of this name cannot take the barcode: not a barcode, another
    // product's, another new product's on this document, or it has another already.
    std::optional<QString> barcodeProblem(const QString& name, const QString& barcode) const;

    struct PaidNow
    {
        QString amount;
        std::optional<Payment> ways;
    };
    // Writes the money rows of a delivery owing `owed` to each supplier; a refusal when
    // what was paid now cannot be recorded.
    std::optional<ActionResult> recordPayment(const SupplierAccount::Owed& owed, const QString& date,
                                              const QString& number) const;

    const Database& m_db;
    const Session& m_session;
    PurchaseDocument& m_document;
    QString m_committedNumber;
    std::optional<PaidNow> m_paidNow;
};

// The text of the total box: the document's sum, "####0.00", empty when it has no line.
QString purchaseDocumentTotal(const Database& db);
