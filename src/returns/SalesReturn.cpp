/*
 * Builds and saves a sales return: each typed or scanned line waits as a negative row in the
 * scratch desk tables under the return's owner, checked against what the customer bought. commit
 * turns the waiting lines into a numbered document, puts stock back and writes one money row.
 * addLine and scan each write in their own transaction and report fresh totals through totalsNow;
 * scan either adds a one-unit line through addLine or raises a waiting line by one. m_customer and
 * m_shipper are fixed by the first accepted line, refuse lines for anyone else, and are cleared by
 * a successful commit and by cancel, startNext and leave. Prices and profits come from the
 * customer's latest positive sale of the product (lastSale) and, where pack units exist, are
 * scaled by the unit factor.
 */
#include "returns/SalesReturn.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"
#include "datastore/StockJournal.h"
#include "masterdata/Barcode.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"
#include "purchasing/PurchaseLines.h"
#include "datastore/DocumentNumbers.h"
#include "salesdesk/SlipData.h"

#include <QMap>
#include <QSqlQuery>

namespace {

// Every scratch-table read and write in this file passes this owner, so the return's waiting lines
// are kept apart from lines held under other owners.
constexpr auto kOwner = ScratchTables::Owner::Return;

// Whitespace-only text counts as blank, so a box holding only spaces is refused like an empty one.
bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// The returned amount of the lines waiting (their amounts are stored negative).
Decimal waitingTotal(const ScratchTables& scratch)
{
    // deskSums has no value when no line waits, giving zero; otherwise the stored negative sum is
    // flipped, e.g. lines of -30 and -12.5 give 42.5.
    const auto sums = scratch.deskSums(kOwner);
    return sums ? -sums->amount : Decimal();
}

} // namespace

// Holds references only; db and session must outlive this object, and the session's slip fields
// are written after a commit.
SalesReturn::SalesReturn(const Database& db, Session& session) : m_db(db), m_session(session) {}

// The bought figure is placed as given, so callers pass an empty string when the customer has no
// matching sale.
QString SalesReturn::overReturnText(const QString& name, const QString& bought)
{
    return tr("  没有该客户购买  ") + name + tr("  的记录，") + QStringLiteral("\n")
           + tr("  或 所退商品的数量超出该客户购买的数量。") + QStringLiteral("\n") + tr("  (共购买了： ")
           + bought + tr(" 件 )");
}

// Sums shuliang times huansuan over the customer's songhuodan rows matching code and name
// together; rows with negative shuliang lower the sum.
std::optional<Decimal> SalesReturn::bought(const QString& code, const QString& customer,
                                           const QString& name) const
{
    // In base units: boxes and pieces of one product are one quantity.
    const QVariant sum = m_db.scalar(QStringLiteral("SELECT SUM(shuliang * huansuan) FROM songhuodan "
                                                    "WHERE bianma = ? AND kehu = ? AND pinming = ?"),
                                     {code, customer, name});
    // With no matching row SUM yields NULL, read here as nullopt rather than zero.
    if (!sum.isValid() || sum.isNull())
        return std::nullopt;
    return Decimal::fromVariant(sum);
}

// Only rows with positive shuliang count, so a return row's price and profit never serve as the
// reference; both keys are trimmed here, unlike in bought.
std::optional<SalesReturn::SoldLine> SalesReturn::lastSale(const QString& code, const QString& customer) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT shuliang, danjia, beiyong1, huansuan, danwei FROM songhuodan "
                                           "WHERE kehu = ? AND bianma = ? AND shuliang > 0 ORDER BY id DESC LIMIT 1"),
                            {customer.trimmed(), code.trimmed()});
    if (!q.next())
        return std::nullopt;
    return SoldLine{Decimal::fromVariant(q.value(0)), Decimal::fromVariant(q.value(1)),
                    Decimal::fromVariant(q.value(2)), Decimal::fromVariant(q.value(3)), q.value(4).toString().trimmed()};
}

