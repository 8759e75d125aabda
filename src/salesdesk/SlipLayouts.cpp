#include "salesdesk/SlipLayouts.h"

#include "common/Capitals.h"
#include "common/Formats.h"
#include "common/PaperFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(SlipLayouts)
};

enum Column { Code, Name, Unit, Quantity, Price, Amount, Remark, ColumnCount };
constexpr int NoColumn = -1;

// A grid line from the top of the grid down to bottom + step × R.
struct Vertical
{
    int x;
    int bottom;
};

// Everything that differs between the four sheets. A y that grows with the rows is given
// for R = 0 (or row 0) and moves down by rowStep per row.
struct Geometry
{
    int band, centreOffset;
    int unitNameSize;
    std::array<int, 4> headY; // unit name, address, phone, title
    int numberX, numberY;
    int customerX, customerY, customerSize;
    int dateX, dateY;
    int topLineX1, topLineX2, topLineY;
    int headingY;
    std::array<int, ColumnCount> headingX;
    int rowY, rowStep;
    std::array<int, ColumnCount> rowX;
    int nameSize;
    int gridLeft, gridRight, gridTop;
    std::vector<Vertical> verticals;
    int ruleY;
    bool shortTotalLabel;
    int totalX, totalY, totalSize, figureX;
    int bandTop;
    std::array<int, 2> bandX;
    int bandBottom, bandBottomLeft, bandBottomRight;
    int noteX, noteY, issuerX, issuerY, noteLine3X;
};

// 140x90
const Geometry Layout2{
    8000, 150, 16, {100, 500, 700, 900},
    5600, 1000, 200, 1200, 11, 5600, 1200,
    150, 7400, 1450,
    1550, {300, 2000, 3955, 4600, 5450, 6600, NoColumn},
    1850, 300, {300, 1380, 4000, 4600, 5500, 6500, NoColumn}, 10,
    200, 7400, 1500,
    {{200, 1990}, {7400, 1990}, {1250, 1800}, {3900, 1800}, {4500, 1800}, {5300, 1800}, {6400, 1800}},
    1800,
    false, 300, 1875, 10, 5700,
    1600, {200, 19700}, 2100, 200, 7400,
    200, 2150, 200, 2700, 2000,
};

// 105x90: no code or remark column, the name smaller.
const Geometry Layout3{
    6000, 1, 15, {100, 500, 700, 900},
    4000, 1000, 200, 1200, 10, 4000, 1200,
    150, 5900, 1450,
    1550, {NoColumn, 500, 2455, 3200, 4050, 5100, NoColumn},
    1850, 300, {NoColumn, 300, 2550, 3200, 3950, 4950, NoColumn}, 9,
    200, 5900, 1500,
    {{200, 1990}, {5900, 1990}, {2450, 1800}, {3050, 1800}, {3850, 1800}, {4850, 1800}},
    1800,
    true, 300, 1875, 9, 4500,
    1600, {200, 19700}, 2100, 200, 6000,
    200, 2150, 200, 2700, 2000,
};

// 210x90
const Geometry Layout1{
    10500, 700, 16, {100, 500, 700, 900},
    9200, 1000, 700, 1200, 11, 9200, 1200,
    700, 11200, 1450,
    1550, {900, 3000, 5455, 6200, 7150, 8200, 9600},
    1850, 300, {800, 2100, 5500, 6100, 7000, 8000, 9100}, 10,
    700, 11200, 1500,
    {{700, 1990}, {11200, 1990}, {1950, 1800}, {5400, 1800}, {6000, 1800}, {6900, 1800},
     {7900, 1800}, {9000, 1800}},
    1800,
    false, 800, 1875, 10, 8700,
    1600, {700, 11200}, 2100, 700, 11200,
    700, 2150, 700, 2700, 2500,
};

