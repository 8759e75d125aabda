#pragma once

#include "DeskLines.h"

#include "common/PaymentWays.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// A whole sale as a till makes it, on whatever its database is at the time (the server or
// the till's copy): each item a desk line at 12.50, then "收款确认" of what the desk holds.
struct DeskSale
{
    QString customer;
    QList<std::pair<QString, QString>> items; // name, quantity
    std::optional<Decimal> received;          // the whole total when not given
    bool wechat = false; // half of what is received (to the cent) comes by WeChat, the rest in cash

    // After sell(): the desk's lines as last read (what goes along when the server goes away),
    // the sale's number and total, or what the refusal said.
    QList<ScratchTables::DeskLine> desk;
    QString number, total, said;

    Decimal totalDue() const
    {
        Decimal sum;
        for (const auto& [name, quantity] : items)
            sum += Decimal::parse(quantity).value_or(Decimal()) * *Decimal::parse(u"12.5");
        return sum.rounded(2);
    }
    Decimal receivedOf() const { return received.value_or(totalDue()); }
    Decimal byWeChat() const { return wechat ? (receivedOf() / Decimal::fromInt(2)).rounded(2) : Decimal(); }

    // Adds the items from `from` on (the desk holding the ones before), then commits the whole
    // desk under `identity`. False, with `said`, when a line or the commit was refused.
    bool sell(const Database& db, Session& session, const QString& identity, qsizetype from = 0)
    {
        const auto refused = [&](const QString& text) {
            said = text;
            return false;
        };
        SalesDraft draft(db, session);
        for (qsizetype k = from; k < items.size(); ++k) {
            const auto added = draft.addLine(deskLine(items[k].first, items[k].second, QStringLiteral("12.5"), customer));
            if (added.refusal)
                return refused(added.refusal->text);
            try {
                desk = ScratchTables(db).deskLines();
            } catch (const DbError& e) {
                return refused(e.text());
            }
        }
        std::optional<ScratchTables::DeskSums> sums;
        try {
            sums = ScratchTables(db).deskSums();
        } catch (const DbError& e) {
            return refused(e.text());
        }
        if (!sums)
            return refused(QStringLiteral("no lines on the desk"));
        SalesCommit::Input in;
        in.customer = customer;
        in.issuer = QStringLiteral("admin");
        in.date = QStringLiteral("2026-12-13");
        in.total = sums->amount.toFixed(2);
        in.received = receivedOf().toFixed(2);
        in.profit = sums->profit.toFixed(2);
        if (wechat)
            in.payment = Payment{receivedOf() - byWeChat(), byWeChat(), {}, {}};
        in.identity = identity;
        const auto sold = SalesCommit(db, session).commit(in);
        if (sold.refusal)
            return refused(sold.refusal->text);
        number = sold.number;
        total = in.total;
        return true;
    }
};
