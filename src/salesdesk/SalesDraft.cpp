/*
 * Keeps the sales document being entered on the desk. Its lines live in the scratch table
 * (ScratchTables), written in short draft transactions, while the running total, the running
 * profit, the line count and the locked customer and issuer are kept in memory. addLine and scan
 * change both and then report totals. recompute, resume and reread rebuild the memory from the
 * stored lines, and cancel clears both. The static helpers work out the boxes' amounts, discounts,
 * cash and debt from their text and hold no state.
 */
#include "salesdesk/SalesDraft.h"

#include "common/Formats.h"
#include "common/KeyFilter.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DistinctValues.h"
#include "datastore/ScratchTables.h"
#include "inventory/StockLimits.h"
#include "masterdata/Barcode.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SalesDraft", text);
}

// Amounts beyond this cannot be summed safely over a document.
const Decimal kLargestAmount = Decimal::fromInt(1'000'000'000'000);

// Checks the raw product before rounding it into a line amount: 3 × 2.5 = 7.5 passes, but
// 2,000,000 × 600,000 = 1.2e12 exceeds the bound and gives nullopt, as does a failed
// multiplication.
std::optional<Decimal> amountOf(const QString& quantity, const QString& price)
{
    const auto product = val(quantity).times(val(price));
    if (!product || product->abs() > kLargestAmount)
        return std::nullopt;
    return Decimal::lineAmount(val(quantity), val(price));
}

// Whitespace alone counts as empty.
bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// The line's profit: its price less the average cost of the base units it takes. A line in
// the base unit is worked out as it always was.
Decimal lineProfit(const Decimal& price, const Decimal& quantity, const Decimal& baseQuantity,
                   const Decimal& factor, const Decimal& cost)
{
    // Base unit: price 5, cost 3, quantity 4 gives (5 − 3) × 4 = 8. Box of 12: price 50, quantity
    // 2 (base 24), cost 3 gives 100 − 72 = 28. Either result goes through formatMoney and back, so
    // profit keeps money precision.
    if (factor == Decimal::fromInt(1))
        return val(formatMoney((price - cost) * quantity));
    return val(formatMoney(price * quantity - cost * baseQuantity));
}

Notice tooFineForStock(const Decimal& quantity, const LineUnit& unit)
{
    // %1 appears twice, once as the typed quantity and once as the multiplicand.
    return Notice::stop(tr("数量“%1%2”换算成基本单位是 %1 × %3，超出了库存能记的 6 位小数或太大，请改一下数量。")
                            .arg(quantity.toString(), unit.name, unit.factor.toString()));
}

} // namespace

SalesDraft::SalesDraft(const Database& db, Session& session)
    : m_db(db), m_session(session), m_catalog(db)
{
}

// Empty text when amountOf refuses, so the amount box is left blank rather than showing a wrong
// number.
QString SalesDraft::amountText(const QString& quantity, const QString& price)
{
    const auto amount = amountOf(quantity, price);
    return amount ? formatMoney(*amount) : QString();
}

// Nothing typed and nothing paid other ways gives received "0" and change "0". Up to the total,
// received is the cash as typed, or the formatted sum when other ways add to it, and there is no
// change. Above it, received is the total: cash 100 against total 82.5 gives received "82.5" and
// change 17.5.
SalesDraft::Cash SalesDraft::cashGiven(const QString& cash, const QString& total, const Decimal& others)
{
    if (cash.isEmpty() && others.isZero())
        return {QStringLiteral("0"), QStringLiteral("0")};
    const Decimal paid = val(cash) + others;
    const Decimal t = val(total);
    if (paid <= t)
        return {others.isZero() ? cash : formatMoney(paid), QStringLiteral("0")};
    return {total, formatMoney(paid - t)};
}

QString SalesDraft::debtText(const QString& total, const QString& received)
{
    return formatMoney(val(total) - val(received));
}

