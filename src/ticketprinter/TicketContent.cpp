/*
 * Totals the ticket by passing every line's amount to printedTotal, as the slips do.
 */
#include "ticketprinter/TicketContent.h"

#include "common/Formats.h"

Decimal TicketContent::total() const
{
    QList<Decimal> amounts;
    for (const Line& line : lines)
        amounts << line.amount;
    return printedTotal(amounts);
}
