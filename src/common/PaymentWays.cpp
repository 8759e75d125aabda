/*
 * Splits one money movement's amount across cash, WeChat, Alipay and card, and turns those parts
 * into checks, display text and an SQL expression. Payment is a plain value: stored() rebuilds it
 * from database columns, problem() validates parts before they are recorded, and listed(),
 * describe() and listedSql() give the way shown for a row, in memory or in an SQL grid.
 */
#include "common/PaymentWays.h"

#include "common/Formats.h"

Payment Payment::allBy(Way way, const Decimal& amount)
{
    Payment p;
    p.setPart(way, amount);
    return p;
}

Payment Payment::stored(const Decimal& amount, const Decimal& wechat, const Decimal& alipay, const Decimal& card)
{
    // Cash is derived, not stored: amount 100 with wechat 30, alipay 0 and card 20 gives cash 50.
    return Payment{amount - wechat - alipay - card, wechat, alipay, card};
}

Decimal Payment::part(Way way) const
{
    switch (way) {
    case Cash: return cash;
    case WeChat: return wechat;
    case Alipay: return alipay;
    case Card: return card;
    }
    return {};
}

void Payment::setPart(Way way, const Decimal& amount)
{
    switch (way) {
    case Cash: cash = amount; break;
    case WeChat: wechat = amount; break;
    case Alipay: alipay = amount; break;
    case Card: card = amount; break;
    }
}

Payment Payment::negated() const
{
    return Payment{-cash, -wechat, -alipay, -card};
}

QString Payment::wayName(Way way)
{
    switch (way) {
    case Cash: return tr("现金");
    case WeChat: return tr("微信");
    case Alipay: return tr("支付宝");
    case Card: return tr("银行卡");
    }
    return {};
}

QStringList Payment::wayNames()
{
    QStringList names;
    for (int w = 0; w < WayCount; ++w)
        names << wayName(Way(w));
    return names;
}

std::optional<Payment::Way> Payment::wayNamed(const QString& name)
{
    // The index works as a Way because wayNames() lists the names in enum order, 0 to WayCount -
    // 1. Blanks around the name are ignored.
    const int i = wayNames().indexOf(name.trimmed());
    if (i < 0)
        return std::nullopt;
    return Way(i);
}

std::optional<QString> Payment::problem(const Decimal& amount) const
{
    for (int w = 0; w < WayCount; ++w) {
        const Decimal p = part(Way(w));
        // A part such as 12.345 differs from its value rounded to two places, so it is refused.
        if (p != p.rounded(2))
            return tr("%1的金额只能到分。").arg(wayName(Way(w)));
        // Zero parts pass either way. Any other part must have the amount's sign, so a refund of
        // -30 may not carry a WeChat part of 10.
        if (!p.isZero() && p.isNegative() != amount.isNegative())
            return amount.isNegative() ? tr("退款的各种方式的金额不能大于 0。") : tr("%1的金额不能小于 0。").arg(wayName(Way(w)));
    }
    if (total() != amount)
        return tr("各种付款方式的金额合计 %1，与收款 %2 不相等。").arg(formatMoney(total()), formatMoney(amount));
    return std::nullopt;
}

QString Payment::listed() const
{
    if (total().isZero() && cashOnly())
        return {};
    for (int w = 0; w < WayCount; ++w)
        if (part(Way(w)) == total())
            return wayName(Way(w));
    return describe();
}

QString Payment::listedSql()
{
    // Constant texts only: nothing typed reaches this statement.
    const QString nonCash = QStringLiteral("COALESCE(weixin, 0) + COALESCE(zhifubao, 0) + COALESCE(yinhangka, 0)");
    // Mirrors listed() in SQL. Nothing paid gives an empty text, and no non-cash part gives the
    // cash name. A single non-cash column equal to yishou gives its way; anything else gives the
    // word for several ways.
    return QStringLiteral("CASE WHEN COALESCE(yishou, 0) = 0 AND %1 = 0 THEN '' "
                          "WHEN %1 = 0 THEN '%2' "
                          "WHEN COALESCE(weixin, 0) = yishou THEN '%3' "
                          "WHEN COALESCE(zhifubao, 0) = yishou THEN '%4' "
                          "WHEN COALESCE(yinhangka, 0) = yishou THEN '%5' "
                          "ELSE '%6' END")
        .arg(nonCash, wayName(Cash), wayName(WeChat), wayName(Alipay), wayName(Card), tr("多种"));
}

QString Payment::describe() const
{
    if (cashOnly())
        return {};
    QStringList parts;
    // The ways that are not cash first: cash is what the drawer counts anyway.
    for (Way w : {WeChat, Alipay, Card, Cash})
        if (!part(w).isZero())
            parts << wayName(w) + QLatin1Char(' ') + formatMoney(part(w));
    return parts.join(QLatin1Char(' '));
}
