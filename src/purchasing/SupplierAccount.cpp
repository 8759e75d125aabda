/*
 * Keeps the shop's debt to its suppliers as fukuan rows that are only ever added. problem() checks
 * a row and addRow writes it in the caller's transaction. owe() sums a document's amounts per
 * supplier in first-seen order, and addDocumentRows writes one row per supplier, with spread()
 * dividing a single payment's ways among them. reverseDocument cancels a document by adding
 * negated per-supplier sums, and debtOf adds up every row of a supplier. The stock-in payment
 * default is one shop_meta value, and any value other than kOnCredit reads as cash.
 */
#include "purchasing/SupplierAccount.h"

#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/EditRights.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace {

const QString kDefaultKey = QStringLiteral("jinhuo_fukuan");
const QString kOnCredit = QStringLiteral("shezhang");
const QString kPaidInCash = QStringLiteral("xianjin");

} // namespace

Decimal SupplierAccount::debtOf(const Database& db, const QString& supplier)
{
    // Summed here, not by SQL: SQLite would add the amounts as binary floating point.
    Decimal debt;
    // Only the supplier is trimmed here; addRow trims before writing, so the stored names match.
    db.forEachRow(QStringLiteral("SELECT yingfu, yifu FROM fukuan WHERE gonghuo = ?"), {supplier.trimmed()},
                  [&](const QSqlQuery& q) {
                      debt += Decimal::fromVariant(q.value(0)) - Decimal::fromVariant(q.value(1));
                      return true;
                  });
    return debt;
}

std::optional<QString> SupplierAccount::problem(const SupplierMoneyRow& row)
{
    if (row.supplier.trimmed().isEmpty())
        return tr("没有供货商，付款记录不能保存。");
    // For example, an amount of 12.345 differs from its rounding 12.35 and is refused.
    if (row.owed != row.owed.rounded(2) || row.paid != row.paid.rounded(2))
        return tr("金额只能到分。");
    // The ways must add up to the paid amount.
    return row.ways.problem(row.paid);
}

