/*
 * Lays a till ticket out as rows of fixed-width text, then turns the rows into printer bytes.
 * rows() and testRows() build the rows with wrap() and the padding helpers, all of which measure
 * width with EscPos::columns, so a Chinese character counts as two columns. encode() then sends
 * the rows either as GB18030 text, with headings in bold double height, or as one raster drawn by
 * picture(). Both paths end with a feed and a cut.
 */
#include "ticketprinter/EscPosTicket.h"

#include "common/Formats.h"
#include "ticketprinter/EscPos.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace {

// The widths of the four columns of a line: name, quantity, price, amount.
struct Columns
{
    // Widths are in printer columns, and each set adds up to its row width: 20+8+9+11 = 48 and
    // 12+6+7+7 = 32.
    int name, quantity, price, amount;
};

Columns columnsFor(int width)
{
    // A width of 48 or more takes the wide set; anything narrower, 32 included, takes the narrow
    // one.
    if (width >= 48)
        return {20, 8, 9, 11};
    return {12, 6, 7, 7};
}

QString spaces(int n)
{
    // A negative count gives an empty string, so text wider than its column passes through
    // unpadded.
    return QString(std::max(0, n), u' ');
}

QString padRight(const QString& text, int width)
{
    return text + spaces(width - EscPos::columns(text));
}

QString padLeft(const QString& text, int width)
{
    return spaces(width - EscPos::columns(text)) + text;
}

QString centred(const QString& text, int width)
{
    // The left margin rounds down and nothing is padded on the right: 5 columns of text at width
    // 32 get 13 leading blanks.
    return spaces((width - EscPos::columns(text)) / 2) + text;
}

// A label on the left and its figure on the right of one row; a label too long for both
// keeps its figure on a row of its own.
QList<EscPosTicket::Row> labelled(const QString& label, const QString& figure, int width)
{
    // The +1 keeps at least one blank between label and figure. At width 32, a 10-column label and
    // a 7-column figure share a row, with the figure right-aligned in the remaining 22 columns.
    if (EscPos::columns(label) + 1 + EscPos::columns(figure) <= width)
        return {{label + padLeft(figure, width - EscPos::columns(label)), false}};
    QList<EscPosTicket::Row> out;
    for (const QString& piece : EscPosTicket::wrap(label, width))
        out.append({piece, false});
    out.append({padLeft(figure, width), false});
    return out;
}

void addWrapped(QList<EscPosTicket::Row>& out, const QString& text, int width, bool heading = false)
{
    for (const QString& piece : EscPosTicket::wrap(text, width))
        out.append({piece, heading});
}

void addCentred(QList<EscPosTicket::Row>& out, const QString& text, int width, bool heading = false)
{
    for (const QString& piece : EscPosTicket::wrap(text, width))
        out.append({centred(piece, width), heading});
}

} // namespace

// The text is walked one character at a time, a surrogate pair counting as one. A piece is closed
// when the next character would pass `width`, and its trailing blanks are dropped. A piece closes
// only when it holds something, so a character wider than `width` still gets a row of its own.
// Empty text yields one empty piece, so callers may always take first().
QStringList EscPosTicket::wrap(const QString& text, int width)
{
    QStringList out;
    QString piece;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            n = 2;
        const QString ch = text.mid(i, n);
        i += n - 1;
        const int w = EscPos::columns(ch);
        if (used + w > width && !piece.isEmpty()) {
            // A word cut in two ("6x150", "4寸") moves whole to the next row when a blank
            // before it leaves the row something to print.
            QString carried;
            const qsizetype blank = piece.lastIndexOf(u' ');
            // The word is carried only when the breaking character and the piece's end are both
            // non-blank, and a blank after the piece's first position leaves non-blank text before
            // it. "AB CDEFG" at width 6 breaks as "AB", "CDEFG" rather than "AB CDE", "FG".
            if (ch != u" " && !piece.endsWith(u' ') && blank > 0 && !piece.left(blank).trimmed().isEmpty()) {
                carried = piece.mid(blank + 1);
                piece.truncate(blank);
            }
            while (piece.endsWith(u' '))
                piece.chop(1);
            out.append(piece);
            piece = carried;
            used = EscPos::columns(carried);
            // A blank that causes a break with nothing carried is dropped, so the next row does
            // not begin with it.
            if (ch == u" " && piece.isEmpty())
                continue; // a blank at a break starts no row
        }
        piece += ch;
        used += w;
    }
    // The last piece is kept unless it is empty and earlier rows exist.
    if (!piece.isEmpty() || out.isEmpty())
        out.append(piece);
    return out;
}

