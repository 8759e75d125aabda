/*
 * Carries out Decimal's arithmetic on its qint64 count of millionths: sums, products and quotients
 * are formed in 128-bit integers, rounded by divRoundHalfAway or divFloor, then saturated to the
 * symmetric range or, in the checked variants, tested with fits(). Text comes in through scan(),
 * which parse() builds on and fromDouble() and fromVariant() fall back to, and goes out through
 * toFixed(), the base of toString() and toDisplayText().
 */
#include "common/Decimal.h"

#include <cmath>

#include <QLocale>
#include <QMetaType>

#include <limits>

namespace {

using Wide = __int128;

// Both bounds use this magnitude, so the lowest raw value is -Largest and never the qint64
// minimum.
constexpr qint64 Largest = std::numeric_limits<qint64>::max();

constexpr qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

int clampDecimals(int decimals)
{
    return decimals < 0 ? 0 : (decimals > Decimal::Decimals ? Decimal::Decimals : decimals);
}

bool fits(Wide v)
{
    return v >= -Wide(Largest) && v <= Wide(Largest);
}

// The range is symmetric so that abs() and unary minus never overflow.
qint64 saturate(Wide v)
{
    if (v > Largest)
        return Largest;
    if (v < -Largest)
        return -Largest;
    return qint64(v);
}

// Truncating division plus a correction: -7 / 2 gives q -3 and remainder -1, and since 2 × 1 ≥ 2
// the result becomes -4, so -3.5 rounds to -4.
Wide divRoundHalfAway(Wide n, Wide d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d;
    const Wide r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

// -7 / 2 truncates to -3, and the nonzero remainder of a negative numerator lowers it to -4.
Wide divFloor(Wide n, Wide d) // d > 0
{
    Wide q = n / d;
    if (n % d != 0 && n < 0)
        --q;
    return q;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Int(exact × 1000 + 0.5) / 1000 where exact = product / unitsPerOne.
Decimal halfUpToThousandths(Wide product, Wide unitsPerOne)
{
    // unit is one thousandth in the product's scale; for lineAmount with quantity 3 and price
    // 0.3335 the product 1,000,500,000,000 plus half of 10^9, floored by 10^9, gives 1001, that is
    // 1.001.
    const Wide unit = unitsPerOne / 1000;
    return Decimal::fromRaw(saturate(divFloor(product + unit / 2, unit) * (Decimal::Scale / 1000)));
}

} // namespace

Decimal Decimal::fromInt(qint64 value)
{
    return Decimal(saturate(Wide(value) * Scale));
}

Decimal Decimal::max()
{
    return Decimal(Largest);
}

Decimal Decimal::min()
{
    return Decimal(-Largest);
}

Decimal::Scan Decimal::scan(QStringView text)
{
    // Example: "  -12.3456789x" reads whole 12 and fraction 345678, the seventh digit 9 sets
    // roundUp, and the result is -12.345679 with length 13, stopping at the x.
    Scan result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }

    // Past 10^20 the value is out of range anyway; stop growing, keep reading digits.
    constexpr Wide cap = Wide(pow10(18)) * 100;
    Wide whole = 0;
    bool overflow = false;
    int digits = 0;
    while (i < n && isDigit(text[i])) {
        if (whole < cap)
            whole = whole * 10 + (text[i].unicode() - u'0');
        else
            overflow = true;
        ++i;
        ++digits;
    }

    Wide fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && isDigit(text[j])) {
            const int d = text[j].unicode() - u'0';
            if (fractionDigits < Decimals)
                fraction = fraction * 10 + d;
            else if (fractionDigits == Decimals)
                roundUp = d >= 5; // half away from zero: the 7th digit decides
            ++fractionDigits;
            ++j;
        }
        // A point with no digit on either side is left unread, so "." alone scans as no number.
        if (digits > 0 || fractionDigits > 0)
            i = j;
        digits += fractionDigits;
    }
    if (digits == 0)
        return result;

    // Pads the fraction to six digits: ".5" holds 5 here and becomes 500000 millionths.
    for (int k = fractionDigits; k < Decimals; ++k)
        fraction *= 10;
    // The extra millionth is added before the sign is applied, so negatives also round away from
    // zero.
    Wide raw = whole * Scale + fraction + (roundUp ? 1 : 0);
    if (negative)
        raw = -raw;
    result.length = i;
    result.inRange = !overflow && fits(raw);
    result.value = Decimal(saturate(raw));
    return result;
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    const Scan s = scan(text);
    if (s.length == 0 || !s.inRange)
        return std::nullopt;
    // Anything but blanks after the number rejects the whole text, so "5 kg" gives nullopt.
    for (qsizetype i = s.length; i < text.size(); ++i)
        if (!isBlank(text[i]))
            return std::nullopt;
    return s.value;
}

Decimal Decimal::fromDouble(double d)
{
    if (!qIsFinite(d))
        return {};
    // A value that is the double nearest to a whole number of millionths is that number:
    // below 1e9 no two such numbers share a double, so its shortest text says the same.
    // Stock lists read a hundred thousand of these, so the text is skipped.
    if (std::fabs(d) < 1e9) {
        // Example: 0.1 × 10^6 rounds to 100000, and 100000 / 10^6 is again the double 0.1, so raw
        // 100000 is taken without going through text.
        const double scaled = std::nearbyint(d * double(Scale));
        if (scaled / double(Scale) == d)
            return fromRaw(qint64(scaled));
    }
    // Shortest round-trip text, so a stored 0.1 reads back as exactly 0.1.
    return scan(QString::number(d, 'f', QLocale::FloatingPointShortest)).value;
}

