#pragma once

#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>
#include <QString>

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

    // Commits the return ("退货单确认", Command9). Administrators only.
    ActionResult commit(const std::optional<PurchaseGridEdit>& current = std::nullopt);

    QString committedNumber() const { return m_committedNumber; }

    // The supplier column of a return line.
    static QString returnSupplierText(const QString& supplier);

private:
    const Database& m_db;
    const Session& m_session;
    PurchaseDocument& m_document;
    QString m_committedNumber;
};
