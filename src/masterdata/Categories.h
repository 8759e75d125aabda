#pragma once

#include "masterdata/EditOutcome.h"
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
    // there is none. Throws DbError.
    QString proposedLevel1Code() const;

    // value = the code proposed next.
    EditOutcome addLevel1(const QString& code, const QString& name) const;
    // value = the stored entry ("04、铅笔").
    EditOutcome addLevel2(const QString& level1Code, const QString& name) const;
    // The entry as typed ("02、钢笔") under the first-level code. Refused while products
    // carry its code; a text that matches nothing removes nothing and says nothing.
    EditOutcome deleteLevel2(const QString& level1Code, const QString& entry) const;

    static ListQuery level1Grid();                       // shouhao, shangpinfenlei
    static ListQuery level2Grid(const QString& level1Code); // yijihao, erjifenlei

private:
    const Database& m_db;
    const Session& m_session;
};
