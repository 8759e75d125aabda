/*
 * Handles goods returned to a supplier. Lines are added to the scratch document with negative
 * quantities and amounts, and commit goes through PurchaseLines::commit, which calls back here to
 * write them. The callback checks stock per product again, posts each line to jinhuo, updates the
 * product's stock and average cost, journals the movement, and finally books the settlement on the
 * suppliers' accounts. settle stores how the return is settled and the refund's payment ways,
 * which recordSettlement reads during the commit.
 */
#include "purchasing/ReturnToSupplier.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "datastore/StockJournal.h"
#include "purchasing/AverageCost.h"
#include "purchasing/SupplierAccount.h"
#include "purchasing/PurchaseLines.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// A product's id, trimmed code, stock and average cost as read from pinming.
struct StockRow
{
    qint64 id = 0;
    QString code;
    Decimal stock;
    Decimal cost;
};

// Only the product with the lowest id is taken. column is placed into the SQL text, while key is
// bound as a parameter.
std::optional<StockRow> productRow(const Database& db, const QString& column, const QString& key)
{
    std::optional<StockRow> row;
    db.forEachRow(QStringLiteral("SELECT id, bianma, shuliang, jinhuojia FROM pinming WHERE %1 = ? ORDER BY id LIMIT 1")
                      .arg(column),
                  {key}, [&](const QSqlQuery& q) {
                      row = StockRow{q.value(0).toLongLong(), q.value(1).toString().trimmed(),
                                     Decimal::fromVariant(q.value(2)), Decimal::fromVariant(q.value(3))};
                      return false;
                  });
    return row;
}

// A return finds its product by code; a product without a code by its name.
std::optional<StockRow> productOf(const Database& db, const QString& code, const QString& name)
{
    // An empty code falls back to looking the product up by name.
    return code.isEmpty() ? productRow(db, QStringLiteral("pinming"), name)
                          : productRow(db, QStringLiteral("bianma"), code);
}

} // namespace

ReturnToSupplier::ReturnToSupplier(const Database& db, const Session& session, PurchaseDocument& document)
    : m_db(db), m_session(session), m_document(document)
{
}

QString ReturnToSupplier::returnSupplierText(const QString& supplier)
{
    // Return lines carry this prefix plus the trimmed supplier name; the return queries and commit
    // both look for the same prefix.
    return tr("退货给： ") + supplier.trimmed();
}

QStringList ReturnToSupplier::settlementTexts()
{
    return {tr("冲抵欠款"), tr("退回现金/其他方式")};
}

void ReturnToSupplier::settle(Settlement how, const std::optional<Payment>& ways)
{
    // Both values stay in the object until commit. With no ways given, a refund is taken as all
    // cash.
    m_settlement = how;
    m_refundWays = ways;
}

