/*
 * Records stock adjustments: each typed line is checked and resolved to a product, then save()
 * re-checks all lines inside one write transaction, takes a "TZ" document number and, line by
 * line, moves the product's stock and value, stores the adjustment row, the stock movement and the
 * audit row. find() reads one stored document back line by line, and recent() lists documents as
 * totals only. check() and save() share the same checks, so a line accepted on entry is still
 * refused at save time if its product has gone meanwhile.
 */
#include "inventory/StockAdjustment.h"

#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DocumentNumbers.h"
#include "datastore/StockJournal.h"
#include "masterdata/EditRights.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

namespace {

// Column order matters: both lookups in productNamed read positions 0 to 5 by number, so the code,
// name, unit, cost and stock land in the matching Entry fields.
constexpr auto kProductColumns = "id, bianma, pinming, danwei, jinhuojia, shuliang";

// A non-zero `id` wins over `text`; otherwise the text is tried as barcode, then code, then name,
// and the lowest rank with the lowest id is taken.
std::optional<StockAdjustment::Entry> productNamed(const Database& db, const QString& text, qint64 id)
{
    std::optional<StockAdjustment::Entry> found;
    // Copies the row into an Entry with quantity, value, reason and note left empty and the
    // current stock (shuliang) in `stock`. It returns false where find and recent return true, as
    // only one row is wanted.
    const auto take = [&found](const QSqlQuery& q) {
        found = StockAdjustment::Entry{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                                       q.value(3).toString(), {}, Decimal::fromVariant(q.value(4)), {}, {}, {},
                                       Decimal::fromVariant(q.value(5))};
        return false;
    };
    if (id != 0) {
        db.forEachRow(QStringLiteral("SELECT %1 FROM pinming WHERE id = ?").arg(QLatin1String(kProductColumns)),
                      {id}, take);
        return found;
    }
    // The extra `r` column only ranks the three matches; `tiaoma <> ''` keeps products without a
    // barcode from matching on it.
    db.forEachRow(QStringLiteral("SELECT %1, 0 AS r FROM pinming WHERE tiaoma = ? AND tiaoma <> '' "
                                 "UNION ALL SELECT %1, 1 AS r FROM pinming WHERE bianma = ? "
                                 "UNION ALL SELECT %1, 2 AS r FROM pinming WHERE pinming = ? "
                                 "ORDER BY r, id LIMIT 1")
                      .arg(QLatin1String(kProductColumns)),
                  {text, text, text}, take);
    return found;
}

// The stock value the desk keeps: stock × average cost in cents, nothing for a stock below
// zero.
Decimal stockValue(const Decimal& stock, const Decimal& cost)
{
    // Rounded to two places; for example a stock of 4 at a cost of 2.5 gives 10.00, while a stock
    // of -2 gives zero whatever the cost.
    return stock.isNegative() ? Decimal() : (stock * cost).rounded(2);
}

} // namespace

StockAdjustment::StockAdjustment(const Database& db, const Session& session) : m_db(db), m_session(session) {}

std::optional<StockAdjustment::Entry> StockAdjustment::product(const QString& typed, qint64 productId) const
{
    // Blank text with no row id means nothing was picked, so no query is run.
    if (typed.trimmed().isEmpty() && productId == 0)
        return std::nullopt;
    return productNamed(m_db, typed.trimmed(), productId);
}

QStringList StockAdjustment::reasons()
{
    // otherReason() must stay in this list, since check() refuses any reason the list does not
    // hold.
    return {tr("损坏"), tr("丢失"), tr("过期"), tr("盘盈"), tr("自用"), otherReason()};
}

