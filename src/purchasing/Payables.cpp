#include "purchasing/Payables.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/EditRights.h"

#include <QDate>
#include <QSqlQuery>

#include <algorithm>

namespace {

const QString kVoid = QStringLiteral("作废");

// The age column of a purchase dated `day`; a date that cannot be read counts as oldest.
int ageOf(const QString& day, const QDate& asOf)
{
    const QDate d = QDate::fromString(day.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return Payables::AgeCount - 1;
    const qint64 days = d.daysTo(asOf);
    if (days <= 30)
        return 0;
    if (days <= 60)
        return 1;
    if (days <= 90)
        return 2;
    return 3;
}

struct Debit
{
    QString day;
    QString time; // with the day, the order the credits settle the debits in
    Decimal amount;
    QString number;
};

// One supplier's debt aged: the credits settle the debits oldest first.
Payables::Owing settle(const QString& supplier, const QList<Debit>& debits, Decimal credit, const QDate& asOf)
{
    Payables::Owing o;
    o.supplier = supplier;
    o.total = Decimal() - credit;
    for (const Debit& d : debits) {
        o.total += d.amount;
        const Decimal settled = std::min(credit, d.amount);
        credit -= settled;
        // Most purchases are settled whole: only the unpaid ones need their dates read.
        if (settled != d.amount)
            o.ages[std::size_t(ageOf(d.day, asOf))] += d.amount - settled;
    }
    return o;
}

} // namespace

Payables::Payables(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QStringList Payables::ageCaptions()
{
    return {tr("0–30天"), tr("31–60天"), tr("61–90天"), tr("90天以上")};
}

Payables::Listing Payables::load() const
{
    Listing out;
    if (!m_session.isAdministrator()) {
        out.refusal = Notice::stop(noRightsText());
        return out;
    }
    QDate asOf = QDate::fromString(m_session.TodayText.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!asOf.isValid())
        asOf = QDate::currentDate();
    out.asOf = asOf.toString(QStringLiteral("yyyy-MM-dd"));
    // In the order of the supplier index, not by date: sorting every row took most of the
    // time, and only the debits need their dates' order (credits are summed).
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT gonghuo, riqi, yingfu, yifu, shijian, bianhao, zhaiyao FROM fukuan "
                                           "ORDER BY gonghuo, id"));
    QString supplier;
    QList<Debit> debits;
    Decimal credit;
    bool any = false;
    const auto finish = [&] {
        if (!any)
            return;
        const auto earlier = [](const Debit& a, const Debit& b) {
            return a.day != b.day ? a.day < b.day : a.time < b.time;
        };
        // Rows go in as they happen, so the debits are nearly always in order already.
        if (!std::is_sorted(debits.begin(), debits.end(), earlier))
            std::stable_sort(debits.begin(), debits.end(), earlier);
        const Owing o = settle(supplier, debits, credit, asOf);
        if (!o.total.isZero())
            out.suppliers << o;
    };
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!any || name != supplier) {
            finish();
            supplier = name;
            debits.clear();
            credit = {};
            any = true;
        }
        const Decimal owed = Decimal::fromVariant(q.value(2));
        const Decimal paid = Decimal::fromVariant(q.value(3));
        const QString number = q.value(5).toString();
        // A voided purchase was never owed: its void takes back that purchase itself, and
        // what was paid on it, rather than settling an older one.
        if (q.value(6).toString() == kVoid && !number.isEmpty()) {
            const auto own = std::find_if(debits.begin(), debits.end(), [&](const Debit& d) {
                return d.number == number && d.amount >= -owed;
            });
            if (own != debits.end() && !(owed > Decimal()) && !(paid > Decimal()) && credit >= -paid) {
                own->amount += owed;
                credit += paid;
                continue;
            }
        }
        // A purchase and money the supplier paid back owe; payments, returns and voids settle.
        Decimal debit;
        if (owed.isNegative())
            credit -= owed;
        else
            debit += owed;
        if (paid.isNegative())
            debit -= paid;
        else
            credit += paid;
        if (!debit.isZero())
            debits.append({q.value(1).toString(), q.value(4).toString(), debit, number});
    }
    finish();
    std::stable_sort(out.suppliers.begin(), out.suppliers.end(),
                     [](const Owing& a, const Owing& b) { return a.total > b.total; });
    out.totals.supplier = tr("合计");
    for (const Owing& o : out.suppliers) {
        out.totals.total += o.total;
        for (int a = 0; a < AgeCount; ++a)
            out.totals.ages[std::size_t(a)] += o.ages[std::size_t(a)];
    }
    return out;
}

ListSheet Payables::printSheet(const Listing& l) const
{
    ListSheet sheet;
    sheet.company = m_session.PrintUnitName;
    sheet.contact = ListPrint::contactLine(m_session);
    sheet.title = tr("应 付 款 一 览");
    sheet.noteLeft = tr("截至：") + l.asOf;
    sheet.noteRight = tr("打印日期：") + m_session.TodayText;
    sheet.columns = {{tr("供货商"), 2400}, {tr("应付款"), 1500, true}};
    for (const QString& age : ageCaptions())
        sheet.columns.append({age, 1450, true});
    const auto row = [](const Owing& o) {
        QStringList r{o.supplier, formatMoney(o.total)};
        for (const Decimal& a : o.ages)
            r << formatMoney(a);
        return r;
    };
    for (const Owing& o : l.suppliers)
        sheet.rows << row(o);
    sheet.rows << row(l.totals);
    sheet.totalLine = tr("应付款合计：") + formatMoney(l.totals.total) + tr(" 元");
    return sheet;
}

ExportTable Payables::exportTable(const Listing& l) const
{
    ExportTable table;
    table.setHeadingFrom(m_session);
    table.setColumnHeadings(tr("供货商,应付款,") + ageCaptions().join(QLatin1Char(',')));
    const auto cells = [](const Owing& o) {
        QList<ExportCell> r{ExportCell::text(o.supplier), ExportCell::money(o.total)};
        for (const Decimal& a : o.ages)
            r << ExportCell::money(a);
        return r;
    };
    for (const Owing& o : l.suppliers)
        table.addRow(cells(o));
    table.totalLine = cells(l.totals);
    return table;
}
