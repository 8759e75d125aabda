/*
 * Builds the list queries of the limits grid and stores the limits typed into it. Every list
 * selects the same six columns from the product table, ordered by code and then id. The two limit
 * lists share hasLimit, so a product without that limit is never listed, and the lower-limit
 * condition is also available on its own. parseLimit turns a cell's text into a refusal, a
 * clearing or a value; save writes the resulting changes for an administrator in one write
 * transaction.
 */
#include "inventory/StockLimits.h"

#include "common/Session.h"
#include "common/Messages.h"
#include "datastore/Database.h"
#include "inventory/CodePrefix.h"

namespace {

const QString kColumns =
    QStringLiteral("SELECT id, bianma, pinming, shuliang, shangxian, xiaxian FROM pinming ");

// An empty text in a NUMERIC column stays text and would compare above every number.
QString hasLimit(const char* column)
{
    // The column name fills both %1 markers; the cast to text lets the empty-text check work
    // whatever type the value is stored as.
    return QStringLiteral("%1 IS NOT NULL AND CAST(%1 AS TEXT) <> '' ").arg(QLatin1String(column));
}

} // namespace

StockLimits::StockLimits(const Database& db, const Session& session) : m_db(db), m_session(session) {}

ListQuery StockLimits::aboveUpper()
{
    // The comparison is >=, so a product exactly at its upper limit is listed.
    return {kColumns + QStringLiteral("WHERE ") + hasLimit("shangxian")
                + QStringLiteral("AND COALESCE(shuliang, 0) >= shangxian ORDER BY bianma, id"),
            {}};
}

QString StockLimits::belowLowerCondition()
{
    return hasLimit("xiaxian") + QStringLiteral("AND COALESCE(shuliang, 0) <= xiaxian ");
}

ListQuery StockLimits::belowLower()
{
    return {kColumns + QStringLiteral("WHERE ") + belowLowerCondition() + QStringLiteral("ORDER BY bianma, id"), {}};
}

ListQuery StockLimits::inCategory(const QString& codePrefix)
{
    // where.sql follows the column list directly, so it has to carry its own WHERE and trailing
    // space.
    const SqlCondition where = codePrefixCondition(codePrefix);
    return {kColumns + where.sql + QStringLiteral("ORDER BY bianma, id"), where.params};
}

ListQuery StockLimits::named(const QString& name)
{
    return {kColumns + QStringLiteral("WHERE pinming = ? ORDER BY bianma, id"), {name}};
}

// Three outcomes: an outer nullopt for text that is not a number, an empty inner optional for
// blank text (clear the limit), otherwise the value; " 5 " gives 5 after trimming.
std::optional<std::optional<Decimal>> StockLimits::parseLimit(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::optional<Decimal>();
    const std::optional<Decimal> d = Decimal::parse(t);
    if (!d)
        return std::nullopt;
    return d;
}

StockLimits::Saved StockLimits::save(const QList<Change>& changes) const
{
    Saved out;
    if (!m_session.isAdministrator()) {
        out.message = tr("权限不够  无法修改库存上下限");
        return out;
    }
    // A cleared limit is written as SQL NULL and a value as its decimal text.
    auto bound = [](const std::optional<Decimal>& v) { return v ? QVariant(v->toString()) : QVariant(); };
    try {
        WriteTransaction tx(m_db);
        for (const Change& c : changes) {
            // Only the flagged columns are written, so editing one limit leaves the other as
            // stored; a change with neither flag is skipped and not counted in products.
            if (c.upperChanged && c.lowerChanged) {
                m_db.exec(QStringLiteral("UPDATE pinming SET shangxian = ?, xiaxian = ? WHERE id = ?"),
                          {bound(c.upper), bound(c.lower), c.id});
            } else if (c.upperChanged) {
                m_db.exec(QStringLiteral("UPDATE pinming SET shangxian = ? WHERE id = ?"), {bound(c.upper), c.id});
            } else if (c.lowerChanged) {
                m_db.exec(QStringLiteral("UPDATE pinming SET xiaxian = ? WHERE id = ?"), {bound(c.lower), c.id});
            } else {
                continue;
            }
            ++out.products;
        }
        tx.changed(ShopChange::Stock);
        tx.commit();
    } catch (const DbError& e) {
        out.products = 0;
        out.message = Messages::notChanged(tr("库存上下限没有保存。"), e.text());
        return out;
    }
    out.ok = true;
    return out;
}
