/*
 * Builds a product's stock ledger from its movement rows (kucunmingxi): read() gives the product
 * header, its pack sizes, an optional brought-forward line and the movements in a date range.
 * printSheet() and exportTable() turn that Card into a printed list and an export table with the
 * same column headings. drift() separately lists products whose stored stock differs from their
 * last movement balance.
 */
#include "inventory/StockCard.h"

#include "masterdata/PackEdits.h"

#include "common/Formats.h"
#include "common/ListPrint.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/RowReader.h"
#include "reports/ExportTable.h"

#include <algorithm>

StockCard::StockCard(const Database& db) : m_db(db) {}

namespace {

// Ends in a WHERE clause, so callers append further `AND` conditions and an ORDER BY.
const QString kLineColumns = QStringLiteral("SELECT shijian, bianhao, leixing, bianma, pinming, ruku, chuku, jiecun, "
                                            "chengben, jine FROM kucunmingxi WHERE spid = ?");

// Neighbouring lines share their number, kind, code and name texts.
void readLine(const RowReader& rows, StockCard::Line& l)
{
    // Keeps only the day part of the "yyyy-MM-dd hh:mm:ss" time.
    l.date = rows.text(0).left(10);
    // The previous line's text is passed in; read() reuses one Line across rows so that equal
    // texts can be shared.
    l.number = rows.text(1, l.number);
    l.kind = rows.text(2, l.kind);
    l.code = rows.text(3, l.code);
    l.name = rows.text(4, l.name);
    l.in = rows.decimal(5);
    l.out = rows.decimal(6);
    l.balance = rows.decimal(7);
    l.cost = rows.decimal(8);
    l.value = rows.decimal(9);
}

} // namespace

QString StockCard::Card::balanceText() const
{
    // Otherwise the gap is stock minus balance: a balance of 8 against a stock of 10 shows a
    // difference of 2.
    if (balanceMeetsStock())
        return tr("结存与库存一致");
    return tr("结存 %1 与库存 %2 不符，相差 %3")
        .arg(lastBalance.toString(), stock.toString(), (stock - lastBalance).toString());
}

StockCard::Read StockCard::read(qint64 productId, QDate from, QDate to) const
{
    Read r;
    // Only refused when both dates are given; an open end on either side is allowed.
    if (from.isValid() && to.isValid() && from > to) {
        r.outcome = ActionResult::refused(tr("开始日期在结束日期之后，请重新输入。"));
        return r;
    }
    try {
        Card& c = r.card;
        {
            // The stock and the last balance from one statement: a sale committed by another
            // till in between would otherwise show as a drift.
            RowReader p(m_db,
                        QStringLiteral("SELECT bianma, pinming, danwei, shuliang, jine, (SELECT k.jiecun FROM kucunmingxi k "
                                       "WHERE k.spid = p.id ORDER BY k.id DESC LIMIT 1) FROM pinming p WHERE p.id = ?"),
                        {productId});
            // No product row means it was deleted; productGone lets the caller tell this apart
            // from a database failure.
            if (!p.next()) {
                r.outcome = ActionResult::refused(deletedText());
                r.productGone = true;
                return r;
            }
            c.productId = productId;
            c.code = p.text(0);
            c.name = p.text(1);
            c.unit = p.text(2);
            c.stock = p.decimal(3);
            c.stockValue = p.decimal(4);
            // A null last balance means the product has no movement rows at all.
            c.hasMovements = !p.isNull(5);
            c.lastBalance = p.decimal(5);
        }
        c.packs = PackUnits(m_db).of(productId);
        // shijian is "yyyy-MM-dd hh:mm:ss": a day's bounds compare as text.
        const QString start = from.isValid() ? from.toString(Qt::ISODate) : QString();
        // The end bound is the day after `to`, compared with `<`, so times on the last day itself
        // still fall in the range. The start date alone compares as lower than any time on that
        // day.
        const QString end = to.isValid() ? to.addDays(1).toString(Qt::ISODate) : QString();
        if (c.hasMovements && !start.isEmpty()) {
            // The last movement before the range supplies the opening balance, cost and value. Its
            // in and out amounts are cleared so that they show blank, and its date is set to the
            // range start.
            RowReader before(m_db, kLineColumns + QStringLiteral(" AND shijian < ? ORDER BY id DESC LIMIT 1"),
                             {productId, start});
            if (before.next()) {
                Line b;
                readLine(before, b);
                b.broughtForward = true;
                b.date = from.toString(Qt::ISODate);
                b.number.clear();
                b.kind = broughtForwardText();
                b.in = b.out = Decimal();
                c.lines << b;
            }
        }
        // A product without movements still returns its header and packs, with no lines.
        if (!c.hasMovements) {
            r.outcome = ActionResult::ok();
            return r;
        }
        QString sql = kLineColumns;
        QVariantList params{productId};
        if (!start.isEmpty()) {
            sql += QStringLiteral(" AND shijian >= ?");
            params << start;
        }
        if (!end.isEmpty()) {
            sql += QStringLiteral(" AND shijian < ?");
            params << end;
        }
        sql += QStringLiteral(" ORDER BY id");
        RowReader rows(m_db, sql, params);
        Line l;
        // `l` is reused on purpose, so readLine() can share the texts of the row before.
        while (rows.next()) {
            readLine(rows, l);
            c.lines << l;
        }
        r.outcome = ActionResult::ok();
    } catch (const DbError& e) {
        r.outcome = ActionResult::failed(e.text());
    }
    return r;
}

