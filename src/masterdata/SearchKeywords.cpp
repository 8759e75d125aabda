/*
 * Adds and removes the words of two one-column keyword tables and builds the customer name lookup
 * that the customer finder uses. add and remove take a table name that is also the name of its
 * only column. Each runs inside a WriteTransaction that flags ShopChange::Keywords, so windows
 * following that kind reread their lists. The public methods only pick the table and, for
 * products, the refusal text. customerNames runs the query built by customersNamedLike and orders
 * the names with ReadingOrder.
 */
#include "masterdata/SearchKeywords.h"

#include "common/ReadingOrder.h"
#include "datastore/Database.h"

#include <QSqlQuery>

#include "datastore/Database.h"

SearchKeywords::SearchKeywords(const Database& db) : m_db(db) {}

ActionResult SearchKeywords::add(const char* table, const QString& typed, const QString& duplicateText) const
{
    const QString keyword = typed.trimmed();
    // Blank or all-space input returns a quiet result and writes nothing.
    if (keyword.isEmpty())
        return ActionResult::quiet();
    const QString t = QLatin1String(table);
    try {
        WriteTransaction tx(m_db);
        // The duplicate check runs inside the same transaction as the insert below.
        if (m_db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %1 = ?").arg(t), {keyword})) {
            // addCustomerKeyword passes an empty duplicate text, which makes a duplicate a quiet
            // no-op instead of a Stop notice.
            if (duplicateText.isEmpty())
                return ActionResult::quiet();
            return {false, {duplicateText, tr("提示"), Prompter::Icon::Stop}, {}};
        }
        m_db.exec(QStringLiteral("INSERT INTO %1(%1) VALUES (?)").arg(t), {keyword}).finish();
        tx.changed(ShopChange::Keywords);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok(keyword);
}

ActionResult SearchKeywords::remove(const char* table, const QString& typed) const
{
    // There is no blank check here: a keyword not in the table deletes nothing and still returns
    // ok.
    const QString keyword = typed.trimmed();
    try {
        WriteTransaction tx(m_db);
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %1 = ?").arg(QLatin1String(table)), {keyword}).finish();
        tx.changed(ShopChange::Keywords);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok(keyword);
}

ActionResult SearchKeywords::addProductKeyword(const QString& keyword) const
{
    return add("guanjian", keyword, tr("     已经有这个商品的类别！  "));
}

ActionResult SearchKeywords::removeProductKeyword(const QString& keyword) const
{
    return remove("guanjian", keyword);
}

ActionResult SearchKeywords::addCustomerKeyword(const QString& keyword) const
{
    return add("guanjian2", keyword, {});
}

ActionResult SearchKeywords::removeCustomerKeyword(const QString& keyword) const
{
    return remove("guanjian2", keyword);
}

ListQuery SearchKeywords::customerKeywordList()
{
    return {QStringLiteral("SELECT DISTINCT guanjian2 FROM guanjian2 ORDER BY guanjian2"), {}};
}

ListQuery SearchKeywords::customersNamedLike(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {QStringLiteral("SELECT DISTINCT kehu FROM kehu ORDER BY kehu"), {}};
    // Backslash is declared the LIKE escape character. The pattern itself comes from
    // ProductCatalog::likePattern.
    return {QStringLiteral("SELECT DISTINCT kehu FROM kehu WHERE kehu LIKE ? ESCAPE '\\' ORDER BY kehu"),
            {ProductCatalog::likePattern(text)}};
}

QStringList SearchKeywords::customerNames(const QString& text) const
{
    const ListQuery list = customersNamedLike(text);
    QStringList names;
    QSqlQuery q = m_db.exec(list.sql, list.params);
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Names that are empty or only spaces are skipped, so a blank customer row never reaches
        // the list.
        if (!name.trimmed().isEmpty())
            names << name;
    }
    ReadingOrder::sort(names);
    return names;
}
