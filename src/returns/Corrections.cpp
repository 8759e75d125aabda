/*
 * Administrator corrections to committed documents: voiding a sale or a purchase, writing off one
 * sale line (optionally carrying its cost into the product's purchase price) and deleting a sale
 * document, plus the summaries a screen shows before acting. Each action first checks the typed
 * input and the user's rights, then does its reads and writes inside one WriteTransaction, records
 * an audit entry and a change notice, and commits. A DbError anywhere in that span becomes a
 * warning saying nothing was changed. Both voids go through voidDocument, driven by a VoidKind
 * that holds the SQL and texts that differ between them. Lines whose party starts with "说明：" count
 * as voided, and stock moves are in base units, quantity times factor.
 */
#include "returns/Corrections.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "purchasing/SupplierAccount.h"

#include <QMap>
#include <QSqlQuery>

#include <algorithm>

namespace {

// One document line as read by voidDocument or writeOff; voids leave profit empty, and productId
// is set later by findProducts.
struct Line
{
    qint64 id;
    QString party; // kehu / beizhu
    QString code;
    QString name;
    Decimal quantity;
    Decimal amount;
    Decimal profit;
    qint64 productId = 0;
    QString unit;                           // danwei, as the line was entered
    Decimal factor = Decimal::fromInt(1);   // huansuan: base units in one of that unit

