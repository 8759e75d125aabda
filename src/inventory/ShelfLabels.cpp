#include "inventory/ShelfLabels.h"

#include "common/Formats.h"
#include "datastore/Database.h"
#include "inventory/BarcodeSymbol.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString ProductSql = QStringLiteral(
    "SELECT bianma, pinming, danwei, xiaoshoujia, tiaoma FROM pinming WHERE bianma = ? ORDER BY id LIMIT 1");

// Widest module drawn: wider bars only make a long symbol, not a better read one.
constexpr double WidestModule = 26; // twips, about 0.46 mm
// Narrower modules than this no label printer resolves: the code is printed as text.
constexpr double NarrowestModule = 6;

int textHeight(int size)
{
    return printTextHeight(size);
}

// Height of `lines` lines of text at `size`, as drawn one under the other.
int blockHeight(int size, int lines)
{
    return lines <= 0 ? 0 : (lines - 1) * lineStep(size) + textHeight(size);
}

// The name on at most `maxLines` lines, cut with "…" when even the smallest size needs more.
WrappedText nameLines(const PrintCanvas& canvas, const QString& name, int width, int maxLines, int size)
{
    WrappedText t = fitInLines(canvas, name, width, maxLines, size, 6);
    if (t.lines.size() > maxLines) {
        const QString rest = t.lines.mid(maxLines - 1).join(QString());
        t.lines = t.lines.first(maxLines - 1);
        t.lines << cutToWidth(canvas, rest, width, t.size);
    }
    return t;
}

void drawCentred(PrintCanvas& canvas, int left, int width, int y, int size, const QString& text)
{
    const FittedText fitted = fitToWidth(canvas, text, width, size, std::min(size, 5));
    canvas.printAt(left + (width - canvas.textWidth(fitted.size, fitted.text)) / 2, y, fitted.size, fitted.text);
}

// The bars and digits of `code` in the box, the digits along its bottom.
void drawBarcode(PrintCanvas& canvas, const QRect& box, const BarcodeSymbol& symbol, int digitSize)
{
    const QString& code = symbol.data();
    const int digitsTop = box.bottom() + 1 - textHeight(digitSize);
    const int total = symbol.quietLeft() + symbol.width() + symbol.quietRight();
    const double module = symbol.isValid() ? std::min(WidestModule, double(box.width()) / total) : 0;
    if (module < NarrowestModule || digitsTop - box.top() < 120) {
        drawCentred(canvas, box.left(), box.width(), digitsTop, digitSize, code);
        return;
    }
    const double origin = box.left() + (box.width() - module * total) / 2 + module * symbol.quietLeft();
    const auto at = [&](int m) { return int(std::lround(origin + m * module)); };
    const int barsTop = box.top();
    const int barsBottom = digitsTop - 10;
    const int guardsBottom = digitsTop + textHeight(digitSize) / 2;
    const QList<bool>& modules = symbol.modules();
    for (int m = 0; m < symbol.width();) {
        if (!modules.at(m)) {
            ++m;
            continue;
        }
        int end = m;
        while (end < symbol.width() && modules.at(end))
            ++end;
        const int bottom = symbol.isGuard(m) ? guardsBottom : barsBottom;
        canvas.fillRect(at(m), barsTop, at(end) - at(m), bottom - barsTop);
        m = end;
    }
    const QList<BarcodeSymbol::Digits> groups = symbol.readable();
    if (groups.size() == 1) {
        // A Code 128 text may be wider than its bars: it then takes the label's width.
        drawCentred(canvas, box.left(), box.width(), digitsTop, digitSize, groups.constFirst().text);
        return;
    }
    int size = digitSize;
    for (const BarcodeSymbol::Digits& g : groups)
        while (size > 4 && canvas.textWidth(size, g.text) > at(g.to) - at(g.from))
            --size;
    for (const BarcodeSymbol::Digits& g : groups) {
        const int left = at(g.from);
        const int textWidth = canvas.textWidth(size, g.text);
        const int x = std::clamp(left + (at(g.to) - left - textWidth) / 2, box.left(), box.right() + 1 - textWidth);
        canvas.printAt(x, digitsTop + textHeight(digitSize) - textHeight(size), size, g.text);
    }
}

LabelFormat sheet(const QString& name, int columns, int rows, QSizeF label, QPointF first, QSizeF pitch)
{
    return {name, PaperFormat{QStringLiteral("A4"), {210, 297}}, columns, rows, label, first, pitch};
}