// A discount above 10, or a negative original price, is refused and reset to "10" with the price
// at discount 10. Otherwise the discount stays as typed and the price is recomputed from it.
SalesDraft::LineDiscount SalesDraft::lineDiscount(const QString& originalPrice, const QString& discount)
{
    const Decimal original = val(originalPrice);
    const Decimal d = val(discount);
    if (d > Decimal::fromInt(10) || original.isNegative()) {
        return {Notice::stop(tr("不合理的折扣!")), QStringLiteral("10"),
                formatPrice(Decimal::discountedPrice(original, Decimal::fromInt(10)))};
    }
    return {std::nullopt, discount, formatPrice(Decimal::discountedPrice(original, d))};
}

// Running 100 with discount 5 gives total 95. A discount of 120 would go negative, so it is
// refused, reset to "0" and the total stays 100. Cash 100 against 95 then gives received 95 and
// change 5.
SalesDraft::TotalDiscount SalesDraft::totalDiscount(const Decimal& runningTotal, const QString& discount,
                                                    const QString& cash, const Decimal& others)
{
    TotalDiscount out;
    out.discount = discount;
    Decimal total = runningTotal - val(discount);
    if (total.isNegative()) {
        out.refusal = Notice::stop(tr(" 优惠款不能大于应收款! "));
        out.discount = QStringLiteral("0");
        total = runningTotal;
    }
    out.total = formatMoney(total);
    // As "收钱" is counted, except that paying the discounted total exactly shows it as such.
    const Decimal paid = val(cash) + others;
    if (cash.isEmpty() && others.isZero()) {
        out.received = QStringLiteral("0");
        out.change = QStringLiteral("0");
    } else if (paid < total) {
        out.received = others.isZero() ? cash : formatMoney(paid);
        out.change = QStringLiteral("0");
    } else {
        out.change = formatMoney(paid - total);
        out.received = out.total;
    }
    out.debt = debtText(out.total, out.received);
    return out;
}

ListQuery SalesDraft::customerList()
{
    return {QStringLiteral("SELECT DISTINCT kehu FROM kehu ORDER BY kehu"), {}};
}

ListQuery SalesDraft::issuerList()
{
    return {QStringLiteral("SELECT DISTINCT fahuoren FROM fahuoren ORDER BY fahuoren"), {}};
}

// Not DISTINCT: every staff row appears, in the order it was entered.
ListQuery SalesDraft::staffList()
{
    return {QStringLiteral("SELECT yuangong1 FROM yuangong ORDER BY id"), {}};
}

ListQuery SalesDraft::productUnitList()
{
    return {distinctValuesSql("pinming", "danwei"), {}};
}

ListQuery SalesDraft::registeredUnitList()
{
    return {QStringLiteral("SELECT DISTINCT danwei FROM danwei ORDER BY danwei"), {}};
}

// distinctValuesSql builds the query for the table and column. The existing comment says what it
// relies on.
ListQuery SalesDraft::remarkList()
{
    // The index of the lines that carry a remark serves the list; a blank remark is no
    // choice.
    return {distinctValuesSql("songhuodan", "beizhu"), {}};
}

// An empty product gives nothing. Otherwise the product's base code, name, unit, sale price and
// stock fill the choice, and a given pack unit then replaces the unit and price.
std::optional<SalesDraft::Chosen> SalesDraft::chosenFrom(const std::optional<Product>& p,
                                                         const std::optional<LineUnit>& unit) const
{
    if (!p)
        return std::nullopt;
    Chosen c;
    c.code = p->code;
    c.name = p->name;
    c.unit = p->unit;
    c.price = p->salePrice.toString();
    // A shop without packs never asks for them.
    c.stock = p->stock.toString();
    // PackUnits is built even when no unit was passed, since packs.any() decides whether the
    // product's own packs are read.
    const PackUnits packs(m_db);
    if (unit || packs.any()) {
        const QList<PackUnit> own = packs.of(p->id);
        if (!own.isEmpty()) {
            c.units = PackUnits::unitsOf(*p, own);
            c.stock = PackUnits::stockText(p->stock, p->unit, own); // "5箱 40个"
        }
    }
    if (unit) {
        c.unit = unit->name;
        c.price = unit->retailPrice.toString();
    }
    // Taken after any pack override, so a line discount works from the pack's retail price.
    c.originalPrice = c.price;
    c.purchasePrice = p->purchasePrice.toString();
    c.wholesalePrice = p->wholesalePrice.toString();
    return c;
}

