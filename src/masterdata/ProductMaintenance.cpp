/*
 * Carries out the administrator's product upkeep: moving a product to a new code in another
 * category, and deleting products by category prefix or by name. Each change runs inside one
 * WriteTransaction with an audit row and a change notice. The Extent readers and question() build
 * the confirmation shown before a delete. deleteWithPrefix and deleteNamed both end in
 * deleteWhere, which collects the rows first, then detaches their stock journal, removes their
 * packs and deletes them, in that order.
 */
#include "masterdata/ProductMaintenance.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "masterdata/PackUnits.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Requires the exact length and ASCII digits only; the pattern is compiled once.
bool digitsOnly(const QString& s, int length)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return s.size() == length && re.match(s).hasMatch();
}

// The prefix condition the bianma index can use.
QString prefixWhere(const QString& prefix, QVariantList* params)
{
    *params = {prefix, ProductCatalog::prefixUpperBound(prefix), prefix};
    // Replaces *params with the three values in placeholder order: prefix, upper bound, prefix.
    return QStringLiteral("bianma >= ? AND bianma < ? AND substr(bianma, 1, %1) = ?").arg(prefix.size());
}

} // namespace

ProductMaintenance::ProductMaintenance(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QString ProductMaintenance::nameOfCode(const QString& code) const
{
    // The code is trimmed first. A code no product has gives the refusal text instead of a name.
    const auto p = ProductCatalog(m_db).byCode(code.trimmed());
    return p ? p->name : noSuchCodeText();
}

ActionResult ProductMaintenance::recode(const QString& typedCode, const QString& level1Entry,
                                       const QString& level2Entry) const
{
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    const QString oldCode = typedCode.trimmed();
    if (oldCode.isEmpty())
        return ActionResult::refused(tr("请输入要更改的原编号。"));
    // Takes two characters from each entry, e.g. "12、文具" and "03、钢笔" make "1203". Blank entries
    // and non-digit results are refused with the same text.
    const QString category = level1Entry.trimmed().left(2) + level2Entry.trimmed().left(2);
    if (level1Entry.trimmed().isEmpty() || level2Entry.trimmed().isEmpty())
        return ActionResult::refused(tr("请输入要重新存放的目录。"));
    if (!digitsOnly(category, 4))
        return ActionResult::refused(tr("请输入要重新存放的目录。"));
    try {
        WriteTransaction tx(m_db);
        ProductCatalog catalog(m_db);
        // Looked up inside the write transaction, so the free code found next is still free when
        // the UPDATE runs.
        const auto product = catalog.byCode(oldCode);
        if (!product)
            return ActionResult::refused(noSuchCodeText());
        const auto next = catalog.nextCodeIn(category);
        if (!next)
            return ActionResult::refused(tr("类别“%1”的9999个商品编号已经用完，无法再存放商品。").arg(category));
        // Renumbers only the lowest-id row with the old code, the same one byCode returned, so the
        // audit names the product that moved.
        m_db.exec(QStringLiteral("UPDATE pinming SET bianma = ? WHERE id = (SELECT id FROM pinming WHERE bianma = ? "
                                 "ORDER BY id LIMIT 1)"),
                  {*next, oldCode})
            .finish();
        tx.audit(m_session, tr("更改商品编号"), QString(), tr("商品：%1；编号：%2 → %3").arg(product->name, oldCode, *next));
        // Both codes are announced, so views showing either one refresh.
        tx.changed(ShopChange::Products, {oldCode, *next});
        tx.commit();
        return ActionResult::ok(*next);
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
}

ProductMaintenance::Extent ProductMaintenance::extentOfPrefix(const QString& prefix) const
{
    QVariantList params;
    const QString where = prefixWhere(prefix.trimmed(), &params);
    // Has no validation of its own. COUNT always yields one row, and SUM is NULL when nothing
    // matches.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*), SUM(jine) FROM pinming WHERE ") + where, params);
    q.next();
    return {q.value(0).toLongLong(), Decimal::fromVariant(q.value(1))};
}

ProductMaintenance::Extent ProductMaintenance::extentOfName(const QString& name) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*), SUM(jine) FROM pinming WHERE pinming = ?"), {name});
    q.next();
    return {q.value(0).toLongLong(), Decimal::fromVariant(q.value(1))};
}

QString ProductMaintenance::question(const QString& what, const Extent& extent)
{
    return tr("%1：共 %2 个商品，库存金额 %3 元。\n      是否真的要删除？ 要请按“是”，不要请按“否”     ")
        .arg(what)
        .arg(extent.count)
        .arg(formatMoney(extent.stockValue));
}

ActionResult ProductMaintenance::deleteWithPrefix(const QString& typedPrefix) const
{
    const QString prefix = typedPrefix.trimmed();
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    // The rights check comes first. Any other length ends quietly, with no message.
    if (!digitsOnly(prefix, 2) && !digitsOnly(prefix, 4))
        return ActionResult::quiet();
    QVariantList params;
    const QString where = prefixWhere(prefix, &params);
    return deleteWhere(where, params, prefix.size() == 2 ? tr("一级分类 %1").arg(prefix) : tr("二级分类 %1").arg(prefix));
}

ActionResult ProductMaintenance::deleteNamed(const QString& name) const
{
    // deleteWhere ends quietly when nothing matches; that empty outcome becomes the no-such-name
    // refusal here. Rights refusals carry text and pass through unchanged.
    ActionResult r = deleteWhere(QStringLiteral("pinming = ?"), {name}, tr("商品“%1”").arg(name));
    if (!r.done && r.notice.text.isEmpty())
        return ActionResult::refused(noSuchNameText(name));
    return r;
}

ActionResult ProductMaintenance::deleteWhere(const QString& where, const QVariantList& params, const QString& what) const
{
    // Checked again here, because deleteNamed reaches this without its own check.
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    try {
        WriteTransaction tx(m_db);
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT bianma, pinming, shuliang, jinhuojia, jine, id FROM pinming WHERE ")
                                    + where + QStringLiteral(" ORDER BY bianma"),
                                params);
        QStringList gone;
        QStringList codes;
        QList<qint64> ids;
        Decimal value;
        // Each row adds one audit part, e.g. "10010001 铅笔 ×40 @1.2", and its jine is added to the
        // total.
        while (q.next()) {
            codes << q.value(0).toString();
            ids << q.value(5).toLongLong();
            value += Decimal::fromVariant(q.value(4));
            gone << tr("%1 %2 ×%3 @%4").arg(q.value(0).toString(), q.value(1).toString(),
                                            Decimal::fromVariant(q.value(2)).toString(),
                                            Decimal::fromVariant(q.value(3)).toString());
        }
        q.finish();
        if (gone.isEmpty())
            return ActionResult::quiet();
        // The journal is detached with the same condition, so it must run while the rows still
        // exist.
        StockJournal::detachDeleted(m_db, where, params);
        const PackUnits packs(m_db);
        // Packs are removed by id before the rows themselves disappear.
        for (const qint64 id : std::as_const(ids))
            packs.removeAll(id);
        m_db.exec(QStringLiteral("DELETE FROM pinming WHERE ") + where, params).finish();
        tx.audit(m_session, tr("删除商品"), QString(),
                    tr("%1；%2 个商品，库存金额 %3：%4")
                        .arg(what)
                        .arg(gone.size())
                        .arg(formatMoney(value), gone.join(tr("；"))));
        tx.changed(ShopChange::Products | ShopChange::Stock, codes);
        tx.commit();
        // The count of deleted products is returned as text.
        return ActionResult::ok(QString::number(gone.size()));
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
}
