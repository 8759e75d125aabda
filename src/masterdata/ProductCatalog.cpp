/*
 * Reads the pinming product table for the picking screens: builds ListQuery objects (SQL plus
 * bound values) for the category, keyword and product lists, and loads single products by name,
 * code, id or scanned text. Every single-product reader selects the columns in kProductColumns
 * order and turns the row into a Product with productFrom, so the two must change together.
 * Code-prefix filters pair a [prefix, prefixUpperBound) range with an exact substr test.
 * nextCodeIn derives a category's next free code from the highest one in use.
 */
#include "masterdata/ProductCatalog.h"

#include "common/Formats.h"
#include "datastore/Database.h"

#include <QSqlError>

namespace {

// Order is fixed by the indices in productFrom. byScan appends one more column after these, so it
// leaves them unchanged.
const char* const kProductColumns =
    "bianma, pinming, danwei, shuliang, jinhuojia, jine, xiaoshoujia, by5, shangxian, xiaxian, tiaoma, id";

Product productFrom(const QSqlQuery& q)
{
    Product p;
    // Only the code is trimmed; the name, unit and barcode are kept exactly as stored.
    p.code = q.value(0).toString().trimmed();
    p.name = q.value(1).toString();
    p.unit = q.value(2).toString();
    p.stock = Decimal::fromVariant(q.value(3));
    p.purchasePrice = Decimal::fromVariant(q.value(4));
    p.stockValue = Decimal::fromVariant(q.value(5));
    p.salePrice = Decimal::fromVariant(q.value(6));
    p.wholesalePrice = Decimal::fromVariant(q.value(7));
    p.upperLimit = Decimal::fromVariant(q.value(8));
    p.lowerLimit = Decimal::fromVariant(q.value(9));
    p.barcode = q.value(10).toString();
    p.id = q.value(11).toLongLong();
    return p;
}

// The first product in table order whose column (a name from this file) holds the value.
std::optional<Product> firstWhere(const Database& db, const char* column, const QString& value)
{
    std::optional<Product> found;
    // The column name is spliced into the SQL, so only constant names from this file may be
    // passed. The value is always bound. Returning false from the callback stops after the first
    // row.
    db.forEachRow(QStringLiteral("SELECT %1 FROM pinming WHERE %2 = ? ORDER BY id LIMIT 1")
                      .arg(QLatin1String(kProductColumns), QLatin1String(column)),
                  {value}, [&](const QSqlQuery& q) {
                      found = productFrom(q);
                      return false;
                  });
    return found;
}

} // namespace

ProductCatalog::ProductCatalog(const Database& db) : m_db(db) {}

// Puts a backslash before each backslash, % and _, then wraps the text in %, e.g. "50%_off"
// becomes "%50\%\_off%". The reserve covers the two wrapping % and a few escapes.
QString ProductCatalog::likePattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar ch : text) {
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            escaped += u'\\';
        escaped += ch;
    }
    return u'%' + escaped + u'%';
}

// Raises the last character by one: "12" → "13" and "1203" → "1204". The prefix must not be empty,
// since its last character is read.
QString ProductCatalog::prefixUpperBound(const QString& prefix)
{
    QString upper = prefix;
    upper[upper.size() - 1] = QChar(upper.back().unicode() + 1);
    return upper;
}

ListQuery ProductCatalog::level1List()
{
    return {QStringLiteral("SELECT shangpinfenlei FROM spfl ORDER BY id"), {}};
}

ListQuery ProductCatalog::level2List(const QString& level1Code)
{
    return {QStringLiteral("SELECT erjifenlei FROM spfl2 WHERE yijihao = ? ORDER BY id"),
            {level1Code}};
}

ListQuery ProductCatalog::keywordList()
{
    return {QStringLiteral("SELECT DISTINCT guanjian FROM guanjian ORDER BY guanjian"), {}};
}

ListQuery ProductCatalog::allProducts()
{
    return {QStringLiteral("SELECT DISTINCT pinming FROM pinming ORDER BY pinming"), {}};
}

// An empty prefix gives a query with no rows instead of the whole catalogue.
ListQuery ProductCatalog::productsWithPrefix(const QString& prefix)
{
    if (prefix.isEmpty())
        return {QStringLiteral("SELECT pinming FROM pinming WHERE 1 = 0"), {}};
    // Uses the same range and substr pairing as the other prefix filters; the %1 is the prefix
    // length.
    return {QStringLiteral("SELECT DISTINCT pinming FROM pinming WHERE bianma >= ? AND bianma < ? "
                           "AND substr(bianma, 1, %1) = ? ORDER BY pinming")
                .arg(prefix.size()),
            {prefix, prefixUpperBound(prefix), prefix}};
}

ListQuery ProductCatalog::productsInCategory(const QString& code4)
{
    // An empty category falls back to the no-row form of productsWithPrefix.
    if (code4.isEmpty())
        return productsWithPrefix({});
    return {QStringLiteral("SELECT DISTINCT pinming FROM pinming WHERE bianma >= ? AND bianma < ? "
                           "AND substr(bianma, 1, 4) = ? ORDER BY pinming"),
            {code4, prefixUpperBound(code4), code4}};
}

