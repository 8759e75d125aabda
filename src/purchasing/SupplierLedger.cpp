/*
 * Builds one supplier's running account from its fukuan rows and lays it out for printing or
 * export. ledger() checks rights and the date bounds, then reads every row of the supplier in day,
 * time and id order, keeping a running balance of yingfu minus yifu. Rows before `from` only feed
 * the opening balance, the first row after `to` ends the read, and the rest become entries whose
 * amounts add up into the totals. printSheet() and exportTable() take a finished Ledger and write
 * it as rows, with the brought-forward row first when there is one.
 */
#include "purchasing/SupplierLedger.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/EditRights.h"

#include <QDate>
#include <QSqlQuery>

namespace {

// True only for a real calendar day written as yyyy-MM-dd, so "2026-02-30" fails because QDate
// rejects it.
bool isDay(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString money(const Decimal& d)
{
    return formatMoney(d);
}

// A column left blank where the row has nothing of its kind, as a ledger is read.
QString moneyOrBlank(const Decimal& d)
{
    return d.isZero() ? QString() : formatMoney(d);
}

} // namespace

SupplierLedger::SupplierLedger(const Database& db, const Session& session) : m_db(db), m_session(session) {}

ListQuery SupplierLedger::suppliers()
{
    return {QStringLiteral("SELECT DISTINCT gonghuo FROM fukuan WHERE gonghuo IS NOT NULL AND gonghuo <> '' "
                           "ORDER BY gonghuo"),
            {}};
}

SupplierLedger::Ledger SupplierLedger::ledger(const QString& supplier, const QString& from, const QString& to) const
{
    Ledger out;
    // The trimmed values are kept in the result, so the sheet and table show the same supplier and
    // bounds that the query used.
    out.supplier = supplier.trimmed();
    out.from = from.trimmed();
    out.to = to.trimmed();
    if (!m_session.isAdministrator()) {
        out.refusal = Notice::stop(noRightsText());
        return out;
    }
    if (out.supplier.isEmpty()) {
        out.refusal = Notice::stop(tr("请选择供货商。"));
        return out;
    }
    // Either bound may be empty to leave that end open, but a given bound must be a real day.
    for (const QString& day : {out.from, out.to}) {
        if (!day.isEmpty() && !isDay(day)) {
            out.refusal = Notice::stop(tr("请输入日期，格式为 年-月-日，例如 2026-12-13。"));
            return out;
        }
    }
    // Both bounds are yyyy-MM-dd, so comparing them as strings orders them as dates: "2026-01-09"
    // sorts before "2026-01-10".
    if (!out.from.isEmpty() && !out.to.isEmpty() && out.from > out.to) {
        out.refusal = Notice::stop(tr("开始日期不能晚于结束日期。"));
        return out;
    }
    // A supplier's rows are few enough to read whole: the balance runs from the first one.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT riqi, bianhao, zhaiyao, yingfu, yifu, jingshouren, beizhu FROM fukuan "
                                           "WHERE gonghuo = ? ORDER BY riqi, shijian, id"),
                            {out.supplier});
    Decimal balance;
    while (q.next()) {
        const QString day = q.value(0).toString().trimmed();
        // The rows come sorted by riqi, so once one day is past `to` every later row is too, and
        // the loop stops rather than skipping.
        if (!out.to.isEmpty() && day > out.to)
            break;
        const Decimal owed = Decimal::fromVariant(q.value(3));
        const Decimal paid = Decimal::fromVariant(q.value(4));
        // The balance moves before the range check, so rows before `from` still count toward the
        // opening and closing balances.
        balance += owed - paid;
        // For example, with from = 2026-01-10, a row on 01-02 owing 500 and one on 01-05 paying
        // 200 leave an opening of 300, and a payment of 100 on 01-12 then shows a balance of 200.
        if (!out.from.isEmpty() && day < out.from) {
            out.broughtForward = true;
            out.opening = balance;
            continue;
        }
        Entry e;
        e.date = day;
        e.number = q.value(1).toString().trimmed();
        e.kind = q.value(2).toString().trimmed();
        // Goods sent back take the returns column; a void stays a purchase taken back.
        if (e.kind == QStringLiteral("退货"))
            e.returned = Decimal() - owed;
        else
            e.purchase = owed;
        e.paid = paid;
        e.balance = balance;
        e.handledBy = q.value(5).toString().trimmed();
        e.note = q.value(6).toString().trimmed();
        // The totals cover only the listed entries. Brought-forward rows reach the closing balance
        // but not these sums.
        out.purchases += e.purchase;
        out.returns += e.returned;
        out.paid += e.paid;
        out.entries << e;
    }
    // The closing balance includes everything read up to `to`, brought-forward rows as well.
    out.closing = balance;
    return out;
}