QList<EscPosTicket::Row> EscPosTicket::rows(const TicketContent& ticket, int width)
{
    QList<Row> out;
    QString company = ticket.company;
    // Every whitespace character is removed, so "A B" heads the ticket as "AB".
    company.removeIf([](QChar ch) { return ch.isSpace(); });
    addCentred(out, company, width, true);
    // Address and phone each get a centred row only when they are not blank after trimming.
    for (const QString& line : {ticket.address.trimmed(), ticket.phone.trimmed()})
        if (!line.isEmpty())
            addCentred(out, line, width);
    addWrapped(out, tr("编号：") + ticket.number, width);
    addWrapped(out, tr("时间：") + ticket.date, width);
    const QString rule(width, u'-');
    out.append({rule, false});

    const Columns c = columnsFor(width);
    out.append({padRight(tr("商品名称"), c.name) + padLeft(tr("数量"), c.quantity) + padLeft(tr("单价"), c.price)
                    + padLeft(tr("金额"), c.amount),
                false});
    for (const TicketContent::Line& line : ticket.lines) {
        // A pack unit follows its quantity after a blank, as in "2 箱".
        const QString quantity =
            line.unit.isEmpty() ? line.quantity.toString() : line.quantity.toString() + QLatin1Char(' ') + line.unit;
        const QString price = formatPrice(line.price);
        const QString amount = formatMoney(line.amount);
        // Each figure keeps a blank before it; one too wide for its column moves the
        // figures to a row of their own under the name.
        const bool fits = EscPos::columns(quantity) < c.quantity && EscPos::columns(price) < c.price
                          && EscPos::columns(amount) < c.amount;
        if (fits) {
            // The name wraps within its column. The first piece shares the row with the figures;
            // the other pieces follow alone, unindented. Wrapping an empty name still gives one
            // piece, so first() always has something to return.
            const QStringList name = wrap(line.name.trimmed(), c.name);
            out.append({padRight(name.first(), c.name) + padLeft(quantity, c.quantity) + padLeft(price, c.price)
                            + padLeft(amount, c.amount),
                        false});
            for (qsizetype i = 1; i < name.size(); ++i)
                out.append({name.at(i), false});
        } else {
            // Here the name takes the full width, and the figures follow on an indented row as
            // "quantity x price", with the amount on the right.
            addWrapped(out, line.name.trimmed(), width);
            const QString figures = quantity + QStringLiteral(" x ") + price;
            for (const Row& r : labelled(QStringLiteral("  ") + figures, amount, width))
                out.append(r);
        }
    }
    out.append({rule, false});
    // The total comes from TicketContent::total(), not from summing here.
    out += labelled(tr("合计金额："), formatMoney(ticket.total()), width);
    // Each optional row prints whenever its value is present, a zero included.
    if (ticket.handed)
        out += labelled(tr("收款："), formatMoney(*ticket.handed), width);
    if (ticket.change)
        out += labelled(tr("找零："), formatMoney(*ticket.change), width);
    if (ticket.debt)
        out += labelled(tr("欠款："), formatMoney(*ticket.debt), width);
    if (!ticket.paidBy.isEmpty())
        addWrapped(out, tr("付款方式：") + ticket.paidBy, width);
    // The payee row is always printed, even with an empty payee.
    addWrapped(out, tr("收款人：") + ticket.payee, width);
    return out;
}

