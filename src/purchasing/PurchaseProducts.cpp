#include "purchasing/PurchaseProducts.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DistinctValues.h"
#include "masterdata/ProductCatalog.h"

#include <QSqlQuery>

PurchaseProducts::PurchaseProducts(const Database& db, const Session& session) : m_db(db), m_session(session) {}

std::optional<PurchaseProductFacts> PurchaseProducts::factsFrom(const QString& sql, const QVariantList& params,
                                                                bool uniqueOnly) const
{
    QSqlQuery q = m_db.exec(sql, params);
    if (!q.next())
        return std::nullopt;
    const QString code = q.value(1).toString().trimmed();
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
    return factsFrom(QStringLiteral("SELECT pinming, bianma, danwei, shuliang, jinhuojia FROM pinming "
                                    "WHERE pinming = ? ORDER BY id LIMIT 1"),
                     {name.trimmed()}, false);
}

std::optional<PurchaseProductFacts> PurchaseProducts::uniqueMatch(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString sql = QStringLiteral("SELECT pinming, bianma, danwei, shuliang, jinhuojia FROM pinming "
                                       "WHERE pinming LIKE ?%1 ORDER BY pinming LIMIT 2");
    // Most typed names hold no wildcard, and the escape clause slows the scan.
    if (!t.contains(u'%') && !t.contains(u'_') && !t.contains(u'\\'))
        return factsFrom(sql.arg(QString()), {QLatin1Char('%') + t + QLatin1Char('%')}, true);
    QString pattern = t;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return factsFrom(sql.arg(QStringLiteral(" ESCAPE '\\'")), {QLatin1Char('%') + pattern + QLatin1Char('%')}, true);
}

std::optional<PurchaseProductFacts> PurchaseProducts::byScan(const QString& code) const
{
    const auto p = ProductCatalog(m_db).byScan(code);
    if (!p)
        return std::nullopt;
    auto facts = byName(p->name);
    if (!facts)
        return std::nullopt;
    // The supplier's price of the last delivery is the likeliest one on this delivery's note.
    const QVariant last = m_db.scalar(QStringLiteral("SELECT danjia FROM jinhuo WHERE pinming = ? AND shuliang > 0 "
                                                     "ORDER BY id DESC LIMIT 1"),
                                      {p->name});
    const Decimal price = last.isValid() && !last.isNull() ? Decimal::fromVariant(last) : p->purchasePrice;
    facts->price = price.isZero() ? QString() : price.toString();
    return facts;
}

QString PurchaseProducts::newProductName(const QString& typed)
{
    QString name;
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
    return {QStringLiteral("SELECT DISTINCT pinming FROM pinming WHERE danwei = ? ORDER BY pinming"), {unit}};
}