// The name is passed as given, untrimmed.
std::optional<SalesDraft::Chosen> SalesDraft::choose(const QString& name) const
{
    return chosenFrom(m_catalog.byName(name));
}

std::optional<SalesDraft::Chosen> SalesDraft::chooseByCode(const QString& code) const
{
    // A blank code returns nothing without touching the catalogue. Other codes are trimmed before
    // lookup.
    if (blank(code))
        return std::nullopt;
    return chosenFrom(m_catalog.byCode(code.trimmed()));
}

std::optional<Notice> SalesDraft::otherCustomer(const QString& customer) const
{
    // The lock is empty until a line is added, so the first line may name anyone. The comparison
    // is exact, without trimming.
    if (!m_lockedCustomer.isEmpty() && m_lockedCustomer != customer)
        return Notice::stop(tr("同一张单只能用一个客户！"));
    return std::nullopt;
}

std::optional<Notice> SalesDraft::otherHeading(const QString& customer, const QString& issuer) const
{
    if (auto other = otherCustomer(customer))
        return other;
    if (!m_lockedIssuer.isEmpty() && m_lockedIssuer != issuer)
        return Notice::stop(tr("同一张单只能同一个发货人！"));
    return std::nullopt;
}

// The query returns a row only when the product is below its lower limit. No row gives an invalid
// QVariant and no warning.
std::optional<Notice> SalesDraft::lowStockWarning(const QString& name) const
{
    const QVariant stock = m_db.scalar(
        QStringLiteral("SELECT shuliang FROM pinming WHERE ") + StockLimits::belowLowerCondition()
            + QStringLiteral("AND pinming = ? ORDER BY id LIMIT 1"),
        {name});
    if (!stock.isValid())
        return std::nullopt;
    return Notice{QStringLiteral("     ") + Messages::shortened(name) + QStringLiteral("\n") + tr("  当前库存量")
                          + Decimal::fromVariant(stock).toString() + QStringLiteral("\n")
                          + tr("请及时补充库存"),
                      tr("提示"), Prompter::Icon::Exclamation};
}

// Only the most recent purchase is shown: the highest document number, then the highest row id
// within it.
QString SalesDraft::customerHistory(const QString& code, const QString& customer) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT kehu, bianhao, pinming, shijian, shuliang, danjia, danwei, huansuan "
                                           "FROM songhuodan WHERE bianma = ? AND kehu = ? "
                                           "ORDER BY bianhao DESC, id DESC LIMIT 1"),
                            {code, customer});
    if (!q.next())
        return tr("没有该客户购买此商品的记录！");
    const QStringList lines = {
        QString(),
        QString(),
        tr("          客户最近交易信息"),
        tr("客户名称：") + q.value(0).toString(),
        tr("单据编号：") + q.value(1).toString(),
        tr("商品名称：") + q.value(2).toString(),
        tr("    时间：") + q.value(3).toString(),
        // A purchase by the case says so: its price is the case's.
        tr("    数量：") + Decimal::fromVariant(q.value(4)).toString()
            + (Decimal::fromVariant(q.value(7)) == Decimal::fromInt(1) ? QString() : q.value(6).toString()),
        tr("    单价：") + formatPattern(Decimal::fromVariant(q.value(5)), u"###0.000"),
    };
    return lines.join(QLatin1Char('\n'));
}

SalesDraft::AddResult SalesDraft::addLine(const LineInput& in)
{
    // No known unit: a pack, if any, is found by the typed unit's name.
    return addLineIn(in, std::nullopt);
}

