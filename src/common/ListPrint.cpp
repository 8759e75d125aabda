#include "common/ListPrint.h"

#include "common/Session.h"

#include <algorithm>
#include <memory>

namespace {

// A4 portrait, in twips.
constexpr int PageWidth = 11906;
constexpr int Left = 700;
constexpr int Right = PageWidth - 700;
constexpr int NoteY = 1450;
constexpr int HeaderY = 1900;
constexpr int FirstRowY = 2250;
constexpr int RowHeight = 330;
constexpr int BodyBottom = 15700;
constexpr int FooterY = 16100;
constexpr int TextSize = 9;
constexpr int NoteSize = 10;
constexpr int ContactSize = 9;
constexpr int CellPadding = 60;

// Rows on a page; the last page also holds the total line.
constexpr int RowsPerPage = (BodyBottom - FirstRowY) / RowHeight - 1;

QString fitted(const PrintCanvas& canvas, const QString& text, int width, int size = TextSize)
{
    return cutToWidth(canvas, text, width, size);
}

// A heading too wide for the paper (a long company name or address) is printed smaller,
// and cut only when even the smallest size does not hold it.
void printCentred(PrintCanvas& canvas, int y, int size, const QString& text)
{
    const FittedText shown = fitToWidth(canvas, text, Right - Left, size);
    canvas.printAt(std::max(Left, (PageWidth - canvas.textWidth(shown.size, shown.text)) / 2), y, shown.size,
                   shown.text);
}

// The lines of each cell of a row: one, unless its column wraps.
QList<QStringList> rowCells(const PrintCanvas& canvas, const ListSheet& sheet, const QStringList& cells)
{
    QList<QStringList> out;
    for (int c = 0; c < int(sheet.columns.size()); ++c) {
        const ListColumn& column = sheet.columns.at(c);
        const int width = column.width - 2 * CellPadding - column.lead;
        out << (column.wraps ? wrapToWidth(canvas, cells.value(c), width, TextSize)
                             : QStringList{fitted(canvas, cells.value(c), width)});
    }
    return out;
}

int rowHeight(qsizetype lines)
{
    return RowHeight + lineStep(TextSize) * int(std::max<qsizetype>(lines, 1) - 1);
}

int rowHeight(const QList<QStringList>& cells)
{
    qsizetype lines = 1;
    for (const QStringList& cell : cells)
        lines = std::max(lines, cell.size());
    return rowHeight(lines);
}

// The first row of every page, and the end: rows fill a page down to its foot, and the
// last page keeps room for the total line.
QList<int> pageStarts(const PrintCanvas& measuring, const ListSheet& sheet)
{
    QList<int> wrapping;
    for (int c = 0; c < int(sheet.columns.size()); ++c)
        if (sheet.columns.at(c).wraps)
            wrapping << c;
    QList<int> starts;
    if (wrapping.isEmpty()) {
        for (int first = 0; first < sheet.rows.size(); first += RowsPerPage)
            starts << first;
    } else {
        int y = FirstRowY;
        for (int i = 0; i < int(sheet.rows.size()); ++i) {
            qsizetype lines = 1;
            for (int c : wrapping)
                lines = std::max(lines, wrapToWidth(measuring, sheet.rows.at(i).value(c),
                                                    sheet.columns.at(c).width - 2 * CellPadding - sheet.columns.at(c).lead,
                                                    TextSize)
                                            .size());
            const int height = rowHeight(lines);
            if (starts.isEmpty() || (y + height > BodyBottom - RowHeight && y > FirstRowY)) {
                starts << i;
                y = FirstRowY;
            }
            y += height;
        }
    }
    if (starts.isEmpty())
        starts << 0;
    starts << int(sheet.rows.size());
    return starts;
}

// Page breaks as the printer measures them, whatever canvas draws.
QList<int> printerPageStarts(const ListSheet& sheet)
{
    return pageStarts(RecordingCanvas(RecordingCanvas::Widths::RealFont), sheet);
}

void printInColumn(PrintCanvas& canvas, int x, int y, const ListColumn& column, const QString& text)
{
    const int tx = column.rightAligned ? x + column.width - CellPadding - canvas.textWidth(TextSize, text)
                                       : x + CellPadding + column.lead;
    canvas.printAt(tx, y, TextSize, text);
}

} // namespace