// 210x140: the 210x90 columns, lower on the sheet and with taller rows.
const Geometry Layout0{
    10500, 700, 16, {400, 800, 1000, 1200},
    9200, 1400, 700, 1600, 11, 9200, 1600,
    700, 11200, 1900,
    2100, {900, 3000, 5455, 6200, 7150, 8200, 9600},
    2500, 400, {800, 2100, 5500, 6100, 7000, 8000, 9100}, 10,
    700, 11200, 2000,
    {{700, 2390}, {1950, 2390}, {5400, 2390}, {6000, 2390}, {6900, 2390}, {7900, 2390},
     {9000, 2390}, {11200, 2350}},
    2390,
    false, 800, 2540, 10, 8700,
    2000, {700, 11200}, 2790, 700, 11200,
    700, 2990, 700, 3690, 2500,
};

const Geometry* geometryFor(const QString& code)
{
    if (code == u"1")
        return &Layout1;
    if (code == u"0")
        return &Layout0;
    if (code == u"2")
        return &Layout2;
    if (code == u"3")
        return &Layout3;
    return nullptr;
}

int paperHeight(const QString& code)
{
    return paperFormatFor(code)->sizeTwips().height();
}

bool isNarrow(const QString& code)
{
    return code == u"2" || code == u"3";
}

// A short document still gets five ruled rows.
constexpr int MinimumRows = 5;

// Beyond the band a long text starts further left, but never off the sheet.
int centred(int band, int offset, int width)
{
    return std::max(0, (band - width) / 2 + offset);
}

struct SlipPrint
{
    const SlipHeading& heading;
    QString numberLine;
    QString customerLine;
    QString dateLine;
    QString issuerLine;
    const QList<SlipLine>& lines;
    bool withPrices = true;
    int priceX = NoColumn;     // row price column when it differs from the sheet's
    int noteLine3X = NoColumn; // when it differs from the sheet's
    QString paidBy;
};

constexpr int CellPadding = 60;

// A cell's text ends before the grid's next rule to its right.
int cellWidth(const Geometry& g, int x)
{
    int end = g.gridRight;
    for (const Vertical& v : g.verticals)
        if (v.x > x && v.x < end)
            end = v.x;
    return end - x - CellPadding;
}

// Where each line of a document goes: a name too long for its column even at a smaller
// size wraps, and its line takes a row of the grid for every line of the name.
struct PlacedLine
{
    qsizetype line;
    int page;
    int row;
    WrappedText name;
};

struct SlipPages
{
    QList<PlacedLine> lines;
    QList<int> rowsUsed; // per page
};

// Rows of a sheet: as many as leave the issuer line on the paper.
int rowsPerPage(const Geometry& g, int paperHeight)
{
    const int room = paperHeight - printTextHeight(10) - g.issuerY;
    return std::max(MinimumRows, room / g.rowStep);
}

SlipPages placeLines(const PrintCanvas& c, const Geometry& g, int paperHeight, const QList<SlipLine>& lines)
{
    const int capacity = rowsPerPage(g, paperHeight);
    const int nameWidth = cellWidth(g, g.rowX[Name]);
    SlipPages out;
    out.rowsUsed << 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& text = lines.at(i).name;
        WrappedText name{g.nameSize, {text}};
        const FittedText oneLine = fitToWidth(c, text, nameWidth, g.nameSize, std::min(g.nameSize, 8));
        if (oneLine.text == text)
            name.size = oneLine.size;
        else
            name.lines = wrapToWidth(c, text, nameWidth, g.nameSize);
        if (name.lines.size() > capacity) {
            // Beyond a whole sheet of rows (no name of the catalogue is that long).
            name.lines.resize(capacity);
            name.lines.last() = cutToWidth(c, name.lines.last() + QStringLiteral("…"), nameWidth, name.size);
        }
        const int rows = int(name.lines.size());
        if (out.rowsUsed.last() + rows > capacity)
            out.rowsUsed << 0;
        out.lines << PlacedLine{i, int(out.rowsUsed.size()) - 1, out.rowsUsed.last(), name};
        out.rowsUsed.last() += rows;
    }
    return out;
}