// Falls back to 1 when the shop has no pack units, the code is unknown or the unit name matches
// none, so a plain shop treats every quantity as base units.
Decimal SalesReturn::factorOf(const QString& code, const QString& unit) const
{
    const PackUnits packs(m_db);
    if (!packs.any())
        return Decimal::fromInt(1);
    const auto product = ProductCatalog(m_db).byCode(code.trimmed());
    if (!product)
        return Decimal::fromInt(1);
    const auto chosen = packs.unitNamed(*product, unit);
    return chosen ? chosen->factor : Decimal::fromInt(1);
}

// Empty when code or customer is blank or there is no positive sale; priceIn and scan read empty
// as a signal to fall back to list prices.
QString SalesReturn::paidPrice(const QString& code, const QString& customer, const QString& unit) const
{
    if (blank(code) || blank(customer))
        return {};
    const auto sold = lastSale(code, customer);
    if (!sold)
        return {};
    // An empty unit stands for the unit of that sale, so the stored price comes back unchanged.
    const Decimal factor = unit.isEmpty() ? sold->factor : factorOf(code, unit);
    // Example for the rescale below: sold at 24.00 per box of factor 12, returned per piece of
    // factor 1, gives 24 × 1 / 12 = 2.000, kept to 3 places.
    if (factor == sold->factor)
        return sold->price.toString();
    // Sold by the box, returned by the piece (or the other way): the price paid per piece
    // is what the customer gets back for each.
    return (sold->price * factor / sold->factor).rounded(3).toString();
}

// Paid price first; otherwise the chosen unit's retail price, or the product's sale price when the
// unit is not found; empty for an unknown code.
QString SalesReturn::priceIn(const QString& code, const QString& customer, const QString& unit) const
{
    const QString paid = paidPrice(code, customer, unit);
    if (!paid.isEmpty())
        return paid;
    const auto product = ProductCatalog(m_db).byCode(code.trimmed());
    if (!product)
        return {};
    const auto chosen = PackUnits(m_db).unitNamed(*product, unit);
    return (chosen ? chosen->retailPrice : product->salePrice).toString();
}

// Empty both in a shop without pack units and for an unknown code; choose then keeps the unit
// SalesDraft picked.
QStringList SalesReturn::unitsOf(const QString& code) const
{
    const PackUnits packs(m_db);
    if (!packs.any())
        return {};
    const auto product = ProductCatalog(m_db).byCode(code.trimmed());
    return product ? packs.unitNamesOf(*product) : QStringList();
}

// Result is negative when the return cancels profit: the price difference on the returned quantity
// plus the stored profit's share for that quantity, sign flipped, rounded to 2 places.
Decimal SalesReturn::returnedProfit(const Decimal& quantity, const Decimal& price, const SoldLine& sold,
                                    const Decimal& factor)
{
    const Decimal one = Decimal::fromInt(1);
    if (factor == one && sold.factor == one) {
        // The line's cost as sold is its price less its profit per piece; taken as a share of
        // the stored profit, a return of the whole line gives back exactly that profit.
        const Decimal share = sold.quantity.isZero() ? Decimal() : sold.profit * quantity / sold.quantity;
        // Example: 2 returned at 5.00 from a line of 10 sold at 5.00 with profit 10: share 10 × 2
        // / 10 = 2, result -(2 × 0 + 2) = -2.00.
        return -(quantity * (price - sold.price) + share).rounded(2);
    }
    // The same on base units: what the customer gets back less what they had paid for as
    // many base units, and the sale's profit in proportion.
    const Decimal base = quantity * factor;
    const Decimal soldBase = sold.quantity * sold.factor;
    const Decimal paidForThem = base * sold.price / sold.factor;
    const Decimal share = soldBase.isZero() ? Decimal() : sold.profit * base / soldBase;
    // Example: 1 box of factor 12 returned at 24.00 from a sale of 24 pieces of factor 1 at 2.00
    // with profit 12: base 12, soldBase 24, paidForThem 24, share 6, result -(24 - 24 + 6) =
    // -6.00.
    return -(quantity * price - paidForThem + share).rounded(2);
}

