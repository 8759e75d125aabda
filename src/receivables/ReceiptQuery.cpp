/*
 * Queries the money rows in xianjin by payee for type 51 (a day), 52 (a month) or 53 (a year).
 * selection() builds one condition that run, the export and the print all share, so each sees the
 * same rows in shijian, id order. run reads the count and exact sums in one aggregate query and
 * returns the grid as a query still to be executed. The export and the print walk the rows through
 * eachRow, which adds up receivable and received in Decimal as it goes.
 */
#include "receivables/ReceiptQuery.h"

#include "common/PaymentWays.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "reports/QueryParts.h"

namespace {

using QueryParts::Period;

// Only 52 and 53 pick month and year; 51 and any other number filter by day.
Period periodOf(int type)
{
    return type == 52 ? Period::Month : type == 53 ? Period::Year : Period::Day;
}

// The period match on shijian and the payee match on shoukuanren are joined with AND, and their
// parameters travel in the Condition.
Condition selection(int type, const QString& payee, const QString& period)
{
    Condition c = QueryParts::period(QStringLiteral("shijian"), periodOf(type), period);
    c &= QueryParts::equals(QStringLiteral("shoukuanren"), payee);
    return c;
}

QString money(const Decimal& d)
{
    return formatMoney(d) + ReceiptQuery::tr(" 元");
}

// The column order is load-bearing: paidBy reads indexes 4 and 9–11, and the export and print
// lambdas read 0–8.
const char* const kRows = "SELECT bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shijian, shoukuanren, y1, "
                          "weixin, zhifubao, yinhangka FROM xianjin WHERE %1 ORDER BY shijian, id";

// Works row by row, giving the same value the grid's 付款方式 column computes in SQL. It is built from
// yishou and the three way columns weixin, zhifubao and yinhangka.
QString paidBy(const QSqlQuery& q)
{
    return Payment::stored(Decimal::fromVariant(q.value(4)), Decimal::fromVariant(q.value(9)),
                           Decimal::fromVariant(q.value(10)), Decimal::fromVariant(q.value(11)))
        .listed();
}

} // namespace

ReceiptQuery::ReceiptQuery(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QString ReceiptQuery::title(int type)
{
    // Any type other than 51 or 52 gets the year title.
    return type == 51 ? tr("收款人按日查询") : type == 52 ? tr("收款人按月份查询") : tr("收款人按年份查询");
}

QString ReceiptQuery::payeeLabel(int type)
{
    return type == 51 ? tr("选择收款人名：") : tr("选择收款人姓名：");
}

QString ReceiptQuery::periodLabel(int type)
{
    return type == 51 ? tr("选择日期：") : tr("选择月份期：");
}

ListQuery ReceiptQuery::payeeList()
{
    return QueryParts::distinctAscending(QStringLiteral("xianjin"), QStringLiteral("shoukuanren"));
}

ListQuery ReceiptQuery::periodList(int type)
{
    // Days come from the money movements, months and years from the sales lines.
    if (type == 51)
        return QueryParts::distinctDescending(QStringLiteral("xianjin"), QStringLiteral("shijian"));
    // Passing the period lets month and year types list distinct months or years rather than raw
    // days.
    return QueryParts::distinctDescending(QStringLiteral("songhuodan"), QStringLiteral("shijian"), periodOf(type));
}

ReceiptQuery::Outcome ReceiptQuery::run(int type, const QString& payee, const QString& period) const
{
    using QueryParts::exactSum;
    const Condition where = selection(type, payee, period);
    Outcome out;
    // COUNT(*) tells whether any row matched, since the sums alone would be NULL for no rows. With
    // no rows, found stays false and the totals stay 0.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*), %1, %2, %3 FROM xianjin WHERE %4")
                                .arg(exactSum(QStringLiteral("yingshou")), exactSum(QStringLiteral("yishou")),
                                     exactSum(QStringLiteral("y1")), where.sql),
                            where.params);
    if (q.next() && q.value(0).toLongLong() > 0) {
        out.found = true;
        out.totals.receivable = QueryParts::thousandths(q.value(1));
        out.totals.received = QueryParts::thousandths(q.value(2));
        // The discount is totalled only here; eachRow does not sum y1.
        out.totals.discount = QueryParts::thousandths(q.value(3));
    }
    // The Chinese aliases become the grid's headings. The same condition text and parameters are
    // reused, so the grid shows the rows the sums counted.
    out.grid = {QStringLiteral("SELECT bianhao AS 送货单编号, kehu AS 客户, zhaiyao AS 摘要, yingshou AS 应收款, "
                               "yishou AS 已收款, qiankuan AS 欠款, shijian AS 时间, shoukuanren AS 收款人, y1 AS 优惠, "
                               "%2 AS 付款方式 FROM xianjin WHERE %1 ORDER BY shijian, id")
                    .arg(where.sql, Payment::listedSql()),
                where.params};
    return out;
}

