/*
 * Backs the two product grid editors: builds the row lists they page through, checks a cell's text
 * as it is typed, and stores a batch of cell edits. save() re-checks each edit, writes only the
 * cells whose value really changed, and adds an audit row for each one. In the same transaction it
 * recomputes every product's stock value from its purchase price and journals the values that
 * move. After the commit it renames the pictures of renamed products, in the order the renames
 * were stored.
 */
#include "masterdata/PriceEdits.h"

#include "common/Decimal.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "masterdata/Barcode.h"
#include "masterdata/ProductImages.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// Column order matches the Column enum: id is column 0 and the Chinese aliases are the grid
// headers. The string ends in a space so that a WHERE clause can be appended directly.
const char* const kGridColumns =
    "SELECT id, bianma AS 编码, pinming AS 商品名称, danwei AS 单位, shuliang AS 库存, jinhuojia AS 进货价, "
    "jine AS 库存金额, xiaoshoujia AS 销售价, by5 AS 批发价, COALESCE(tiaoma, '') AS 条码 FROM pinming ";

// Gives the pinming column behind an editable grid column. Code, Stock, StockValue and Id have no
// column here, so save() skips edits to them.
const char* columnName(PriceEdits::Column c)
{
    switch (c) {
    case PriceEdits::Name: return "pinming";
    case PriceEdits::Unit: return "danwei";
    case PriceEdits::PurchasePrice: return "jinhuojia";
    case PriceEdits::SalePrice: return "xiaoshoujia";
    case PriceEdits::WholesalePrice: return "by5";
    case PriceEdits::Barcode: return "tiaoma";
    default: return nullptr;
    }
}

// An empty prefix gives a query with no rows rather than every product. The range test lets the
// bianma index narrow the scan, and the substr test keeps the exact prefix match. For "12" the
// bound values are "12", "13" and "12".
ListQuery prefixed(const QString& prefix, const char* order)
{
    if (prefix.isEmpty())
        return {QString::fromUtf8(kGridColumns) + QStringLiteral("WHERE 1 = 0"), {}};
    return {QString::fromUtf8(kGridColumns)
                + QStringLiteral("WHERE bianma >= ? AND bianma < ? AND substr(bianma, 1, %1) = ? ORDER BY %2")
                      .arg(prefix.size())
                      .arg(QLatin1String(order)),
            {prefix, ProductCatalog::prefixUpperBound(prefix), prefix}};
}

} // namespace

PriceEdits::PriceEdits(const Database& db, const Session& session, QString imageDir)
    : m_db(db), m_session(session), m_imageDir(std::move(imageDir))
{
}

ListQuery PriceEdits::rowsWithPrefix(const QString& prefix)
{
    return prefixed(prefix.trimmed(), "bianma");
}

ListQuery PriceEdits::rowsTyped(const QString& prefix)
{
    return prefixed(prefix.trimmed(), "pinming");
}

ListQuery PriceEdits::unpriced()
{
    return {QString::fromUtf8(kGridColumns) + QStringLiteral("WHERE COALESCE(xiaoshoujia, 0) = 0 ORDER BY bianma"), {}};
}

// The checks run in order and the first refusal wins. A barcode is judged only by
// Barcode::storeProblem, with this row's id excluded, so the later name checks never apply to it.
std::optional<Notice> PriceEdits::cellProblem(qint64 id, Column column, const QString& text) const
{
    // Half a character (a paste from a broken source) never reaches a query.
    if (const auto refusal = Messages::invalidTextRefusal({text}))
        return Notice::stop(*refusal);
    // Price columns get the number check only, so an empty or blank price text is judged there as
    // well.
    if (isNumberColumn(column))
        return Notice::numberProblem(text);
    if (column == Name || column == Unit) {
        if (const auto problem = Messages::nameProblem(text))
            return Notice::stop(*problem);
    }
    if (column == Barcode) {
        if (const auto problem = ::Barcode::storeProblem(m_db, text, id))
            return Notice::stop(*problem);
        return std::nullopt;
    }
    if (column == Name) {
        // The name is trimmed before both tests, so " 铅笔" clashes with an existing "铅笔".
        const QString name = text.trimmed();
        if (name.isEmpty())
            return Notice::stop(tr("商品名称不能为空。"));
        // Sales lines find their product by name.
        if (m_db.exists(QStringLiteral("SELECT 1 FROM pinming WHERE pinming = ? AND id <> ?"), {name, id}))
            return Notice::stop(nameTakenText(name));
    }
    return std::nullopt;
}

