#include "InventoryFixture.h"

#include "inventory/BarcodeSymbol.h"
#include "inventory/ShelfLabels.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

// A reader's view of the labels: the bars drawn are measured back into element widths and
// decoded with the symbologies' own tables, so a label passes only if a scanner could read
// what was printed.
namespace {

// Widths in twips of bar, space, bar, … from the first bar to the last, as drawn.
QList<int> elementWidths(QList<PrintOp> bars)
{
    std::sort(bars.begin(), bars.end(), [](const PrintOp& a, const PrintOp& b) { return a.x < b.x; });
    QList<int> out;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (i > 0)
            out << bars[i].x - bars[i - 1].x2;
        out << bars[i].x2 - bars[i].x;
    }
    return out;
}

// The elements of one character, in modules, given how many modules the character spans.
QString moduleCounts(const QList<int>& widths, qsizetype from, qsizetype count, int modules)
{
    int sum = 0;
    for (qsizetype i = from; i < from + count; ++i)
        sum += widths[i];
    QString out;
    for (qsizetype i = from; i < from + count; ++i)
        out += QChar(u'0' + int(std::lround(double(widths[i]) * modules / sum)));
    return out;
}

// EAN-13 (and UPC-A, which is EAN-13 with a leading 0) and EAN-8: the L code of each digit
// as element widths (space, bar, space, bar); G is R reversed, R has L's widths.
const QStringList EanL = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
const QStringList EanParity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                               "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

QString decodeEan(const QList<int>& w)
{
    const qsizetype digitsPerSide = (w.size() - 11) / 8;
    if (w.size() != 11 + 8 * digitsPerSide || (digitsPerSide != 6 && digitsPerSide != 4))
        return "bad length";
    if (moduleCounts(w, 0, 3, 3) != "111" || moduleCounts(w, 3 + 4 * digitsPerSide, 5, 5) != "11111")
        return "bad guards";
    QString digits;
    QString parity;
    for (int d = 0; d < 2 * digitsPerSide; ++d) {
        const qsizetype at = 3 + 4 * d + (d >= digitsPerSide ? 5 : 0);
        const QString widths = moduleCounts(w, at, 4, 7);
        QString reversed = widths;
        std::reverse(reversed.begin(), reversed.end());
        if (d < digitsPerSide) {
            // Left half: starts with a space, L or G.
            if (const int l = EanL.indexOf(widths); l >= 0) {
                digits += QChar(u'0' + l);
                parity += 'L';
            } else if (const int g = EanL.indexOf(reversed); g >= 0) {
                digits += QChar(u'0' + g);
                parity += 'G';
            } else {
                return "bad digit " + widths;
            }
        } else {
            const int r = EanL.indexOf(widths);
            if (r < 0)
                return "bad digit " + widths;
            digits += QChar(u'0' + r);
        }
    }
    if (digitsPerSide == 4)
        return parity == "LLLL" ? digits : "bad parity";
    const int first = EanParity.indexOf(parity);
    return first < 0 ? "bad parity" : QChar(u'0' + first) + digits;
}

// Code 128: every symbol value's six element widths; 103-105 start A/B/C, then the stop.
const QStringList Code128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};

QString decodeCode128(const QList<int>& w)
{
    if (w.size() < 6 * 3 + 7 || (w.size() - 7) % 6 != 0)
        return "bad length";
    if (moduleCounts(w, w.size() - 7, 7, 13) != "2331112")
        return "bad stop";
    QList<int> values;
    for (qsizetype at = 0; at + 7 < w.size(); at += 6) {
        const int v = Code128.indexOf(moduleCounts(w, at, 6, 11));
        if (v < 0)
            return "bad character " + moduleCounts(w, at, 6, 11);
        values << v;
    }
    int sum = values[0];
    for (qsizetype i = 1; i + 1 < values.size(); ++i)
        sum += int(i) * values[i];
    if (sum % 103 != values.last())
        return "bad check character";
    char set = values[0] == 103 ? 'A' : values[0] == 104 ? 'B' : values[0] == 105 ? 'C' : '?';
    QString text;
    for (qsizetype i = 1; i + 1 < values.size(); ++i) {
        const int v = values[i];
        if (set == 'C' && v < 100) {
            text += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        } else if (v == 99) {
            set = 'C';
        } else if (v == 100) {
            set = 'B';
        } else if (v == 101) {
            set = 'A';
        } else if (set == 'B' && v < 96) {
            text += QChar(v + 32);
        } else if (set == 'A' && v < 64) {
            text += QChar(v + 32);
        } else {
            return QStringLiteral("unexpected value %1").arg(v);
        }
    }
    return text;
}

