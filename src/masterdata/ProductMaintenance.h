#pragma once

#include "common/Decimal.h"
#include "common/ActionResult.h"
#include "masterdata/EditRights.h"
#include "masterdata/ProductCatalog.h"

#include <QCoreApplication>

class Database;
struct Session;

// "更改商品编号" and "删除商品": moving one product into another second-level category
// under a new code, and deleting one product or all products of a category. Purchase and
// sales rows keep the codes and names they were written with.
class ProductMaintenance
{
    Q_DECLARE_TR_FUNCTIONS(ProductMaintenance)

public:
    ProductMaintenance(const Database& db, const Session& session);

    // The name of the product with the code, or "没有此编号的商品，请查正。". Throws DbError.
    QString nameOfCode(const QString& code) const;
    static QString noSuchCodeText() { return tr("没有此编号的商品，请查正。"); }

    // Gives the product the next code of the category chosen by the two entries
    // ("03、五金", "05、螺丝"); value = the new code.
    ActionResult recode(const QString& oldCode, const QString& level1Entry, const QString& level2Entry) const;

    // How many products a deletion would remove and what their stock is worth.
    struct Extent
    {
        qint64 count = 0;
        Decimal stockValue;
    };
    // Prefix of two (first level) or four (second level) code digits. Throw DbError.
    Extent extentOfPrefix(const QString& prefix) const;
    Extent extentOfName(const QString& name) const;

    // The question before a deletion: what goes, how many products, their stock value.
    static QString question(const QString& what, const Extent& extent);

    ActionResult deleteWithPrefix(const QString& prefix) const;
    // Refused with noSuchNameText() when no product has the name.
    ActionResult deleteNamed(const QString& name) const;
    static QString noSuchNameText(const QString& name)
    {
        return tr("没有商品名称为“%1”的商品，什么也没有删除。").arg(name);
    }

    // The product list of the deletion window under a prefix.
    static ListQuery namesWithPrefix(const QString& prefix) { return ProductCatalog::productsWithPrefix(prefix); }

private:
    ActionResult deleteWhere(const QString& where, const QVariantList& params, const QString& what) const;

    const Database& m_db;
    const Session& m_session;
};