ActionResult PriceEdits::save(const QList<CellEdit>& edits) const
{
    // The rights check comes before anything is read or written, so a refused batch leaves the
    // database as it was.
    if (!m_session.isAdministrator())
        return ActionResult::refused(noRightsText());
    // Indexed by Column. The non-null entries fall exactly on the columns columnName() names, so
    // tr(actions[...]) is only reached with a real text.
    static const char* const actions[ColumnCount] = {
        nullptr, nullptr, QT_TR_NOOP("修改商品名称"), QT_TR_NOOP("修改商品单位"), nullptr,
        QT_TR_NOOP("修改进货价"), nullptr, QT_TR_NOOP("修改销售价"), QT_TR_NOOP("修改批发价"),
        QT_TR_NOOP("修改商品条码"),
    };
    // In the order stored, so that a name freed by one rename and taken by the next moves
    // its picture out before the other moves in.
    QList<std::pair<QString, QString>> renames;
    // Any DbError thrown inside the block reaches the catch before tx.commit(), so the batch is
    // stored whole or not at all.
    try {
        WriteTransaction tx(m_db);
        QStringList changedCodes;
        QHash<qint64, QString> newCosts; // the movement note of a product whose purchase price was edited
        for (const CellEdit& e : edits) {
            const char* column = columnName(e.column);
            if (!column)
                continue;
            // Each cell is checked again inside the transaction: a name or barcode may have been
            // taken since it was typed. The first problem returns before tx.commit().
            if (const auto problem = cellProblem(e.id, e.column, e.text))
                return {false, *problem, {}};
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT bianma, pinming, %1 FROM pinming WHERE id = ?")
                                        .arg(QLatin1String(column)),
                                    {e.id});
            // A row deleted since the grid was loaded is skipped silently.
            if (!q.next())
                continue;
            const QString code = q.value(0).toString();
            const QString name = q.value(1).toString();
            const QVariant old = q.value(2);
            // Releases the read before the UPDATE on the same table.
            q.finish();
            QVariant value = e.text.trimmed();
            QString oldText = old.toString();
            if (isNumberColumn(e.column)) {
                // Unparsable text falls back to Decimal(). Values are compared as decimals, so an
                // old 2.50 and a typed "2.5" count as no change. A NULL old value is always
                // written.
                const Decimal d = Decimal::parse(e.text.trimmed()).value_or(Decimal());
                if (!old.isNull() && Decimal::fromVariant(old) == d)
                    continue;
                value = d.toString();
                oldText = Decimal::fromVariant(old).toString();
            } else if (oldText == value.toString()) {
                continue;
            } else if (e.column == Barcode && value.toString().isEmpty()) {
                value = QVariant(); // no barcode, rather than an empty one
            }
            m_db.exec(QStringLiteral("UPDATE pinming SET %1 = ? WHERE id = ?").arg(QLatin1String(column)),
                      {value, e.id})
                .finish();
            // One audit row per changed cell, with old and new text, e.g. "商品：铅笔（10010001）；1.2 →
            // 1.5".
            tx.audit(m_session, tr(actions[e.column]), QString(),
                       tr("商品：%1（%2）；%3 → %4").arg(name, code, oldText, value.toString()));
            changedCodes << code;
            if (e.column == PurchasePrice)
                newCosts.insert(e.id, tr("修改进货价 %1 → %2").arg(oldText, value.toString()));
            if (e.column == Name)
                renames.append({name, value.toString()});
        }
        // The stock value follows the purchase price: every product whose value that moves
        // keeps a movement of value alone, and so does one whose cost was edited while it
        // held stock.
        QList<qint64> revalued;
        // Runs before the UPDATE below, so it finds exactly the products with non-negative stock
        // whose jine that UPDATE will change.
        m_db.forEachRow(QStringLiteral("SELECT id FROM pinming WHERE shuliang >= 0 AND "
                                       "COALESCE(jine, 0) <> COALESCE(ROUND(jinhuojia * shuliang, 2), 0) ORDER BY id"),
                        {}, [&](const QSqlQuery& q) {
                            revalued << q.value(0).toLongLong();
                            return true;
                        });
        // A product whose cost was edited while its stock is not zero gets a movement even when
        // its value does not change. For example, stock 1 with cost 2.001 → 2.004 rounds to 2.00
        // both times.
        for (auto it = newCosts.cbegin(); it != newCosts.cend(); ++it) {
            if (!revalued.contains(it.key())
                && !Decimal::fromVariant(m_db.scalar(QStringLiteral("SELECT shuliang FROM pinming WHERE id = ?"),
                                                     {it.key()}))
                        .isZero())
                revalued << it.key();
        }
        // Applies to every product with non-negative stock, not only the edited ones. Products
        // with negative stock keep their jine.
        m_db.exec(QStringLiteral("UPDATE pinming SET jine = ROUND(jinhuojia * shuliang, 2) WHERE shuliang >= 0"))
            .finish();
        // Each movement has a zero quantity. Its note is the cost edit when there was one, else
        // the generic recomputation text.
        for (const qint64 id : std::as_const(revalued))
            StockJournal::record(m_db, {id, StockJournal::Kind::Adjust, {}, Decimal(), m_session.CurrentUser,
                                        newCosts.value(id, tr("库存金额按进货价重算"))});
        // The purchase price sets the stock value.
        if (!changedCodes.isEmpty())
            tx.changed(ShopChange::Products | ShopChange::Stock, changedCodes);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    // The picture renames happen only after the commit, so a failed rename never undoes the stored
    // names.
    if (m_imageDir.isEmpty())
        return ActionResult::ok();
    QStringList stuck;
    for (const auto& [from, to] : renames) {
        if (!ProductImages::follow(m_imageDir, from, to))
            stuck << tr("“%1”→“%2”").arg(Messages::shortened(from), Messages::shortened(to));
    }
    if (stuck.isEmpty())
        return ActionResult::ok();
    // done is true: the edits are stored, and the notice only lists the pictures that stayed under
    // their old names.
    return {true,
            {tr("商品名称已经修改，但这些商品的图像没有跟着改名：\n%1\n请在“图像管理”里重新录入。").arg(stuck.join(u'\n')),
             tr("警告"), Prompter::Icon::Exclamation},
            {}};
}