// Shared by addLine and scan. Everything is checked before the transaction opens, and memory
// changes only after the commit, so a refused or failed line leaves the running totals as they
// were.
SalesDraft::AddResult SalesDraft::addLineIn(const LineInput& in, const std::optional<LineUnit>& knownUnit)
{
    AddResult r;
    if (blank(in.issuer) || blank(in.customer) || blank(in.quantity) || blank(in.price)
        || blank(in.amount)) {
        r.refusal = Notice::stop(tr("客户、发货人、数量、单价、金额不能空白！"));
        return r;
    }
    // A nameless line would create a nameless product.
    if (blank(in.name)) {
        r.refusal = Notice::stop(tr("品名及规格不能空白！"));
        return r;
    }
    if (auto bad = Messages::invalidTextRefusal({in.customer, in.issuer, in.name, in.unit, in.quantity, in.price,
                                                 in.amount, in.remark, in.documentNumber, in.date})) {
        r.refusal = Notice::stop(*bad);
        return r;
    }
    if (auto bad = Messages::nameProblem({in.customer, in.issuer, in.name, in.unit})) {
        r.refusal = Notice::stop(*bad);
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
    if (!amountOf(in.quantity, in.price)) {
        r.refusal = Notice::stop(tr("数字太大，请重新输入。"));
        return r;
    }
    const Decimal quantity = val(in.quantity);
    const Decimal price = val(in.price);
    const Decimal amount = val(in.amount);
    // A zero price with a nonzero typed amount passes here; only the amount box is tested for
    // zero.
    if (amount.isZero()) {
        r.refusal = Notice::stop(tr("    单价、金额不能为 0    "));
        return r;
    }
    if (quantity <= Decimal()) {
        r.refusal = Notice::stop(tr("    数量不能为小于或等于 0    "));
        return r;
    }
    if (auto other = otherHeading(in.customer, in.issuer)) {
        r.refusal = other;
        return r;
    }

    const QString name = in.name.trimmed();
    Decimal profit;
    try {
        // A draft transaction. The lookups run inside it so that they see the same state as the
        // inserts below.
        WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
        const auto lookUp = [&] {
            auto found = m_catalog.byName(in.name);
            if (!found && name != in.name)
                found = m_catalog.byName(name); // never a second product for a stray blank
            return found;
        };
        auto product = lookUp();
        // A pack of the product: its factor goes with the line, and its name is no unit of
        // the shop's list. Any other unit is the base unit, as typed.
        const auto packOf = [&](const std::optional<Product>& p) -> std::optional<LineUnit> {
            // A blank unit, or one equal to the product's own, is the base unit. A unit from a
            // scan is taken as given; otherwise the pack is looked up by name, and only in a shop
            // that has packs.
            if (!p || blank(in.unit) || in.unit.trimmed() == p->unit.trimmed())
                return std::nullopt;
            if (knownUnit)
                return knownUnit->isBase() ? std::nullopt : knownUnit;
            const PackUnits packs(m_db);
            if (!packs.any())
                return std::nullopt;
            auto u = packs.unitNamed(*p, in.unit);
            return u && !u->isBase() ? u : std::nullopt;
        };
        auto pack = packOf(product);
        // Taken only when this line will insert something: a new product, an unknown unit that is
        // no pack, or a new issuer. After the turn the product and pack are looked up again, so a
        // product another till just created is reused.
        if (!product || (!pack && !blank(in.unit) && !m_db.exists(QStringLiteral("SELECT 1 FROM danwei WHERE danwei = ?"), {in.unit}))
            || !m_db.exists(QStringLiteral("SELECT 1 FROM fahuoren WHERE fahuoren = ?"), {in.issuer})) {
            // The line adds to what every till shares: after its turn, what another till
            // added meanwhile is seen and not added twice.
            tx.takeTurn();
            product = lookUp();
            pack = packOf(product);
        }
        const Decimal factor = pack ? pack->factor : Decimal::fromInt(1);
        const auto baseQuantity = PackUnits::baseQuantity(quantity, factor);
        // The refusal names the pack, or the unit as typed with no factor when there is no pack.
        if (!baseQuantity) {
            LineUnit typed;
            typed.name = in.unit.trimmed();
            r.refusal = tooFineForStock(quantity, pack.value_or(typed));
            return r;
        }
        QString code;
        if (product) {
            code = product->code;
        } else {
            // A new hand-typed product takes the next free code in the hand-typed category; a full
            // category refuses the line.
            const auto next = m_catalog.nextCodeIn(ProductCatalog::handTypedCategory());
            if (!next) {
                r.refusal = Notice::stop(tr("分类1001的商品编号已经用完，请先在进货管理中建立此商品。"));
                return r;
            }
            code = *next;
            r.newProduct = true;
        }
        // The purchase price of the product the line names (a hand-typed new one has none).
        const Decimal purchasePrice = product ? product->purchasePrice : Decimal();
        profit = lineProfit(price, quantity, *baseQuantity, factor, purchasePrice);

        ScratchTables scratch(m_db);
        ScratchTables::DeskLine line;
        line.kehu = in.customer;
        line.bianma = code;
        // The name is stored as typed, while a new product below gets the trimmed name.
        // SalesCommit trims both sides when matching.
        line.pinming = in.name;
        line.danwei = in.unit;
        line.shuliang = quantity;
        line.danjia = price;
        line.jine = amount;
        line.beizhu = in.remark;
        line.bianhao = in.documentNumber;
        line.shijian = in.date;
        line.fahuoren = in.issuer;
        line.beiyong1 = profit;
        line.huansuan = factor;
        scratch.addDeskLine(line);

        if (r.newProduct) {
            // A new product starts with no unit, zero prices, zero stock and zero limits.
            m_db.exec(QStringLiteral("INSERT INTO pinming(pinming, bianma, danwei, jinhuojia, xiaoshoujia, "
                                     "shuliang, jine, shangxian, xiaxian) VALUES (?, ?, '', 0, 0, 0, 0, 0, 0)"),
                      {name, code})
                .finish();
            tx.changed(ShopChange::Products, {code});
        }
        // Only a unit that is no pack joins the shop's unit list, so pack names never enter
        // danwei.
        if (!pack && !blank(in.unit)
            && !m_db.exists(QStringLiteral("SELECT 1 FROM danwei WHERE danwei = ?"), {in.unit})) {
            m_db.exec(QStringLiteral("INSERT INTO danwei(danwei) VALUES (?)"), {in.unit}).finish();
            tx.changed(ShopChange::Keywords);
        }
        if (!m_db.exists(QStringLiteral("SELECT 1 FROM fahuoren WHERE fahuoren = ?"), {in.issuer})) {
            m_db.exec(QStringLiteral("INSERT INTO fahuoren(fahuoren) VALUES (?)"), {in.issuer}).finish();
            tx.changed(ShopChange::Staff);
        }
        tx.commit();
        r.code = code;
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("这一行没有加入单据，请重试。"), e.text());
        // A failed transaction made no new product, so the flag is cleared for the caller.
        r.newProduct = false;
        return r;
    }

    // The typed amount is added, not a recomputed one. The first line sets the customer and issuer
    // locks.
    m_runningTotal += amount;
    m_runningProfit += profit;
    m_lockedCustomer = in.customer;
    m_lockedIssuer = in.issuer;
    ++m_lineCount;
    r.totals = totals(in.received);
    return r;
}

