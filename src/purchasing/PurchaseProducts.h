#pragma once

#include "datastore/ListQuery.h"
#include "masterdata/PackUnits.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

// What the purchasing window's line fields show of a product.
struct PurchaseProductFacts
{
    QString name;     // pinming
    QString code;     // bianma
    QString category; // first four digits of the code
    QString unit;     // danwei; after a scan of a pack's barcode, that pack
    QString stock;    // shuliang, as a number text
    QString cost;     // jinhuojia "####0.000"; empty for anyone but an administrator
    QString price;    // what a scan proposes: the last purchase price, else the average cost
    // Only for a product with packs (empty otherwise): the units a line may be in, base
    // first, and the proposed price of one base unit, which a pack's price follows.
    QList<LineUnit> units;
    Decimal basePrice;
};

// Products as the purchasing window looks them up, and the name typed for a new one.
class PurchaseProducts
{
    Q_DECLARE_TR_FUNCTIONS(PurchaseProducts)

public:
    PurchaseProducts(const Database& db, const Session& session);

    // A product chosen from a list.
    std::optional<PurchaseProductFacts> byName(const QString& name) const;
    // Typing in the name box: the product when exactly one name contains the text.
    std::optional<PurchaseProductFacts> uniqueMatch(const QString& text) const;

    // What a scanner typed: the product with that barcode or code, with the price a scan
    // puts on its line. nullopt when no product has it.
    std::optional<PurchaseProductFacts> byScan(const QString& code) const;

    // The proposed price of a line in `unit`: the base price × the unit's factor.
    static QString priceIn(const Decimal& basePrice, const LineUnit& unit);

    // The units known from the catalogue, sorted (DataList5).
    QStringList units() const;
    // The units of these products (codes), for keeping that list current.
    QStringList unitsOf(const QStringList& codes) const;
    // The names of the products sold in a unit, for the picker's product list.
    static ListQuery productsWithUnit(const QString& unit);

    // "新商品录入": the name as it will be stored (blanks around and line breaks gone).
    static QString newProductName(const QString& typed);

private:
    // The supplier's last price per base unit, else the average cost.
    Decimal proposedBasePrice(const Product& product) const;
    // Fills in the units of a product with packs.
    void addUnits(PurchaseProductFacts& facts) const;
    std::optional<PurchaseProductFacts> factsFrom(const QString& sql, const QVariantList& params,
                                                  bool uniqueOnly) const;

    const Database& m_db;
    const Session& m_session;
};