ReceiptQuery::Totals ReceiptQuery::eachRow(int type, const QString& payee, const QString& period,
                                          const std::function<void(const QSqlQuery&)>& row) const
{
    const Condition where = selection(type, payee, period);
    // The condition's SQL fills %1, while its values are bound as parameters rather than spliced
    // into the text.
    QSqlQuery q = m_db.exec(QString::fromLatin1(kRows).arg(where.sql), where.params);
    Totals t;
    while (q.next()) {
        t.receivable += Decimal::fromVariant(q.value(3));
        t.received += Decimal::fromVariant(q.value(4));
        // Each row's amounts are added before the callback sees it.
        row(q);
    }
    return t;
}

ExportTable ReceiptQuery::exportTable(int type, const QString& payee, const QString& period) const
{
    ExportTable table;
    table.setHeadingFrom(m_session);
    table.setColumnHeadings(tr("送货单编号,客户,摘要,应收款,已收款,欠款,时间,收款人,优惠,付款方式"));
    const Totals t = eachRow(type, payee, period, [&](const QSqlQuery& q) {
        table.addRow({ExportCell::text(q.value(0).toString()), ExportCell::text(q.value(1).toString()),
                      ExportCell::text(q.value(2).toString()), ExportCell::money(Decimal::fromVariant(q.value(3))),
                      ExportCell::money(Decimal::fromVariant(q.value(4))),
                      ExportCell::money(Decimal::fromVariant(q.value(5))), ExportCell::text(q.value(6).toString()),
                      ExportCell::text(q.value(7).toString()), ExportCell::money(Decimal::fromVariant(q.value(8))),
                      ExportCell::text(paidBy(q))});
    });
    // The export states only the receivable and received totals; the debt total appears only on
    // the print.
    table.setTotalTexts({tr("应收款合计：") + money(t.receivable), tr("已收款合计：") + money(t.received)});
    return table;
}

ListSheet ReceiptQuery::printSheet(int type, const QString& payee, const QString& period) const
{
    ListSheet sheet;
    sheet.company = m_session.PrintUnitName;
    sheet.title = tr("收款人查询表");
    sheet.noteLeft = tr("收款人：") + payee;
    sheet.noteRight = tr("时  间：") + period;
    sheet.columns = {{tr("编号"), 1000}, {tr("客户名称"), 2600}, {tr("应收款"), 1400, true}, {tr("已收款"), 1400, true},
                     {tr("欠款"), 1400, true}, {tr("时间"), 1300}, {tr("收款人"), 1400}};
    // The print leaves out zhaiyao (2) and y1 (8), matching its seven columns.
    const Totals t = eachRow(type, payee, period, [&](const QSqlQuery& q) {
        sheet.rows << QStringList{q.value(0).toString(), q.value(1).toString(),
                                  formatMoney(Decimal::fromVariant(q.value(3))),
                                  formatMoney(Decimal::fromVariant(q.value(4))),
                                  formatMoney(Decimal::fromVariant(q.value(5))), q.value(6).toString(),
                                  q.value(7).toString()};
    });
    // The debt is receivable minus received. Example: 500 and 320 print as 180.
    sheet.totalLine = tr("应收款：%1  已收款：%2  欠款：%3").arg(money(t.receivable), money(t.received), money(t.debt()));
    return sheet;
}
