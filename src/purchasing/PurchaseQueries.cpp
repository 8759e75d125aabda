/*
 * Runs the purchase and return queries over jinhuo, for administrators only. Each mode takes a
 * WHERE and ORDER BY clause from a fixed table, together with the prompt shown when its condition
 * is missing. run sums jine under the same WHERE and returns the listing statement, which open and
 * rows execute later for the grid, printing and export. dates fills the date box with the days
 * that have lines.
 */
#include "purchasing/PurchaseQueries.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "masterdata/ProductCatalog.h"
#include "purchasing/ReturnToSupplier.h"


namespace {

// rows reads these columns by position into PurchaseRow, so their order must match its fields.
const char* const kColumns =
    "SELECT bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian, jingshouren, b FROM jinhuo ";

// kModes has one entry per Mode, indexed by the mode number, so it must stay in enum order; mode 0
// has no SQL, only its prompt.
struct ModeSql
{
    const char* where;
    const char* order;
    const char* missing;
};

// Conditions of the seven modes; the list orders follow the screens (table order when none).
const ModeSql kModes[] = {
    {nullptr, nullptr, "请在菜单中选择查询项目。"},
    {"WHERE shijian = ?", "ORDER BY id", "选择日期。"},
    {"WHERE pinming = ?", "ORDER BY shijian DESC, id", "请选择商品。"},
    {"WHERE beizhu = ?", "ORDER BY shijian DESC, id", "请选择供货单位。"},
    {"WHERE shijian = ? AND shuliang < 0", "ORDER BY id", "选择日期。"},
    {"WHERE pinming = ? AND shuliang < 0", "ORDER BY id", "请选择商品名称。"},
    {"WHERE beizhu = ? AND shuliang < 0", "ORDER BY id", "请选择供货单位。"},
    {"WHERE b = ?", "ORDER BY id", "请输入进货单号。"},
};

// True only for a non-empty string of ASCII digits 0-9.
bool isDigits(const QString& text)
{
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    return !text.isEmpty();
}

} // namespace

PurchaseQueries::PurchaseQueries(const Database& db, const Session& session) : m_db(db), m_session(session) {}

PurchaseQueries::Outcome PurchaseQueries::run(int mode, const QString& condition) const
{
    Outcome out;
    // For anyone but an administrator the Outcome stays empty: ran is false, with no notice and no
    // listing.
    if (!m_session.isAdministrator())
        return out;
    // Modes outside 0-7 fall back to NoMode, so kModes, with its eight entries, is never indexed
    // past its end.
    if (mode < NoMode || mode > ByNumber)
        mode = NoMode;
    const ModeSql& m = kModes[mode];
    const QString x = condition.trimmed();
    if (mode == NoMode || x.isEmpty()) {
        out.notice = {tr(m.missing), {}, Prompter::Icon::None};
        return out;
    }
    QVariant key = x;
    // Return lines store the supplier as "退货给： " plus the name, so the typed short name is wrapped
    // the same way to match beizhu exactly.
    if (mode == ReturnsBySupplier)
        key = ReturnToSupplier::returnSupplierText(x);
    else if (mode == ByNumber && isDigits(x))
        key = formatDocNumber(val(x).toInt64()); // "12" finds "000012"

    const QString where = QLatin1String(m.where);
    try {
        // SUM over no rows is NULL; that is how an empty result is detected without counting the
        // rows.
        const QVariant sum = m_db.scalar(QStringLiteral("SELECT SUM(jine) FROM jinhuo ") + where, {key});
        // A query with no rows still counts as run. Only the return modes add a notice for it; a
        // stock-in query just shows no total.
        out.ran = true;
        out.listing = {QLatin1String(kColumns) + where + QLatin1Char(' ') + QLatin1String(m.order), {key}};
        if (sum.isNull()) {
            if (isReturnMode(mode))
                out.notice = {tr("     没有查询记录！"), {}, Prompter::Icon::None};
        } else {
            out.total = formatMoney(Decimal::fromVariant(sum));
        }
    } catch (const DbError& e) {
        out.ran = false;
        // A failing sum leaves ran false and no listing, and the database error's text becomes the
        // notice.
        out.notice = ActionResult::failed(e.text()).notice;
    }
    return out;
}

QSqlQuery PurchaseQueries::open(const PurchaseListing& listing) const
{
    // The listing runs through ProductCatalog's open, giving the grid a query it can scroll and
    // fetch lazily.
    return ProductCatalog(m_db).open({listing.sql, listing.params});
}

QList<PurchaseRow> PurchaseQueries::rows(const PurchaseListing& listing) const
{
    QList<PurchaseRow> out;
    // An empty listing means no query ran, so nothing is executed.
    if (listing.isEmpty())
        return out;
    QSqlQuery q = m_db.exec(listing.sql, listing.params);
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    Decimal::fromVariant(q.value(3)), Decimal::fromVariant(q.value(4)),
                    Decimal::fromVariant(q.value(5)), q.value(6).toString(), q.value(7).toString(),
                    q.value(8).toString(), q.value(9).toString()});
    return out;
}

QStringList PurchaseQueries::dates(int limit) const
{
    // Blank dates are skipped. The order is by the date text, descending, and limit caps the list
    // at 400 by default.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT DISTINCT shijian FROM jinhuo WHERE shijian <> '' ORDER BY shijian DESC LIMIT ?"),
        {limit});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}
