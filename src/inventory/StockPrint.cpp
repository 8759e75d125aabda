#include "inventory/StockPrint.h"

#include "common/Formats.h"

#include <algorithm>
#include <memory>

namespace {

// A4 portrait, in twips.
constexpr int PageWidth = 11906;
constexpr int Left = 700;
constexpr int Right = PageWidth - 700;
constexpr int HeaderY = 1900;
constexpr int FirstRowY = 2250;
constexpr int RowHeight = 330;
constexpr int BodyBottom = 15700;
constexpr int FooterY = 16100;
constexpr int TextSize = 9;
constexpr int CellPadding = 60;

struct Column
{
    const char* heading;
    int width;
    bool rightAligned;
};

const Column kColumns[] = {
    {"商品编号", 1300, false}, {"名称及规格", 3900, false}, {"库存数量", 1200, true},
    {"单位", 800, false},      {"成本均价", 1400, true},     {"金额", 1900, true},
};
constexpr int RowsPerPage = (BodyBottom - FirstRowY) / RowHeight - 1;

QString fitted(const PrintCanvas& canvas, const QString& text, int width)
{
    if (canvas.textWidth(TextSize, text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("…");
    QString t = text;
    while (!t.isEmpty() && canvas.textWidth(TextSize, t + ellipsis) > width)
        t.chop(1);
    return t + ellipsis;
}

void printCentred(PrintCanvas& canvas, int y, int size, const QString& text)
{
    canvas.printAt(std::max(Left, (PageWidth - canvas.textWidth(size, text)) / 2), y, size, text);
}

QString shown(const ExportCell& cell)
{
    switch (cell.kind()) {
    case ExportCell::Kind::Text:
        return cell.text();
    case ExportCell::Kind::Number:
        return cell.decimals() < 0 ? cell.number().toString() : cell.number().toFixed(cell.decimals());
    default:
        return {};
    }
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
    return {QStringLiteral("A4"), QSizeF(210, 297)};
}

int StockPrint::pageCount(const StockSheet& sheet)
{
    return std::max<int>(1, int((sheet.rows.size() + RowsPerPage - 1) / RowsPerPage));
}

void StockPrint::drawPage(PrintCanvas& canvas, const StockSheet& sheet, int page)
{
    const int pages = pageCount(sheet);
    if (!sheet.company.isEmpty())
        printCentred(canvas, 450, 14, sheet.company);
    printCentred(canvas, 900, 18, sheet.title);
    if (!sheet.date.isEmpty())
        canvas.printAt(Right - canvas.textWidth(10, tr("日期：%1").arg(sheet.date)), 1450, 10,
                       tr("日期：%1").arg(sheet.date));

    canvas.line(Left, HeaderY - 60, Right, HeaderY - 60);
    int x = Left;
    for (const Column& c : kColumns) {
        const QString heading = tr(c.heading);
        const int tx = c.rightAligned ? x + c.width - CellPadding - canvas.textWidth(TextSize, heading)
                                      : x + CellPadding;
        canvas.printAt(tx, HeaderY, TextSize, heading);
        x += c.width;
    }
    canvas.line(Left, FirstRowY - 60, Right, FirstRowY - 60);

    const int first = page * RowsPerPage;
    const int last = std::min<int>(int(sheet.rows.size()), first + RowsPerPage);
    int y = FirstRowY;
    for (int i = first; i < last; ++i, y += RowHeight) {
        const QStringList& cells = sheet.rows.at(i);
        x = Left;
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QString text = fitted(canvas, cells.value(c), kColumns[c].width - 2 * CellPadding);
            const int tx = kColumns[c].rightAligned
                               ? x + kColumns[c].width - CellPadding - canvas.textWidth(TextSize, text)
                               : x + CellPadding;
            canvas.printAt(tx, y, TextSize, text);
            x += kColumns[c].width;
        }
    }
    canvas.line(Left, y, Right, y);
    if (page == pages - 1) {
        const QString total = tr("库存总金额：%1元").arg(formatMoney(sheet.total));
        canvas.printAt(Right - CellPadding - canvas.textWidth(10, total), y + 120, 10, total);
    }
    printCentred(canvas, FooterY, TextSize, tr("第 %1 页  共 %2 页").arg(page + 1).arg(pages));
}

PrintLayout StockPrint::pagesLayout(const StockSheet& sheet)
{
    // A preview repaints from the first job again, so the page wraps around.
    auto next = std::make_shared<int>(0);
    const int pages = pageCount(sheet);
    return [sheet, next, pages](PrintCanvas& canvas) { drawPage(canvas, sheet, (*next)++ % pages); };
}