SalesDraft::ScanResult SalesDraft::scan(const QString& code, const LineInput& given)
{
    ScanResult r;
    LineInput in = given;
    // An empty customer falls back to the document's locked customer, then to the session's
    // preferred one.
    if (in.customer.trimmed().isEmpty())
        in.customer = !m_lockedCustomer.isEmpty() ? m_lockedCustomer : m_session.PreferredCustomer.trimmed();
    r.customer = in.customer;
    std::optional<Product> product;
    std::optional<LineUnit> unit; // set in a shop with packs: the unit the scan names
    try {
        const PackUnits packs(m_db);
        // With packs, a barcode may name a pack and yield both product and unit; without them the
        // catalogue's own scan lookup is used.
        if (packs.any()) {
            if (auto scanned = packs.byScan(code)) {
                product = scanned->product;
                unit = scanned->unit;
            }
        } else {
            product = m_catalog.byScan(code);
        }
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("没有找到商品，请重试。"), e.text());
        return r;
    }
    if (!product) {
        r.unknown = true;
        r.refusal = Notice::stop(Barcode::unknownText(code.trimmed()));
        return r;
    }
    try {
        // The chosen product is returned even when a later check refuses, so the desk can still
        // show it.
        r.product = chosenFrom(product, unit);
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("没有找到商品，请重试。"), e.text());
        return r;
    }
    if (in.customer.isEmpty()) {
        r.noCustomer = true;
        r.refusal = Notice::stop(tr("请先输入客户名称再扫描商品。常用的客户可以在“工具”→“打印表格设置”里设为“首选客户名称”。"));
        return r;
    }
    if (auto other = otherHeading(in.customer, in.issuer)) {
        r.refusal = other;
        return r;
    }

    // The line of this product in the scanned unit already on the document, the latest when
    // there are several: a box's barcode raises the box line, the product's own the base line.
    const Decimal one = Decimal::fromInt(1);
    // A base scan matches only lines with factor 1; a pack scan matches the pack's name and factor
    // both.
    const auto sameUnit = [&](const ScratchTables::DeskLine& l) {
        if (!unit || unit->isBase())
            return l.huansuan == one;
        return l.danwei.trimmed() == unit->name && l.huansuan == unit->factor;
    };
    std::optional<ScratchTables::DeskLine> line;
    try {
        // The loop keeps overwriting, so the last match, the latest line, wins.
        for (const ScratchTables::DeskLine& l : ScratchTables(m_db).deskLines())
            if (l.bianma.trimmed() == product->code && l.pinming.trimmed() == product->name.trimmed() && sameUnit(l))
                line = l;
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("这一行没有加入单据，请重试。"), e.text());
        return r;
    }
    // No matching line: a new line of quantity 1 at the chosen price, added through addLineIn with
    // the scanned unit.
    if (!line) {
        LineInput add = in;
        add.name = product->name;
        add.unit = r.product->unit;
        add.quantity = QStringLiteral("1");
        add.price = r.product->price;
        add.amount = amountText(add.quantity, add.price);
        const AddResult added = addLineIn(add, unit);
        r.refusal = added.refusal;
        r.totals = added.totals;
        return r;
    }

    // Line quantity 2 at price 3, amount 6, becomes quantity 3 and amount 9, and the running total
    // rises by 3.
    const Decimal quantity = line->shuliang + Decimal::fromInt(1);
    const auto exact = amountOf(quantity.toString(), line->danjia.toString());
    if (!exact) {
        r.refusal = Notice::stop(tr("数字太大，请重新输入。"));
        return r;
    }
    // Amount and profit as addLine works them out from the boxes, for the quantity it has now.
    const auto baseQuantity = PackUnits::baseQuantity(quantity, line->huansuan);
    if (!baseQuantity) {
        r.refusal = tooFineForStock(quantity, unit.value_or(PackUnits::baseUnit(*product)));
        return r;
    }
    const Decimal amount = val(formatMoney(*exact));
    const Decimal profit = lineProfit(line->danjia, quantity, *baseQuantity, line->huansuan, product->purchasePrice);
    try {
        WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
        // False means another action removed the line between the read above and this update.
        if (!ScratchTables(m_db).updateDeskLine(line->id, quantity, amount, profit)) {
            r.refusal = Notice::stop(tr("这一行已经不在单据上了，请再扫一次。"));
            return r;
        }
        tx.commit();
    } catch (const DbError& e) {
        r.refusal = Notice::databaseFailed(tr("数量没有加上，请重试。"), e.text());
        return r;
    }
    // Only the difference from the stored line is added, since its old amount and profit are
    // already counted.
    m_runningTotal += amount - line->jine;
    m_runningProfit += profit - line->beiyong1;
    r.raised = true;
    r.totals = totals(in.received);
    return r;
}

