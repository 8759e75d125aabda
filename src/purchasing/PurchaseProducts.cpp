/*
 * Looks up products for the purchasing window's line fields and fills a PurchaseProductFacts from
 * the pinming table. Lookups by exact name, by partial name and by scanned code all go through
 * factsFrom. In a shop with pack units, addUnits adds the product's units and a proposed base
 * price. That price prefers the last delivery's price per base unit and falls back to the
 * catalogue's purchase price, and priceIn scales it to a chosen unit. The remaining members list
 * units and products for the pickers and clean the name typed for a new product.
 */
#include "purchasing/PurchaseProducts.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DistinctValues.h"
#include "masterdata/ProductCatalog.h"
#include "purchasing/PurchaseLines.h"

#include <QSqlQuery>

PurchaseProducts::PurchaseProducts(const Database& db, const Session& session) : m_db(db), m_session(session) {}

// Reads the first row in the SELECT's column order: name, code, unit, stock, cost. With
// uniqueOnly, a second row makes the lookup fail, which is how a partial name matching several
// products yields nothing.
std::optional<PurchaseProductFacts> PurchaseProducts::factsFrom(const QString& sql, const QVariantList& params,
                                                                bool uniqueOnly) const
{
    QSqlQuery q = m_db.exec(sql, params);
    if (!q.next())
        return std::nullopt;
    const QString code = q.value(1).toString().trimmed();
    // The category is the first four characters of the trimmed code, and the cost stays empty for
    // anyone but an administrator.
    PurchaseProductFacts f{q.value(0).toString(),
                           code,
                           code.left(4),
                           q.value(2).toString(),
                           Decimal::fromVariant(q.value(3)).toString(),
                           m_session.isAdministrator() ? formatPrice(Decimal::fromVariant(q.value(4)))
                                                       : QString()};
    if (uniqueOnly && q.next())
        return std::nullopt;
    return f;
}

std::optional<PurchaseProductFacts> PurchaseProducts::byName(const QString& name) const
{
    // When several products share a name, the one with the lowest id is used.
    auto facts = factsFrom(QStringLiteral("SELECT pinming, bianma, danwei, shuliang, jinhuojia FROM pinming "
                                          "WHERE pinming = ? ORDER BY id LIMIT 1"),
                           {name.trimmed()}, false);
    if (facts)
        addUnits(*facts);
    return facts;
}

void PurchaseProducts::addUnits(PurchaseProductFacts& facts) const
{
    const PackUnits packs(m_db);
    // Without any pack defined in the shop, units and basePrice stay empty and no catalogue lookup
    // is made.
    if (!packs.any())
        return;
    const auto product = ProductCatalog(m_db).byName(facts.name);
    if (!product)
        return;
    const QList<PackUnit> own = packs.of(product->id);
    if (own.isEmpty())
        return;
    facts.units = PackUnits::unitsOf(*product, own);
    // basePrice is filled only when the product has packs of its own, together with its units
    // list.
    facts.basePrice = proposedBasePrice(*product);
}

Decimal PurchaseProducts::proposedBasePrice(const Product& product) const
{
    // The supplier's price of the last delivery is the likeliest one on this delivery's note.
    std::optional<Decimal> last;
    // Only deliveries with a positive quantity count, so a return's price is never proposed.
    // danjia is the price in the line's unit and huansuan its factor, so 24.00 for a pack of 12
    // becomes 2 per base unit.
    m_db.forEachRow(QStringLiteral("SELECT danjia, huansuan FROM jinhuo WHERE pinming = ? AND shuliang > 0 "
                                   "ORDER BY id DESC LIMIT 1"),
                    {product.name}, [&](const QSqlQuery& q) {
                        // A NULL price leaves last unset, so the catalogue's purchase price is
                        // used instead.
                        if (!q.value(0).isNull())
                            last = PurchaseLines::basePriceOf(Decimal::fromVariant(q.value(0)),
                                                              Decimal::fromVariant(q.value(1)));
                        return false;
                    });
    return last.value_or(product.purchasePrice);
}