// Debt is the customer's summed yingshou less summed yishou over every xianjin row, including
// earlier return rows.
Decimal SalesReturn::customerDebt(const QString& customer) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SUM(yingshou), SUM(yishou) FROM xianjin WHERE kehu = ?"),
                            {customer});
    if (!q.next())
        return {};
    return Decimal::fromVariant(q.value(0)) - Decimal::fromVariant(q.value(1));
}

// A negative debt counts as 0 and the sign of the total is ignored. Example: debt 100, return 30
// leaves debt 70 and cash 0; debt 20, return 30 leaves debt 0 and cash 10.
SalesReturn::Split SalesReturn::split(const Decimal& debt, const Decimal& returnTotal)
{
    const Decimal owed = debt.isNegative() ? Decimal() : debt;
    const Decimal total = returnTotal.abs();
    if (owed >= total)
        return {owed - total, Decimal()};
    return {Decimal(), total - owed};
}

// The debt is shown as stored, even when negative, while the split treats a negative debt as 0.
SalesReturn::Totals SalesReturn::totalsFor(const Decimal& total, const Decimal& debt) const
{
    const Split s = split(debt, total);
    // The side of the split that takes nothing shows a bare "0".
    const bool paysCash = s.cash > Decimal();
    return {formatMoney(total), formatMoney(debt), paysCash ? QStringLiteral("0") : formatMoney(s.remainingDebt),
            paysCash ? formatMoney(s.cash) : QStringLiteral("0")};
}

// Both the waiting lines and the debt are read again, so callers pass the scratch tables of their
// open transaction to get figures that include the line just written.
SalesReturn::Totals SalesReturn::totalsNow(const ScratchTables& scratch, const QString& customer) const
{
    return totalsFor(waitingTotal(scratch), customerDebt(customer));
}

// Uses the customer's latest positive sale when there is one; otherwise the catalogue purchase
// price per base unit, and 0 when the product is unknown as well.
Decimal SalesReturn::profitTakenBack(const QString& code, const QString& customer, const Decimal& quantity,
                                     const Decimal& price, const std::optional<Decimal>& purchasePrice,
                                     const Decimal& factor) const
{
    if (const auto sold = lastSale(code, customer))
        return returnedProfit(quantity, price, *sold, factor);
    if (!purchasePrice)
        return Decimal();
    // The purchase price is per base unit.
    if (factor == Decimal::fromInt(1))
        return -(quantity * (price - *purchasePrice)).rounded(2);
    // Example: 1 box of factor 6 returned at 30.00 with purchase price 4.00 gives -(30 - 6 × 4) =
    // -6.00.
    return -(quantity * price - quantity * factor * *purchasePrice).rounded(2);
}