LabelItem item(const QString& code, const QString& name, const QString& barcode = {}, int count = 1)
{
    return {code, name, QStringLiteral("个"), Decimal::parse(u"12.5").value(), barcode, count};
}

const LabelFormat& formatNamed(const QString& part)
{
    for (const LabelFormat& f : ShelfLabels::formats())
        if (f.name.contains(part))
            return f;
    ADD_FAILURE() << "no label format " << part.toStdString();
    return ShelfLabels::formats().constFirst();
}

// Where a drawn item lies, as a reader of the paper sees it.
QRect drawnRect(const PrintCanvas& canvas, const PrintOp& op)
{
    if (op.kind == PrintOp::Text)
        return QRect(op.x, op.y, canvas.textWidth(op.size, op.text), printTextHeight(op.size));
    return QRect(QPoint(std::min(op.x, op.x2), std::min(op.y, op.y2)),
                 QPoint(std::max(op.x, op.x2) - 1, std::max(op.y, op.y2) - 1));
}

} // namespace

TEST(ShelfLabels, CheckDigitsAreTheGs1Ones)
{
    EXPECT_EQ(BarcodeSymbol::checkDigit(u"400638133393"), 1);
    EXPECT_EQ(BarcodeSymbol::checkDigit(u"690123456789"), 2);
    EXPECT_EQ(BarcodeSymbol::checkDigit(u"9638507"), 4);
    EXPECT_EQ(BarcodeSymbol::checkDigit(u"03600029145"), 2);
    EXPECT_TRUE(BarcodeSymbol::hasRightCheckDigit(u"6901234567892"));
    EXPECT_FALSE(BarcodeSymbol::hasRightCheckDigit(u"6901234567891"));
}

// Each code drawn on the smallest sheet label, the smallest roll and the widest label,
// read back from the bars.
TEST(ShelfLabels, TheBarsDrawnReadBackAsTheCode)
{
    struct Case
    {
        const char* barcode; // as stored; empty: none
        BarcodeSymbol::Kind kind;
        const char* read;    // what the bars hold
        QStringList digits;  // printed under the bars
        const char* code = "01020001";
    };
    const Case cases[] = {
        {"6901234567892", BarcodeSymbol::Kind::Ean13, "6901234567892", {"6", "901234", "567892"}},
        {"4006381333931", BarcodeSymbol::Kind::Ean13, "4006381333931", {"4", "006381", "333931"}},
        {"96385074", BarcodeSymbol::Kind::Ean8, "96385074", {"9638", "5074"}},
        {"036000291452", BarcodeSymbol::Kind::UpcA, "0036000291452", {"0", "36000", "29145", "2"}},
        // A wrong check digit is no EAN: the text goes into Code 128 as it is.
        {"6901234567891", BarcodeSymbol::Kind::Code128, "6901234567891", {"6901234567891"}},
        {"AB-12345678x", BarcodeSymbol::Kind::Code128, "AB-12345678x", {"AB-12345678x"}},
        {"ABCDEFGHIJKLMN-0123456789", BarcodeSymbol::Kind::Code128, "ABCDEFGHIJKLMN-0123456789", {"ABCDEFGHIJKLMN-0123456789"}},
        // No barcode: the product's own code, as Code 128 even where its eight digits end
        // in a right EAN-8 check digit, so that no scanner reads it as another product's EAN-8.
        {"", BarcodeSymbol::Kind::Code128, "01020001", {"01020001"}},
        {"", BarcodeSymbol::Kind::Code128, "96385074", {"96385074"}, "96385074"},
    };
    for (const char* size : {"48.5×25.4", "40×30", "99.1×38.1"}) {
        const LabelFormat& format = formatNamed(QString::fromUtf8(size));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(size) + " " + c.barcode + " " + c.code);
            const LabelItem label = item(c.code, "螺丝 M6", QString::fromUtf8(c.barcode));
            EXPECT_EQ(label.symbol().kind(), c.kind);
            RecordingCanvas canvas(RecordingCanvas::Widths::RealFont);
            canvas.beginJob();
            ShelfLabels::drawLabel(canvas, format.cell(0), label);
            canvas.endJob();
            const QList<int> widths = elementWidths(canvas.boxes());
            const QString read = c.kind == BarcodeSymbol::Kind::Code128 ? decodeCode128(widths) : decodeEan(widths);
            EXPECT_EQ(read.toStdString(), std::string(c.read));
            for (const QString& d : c.digits)
                EXPECT_TRUE(canvas.findText(d)) << d.toStdString();
            EXPECT_TRUE(canvas.findText("螺丝 M6"));
            EXPECT_TRUE(canvas.findText("￥12.50"));
            EXPECT_TRUE(canvas.findText("/个"));
        }
    }
}