Decimal Decimal::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return fromInt(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return fromInt(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
        // Unsigned values above the qint64 range become max() instead of being cast, which would
        // turn them negative.
        const qulonglong u = value.toULongLong();
        return u > qulonglong(Largest) ? max() : fromInt(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default:
        // Only the leading number is read, so "12abc" gives 12 and "abc" gives 0.
        return scan(value.toString()).value;
    }
}

Decimal Decimal::operator+(const Decimal& other) const
{
    return Decimal(saturate(Wide(raw_) + other.raw_));
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return Decimal(saturate(Wide(raw_) - other.raw_));
}

Decimal Decimal::operator*(const Decimal& other) const
{
    // The raw product counts 10^-12 units; dividing by Scale with rounding brings it back to
    // millionths.
    return Decimal(saturate(divRoundHalfAway(Wide(raw_) * other.raw_, Scale)));
}

Decimal Decimal::operator/(const Decimal& other) const
{
    if (other.raw_ == 0)
        return {};
    // The numerator is scaled up first: 1 / 3 gives 10^12 / (3 × 10^6), rounded to 333333
    // millionths.
    return Decimal(saturate(divRoundHalfAway(Wide(raw_) * Scale, other.raw_)));
}

std::optional<Decimal> Decimal::plus(const Decimal& other) const
{
    const Wide v = Wide(raw_) + other.raw_;
    // Same wide value as the operators, but tested with fits() instead of saturated.
    return fits(v) ? std::optional(Decimal(qint64(v))) : std::nullopt;
}

std::optional<Decimal> Decimal::times(const Decimal& other) const
{
    const Wide v = divRoundHalfAway(Wide(raw_) * other.raw_, Scale);
    return fits(v) ? std::optional(Decimal(qint64(v))) : std::nullopt;
}

std::optional<Decimal> Decimal::divided(const Decimal& divisor) const
{
    if (divisor.raw_ == 0)
        return std::nullopt;
    const Wide v = divRoundHalfAway(Wide(raw_) * Scale, divisor.raw_);
    return fits(v) ? std::optional(Decimal(qint64(v))) : std::nullopt;
}

Decimal Decimal::rounded(int decimals) const
{
    const qint64 unit = pow10(Decimals - clampDecimals(decimals));
    return Decimal(saturate(divRoundHalfAway(raw_, unit) * unit));
}

Decimal Decimal::roundedHalfUp(int decimals) const
{
    const qint64 unit = pow10(Decimals - clampDecimals(decimals));
    // Adding half a unit and flooring sends ties upward: -2.5 at no decimals gives -2, where
    // rounded() gives -3.
    return Decimal(saturate(divFloor(Wide(raw_) + unit / 2, unit) * unit));
}

Decimal Decimal::truncated(int decimals) const
{
    const qint64 unit = pow10(Decimals - clampDecimals(decimals));
    return Decimal(raw_ / unit * unit);
}

Decimal Decimal::floorTo(int decimals) const
{
    const qint64 unit = pow10(Decimals - clampDecimals(decimals));
    return Decimal(saturate(divFloor(raw_, unit) * unit));
}

Decimal Decimal::lineAmount(const Decimal& quantity, const Decimal& price)
{
    // The product of two raws counts 10^-12 units; rounding it once keeps the rule exact.
    return halfUpToThousandths(Wide(quantity.raw_) * price.raw_, Wide(Scale) * Scale);
}

Decimal Decimal::discountedPrice(const Decimal& price, const Decimal& discountTenths)
{
    // The extra factor of 10 turns tenths into a fraction: price 12.35 with discount 9 gives
    // 111,150,000,000,000 over 10^13, which rounds to 11.115.
    return halfUpToThousandths(Wide(price.raw_) * discountTenths.raw_, Wide(Scale) * Scale * 10);
}

QString Decimal::toFixed(int decimals) const
{
    decimals = clampDecimals(decimals);
    // Rounding before splitting lets a value that rounds to zero print without a minus sign.
    const qint64 r = rounded(decimals).raw_;
    const quint64 a = r < 0 ? quint64(-r) : quint64(r);
    QString text = QString::number(a / Scale);
    if (decimals > 0) {
        text += u'.';
        // The six-digit fraction is cut to the wanted count: 1.005 at two decimals rounds to raw
        // 1,010,000, fraction "010000", giving "1.01".
        text += QString::number(a % Scale).rightJustified(Decimals, u'0').left(decimals);
    }
    return r < 0 ? u'-' + text : text;
}

QString Decimal::toString() const
{
    QString text = toFixed(Decimals);
    // toFixed(6) always has a point, so trimming stops there at the latest: "7.000000" ends as
    // "7".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString Decimal::toDisplayText() const
{
    return raw_ < 0 ? toString() : u' ' + toString();
}

double Decimal::toDouble() const
{
    return double(raw_) / double(Scale);
}
