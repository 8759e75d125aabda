/*
 * Builds the SQL of each inventory query mode and turns its results into a lazy listing, an export
 * table or a printable sheet. run, exportRows and printout each check the session first.
 * exportRows reads the same statement that listOf gives run, and printout formats exportRows's
 * table, so all three cover the same rows. In the supplier mode each product is priced at its
 * latest purchase that is not a return, and supplierTotal and exportRows both value each row with
 * valueAt. The remaining static functions give the window's texts and decide what a click in a
 * selection list does in each mode.
 */
#include "inventory/StockQuery.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/DistinctValues.h"
#include "datastore/RowReader.h"
#include "inventory/CodePrefix.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductImages.h"

#include <QSqlQuery>

#include <algorithm>

namespace StockMode {
bool isLimitsMode(int mode)
{
    // run falls to its default for these four modes, and exportRows refuses them.
    return mode == LimitsByCategory || mode == LimitsByName || mode == AboveUpper || mode == BelowLower;
}

int chosenByButton(int current, int queryMode, int limitsMode)
{
    // For example, on LimitsByName (12), a button offering Product (4) or LimitsByName yields 12,
    // so the screen stays on limits. From WholeStore (3), the same button yields the query mode 4.
    return isLimitsMode(current) ? limitsMode : queryMode;
}
} // namespace StockMode

namespace {

// The column order is fixed. Every reader of these rows, and the supplier statement, use indexes 0
// to 6 for code, name, price, unit, quantity, value and barcode.
const QString kColumns = QStringLiteral("SELECT bianma, pinming, jinhuojia, danwei, shuliang, jine, tiaoma FROM pinming ");

using Where = SqlCondition;

Where whereOf(int mode, const StockCondition& c)
{
    switch (mode) {
    case StockMode::WholeStore:
        return {};
    case StockMode::Product:
        // Product matches the name exactly as typed, while Code is trimmed first.
        return {QStringLiteral("WHERE pinming = ? "), {c.text}};
    case StockMode::Code:
        return {QStringLiteral("WHERE bianma = ? "), {c.text.trimmed()}};
    case StockMode::Level1:
        // Only a two-digit prefix or a four-digit category is passed on; any other length is
        // replaced by an empty string before codePrefixCondition.
        return codePrefixCondition(c.prefix.size() == 2 ? c.prefix : QString());
    case StockMode::Level2:
        return codePrefixCondition(c.category4.size() == 4 ? c.category4 : QString());
    default:
        // Modes without a filter of their own get a condition no row meets, so an unexpected mode
        // lists nothing rather than the whole store.
        return {QStringLiteral("WHERE 1 = 0 "), {}};
    }
}

// Every product the supplier delivered, valued at the latest purchase price of that
// product from anyone (by date, then by entry); returns are not purchases. A line bought by
// the box is priced per piece, as the stock is counted.
const QString kLatestPrice = QStringLiteral("(SELECT ") + PackUnits::basePriceSql(QStringLiteral("j.")) + QStringLiteral(
    " FROM jinhuo j WHERE j.pinming = p.pinming "
    " AND substr(COALESCE(j.beizhu, ''), 1, 2) <> ? ORDER BY j.shijian DESC, j.id DESC LIMIT 1)");
// beizhu holds the supplier text of a purchase line, the same column supplierList reads. IN only
// tests membership, so a product is listed once however many lines that supplier delivered.
const QString kSuppliedBy = QStringLiteral("FROM pinming p WHERE p.pinming IN (SELECT pinming FROM jinhuo WHERE beizhu = ?) ");
// The placeholder of the latest price comes before the supplier's placeholder in this statement
// and in kSupplierValues. That order is why both callers bind returnMark() first and the supplier
// second.
const QString kSupplierRows = QStringLiteral("SELECT p.bianma, p.pinming, ") + kLatestPrice
                              + QStringLiteral(" AS jinhuojia, p.danwei, p.shuliang, NULL AS jine, p.tiaoma ") + kSuppliedBy
                              + QStringLiteral("ORDER BY p.bianma, p.id");
// The same rows for their total: without the sort and the texts the grid needs.
const QString kSupplierValues = QStringLiteral("SELECT p.shuliang, ") + kLatestPrice + u' ' + kSuppliedBy;

// This text is compared with the first two characters of a purchase line's beizhu, so a line whose
// note begins with it is left out of the latest price.
QString returnMark() { return QStringLiteral("退货"); }

Decimal supplierValue(const QVariant& quantity, const QVariant& price)
{
    // Both values are turned into Decimal before multiplying, so the supplier total is built from
    // the same per-row cent values as the export.
    return StockQuery::valueAt(Decimal::fromVariant(quantity), Decimal::fromVariant(price));
}

} // namespace

StockQuery::StockQuery(const Database& db, const Session& session) : m_db(db), m_session(session) {}