QString ListPrint::contactLine(const Session& session)
{
    QStringList parts{session.PrintAddress.trimmed(), session.PrintPhone.trimmed()};
    parts.removeAll(QString());
    return parts.join(QStringLiteral("    "));
}

PaperFormat ListPrint::paper()
{
    return {QStringLiteral("A4"), QSizeF(210, 297)};
}

int ListPrint::pageCount(qsizetype rows)
{
    return std::max<int>(1, int((rows + RowsPerPage - 1) / RowsPerPage));
}

int ListPrint::pageCount(const ListSheet& sheet)
{
    return int(printerPageStarts(sheet).size()) - 1;
}

void ListPrint::drawPage(PrintCanvas& canvas, const ListSheet& sheet, int page)
{
    drawPage(canvas, sheet, page, printerPageStarts(sheet));
}

void ListPrint::drawPage(PrintCanvas& canvas, const ListSheet& sheet, int page, const QList<int>& starts)
{
    const int pages = int(starts.size()) - 1;
    // With a contact line the company moves up to make room for it above the title.
    if (!sheet.company.isEmpty())
        printCentred(canvas, sheet.contact.isEmpty() ? 450 : 250, 14, sheet.company);
    if (!sheet.contact.isEmpty())
        printCentred(canvas, 620, ContactSize, sheet.contact);
    printCentred(canvas, 900, 18, sheet.title);
    // The three notes share one line: one that would run into the next is cut short.
    constexpr int NoteGap = 300;
    int nextNote = Right + NoteGap;
    if (!sheet.noteRight.isEmpty()) {
        nextNote = Right - canvas.textWidth(NoteSize, sheet.noteRight);
        canvas.printAt(nextNote, NoteY, NoteSize, sheet.noteRight);
    }
    if (!sheet.noteCentre.isEmpty()) {
        const int x = std::max(Left, (PageWidth - canvas.textWidth(NoteSize, sheet.noteCentre)) / 2);
        canvas.printAt(x, NoteY, NoteSize, fitted(canvas, sheet.noteCentre, nextNote - NoteGap - x, NoteSize));
        nextNote = x;
    }
    if (!sheet.noteLeft.isEmpty())
        canvas.printAt(Left, NoteY, NoteSize, fitted(canvas, sheet.noteLeft, nextNote - NoteGap - Left, NoteSize));

    canvas.line(Left, HeaderY - 60, Right, HeaderY - 60);
    int x = Left;
    for (const ListColumn& c : sheet.columns) {
        printInColumn(canvas, x, HeaderY, c, c.heading);
        x += c.width;
    }
    canvas.line(Left, FirstRowY - 60, Right, FirstRowY - 60);

    int y = FirstRowY;
    const bool onAPage = page >= 0 && page < pages;
    for (int i = onAPage ? starts.at(page) : 0; onAPage && i < starts.at(page + 1); ++i) {
        const QList<QStringList> cells = rowCells(canvas, sheet, sheet.rows.at(i));
        x = Left;
        for (int c = 0; c < int(sheet.columns.size()); ++c) {
            const ListColumn& column = sheet.columns.at(c);
            for (qsizetype k = 0; k < cells.at(c).size(); ++k)
                printInColumn(canvas, x, y + lineStep(TextSize) * int(k), column, cells.at(c).at(k));
            x += column.width;
        }
        y += rowHeight(cells);
    }
    canvas.line(Left, y, Right, y);
    if (page == pages - 1 && !sheet.totalLeft.isEmpty())
        canvas.printAt(Left + CellPadding, y + 120, NoteSize, sheet.totalLeft);
    if (page == pages - 1 && !sheet.totalLine.isEmpty())
        canvas.printAt(Right - CellPadding - canvas.textWidth(NoteSize, sheet.totalLine), y + 120, NoteSize,
                       sheet.totalLine);
    printCentred(canvas, FooterY, TextSize, tr("第 %1 页 共 %2 页").arg(page + 1).arg(pages));
}

PrintLayout ListPrint::pagesLayout(const ListSheet& sheet)
{
    // A preview repaints from the first job again, so the page wraps around.
    auto next = std::make_shared<int>(0);
    const QList<int> starts = printerPageStarts(sheet);
    const int pages = int(starts.size()) - 1;
    return [sheet, next, pages, starts](PrintCanvas& canvas) { drawPage(canvas, sheet, (*next)++ % pages, starts); };
}
