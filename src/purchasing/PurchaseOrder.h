#pragma once

#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>

class Database;

// The purchase order ("采 购 单"): lines collected in the scratch document only to be
// printed; nothing reaches jinhuo or the stock.
class PurchaseOrder
{
    Q_DECLARE_TR_FUNCTIONS(PurchaseOrder)

public:
    PurchaseOrder(const Database& db, PurchaseDocument& document);

    // Command3.
    ActionResult addLine(const PurchaseLineInput& line);

private:
    const Database& m_db;
    PurchaseDocument& m_document;
};
