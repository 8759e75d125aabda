#pragma once

#include "common/Decimal.h"
#include "masterdata/ProductCatalog.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

class Database;

// A pack a product is also bought or sold in (箱 of 200, 卷 of 100 metres): a row of
// baozhuang. Stock, average cost and stock value stay in the product's base unit.
struct PackUnit
{
    qint64 id = 0;        // 0 for a pack not stored yet
    qint64 productId = 0; // spid
    QString name;         // mingcheng: 箱, 盒, 卷 …
    Decimal factor;       // huansuan: base units in one pack, at least 1
    QString barcode;      // tiaoma; empty for none
    std::optional<Decimal> retailPrice;    // xiaoshoujia; empty: base price × factor
    std::optional<Decimal> wholesalePrice; // pifajia; empty: base price × factor
};

// A unit a document line may be entered in: the product's base unit (factor 1) or one of
// its packs, with the prices of one such unit.
struct LineUnit
{
    QString name;
    Decimal factor = Decimal::fromInt(1);
    Decimal retailPrice;
    Decimal wholesalePrice;
    qint64 packId = 0; // 0: the base unit

    bool isBase() const { return packId == 0; }
};

// The packs of the catalogue: what a product's unit box offers, what a scanned pack
// barcode names, and the sums that turn a quantity in a pack into base units.
class PackUnits
{
    Q_DECLARE_TR_FUNCTIONS(PackUnits)

public:
    explicit PackUnits(const Database& db);

    // The product's packs in their order. Throws DbError.
    QList<PackUnit> of(qint64 productId) const;
    // Whether any product has a pack at all (a shop without packs skips every look-up).
    // Throws DbError.
    bool any() const;

    // The base unit first, then the packs: what a line's unit box offers.
    static QList<LineUnit> unitsOf(const Product& product, const QList<PackUnit>& packs);
    QList<LineUnit> unitsOf(const Product& product) const { return unitsOf(product, of(product.id)); }
    // The names of the units a line of the product may be in, base first, when it has packs;
    // empty when it has none (its unit box stays as it was). Throws DbError.
    QStringList unitNamesOf(const Product& product) const;
    static LineUnit baseUnit(const Product& product);
    static LineUnit unitOf(const Product& product, const PackUnit& pack);
    // The unit of that name among the product's (the base unit when the name is its unit or
    // empty); nullopt when the product has no such unit. Throws DbError.
    std::optional<LineUnit> unitNamed(const Product& product, const QString& name) const;

    // What a scanner typed: a product's barcode or code gives the product in its base unit,
    // a pack's barcode the product in that pack. nullopt for an empty text or no match.
    // Throws DbError.
    struct Scanned
    {
        Product product;
        LineUnit unit;
    };
    std::optional<Scanned> byScan(const QString& scanned) const;

    // quantity × factor, exactly; nullopt when that needs more decimals than the store
    // keeps (6) or is out of range.
    static std::optional<Decimal> baseQuantity(const Decimal& quantity, const Decimal& factor);
    // The SQL of a jinhuo/songhuodan line's price per base unit, its columns read through
    // `alias` ("j." or empty). "* 1.0": SQLite divides two whole numbers as integers.
    static QString basePriceSql(const QString& alias = {});
    // Why a typed pack size is refused (empty, not a number, below 1, too many decimals);
    // nullopt when it is fine.
    static std::optional<QString> factorProblem(const QString& typed);
    // Why a product's packs as edited cannot be stored: a blank name, a name equal to the
    // base unit or to another pack, a bad size, a bad or taken barcode (against products and
    // every other pack), a bad price. nullopt when they can. Throws DbError.
    std::optional<QString> problem(const Product& product, const QList<PackUnit>& packs) const;
    // Stores the product's packs as edited (inside the caller's write transaction): packs
    // with an id are updated, new ones added, the rest removed. Old document lines keep
    // their own unit and factor. Throws DbError.
    void save(qint64 productId, const QList<PackUnit>& packs) const;
    // Removes every pack of the product (the product is being deleted). Throws DbError.
    void removeAll(qint64 productId) const;

    // Stock in the largest pack and the rest in base units: "3箱 40个"; the base figure
    // alone when the product has no pack or holds less than one.
    static QString stockText(const Decimal& stock, const QString& baseUnit, const QList<PackUnit>& packs);
    // The figure with its packs beside it: "640（3箱 40个）"; the figure alone when that says
    // nothing more (no pack, or less than one).
    static QString withPacks(const Decimal& quantity, const QString& baseUnit, const QList<PackUnit>& packs);

private:
    const Database& m_db;
};
