/*
 * Holds the purchasing window's document: its lines live in the scratch tables reached through
 * ScratchTables, and its mode and state live in a PurchaseDocState. Switching modes and clear()
 * empty the scratch document before telling the state. A grid edit is checked by editProblem() and
 * then written by takeOver() inside a write transaction; raiseLineOf() turns a repeated scan into
 * such an edit. deleteLine() moves the state to Empty once the last line is gone. editProblem,
 * editLine, raiseLineOf and deleteLine return database errors as failed results; the other methods
 * let DbError propagate.
 */
#include "purchasing/PurchaseDocument.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/Messages.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "masterdata/PackUnits.h"
#include "purchasing/PurchaseLines.h"

#include <QCoreApplication>

PurchaseDocument::PurchaseDocument(const Database& db) : m_db(db) {}

void PurchaseDocument::switchTo(Mode mode)
{
    // clear() empties the scratch lines and moves the state to Empty; Switched then sets the new
    // mode. Lines of the old mode therefore never remain under the new one.
    clear();
    m_state.switchTo(mode);
}

std::optional<PurchaseDocument::Mode> PurchaseDocument::leftoverDraft() const
{
    // Only the three document modes have a kind, so a Query document is never offered for
    // resuming. A kind that matches none of them gives nullopt.
    const auto kind = ScratchTables(m_db).uncommittedDocumentKind();
    for (Mode mode : {Mode::Entry, Mode::Return, Mode::Order})
        if (kind && *kind == kindOf(mode))
            return mode;
    return std::nullopt;
}

void PurchaseDocument::resume(Mode mode)
{
    // Only the state changes; the lines stay in scratch as the earlier run left them. Resumed
    // leads to Entering from any state.
    m_state.resume(mode);
}

QString PurchaseDocument::kindOf(Mode mode)
{
    switch (mode) {
    case Mode::Entry: return QStringLiteral("jinhuo");
    case Mode::Return: return QStringLiteral("tuihuo");
    case Mode::Order: return QStringLiteral("caigou");
    case Mode::Query: break;
    }
    // Query has no document kind and gets an empty string.
    return {};
}

void PurchaseDocument::clear()
{
    // The scratch table is emptied first, so a DbError leaves the state as it was.
    ScratchTables(m_db).clearDocument();
    m_state.emptied();
}

void PurchaseDocument::startIfNew()
{
    // In Empty or Committed the scratch table may still hold committed lines kept for printing;
    // those are dropped. While Entering, new lines join the pending ones.
    if (!hasPendingLines())
        ScratchTables(m_db).clearDocument();
}

std::optional<ActionResult> PurchaseDocument::editProblem(const PurchaseGridEdit& edit) const
{
    using Kind = Messages::NumberKind;
    // Each pair is taken by value, so trimming and stripping a sign work on copies and never
    // change the edit. Quantity is checked as a quantity, price as a plain number.
    for (auto [text, kind] : {std::pair{edit.quantity, Kind::Quantity}, std::pair{edit.price, Kind::Plain}}) {
        text = text.trimmed();
        // A return's grid shows its quantities below zero.
        if (mode() == Mode::Return && text.startsWith(QLatin1Char('-')))
            text = text.mid(1);
        if (auto bad = Messages::invalidTextRefusal({text}))
            return ActionResult::refusedSaying(*bad, QCoreApplication::translate("ActionResult", "提示"),
                                           Prompter::Icon::Stop);
        if (auto problem = Messages::numberProblem(text, kind))
            return ActionResult::refusedSaying(*problem, QCoreApplication::translate("ActionResult", "提示"),
                                           Prompter::Icon::Stop);
    }
    // A line in a pack must still come to base units the store keeps exactly.
    try {
        // With no pack units at all the pack check is skipped. A DbError from any of these reads
        // becomes a failed result.
        if (!PackUnits(m_db).any())
            return std::nullopt;
        // The absolute value is used so that a return's negative quantity is checked like a
        // positive one. Only the line whose id matches the edit is tested against its huansuan.
        const Decimal quantity = val(edit.quantity).abs();
        for (const ScratchTables::DocumentLine& l : ScratchTables(m_db).documentLines())
            if (l.id == edit.lineId && !PackUnits::baseQuantity(quantity, l.huansuan))
                return ActionResult::refusedSaying(PurchaseLines::tooFineText(l.pinming, quantity, l.danwei),
                                                   QCoreApplication::translate("ActionResult", "提示"),
                                                   Prompter::Icon::Stop);
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return std::nullopt;
}

ActionResult PurchaseDocument::editLine(const PurchaseGridEdit& edit)
{
    // An edit outside an editable state is ignored without any message.
    if (!linesEditable())
        return ActionResult::quiet();
    if (auto refusal = editProblem(edit))
        return *refusal;
    try {
        // tx.commit() is reached only when the update did not throw.
        WriteTransaction tx(m_db);
        takeOver(edit);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok();
}

std::optional<ActionResult> PurchaseDocument::raiseLineOf(const QString& name, const Decimal& factor)
{
    if (!linesEditable())
        return std::nullopt;
    // If several lines match, the last one wins, because each match overwrites `line`. Names match
    // after trimming; the factor must be equal exactly.
    std::optional<ScratchTables::DocumentLine> line;
    try {
        for (const ScratchTables::DocumentLine& l : ScratchTables(m_db).documentLines())
            if (l.pinming.trimmed() == name.trimmed() && l.huansuan == factor)
                line = l;
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    if (!line)
        return std::nullopt;
    // A return's line holds its quantity below zero; the edit takes it as typed.
    const Decimal quantity = line->shuliang.abs() + Decimal::fromInt(1);
    return editLine({line->id, quantity.toString(), line->danjia.toString()});
}

ActionResult PurchaseDocument::deleteLine(qint64 lineId)
{
    if (!linesEditable())
        return ActionResult::refusedSaying(QCoreApplication::translate("ActionResult", "    此单已经录入!    "));
    try {
        WriteTransaction tx(m_db);
        const ScratchTables scratch(m_db);
        scratch.deleteDocumentLine(lineId);
        // A total with no value is taken as no lines left. The state moves to Empty only after the
        // transaction has committed.
        const bool empty = !scratch.documentTotal().has_value();
        tx.commit();
        if (empty)
            m_state.emptied();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok();
}

void PurchaseDocument::takeOver(const PurchaseGridEdit& edit) const
{
    // In Return mode a positive quantity is negated, so "3" and "-3" are both stored as −3. The
    // amount is quantity × price to two decimals: 2.5 × 3.3 gives 8.25.
    Decimal quantity = val(edit.quantity);
    if (mode() == Mode::Return && quantity > Decimal())
        quantity = -quantity;
    const Decimal price = val(edit.price);
    ScratchTables(m_db).updateDocumentLine(edit.lineId, quantity, price, (quantity * price).rounded(2));
}

QString purchaseLineAmountText(const QString& quantity, const QString& price)
{
    // Both texts are parsed by val(), and the amount is formatted by formatMoney() for display.
    return formatMoney(Decimal::lineAmount(val(quantity), val(price)));
}
