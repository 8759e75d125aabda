#pragma once

#include "common/Decimal.h"
#include "datastore/ListQuery.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;

// One row of pinming as the picking screens need it.
struct Product
{
    QString code; // bianma
    QString name; // pinming
    QString unit; // danwei
    Decimal stock;         // shuliang
    Decimal purchasePrice; // jinhuojia
    Decimal stockValue;    // jine
    Decimal salePrice;     // xiaoshoujia
    Decimal wholesalePrice; // by5
    Decimal upperLimit;    // shangxian
    Decimal lowerLimit;    // xiaxian
    QString barcode;       // tiaoma
    qint64 id = 0;         // the row: what a stock movement names
};

// The product catalogue as every picking screen reads it: category lists, the product
// lists filtered by code prefix, category, keyword or name, and single products by name
// or code. List queries return a single text column (the shown entry) so that a
// QSqlQueryModel can page through 100,000 products without loading them.
class ProductCatalog
{
public:
    explicit ProductCatalog(const Database& db);

    // --- lists (column 0 is the entry shown) ---
    static ListQuery level1List();                           // spfl.shangpinfenlei
    static ListQuery level2List(const QString& level1Code);  // spfl2.erjifenlei of "10"
    static ListQuery keywordList();                          // guanjian.guanjian
    static ListQuery allProducts();                          // every name, sorted
    // Products whose code starts with the two-digit prefix; an empty prefix lists nothing.
    static ListQuery productsWithPrefix(const QString& prefix);
    // Products of a second-level category: the first four code digits.
    static ListQuery productsInCategory(const QString& code4);
    // Names containing the text; % and _ match themselves.
    static ListQuery productsNamedLike(const QString& text);
    static ListQuery productsWithKeyword(const QString& keyword) { return productsNamedLike(keyword); }

    // Runs a list query as a scrollable query, ready for QSqlQueryModel::setQuery.
    // Throws DbError.
    QSqlQuery open(const ListQuery& list) const;

    // The code-prefix box: "1" filters like "01", two characters as typed, any other
    // length gives an empty prefix.
    static QString normalisedPrefix(const QString& typed);
    // The code of a first-level entry ("12、文具" → shouhao of that row, else "").
    QString level1Code(const QString& entry) const;
    // The four-digit code of a second-level entry under a first-level code: "12" + "03".
    static QString level2Code(const QString& level1Code, const QString& level2Entry);

    std::optional<Product> byName(const QString& name) const;
    std::optional<Product> byCode(const QString& code) const;
    std::optional<Product> byId(qint64 id) const;
    // What a scanner typed: the product with that barcode, else the one with that code.
    // nullopt for an empty text or no such product.
    std::optional<Product> byScan(const QString& scanned) const;
    // At most `limit` names containing the text, sorted; what the name search shows first.
    QStringList searchNames(const QString& text, int limit) const;

    // Next free code in a four-digit category: the highest code + 1, or the category's
    // first ("1001" → "10010001"). nullopt when the category's 9999 codes are used up.
    std::optional<QString> nextCodeIn(const QString& category4) const;

    // A LIKE pattern (ESCAPE '\\') for names containing the text; % and _ match themselves.
    static QString likePattern(const QString& text);

    // The first text above every code that starts with the prefix: codes with the prefix
    // are the range [prefix, upper), which the bianma index finds.
    static QString prefixUpperBound(const QString& prefix);

    // The category that products typed by hand on the desk are filed under.
    static QString handTypedCategory() { return QStringLiteral("1001"); }

private:
    const Database& m_db;
};