void drawHeading(PrintCanvas& c, const Geometry& g, const SlipPrint& p, int page, int pages)
{
    const SlipHeading& h = p.heading;

    // A company name or address wider than the sheet prints smaller (cut only below the
    // smallest size); one that fits keeps the layout's size and place.
    const int room = g.band - 600;
    const FittedText name = fitToWidth(c, h.unitName, room, g.unitNameSize);
    const FittedText address = fitToWidth(c, h.address, room, 10);
    const FittedText phone = fitToWidth(c, h.phone, room, 10);
    const int lineSize = std::min(address.size, phone.size);
    const int nameWidth = c.textWidth(name.size, name.text);
    const int lineWidth = std::max(c.textWidth(lineSize, address.text), c.textWidth(lineSize, phone.text));
    const int titleWidth = c.textWidth(15, h.title);
    c.printAt(centred(g.band, g.centreOffset, nameWidth), g.headY[0], name.size, name.text);
    c.printAt(centred(g.band, g.centreOffset, lineWidth), g.headY[1], lineSize, address.text);
    c.printAt(centred(g.band, g.centreOffset, lineWidth), g.headY[2], lineSize, phone.text);
    c.printAt(centred(g.band, g.centreOffset, titleWidth), g.headY[3], 15, h.title);

    if (pages > 1)
        c.printAt(g.customerX, g.numberY, 10, Texts::tr("第 %1 页 共 %2 页").arg(page + 1).arg(pages));
    c.printAt(g.numberX, g.numberY, 10, p.numberLine);
    c.printAt(g.customerX, g.customerY, g.customerSize, p.customerLine);
    c.printAt(g.dateX, g.dateY, 10, p.dateLine);

    c.line(g.topLineX1, g.topLineY, g.topLineX2, g.topLineY);

    static const char* const headings[ColumnCount] = {
        QT_TRANSLATE_NOOP("SlipLayouts", "商品编号"), QT_TRANSLATE_NOOP("SlipLayouts", "品 名 及 规 格"),
        QT_TRANSLATE_NOOP("SlipLayouts", "单 位"),    QT_TRANSLATE_NOOP("SlipLayouts", "数 量"),
        QT_TRANSLATE_NOOP("SlipLayouts", "单 价"),    QT_TRANSLATE_NOOP("SlipLayouts", "金 额"),
        QT_TRANSLATE_NOOP("SlipLayouts", "备 注"),
    };
    for (int col = 0; col < ColumnCount; ++col)
        if (g.headingX[col] != NoColumn)
            c.printAt(g.headingX[col], g.headingY, 10, Texts::tr(headings[col]));
}

