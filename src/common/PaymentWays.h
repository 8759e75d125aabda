#pragma once

#include "common/Decimal.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

// How the money of one movement was paid: the four ways a Chinese counter takes, as parts
// of the amount. Cash is what is left of the amount after the other three, so a row that
// records nothing else (every row from before the ways were kept) counts as cash.
struct Payment
{
    Q_DECLARE_TR_FUNCTIONS(Payment)

public:
    enum Way { Cash, WeChat, Alipay, Card };
    static constexpr int WayCount = 4;

    Decimal cash;
    Decimal wechat;
    Decimal alipay;
    Decimal card;

    static Payment allCash(const Decimal& amount) { return Payment{amount, {}, {}, {}}; }
    static Payment allBy(Way way, const Decimal& amount);
    // From the stored columns: the amount and the three parts that are not cash.
    static Payment stored(const Decimal& amount, const Decimal& wechat, const Decimal& alipay, const Decimal& card);

    Decimal total() const { return cash + wechat + alipay + card; }
    Decimal part(Way way) const;
    void setPart(Way way, const Decimal& amount);
    bool cashOnly() const { return wechat.isZero() && alipay.isZero() && card.isZero(); }
    Payment negated() const;

    // "现金", "微信", "支付宝", "银行卡".
    static QString wayName(Way way);
    static QStringList wayNames();
    static std::optional<Way> wayNamed(const QString& name);

    // nullopt when the parts may record `amount`: they add up to it, to the cent, and none
    // goes the other way (a refund's parts are all 0 or below). Else what to tell.
    std::optional<QString> problem(const Decimal& amount) const;
    // For slips and lists: "微信 50.00 现金 30.00"; empty when everything was cash.
    QString describe() const;
    // For a list of money rows: the one way, "现金" for cash alone, the parts when split,
    // nothing when nothing was paid.
    QString listed() const;
    // The same for a grid read by SQL from xianjin's columns: the way, or "多种" when split.
    static QString listedSql();

    bool operator==(const Payment&) const = default;
};