QList<StockCard::Drift> StockCard::drift() const
{
    // One seek of (spid, id) per product. NUMERIC columns may hold binary fractions on
    // SQLite, so the statement only narrows the rows and Decimal decides. Sorted here: the
    // code index walk would read every product row out of order (twice the time).
    RowReader rows(m_db,
                   QStringLiteral("SELECT id, bianma, pinming, shuliang, jc FROM ("
                                  "SELECT p.id, p.bianma, p.pinming, p.shuliang, "
                                  "(SELECT k.jiecun FROM kucunmingxi k WHERE k.spid = p.id ORDER BY k.id DESC LIMIT 1) "
                                  "AS jc FROM pinming p) t "
                                  "WHERE abs(COALESCE(shuliang, 0) - COALESCE(jc, 0)) > 0.0000005"));
    QList<Drift> found;
    while (rows.next()) {
        Drift d;
        d.stock = rows.decimal(3);
        d.balance = rows.decimal(4);
        // The SQL tolerance only narrows the rows; this Decimal comparison decides, so rows equal
        // as decimals are dropped here.
        if (d.stock == d.balance)
            continue;
        d.productId = rows.value(0).toLongLong();
        d.code = rows.text(1);
        d.name = rows.text(2);
        found << d;
    }
    // Sorted by code, with the row id breaking ties between equal codes.
    std::sort(found.begin(), found.end(), [](const Drift& a, const Drift& b) {
        return a.code != b.code ? a.code < b.code : a.productId < b.productId;
    });
    return found;
}

QString StockCard::movedText(const Line& l, const Decimal& d)
{
    // Brought-forward lines and zero amounts print blank instead of "0".
    return l.broughtForward || d.isZero() ? QString() : d.toString();
}

QStringList StockCard::columnHeadings()
{
    return {tr("日期"), tr("单据号"), tr("类别"), tr("编码"), tr("商品名称"), tr("入库数量"),
            tr("出库数量"), tr("结存数量"), tr("单位成本"), tr("库存金额")};
}

QString StockCard::rangeText(QDate from, QDate to)
{
    // Both, neither or one date open each get their own wording.
    if (!from.isValid() && !to.isValid())
        return tr("全部日期");
    if (!to.isValid())
        return tr("%1 起").arg(from.toString(Qt::ISODate));
    if (!from.isValid())
        return tr("至 %1").arg(to.toString(Qt::ISODate));
    return tr("%1 至 %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

QString StockCard::Card::stockText() const
{
    return PackUnits::withPacks(stock, unit, packs);
}

QString StockCard::Card::packsText() const
{
    return packs.isEmpty() ? QString() : tr("包装：%1").arg(PackEdits::sizesText(packs, unit));
}

namespace {

QString productLine(const StockCard::Card& c)
{
    const QString line = StockCard::tr("商品：%1 %2  单位：%3  库存数量：%4  库存金额：%5")
                             .arg(c.code, c.name, c.unit, c.stockText(), formatMoney(c.stockValue));
    return c.packs.isEmpty() ? line : line + QStringLiteral("  ") + c.packsText();
}

} // namespace

ListSheet StockCard::printSheet(const Card& c, const Session& session, QDate from, QDate to)
{
    ListSheet sheet;
    sheet.company = session.PrintUnitName;
    sheet.contact = ListPrint::contactLine(session);
    sheet.title = tr("库存明细账");
    sheet.noteLeft = tr("%1 %2").arg(c.code, c.name);
    sheet.noteCentre = rangeText(from, to);
    sheet.noteRight = tr("单位：%1").arg(c.unit);
    const QStringList h = columnHeadings();
    // Twips; the name wraps rather than being cut, the numbers keep their room.
    sheet.columns = {{h[0], 1050}, {h[1], 1150},       {h[2], 1150, false, true},
                     {h[3], 1000}, {h[4], 1550, false, true}, {h[5], 800, true},
                     {h[6], 800, true}, {h[7], 850, true}, {h[8], 900, true},
                     {h[9], 1050, true}};
    for (const Line& l : c.lines)
        sheet.rows << QStringList{l.date, l.number, l.kind, l.code, l.name, movedText(l, l.in), movedText(l, l.out),
                                  l.balance.toString(), formatPrice(l.cost), formatMoney(l.value)};
    sheet.totalLine = tr("库存数量：%1  库存金额：%2  %3")
                          .arg(c.stockText(), formatMoney(c.stockValue), c.balanceText());
    // Pack sizes are added to the right-hand note only after the rows are built, and only when the
    // product has any.
    if (!c.packs.isEmpty())
        sheet.noteRight += QStringLiteral("  ") + c.packsText();
    return sheet;
}

ExportTable StockCard::exportTable(const Card& c, const Session& session, QDate from, QDate to)
{
    ExportTable t;
    t.setHeadingFrom(session);
    // The trimming drops the spaces left when the session heading or range text is empty.
    t.headingLines[0] = tr("%1 库存明细账 %2").arg(t.headingLines.value(0), rangeText(from, to)).trimmed();
    t.columnHeadings = columnHeadings();
    t.sheetName = tr("库存明细账");
    // Mirrors movedText() but gives empty cells, so an export shows no zeros in the in and out
    // columns.
    const auto qty = [](const Line& l, const Decimal& d) {
        return l.broughtForward || d.isZero() ? ExportCell() : ExportCell::number(d);
    };
    for (const Line& l : c.lines)
        t.addRow({ExportCell::text(l.date), ExportCell::text(l.number), ExportCell::text(l.kind),
                  ExportCell::text(l.code), ExportCell::text(l.name), qty(l, l.in), qty(l, l.out),
                  ExportCell::number(l.balance), ExportCell::price(l.cost), ExportCell::money(l.value)});
    t.setTotalTexts({productLine(c), c.balanceText()});
    return t;
}
