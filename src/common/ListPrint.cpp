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

void printInColumn(PrintCanvas& canvas, int x, int y, const ListColumn& column, const QString& text)
{
    const int tx = column.rightAligned ? x + column.width - CellPadding - canvas.textWidth(TextSize, text)
                                       : x + CellPadding;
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

void ListPrint::drawPage(PrintCanvas& canvas, const ListSheet& sheet, int page)
{
    const int pages = pageCount(sheet);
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

    const int first = page * RowsPerPage;
    const int last = std::min<int>(int(sheet.rows.size()), first + RowsPerPage);
    int y = FirstRowY;
    for (int i = first; i < last; ++i, y += RowHeight) {
        const QStringList& cells = sheet.rows.at(i);
        x = Left;
        for (int c = 0; c < int(sheet.columns.size()); ++c) {
            const ListColumn& column = sheet.columns.at(c);
            printInColumn(canvas, x, y, column, fitted(canvas, cells.value(c), column.width - 2 * CellPadding));
            x += column.width;
        }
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
    const int pages = pageCount(sheet);
    return [sheet, next, pages](PrintCanvas& canvas) { drawPage(canvas, sheet, (*next)++ % pages); };
}