LabelFormat roll(const QString& name, QSizeF label)
{
    return {name, PaperFormat{QStringLiteral("label"), label}, 1, 1, label, {0, 0}, label};
}

} // namespace

QRect LabelFormat::cell(int index) const
{
    const int column = index % std::max(1, columns);
    const int row = index / std::max(1, columns);
    const double left = firstMm.x() + column * pitchMm.width();
    const double top = firstMm.y() + row * pitchMm.height();
    const QPoint topLeft(mmToTwips(left), mmToTwips(top));
    const QPoint end(mmToTwips(left + labelMm.width()), mmToTwips(top + labelMm.height()));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

QString LabelItem::barcodeText() const
{
    const QString b = barcode.trimmed();
    return b.isEmpty() ? code.trimmed() : b;
}

BarcodeSymbol LabelItem::symbol() const
{
    return barcode.trimmed().isEmpty() ? BarcodeSymbol::encodeOwnCode(code) : BarcodeSymbol::encode(barcode);
}

ShelfLabels::ShelfLabels(const Database& db) : m_db(db) {}

QList<LabelItem> ShelfLabels::products(const QStringList& codes) const
{
    QList<LabelItem> out;
    for (const QString& code : codes) {
        m_db.forEachRow(ProductSql, {code.trimmed()}, [&](const QSqlQuery& q) {
            out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                        Decimal::fromVariant(q.value(3)), q.value(4).toString().trimmed(), 1});
            return false;
        });
    }
    return out;
}

ShelfLabels::Delivery ShelfLabels::stockIn(const QString& number) const
{
    // A product may be on more than one line of a delivery: its labels are counted once.
    // A label shows the base unit's price, so a box of 10 bought is ten of them.
    QStringList codes;
    QHash<QString, Decimal> bought;
    m_db.forEachRow(QStringLiteral("SELECT bianma, shuliang * huansuan FROM jinhuo WHERE b = ? ORDER BY id"), {number},
                    [&](const QSqlQuery& q) {
                        const QString code = q.value(0).toString().trimmed();
                        if (!bought.contains(code))
                            codes << code;
                        bought[code] += Decimal::fromVariant(q.value(1));
                        return true;
                    });
    Delivery d;
    d.items = products(codes);
    int left = MostLabels;
    for (int i = 0; i < d.items.size(); ++i) {
        const Decimal quantity = bought.value(d.items[i].code);
        const bool whole = quantity == quantity.truncated(0) && quantity.toInt64() >= 1;
        const qint64 wanted = whole ? quantity.toInt64() : 1;
        // Every product keeps at least one label.
        const qint64 room = std::max<qint64>(1, left - (d.items.size() - 1 - i));
        d.items[i].count = int(std::min(wanted, room));
        d.capped = d.capped || d.items[i].count < wanted;
        left -= d.items[i].count;
    }
    return d;
}

QString ShelfLabels::cappedNote()
{
    return tr("标签数量按进货数量计，一次最多%1张，已减少，可在下面修改。").arg(MostLabels);
}

const QList<LabelFormat>& ShelfLabels::formats()
{
    static const QList<LabelFormat> all = {
        sheet(tr("A4 3×8（70×37毫米）"), 3, 8, {70, 37}, {0, 0.5}, {70, 37}),
        sheet(tr("A4 3×7（70×42.3毫米）"), 3, 7, {70, 42.3}, {0, 0.45}, {70, 42.3}),
        sheet(tr("A4 3×7（63.5×38.1毫米）"), 3, 7, {63.5, 38.1}, {7.25, 15.15}, {66, 38.1}),
        sheet(tr("A4 2×7（99.1×38.1毫米）"), 2, 7, {99.1, 38.1}, {4.65, 15.15}, {101.6, 38.1}),
        sheet(tr("A4 4×10（48.5×25.4毫米）"), 4, 10, {48.5, 25.4}, {8, 21.5}, {48.5, 25.4}),
        roll(tr("标签打印机 40×30毫米"), {40, 30}),
        roll(tr("标签打印机 50×30毫米"), {50, 30}),
        roll(tr("标签打印机 60×40毫米"), {60, 40}),
    };
    return all;
}

int ShelfLabels::labelCount(const QList<LabelItem>& items)
{
    int n = 0;
    for (const LabelItem& item : items)
        n += std::max(0, item.count);
    return n;
}