    // Stock is kept in base units; a line in boxes moves quantity × the box's size.
    Decimal baseQuantity() const { return quantity * factor; }
    // "2箱" for a line in a pack, "2" as before for the rest.
    QString quantityText() const
    {
        // Example: quantity 2, factor 12, unit 箱 gives "2箱"; factor 1 gives "2" whatever the unit.
        return quantity.toString() + (factor == Decimal::fromInt(1) ? QString() : unit);
    }
};

// The codes of the changed lines, passed with the change notice so followers know which products
// moved.
QStringList codesOf(const QList<Line>& lines)
{
    QStringList codes;
    for (const Line& l : lines)
        codes << l.code;
    return codes;
}

// A refusal shows a stop sign under the title "提示" unless the caller gives another icon or title.
ActionResult refused(const QString& text, Prompter::Icon icon = Prompter::Icon::Stop,
                          const QString& title = Corrections::tr("提示"))
{
    return {false, {text, title, icon}};
}

ActionResult done(const QString& text, Prompter::Icon icon = Prompter::Icon::Information)
{
    return {true, {text, Corrections::tr("提示"), icon}};
}

// Voided lines are recognised by this prefix in their party column (kehu for sales, beizhu for
// purchases); both voids and writeOff skip such lines.
bool isVoided(const QString& party)
{
    return party.startsWith(Corrections::tr("说明："));
}

// New stock value after a movement: price × stock, never below zero.
Decimal stockValue(const Decimal& stock, const Decimal& price)
{
    // Example: stock 4 at price 2.5 gives 10.00; stock -1 gives zero whatever the price.
    return stock.isNegative() ? Decimal() : (stock * price).rounded(2);
}

// The product a document line names, found by its code: a product renamed since the
// document was written is still the one its quantities belong to.
std::optional<qint64> productByCode(const Database& db, const QString& code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    // When several products share a code, the one with the lowest id is taken.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM pinming WHERE bianma = ? ORDER BY id LIMIT 1"),
                          {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Moves a product's stock by the movement's change, keeps its value and the movement.
void moveStock(const Database& db, const StockJournal::Movement& movement)
{
    const qint64 productId = movement.productId;
    const Decimal& delta = movement.change;
    QSqlQuery q = db.exec(QStringLiteral("SELECT shuliang, jinhuojia FROM pinming WHERE id = ?"), {productId});
    // An unknown product id changes nothing, journal included; voidDocument rules this out with
    // findProducts before any write.
    if (!q.next())
        return;
    // Example: stock 10 and a change of -3 give 7, and the value is recomputed for 7 at the stored
    // purchase price.
    const Decimal stock = Decimal::fromVariant(q.value(0)) + delta;
    const Decimal price = Decimal::fromVariant(q.value(1));
    // The read is finished before the update on the same connection.
    q.finish();
    db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jine = ? WHERE id = ?"),
            {stock.toString(), stockValue(stock, price).toString(), productId})
        .finish();
    StockJournal::record(db, movement);
}

// Finds the product of every live line before anything is written; the first line whose
// code names no product refuses the whole document.
std::optional<ActionResult> findProducts(const Database& db, QList<Line>& lines)
{
    for (Line& l : lines) {
        const auto id = productByCode(db, l.code);
        if (!id)
            return refused(Corrections::tr("商品“%1”（编号：%2）在商品资料中找不到，此单没有作废。")
                               .arg(l.name, l.code.trimmed()));
        // Replaces the 0 the line was read with, for moveStock to use.
        l.productId = *id;
    }
    return std::nullopt;
}

// A sale whose goods the customer has since brought back cannot simply be voided: its
// quantities would come back twice and the return's credit would stay. The returns are
// the customer's later return documents of the same product that leave less bought
// than returned once this sale is gone.
QStringList blockingReturns(const Database& db, const QString& customer, const QList<Line>& lines)
{
    // Sums each trimmed code across the document in base units and notes the highest line id,
    // which marks where this sale sits among later documents.
    QMap<QString, Decimal> sold;
    qint64 lastId = 0;
    for (const Line& l : lines) {
        sold[l.code.trimmed()] += l.baseQuantity();
        lastId = std::max(lastId, l.id);
    }
    QStringList numbers;
    for (auto it = sold.cbegin(); it != sold.cend(); ++it) {
        // A code with no positive quantity in this sale cannot be pushed below zero by removing
        // it.
        if (it.value() <= Decimal())
            continue;
        // kept is this customer's whole balance for the code over all documents, this sale and its
        // negative return lines included.
        const Decimal kept = Decimal::fromVariant(
            db.scalar(QStringLiteral("SELECT SUM(shuliang * huansuan) FROM songhuodan WHERE kehu = ? AND bianma = ?"),
                      {customer, it.key()}));
        // Example: bought 8 in all, returned 5, so kept is 3; this sale sold 5, and 3 - 5 < 0
        // blocks the void, while a sale of 3 would give 0 and pass.
        if (kept - it.value() >= Decimal())
            continue;
        // Returns written after this sale; any of the product's returns when none is.
        for (const qint64 after : {lastId, qint64(0)}) {
            // Return lines are the negative quantities; they are grouped by document number and
            // listed in the order their first lines were written.
            QSqlQuery q = db.exec(QStringLiteral("SELECT bianhao FROM songhuodan WHERE kehu = ? AND bianma = ? "
                                                 "AND shuliang < 0 AND id > ? GROUP BY bianhao ORDER BY MIN(id)"),
                                  {customer, it.key(), after});
            bool found = false;
            while (q.next()) {
                found = true;
                if (!numbers.contains(q.value(0).toString()))
                    numbers << q.value(0).toString();
            }
            // Stops after the pass that found later returns; only when none follow this sale does
            // the pass from id 0 list earlier ones.
            if (found)
                break;
        }
    }
    return numbers;
}

// Only trims, so an empty amount stays empty in the audit text.
QString blankToNone(const QString& s)
{
    return s.trimmed();
}

} // namespace

Corrections::Corrections(const Database& db, const Session& session) : m_db(db), m_session(session) {}

// nullopt means the action may go on; each action calls this after checking its typed input.
std::optional<ActionResult> Corrections::refuseWithoutRights() const
{
    if (m_session.isAdministrator())
        return std::nullopt;
    return refused(tr("权限不够！只有管理员可以处理。"));
}

Corrections::Summary Corrections::saleSummary(const QString& number) const
{
    // Only the first money row of the number is read; no row gives an empty summary.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT kehu, yingshou FROM xianjin WHERE bianhao = ? ORDER BY id LIMIT 1"),
                            {number.trimmed()});
    if (!q.next())
        return {};
    return {q.value(0).toString(), formatMoney(Decimal::fromVariant(q.value(1)))};
}