void SupplierAccount::addRow(const Database& db, const SupplierMoneyRow& row)
{
    if (const auto text = problem(row))
        throw BadRow(*text);
    // Date and time come from the same moment, so a row written just before midnight gets a
    // matching date and time.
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

void SupplierAccount::owe(Owed& owed, const QString& supplier, const Decimal& amount)
{
    // Repeated supplier names add to the first entry, so each supplier appears once.
    const auto to = std::find_if(owed.begin(), owed.end(), [&](const auto& o) { return o.first == supplier; });
    if (to == owed.end())
        owed.append({supplier, amount});
    else
        to->second += amount;
}

std::optional<QString> SupplierAccount::addDocumentRows(const Database& db, const QString& number,
                                                        const QString& summary, const Owed& owed,
                                                        const QList<Decimal>& paid, const Payment& ways,
                                                        const QString& handler, const QString& date)
{
    // paid and the parts must have one entry per owed supplier. spread returns one Payment per
    // share.
    const QList<Payment> parts = spread(ways, paid);
    for (qsizetype i = 0; i < owed.size(); ++i) {
        const SupplierMoneyRow row{number, owed[i].first, summary, owed[i].second, paid[i], parts[i], handler,
                                   date, {}, {}};
        // Checked before addRow so a bad row comes back as text rather than a BadRow throw. Rows
        // already written for earlier suppliers stay in the caller's transaction.
        if (auto text = problem(row))
            return text;
        addRow(db, row);
    }
    return std::nullopt;
}

QString SupplierAccount::documentDate(const QStringList& lineDates)
{
    // A delivery entered a few days late is owed, and ages, from the day on its document.
    for (const QString& d : lineDates) {
        // Blank and malformed dates are skipped. With none valid the result is empty, and addRow
        // dates the rows today.
        const QDate day = QDate::fromString(d.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return {};
}

void SupplierAccount::reverseDocument(const Database& db, const QString& number, const QString& summary,
                               const QString& handler, const QString& note)
{
    struct Sums
    {
        QString supplier;
        Decimal owed;
        Decimal paid;
        Payment ways;
    };
    QList<Sums> sums;
    db.forEachRow(QStringLiteral("SELECT gonghuo, yingfu, yifu, xianjin, weixin, zhifubao, yinhangka FROM fukuan "
                                 "WHERE bianhao = ? ORDER BY id"),
                  {number}, [&](const QSqlQuery& q) {
                      const QString supplier = q.value(0).toString();
                      auto it = std::find_if(sums.begin(), sums.end(),
                                             [&](const Sums& s) { return s.supplier == supplier; });
                      if (it == sums.end())
                          it = sums.insert(sums.end(), Sums{supplier, {}, {}, {}});
                      it->owed += Decimal::fromVariant(q.value(1));
                      it->paid += Decimal::fromVariant(q.value(2));
                      // Way w is read from column 3 + w, so the order of Payment::Way must follow
                      // xianjin, weixin, zhifubao, yinhangka in the SELECT.
                      for (int w = 0; w < Payment::WayCount; ++w)
                          it->ways.setPart(Payment::Way(w), it->ways.part(Payment::Way(w))
                                                                + Decimal::fromVariant(q.value(3 + w)));
                      return true;
                  });
    for (const Sums& s : sums) {
        // A supplier whose rows already cancel out is skipped. For example, +100 followed by a
        // -100 reversal sums to zero, so a second reversal writes nothing for it.
        if (s.owed.isZero() && s.paid.isZero())
            continue;
        // Empty date and time mean the reversal is dated now, not on the document's day.
        addRow(db, {number, s.supplier, summary, -s.owed, -s.paid, s.ways.negated(), handler, {}, {}, note});
    }
}

QList<Payment> SupplierAccount::spread(Payment ways, const QList<Decimal>& shares)
{
    // A refund's parts are below zero: handed out as the payment they take back.
    const bool back = ways.total().isNegative();
    // For example, a refund of -30 in cash becomes 30 in cash, and a share of -30 becomes 30 to
    // take. The part is negated back on output.
    if (back)
        ways = ways.negated();
    QList<Payment> out;
    for (const Decimal& share : shares) {
        Payment part;
        Decimal left = back ? -share : share;
        // Ways are used up in their order. With cash 80 and WeChat 70 over shares 100 and 50, the
        // first share gets cash 80 and WeChat 20, and the second gets WeChat 50.
        for (int w = 0; w < Payment::WayCount && !left.isZero(); ++w) {
            const Decimal taken = std::min(left, ways.part(Payment::Way(w)));
            part.setPart(Payment::Way(w), taken);
            ways.setPart(Payment::Way(w), ways.part(Payment::Way(w)) - taken);
            left -= taken;
        }
        out << (back ? part.negated() : part);
    }
    return out;
}

QStringList SupplierAccount::stockInDefaultTexts()
{
    // setStockInDefault reads these texts by the enum's position, so their order must match it.
    return {tr("全部现金付清"), tr("全部赊账")};
}

SupplierAccount::StockInDefault SupplierAccount::stockInDefault(const Database& db)
{
    return db.scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"), {kDefaultKey}).toString() == kOnCredit
               ? StockInDefault::OnCredit
               : StockInDefault::PaidInCash;
}

ActionResult SupplierAccount::setStockInDefault(const Database& db, const Session& session, StockInDefault choice)
{
    if (!session.isAdministrator())
        return ActionResult::refused(noRightsText());
    const QString value = choice == StockInDefault::OnCredit ? kOnCredit : kPaidInCash;
    try {
        WriteTransaction tx(db);
        // Delete then insert keeps a single row for the key, whether or not a value was stored
        // before.
        db.exec(QStringLiteral("DELETE FROM shop_meta WHERE k = ?"), {kDefaultKey}).finish();
        db.exec(QStringLiteral("INSERT INTO shop_meta(k, v) VALUES (?, ?)"), {kDefaultKey, value}).finish();
        tx.audit(session, tr("进货默认付款方式"), {}, stockInDefaultTexts().at(int(choice)));
        tx.changed(ShopChange::Settings);
        tx.commit();
    } catch (const DbError& e) {
        return ActionResult::failed(e.text());
    }
    return ActionResult::ok();
}