// Every label of every paper, with a name and a barcode far too long for it, stays inside
// its own place; the places fill in order over as many sheets as it takes.
TEST(ShelfLabels, EveryLabelLandsInsideItsCell)
{
    const QString longName = QStringLiteral("特大号不锈钢加厚防滑多功能厨房置物架三层带挂钩组合套装（银色，送安装螺丝）");
    for (const LabelFormat& format : ShelfLabels::formats()) {
        SCOPED_TRACE(format.name.toStdString());
        const int per = format.perPage();
        // The last code is too long for bars on the smaller labels: it is printed as text there.
        QList<LabelItem> items{item("01020001", longName, "ABCDEFGHIJKLMN-0123456789", per + 1),
                               item("01020002", longName + longName, "6901234567892"),
                               item("01020003", longName, QString(60, QLatin1Char('W')))};
        items[1].price = Decimal::parse(u"1234567.89").value();
        items[1].unit = QStringLiteral("大包装箱");
        const int pages = ShelfLabels::pageCount(items, format);
        ASSERT_EQ(pages, format.isRoll() ? per + 3 : 2);
        RecordingCanvas canvas(RecordingCanvas::Widths::RealFont);
        ASSERT_TRUE(printCopies(canvas, pages, ShelfLabels::pagesLayout(items, format)));
        const QList<PrintJob> jobs = canvas.jobs();
        ASSERT_EQ(jobs.size(), pages);
        const QRect paper(QPoint(0, 0), format.paper.sizeTwips());
        int labels = 0;
        for (int page = 0; page < pages; ++page) {
            const PrintJob& job = jobs[page];
            EXPECT_TRUE(job.lines.isEmpty());
            QSet<int> used;
            for (const QList<PrintOp>* ops : {&job.texts, &job.boxes}) {
                for (const PrintOp& op : *ops) {
                    const QRect r = drawnRect(canvas, op);
                    int in = -1;
                    for (int c = 0; c < per && in < 0; ++c)
                        if (format.cell(c).contains(r))
                            in = c;
                    ASSERT_GE(in, 0) << op.toString().toStdString() << " lies outside every label";
                    EXPECT_TRUE(paper.contains(format.cell(in)));
                    used.insert(in);
                }
            }
            // The places in order from the first, as many as labels are left.
            const int expected = std::min(per, per + 3 - labels);
            EXPECT_EQ(used.size(), expected);
            for (int c = 0; c < expected; ++c)
                EXPECT_TRUE(used.contains(c)) << "place " << c << " of page " << page;
            labels += expected;
        }
        EXPECT_EQ(labels, per + 3);
    }
}

// A product not priced yet gets no "￥0.00" on the shelf: the price band stays blank.
TEST(ShelfLabels, AnUnpricedProductShowsNoPrice)
{
    LabelItem unpriced = item("03050001", "蓝色圆珠笔");
    unpriced.price = Decimal();
    RecordingCanvas canvas(RecordingCanvas::Widths::RealFont);
    canvas.beginJob();
    ShelfLabels::drawLabel(canvas, formatNamed(QStringLiteral("50×30")).cell(0), unpriced);
    canvas.endJob();
    QStringList texts;
    for (const PrintOp& op : canvas.texts())
        texts << op.text;
    EXPECT_EQ(texts, QStringList({"蓝色圆珠笔", "03050001"}));
    EXPECT_EQ(decodeCode128(elementWidths(canvas.boxes())), "03050001");
}