QHash<QString, QList<PackUnit>> StockQuery::packsOf(const Database& db, const QStringList& names)
{
    // By name, as the listing names its products: its statement stays as it was, and only
    // the rows shown cost a look-up.
    QHash<QString, QList<PackUnit>> out;
    // Packs join their product by id, but the results are keyed by product name.
    QString sql = QStringLiteral("SELECT p.pinming, b.mingcheng, b.huansuan FROM baozhuang b JOIN pinming p ON p.id = b.spid ");
    QVariantList params;
    if (!names.isEmpty()) {
        // One placeholder is added per name, so three names give IN (?,?,?), each bound to its
        // name in order. With no names there is no WHERE, and every pack of the shop is read.
        sql += QStringLiteral("WHERE p.pinming IN (%1) ").arg(QStringList(names.size(), QStringLiteral("?")).join(u','));
        for (const QString& name : names)
            params << name;
    }
    // Sorting by product, then xuhao, then id fixes the order of each product's pack list, and
    // appending keeps that order under each name.
    db.forEachRow(sql + QStringLiteral("ORDER BY b.spid, b.xuhao, b.id"), params, [&](const QSqlQuery& q) {
        PackUnit p;
        p.name = q.value(1).toString();
        p.factor = Decimal::fromVariant(q.value(2));
        out[q.value(0).toString()] << p;
        return true;
    });
    return out;
}

QString StockQuery::packedStock(const Decimal& stock, const QString& unit, const QList<PackUnit>& packs)
{
    // A pack of one base unit is no pack to count in.
    const bool counts = std::any_of(packs.begin(), packs.end(), [](const PackUnit& p) { return p.factor > Decimal::fromInt(1); });
    return counts ? PackUnits::stockText(stock, unit, packs) : QString();
}

Decimal StockQuery::valueAt(const Decimal& quantity, const Decimal& price)
{
    // The product is rounded to two places, so 2.5 × 1.333 = 3.3325 gives 3.33.
    return (quantity * price).rounded(2);
}

ListQuery StockQuery::supplierList()
{
    // One index seek per supplier, not a read of every purchase line.
    return {distinctValuesSql("jinhuo", "beizhu"), {}};
}

ListQuery StockQuery::listOf(int mode, const StockCondition& c) const
{
    if (mode == StockMode::Supplier)
        return {kSupplierRows, {returnMark(), c.supplier}};
    const Where w = whereOf(mode, c);
    // The id after bianma gives rows that share a code a fixed order.
    return {kColumns + w.sql + QStringLiteral("ORDER BY bianma, id"), w.params};
}

Decimal StockQuery::sumOf(const QString& where, const QVariantList& params) const
{
    // The whole store: the total kept in cents, unless a value is no whole number of cents.
    if (where.isEmpty() && m_db.isSqlite()) {
        // This shortcut applies only to the whole store on SQLite. A row with odd = 0 gives the
        // total in cents, and multiplying by Scale / 100 turns it into Decimal's raw units, so
        // 1234 cents becomes 12.34.
        const QVariant cents = m_db.scalar(QStringLiteral("SELECT cents FROM stock_total WHERE odd = 0"));
        // When scalar yields no valid value, the stored values are summed below instead.
        if (cents.isValid())
            return Decimal::fromRaw(cents.toLongLong() * (Decimal::Scale / 100));
    }
    // SQL adds up the stored values; on SQLite that sum is binary floating point, exact
    // enough for a total shown rounded to two decimals.
    return Decimal::fromVariant(m_db.scalar(QStringLiteral("SELECT sum(jine) FROM pinming ") + where, params))
        .rounded(2);
}

Decimal StockQuery::supplierTotal(const QString& supplier) const
{
    // Each row is rounded to the cent by valueAt before it is added, so the total is the sum of
    // the per-row values the export shows.
    Decimal total;
    QSqlQuery q = m_db.exec(kSupplierValues, {returnMark(), supplier});
    while (q.next())
        total += supplierValue(q.value(0), q.value(1));
    return total;
}

