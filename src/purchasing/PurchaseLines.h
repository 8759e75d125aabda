#pragma once

#include "common/Decimal.h"
#include "datastore/ScratchTables.h"
#include "purchasing/PurchaseDocument.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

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
    // quantity × price to two decimals.
    static void addTyped(const Database& db, const PurchaseLineInput& in, const QString& code,
                         PurchaseDocument::Mode mode);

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