// Validates the typed line, then in one write transaction checks the unit and the bought quantity
// and appends a negative desk line; customer and shipper are remembered only after the commit, so
// a refused or failed line does not fix them.
SalesReturn::AddResult SalesReturn::addLine(const LineInput& in)
{
    AddResult r;
    // Checks run in this order and stop at the first failure; only that one notice is returned.
    if (blank(in.customer) || blank(in.shipper) || blank(in.quantity) || blank(in.price) || blank(in.amount)) {
        r.refusal = Notice::stop(tr("客户、发货人、数量、单价、金额不能空白！"));
        return r;
    }
    if (blank(in.name)) {
        r.refusal = Notice::stop(tr("品名及规格不能空白！"));
        return r;
    }
    using Kind = Messages::NumberKind;
    for (const auto& [box, kind] : {std::pair{&in.quantity, Kind::Quantity}, std::pair{&in.price, Kind::Plain},
                                    std::pair{&in.amount, Kind::Money}}) {
        if (auto problem = Notice::numberProblem(*box, kind)) {
            r.refusal = problem;
            return r;
        }
    }
    const Decimal quantity = val(in.quantity.trimmed());
    const Decimal amount = val(in.amount.trimmed());
    // Quantity must be above 0 and amount not below 0; both signs are flipped when the line is
    // stored.
    if (quantity <= Decimal()) {
        r.refusal = Notice::stop(tr("    数量不能为小于或等于 0    "));
        return r;
    }
    if (amount.isNegative()) {
        r.refusal = Notice::stop(tr("金额不能小于 0。"));
        return r;
    }
    const QString customer = in.customer.trimmed();
    const QString shipper = in.shipper.trimmed();
    // Once set by an accepted line, customer and shipper cannot change until the return is
    // committed or cancelled.
    if (!m_customer.isEmpty() && m_customer != customer) {
        r.refusal = Notice::stop(tr("同一张单只能用一个客户！"));
        return r;
    }
    if (!m_shipper.isEmpty() && m_shipper != shipper) {
        r.refusal = Notice::stop(tr("同一张单只能同一个发货人！"));
        return r;
    }
    const QString name = in.name.trimmed();
    const QString code = in.code.trimmed();
    try {
        WriteTransaction tx(m_db);
        const ScratchTables scratch(m_db);
        const Decimal factor = factorOf(code, in.unit);
        const auto base = PackUnits::baseQuantity(quantity, factor);
        // A quantity the unit cannot turn into a base quantity is refused here, before anything is
        // written.
        if (!base) {
            r.refusal = Notice::stop(PurchaseLines::tooFineText(name, quantity, in.unit));
            return r;
        }
        const auto stored = bought(code, customer, name);
        // Lines of the same product already in this return count against what was bought,
        // all in base units.
        Decimal waiting;
        for (const auto& l : scratch.deskLines(kOwner))
            if (l.bianma == code && l.pinming == name)
                waiting += l.shuliang * l.huansuan;
        // Waiting lines hold negative shuliang, so adding them lowers what is left. Example:
        // bought 10, a waiting line of -4 at factor 1, leaves 6, so a new line of 7 base units is
        // refused.
        const Decimal left = stored.value_or(Decimal()) + waiting;
        if (*base > left) {
            r.refusal = Notice{overReturnText(name, stored ? stored->toString() : QString()), {},
                                   Prompter::Icon::None};
            return r;
        }
        const Decimal price = val(in.price.trimmed());
        const auto product = ProductCatalog(m_db).byCode(code);
        // The catalogue purchase price is passed only as the fallback for a customer with no
        // positive sale.
        const Decimal profit = profitTakenBack(code, customer, quantity, price,
                                               product ? std::optional(product->purchasePrice) : std::nullopt,
                                               factor);
        ScratchTables::DeskLine line;
        line.kehu = customer;
        line.bianma = code;
        line.pinming = name;
        line.danwei = in.unit.trimmed();
        // Quantity and amount are stored negative; waitingTotal, the over-return checks and commit
        // all rely on that sign.
        line.shuliang = -quantity;
        line.danjia = price;
        line.jine = -amount;
        line.beizhu = tr("退货");
        line.bianhao = in.number;
        line.shijian = in.date;
        line.fahuoren = shipper;
        line.beiyong1 = profit;
        line.huansuan = factor;
        scratch.addDeskLine(line, kOwner);
        // Totals are read inside the transaction, so they already count the new line.
        r.totals = totalsNow(scratch, customer);
        tx.commit();
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("这一行没有加入退货单。"), e.text());
        return r;
    }
    m_customer = customer;
    m_shipper = shipper;
    return r;
}