StockListing StockQuery::run(int mode, const StockCondition& condition) const
{
    StockListing out;
    // Anyone but an administrator gets the default listing, whose outcome is NotAllowed and which
    // has no rows.
    if (!m_session.isAdministrator())
        return out;
    switch (mode) {
    case StockMode::None:
        out.outcome = StockListing::Outcome::Refused;
        out.message = noModeMessage();
        return out;
    case StockMode::WholeStore:
        out.condition = tr("全部库存商品");
        // WholeStore also sets the condition box's text, then is listed like the filtered modes.
        [[fallthrough]];
    case StockMode::Product:
    case StockMode::Level1:
    case StockMode::Code:
    case StockMode::Level2: {
        const Where w = whereOf(mode, condition);
        out.packsShown = PackUnits(m_db).any();
        out.rows = listOf(mode, condition);
        // whereOf is evaluated here and again inside listOf from the same arguments, so the rows
        // and the total use one condition and one set of parameters.
        out.total = sumOf(w.sql, w.params);
        break;
    }
    case StockMode::Supplier:
        out.packsShown = PackUnits(m_db).any();
        out.rows = listOf(mode, condition);
        // The supplier rows carry NULL as jine, so the total cannot be taken from stored values
        // and is summed row by row instead.
        out.valueComputed = true;
        out.total = supplierTotal(condition.supplier);
        break;
    default:
        // Limits modes and unknown modes come back with the default outcome NotAllowed and no
        // rows.
        return out;
    }
    out.outcome = StockListing::Outcome::Listed;
    return out;
}

StockExport StockQuery::exportRows(int mode, const StockCondition& condition, bool withPictures,
                                   const QString& imageDir) const
{
    StockExport out;
    if (!m_session.isAdministrator())
        return out;
    // Unlike run, an unset mode and the limits modes both give the no-mode message, with ok left
    // false.
    if (mode == StockMode::None || StockMode::isLimitsMode(mode)) {
        out.message = noModeMessage();
        return out;
    }
    ExportTable& t = out.table;
    const bool packs = PackUnits(m_db).any();
    t.setHeadingFrom(m_session);
    t.setColumnHeadings(packs ? exportHeading() + u',' + packsHeading() : exportHeading());
    t.sheetName = tr("库存");
    if (withPictures)
        t.pictureColumn = packs ? u'I' : u'H';

    const bool supplier = mode == StockMode::Supplier;
    const ListQuery list = listOf(mode, condition);
    // Every row is read: the shop's packs in one go.
    const QHash<QString, QList<PackUnit>> packsOfShop = packs ? packsOf(m_db, {}) : QHash<QString, QList<PackUnit>>();
    RowReader q(m_db, list.sql, list.params);
    while (q.next()) {
        const QString name = q.text(1);
        const Decimal quantity = q.decimal(4);
        const Decimal price = q.decimal(2);
        // Only the supplier listing leaves an unknown price empty; asking a stored double
        // for its text would cost more than the rest of the row.
        const bool noPrice = supplier && (q.isNull(2) || q.text(2).trimmed().isEmpty());
        // Outside the supplier listing, the stored jine is exported as it is. In the supplier
        // listing the value is computed as in supplierTotal, over the same rows and the same
        // latest prices.
        const Decimal value = supplier ? valueAt(quantity, price) : q.decimal(5);
        QList<ExportCell> cells{ExportCell::text(q.text(0).trimmed()), ExportCell::text(name),
                                ExportCell::number(quantity), ExportCell::text(q.text(3)),
                                noPrice ? ExportCell() : ExportCell::price(price), ExportCell::money(value),
                                ExportCell::text(q.text(6))};
        if (packs)
            cells << ExportCell::text(packedStock(quantity, q.text(3), packsOfShop.value(name)));
        t.addRow(cells, withPictures ? ProductImages::existingPathFor(imageDir, name.trimmed()) : QString());
        // The export's total is the sum of exactly the values exported, not sumOf's figure.
        out.total += value;
    }
    t.setTotalAmount(out.total);
    out.ok = true;
    return out;
}

StockPrintout StockQuery::printout(int mode, const StockCondition& condition, const QString& title) const
{
    StockPrintout out;
    if (!m_session.isAdministrator())
        return out;
    // The printout is the export without pictures, so it has the same rows, the same formatted
    // cells and the same total.
    const StockExport e = exportRows(mode, condition, false, {});
    if (!e.ok || e.table.rows.isEmpty()) {
        // A refused export passes on its own message; an export with no rows gets the
        // nothing-to-print text instead.
        out.message = e.message.isEmpty() ? StockPrint::nothingToPrint() : e.message;
        return out;
    }
    out.ok = true;
    out.sheet = StockSheet::fromExport(e.table, e.total);
    // The packs heading is added only when the shop keeps packs, which is what makes the headings
    // outnumber the seven of exportHeading.
    out.sheet.withPacks = e.table.columnHeadings.size() > 7;
    out.sheet.company = m_session.PrintUnitName;
    out.sheet.contact = ListPrint::contactLine(m_session);
    out.sheet.title = title;
    out.sheet.date = m_session.TodayText;
    return out;
}

bool StockQuery::mayEnter(int mode) const
{
    // For example, an operator may enter Supplier (7) but not BelowLower (22).
    return !StockMode::isLimitsMode(mode) || m_session.isAdministrator();
}

