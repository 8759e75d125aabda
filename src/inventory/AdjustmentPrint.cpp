/*
 * Builds the printed stock adjustment list from one document and the session. The session gives
 * the heading, the document gives the number, date and operator notes, and seven fixed columns get
 * one row per line and a total.
 */
#include "inventory/AdjustmentPrint.h"

#include "common/Formats.h"
#include "common/Session.h"

ListSheet AdjustmentPrint::sheet(const StockAdjustment::Document& doc, const Session& session)
{
    ListSheet list;
    list.company = session.PrintUnitName;
    list.contact = ListPrint::contactLine(session);
    list.title = title();
    list.noteLeft = tr("单号：%1").arg(doc.number);
    // Only the first ten characters of the stored time are printed.
    list.noteCentre = tr("日期：%1").arg(doc.time.left(10));
    list.noteRight = tr("操作员：%1").arg(doc.operatorName);
    list.columns = {
        {tr("商品编号"), 1200},        {tr("商品名称及规格"), 3400, false, true},
        {tr("单位"), 600},             {tr("数量"), 1000, true},
        {tr("原因"), 1900, false, true, 120}, {tr("成本单价"), 1100, true},
        {tr("金额"), 1300, true},
    };
    QList<Decimal> values;
    for (const StockAdjustment::Entry& e : doc.lines) {
        // A line's note follows its reason after a full-width colon, and an empty note leaves the
        // reason alone.
        const QString reason = e.note.isEmpty() ? e.reason : e.reason + tr("：") + e.note;
        list.rows << QStringList{e.code,          e.name,           e.unit, e.quantity.toString(), reason,
                                 formatPrice(e.cost), formatMoney(e.value)};
        values << e.value;
    }
    // The total comes from printedTotal over the same values that fill the rows, so the printed
    // sum always matches the printed lines.
    list.totalLine = tr("合计金额：%1元").arg(formatMoney(printedTotal(values)));
    list.totalLeft = tr("经手人签字：____________    审核人签字：____________");
    return list;
}
