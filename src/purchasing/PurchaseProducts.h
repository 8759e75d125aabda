#pragma once

#include "datastore/ListQuery.h"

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
    QString unit;     // danwei
    QString stock;    // shuliang, as a number text
    QString cost;     // jinhuojia "####0.000"; empty for anyone but an administrator
    QString price;    // what a scan proposes: the last purchase price, else the average cost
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

    // The units known from the catalogue, sorted (DataList5).
    QStringList units() const;
    // The units of these products (codes), for keeping that list current.
    QStringList unitsOf(const QStringList& codes) const;
    // The names of the products sold in a unit, for the picker's product list.
    static ListQuery productsWithUnit(const QString& unit);

    // "新商品录入": the name as it will be stored (blanks around and line breaks gone).
    static QString newProductName(const QString& typed);

private:
    std::optional<PurchaseProductFacts> factsFrom(const QString& sql, const QVariantList& params,
                                                  bool uniqueOnly) const;

    const Database& m_db;
    const Session& m_session;
};