Corrections::Summary Corrections::purchaseSummary(const QString& number) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MIN(beizhu), SUM(jine), COUNT(*) FROM jinhuo WHERE b = ?"),
                            {number.trimmed()});
    // The aggregate query returns one row even when nothing matches, so the count decides whether
    // the number exists.
    if (!q.next() || q.value(2).toLongLong() == 0)
        return {};
    return {q.value(0).toString(), formatMoney(Decimal::fromVariant(q.value(1)))};
}

// Takes the first line by id with that code in that document.
Corrections::LineSummary Corrections::lineSummary(const QString& number, const QString& code) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT pinming, shuliang, jine, danwei, huansuan FROM songhuodan "
                                           "WHERE bianma = ? AND bianhao = ? ORDER BY id LIMIT 1"),
                            {code.trimmed(), number.trimmed()});
    if (!q.next())
        return {};
    // A line sold in a pack says so: "2箱".
    QString quantity = Decimal::fromVariant(q.value(1)).toString();
    // Any factor other than 1 appends the line's unit to the quantity.
    if (Decimal::fromVariant(q.value(4)) != Decimal::fromInt(1))
        quantity += q.value(3).toString();
    return {q.value(0).toString(), quantity, formatMoney(Decimal::fromVariant(q.value(2)))};
}

// What tells a sale's void from a purchase's: where its lines are, which way the goods move
// back, what else it zeroes and how it is named.
struct Corrections::VoidKind
{
    QString readLines;  // id, party, code, name, quantity, amount, unit, factor of the document's lines
    QString zeroLine;   // marker, line id
    QString zeroMoney;  // marker, number; empty when the document has no money row
    bool goodsComeBack = true; // into stock (a sale), else they leave it (a purchase)
    // Only a sale sets this; purchases are voided without the return check.
    bool blockedByReturns = false;
    QString alreadyVoided;
    QString auditAction;
    QString auditDetail; // party, amount, lines, marker
    QString doneText;
    bool supplierMoney = false; // the document's rows of fukuan are taken back
};

ActionResult Corrections::voidSale(const QString& typedNumber, const QString& note) const
{
    // Values follow VoidKind's field order: lines, line zeroing, money zeroing, goods back into
    // stock, return check, then the texts.
    const VoidKind sale{
        QStringLiteral("SELECT id, kehu, bianma, pinming, shuliang, jine, danwei, huansuan FROM songhuodan "
                       "WHERE bianhao = ? ORDER BY id"),
        QStringLiteral("UPDATE songhuodan SET kehu = ?, shuliang = 0, danjia = 0, jine = 0, beiyong1 = 0 WHERE id = ?"),
        QStringLiteral("UPDATE xianjin SET kehu = ?, yingshou = 0, yishou = 0, qiankuan = 0, y1 = 0, y2 = 0, "
                       "weixin = 0, zhifubao = 0, yinhangka = 0 WHERE bianhao = ?"),
        true,
        true,
        tr("此单已经作废，不能再次作废。"),
        tr("作废销售单"),
        tr("客户：%1；金额：%2；%3；%4"),
        tr("此单被作废,错销的数量已加回到库存。"),
    };
    return voidDocument(sale, typedNumber, note);
}

