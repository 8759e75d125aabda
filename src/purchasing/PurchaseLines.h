#pragma once

#include "common/Decimal.h"
#include "datastore/ScratchTables.h"
#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class Database;
struct Session;

// What stock-in, return and order share about the lines of a purchase document.
class PurchaseLines
{
    Q_DECLARE_TR_FUNCTIONS(PurchaseLines)

public:
    // The refusal of a typed line: a blank field (a stock-in line needs its supplier too), text
    // that is not valid Unicode, or a quantity, price or amount that is not a plain number.
    static std::optional<ActionResult> refuseInput(const PurchaseLineInput& in, bool supplierNeeded);
    // Adds a typed line to the scratch document under `code`, as typed: the amount is
    // quantity × price to two decimals; `factor` is the base units in one of its unit.
    static void addTyped(const Database& db, const PurchaseLineInput& in, const QString& code,
                         PurchaseDocument::Mode mode, const Decimal& factor = Decimal::fromInt(1));

    // The unit a line of the product named is typed in: its factor is the pack's when the
    // unit names one of the product's packs, else 1 (the base unit, a new product, or a unit
    // typed freely as before packs). Refused when quantity × factor needs more decimals
    // than the store keeps. Throws DbError.
    struct TypedUnit
    {
        Decimal factor = Decimal::fromInt(1);
        Decimal baseQuantity;
    };
    static std::variant<TypedUnit, ActionResult> typedUnit(const Database& db, const QString& name,
                                                           const QString& unit, const Decimal& quantity);
    // The refusal of a quantity whose base units the store cannot keep exactly.
    static QString tooFineText(const QString& name, const Decimal& quantity, const QString& unit);
    // A line's quantity and price per base unit: what stock and average cost are kept in.
    static Decimal baseQuantityOf(const ScratchTables::DocumentLine& line);
    static Decimal basePriceOf(const Decimal& price, const Decimal& factor);

    // Writes one document line to jinhuo under `number`: the price to three decimals, the
    // amount quantity × price to two. Returns what was written.
    struct Posted
    {
        Decimal quantity;
        Decimal price;
        Decimal amount;
    };
    static Posted post(const Database& db, const ScratchTables::DocumentLine& line, const QString& person,
                       const QString& number);

    // Commits the scratch document in one transaction under the next purchase number;
    // `postLines` writes the lines or refuses, and nothing is kept then. Administrators
    // only. `failure` says what did not happen; `done` is followed by the number.
    using PostLines = std::function<std::optional<ActionResult>(
        const QList<ScratchTables::DocumentLine>& lines, const QString& number)>;
    static ActionResult commit(const Database& db, const Session& session, PurchaseDocument& document,
                                 const std::optional<PurchaseGridEdit>& current, const PostLines& postLines,
                                 const QString& failure, const QString& done, QString& committedNumber);
};
