#include "common/Capitals.h"

#include "common/Formats.h"

namespace {

QString capital(QChar digit)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    if (digit < u'0' || digit > u'9')
        return {};
    return digits.at(digit.unicode() - u'0');
}

// Integer digits up to 仟亿: 12 of them.
constexpr qsizetype MaxIntegerDigits = 12;

} // namespace

QString AmountToCapitals(const Decimal& total)
{
    const QString text = formatMoney(total.abs());
    const qsizetype integerDigits = text.size() - 3;
    if (integerDigits > MaxIntegerDigits)
        return {};

    // Within a group of four digits, by position from its right end.
    static const QString placeUnits[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString groupUnits[] = {QStringLiteral("元"), QStringLiteral("万"), QStringLiteral("亿")};

    // Every digit is written with its unit, zeros included. A zero last digit of the 万 or
    // 亿 group is not written: the group's word follows its 拾 (100000 reads 壹拾万…).
    QString out;
    for (qsizetype i = 0; i < integerDigits; ++i) {
        const qsizetype position = integerDigits - 1 - i; // 0 is the units digit
        const qsizetype place = position % 4;
        const qsizetype group = position / 4;
        const QChar digit = text.at(i);
        if (place == 0 && group > 0 && digit == u'0' && i > 0) {
            out += groupUnits[group];
            continue;
        }
        out += capital(digit) + placeUnits[place];
        if (place == 0)
            out += groupUnits[group];
    }
    out += capital(text.at(text.size() - 2)) + QStringLiteral("角");
    out += capital(text.at(text.size() - 1)) + QStringLiteral("分");
    return out;
}

QString AmountFigureForm(const Decimal& total)
{
    return QStringLiteral("￥：") + formatMoney(total.abs()) + QStringLiteral("元");
}
