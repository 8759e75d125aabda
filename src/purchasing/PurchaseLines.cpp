/*
 * Checks typed purchase lines, adds them to the scratch document and converts pack quantities to
 * base units. It also posts and commits documents. commit() validates the current grid edit, then
 * in one write transaction takes it over, draws a number, and posts the scratch lines through the
 * caller's postLines. Still in that transaction it marks the lines committed and reports what
 * changed. post() writes one jinhuo row per line, with the price rounded to three decimals and the
 * amount to two. The document moves to Committed only after the transaction commits.
 */
#include "purchasing/PurchaseLines.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/PackUnits.h"
#include "purchasing/PurchaseNumbers.h"

std::optional<ActionResult> PurchaseLines::refuseInput(const PurchaseLineInput& in, bool supplierNeeded)
{
    // All fields are tested after trimming; the supplier counts only when supplierNeeded, which
    // also chooses the message.
    if (in.quantity.trimmed().isEmpty() || in.price.trimmed().isEmpty() || in.amount.trimmed().isEmpty()
        || in.name.trimmed().isEmpty() || in.unit.trimmed().isEmpty()
        || (supplierNeeded && in.supplier.trimmed().isEmpty()))
        return ActionResult::refusedSaying(supplierNeeded
                                           ? tr("商品名称规格、单位、数量、单价、金额、供货商单位 不能空白！、")
                                           : tr("商品名称规格、单位、数量、单价、金额不能空白！"),
                                       tr("提示"), Prompter::Icon::Stop);
    // The checks run in a fixed order: blank fields, then broken text, then names, then numbers.
    // The first failure is the one reported.
    if (auto bad = Messages::invalidTextRefusal(
            {in.code, in.name, in.unit, in.quantity, in.price, in.amount, in.supplier, in.date, in.category}))
        return ActionResult::refusedSaying(*bad, tr("提示"), Prompter::Icon::Stop);
    if (auto bad = Messages::nameProblem({in.name, in.unit, in.supplier}))
        return ActionResult::refusedSaying(*bad, tr("提示"), Prompter::Icon::Stop);
    // The keys keep letters out of these boxes; a paste, or a caller without keys, does not.
    // A quantity or amount finer than the store keeps would be rounded away (to 0, even).
    using Kind = Messages::NumberKind;
    // The pairs hold pointers, so the strings are not copied. Quantity, price and amount each have
    // their own number kind, and the first problem refuses.
    for (const auto& [number, kind] : {std::pair{&in.quantity, Kind::Quantity}, std::pair{&in.price, Kind::Plain},
                                       std::pair{&in.amount, Kind::Money}})
        if (auto problem = Messages::numberProblem(*number, kind))
            return ActionResult::refusedSaying(*problem, tr("提示"), Prompter::Icon::Stop);
    return std::nullopt;
}

void PurchaseLines::addTyped(const Database& db, const PurchaseLineInput& in, const QString& code,
                             PurchaseDocument::Mode mode, const Decimal& factor)
{
    // The typed amount is not stored. The amount is recomputed from quantity and price and rounded
    // to two decimals, and the line's kind comes from the mode.
    const Decimal quantity = val(in.quantity);
    const Decimal price = val(in.price);
    ScratchTables(db).addDocumentLine({0, code, in.name.trimmed(), in.unit.trimmed(), quantity, price,
                                       Decimal::lineAmount(quantity, price).rounded(2), in.supplier.trimmed(),
                                       in.date.trimmed(), PurchaseDocument::kindOf(mode), in.barcode.trimmed(),
                                       factor});
}

QString PurchaseLines::tooFineText(const QString& name, const Decimal& quantity, const QString& unit)
{
    return tr("“%1”的数量 %2%3 折合成基本单位超出了六位小数或数量范围，请改一下数量或单位。")
        .arg(name.trimmed(), quantity.toString(), unit.trimmed());
}