// Resolves a barcode to a product and unit, then either adds a one-unit line through addLine or
// raises the waiting line of the same code, name and factor by one unit.
SalesReturn::ScanResult SalesReturn::scan(const QString& scanned, const LineInput& in)
{
    ScanResult r;
    const QString customer = in.customer.trimmed();
    try {
        // A pack's barcode returns one such pack; a shop without packs looks up as before.
        const PackUnits packs(m_db);
        std::optional<Product> product;
        LineUnit unit;
        // With pack units a barcode may name a pack, whose unit and factor the line takes;
        // otherwise the product's base unit is used.
        if (packs.any()) {
            if (const auto found = packs.byScan(scanned)) {
                product = found->product;
                unit = found->unit;
            }
        } else {
            product = ProductCatalog(m_db).byScan(scanned);
            if (product)
                unit = PackUnits::baseUnit(*product);
        }
        if (!product) {
            // unknown lets the caller tell an unreadable barcode apart from the other refusals.
            r.unknown = true;
            r.refusal = Notice::stop(Barcode::unknownText(scanned.trimmed()));
            return r;
        }
        r.name = product->name;
        std::optional<ScratchTables::DeskLine> line;
        Decimal waiting;
        // Every waiting line of the product counts in waiting, whatever its unit, but only a line
        // with the scanned unit's factor can be raised; of several such lines the last one listed
        // is raised.
        for (const auto& l : ScratchTables(m_db).deskLines(kOwner)) {
            if (l.bianma == product->code && l.pinming == product->name.trimmed()) {
                if (l.huansuan == unit.factor)
                    line = l;
                waiting += l.shuliang * l.huansuan;
            }
        }
        if (!line) {
            // addLine runs the customer, shipper and quantity checks for the new line and opens
            // its own transaction, so none is open here yet.
            const QString paid = paidPrice(product->code, customer, unit.name);
            LineInput add = in;
            add.code = product->code;
            add.name = product->name;
            add.unit = unit.name;
            add.quantity = QStringLiteral("1");
            add.price = paid.isEmpty() ? unit.retailPrice.toString() : paid;
            add.amount = SalesDraft::amountText(add.quantity, add.price);
            const AddResult added = addLine(add);
            r.refusal = added.refusal;
            r.totals = added.totals;
            return r;
        }
        // Only the customer is checked here; the existing line keeps its own shipper.
        if (!m_customer.isEmpty() && m_customer != customer) {
            r.refusal = Notice::stop(tr("同一张单只能用一个客户！"));
            return r;
        }
        WriteTransaction tx(m_db);
        const ScratchTables scratch(m_db);
        const auto stored = bought(line->bianma, customer, line->pinming);
        // The extra unit.factor base units must fit in what is left. Example: bought 12, waiting
        // -12 at factor 1, leaves 0, so another piece is refused.
        if (stored.value_or(Decimal()) + waiting < unit.factor) {
            r.refusal = Notice{overReturnText(line->pinming, stored ? stored->toString() : QString()), {},
                                   Prompter::Icon::None};
            return r;
        }
        // The line as addLine would write it for the quantity it has now.
        const Decimal quantity = -line->shuliang + Decimal::fromInt(1);
        // Example: a line of -3 becomes quantity 4; amount and profit are worked out again for all
        // 4 at the line's own price, not added to the old values.
        const Decimal amount = val(SalesDraft::amountText(quantity.toString(), line->danjia.toString()));
        const Decimal profit = profitTakenBack(line->bianma, customer, quantity, line->danjia,
                                               product->purchasePrice, line->huansuan);
        // The new figures are written back negative, keeping the desk's sign rule.
        scratch.updateDeskLine(line->id, -quantity, -amount, profit, kOwner);
        r.totals = totalsNow(scratch, customer);
        tx.commit();
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("这一行没有加入退货单。"), e.text());
    }
    return r;
}