ActionResult StockAdjustment::check(const Line& line, int lineNo, Entry* entry, Field* wrong) const
{
    // Sets `wrong` only when the caller passed one, and prefixes the 1-based line number to every
    // refusal.
    const auto refuse = [&](Field field, const QString& text) {
        if (wrong)
            *wrong = field;
        return ActionResult::refused(tr("第%1行：").arg(lineNo) + text);
    };
    const QString product = line.product.trimmed();
    const QString typed = line.quantity.trimmed();
    if (product.isEmpty() && line.productId == 0)
        return refuse(Field::Product, tr("请输入商品编号、条码或名称。"));
    if (typed.isEmpty())
        return refuse(Field::Quantity, tr("请输入调整数量（增加为正数，减少为负数）。"));
    // The typed numbers elsewhere are never below zero: the sign is read here, the rest as
    // any quantity.
    const bool down = typed.startsWith(u'-');
    // "-3" gives digits "3" and a quantity of -3, and "+ 2" gives "2". A lone sign leaves no
    // digits, so the whole typed text goes to numberProblem and it reports the problem.
    const QString digits = down || typed.startsWith(u'+') ? typed.mid(1).trimmed() : typed;
    if (const auto problem = Messages::numberProblem(digits.isEmpty() ? typed : digits,
                                                     Messages::NumberKind::Quantity))
        return refuse(Field::Quantity, *problem);
    const Decimal magnitude = Decimal::parse(digits).value_or(Decimal());
    const Decimal quantity = down ? -magnitude : magnitude;
    // Catches "-0" and "+0", which pass the number check but move nothing.
    if (quantity.isZero())
        return refuse(Field::Quantity, tr("调整数量不能为0。"));
    const QString reason = line.reason.trimmed();
    if (reason.isEmpty())
        return refuse(Field::Reason, tr("请选择调整原因。"));
    if (!reasons().contains(reason))
        return refuse(Field::Reason, tr("调整原因只能是：%1。").arg(reasons().join(tr("、"))));
    const QString note = line.note.trimmed();
    if (reason == otherReason() && note.isEmpty())
        return refuse(Field::Note, tr("原因为“其他”时，请在备注里写明原因。"));
    if (const auto problem = Messages::nameProblem(note))
        return refuse(Field::Note, *problem);

    // The database is read only after every typed field has passed, so a badly typed line costs no
    // query.
    std::optional<Entry> found = this->product(product, line.productId);
    if (!found) {
        if (line.productId != 0)
            return refuse(Field::Product, tr("商品“%1”已经不在商品资料中（可能刚被别的收款台删除）。").arg(product));
        return refuse(Field::Product, tr("商品“%1”在商品资料中找不到。").arg(product));
    }
    found->quantity = quantity;
    // Unlike stockValue(), this keeps the sign: a line that lowers the stock has a negative value.
    found->value = (quantity * found->cost).rounded(2);
    found->reason = reason;
    found->note = note;
    if (entry)
        *entry = *found;
    return ActionResult::ok();
}

