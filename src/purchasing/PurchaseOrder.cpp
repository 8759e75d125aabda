/*
 * Adds typed lines to the scratch document for a purchase order. The input is checked, the unit is
 * resolved to its pack factor, and the line is stored in one write transaction before the document
 * is told that lines were added.
 */
#include "purchasing/PurchaseOrder.h"

#include "common/Formats.h"
#include "datastore/Database.h"
#include "purchasing/PurchaseLines.h"

PurchaseOrder::PurchaseOrder(const Database& db, PurchaseDocument& document) : m_db(db), m_document(document) {}

ActionResult PurchaseOrder::addLine(const PurchaseLineInput& in)
{
    if (auto refusal = PurchaseLines::refuseInput(in, false))
        return *refusal;
    try {
        WriteTransaction tx(m_db);
        const auto unit = PurchaseLines::typedUnit(m_db, in.name, in.unit, val(in.quantity));
        // A refusal from typedUnit, such as a quantity too fine for the store's decimals, is
        // returned as it is and no line is added.
        if (const auto* refusal = std::get_if<ActionResult>(&unit))
            return *refusal;
        PurchaseLines::addTyped(m_db, in, in.code.trimmed(), PurchaseDocument::Mode::Order,
                                std::get<PurchaseLines::TypedUnit>(unit).factor);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    // Runs only after the commit, so the document learns only of lines that were stored.
    m_document.linesAdded();
    return ActionResult::ok();
}
