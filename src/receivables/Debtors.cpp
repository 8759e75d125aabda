/*
 * Rebuilds the per-customer debt table qiankuan from the money rows in xianjin, then reads it back
 * for the debtor grid, its export and its print. rebuild wraps rebuildIn in a write transaction
 * and reports a Customers change before committing. The readers only query qiankuan and never
 * touch xianjin. The grid and the export list only customers whose debt is above 0. The print also
 * lists credits, debts below 0.
 */
#include "receivables/Debtors.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"

Debtors::Debtors(const Database& db, const Session& session) : m_db(db), m_session(session) {}

void Debtors::rebuild() const
{
    // The lock, the delete and the insert all run inside this transaction, so they commit or fail
    // together.
    WriteTransaction tx(m_db);
    // SQLite's BEGIN IMMEDIATE already keeps other writers out; a server database needs
    // the table itself held, or a second rebuild would delete before our insert shows.
    rebuildIn(m_db);
    tx.changed(ShopChange::Customers);
    tx.commit();
}

void Debtors::rebuildIn(const Database& db)
{
    if (!db.isSqlite())
        db.exec(QStringLiteral("LOCK TABLE qiankuan IN EXCLUSIVE MODE")).finish();
    // Emptying first means a customer with no xianjin rows left drops out, instead of keeping a
    // stale line.
    db.exec(QStringLiteral("DELETE FROM qiankuan")).finish();
    // COALESCE counts a missing amount as 0. The debt is taken from the unrounded sums before
    // rounding to 3 places. Example: yingshou rows 100 and 50 with yishou 120 give 150, 120 and
    // 30. GROUP BY gathers every row with a NULL kehu into one line.
    db.exec(QStringLiteral("INSERT INTO qiankuan(\"客户\", \"应收款\", \"已收款\", \"欠款\") "
                           "SELECT kehu, ROUND(SUM(COALESCE(yingshou, 0)), 3), ROUND(SUM(COALESCE(yishou, 0)), 3), "
                           "ROUND(SUM(COALESCE(yingshou, 0)) - SUM(COALESCE(yishou, 0)), 3) FROM xianjin GROUP BY kehu"))
        .finish();
}

ListQuery Debtors::owingNames()
{
    // Same filter and order as the grid in load, so the selector offers exactly the listed
    // debtors.
    return {QStringLiteral("SELECT \"客户\" FROM qiankuan WHERE \"欠款\" > 0 ORDER BY \"欠款\" DESC"), {}};
}

QString Debtors::grandTotalCaption(const Decimal& total)
{
    return tr("欠款合计：") + formatMoney(total) + tr("元");
}

Debtors::Listing Debtors::load() const
{
    Listing out;
    // Sums every row, credits included, so it can be lower than the grid's visible total.
    out.grandTotal = Decimal::fromVariant(m_db.scalar(QStringLiteral("SELECT SUM(\"欠款\") FROM qiankuan"))).rounded(3);
    out.grid = {QStringLiteral("SELECT \"客户\", \"应收款\", \"已收款\", \"欠款\" FROM qiankuan "
                               "WHERE \"欠款\" > 0 ORDER BY \"欠款\" DESC"),
                {}};
    return out;
}

ExportTable Debtors::exportTable() const
{
    ExportTable table;
    table.setHeadingFrom(m_session);
    table.setColumnHeadings(tr("客户,应收款,已收款,欠款"));
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"客户\", \"应收款\", \"已收款\", \"欠款\" FROM qiankuan "
                                           "WHERE \"欠款\" > 0 ORDER BY \"欠款\" DESC"));
    while (q.next())
        table.addRow({ExportCell::text(q.value(0).toString()), ExportCell::money(Decimal::fromVariant(q.value(1))),
                      ExportCell::money(Decimal::fromVariant(q.value(2))),
                      ExportCell::money(Decimal::fromVariant(q.value(3)))});
    // Totals every row, not only the exported positive ones. Unlike load, it is not rounded here;
    // formatMoney shapes it in the caption.
    const Decimal total = Decimal::fromVariant(m_db.scalar(QStringLiteral("SELECT SUM(\"欠款\") FROM qiankuan")));
    table.totalLine = {ExportCell::text(grandTotalCaption(total))};
    return table;
}

ListSheet Debtors::printSheet() const
{
    ListSheet sheet;
    sheet.company = m_session.PrintUnitName;
    sheet.title = tr("客 户 欠 款 清 单");
    sheet.noteLeft = tr("打印日期：") + m_session.TodayText;
    sheet.columns = {{tr("客户名称"), 4300}, {tr("应收款"), 2000, true}, {tr("已收款"), 2000, true},
                     {tr("欠款"), 2000, true}};
    // "<> 0" keeps credits, and the total sums the printed rows. Example: A owes 30 and B holds a
    // credit of -5, so the line reads 25.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"客户\", \"应收款\", \"已收款\", \"欠款\" FROM qiankuan "
                                           "WHERE \"欠款\" <> 0 ORDER BY \"欠款\" DESC"));
    Decimal total;
    while (q.next()) {
        const Decimal debt = Decimal::fromVariant(q.value(3));
        sheet.rows << QStringList{q.value(0).toString(), formatMoney(Decimal::fromVariant(q.value(1))),
                                  formatMoney(Decimal::fromVariant(q.value(2))), formatMoney(debt)};
        total += debt;
    }
    sheet.totalLine = tr("欠款合计：") + formatMoney(total) + tr(" 元");
    return sheet;
}