ActionResult Corrections::voidPurchase(const QString& typedNumber, const QString& note) const
{
    const QString number = typedNumber.trimmed();
    // A purchase has no money row to zero; instead supplierMoney takes back its rows of fukuan.
    const VoidKind purchase{
        QStringLiteral("SELECT id, beizhu, bianma, pinming, shuliang, jine, danwei, huansuan FROM jinhuo "
                       "WHERE b = ? ORDER BY id"),
        QStringLiteral("UPDATE jinhuo SET beizhu = ?, shuliang = 0, danjia = 0, jine = 0 WHERE id = ?"),
        {},
        false,
        false,
        tr("进货单号：%1。 此单已经作废，不能再次作废。").arg(number),
        tr("作废进货单"),
        tr("供货商：%1；金额：%2；%3；%4"),
        tr("进货单号：") + number + tr("。 此单已作废,错进的数量已从库存中减去。"),
        true,
    };
    return voidDocument(purchase, typedNumber, note);
}

ActionResult Corrections::voidDocument(const VoidKind& kind, const QString& typedNumber, const QString& note) const
{
    const QString number = typedNumber.trimmed();
    // An empty number is refused with a question icon before the rights check.
    if (number.isEmpty())
        return refused(tr("请填写要处理的单据单号。"), Prompter::Icon::Question);
    if (auto r = refuseWithoutRights())
        return *r;
    try {
        WriteTransaction tx(m_db);
        // Every line is read; `any` tells an unknown number apart from a document whose lines are
        // all voided already.
        QSqlQuery q = m_db.exec(kind.readLines, {number});
        QList<Line> live;
        bool any = false;
        QString party;
        while (q.next()) {
            any = true;
            // productId is 0 and profit empty here; findProducts sets the id.
            const Line l{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), Decimal::fromVariant(q.value(4)), Decimal::fromVariant(q.value(5)), {},
                         0, q.value(6).toString(), Decimal::fromVariant(q.value(7))};
            if (!isVoided(l.party)) {
                live << l;
                // The party for the return check and the audit comes from the last live line.
                party = l.party;
            }
        }
        q.finish();
        if (!any)
            return refused(tr("编号错误，没有这个编号的单据！"));
        if (live.isEmpty())
            return refused(kind.alreadyVoided);
        if (auto r = findProducts(m_db, live))
            return *r;
        if (kind.blockedByReturns) {
            if (const QStringList returns = blockingReturns(m_db, party, live); !returns.isEmpty())
                return refused(tr("此单的商品客户已经退过货（退货单号：%1），不能作废。\n请先作废退货单，再作废此单。")
                                   .arg(returns.join(tr("、"))));
        }

        // One marker for the whole void, written to every line, the money row and the audit.
        const QString marker = voidMarker(note.trimmed());
        QStringList detail;
        Decimal total;
        for (const Line& l : live) {
            // Example: 2 boxes of 12 move +24 into stock for a sale and -24 out of it for a
            // purchase.
            moveStock(m_db, {l.productId, StockJournal::Kind::Void, number,
                             kind.goodsComeBack ? l.baseQuantity() : -l.baseQuantity(), m_session.CurrentUser,
                             note.trimmed()});
            // The zeroed line takes the marker in its party column and keeps no quantity or money.
            m_db.exec(kind.zeroLine, {marker, l.id}).finish();
            detail << l.name + u'×' + l.quantityText();
            // The audit total is the sum of the live lines' amounts before zeroing.
            total += l.amount;
        }
        if (!kind.zeroMoney.isEmpty())
            m_db.exec(kind.zeroMoney, {marker, number}).finish();
        // What was paid and owed for it goes back, leaving the supplier's account as if it
        // had never come.
        if (kind.supplierMoney)
            SupplierAccount::reverseDocument(m_db, number, tr("作废"), m_session.CurrentUser, note.trimmed());
        tx.audit(m_session, kind.auditAction, number,
                    kind.auditDetail.arg(party, formatMoney(total), detail.join(tr("，")), marker));
        tx.changed(ShopChange::Documents | ShopChange::Stock, codesOf(live));
        tx.commit();
    } catch (const DbError& e) {
        // Any DbError leaves the transaction without commit and tells the user nothing changed.
        return refused(Messages::notChanged(tr("处理没有完成，什么也没有改变。"), e.text()), Prompter::Icon::Exclamation, tr("警告"));
    }
    return done(kind.doneText);
}