void drawSlip(PrintCanvas& c, const Geometry& g, int paperHeight, const SlipPrint& p)
{
    const SlipHeading& h = p.heading;
    const SlipPages placed = placeLines(c, g, paperHeight, p.lines);
    const int pages = int(placed.rowsUsed.size());
    const int priceX = p.priceX != NoColumn ? p.priceX : g.rowX[Price];
    // Any cell too wide for its column prints smaller, so that it never runs into the next.
    const auto cell = [&](int col, int x, int y, int size, const QString& text) {
        if (g.rowX[col] == NoColumn)
            return;
        const FittedText fitted = fitToWidth(c, text, cellWidth(g, x), size);
        c.printAt(x, y, fitted.size, fitted.text);
    };

    qsizetype next = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            c.newPage();
        const bool last = page == pages - 1;
        drawHeading(c, g, p, page, pages);

        // A wrapped name's rows are one line of the document: no rule runs through it.
        QList<int> joined;
        for (; next < placed.lines.size() && placed.lines.at(next).page == page; ++next) {
            const PlacedLine& at = placed.lines.at(next);
            const SlipLine& line = p.lines.at(at.line);
            const int y = g.rowY + g.rowStep * at.row;
            cell(Code, g.rowX[Code], y, 10, line.code);
            for (qsizetype k = 0; k < at.name.lines.size(); ++k) {
                c.printAt(g.rowX[Name], y + g.rowStep * int(k), at.name.size, at.name.lines.at(k));
                if (k > 0)
                    joined << at.row + int(k);
            }
            cell(Unit, g.rowX[Unit], y, 10, line.unit);
            cell(Quantity, g.rowX[Quantity], y, 10, line.quantity.toString());
            if (p.withPrices) {
                cell(Price, priceX, y, 10, formatPrice(line.price));
                cell(Amount, g.rowX[Amount], y, 10, formatMoney(line.amount));
            }
            cell(Remark, g.rowX[Remark], y, 10, line.remark);
        }

        // Each vertical reaches as far down as the last ruled row needs it.
        const int rows = std::max(placed.rowsUsed.at(page), MinimumRows);
        const int grow = g.rowStep * rows;
        c.line(g.gridLeft, g.gridTop, g.gridRight, g.gridTop);
        for (const Vertical& v : g.verticals)
            c.line(v.x, g.gridTop, v.x, v.bottom + grow);
        for (int k = 0; k <= rows; ++k) {
            if (joined.contains(k))
                continue;
            const int y = g.ruleY + g.rowStep * k;
            c.line(g.gridLeft, y, g.gridRight, y);
        }

        const int totalY = g.totalY + grow;
        if (!last) {
            c.printAt(g.totalX, totalY, g.totalSize, Texts::tr("（续下页）"));
        } else {
            const QString totalLabel =
                g.shortTotalLabel ? Texts::tr("合计金额：") : Texts::tr("合计金额（大写）：");
            if (p.withPrices) {
                const Decimal total = slipTotal(p.lines);
                c.printAt(g.totalX, totalY, g.totalSize, totalLabel + AmountToCapitals(total));
                c.printAt(g.figureX, totalY, g.totalSize, AmountFigureForm(total));
            } else {
                // A paper without prices does not tell the total either, in words or in figures.
                c.printAt(g.totalX, totalY, g.totalSize, totalLabel);
            }
        }
        const int bandBottom = g.bandBottom + grow;
        for (int x : g.bandX)
            c.line(x, g.bandTop, x, bandBottom);
        c.line(g.bandBottomLeft, bandBottom, g.bandBottomRight, bandBottom);
        if (!last)
            continue;

        QString note = Texts::tr("说明: ") + h.noteLine2.trimmed();
        if (!p.paidBy.isEmpty())
            note += QStringLiteral("  ") + Texts::tr("付款方式：") + p.paidBy;
        c.printAt(g.noteX, g.noteY + grow, 9, note);
        const int issuerY = g.issuerY + grow;
        c.printAt(g.issuerX, issuerY, 10, p.issuerLine);
        // The third note stands at its place; only when a long issuer line would run into it
        // does it move to just after that line.
        const QString noteLine3 = h.noteLine3.trimmed();
        int noteLine3X = p.noteLine3X != NoColumn ? p.noteLine3X : g.noteLine3X;
        const int issuerEnd = g.issuerX + c.textWidth(10, p.issuerLine);
        if (!noteLine3.isEmpty() && issuerEnd > noteLine3X)
            noteLine3X = issuerEnd + 100;
        c.printAt(noteLine3X, issuerY, 10, noteLine3);
    }
}

} // namespace

QString SlipLine::packName() const
{
    return factor == Decimal::fromInt(1) ? QString() : unit.trimmed();
}

QString SlipLine::quantityText() const
{
    const QString pack = packName();
    return pack.isEmpty() ? quantity.toString() : quantity.toString() + QLatin1Char(' ') + pack;
}

Decimal slipTotal(const QList<SlipLine>& lines)
{
    QList<Decimal> amounts;
    for (const SlipLine& line : lines)
        amounts << line.amount;
    return printedTotal(amounts);
}

