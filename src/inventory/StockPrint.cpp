/*
 * Turns a StockSheet into the shared list printout. fromExport renders each export cell as the
 * text the grid shows. listOf lays the sheet onto a ListSheet with six fixed columns and, when the
 * shop keeps packs, a packs column. Each StockPrint function then hands that ListSheet, or only
 * the row count, to ListPrint.
 */
#include "inventory/StockPrint.h"

#include "common/Formats.h"
#include "common/ListPrint.h"

namespace {

QString shown(const ExportCell& cell)
{
    switch (cell.kind()) {
    case ExportCell::Kind::Text:
        return cell.text();
    case ExportCell::Kind::Number:
        // A negative decimals count means no fixed precision, so the number prints as its own
        // text. Otherwise toFixed is given that many places.
        return cell.decimals() < 0 ? cell.number().toString() : cell.number().toFixed(cell.decimals());
    default:
        return {};
    }
}

ListSheet listOf(const StockSheet& sheet)
{
    ListSheet list;
    list.company = sheet.company;
    list.contact = sheet.contact;
    list.title = sheet.title;
    if (!sheet.date.isEmpty())
        list.noteRight = StockPrint::tr("日期：%1").arg(sheet.date);
    list.columns = {
        {StockPrint::tr("商品编号"), 1300}, {StockPrint::tr("名称及规格"), 3900},
        {StockPrint::tr("库存数量"), 1200, true}, {StockPrint::tr("单位"), 800},
        {StockPrint::tr("成本均价"), 1400, true}, {StockPrint::tr("金额"), 1900, true},
    };
    list.rows = sheet.rows;
    if (sheet.withPacks) {
        // The name gives up the room; the barcode is not printed either way.
        list.columns[1].width = 2500;
        list.columns.append({StockPrint::tr("折合包装"), 1400, false, false, 200});
        // Export rows hold code, name, quantity, unit, price, value, barcode and packs. Keeping
        // cells 0 to 5 and then cell 7 drops the barcode, so each row lines up with the seven
        // printed columns.
        for (QStringList& row : list.rows)
            row = row.mid(0, 6) << row.value(7);
    }
    list.totalLine = StockPrint::tr("库存总金额：%1元").arg(formatMoney(sheet.total));
    return list;
}

} // namespace

StockSheet StockSheet::fromExport(const ExportTable& table, const Decimal& total)
{
    StockSheet s;
    for (const ExportRow& r : table.rows) {
        QStringList cells;
        for (const ExportCell& c : r.cells)
            cells << shown(c);
        s.rows << cells;
    }
    s.total = total;
    return s;
}

PaperFormat StockPrint::paper()
{
    return ListPrint::paper();
}

int StockPrint::pageCount(const StockSheet& sheet)
{
    // Only the row count decides the pages, so the count holds whether or not the packs column is
    // printed.
    return ListPrint::pageCount(sheet.rows.size());
}

void StockPrint::drawPage(PrintCanvas& canvas, const StockSheet& sheet, int page)
{
    ListPrint::drawPage(canvas, listOf(sheet), page);
}

PrintLayout StockPrint::pagesLayout(const StockSheet& sheet)
{
    return ListPrint::pagesLayout(listOf(sheet));
}