int ShelfLabels::pageCount(const QList<LabelItem>& items, const LabelFormat& format, int skip)
{
    const int n = labelCount(items);
    if (n == 0)
        return 0;
    const int first = format.isRoll() ? 0 : std::clamp(skip, 0, format.perPage() - 1);
    return (first + n - 1) / format.perPage() + 1;
}

void ShelfLabels::drawLabel(PrintCanvas& canvas, const QRect& cell, const LabelItem& item)
{
    const int pad = std::clamp(cell.height() / 16, 57, 113);
    const QRect inner = cell.adjusted(pad, pad, -pad, -pad);
    const int h = inner.height();
    const int w = inner.width();
    const int nameSize = std::clamp(h / 170, 7, 11);
    const int priceSize = std::clamp(h / 90, 12, 24);
    const int digitSize = std::clamp(h / 220, 6, 9);
    const int gap = std::max(20, h / 40);

    // The name takes two lines where the bars keep a fair height, else one.
    const int minBars = h / 4;
    WrappedText name = nameLines(canvas, item.name, w, 2, nameSize);
    const int fixed = blockHeight(priceSize, 1) + textHeight(digitSize) + 2 * gap;
    if (h - fixed - blockHeight(name.size, int(name.lines.size())) < minBars)
        name = nameLines(canvas, item.name, w, 1, nameSize);
    int y = inner.top();
    for (const QString& line : name.lines) {
        if (!line.isEmpty())
            canvas.printAt(inner.left() + (w - canvas.textWidth(name.size, line)) / 2, y, name.size, line);
        y += lineStep(name.size);
    }
    y += textHeight(name.size) - lineStep(name.size) + gap;

    // The price large, its unit small after it, both on the price's baseline band. A product
    // not priced yet (a new one from a delivery) leaves the band blank to be written in.
    if (!item.price.isZero()) {
        const QString unit = item.unit.isEmpty() ? QString() : QStringLiteral("/") + item.unit;
        const int unitSize = std::max(6, priceSize / 2);
        const int unitWidth = unit.isEmpty() ? 0 : canvas.textWidth(unitSize, unit);
        const FittedText price = fitToWidth(canvas, QStringLiteral("￥") + formatMoney(item.price),
                                            std::max(1, w - unitWidth), priceSize, 8);
        const int priceWidth = canvas.textWidth(price.size, price.text);
        const int priceLeft = inner.left() + std::max(0, (w - priceWidth - unitWidth) / 2);
        canvas.printAt(priceLeft, y, price.size, price.text);
        if (!unit.isEmpty()) {
            const QString unitText = cutToWidth(canvas, unit, inner.right() + 1 - (priceLeft + priceWidth), unitSize);
            canvas.printAt(priceLeft + priceWidth, y + textHeight(price.size) - textHeight(unitSize), unitSize,
                           unitText);
        }
    }
    y += textHeight(priceSize) + gap;

    // The barcode in what is left, no taller than a shop's labels have it.
    const int maxBars = mmToTwips(15);
    const int bottom = inner.bottom() + 1;
    const int top = std::max(y, bottom - textHeight(digitSize) - maxBars);
    drawBarcode(canvas, QRect(inner.left(), top, w, bottom - top), item.symbol(), digitSize);
}

void ShelfLabels::drawPage(PrintCanvas& canvas, const QList<LabelItem>& items, const LabelFormat& format, int page,
                           int skip)
{
    const int per = format.perPage();
    const int first = format.isRoll() ? 0 : std::clamp(skip, 0, per - 1);
    // Place p of the whole run holds label p - first, the labels of each product together.
    const int from = page * per - first;
    int label = 0;
    for (const LabelItem& item : items) {
        for (int k = 0; k < item.count; ++k, ++label) {
            if (label < from)
                continue;
            if (label >= from + per)
                return;
            drawLabel(canvas, format.cell(label - from), item);
        }
    }
}

PrintLayout ShelfLabels::pagesLayout(const QList<LabelItem>& items, const LabelFormat& format, int skip)
{
    // A preview repaints from the first job again, so the sheets go round.
    auto next = std::make_shared<int>(0);
    const int pages = std::max(1, pageCount(items, format, skip));
    return [items, format, skip, next, pages](PrintCanvas& canvas) {
        drawPage(canvas, items, format, (*next)++ % pages, skip);
    };
}
