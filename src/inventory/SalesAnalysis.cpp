#include "inventory/SalesAnalysis.h"

#include "common/Formats.h"
#include "datastore/Database.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SalesAnalysis", text);
}

// The code range of a prefix, so the index on bianma finds the category's products.
QString prefixEnd(const QString& prefix)
{
    QString end = prefix;
    if (!end.isEmpty())
        end[end.size() - 1] = QChar(end.at(end.size() - 1).unicode() + 1);
    return end;
}

QString quantityText(const Decimal& d)
{
    return d.toString();
}

// Sold quantities are summed in base units (a box of 200 counts 200); where the shop has
// packs the headings say so, elsewhere they read as they always have.
QString inBaseUnits(const QString& heading, bool packs)
{
    return packs ? heading + tr("（按基本单位）") : heading;
}

} // namespace

SalesAnalysis::SalesAnalysis(const Database& db, QDate today) : m_db(db), m_today(today) {}

QString SalesAnalysis::prefixOf(const QString& shouhao)
{
    const QString code = shouhao.trimmed();
    return code.size() == 1 ? QStringLiteral("0") + code : code;
}

QString SalesAnalysis::chooseCategoryText()
{
    return tr("     请选择商品类别    ");
}

QStringList SalesAnalysis::stockChoices()
{
    return {tr("商品库存数量最大10名"), tr("商品库存数量最小10名")};
}

QStringList SalesAnalysis::salesChoices(int days)
{
    const QString n = QString::number(days);
    return {tr("近%1日销售数量最大10名").arg(n), tr("近%1日销售数量最小10名").arg(n), tr("近%1日销售金额最大10名").arg(n),
            tr("近%1日销售金额最小10名").arg(n), tr("平均每日销售与库存对照")};
}

QString SalesAnalysis::today() const
{
    return m_today.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SalesAnalysis::periodStart(int days) const
{
    return m_today.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
}

QList<SalesAnalysis::Category> SalesAnalysis::categories() const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT shangpinfenlei, shouhao FROM spfl ORDER BY shouhao, id"));
    QList<Category> out;
    while (q.next())
        out << Category{q.value(0).toString(), prefixOf(q.value(1).toString())};
    return out;
}

ListQuery SalesAnalysis::products(const QString& prefix)
{
    return prefix.isEmpty() ? ProductCatalog::allProducts() : ProductCatalog::productsWithPrefix(prefix);
}

std::optional<SalesAnalysis::Ranking> SalesAnalysis::stockRanking(const QString& prefix, Stock which) const
{
    if (prefix.trimmed().isEmpty())
        return std::nullopt;
    // Stock is a number: a text left in the column counts as its value, never by its letters.
    const QString order = which == Stock::Largest ? QStringLiteral("DESC") : QStringLiteral("ASC");
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT bianma, pinming, shuliang FROM pinming WHERE bianma >= ? AND bianma < ? "
                                           "AND substr(bianma, 1, 2) = ? ORDER BY CAST(COALESCE(shuliang, 0) AS REAL) %1, "
                                           "bianma LIMIT 10")
                                .arg(order),
                            {prefix, prefixEnd(prefix), prefix});
    Ranking r;
    r.valueHeading = inBaseUnits(tr("库存数量"), PackUnits(m_db).any());
    r.headings = QStringList{tr("商品编号"), tr("商品名称及规格"), r.valueHeading};
    while (q.next()) {
        const Decimal stock = val(q.value(2).toString());
        r.rows << QStringList{q.value(0).toString(), q.value(1).toString(), quantityText(stock)};
        r.values << stock;
    }
    return r;
}

