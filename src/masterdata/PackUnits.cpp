/*
 * Reads and writes the baozhuang table of a product's packs and turns packs into the units a
 * document line can use. A pack's prices are optional: unitOf fills a missing one with the
 * product's price times the factor, while baseUnit stands for the product's own unit at factor 1
 * and pack id 0. problem checks a whole set of packs for one product before save replaces them,
 * save deleting them all and inserting them again in list order. The static helpers convert
 * quantities to the base unit and show a quantity in the largest pack.
 */
#include "masterdata/PackUnits.h"

#include "common/Messages.h"
#include "datastore/Database.h"
#include "masterdata/Barcode.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// Null and blank stored text both mean no price.
std::optional<Decimal> optionalDecimal(const QVariant& v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    return Decimal::fromVariant(v);
}

// No price is stored as a null string, which optionalDecimal reads back as absent.
QVariant stored(const std::optional<Decimal>& d)
{
    return d ? QVariant(d->toString()) : QVariant(QMetaType(QMetaType::QString));
}

const char* const kPackColumns = "id, spid, mingcheng, huansuan, tiaoma, xiaoshoujia, pifajia";

// Reads the columns in the order of kPackColumns, starting at first.
PackUnit packFrom(const QSqlQuery& q, int first = 0)
{
    PackUnit p;
    p.id = q.value(first).toLongLong();
    p.productId = q.value(first + 1).toLongLong();
    p.name = q.value(first + 2).toString();
    p.factor = Decimal::fromVariant(q.value(first + 3));
    p.barcode = q.value(first + 4).toString();
    p.retailPrice = optionalDecimal(q.value(first + 5));
    p.wholesalePrice = optionalDecimal(q.value(first + 6));
    return p;
}

} // namespace

PackUnits::PackUnits(const Database& db) : m_db(db) {}

// Product id 0 gives no packs without a query. Order follows xuhao, which save writes as the list
// position, then id.
QList<PackUnit> PackUnits::of(qint64 productId) const
{
    QList<PackUnit> out;
    if (productId == 0)
        return out;
    m_db.forEachRow(QStringLiteral("SELECT %1 FROM baozhuang WHERE spid = ? ORDER BY xuhao, id")
                        .arg(QLatin1String(kPackColumns)),
                    {productId}, [&](const QSqlQuery& q) {
                        out << packFrom(q);
                        return true;
                    });
    return out;
}

bool PackUnits::any() const
{
    return m_db.exists(QStringLiteral("SELECT 1 FROM baozhuang LIMIT 1"));
}

// Factor 1 and pack id 0 mark the base unit.
LineUnit PackUnits::baseUnit(const Product& product)
{
    return {product.unit, Decimal::fromInt(1), product.salePrice, product.wholesalePrice, 0};
}

// E.g. a sale price of 2 and a pack 箱 of factor 200 without its own retail price gives a retail
// price of 400.
LineUnit PackUnits::unitOf(const Product& product, const PackUnit& pack)
{
    return {pack.name, pack.factor, pack.retailPrice.value_or(product.salePrice * pack.factor),
            pack.wholesalePrice.value_or(product.wholesalePrice * pack.factor), pack.id};
}

QList<LineUnit> PackUnits::unitsOf(const Product& product, const QList<PackUnit>& packs)
{
    QList<LineUnit> out{baseUnit(product)};
    for (const PackUnit& p : packs)
        out << unitOf(product, p);
    return out;
}

// A product without packs gives an empty list, not one holding only the base unit; else the base
// unit comes first, then the packs in stored order.
QStringList PackUnits::unitNamesOf(const Product& product) const
{
    const QList<PackUnit> packs = of(product.id);
    if (packs.isEmpty())
        return {};
    QStringList names{product.unit};
    for (const PackUnit& p : packs)
        names << p.name;
    return names;
}

// An empty name or the product's own unit gives the base unit; pack names are compared exactly
// with the trimmed name, and nullopt means no such unit.
std::optional<LineUnit> PackUnits::unitNamed(const Product& product, const QString& name) const
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n == product.unit.trimmed())
        return baseUnit(product);
    for (const PackUnit& p : of(product.id))
        if (p.name == n)
            return unitOf(product, p);
    return std::nullopt;
}

