/*
 * Writes the stock movement rows of kucunmingxi. Every balance is the previous row's jiecun plus
 * the change. record() handles a single movement. Pending queues movements, reads their previous
 * balances in at most one extra statement, and inserts them in chunked multi-row statements once
 * the document number is known. recordOpenings() seeds one row per product that holds stock or
 * value but has no movement yet. detachDeleted() unlinks rows before their products go.
 */
#include "datastore/StockJournal.h"

#include "datastore/Database.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace StockJournal {

QString kindText(Kind kind)
{
    // The returned text is what is stored in leixing, so changing a text splits old and new rows
    // of the same kind; a value outside the enum gives an empty string.
    switch (kind) {
    case Kind::Purchase: return QStringLiteral("进货");
    case Kind::SupplierReturn: return QStringLiteral("退货给供货商");
    case Kind::Sale: return QStringLiteral("销售");
    case Kind::SalesReturn: return QStringLiteral("销售退货");
    case Kind::Void: return QStringLiteral("作废");
    case Kind::WriteOff: return QStringLiteral("报废/赠送");
    case Kind::CountAdjust: return QStringLiteral("盘点调整");
    case Kind::Adjust: return QStringLiteral("库存调整");
    case Kind::Import: return QStringLiteral("导入");
    case Kind::Opening: return QStringLiteral("期初");
    }
    return {};
}

Decimal lastBalance(const Database& db, qint64 productId)
{
    // Rows are only appended, so the highest id is the latest movement of the product.
    return Decimal::fromVariant(
        db.scalar(QStringLiteral("SELECT jiecun FROM kucunmingxi WHERE spid = ? ORDER BY id DESC LIMIT 1"), {productId}));
}

void record(const Database& db, const Movement& m)
{
    // A one-entry Pending, so the single case shares the balance and insert code of a batch.
    Pending one;
    one.add(db, m);
    one.write(db, m.number);
}

void Pending::add(const Database& db, const Movement& m)
{
    // The product and its previous balance in one statement: a till on a server pays one
    // round trip for them.
    QSqlQuery p = db.exec(QStringLiteral("SELECT bianma, pinming, danwei, jinhuojia, jine, (SELECT jiecun FROM kucunmingxi "
                                         "WHERE spid = pinming.id ORDER BY id DESC LIMIT 1) FROM pinming WHERE id = ?"),
                          {m.productId});
    // The throw comes before anything is appended, so the pending entries stay as they were.
    if (!p.next())
        throw DbError(QStringLiteral("pinming id %1 not found").arg(m.productId));
    add(m, {p.value(0).toString(), p.value(1).toString(), p.value(2).toString(), Decimal::fromVariant(p.value(3)),
            Decimal::fromVariant(p.value(4))});
    // The balance read with the product is stored on the entry just appended, so write() does not
    // read it again.
    m_entries.last().before = Decimal::fromVariant(p.value(5));
    p.finish();
}

