#pragma once

#include "common/PaperFormat.h"
#include "common/PrintCanvas.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// One column of a printed list; the width is in twips.
struct ListColumn
{
    QString heading;
    int width = 0;
    bool rightAligned = false;
    // A text too wide goes on over further lines of its row instead of being cut.
    bool wraps = false;
    // Room kept clear before a left-aligned text, beyond the cell's padding: a text column
    // after a column of amounts would otherwise read as one with it.
    int lead = 0;
};

struct Session;

// A list on A4 portrait pages: the company and the title centred at the top, one line of
// particulars under them, the column headings, as many rows as fit a page, the total line
// under the last row of the last page and the page number at the foot of every page.
struct ListSheet
{
    QString company; // left out when empty
    QString contact; // address and telephone under the company; left out when empty
    QString title;
    // The line under the title, on the left, in the middle and on the right; an empty one
    // is left out.
    QString noteLeft;
    QString noteCentre;
    QString noteRight;
    QList<ListColumn> columns;
    // One text per column; a text too wide for its column is cut short with "…", or
    // wrapped in a column that wraps.
    QList<QStringList> rows;
    QString totalLine;
    // Printed on the left of the total line (a statement's amount in capitals).
    QString totalLeft;
};

class ListPrint
{
    Q_DECLARE_TR_FUNCTIONS(ListPrint)

public:
    static PaperFormat paper();
    // The session's print heading: address and telephone on one line.
    static QString contactLine(const Session& session);
    // Pages for this many rows: at least one, so an empty list still prints its headings.
    static int pageCount(qsizetype rows);
    // Rows that wrap are measured as the printer measures them.
    static int pageCount(const ListSheet& sheet);
    // Draws page `page` (0-based) on a job that is begun.
    static void drawPage(PrintCanvas& canvas, const ListSheet& sheet, int page);
    // Draws the next page on every job: print it with pageCount() copies.
    static PrintLayout pagesLayout(const ListSheet& sheet);

private:
    // `starts`: the first row of every page, then the end.
    static void drawPage(PrintCanvas& canvas, const ListSheet& sheet, int page, const QList<int>& starts);
};
