#include "datastore/StockJournal.h"

#include "datastore/Database.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace StockJournal {

QString kindText(Kind kind)
{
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
    return Decimal::fromVariant(
        db.scalar(QStringLiteral("SELECT jiecun FROM kucunmingxi WHERE spid = ? ORDER BY id DESC LIMIT 1"), {productId}));
}

void record(const Database& db, const Movement& m)
{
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
    if (!p.next())
        throw DbError(QStringLiteral("pinming id %1 not found").arg(m.productId));
    const auto earlier = m_balances.constFind(m.productId);
    const Decimal balance = (earlier != m_balances.cend() ? *earlier : Decimal::fromVariant(p.value(5))) + m.change;
    m_balances.insert(m.productId, balance);
    const Decimal in = m.change.isNegative() ? Decimal() : m.change;
    const Decimal out = m.change.isNegative() ? -m.change : Decimal();
    m_rows.append({m.productId, p.value(0).toString(), p.value(1).toString(), p.value(2).toString(), kindText(m.kind),
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), in.toString(),
                   out.toString(), balance.toString(), Decimal::fromVariant(p.value(3)).toString(),
                   Decimal::fromVariant(p.value(4)).toString(), m.operatorName, m.note});
    p.finish();
}

void Pending::write(const Database& db, const QString& number)
{
    // Well under SQLite's limit of bound values per statement.
    constexpr qsizetype kRowsPerStatement = 500;
    for (qsizetype from = 0; from < m_rows.size(); from += kRowsPerStatement) {
        QStringList tuples;
        QVariantList values;
        for (qsizetype i = from; i < std::min(m_rows.size(), from + kRowsPerStatement); ++i) {
            tuples << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            const QVariantList& row = m_rows[i];
            values << row.mid(0, 5) << number << row.mid(5);
        }
        db.exec(QStringLiteral("INSERT INTO kucunmingxi(spid, bianma, pinming, danwei, leixing, bianhao, shijian, ruku, "
                               "chuku, jiecun, chengben, jine, caozuoyuan, beizhu) VALUES ")
                    + tuples.join(QStringLiteral(", ")),
                values)
            .finish();
    }
    m_rows.clear();
    m_balances.clear();
}

void recordOpenings(const Database& db)
{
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
    db.exec(QStringLiteral("UPDATE kucunmingxi SET spid = NULL WHERE spid IN (SELECT id FROM pinming WHERE %1)")
                .arg(where),
            params)
        .finish();
}

} // namespace StockJournal
