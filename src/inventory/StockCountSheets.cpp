/*
 * Builds the two printable forms of a stocktake, each as a print sheet and as a spreadsheet: the
 * blank sheet that counters fill in on paper, and the result once the count is posted. Both
 * blank-sheet forms read the count's scope through sheetRows. sheetRows joins the scope table to
 * the catalogue, so a product gone from the catalogue still appears with the code, name and unit
 * the scope row holds. The result forms go through postedReview, which gives nothing for a count
 * that is not posted and otherwise builds the review through reviewOf with the Keep policy. They
 * list counted lines before uncounted ones and share the same gain and loss totals.
 */
#include "inventory/StockCount.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"

#include <QSqlQuery>

// The count on paper and in a spreadsheet: the sheet to count on, and the posted result.

namespace {

// Quantities are printed as Decimal writes them, without the rounding applied to prices and money.
QString qty(const Decimal& d)
{
    return d.toString();
}

struct SheetRow
{
    QString code, name, unit;
    Decimal book;
    qint64 productId = 0;
};

// One row per product in the count's scope, ordered by code and then product id so rows with equal
// codes keep a fixed order; a product missing from the catalogue gets a book figure of 0 through
// COALESCE.
QList<SheetRow> sheetRows(const Database& db, qint64 id)
{
    QList<SheetRow> rows;
    // Codes begin with the category: in code order the shelves of a category come together.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(p.bianma, f.bianma), COALESCE(p.pinming, f.pinming), "
                                         "COALESCE(p.danwei, f.danwei), COALESCE(p.shuliang, 0), f.spid "
                                         "FROM pandianfanwei f LEFT JOIN pinming p ON p.id = f.spid "
                                         "WHERE f.pdid = ? ORDER BY 1, f.spid"),
                          {id});
    while (q.next())
        rows << SheetRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         Decimal::fromVariant(q.value(3)), q.value(4).toLongLong()};
    return rows;
}

// Nobody counted it and the posting kept its stock.
bool leftUncounted(const ReviewLine& l)
{
    // An uncounted line whose difference is not zero is printed with its counted figure, not with
    // the uncounted mark.
    return !l.counted && l.difference.isZero();
}

QStringList totalTexts(const CountReview& r)
{
    // Shared by the printed result and the export: quantities are plain decimals and values go
    // through formatMoney.
    return {StockCount::tr("盘盈：数量 %1，金额 %2元").arg(qty(r.gainQuantity), formatMoney(r.gainValue)),
            StockCount::tr("盘亏：数量 %1，金额 %2元").arg(qty(r.lossQuantity), formatMoney(r.lossValue))};
}

} // namespace

// An unknown number gives an empty sheet rather than a refusal.
ListSheet StockCount::countSheet(const QString& number) const
{
    ListSheet s;
    const std::optional<CountInfo> info = count(number);
    if (!info)
        return s;
    s.company = m_session.PrintUnitName;
    s.contact = ListPrint::contactLine(m_session);
    s.title = tr("库存盘点表");
    s.noteLeft = tr("盘点单号：%1").arg(number);
    s.noteCentre = tr("范围：%1").arg(info->scope) + (info->blind ? tr("（盲盘）") : QString());
    s.noteRight = tr("日期：%1").arg(info->startedAt.left(10));
    const QHash<qint64, QList<PackUnit>> packs = packsByProduct();
    // "1240（1箱 240个）" takes room from the name.
    const int wider = packs.isEmpty() || info->blind ? 0 : 1000;
    s.columns = {{tr("商品编号"), 1300}, {tr("名称及规格"), 3900 - wider}, {tr("单位"), 800}};
    if (!info->blind)
        s.columns << ListColumn{tr("账面数量"), 1400 + wider, true};
    s.columns << ListColumn{tr("实盘数量"), 1800};
    const QList<SheetRow> rows = sheetRows(m_db, info->id);
    for (const SheetRow& r : rows) {
        QStringList cells{r.code, r.name, r.unit};
        if (!info->blind)
            cells << PackUnits::withPacks(r.book, r.unit, packs.value(r.productId));
        cells << tr("＿＿＿＿＿＿"); // where the counter writes the figure
        s.rows << cells;
    }
    s.totalLine = tr("共%1种商品　　盘点人：＿＿＿＿＿＿").arg(rows.size());
    return s;
}

