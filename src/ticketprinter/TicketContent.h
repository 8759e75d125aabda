#pragma once

#include "common/Decimal.h"

#include <QList>
#include <QString>

#include <optional>

// What a thermal ticket prints, filled by whoever sold: the printer knows no document.
struct TicketContent
{
    struct Line
    {
        QString name;
        Decimal quantity;
        Decimal price;
        Decimal amount;
        QString unit; // printed after the quantity ("2 箱") for a line in a pack; else empty
    };

    QString company; // printed without its blanks
    QString number;
    QString date;
    QString payee; // the logged-in user who took the money
    QList<Line> lines;
    QString address;
    QString phone;
    std::optional<Decimal> handed; // the money handed over in all, every way, when known
    std::optional<Decimal> change; // the cash handed back, when it was counted
    std::optional<Decimal> debt;   // what the sale leaves owing, when anything
    QString paidBy;                // how the money was paid, when not all in cash

    // As the slips print it: the sum of the printed amounts.
    Decimal total() const;
};