QList<EscPosTicket::Row> EscPosTicket::testRows(const QString& company, const QString& time, int width)
{
    QList<Row> out;
    QString name = company;
    name.removeIf([](QChar ch) { return ch.isSpace(); });
    if (!name.isEmpty())
        addCentred(out, name, width, true);
    addCentred(out, tr("小票打印机测试"), width);
    out.append({QString(width, u'-'), false});
    // At width 48 this reads "每行 48 个字符（24 个汉字）".
    addWrapped(out, tr("纸宽：每行 %1 个字符（%2 个汉字）").arg(width).arg(width / 2), width);
    QString ruler;
    // Each position shows the last digit of its column number, so a 32-column ruler ends in "12".
    for (int i = 1; i <= width; ++i)
        ruler += QChar(u'0' + i % 10);
    out.append({ruler, false});
    addWrapped(out, tr("中文：商品名称 数量 单价 金额 合计 收款 找零"), width);
    out += labelled(tr("金额右对齐："), QStringLiteral("1234.50"), width);
    addWrapped(out, tr("时间：") + time, width);
    out.append({QString(width, u'-'), false});
    return out;
}

QByteArray EscPosTicket::encode(const QList<Row>& rows, const TicketPrinterSettings& settings)
{
    // The printer is reset first, so modes left over from an earlier print do not carry into this
    // one.
    QByteArray out = EscPos::init();
    // In picture mode the headings are drawn into the image, so no bold or height commands are
    // sent.
    if (settings.mode == TicketPrinterSettings::Mode::Picture) {
        out += EscPos::raster(picture(rows, settings.dots(), settings.columns()));
    } else {
        out += EscPos::chineseOn();
        // Each heading's bold and double height are switched off after its row, so the next row
        // prints plain.
        for (const Row& row : rows) {
            if (row.heading)
                out += EscPos::bold(true) + EscPos::doubleHeight(true);
            out += EscPos::gb18030(row.text) + '\n';
            if (row.heading)
                out += EscPos::doubleHeight(false) + EscPos::bold(false);
        }
        out += EscPos::chineseOff();
    }
    // The last rows clear the knife before the cut.
    out += EscPos::feedLines(3);
    out += EscPos::cut();
    return out;
}

QImage EscPosTicket::picture(const QList<Row>& rows, int dots, int columns)
{
    // A character cell of the printer's own 12 x 24 font: each character drawn in its
    // cells keeps the columns of the text mode.
    const int cell = dots / columns;
    const int rowHeight = 2 * cell + 6;
    // The height starts at 8 so the drawing, which begins at y = 4, has a 4-dot margin above and
    // below.
    int height = 8;
    for (const Row& r : rows)
        height += r.heading ? 2 * rowHeight : rowHeight;
    QImage image(dots, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont font(QStringLiteral("WenQuanYi Micro Hei Mono"));
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(2 * cell - 2);
    // Without antialiasing every pixel is pure black or white, so raster()'s threshold keeps the
    // glyphs exactly as drawn.
    font.setStyleStrategy(QFont::NoAntialias);
    int y = 4;
    for (const Row& r : rows) {
        QFont f = font;
        f.setBold(r.heading);
        p.setFont(f);
        const int h = r.heading ? 2 * rowHeight : rowHeight;
        p.save();
        p.translate(0, y);
        // A heading is drawn in a normal row box scaled twice as tall, which fills its doubled
        // slot.
        if (r.heading)
            p.scale(1, 2);
        int x = 0;
        const QString& text = r.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype n = 1;
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                n = 2;
            const QString ch = text.mid(i, n);
            i += n - 1;
            // Each character is centred in a box as wide as its columns times the cell, so every
            // character lands where text mode would print it. A blank only advances x.
            const int w = EscPos::columns(ch) * cell;
            if (ch != u" ")
                p.drawText(QRect(x, 0, w, rowHeight), Qt::AlignCenter, ch);
            x += w;
        }
        p.restore();
        y += h;
    }
    // The painter is ended before the image is returned, so the image holds the finished drawing.
    p.end();
    return image;
}
