#pragma once

#include "common/ActionResult.h"
#include "masterdata/EditRights.h"
#include "masterdata/ProductCatalog.h"

#include <QCoreApplication>

class Database;

// The short words of the "速查" lists: product keywords (guanjian), matched anywhere in a
// product's name, and the customer finder's keywords (guanjian2), matched in customer
// names. Every window that picks products or customers shares them.
class SearchKeywords
{
    Q_DECLARE_TR_FUNCTIONS(SearchKeywords)

public:
    explicit SearchKeywords(const Database& db);

    // "确认增加": a keyword already there is refused with "     已经有这个商品的类别！  ".
    ActionResult addProductKeyword(const QString& keyword) const;
    ActionResult removeProductKeyword(const QString& keyword) const;
    // "增" / "删" of the customer finder: a duplicate is silently not added.
    ActionResult addCustomerKeyword(const QString& keyword) const;
    ActionResult removeCustomerKeyword(const QString& keyword) const;

    static ListQuery customerKeywordList();
    // Customers whose name contains the text (all of them for an empty text).
    static ListQuery customersNamedLike(const QString& text);
    // The same customers' names (none empty) in reading order (pinyin). Throws DbError.
    QStringList customerNames(const QString& text = {}) const;

private:
    ActionResult add(const char* table, const QString& keyword, const QString& duplicateText) const;
    ActionResult remove(const char* table, const QString& keyword) const;

    const Database& m_db;
};