// In one shared-turn transaction: recheck quantities per product, put stock back, write the sales
// rows, the money row and the number, log stock moves and clear the desk. Session slip fields and
// the remembered customer and shipper change only after that transaction commits.
SalesReturn::CommitResult SalesReturn::commit(const CommitInput& in)
{
    CommitResult r;
    // A blank staff box falls back to DefaultStaffName.
    const QString staff = blank(in.staff) ? DefaultStaffName() : in.staff.trimmed();
    try {
        // Beside the other tills' sales: the products locked first, then the customer whose
        // purchases and debt are read, the number last (WriteTransaction::Turn).
        WriteTransaction tx(m_db, WriteTransaction::Turn::Shared);
        const ScratchTables scratch(m_db);
        const QList<ScratchTables::DeskLine> lines = scratch.deskLines(kOwner);
        if (lines.isEmpty()) {
            r.refusal = Notice::stop(tr("没有退货数据！"));
            return r;
        }
        // The customer comes from the first line; addLine and scan keep every line to one
        // customer.
        const QString customer = lines.first().kehu;
        QStringList lineCodes, lineNames;
        for (const auto& l : lines) {
            lineCodes << l.bianma;
            lineNames << l.pinming;
        }
        tx.lockProducts(lineNames, lineCodes);
        tx.lockCustomer(customer);
        // Checked again: another window may have changed the customer's documents since.
        QMap<QPair<QString, QString>, Decimal> returned;
        // Quantities are summed per code and name across units as positive base units; a refusal
        // returns before any write.
        for (const auto& l : lines)
            returned[{l.bianma, l.pinming}] -= l.shuliang * l.huansuan;
        for (auto it = returned.cbegin(); it != returned.cend(); ++it) {
            const auto stored = bought(it.key().first, customer, it.key().second);
            if (it.value() > stored.value_or(Decimal())) {
                r.refusal = Notice{overReturnText(it.key().second, stored ? stored->toString() : QString()),
                                       {}, Prompter::Icon::None};
                return r;
            }
        }

        const ProductCatalog catalog(m_db);
        StockJournal::Pending movements;
        for (const auto& line : lines) {
            // By code first: a product renamed since the line was added is still the one.
            auto product = catalog.byCode(line.bianma);
            if (!product)
                product = catalog.byName(line.pinming);
            // A line whose product is found by neither code nor name changes no stock and logs no
            // movement, yet is still copied into the document below.
            if (!product)
                continue;
            const Decimal back = -(line.shuliang * line.huansuan);
            // Stock grows by the returned base units; its value is stock × purchase price at 2
            // places, or 0 while stock stays negative, e.g. stock -3 plus 5 returned gives 2.
            const Decimal stock = product->stock + back;
            const Decimal value = stock.isNegative() ? Decimal() : (stock * product->purchasePrice).rounded(2);
            m_db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jine = ? WHERE id = ?"),
                      {stock.toString(), value.toString(), product->id})
                .finish();
            movements.add(m_db, {product->id, StockJournal::Kind::SalesReturn, QString(), back, m_session.CurrentUser,
                                 customer});
        }

        const auto sums = scratch.deskSums(kOwner);
        const Decimal total = sums ? -sums->amount : Decimal();
        const Decimal profit = sums ? sums->profit : Decimal();
        const Decimal debt = customerDebt(customer);
        const Split s = split(debt, total);
        // Example: total 30, debt 20 gives yingshou -30, yishou -10 and qiankuan -20, the debt
        // cut.
        const Decimal yingshou = -total;
        const Decimal yishou = -s.cash;
        const Payment refund = Payment::allBy(in.refundWay, yishou);
        const QString number = DocumentNumbers::take(m_db, m_session.DocNumberPrefix);
        scratch.copyDeskToSales(number, kOwner);
        // The profit the returned goods had made leaves the month's profit with them.
        m_db.exec(QStringLiteral("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, "
                                 "shoukuanren, shijian, yuangong, y1, y2, weixin, zhifubao, yinhangka) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                  {number, customer, tr("退货"), yingshou.toString(), yishou.toString(),
                   (yingshou - yishou).toString(), m_session.CurrentUser, in.date, staff, profit.toString(),
                   refund.wechat.toString(), refund.alipay.toString(), refund.card.toString()})
            .finish();
        m_db.exec(QStringLiteral("INSERT INTO bianhao(bianhao) VALUES (?)"), {number}).finish();
        // Movements are gathered above and written only here, once the document number exists.
        movements.write(m_db, number);
        // The desk is cleared in the same transaction, so a failed commit keeps the lines for
        // another try.
        scratch.clearDesk(kOwner);
        QStringList codes;
        for (const auto& line : lines)
            codes << line.bianma;
        // Codes from every line are passed, including those of lines whose product was not found.
        tx.changed(ShopChange::Documents | ShopChange::Stock, codes);
        tx.commit();
        r.number = number;
        // The cash paid back keeps the sign it showed before the commit.
        r.totals = totalsFor(total, debt);
        // cashOut is the refund's cash part as a positive amount, or 0 when that part is not
        // negative.
        r.cashOut = refund.cash.isNegative() ? -refund.cash : Decimal();
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("退货确认没有完成，这张退货单没有保存，可以再按“退货确认”。"),
                                               e.text());
        return r;
    }
    // Reached only after a successful commit: the slip takes this number, customer and shipper,
    // then the return forgets them.
    m_session.SlipNumber = r.number;
    m_session.SlipCustomer = m_customer;
    m_session.SlipIssuer = m_shipper;
    m_customer.clear();
    m_shipper.clear();
    // Failing to read the next number does not undo the saved return; nextNumber is left empty
    // instead.
    try {
        r.nextNumber = DocumentNumbers::next(m_db, m_session.DocNumberPrefix);
    } catch (const DbError&) {
        r.nextNumber.clear();
    }
    return r;
}