TEST(ShelfLabels, UsedPlacesAreSkippedAndTheProductsFollowInOrder)
{
    const LabelFormat& format = formatNamed(QStringLiteral("4×10"));
    const QList<LabelItem> items{item("01020001", "甲", {}, 5), item("01020002", "乙", {}, 2)};
    ASSERT_EQ(ShelfLabels::pageCount(items, format, 38), 2);
    RecordingCanvas canvas(RecordingCanvas::Widths::RealFont);
    ASSERT_TRUE(printCopies(canvas, 2, ShelfLabels::pagesLayout(items, format, 38)));
    QStringList placed; // "page:place:name"
    const QList<PrintJob> jobs = canvas.jobs();
    for (int page = 0; page < jobs.size(); ++page)
        for (const PrintOp& op : jobs[page].texts)
            if (op.text == "甲" || op.text == "乙")
                for (int c = 0; c < format.perPage(); ++c)
                    if (format.cell(c).contains(QPoint(op.x, op.y)))
                        placed << QStringLiteral("%1:%2:%3").arg(page).arg(c).arg(op.text);
    EXPECT_EQ(placed, QStringList({"0:38:甲", "0:39:甲", "1:0:甲", "1:1:甲", "1:2:甲", "1:3:乙", "1:4:乙"}));
    // A roll has no used places.
    EXPECT_EQ(ShelfLabels::pageCount(items, formatNamed(QStringLiteral("50×30")), 38), 7);
}

class ShelfLabelsData : public InventoryTest
{
};

TEST_F(ShelfLabelsData, ProductsAndADeliveryGiveTheirLabels)
{
    shop.db.exec("UPDATE pinming SET xiaoshoujia = 1.5, tiaoma = '6901234567892' WHERE bianma = '01020001'").finish();
    const QList<LabelItem> chosen = ShelfLabels(shop.db).products({"01030001", "99999999", "01020001"});
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].name, "垫片");
    EXPECT_EQ(chosen[0].barcodeText(), "01030001");
    EXPECT_EQ(chosen[1].barcodeText(), "6901234567892");
    EXPECT_EQ(chosen[1].price, dec("1.5"));
    EXPECT_EQ(chosen[1].unit, "个");

    // One product on two lines, one bought in parts, one in the thousands: a label a unit,
    // one for the parts, and no more than the most in all.
    const auto line = [&](const char* code, const char* quantity, const char* number) {
        shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, danjia, jine, b) VALUES (?, '', '个', ?, 1, 1, ?)",
                     {code, quantity, number})
            .finish();
    };
    line("01020001", "2", "000007");
    line("01030001", "2.5", "000007");
    line("01020001", "1", "000007");
    line("10010001", "5", "000008");
    ShelfLabels::Delivery d = ShelfLabels(shop.db).stockIn("000007");
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0].code, "01020001");
    EXPECT_EQ(d.items[0].count, 3);
    EXPECT_EQ(d.items[1].count, 1);
    EXPECT_FALSE(d.capped);

    line("12010001", "5000", "000007");
    d = ShelfLabels(shop.db).stockIn("000007");
    ASSERT_EQ(d.items.size(), 3);
    EXPECT_TRUE(d.capped);
    EXPECT_EQ(ShelfLabels::labelCount(d.items), ShelfLabels::MostLabels);
    EXPECT_EQ(d.items[2].count, ShelfLabels::MostLabels - 4);
}

// Labels carry the base unit's price and barcode: a box of 10 bought is ten labels.
TEST_F(ShelfLabelsData, ABoxBoughtIsALabelForEachPieceInIt)
{
    shop.db.exec("INSERT INTO jinhuo(bianma, pinming, danwei, shuliang, huansuan, danjia, jine, b) VALUES "
                 "('01030001', '垫片', '盒', 1, 10, 5, 5, '000009'), ('01030001', '垫片', '个', 3, 1, 0.5, 1.5, '000009')")
        .finish();
    const ShelfLabels::Delivery d = ShelfLabels(shop.db).stockIn("000009");
    ASSERT_EQ(d.items.size(), 1);
    EXPECT_EQ(d.items[0].count, 13);
}