SalesAnalysis::Ranking SalesAnalysis::salesRanking(Sales which, int days) const
{
    const QString start = periodStart(days);
    const bool packs = PackUnits(m_db).any();
    Ranking r;
    if (which == Sales::AverageAgainstStock) {
        r.headings = QStringList{tr("商品名称及规格"), inBaseUnits(tr("库存数量"), packs),
                                 packs ? tr("平均每天销售量（近%1天，按基本单位）").arg(days)
                                       : tr("平均每天销售量（近%1天）").arg(days)};
        r.valueHeading = r.headings.last();
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT s.pinming, (SELECT p.shuliang FROM pinming p WHERE p.pinming = "
                                               "s.pinming LIMIT 1), SUM(s.shuliang * s.huansuan) FROM songhuodan s "
                                               "WHERE s.shijian >= ? "
                                               "AND s.shijian <= ? GROUP BY s.pinming ORDER BY s.pinming"),
                                {start, today()});
        const Decimal divisor = Decimal::fromInt(std::max(days, 1));
        while (q.next()) {
            const Decimal average = (Decimal::fromVariant(q.value(2)) / divisor).rounded(3);
            r.rows << QStringList{q.value(0).toString(), quantityText(Decimal::fromVariant(q.value(1))),
                                  quantityText(average)};
            r.values << average;
        }
        return r;
    }
    const bool amount = which == Sales::AmountLargest || which == Sales::AmountSmallest;
    const bool largest = which == Sales::QuantityLargest || which == Sales::AmountLargest;
    r.valueHeading = amount ? tr("销售金额") : inBaseUnits(tr("销售数量"), packs);
    r.headings = QStringList{tr("商品名称及规格"), r.valueHeading};
    // Summed and ordered as numbers.
    // Bounded on both sides, the period is found through the date index, not by reading
    // every line in name order.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT pinming, SUM(%1) AS total FROM songhuodan WHERE shijian >= ? "
                                           "AND shijian <= ? GROUP BY pinming ORDER BY total %2, pinming LIMIT 10")
                                .arg(amount ? QStringLiteral("jine") : QStringLiteral("shuliang * huansuan"),
                                     largest ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                            {start, today()});
    while (q.next()) {
        const Decimal total = Decimal::fromVariant(q.value(1));
        r.rows << QStringList{q.value(0).toString(), amount ? formatMoney(total) : quantityText(total)};
        r.values << total;
    }
    return r;
}

SalesAnalysis::Estimate SalesAnalysis::estimate(const QString& product, int days) const
{
    Estimate e;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT p.shuliang, CASE WHEN EXISTS (SELECT 1 FROM baozhuang b "
                                               "WHERE b.spid = p.id) THEN p.danwei END FROM pinming p "
                                               "WHERE p.pinming = ? LIMIT 1"),
                                {product});
        if (q.next()) {
            e.stock = Decimal::fromVariant(q.value(0));
            e.baseUnit = q.value(1).toString();
        }
    }
    const QVariant sold = m_db.scalar(QStringLiteral("SELECT SUM(shuliang * huansuan) FROM songhuodan WHERE pinming = ? "
                                                     "AND shijian >= ? AND shijian <= ?"),
        {product, periodStart(days), today()});
    if (days > 0 && sold.isValid() && !sold.isNull()) {
        const Decimal quantity = Decimal::fromVariant(sold);
        e.dailyAverage = quantity / Decimal::fromInt(days);
        // stock ÷ (sold ÷ days) as stock × days ÷ sold in whole millionths, truncated
        // once: the average rounded first would lose a day (5 left, 5 sold in 7 days
        // lasts 7 days, not 6).
        if (!quantity.isZero())
            e.daysLeft = qint64((__int128(e.stock.raw()) * days) / quantity.raw());
    }
    e.suppliers.headings = QStringList{tr("商品名称及规格"), tr("供货价"), tr("供货单位")};
    e.suppliers.valueHeading = tr("供货价");
    // Only goods that came in: a return's beizhu starts "退货", a voided purchase keeps
    // its rows under "说明：" with a price of zero. In a shop with packs prices compare by
    // the base unit (a box of 200 at 30.00 is 0.15 a piece); without, the lines' own
    // prices are read from the index alone.
    const QString lowest = PackUnits(m_db).any()
        ? QStringLiteral("MIN(%1)").arg(PackUnits::basePriceSql())
        : QStringLiteral("MIN(danjia)");
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT beizhu, %1 AS lowest FROM jinhuo WHERE pinming = ? "
                                           "AND substr(COALESCE(beizhu, ''), 1, 2) <> ? "
                                           "AND substr(COALESCE(beizhu, ''), 1, 3) <> ? "
                                           "GROUP BY beizhu ORDER BY lowest, beizhu LIMIT 3")
                                .arg(lowest),
                            {product, tr("退货"), tr("说明：")});
    while (q.next()) {
        const Decimal price = Decimal::fromVariant(q.value(1));
        e.suppliers.rows << QStringList{product, formatPrice(price), q.value(0).toString()};
        e.suppliers.values << price;
    }
    return e;
}