// Has the same rows as countSheet, but the book figure is a number cell without pack text and the
// count column is an empty cell; an unknown number gives an empty table.
ExportTable StockCount::countSheetExport(const QString& number) const
{
    ExportTable t;
    const std::optional<CountInfo> info = count(number);
    if (!info)
        return t;
    t.setHeadingFrom(m_session);
    t.sheetName = number;
    t.columnHeadings = {tr("商品编号"), tr("名称及规格"), tr("单位")};
    if (!info->blind)
        t.columnHeadings << tr("账面数量");
    t.columnHeadings << tr("实盘数量");
    const QList<SheetRow> rows = sheetRows(m_db, info->id);
    for (const SheetRow& r : rows) {
        QList<ExportCell> cells{ExportCell::text(r.code), ExportCell::text(r.name), ExportCell::text(r.unit)};
        if (!info->blind)
            cells << ExportCell::number(r.book);
        cells << ExportCell();
        t.addRow(cells);
    }
    // The first arg call fills %1 and %2 with the number and scope; the product count then fills
    // the lowest remaining marker, %3.
    t.setTotalTexts({tr("盘点单号：%1　范围：%2　共%3种商品").arg(number, info->scope).arg(rows.size())});
    return t;
}

// Gives nullopt for an unknown or unposted count; when info is given, it receives the count so the
// caller can print its scope, policy and poster without a second look-up.
std::optional<CountReview> StockCount::postedReview(const QString& number, CountInfo* info) const
{
    const std::optional<CountInfo> found = count(number);
    if (!found || !found->posted())
        return std::nullopt;
    if (info)
        *info = *found;
    return reviewOf(*found, Uncounted::Keep);
}

std::optional<ListSheet> StockCount::resultSheet(const QString& number, QString* refusal) const
{
    CountInfo info;
    const std::optional<CountReview> r = postedReview(number, &info);
    if (!r) {
        if (refusal)
            *refusal = tr("盘点单还没有过账，没有盘点结果可打印。");
        return std::nullopt;
    }
    ListSheet s;
    s.company = m_session.PrintUnitName;
    s.contact = ListPrint::contactLine(m_session);
    s.title = tr("库存盘点结果");
    s.noteLeft = tr("盘点单号：%1").arg(number);
    s.noteCentre = tr("范围：%1　未盘商品：%2").arg(info.scope, info.uncountedPolicy);
    s.noteRight = tr("过账：%1 %2").arg(info.endedBy, info.endedAt.left(10));
    s.columns = {{tr("商品编号"), 1200}, {tr("名称及规格"), 2700}, {tr("单位"), 600},
                 {tr("账面"), 1100, true},   {tr("实盘"), 1100, true},   {tr("差异"), 1100, true},
                 {tr("成本均价"), 1200, true}, {tr("差异金额"), 1400, true}};
    // Counted lines come first, then uncounted ones, each group in the order reviewOf gave it.
    for (const QList<ReviewLine>* part : {&r->counted, &r->uncounted})
        for (const ReviewLine& l : *part)
            s.rows << QStringList{l.code, l.name, l.unit, l.book.toString(),
                                  leftUncounted(l) ? StockCount::tr("未盘") : l.counted_.toString(),
                                  l.difference.toString(), formatPrice(l.cost), formatMoney(l.value)};
    const QStringList totals = totalTexts(*r);
    s.totalLine = totals.join(QStringLiteral("　　"));
    return s;
}

std::optional<ExportTable> StockCount::resultExport(const QString& number, QString* refusal) const
{
    // The export needs no count details beyond the number, so no info is asked for.
    const std::optional<CountReview> r = postedReview(number, nullptr);
    if (!r) {
        if (refusal)
            *refusal = tr("盘点单还没有过账，没有盘点结果可导出。");
        return std::nullopt;
    }
    ExportTable t;
    t.setHeadingFrom(m_session);
    t.sheetName = number;
    t.setColumnHeadings(tr("商品编号,名称及规格,单位,账面,实盘,差异,成本均价,差异金额"));
    for (const QList<ReviewLine>* part : {&r->counted, &r->uncounted})
        for (const ReviewLine& l : *part)
            t.addRow({ExportCell::text(l.code), ExportCell::text(l.name), ExportCell::text(l.unit),
                      ExportCell::number(l.book),
                      leftUncounted(l) ? ExportCell::text(tr("未盘")) : ExportCell::number(l.counted_),
                      ExportCell::number(l.difference), ExportCell::price(l.cost), ExportCell::money(l.value)});
    t.setTotalTexts(totalTexts(*r));
    return t;
}