ActionResult ReturnToSupplier::addLine(const PurchaseLineInput& in)
{
    // As stock-in: an operator who cannot commit the return writes no line of it either.
    if (!m_session.isAdministrator())
        return ActionResult::quiet();
    if (auto refusal = PurchaseLines::refuseInput(in, false))
        return *refusal;
    const QString name = in.name.trimmed();
    try {
        WriteTransaction tx(m_db);
        m_document.startIfNew();
        // The product is found by the trimmed name, whatever the code box holds.
        const auto product = productRow(m_db, QStringLiteral("pinming"), name);
        if (!product)
            return ActionResult::refusedSaying(tr("库中没有此商品，请查正后再退货"), tr("提示"),
                                           Prompter::Icon::Exclamation);
        // The quantity is in the typed unit; typedUnit gives its equivalent in base units for the
        // stock check.
        const Decimal quantity = val(in.quantity.trimmed());
        const auto unit = PurchaseLines::typedUnit(m_db, name, in.unit, quantity);
        if (const auto* refusal = std::get_if<ActionResult>(&unit))
            return *refusal;
        const auto [factor, baseQuantity] = std::get<PurchaseLines::TypedUnit>(unit);
        // Lines of this product already in the document count too (they are negative), all
        // in base units.
        const Decimal alreadyReturned = -ScratchTables(m_db).documentQuantityOf(product->code, name);
        if (baseQuantity + alreadyReturned > product->stock)
            return ActionResult::refusedSaying(tr("      库存数量不够退货！     "), tr("提示"),
                                           Prompter::Icon::Exclamation);
        const Decimal price = val(in.price);
        // The code is the product's own, whatever the code box holds.
        ScratchTables(m_db).addDocumentLine({0, product->code, name, in.unit.trimmed(), -quantity, price,
                                             -Decimal::lineAmount(quantity, price).rounded(2),
                                             returnSupplierText(in.supplier), in.date.trimmed(),
                                             PurchaseDocument::kindOf(PurchaseDocument::Mode::Return), {},
                                             factor});
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    // Reached only after the commit; every refusal above returns before it.
    m_document.linesAdded();
    return ActionResult::ok();
}

ActionResult ReturnToSupplier::commit(const std::optional<PurchaseGridEdit>& current)
{
    // Runs inside PurchaseLines::commit with the new number. Returning a refusal here means
    // nothing of the document is kept.
    const auto postLines = [this](const QList<ScratchTables::DocumentLine>& lines,
                                  const QString& number) -> std::optional<ActionResult> {
        // Grid edits may have raised a quantity since its line was checked: check the
        // whole document again, per product, before anything is written.
        QHash<qint64, Decimal> returned;
        // Totals add up per product id across lines, so two lines of the same product are checked
        // together against one stock figure.
        for (const auto& line : lines) {
            const QString name = line.pinming.trimmed();
            const auto product = productOf(m_db, line.bianma.trimmed(), name);
            if (!product)
                return ActionResult::refusedSaying(Messages::shortened(name) + QLatin1Char('\n') + tr("库中没有此商品，请查正后再退货"),
                                               tr("提示"), Prompter::Icon::Exclamation);
            // Lines are negative, so negating gives the positive base units returned.
            returned[product->id] += -PurchaseLines::baseQuantityOf(line);
            if (returned[product->id] > product->stock)
                return ActionResult::refusedSaying(Messages::shortened(name) + QLatin1Char('\n')
                                                   + tr("      库存数量不够退货！     "),
                                               tr("提示"), Prompter::Icon::Exclamation);
        }

        SupplierAccount::Owed owed; // below zero: what the return takes off
        for (const auto& line : lines) {
            // post writes the jinhuo row and returns the typed quantity, price and amount it
            // wrote. The amount, negative on a return, drives the supplier's account and the cost
            // update.
            const auto [typed, typedPrice, amount] =
                PurchaseLines::post(m_db, line, m_session.CurrentUser, number);
            const Decimal quantity = PurchaseLines::baseQuantityOf(line);
            // The written price is turned into a price per base unit with the line's factor, to go
            // with the quantity in base units.
            const Decimal price = PurchaseLines::basePriceOf(typedPrice, line.huansuan);
            QString supplier = line.beizhu.trimmed();
            // The "退货给：" prefix is stripped so the account is booked under the supplier's own
            // name; text without the prefix is used as it is.
            if (supplier.startsWith(returnSupplierText({}).trimmed()))
                supplier = supplier.mid(returnSupplierText({}).trimmed().size()).trimmed();
            SupplierAccount::owe(owed, supplier, amount);
            // The product is read again for each line, so a second line of the same product sees
            // the stock the first one left.
            const auto product = productOf(m_db, line.bianma.trimmed(), line.pinming.trimmed());
            // AverageCost derives the new stock, cost and stock value from the base quantity, the
            // base price and the amount.
            const StockPosition after =
                AverageCost::afterReturn(product->stock, product->cost, quantity, price, amount);
            m_db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jinhuojia = ?, jine = ? WHERE id = ?"),
                      {after.quantity.toString(), after.cost.toString(), after.value.toString(), product->id})
                .finish();
            // The journal records the base quantity under the document number, with the full
            // beizhu text as its note.
            StockJournal::record(m_db, {product->id, StockJournal::Kind::SupplierReturn, number, quantity,
                                        m_session.CurrentUser, line.beizhu.trimmed()});
        }
        QStringList dates;
        for (const auto& line : lines)
            dates << line.shijian;
        // SupplierAccount::documentDate picks the document's date from the dates of all its lines.
        return recordSettlement(owed, SupplierAccount::documentDate(dates), number);
    };
    return PurchaseLines::commit(m_db, m_session, m_document, current, postLines,
                                 tr("退货没有完成。"), tr("   退货操作完成。 退货单号是："),
                                 m_committedNumber);
}

// Every amount, unnamed suppliers included, goes into total, but only named suppliers are booked.
// On a refund each named supplier's share is its amount; when the return offsets debt, each share
// is zero.
std::optional<ActionResult> ReturnToSupplier::recordSettlement(const SupplierAccount::Owed& owed, const QString& date,
                                                               const QString& number) const
{
    Decimal total;
    SupplierAccount::Owed named;
    QList<Decimal> shares;
    for (const auto& [supplier, amount] : owed) {
        total += amount;
        // Goods returned without a supplier named come off no supplier's account.
        if (supplier.isEmpty())
            continue;
        named.append({supplier, amount});
        shares << (m_settlement == Settlement::Refund ? amount : Decimal());
    }
    Payment back;
    // total is below zero, so the default all-cash payment is built from its positive value. The
    // payment, given or default, is negated before it is checked against total.
    if (m_settlement == Settlement::Refund) {
        back = m_refundWays.value_or(Payment::allCash(-total)).negated();
        if (auto problem = back.problem(total))
            return ActionResult::refused(*problem);
    }
    // A refusal from the account rows becomes the callback's refusal, so the whole commit keeps
    // nothing.
    if (auto problem =
            SupplierAccount::addDocumentRows(m_db, number, tr("退货"), named, shares, back, m_session.CurrentUser, date))
        return ActionResult::refused(*problem);
    return std::nullopt;
}