QString PurchaseProducts::priceIn(const Decimal& basePrice, const LineUnit& unit)
{
    // A base price of 2.125 in a unit of factor 6 gives 12.75. A zero result is shown as an empty
    // field, not as 0.
    const Decimal price = (basePrice * unit.factor).rounded(3);
    return price.isZero() ? QString() : price.toString();
}

std::optional<PurchaseProductFacts> PurchaseProducts::uniqueMatch(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // LIMIT 2 is enough to tell one match from several; %1 takes the optional ESCAPE clause.
    const QString sql = QStringLiteral("SELECT pinming, bianma, danwei, shuliang, jinhuojia FROM pinming "
                                       "WHERE pinming LIKE ?%1 ORDER BY pinming LIMIT 2");
    // Most typed names hold no wildcard, and the escape clause slows the scan.
    std::optional<PurchaseProductFacts> facts;
    if (!t.contains(u'%') && !t.contains(u'_') && !t.contains(u'\\')) {
        facts = factsFrom(sql.arg(QString()), {QLatin1Char('%') + t + QLatin1Char('%')}, true);
    } else {
        // Backslashes are doubled first, so the escapes added for % and _ are not escaped again:
        // "50%_off" becomes "50\%\_off".
        QString pattern = t;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        facts = factsFrom(sql.arg(QStringLiteral(" ESCAPE '\\'")),
                          {QLatin1Char('%') + pattern + QLatin1Char('%')}, true);
    }
    if (facts)
        addUnits(*facts);
    return facts;
}

std::optional<PurchaseProductFacts> PurchaseProducts::byScan(const QString& code) const
{
    // A pack's barcode names the product in that pack; a shop without packs looks up as before.
    const PackUnits packs(m_db);
    std::optional<PackUnits::Scanned> scanned;
    if (packs.any()) {
        scanned = packs.byScan(code);
    } else if (const auto p = ProductCatalog(m_db).byScan(code)) {
        scanned = PackUnits::Scanned{*p, PackUnits::baseUnit(*p)};
    }
    if (!scanned)
        return std::nullopt;
    // The facts are read again by name so they match a product chosen from the list; then the unit
    // and price switch to the scanned unit.
    auto facts = byName(scanned->product.name);
    if (!facts)
        return std::nullopt;
    facts->unit = scanned->unit.name;
    // The base price is scaled by the scanned unit's factor, so scanning a pack's barcode proposes
    // the pack's price.
    facts->price = priceIn(proposedBasePrice(scanned->product), scanned->unit);
    return facts;
}

QString PurchaseProducts::newProductName(const QString& typed)
{
    QString name;
    // Every non-printable character, line breaks and tabs included, becomes a space before
    // trimming, so "Tea\nGreen" is stored as "Tea Green".
    for (const QChar ch : typed)
        name += ch.isPrint() ? ch : QLatin1Char(' ');
    return name.trimmed();
}

QStringList PurchaseProducts::units() const
{
    QSqlQuery q = m_db.exec(distinctValuesSql("pinming", "danwei"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList PurchaseProducts::unitsOf(const QStringList& codes) const
{
    QStringList out;
    // Codes are looked up one at a time. Blank units and units already collected are skipped, so
    // the list keeps first-seen order without duplicates.
    for (const QString& code : codes) {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT danwei FROM pinming WHERE bianma = ?"), {code});
        while (q.next()) {
            const QString unit = q.value(0).toString();
            if (!unit.isEmpty() && !out.contains(unit))
                out << unit;
        }
    }
    return out;
}

ListQuery PurchaseProducts::productsWithUnit(const QString& unit)
{
    // Returned as a statement, not run here. DISTINCT folds products that share a name.
    return {QStringLiteral("SELECT DISTINCT pinming FROM pinming WHERE danwei = ? ORDER BY pinming"), {unit}};
}
