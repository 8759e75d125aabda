#pragma once

#include "common/ActionResult.h"
#include "masterdata/EditRights.h"
#include "masterdata/ProductCatalog.h"

#include <QCoreApplication>

class Database;
struct Session;

// "商品分类": first-level categories (spfl, codes "10" to "99") and the second-level
// categories under them (spfl2, "01" to "99"). The codes are part of every product code,
// so nothing here lets a code leave its two digits or a product lose its category.
class Categories
{
    Q_DECLARE_TR_FUNCTIONS(Categories)

public:
    Categories(const Database& db, const Session& session);

    // The code proposed for the next first-level category: the highest + 1, "10" when
    // there is none; after 99 the lowest free code, empty when all 90 are taken.
    // Throws DbError.
    QString proposedLevel1Code() const;
    static QString level1FullText() { return tr("一级分类代号10到99已经全部用完，不能再增加一级分类。"); }

    // value = the code proposed next (empty, with level1FullText(), when none is left).
    ActionResult addLevel1(const QString& code, const QString& name) const;
    // value = the stored entry ("04、铅笔").
    ActionResult addLevel2(const QString& level1Code, const QString& name) const;
    // The entry as typed ("02、钢笔") under the first-level code. Refused while products
    // carry its code; a text that matches nothing removes nothing and says nothing.
    ActionResult deleteLevel2(const QString& level1Code, const QString& entry) const;

    static ListQuery level1Grid();                       // shouhao, shangpinfenlei
    static ListQuery level2Grid(const QString& level1Code); // yijihao, erjifenlei

private:
    const Database& m_db;
    const Session& m_session;
};