// The running totals are left as they were; recompute rebuilds them from the stored lines.
bool SalesDraft::deleteLine(qint64 id, Notice* notice)
{
    try {
        WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
        ScratchTables(m_db).deleteDeskLine(id);
        tx.commit();
        return true;
    } catch (const DbError& e) {
        if (notice)
            *notice = Notice::databaseFailed(tr("这一行没有删除。"), e.text());
        return false;
    }
}

// Each line is deleted in its own transaction. At the first failure the earlier deletions stay,
// and the notice describes the failing one.
bool SalesDraft::deleteLines(const QList<qint64>& ids, Notice* notice)
{
    for (qint64 id : ids)
        if (!deleteLine(id, notice))
            return false;
    return true;
}

// No sums means the scratch table holds no lines. The exact count is not read back, so at least
// one line is assumed while any remain.
std::optional<SalesDraft::Totals> SalesDraft::recompute(const QString& received, Notice* notice)
{
    std::optional<ScratchTables::DeskSums> sums;
    try {
        sums = ScratchTables(m_db).deskSums();
    } catch (const DbError& e) {
        if (notice)
            *notice = Notice::databaseFailed(tr("合计没有重算。"), e.text());
        return std::nullopt;
    }
    m_runningTotal = sums ? sums->amount : Decimal();
    m_runningProfit = sums ? sums->profit : Decimal();
    if (!sums) {
        // Every line is gone: the next line may be for anyone.
        m_lineCount = 0;
        m_lockedCustomer.clear();
        m_lockedIssuer.clear();
    } else {
        m_lineCount = std::max(m_lineCount, 1);
    }
    return totals(received);
}

