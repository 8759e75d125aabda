#include "purchasing/PurchaseOrder.h"

#include "datastore/Database.h"
#include "purchasing/PurchaseLines.h"

PurchaseOrder::PurchaseOrder(const Database& db, PurchaseDocument& document) : m_db(db), m_document(document) {}

ActionResult PurchaseOrder::addLine(const PurchaseLineInput& in)
{
    if (auto refusal = PurchaseLines::refuseInput(in, false))
        return *refusal;
    try {
        WriteTransaction tx(m_db);
        PurchaseLines::addTyped(m_db, in, in.code.trimmed(), PurchaseDocument::Mode::Order);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    m_document.linesAdded();
    return ActionResult::doneSaying();
}