// The product's own barcode is tried first; only when nothing matches is the pack table searched,
// skipping empty barcodes. A pack whose product is gone gives nullopt.
std::optional<PackUnits::Scanned> PackUnits::byScan(const QString& scanned) const
{
    const QString code = scanned.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    if (auto product = ProductCatalog(m_db).byScan(code))
        return Scanned{*product, baseUnit(*product)};
    std::optional<PackUnit> pack;
    m_db.forEachRow(QStringLiteral("SELECT %1 FROM baozhuang WHERE tiaoma = ? AND tiaoma <> '' LIMIT 1")
                        .arg(QLatin1String(kPackColumns)),
                    {code}, [&](const QSqlQuery& q) {
                        pack = packFrom(q);
                        // Returning false stops at the first row.
                        return false;
                    });
    if (!pack)
        return std::nullopt;
    auto product = ProductCatalog(m_db).byId(pack->productId);
    if (!product)
        return std::nullopt;
    return Scanned{*product, unitOf(*product, *pack)};
}

std::optional<Decimal> PackUnits::baseQuantity(const Decimal& quantity, const Decimal& factor)
{
    // Exact in 128 bits: the product of two millionth counts is in 10^-12; it fits the
    // store only when the last six of those places are zero.
    const __int128 wide = static_cast<__int128>(quantity.raw()) * factor.raw();
    // E.g. quantity 2.5 (raw 2500000) times factor 12 (raw 12000000) gives 3×10^13, divided by the
    // scale 30000000, that is 30. Quantity 0.0001 times factor 0.0001 gives raw 10000, not a whole
    // millionth, so nullopt.
    if (wide % Decimal::Scale != 0)
        return std::nullopt;
    const __int128 raw = wide / Decimal::Scale;
    if (raw > Decimal::max().raw() || raw < Decimal::min().raw())
        return std::nullopt;
    return Decimal::fromRaw(static_cast<qint64>(raw));
}

// Checks in order: empty, not a quantity, not a number, below 1; a factor of exactly 1 is
// accepted.
std::optional<QString> PackUnits::factorProblem(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return tr("请填写每个包装含多少基本单位。");
    if (auto bad = Messages::numberProblem(t, Messages::NumberKind::Quantity))
        return *bad;
    const auto factor = Decimal::parse(t);
    if (!factor)
        return tr("包装的换算数“%1”不是数字。").arg(t);
    if (*factor < Decimal::fromInt(1))
        return tr("包装的换算数必须不小于 1（一个包装至少含一个基本单位）。");
    return std::nullopt;
}

// Returns the first problem found, going pack by pack through name, factor, prices and barcode;
// names and barcodes are compared trimmed and exactly.
std::optional<QString> PackUnits::problem(const Product& product, const QList<PackUnit>& packs) const
{
    QSet<QString> names;
    QSet<QString> barcodes;
    for (const PackUnit& p : packs) {
        const QString name = p.name.trimmed();
        if (name.isEmpty())
            return tr("包装单位的名称不能空白。");
        if (auto bad = Messages::nameProblem(name))
            return *bad;
        if (name == product.unit.trimmed())
            return tr("包装单位“%1”与商品的基本单位相同，请换一个名称。").arg(name);
        if (names.contains(name))
            return tr("包装单位“%1”重复了。").arg(name);
        names.insert(name);
        if (p.factor < Decimal::fromInt(1))
            return tr("包装的换算数必须不小于 1（一个包装至少含一个基本单位）。");
        for (const auto& price : {p.retailPrice, p.wholesalePrice})
            if (price && price->isNegative())
                return tr("包装“%1”的价格不能是负数。").arg(name);
        const QString barcode = p.barcode.trimmed();
        if (barcode.isEmpty())
            continue;
        if (barcodes.contains(barcode))
            return tr("条码“%1”在这个商品的包装中用了两次。").arg(barcode);
        barcodes.insert(barcode);
        if (barcode == product.barcode.trimmed())
            return tr("条码“%1”已经是这个商品本身的条码。").arg(barcode);
        // The product's own packs are about to be replaced: a barcode moved between them is fine.
        if (auto taken = Barcode::packStoreProblem(m_db, barcode, p.id)) {
            // A conflict is forgiven when the barcode sits on any stored pack of this product,
            // since save deletes them all before inserting.
            const bool ownPack = m_db.exists(
                QStringLiteral("SELECT 1 FROM baozhuang WHERE tiaoma = ? AND spid = ?"), {barcode, product.id});
            if (!ownPack)
                return *taken;
        }
    }
    return std::nullopt;
}