std::variant<PurchaseLines::TypedUnit, ActionResult> PurchaseLines::typedUnit(const Database& db, const QString& name,
                                                                             const QString& unit,
                                                                             const Decimal& quantity)
{
    // baseQuantity starts as the typed quantity, so each early return gives the quantity unchanged
    // with the default factor.
    TypedUnit typed;
    typed.baseQuantity = quantity;
    const PackUnits packs(db);
    // A shop without packs reads nothing more than before.
    if (!packs.any())
        return typed;
    // A name not in the catalogue, such as a new product, keeps the default factor.
    const auto product = ProductCatalog(db).byName(name.trimmed());
    if (!product)
        return typed;
    // A unit that is not one of the product's packs leaves the factor at its default.
    if (const auto chosen = packs.unitNamed(*product, unit))
        typed.factor = chosen->factor;
    const auto base = PackUnits::baseQuantity(quantity, typed.factor);
    // A quantity the conversion cannot keep exactly is refused with the same text a grid edit
    // uses.
    if (!base)
        return ActionResult::refusedSaying(tooFineText(name, quantity, unit), tr("提示"), Prompter::Icon::Stop);
    typed.baseQuantity = *base;
    return typed;
}

// If the conversion fails, the plain product shuliang × huansuan is used instead.
Decimal PurchaseLines::baseQuantityOf(const ScratchTables::DocumentLine& line)
{
    // Checked when the line was added and at every grid edit.
    return PackUnits::baseQuantity(line.shuliang, line.huansuan).value_or(line.shuliang * line.huansuan);
}

Decimal PurchaseLines::basePriceOf(const Decimal& price, const Decimal& factor)
{
    // A factor of 1 or 0 returns the price unchanged, so no division by zero happens. Otherwise
    // the result is the price per base unit: 12.00 for a box of 6 gives 2.00.
    return factor == Decimal::fromInt(1) || factor.isZero() ? price : price / factor;
}

PurchaseLines::Posted PurchaseLines::post(const Database& db, const ScratchTables::DocumentLine& line,
                                          const QString& person, const QString& number)
{
    const Decimal quantity = line.shuliang;
    // The amount is computed from the price as stored, not from the scratch price: 4 at 2.125
    // gives 8.50. A return's quantity stays negative, and column b gets the document number.
    const Decimal price = line.danjia.rounded(3);
    const Decimal amount = (quantity * price).rounded(2);
    db.exec(QStringLiteral("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, "
                           "beizhu, shijian, jingshouren, b, huansuan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {line.bianma, line.pinming.trimmed(), line.danwei, quantity.toString(), price.toString(),
             amount.toString(), line.beizhu, line.shijian, person, number, line.huansuan.toString()})
        .finish();
    return {quantity, price, amount};
}

ActionResult PurchaseLines::commit(const Database& db, const Session& session, PurchaseDocument& document,
                                     const std::optional<PurchaseGridEdit>& current, const PostLines& postLines,
                                     const QString& failure, const QString& done, QString& committedNumber)
{
    // A user who is not an administrator gets a quiet result, and nothing is written.
    if (!session.isAdministrator())
        return ActionResult::quiet();
    // Only lines still waiting for their commit can be committed.
    if (!document.hasPendingLines())
        return ActionResult::refusedSaying(tr("    此单已经录入!    "));
    // The current cell is validated before the transaction starts, so a bad cell refuses without
    // touching the database.
    if (current) {
        if (auto refusal = document.editProblem(*current))
            return *refusal;
    }
    QString number;
    try {
        WriteTransaction tx(db);
        // The current cell's values are written first, so the posted lines include them.
        if (current)
            document.takeOver(*current);
        // Taken inside the transaction, so two commits never share a number.
        number = PurchaseNumbers::next(db);
        const auto lines = ScratchTables(db).documentLines();
        // These returns happen before tx.commit() is reached.
        if (lines.isEmpty())
            return ActionResult::refusedSaying(tr("    此单已经录入!    "));
        if (auto refusal = postLines(lines, number))
            return *refusal;
        // The lines stay in scratch under the committed number, which lets the committed sheet
        // still print.
        ScratchTables(db).markDocumentCommitted(number);
        QStringList codes;
        for (const ScratchTables::DocumentLine& line : lines)
            codes << line.bianma;
        // Posting may add products and suppliers and set purchase prices, besides the stock.
        tx.changed(ShopChange::Products | ShopChange::Stock | ShopChange::Documents | ShopChange::Suppliers, codes);
        tx.commit();
    } catch (const DbError& e) {
        // On a database error the document's state and committedNumber are left as they were.
        return ActionResult::refusedSaying(Messages::databaseError(failure, e.text()), tr("警告"),
                                       Prompter::Icon::Exclamation);
    }
    // The state moves only after the transaction has committed. The caller gets the number through
    // committedNumber and in the done message.
    document.committed();
    committedNumber = number;
    return ActionResult::doneSaying(done + number + QStringLiteral("   "));
}