std::optional<StockModeTexts> StockQuery::modeTexts(int mode)
{
    struct Texts
    {
        int mode;
        const char* title;
        const char* subtitle;
        const char* condition;
    };
    // QT_TR_NOOP only marks these texts. They are translated with tr when a mode is looked up, so
    // this static table is built only once.
    static const Texts kModes[] = {
        {StockMode::None, QT_TR_NOOP("库存管理"), "", QT_TR_NOOP("请选择查询备条件")},
        {StockMode::WholeStore, QT_TR_NOOP("按全库查询"), QT_TR_NOOP("按全库查询"), QT_TR_NOOP("按全库查询")},
        {StockMode::Product, QT_TR_NOOP("按商品名称查询"), QT_TR_NOOP("按商品名称查询"),
         QT_TR_NOOP("请选择商品名称及规格")},
        {StockMode::Level1, QT_TR_NOOP("按一级分类查询"), QT_TR_NOOP("按一级分类查询"), QT_TR_NOOP("请选择一级分类")},
        {StockMode::Code, QT_TR_NOOP("按商品编号查询"), QT_TR_NOOP("按商品编号查询"), QT_TR_NOOP("请输入商品编号")},
        {StockMode::Supplier, QT_TR_NOOP("按供货单位查询"), QT_TR_NOOP("按供货单位查询"), QT_TR_NOOP("请选择供货单位")},
        {StockMode::Level2, QT_TR_NOOP("按二级分类查询"), QT_TR_NOOP("按二级分类查询"), QT_TR_NOOP("请选择二级分类")},
        {StockMode::LimitsByCategory, QT_TR_NOOP("库存数量告警设置"),
         QT_TR_NOOP("可在下面修改库存商品上下限数量告警设置 "), QT_TR_NOOP("请选择商品一级或二级分类")},
        {StockMode::LimitsByName, QT_TR_NOOP("库存数量告警设置"), QT_TR_NOOP("可在下面修改库存商品上下限数量告警设置"),
         QT_TR_NOOP("请选商品名称")},
        {StockMode::AboveUpper, QT_TR_NOOP("库存大于上限的商品列表"), QT_TR_NOOP("下列商品库存数量大于上限"), ""},
        {StockMode::BelowLower, QT_TR_NOOP("库存小于下限的商品列表"), QT_TR_NOOP("下列商品库存数量小于下限"), ""},
    };
    // A linear search over the table; a mode that is not in it returns nullopt.
    for (const Texts& t : kModes) {
        if (t.mode != mode)
            continue;
        QString find;
        // Only the two settings modes add where to pick from; every mode found gets the same
        // closing sentence.
        if (mode == StockMode::LimitsByName)
            find = tr("在上面的商品名称列表里点选商品，");
        else if (mode == StockMode::LimitsByCategory)
            find = tr("在上面的一级或二级分类里点选分类，");
        const QString hint = tr("改上下限：") + find
                             + tr("在下面表格的“上限”“下限”格里输入新的数量，按回车或换到别的行就保存；"
                                  "“保存退出”保存全部后关闭。");
        return StockModeTexts{tr(t.title), tr(t.subtitle), tr(t.condition), hint};
    }
    return std::nullopt;
}

ListClick StockQuery::level1Clicked(int mode, const QString& entry)
{
    // accepted stays false in both refusals, yet WholeStore still gives the condition box a new
    // text.
    if (mode == StockMode::WholeStore)
        return {false, tr("当前状态是显示所有库存商品！只需点“立即查询”"), tr("显示所有库存商品询")};
    if (mode == StockMode::Code)
        return {false, tr("当前状态是按商品编号查询！请手工填写编号"), {}};
    return {true, {}, entry};
}

ListClick StockQuery::level2Clicked(int mode, const QString& entry)
{
    // WholeStore and Code refuse a second-level click exactly as they refuse a first-level one.
    if (mode == StockMode::WholeStore || mode == StockMode::Code)
        return level1Clicked(mode, entry);
    // Supplier accepts a first-level click but refuses a second-level one.
    if (mode == StockMode::Supplier)
        return {false, tr("当前状态是按供货单位查询！请点选“供货单位”"), {}};
    return {true, {}, entry};
}

ListClick StockQuery::productClicked(int mode, const QString& name)
{
    switch (mode) {
    case StockMode::Level1:
        return {false, tr("当前状态是按一级分类查询！只能点选“一级分类”"), {}};
    case StockMode::Level2:
        return {false, tr("当前状态是按二级分类查询！只能点选“二级分类”"), {}};
    case StockMode::WholeStore:
        // In WholeStore a product click gets level1Clicked's refusal. Any mode not listed here,
        // LimitsByName among them, accepts the name.
        return level1Clicked(mode, name);
    case StockMode::Code:
        return {false, tr("当前状态是按商品编号查询！请手工填入编号"), {}};
    case StockMode::LimitsByCategory:
        return {false, tr("当前状态是按商品分类设置上下限！"), {}};
    default:
        return {true, {}, name};
    }
}