// The memory is reset only after the clearing commits; a failure leaves both the stored lines and
// the totals.
bool SalesDraft::cancel(Notice* notice)
{
    try {
        WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
        ScratchTables(m_db).clearDesk();
        tx.commit();
    } catch (const DbError& e) {
        if (notice)
            *notice = Notice::databaseFailed(tr("单据没有取消。"), e.text());
        return false;
    }
    startNew();
    return true;
}

SalesDraft::Totals SalesDraft::totals(const QString& received) const
{
    Totals t;
    t.total = formatMoney(m_runningTotal);
    // The debt is worked out against the received text the caller passes in, not against a stored
    // value.
    t.debt = debtText(t.total, received);
    t.profit = formatMoney(m_runningProfit);
    return t;
}

std::optional<SalesDraft::Totals> SalesDraft::resume(const QString& date, const QString& received,
                                                     Notice* notice)
{
    QList<ScratchTables::DeskLine> lines;
    try {
        // A transaction with default durability, so the redating and the read that follows see the
        // same lines.
        WriteTransaction tx(m_db);
        // The sale happens when it is committed, so its lines take that day's date.
        ScratchTables scratch(m_db);
        scratch.redateDesk(date);
        lines = scratch.deskLines();
        tx.commit();
    } catch (const DbError& e) {
        if (notice)
            *notice = Notice::databaseFailed(tr("上次的单据没有恢复。"), e.text());
        return std::nullopt;
    }
    takeOver(lines);
    return totals(received);
}

// Reads without redating and without a transaction, then resets the memory from what was read.
std::optional<SalesDraft::Totals> SalesDraft::reread(const QString& received, Notice* notice)
{
    QList<ScratchTables::DeskLine> lines;
    try {
        lines = ScratchTables(m_db).deskLines();
    } catch (const DbError& e) {
        if (notice)
            *notice = Notice::databaseFailed(tr("单据的商品行没有读出。"), e.text());
        return std::nullopt;
    }
    takeOver(lines);
    return totals(received);
}

// The totals are summed from the stored amounts and profits, and the locks come from the first
// line's customer and issuer; an empty list leaves a fresh document.
void SalesDraft::takeOver(const QList<ScratchTables::DeskLine>& lines)
{
    startNew();
    for (const ScratchTables::DeskLine& line : lines) {
        m_runningTotal += line.jine;
        m_runningProfit += line.beiyong1;
    }
    m_lineCount = int(lines.size());
    if (!lines.isEmpty()) {
        m_lockedCustomer = lines.constFirst().kehu;
        m_lockedIssuer = lines.constFirst().fahuoren;
    }
}

// Clears only memory; the scratch table is left as it is.
void SalesDraft::startNew()
{
    m_runningTotal = Decimal();
    m_runningProfit = Decimal();
    m_lockedCustomer.clear();
    m_lockedIssuer.clear();
    m_lineCount = 0;
}