namespace SlipLayouts {

bool isSlipLayout(const QString& code)
{
    return geometryFor(code) != nullptr;
}

bool drawSaleSlip(PrintCanvas& canvas, const QString& layout, const SaleSlip& slip)
{
    const Geometry* g = geometryFor(layout);
    if (!g)
        return false;
    SlipPrint print{slip.heading, Texts::tr("编号: ") + slip.number,
                    Texts::tr("客户名称: ") + slip.customer, Texts::tr("日期: ") + slip.date,
                    Texts::tr("开票人：") + slip.issuer, slip.lines};
    print.paidBy = slip.paidBy;
    drawSlip(canvas, *g, paperHeight(layout), print);
    return true;
}

bool drawReturnSlip(PrintCanvas& canvas, const QString& layout, const ReturnSlip& slip)
{
    const Geometry* g = geometryFor(layout);
    if (!g)
        return false;
    SlipPrint print{slip.heading, Texts::tr("编号: "), Texts::tr("客户名称: ") + slip.customer,
                    Texts::tr("日期: ") + slip.date, Texts::tr("开票人：") + slip.issuer, slip.lines};
    if (isNarrow(layout))
        print.noteLine3X = 1500;
    drawSlip(canvas, *g, paperHeight(layout), print);
    return true;
}

bool drawReprint(PrintCanvas& canvas, const QString& layout, const ReprintSlip& slip)
{
    const Geometry* g = geometryFor(layout);
    if (!g)
        return false;
    SlipPrint print{slip.heading, Texts::tr("编号: ") + slip.number,
                    Texts::tr("客户名称: ") + slip.customer, Texts::tr("日期: ") + slip.date,
                    Texts::tr("发货单位及经手人：") + slip.shipper, slip.lines};
    print.withPrices = slip.withPrices;
    if (slip.withPrices)
        print.paidBy = slip.paidBy;
    print.noteLine3X = isNarrow(layout) ? 800 : 1100;
    if (layout == u"2")
        print.priceX = 5400;
    drawSlip(canvas, *g, paperHeight(layout), print);
    return true;
}

namespace {

constexpr int TicketBand = 4000;
constexpr int TicketRight = 3900; // where the ticket's rules end
constexpr int TicketRowStep = 400;
constexpr int TicketPaidByStep = 260;

int ticketFooterY(const Ticket& ticket)
{
    return 1700 + TicketRowStep * int(ticket.lines.size());
}

} // namespace

void drawTicket(PrintCanvas& c, const Ticket& ticket)
{
    QString company = ticket.company;
    company.removeIf([](QChar ch) { return ch.isSpace(); });
    // x = (4000 − W / 2) / 2 + 100, as the ticket has always placed its company line.
    c.printAt(std::max(0, (TicketBand - c.textWidth(11, company) / 2) / 2 + 100), 100, 11, company);

    const QString number = Texts::tr("编号：") + ticket.number;
    const QString when = Texts::tr("时间：") + ticket.date;
    c.printAt(100, 700, 9, number);
    // A time of day after the date would run past the rule: end it at the rule, but never
    // over the number.
    const int whenX = std::min(2000, TicketRight - c.textWidth(9, when));
    c.printAt(std::max(whenX, 100 + c.textWidth(9, number) + 100), 700, 9, when);

    c.line(100, 950, TicketRight, 950);
    c.printAt(100, 1000, 9, Texts::tr("商品名称及规格"));
    c.printAt(1000, 1200, 9, Texts::tr("数量"));
    c.printAt(1800, 1200, 9, Texts::tr("单价"));
    c.printAt(3000, 1200, 9, Texts::tr("金额"));

    for (qsizetype i = 0; i < ticket.lines.size(); ++i) {
        const SlipLine& line = ticket.lines.at(i);
        const int y = 1400 + TicketRowStep * int(i);
        c.printAt(100, y, 9, line.name);
        c.printAt(1000, y + 200, 9, line.quantityText());
        c.printAt(1800, y + 200, 9, formatPrice(line.price));
        c.printAt(3000, y + 200, 9, formatMoney(line.amount));
    }

    const int footerY = ticketFooterY(ticket);
    c.line(100, footerY - 100, TicketRight, footerY - 100);
    c.printAt(100, footerY, 9, Texts::tr("收款人：") + ticket.payee);
    c.printAt(2000, footerY, 9, Texts::tr("合计金额：") + formatMoney(slipTotal(ticket.lines)));
    if (!ticket.paidBy.isEmpty())
        c.printAt(100, footerY + TicketPaidByStep, 9, Texts::tr("付款方式：") + ticket.paidBy);
}

int ticketBottom(const Ticket& ticket)
{
    // The footer line of text at size 9 is a little over 200 twips high.
    return ticketFooterY(ticket) + 300 + (ticket.paidBy.isEmpty() ? 0 : TicketPaidByStep);
}

} // namespace SlipLayouts