std::optional<Decimal> Corrections::carriedPrice(const Decimal& written, const Decimal& stock, const Decimal& price)
{
    // No stock, or a failed multiplication or division, gives nullopt, which writeOff refuses as
    // too little stock.
    if (stock <= Decimal())
        return std::nullopt;
    // The written-off goods' cost is spread over the stock left: e.g. written 2, stock 10, price 5
    // gives (12 × 5) / 10 = 6.00.
    const auto product = (written + stock).times(price);
    if (!product)
        return std::nullopt;
    const auto per = product->divided(stock);
    if (!per)
        return std::nullopt;
    return per->rounded(2);
}

ActionResult Corrections::writeOff(const WriteOff& w) const
{
    const QString number = w.number.trimmed();
    const QString code = w.code.trimmed();
    const QString name = w.name.trimmed();
    // Number, code and name are all required; name finds the line, code finds the product.
    if (number.isEmpty() || code.isEmpty() || name.isEmpty())
        return refused(tr("请填写单号、商品编号、商品名称！"), Prompter::Icon::None);
    if (auto r = refuseWithoutRights())
        return *r;
    const QString missing = tr("   没有此单号的单据,或此单据中没有该种商品！  ");
    try {
        WriteTransaction tx(m_db);
        // The line is looked up by document number and product name, not by code.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, kehu, bianma, pinming, shuliang, jine, beiyong1, danwei, "
                                               "huansuan FROM songhuodan WHERE bianhao = ? AND pinming = ? ORDER BY id"),
                                {number, name});
        std::optional<Line> line;
        bool any = false;
        while (q.next()) {
            any = true;
            const Line l{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), Decimal::fromVariant(q.value(4)), Decimal::fromVariant(q.value(5)),
                         Decimal::fromVariant(q.value(6)), 0, q.value(7).toString(),
                         Decimal::fromVariant(q.value(8))};
            // The first live line by id is taken; later matches are only counted in `any`.
            if (!line && !isVoided(l.party))
                line = l;
        }
        q.finish();
        if (!any)
            return refused(missing);
        if (!line)
            return refused(tr("此单据中的这种商品已经处理过，不能再次处理。"));

        QSqlQuery p = m_db.exec(QStringLiteral("SELECT id, shuliang, jinhuojia FROM pinming WHERE bianma = ? "
                                               "ORDER BY id LIMIT 1"),
                                {code});
        // A code naming no product gets the same message as a missing line.
        if (!p.next())
            return refused(missing);
        const qint64 productId = p.value(0).toLongLong();
        const Decimal stock = Decimal::fromVariant(p.value(1));
        const Decimal price = Decimal::fromVariant(p.value(2));
        p.finish();

        QString costNote;
        if (w.intoCost) {
            // The line's quantity in base units is what gets carried into the price.
            const auto newPrice = carriedPrice(line->baseQuantity(), stock, price);
            if (!newPrice)
                return refused(tr("库存数量不足，处理失败！"), Prompter::Icon::Stop, QString());
            // The stock value is recomputed at the new price for the unchanged stock.
            const Decimal value = (*newPrice * stock).rounded(2);
            m_db.exec(QStringLiteral("UPDATE pinming SET jine = ?, jinhuojia = ? WHERE id = ?"),
                      {value.toString(), newPrice->toString(), productId})
                .finish();
            // The quantity left with the line when it was sold; only the value moves now.
            StockJournal::record(m_db, {productId, StockJournal::Kind::WriteOff, number, Decimal(),
                                        m_session.CurrentUser, w.note.trimmed()});
            costNote = tr("；进货价 %1 → %2").arg(formatMoney(price), formatMoney(*newPrice));
        }

        // The goods did leave the shop: the quantity stays, the line no longer counts as
        // sold, and the document's money row no longer asks for it.
        const QString marker = voidMarker(w.note.trimmed());
        // Unlike a void, shuliang is left as it was, so the stock is not moved back.
        m_db.exec(QStringLiteral("UPDATE songhuodan SET kehu = ?, danjia = 0, jine = 0, beiyong1 = 0 WHERE id = ?"),
                  {marker, line->id})
            .finish();
        QSqlQuery money = m_db.exec(QStringLiteral("SELECT id, yingshou, yishou, y2 FROM xianjin WHERE bianhao = ? "
                                                   "ORDER BY id LIMIT 1"),
                                    {number});
        // A document without a money row only has its line changed.
        if (money.next()) {
            const qint64 id = money.value(0).toLongLong();
            // Example: yingshou 100, line amount 30, received 50 gives receivable 70 and qiankuan
            // 20; y2 loses the line's profit.
            const Decimal receivable = Decimal::fromVariant(money.value(1)) - line->amount;
            const Decimal received = Decimal::fromVariant(money.value(2));
            const Decimal profit = Decimal::fromVariant(money.value(3)) - line->profit;
            money.finish();
            m_db.exec(QStringLiteral("UPDATE xianjin SET yingshou = ?, qiankuan = ?, y2 = ? WHERE id = ?"),
                      {receivable.toString(), (receivable - received).toString(), profit.toString(), id})
                .finish();
        }
        tx.audit(m_session, tr("报废、赠送"), number,
                    tr("商品：%1（%2）×%3；价值：%4%5；%6")
                        .arg(name, code, line->quantityText(), formatMoney(line->amount),
                             costNote, marker));
        // Carried into the cost, the purchase price and stock value change.
        tx.changed(ShopChange::Documents | (w.intoCost ? ShopChange::Products | ShopChange::Stock : ShopChange::Kinds()),
                   {code});
        tx.commit();
    } catch (const DbError& e) {
        return refused(Messages::notChanged(tr("处理没有完成，什么也没有改变。"), e.text()), Prompter::Icon::Exclamation, tr("警告"));
    }
    return done(tr("已经正确处理。"));
}

