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

} // namespace

QString AmountToCapitals(const Decimal& total)
{
    const QString text = formatMoney(total.abs());
    const qsizetype length = text.size();
    if (length >= 10)
        return {};

    // Indexed by position counted from the right end of the text; 2 is the point.
    static const QString units[] = {
        QStringLiteral("分"), QStringLiteral("角"), QString(), QStringLiteral("元"),
        QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"), QStringLiteral("万"),
        QStringLiteral("拾"),
    };
    const auto capitalAt = [&](qsizetype position) { return capital(text.at(length - 1 - position)); };

    // A zero ten-thousands digit of a six-digit amount folds into "拾万".
    const bool foldTenThousands = length == 9 && capitalAt(7) == QStringLiteral("零");

    QString out;
    for (qsizetype position = length - 1; position >= 0; --position) {
        if (position == 2 || (foldTenThousands && position == 7))
            continue;
        out += capitalAt(position);
        out += foldTenThousands && position == 8 ? QStringLiteral("拾万") : units[position];
    }
    return out;
}

QString AmountFigureForm(const Decimal& total)
{
    return QStringLiteral("￥：") + formatMoney(total.abs()) + QStringLiteral("元");
}