void Pending::add(const Movement& m, const ProductNow& now)
{
    // Each entry is stamped when it is queued, not when write() runs.
    m_entries.append({m, now, std::nullopt, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
}

void Pending::write(const Database& db, const QString& number)
{
    // The previous balances not read yet, in one statement.
    QHash<qint64, Decimal> balances;
    QStringList unread;
    for (const Entry& e : std::as_const(m_entries)) {
        // Only the first entry of a product decides where its starting balance comes from; later
        // entries of it carry on the running balance below.
        if (balances.contains(e.movement.productId) || unread.contains(QString::number(e.movement.productId)))
            continue;
        if (e.before)
            balances.insert(e.movement.productId, *e.before);
        else
            unread << QString::number(e.movement.productId);
    }
    if (!unread.isEmpty()) {
        // The ids are integers joined into the IN list, so no quoting is needed. A product missing
        // from pinming gets no entry here and starts from a default Decimal below.
        QSqlQuery q = db.exec(QStringLiteral("SELECT id, (SELECT jiecun FROM kucunmingxi WHERE spid = pinming.id "
                                             "ORDER BY id DESC LIMIT 1) FROM pinming WHERE id IN (%1)")
                                  .arg(unread.join(u',')));
        while (q.next())
            balances.insert(q.value(0).toLongLong(), Decimal::fromVariant(q.value(1)));
    }
    // Well under SQLite's limit of bound values per statement.
    constexpr qsizetype kRowsPerStatement = 500;
    // Each row binds 14 values, so a chunk binds at most 7000. For example, 1201 entries are
    // inserted as 500, 500 and 201 rows.
    for (qsizetype from = 0; from < m_entries.size(); from += kRowsPerStatement) {
        QStringList tuples;
        QVariantList values;
        for (qsizetype i = from; i < std::min(m_entries.size(), from + kRowsPerStatement); ++i) {
            const Movement& m = m_entries[i].movement;
            const ProductNow& now = m_entries[i].now;
            // A reference into the hash carries the balance from one entry of a product to the
            // next, across chunks too: starting from 10, changes of -3 and +5 give balances of 7
            // and 12.
            Decimal& balance = balances[m.productId];
            balance += m.change;
            // The sign splits the change into ruku or chuku: -3 gives in 0 and out 3; a zero
            // change gives 0 and 0.
            const Decimal in = m.change.isNegative() ? Decimal() : m.change;
            const Decimal out = m.change.isNegative() ? -m.change : Decimal();
            tuples << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            values << m.productId << now.code << now.name << now.unit << kindText(m.kind) << number << m_entries[i].at
                   << in.toString() << out.toString() << balance.toString() << now.cost.toString()
                   << now.value.toString() << m.operatorName << m.note;
        }
        db.exec(QStringLiteral("INSERT INTO kucunmingxi(spid, bianma, pinming, danwei, leixing, bianhao, shijian, ruku, "
                               "chuku, jiecun, chengben, jine, caozuoyuan, beizhu) VALUES ")
                    + tuples.join(QStringLiteral(", ")),
                values)
            .finish();
    }
    // The entries are cleared only after every insert has returned; a DbError thrown by an insert
    // leaves them queued.
    m_entries.clear();
}

void recordOpenings(const Database& db)
{
    // Negative stock goes into chuku as a positive amount while jiecun keeps the sign: shuliang -4
    // gives ruku 0, chuku 4, jiecun -4. NOT EXISTS means a second run adds nothing for products
    // already seeded.
    db.exec(QStringLiteral("INSERT INTO kucunmingxi(spid, bianma, pinming, danwei, leixing, bianhao, shijian, ruku, "
                           "chuku, jiecun, chengben, jine, caozuoyuan, beizhu) "
                           "SELECT id, bianma, pinming, danwei, ?, '', ?, "
                           "CASE WHEN COALESCE(shuliang, 0) > 0 THEN shuliang ELSE 0 END, "
                           "CASE WHEN COALESCE(shuliang, 0) < 0 THEN -shuliang ELSE 0 END, "
                           "COALESCE(shuliang, 0), COALESCE(jinhuojia, 0), COALESCE(jine, 0), '', '' "
                           "FROM pinming p WHERE (COALESCE(shuliang, 0) <> 0 OR COALESCE(jine, 0) <> 0) "
                           "AND NOT EXISTS (SELECT 1 FROM kucunmingxi m WHERE m.spid = p.id) ORDER BY id"),
            {kindText(Kind::Opening), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))})
        .finish();
}

qint64 productIdByName(const Database& db, const QString& name)
{
    // Among duplicate names, the lowest id wins; no row gives a null scalar, which toLongLong
    // turns into 0.
    return db.scalar(QStringLiteral("SELECT id FROM pinming WHERE pinming = ? ORDER BY id LIMIT 1"), {name})
        .toLongLong();
}

qint64 productIdByCode(const Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT id FROM pinming WHERE bianma = ? ORDER BY id LIMIT 1"), {code})
        .toLongLong();
}

void detachDeleted(const Database& db, const QString& where, const QVariantList& params)
{
    // `where` is pasted in as SQL text and `params` bind its placeholders. The subquery reads
    // pinming, so this must run while the products to delete are still there.
    db.exec(QStringLiteral("UPDATE kucunmingxi SET spid = NULL WHERE spid IN (SELECT id FROM pinming WHERE %1)")
                .arg(where),
            params)
        .finish();
}

} // namespace StockJournal