ActionResult Corrections::deleteDocument(const QString& typedNumber) const
{
    const QString number = typedNumber.trimmed();
    if (number.isEmpty())
        return refused(tr("     请输入要删除的单据编号!   "), Prompter::Icon::None, QString());
    if (auto r = refuseWithoutRights())
        return *r;
    try {
        WriteTransaction tx(m_db);
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*), MIN(kehu), SUM(jine) FROM songhuodan WHERE bianhao = ?"),
                                {number});
        // The aggregate always returns one row, so no check of next is needed.
        q.next();
        const qint64 lines = q.value(0).toLongLong();
        const QString customer = q.value(1).toString();
        const Decimal total = Decimal::fromVariant(q.value(2));
        q.finish();
        if (lines == 0)
            return refused(tr("       没有该编号的记录！      "), Prompter::Icon::None, QString());
        // The money summary is read before its row is deleted, for the audit text.
        const Summary money = saleSummary(number);
        // Only rows are removed: unlike a void, no stock moves and no journal entry is written.
        m_db.exec(QStringLiteral("DELETE FROM songhuodan WHERE bianhao = ?"), {number}).finish();
        m_db.exec(QStringLiteral("DELETE FROM xianjin WHERE bianhao = ?"), {number}).finish();
        tx.audit(m_session, tr("删除错单"), number,
                    tr("客户：%1；%2 行；金额：%3；应收：%4")
                        .arg(customer, QString::number(lines), formatMoney(total), blankToNone(money.amount)));
        tx.changed(ShopChange::Documents);
        tx.commit();
    } catch (const DbError& e) {
        return refused(Messages::notChanged(tr("删除没有完成，什么也没有改变。"), e.text()), Prompter::Icon::Exclamation, tr("警告"));
    }
    // Success here shows no title and no icon.
    return {true, {tr("       错误单据记录已成功删除！      "), QString(), Prompter::Icon::None}};
}
