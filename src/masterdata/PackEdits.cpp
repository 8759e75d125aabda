/*
 * Turns the pack rows an administrator types for one product into PackUnit values, checks them and
 * stores them. rowsOf shows the stored packs as text rows; parsed reads rows back, stopping at the
 * first bad text, factor or price; problem adds the PackUnits checks on names, factors, prices and
 * barcodes. save repeats parsing and checking inside a write transaction, replaces the packs, and
 * writes an audit row and a product change only when the description of the packs differs before
 * and after.
 */
#include "masterdata/PackEdits.h"

#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/EditRights.h"

#include <QSqlQuery>

#include <tuple>

namespace {

// An absent price shows as empty text, which parsed reads back as no price, so an untouched row
// keeps meaning the base price times the factor.
QString shownPrice(const std::optional<Decimal>& price)
{
    return price ? price->toString() : QString();
}

// Text for the audit row; save compares it before and after, so any change of name, factor,
// barcode or price shows. E.g. a pack 箱 of factor 200, base unit 个, barcode 123 gives "1箱=200个
// 条码123"; no packs give "无".
QString packsText(const QList<PackUnit>& packs, const QString& unit)
{
    QStringList parts;
    for (const PackUnit& p : packs) {
        QString part = PackEdits::sizesText({p}, unit);
        if (!p.barcode.isEmpty())
            part += PackEdits::tr(" 条码%1").arg(p.barcode);
        if (p.retailPrice)
            part += PackEdits::tr(" 零售价%1").arg(p.retailPrice->toString());
        if (p.wholesalePrice)
            part += PackEdits::tr(" 批发价%1").arg(p.wholesalePrice->toString());
        parts << part;
    }
    return parts.isEmpty() ? PackEdits::tr("无") : parts.join(QStringLiteral("，"));
}

} // namespace

QString PackEdits::sizesText(const QList<PackUnit>& packs, const QString& unit)
{
    QStringList parts;
    for (const PackUnit& p : packs)
        parts << QStringLiteral("1%1=%2%3").arg(p.name, p.factor.toString(), unit);
    return parts.join(QStringLiteral("，"));
}

PackEdits::PackEdits(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QList<PackEdits::Row> PackEdits::rowsOf(qint64 productId) const
{
    QList<Row> out;
    for (const PackUnit& p : PackUnits(m_db).of(productId))
        out << Row{p.id, p.name, p.factor.toString(), p.barcode, shownPrice(p.retailPrice), shownPrice(p.wholesalePrice)};
    return out;
}

std::optional<QList<PackUnit>> PackEdits::parsed(qint64 productId, const QList<Row>& rows, QString* reason)
{
    QList<PackUnit> packs;
    for (const Row& r : rows) {
        const QString name = r.name.trimmed();
        // Messages name the pack; an unnamed row is called by its position, counted from the packs
        // already accepted, which is its index since any failure returns at once.
        const QString said = name.isEmpty() ? tr("第 %1 个包装").arg(packs.size() + 1) : tr("包装“%1”").arg(name);
        // All five texts are checked before any is parsed; this reason is returned as is, without
        // the pack's label.
        if (const auto invalid = Messages::invalidTextRefusal({r.name, r.factor, r.barcode, r.retailPrice, r.wholesalePrice})) {
            *reason = *invalid;
            return std::nullopt;
        }
        if (const auto bad = PackUnits::factorProblem(r.factor)) {
            *reason = said + tr("：") + *bad;
            return std::nullopt;
        }
        PackUnit p;
        p.id = r.id;
        p.productId = productId;
        p.name = name;
        // factorProblem has already parsed the same trimmed text and refused it when it gave no
        // number, so this parse yields a value.
        p.factor = *Decimal::parse(r.factor.trimmed());
        p.barcode = r.barcode.trimmed();
        // Both prices take the same steps; each tuple gives the typed text, the field it fills and
        // the heading for messages. An empty price leaves the field unset.
        for (const auto& [typed, into, heading] :
             {std::tuple{&r.retailPrice, &p.retailPrice, tr("零售价")}, {&r.wholesalePrice, &p.wholesalePrice, tr("批发价")}}) {
            const QString t = typed->trimmed();
            if (t.isEmpty())
                continue;
            // A second check after the parse refuses text that numberProblem let through but that
            // still is no number.
            if (const auto bad = Messages::numberProblem(t, Messages::NumberKind::Plain)) {
                *reason = said + tr("的%1：").arg(heading) + *bad;
                return std::nullopt;
            }
            *into = Decimal::parse(t);
            if (!*into) {
                *reason = said + tr("的%1“%2”不是数字。").arg(heading, t);
                return std::nullopt;
            }
        }
        packs << p;
    }
    return packs;
}

// Runs the same checks as save without writing, reading the stored barcodes through PackUnits.
std::optional<QString> PackEdits::problem(const Product& product, const QList<Row>& rows) const
{
    QString reason;
    const auto packs = parsed(product.id, rows, &reason);
    if (!packs)
        return reason;
    return PackUnits(m_db).problem(product, *packs);
}

bool PackEdits::usedByDocuments(const Product& product, const QString& packName) const
{
    // Lines are matched by product name and trimmed pack name in both sales and purchase lines;
    // lines with factor 1 are not counted.
    const QVariantList params{product.name, packName.trimmed()};
    return m_db.exists(QStringLiteral("SELECT 1 FROM songhuodan WHERE pinming = ? AND danwei = ? AND huansuan <> 1"),
                       params)
        || m_db.exists(QStringLiteral("SELECT 1 FROM jinhuo WHERE pinming = ? AND danwei = ? AND huansuan <> 1"), params);
}

ActionResult PackEdits::save(qint64 productId, const QList<Row>& rows) const
{
    // Rights are checked before any database work.
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    try {
        WriteTransaction tx(m_db);
        // The product is read again inside the transaction, and a deleted one is refused; every
        // refusal returns before commit.
        const auto product = ProductCatalog(m_db).byId(productId);
        if (!product)
            return ActionResult::refused(tr("这个商品已经被删除了。"));
        QString reason;
        const auto packs = parsed(productId, rows, &reason);
        if (!packs)
            return ActionResult::refused(reason);
        PackUnits units(m_db);
        if (const auto bad = units.problem(*product, *packs))
            return ActionResult::refused(*bad);
        // Both texts come from the stored packs, so after reflects what save actually wrote, such
        // as trimmed names and checked barcodes.
        const QList<PackUnit> before = units.of(productId);
        units.save(productId, *packs);
        const QList<PackUnit> after = units.of(productId);
        const QString was = packsText(before, product->unit);
        const QString now = packsText(after, product->unit);
        // Rows that change nothing still commit but write no audit row and announce no change.
        if (was != now) {
            tx.audit(m_session, tr("修改包装单位"), QString(),
                     tr("商品：%1（%2）；%3 → %4").arg(product->name, product->code, was, now));
            tx.changed(ShopChange::Products, {product->code});
        }
        tx.commit();
        return ActionResult::ok();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
}