ActionResult StockAdjustment::save(const QList<Line>& lines) const
{
    // Rights are checked before any transaction is opened; an empty list is refused before any
    // number is taken.
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    if (lines.isEmpty())
        return ActionResult::refused(tr("没有要调整的商品，请先添加商品。"));
    QString number;
    QStringList codes;
    try {
        WriteTransaction tx(m_db);
        // Checked again inside the transaction: another till may have deleted a product
        // or changed its cost since the line was added.
        QList<Entry> entries;
        for (int i = 0; i < lines.size(); ++i) {
            Entry e;
            // The first refused line returns at once, before commit, so nothing of the document is
            // kept.
            if (ActionResult r = check(lines.at(i), i + 1, &e); !r.done)
                return r;
            entries << e;
        }
        // The number is taken only once every line has passed, so a refusal uses up no number.
        number = DocumentNumbers::takeInSeries(m_db, seriesPrefix());
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        for (const Entry& e : entries) {
            // The stock is read again for each line rather than taken from Entry::stock, so two
            // lines for one product add up. With a stock of 10 and lines of -3 and +5, the first
            // line leaves 7 and the second 12.
            const Decimal before =
                Decimal::fromVariant(m_db.scalar(QStringLiteral("SELECT shuliang FROM pinming WHERE id = ?"),
                                                 {e.productId}));
            const Decimal after = before + e.quantity;
            // The stored value is recomputed from the new stock at the unchanged average cost.
            m_db.exec(QStringLiteral("UPDATE pinming SET shuliang = ?, jine = ? WHERE id = ?"),
                      {after.toString(), stockValue(after, e.cost).toString(), e.productId})
                .finish();
            m_db.exec(QStringLiteral("INSERT INTO kucuntiaozheng(bianhao, spid, bianma, pinming, danwei, shuliang, "
                                     "chengben, jine, yuanyin, beizhu, caozuoyuan, shijian) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {number, e.productId, e.code, e.name, e.unit, e.quantity.toString(), e.cost.toString(),
                       e.value.toString(), e.reason, e.note, m_session.CurrentUser, now})
                .finish();
            // The note is appended after the reason only when one was given; the movement and the
            // audit row both carry this text.
            const QString why = e.note.isEmpty() ? e.reason : e.reason + tr("：") + e.note;
            StockJournal::record(m_db, {e.productId, StockJournal::Kind::Adjust, number, e.quantity,
                                        m_session.CurrentUser, why});
            tx.audit(m_session, tr("库存调整"), number,
                     tr("商品：%1（%2）；数量：%3；库存：%4 → %5；成本：%6；金额：%7；原因：%8")
                         .arg(e.name, e.code, e.quantity.toString(), before.toString(), after.toString(),
                              formatPrice(e.cost), formatMoney(e.value), why));
            // Each product code is reported once in the change notice, however many lines it has.
            if (!codes.contains(e.code))
                codes << e.code;
        }
        tx.changed(ShopChange::Stock | ShopChange::Products, codes);
        tx.commit();
    } catch (const DbError& e) {
        // Any database error inside the transaction ends here, reported as a failure that changed
        // no stock.
        return ActionResult::failed(tr("库存调整没有保存，库存没有改变。"), e.text());
    }
    return {true, {tr("库存调整已保存，单号：%1。").arg(number), tr("提示"), Prompter::Icon::Information}, number};
}

std::optional<StockAdjustment::Document> StockAdjustment::find(const QString& typedNumber) const
{
    const QString number = typedNumber.trimmed();
    std::optional<Document> doc;
    m_db.forEachRow(QStringLiteral("SELECT spid, bianma, pinming, danwei, shuliang, chengben, jine, yuanyin, beizhu, "
                                   "caozuoyuan, shijian FROM kucuntiaozheng WHERE bianhao = ? ORDER BY id"),
                    {number}, [&doc, &number](const QSqlQuery& q) {
                        // The time and operator are taken from the first row, since all rows of
                        // one document are written with the same values.
                        if (!doc)
                            doc = Document{number, q.value(10).toString(), q.value(9).toString(), {}, {}};
                        // The stock field is left empty, because adjustment rows do not store it.
                        const Entry e{q.value(0).toLongLong(),          q.value(1).toString(),
                                      q.value(2).toString(),            q.value(3).toString(),
                                      Decimal::fromVariant(q.value(4)), Decimal::fromVariant(q.value(5)),
                                      Decimal::fromVariant(q.value(6)), q.value(7).toString(),
                                      q.value(8).toString(),            {}};
                        doc->lines << e;
                        doc->total += e.value;
                        return true;
                    });
    return doc;
}

QList<StockAdjustment::Document> StockAdjustment::recent(int limit) const
{
    QList<Document> out;
    // Ordering by the number text puts the latest first, as numbers in one series grow; each
    // document's value is the sum of its lines.
    m_db.forEachRow(QStringLiteral("SELECT bianhao, MIN(shijian), MIN(caozuoyuan), SUM(jine) FROM kucuntiaozheng "
                                   "GROUP BY bianhao ORDER BY bianhao DESC LIMIT ?"),
                    {limit}, [&out](const QSqlQuery& q) {
                        out << Document{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), {},
                                        Decimal::fromVariant(q.value(3)).rounded(2)};
                        return true;
                    });
    return out;
}