ListSheet SupplierLedger::printSheet(const Ledger& l) const
{
    ListSheet sheet;
    sheet.company = m_session.PrintUnitName;
    sheet.contact = ListPrint::contactLine(m_session);
    sheet.title = tr("供 货 商 往 来 账");
    sheet.noteLeft = tr("供货商：") + l.supplier;
    // An open bound is printed as a word for "start" or "now" instead of a date.
    sheet.noteCentre = tr("期间：%1 至 %2").arg(l.from.isEmpty() ? tr("开始") : l.from,
                                              l.to.isEmpty() ? tr("现在") : l.to);
    sheet.noteRight = tr("日期：") + m_session.TodayText;
    sheet.columns = {{tr("日期"), 1200}, {tr("单据编号"), 1300}, {tr("摘要"), 1000}, {tr("进货金额"), 1400, true},
                     {tr("退货金额"), 1300, true}, {tr("付款金额"), 1400, true}, {tr("结余"), 1400, true},
                     {tr("经手人"), 1100, false, false, 150}};
    if (l.broughtForward)
        sheet.rows << QStringList{l.from, {}, broughtForwardCaption(), {}, {}, {}, money(l.opening), {}};
    for (const Entry& e : l.entries)
        sheet.rows << QStringList{e.date, e.number, e.kind, moneyOrBlank(e.purchase), moneyOrBlank(e.returned),
                                  moneyOrBlank(e.paid), money(e.balance), e.handledBy};
    sheet.totalLine = tr("进货：%1  退货：%2  付款：%3  期末结余：%4 元")
                          .arg(money(l.purchases), money(l.returns), money(l.paid), money(l.closing));
    return sheet;
}

ExportTable SupplierLedger::exportTable(const Ledger& l) const
{
    ExportTable table;
    table.setHeadingFrom(m_session);
    table.setColumnHeadings(tr("日期,单据编号,摘要,进货金额,退货金额,付款金额,结余,经手人,备注"));
    // Uses the same blank-for-zero rule as the print sheet. Unlike the sheet, the table adds a
    // ninth column for the note.
    const auto amount = [](const Decimal& d) { return d.isZero() ? ExportCell() : ExportCell::money(d); };
    if (l.broughtForward)
        table.addRow({ExportCell::text(l.from), {}, ExportCell::text(broughtForwardCaption()), {}, {}, {},
                      ExportCell::money(l.opening), {}, {}});
    for (const Entry& e : l.entries)
        table.addRow({ExportCell::text(e.date), ExportCell::text(e.number), ExportCell::text(e.kind), amount(e.purchase),
                      amount(e.returned), amount(e.paid), ExportCell::money(e.balance), ExportCell::text(e.handledBy),
                      ExportCell::text(e.note)});
    // Each total is its own text, starting with the supplier's name.
    table.setTotalTexts({tr("供货商：") + l.supplier, tr("进货合计：%1 元").arg(money(l.purchases)),
                         tr("退货合计：%1 元").arg(money(l.returns)), tr("付款合计：%1 元").arg(money(l.paid)),
                         tr("期末结余：%1 元").arg(money(l.closing))});
    return table;
}
