#include "purchasing/Payables.h"

#include "datastore/Database.h"

#include <QDateTime>
#include <QSqlQuery>

Decimal Payables::debtOf(const Database& db, const QString& supplier)
{
    // Summed here, not by SQL: SQLite would add the amounts as binary floating point.
    Decimal debt;
    db.forEachRow(QStringLiteral("SELECT yingfu, yifu FROM fukuan WHERE gonghuo = ?"), {supplier.trimmed()},
                  [&](const QSqlQuery& q) {
                      debt += Decimal::fromVariant(q.value(0)) - Decimal::fromVariant(q.value(1));
                      return true;
                  });
    return debt;
}

std::optional<QString> Payables::problem(const SupplierMoneyRow& row)
{
    if (row.supplier.trimmed().isEmpty())
        return tr("没有供货商，付款记录不能保存。");
    if (row.owed != row.owed.rounded(2) || row.paid != row.paid.rounded(2))
        return tr("金额只能到分。");
    return row.ways.problem(row.paid);
}

void Payables::addRow(const Database& db, const SupplierMoneyRow& row)
{
    if (const auto text = problem(row))
        throw BadRow(*text);
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = row.date.isEmpty() ? now.toString(QStringLiteral("yyyy-MM-dd")) : row.date;
    const QString time = row.time.isEmpty() ? now.toString(QStringLiteral("hh:mm:ss")) : row.time;
    db.exec(QStringLiteral("INSERT INTO fukuan(bianhao, gonghuo, zhaiyao, yingfu, yifu, xianjin, weixin, zhifubao, "
                           "yinhangka, jingshouren, riqi, shijian, beizhu) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.number, row.supplier.trimmed(), row.summary, row.owed.toString(), row.paid.toString(),
             row.ways.cash.toString(), row.ways.wechat.toString(), row.ways.alipay.toString(),
             row.ways.card.toString(), row.handler, date, time, row.note})
        .finish();
}