// Discards every waiting line in its own transaction; a DbError is not caught here and leaves
// customer and shipper set.
void SalesReturn::cancel()
{
    WriteTransaction tx(m_db);
    ScratchTables(m_db).clearDesk(kOwner);
    tx.commit();
    m_customer.clear();
    m_shipper.clear();
}

// Any waiting line makes deskSums return a value, so this needs no separate count.
bool SalesReturn::hasLines() const
{
    return ScratchTables(m_db).deskSums(kOwner).has_value();
}

// The desk is cleared before the next number is read.
QString SalesReturn::startNext()
{
    cancel();
    return DocumentNumbers::next(m_db, m_session.DocNumberPrefix);
}

void SalesReturn::leave()
{
    cancel();
    SlipData::readPrintDefaults(m_db, m_session);
}

// Any value other than Customers, Shippers and Staff gives the product-unit list; the first column
// of each row becomes one entry.
QStringList SalesReturn::entries(List list) const
{
    const ListQuery query = list == List::Customers ? SalesDraft::customerList()
                            : list == List::Shippers ? SalesDraft::issuerList()
                            : list == List::Staff    ? SalesDraft::staffList()
                                                     : SalesDraft::productUnitList();
    QStringList out;
    QSqlQuery q = m_db.exec(query.sql, query.params);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// With a customer who has a positive sale of the product, switches to that sale's unit when the
// product offers it and sets the price they paid.
std::optional<SalesDraft::Chosen> SalesReturn::choose(const QString& name, const QString& customer) const
{
    auto chosen = SalesDraft(m_db, m_session).choose(name);
    if (!chosen)
        return std::nullopt;
    if (blank(customer))
        return chosen;
    const auto sold = lastSale(chosen->code, customer);
    if (!sold)
        return chosen;
    // They bring back what they bought: the unit of their latest sale of it comes first.
    const QStringList units = unitsOf(chosen->code);
    if (units.contains(sold->unit))
        chosen->unit = sold->unit;
    // In a shop without units the empty unit makes paidPrice keep the sale's own factor and price.
    chosen->price = paidPrice(chosen->code, customer, units.isEmpty() ? QString() : chosen->unit);
    return chosen;
}

std::optional<SalesDraft::Chosen> SalesReturn::chooseByCode(const QString& code, const QString& customer) const
{
    // Resolves the code to a name and goes through choose, so the customer's unit and price apply
    // the same way.
    const auto found = SalesDraft(m_db, m_session).chooseByCode(code);
    return found ? choose(found->name, customer) : std::nullopt;
}

QString SalesReturn::customerHistory(const QString& code, const QString& customer) const
{
    return SalesDraft(m_db, m_session).customerHistory(code.trimmed(), customer.trimmed());
}

// An empty number shows the waiting desk lines; otherwise a saved document's songhuodan rows in id
// order.
QSqlQuery SalesReturn::openLines(const QString& number) const
{
    if (number.isEmpty())
        return ScratchTables(m_db).openDeskGrid(kOwner);
    return ProductCatalog(m_db).open({QStringLiteral("SELECT id, kehu, bianma, pinming, danwei, shuliang, danjia, "
                                                     "jine, beizhu FROM songhuodan WHERE bianhao = ? ORDER BY id"),
                                      {number}});
}
