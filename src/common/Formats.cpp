/*
 * Turns Decimal values into the padded texts that documents print and reads text back through
 * Decimal::scan; each pattern rounds through toFixed, so rounding is half away from zero
 * throughout.
 */
#include "common/Formats.h"

namespace {

QString padded(qint64 number, int width)
{
    // Negating as quint64 keeps the smallest qint64 from overflowing; -5 at width 6 gives
    // "-000005".
    const QString digits = QString::number(number < 0 ? -quint64(number) : quint64(number));
    const QString text = digits.rightJustified(width, u'0');
    return number < 0 ? u'-' + text : text;
}

} // namespace

QString formatPattern(const Decimal& value, QStringView pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView whole = point < 0 ? pattern : pattern.left(point);
    const int minDigits = int(whole.count(u'0'));
    // For "####0.00" minDigits is 1 and decimals 2, so 3.456 becomes "3.46" and 0.5 keeps its
    // leading zero.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);

    QString text = value.toFixed(decimals);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    qsizetype intLength = text.indexOf(u'.');
    if (intLength < 0)
        intLength = text.size();
    if (intLength < minDigits)
        text.prepend(QString(minDigits - intLength, u'0'));
    else if (minDigits == 0 && text.startsWith(u"0"))
        text.remove(0, 1); // "####.00" shows 0.5 as ".50"
    return negative ? u'-' + text : text;
}

QString formatMoney(const Decimal& value)
{
    return formatPattern(value, u"####0.00");
}

Decimal printedTotal(const QList<Decimal>& amounts)
{
    // Each amount is rounded to two decimals as printed before it is added, so the total matches
    // the printed lines: 0.005 twice sums to 0.02, not 0.01.
    Decimal total;
    for (const Decimal& amount : amounts)
        total += val(formatMoney(amount));
    return total;
}

QString formatPrice(const Decimal& value)
{
    return formatPattern(value, u"####0.000");
}

QString formatDocNumber(qint64 number)
{
    return padded(number, 6);
}

QString formatCode(qint64 number)
{
    return padded(number, 8);
}

Decimal val(QStringView text)
{
    // Only the leading number counts and the rest is ignored; an out-of-range number saturates,
    // which only valIsInRange reports.
    return Decimal::scan(text).value;
}

bool valIsInRange(QStringView text)
{
    return Decimal::scan(text).inRange;
}