ListQuery ProductCatalog::productsNamedLike(const QString& text)
{
    // The escape clause costs a fifth of the scan; most typed names need none.
    const bool plain = !text.contains(u'%') && !text.contains(u'_') && !text.contains(u'\\');
    // Without wildcard characters in the text, no escaping and no ESCAPE clause are needed.
    if (plain) {
        return {QStringLiteral("SELECT DISTINCT pinming FROM pinming WHERE pinming LIKE ? ORDER BY pinming"),
                {QStringLiteral("%") + text + QStringLiteral("%")}};
    }
    return {QStringLiteral("SELECT DISTINCT pinming FROM pinming WHERE pinming LIKE ? ESCAPE '\\' "
                           "ORDER BY pinming"),
            {likePattern(text)}};
}

QSqlQuery ProductCatalog::open(const ListQuery& list) const
{
    return m_db.browse(list.sql, list.params);
}

// Single characters are padded ("5" → "05") and two characters are kept as typed. Three or more
// characters, or a blank box, give "", and the lists return nothing for that.
QString ProductCatalog::normalisedPrefix(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.size() == 1)
        return QStringLiteral("0") + t;
    if (t.size() == 2)
        return t;
    return {};
}

QString ProductCatalog::level1Code(const QString& entry) const
{
    // Matches the whole entry text. With no matching row, the null result turns into "".
    return m_db.scalar(QStringLiteral("SELECT shouhao FROM spfl WHERE shangpinfenlei = ? ORDER BY id"),
                       {entry})
        .toString()
        .trimmed();
}

QString ProductCatalog::level2Code(const QString& level1Code, const QString& level2Entry)
{
    // Takes the first two characters of the second-level entry, e.g. "12" and "03、钢笔" give "1203".
    return level1Code.trimmed() + level2Entry.trimmed().left(2);
}

std::optional<Product> ProductCatalog::byName(const QString& name) const
{
    return firstWhere(m_db, "pinming", name);
}

std::optional<Product> ProductCatalog::byCode(const QString& code) const
{
    return firstWhere(m_db, "bianma", code);
}

// Looked up by primary key, so there is at most one row and no ORDER BY is needed.
std::optional<Product> ProductCatalog::byId(qint64 id) const
{
    std::optional<Product> found;
    m_db.forEachRow(QStringLiteral("SELECT %1 FROM pinming WHERE id = ?").arg(QLatin1String(kProductColumns)), {id},
                    [&](const QSqlQuery& q) {
                        found = productFrom(q);
                        return false;
                    });
    return found;
}

std::optional<Product> ProductCatalog::byScan(const QString& scanned) const
{
    const QString code = scanned.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // Each half is answered by its index (the barcode one holds set barcodes only, hence
    // the "<> ''"); a barcode wins over a code that happens to read the same.
    std::optional<Product> found;
    // Rows with r = 0 come from the barcode half and sort before the code half. Among equals the
    // lowest id wins. A NULL tiaoma never equals the text.
    m_db.forEachRow(QStringLiteral("SELECT %1, 0 AS r FROM pinming WHERE tiaoma = ? AND tiaoma <> '' "
                                   "UNION ALL SELECT %1, 1 AS r FROM pinming WHERE bianma = ? "
                                   "ORDER BY r, id LIMIT 1")
                        .arg(QLatin1String(kProductColumns)),
                    {code, code}, [&](const QSqlQuery& q) {
                        found = productFrom(q);
                        return false;
                    });
    return found;
}

QStringList ProductCatalog::searchNames(const QString& text, int limit) const
{
    const ListQuery l = productsNamedLike(text);
    QVariantList params = l.params;
    // The limit is bound after the list's own parameters, matching the " LIMIT ?" appended at the
    // end of its SQL.
    params << limit;
    QSqlQuery q = m_db.exec(l.sql + QStringLiteral(" LIMIT ?"), params);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<QString> ProductCatalog::nextCodeIn(const QString& category4) const
{
    // The highest code in the four-digit category, found through the index-friendly range.
    const QVariant top = m_db.scalar(
        QStringLiteral("SELECT max(bianma) FROM pinming WHERE bianma >= ? AND bianma < ? "
                       "AND substr(bianma, 1, 4) = ?"),
        {category4, prefixUpperBound(category4), category4});
    // An empty category starts from category + "0000", so its first code is ...0001.
    const QString base = top.isNull() || top.toString().trimmed().isEmpty()
                             ? category4 + QStringLiteral("0000")
                             : top.toString().trimmed();
    const qint64 next = val(base).toInt64() + 1;
    const QString code = formatCode(next);
    // Past the last code, e.g. 10019999 + 1 = 10020000, the result leaves the category and nullopt
    // is returned.
    if (!code.startsWith(category4))
        return std::nullopt;
    return code;
}