void PackUnits::save(qint64 productId, const QList<PackUnit>& packs) const
{
    // Emptied first, so that a barcode or name moved from one pack to another never meets
    // itself in the unique indexes; ids of kept packs are written back.
    m_db.exec(QStringLiteral("DELETE FROM baozhuang WHERE spid = ?"), {productId}).finish();
    // Counts from 1, giving xuhao the list position that of orders by.
    int order = 0;
    for (const PackUnit& p : packs) {
        // The barcode is stored as Barcode::check gives it, and an empty one as null.
        const QString barcode = Barcode::check(p.barcode).code;
        QVariantList values{productId, p.name.trimmed(), p.factor.toString(),
                            barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(barcode),
                            stored(p.retailPrice), stored(p.wholesalePrice), ++order};
        // A pack with an id is inserted under that id again; a new pack gets its id from the
        // insert.
        if (p.id > 0) {
            values.prepend(p.id);
            m_db.exec(QStringLiteral("INSERT INTO baozhuang(id, spid, mingcheng, huansuan, tiaoma, xiaoshoujia, "
                                     "pifajia, xuhao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      values)
                .finish();
        } else {
            m_db.exec(QStringLiteral("INSERT INTO baozhuang(spid, mingcheng, huansuan, tiaoma, xiaoshoujia, "
                                     "pifajia, xuhao) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      values)
                .finish();
        }
    }
}

void PackUnits::removeAll(qint64 productId) const
{
    m_db.exec(QStringLiteral("DELETE FROM baozhuang WHERE spid = ?"), {productId}).finish();
}

// Only packs of factor above 1 count, and the largest is used. E.g. stock 450 with 箱 of 200 and 盒
// of 100 gives 2箱 and a rest of 50, "2箱 50个"; -450 gives "-(2箱 50个)"; a stock below 200 gives
// "150个".
QString PackUnits::stockText(const Decimal& stock, const QString& baseUnit, const QList<PackUnit>& packs)
{
    const PackUnit* largest = nullptr;
    for (const PackUnit& p : packs)
        if (p.factor > Decimal::fromInt(1) && (!largest || p.factor > largest->factor))
            largest = &p;
    const Decimal whole = stock.abs();
    if (!largest || whole < largest->factor)
        return stock.toString() + baseUnit;
    const Decimal packs_ = (whole / largest->factor).floorTo(0);
    const Decimal rest = whole - packs_ * largest->factor;
    QString text = packs_.toString() + largest->name;
    if (!rest.isZero())
        text += QLatin1Char(' ') + rest.toString() + baseUnit;
    return stock.isNegative() ? QStringLiteral("-(%1)").arg(text) : text;
}

QString PackUnits::withPacks(const Decimal& quantity, const QString& baseUnit, const QList<PackUnit>& packs)
{
    const QString base = quantity.toString();
    if (packs.isEmpty())
        return base;
    const QString inPacks = stockText(quantity, baseUnit, packs);
    // When stockText falls back to the plain base text the bare number is returned, else both, as
    // "450（2箱 50个）".
    return inPacks == base + baseUnit ? base : tr("%1（%2）").arg(base, inPacks);
}

QString PackUnits::basePriceSql(const QString& alias)
{
    // Turns a line's price per its unit into the price per base unit; alias is put straight before
    // the column names. Multiplying by 1.0 keeps the division from being an integer one; e.g.
    // price 400 at factor 200 gives 2.
    return QStringLiteral("CASE WHEN %1huansuan = 1 THEN %1danjia ELSE ROUND(%1danjia * 1.0 / %1huansuan, 6) END").arg(alias);
}
