#pragma once

#include "common/Decimal.h"
#include "common/PrintCanvas.h"

#include <QList>
#include <QString>

#include <optional>

// One line of a printed document, as stored in songhuodan / songhuodantmp.
struct SlipLine
{
    QString code;     // bianma
    QString name;     // pinming
    QString unit;     // danwei
    Decimal quantity; // shuliang
    Decimal price;    // danjia
    Decimal amount;   // jine
    QString remark;   // beizhu
    Decimal factor = Decimal::fromInt(1); // huansuan: base units in one of the line's unit

    // The quantity as a ticket prints it: "2 箱" for a line in a pack, the figure alone for
    // the rest, as always. The unit and factor are the line's own, never today's packs.
    QString quantityText() const;
    // The unit a ticket prints after the quantity; empty for a line in the base unit.
    QString packName() const;
};

// The document total as the slip shows it: each amount's "####0.00" text read back and
// added up, so the total always equals the sum of the printed amounts.
Decimal slipTotal(const QList<SlipLine>& lines);

// What every slip takes from the settings, the same for all of a run's documents.
struct SlipHeading
{
    QString unitName; // PrintUnitName
    QString address;  // PrintAddress
    QString phone;    // PrintPhone
    QString title;    // DefaultSlipType, printed as it stands (its blanks move the centre)
    QString noteLine2;
    QString noteLine3; // both trimmed when printed
};

// A committed sales document printed from the desk.
struct SaleSlip
{
    SlipHeading heading;
    QString number;   // SlipNumber
    QString customer; // SlipCustomer
    QString date;
    QString issuer;   // SlipIssuer
    QList<SlipLine> lines;
    QString paidBy;   // how the money was paid, when not all in cash
};

// The return being entered, printed before it has a number of its own.
struct ReturnSlip
{
    SlipHeading heading;
    QString customer;
    QString date;
    QString issuer;
    QList<SlipLine> lines;
};

// A committed document printed again later, with or without its prices.
struct ReprintSlip
{
    SlipHeading heading;
    QString number;   // bianhao
    QString customer; // kehu as stored
    QString date;     // shijian as stored
    QString shipper;  // fahuoren as stored
    QList<SlipLine> lines;
    bool withPrices = true;
    QString paidBy; // how the money was paid, when not all in cash
};

// The narrow till ticket.
struct Ticket
{
    QString company; // printed without its blanks
    QString number;
    QString date;
    QString payee; // the logged-in user who took the money
    QList<SlipLine> lines;
    // The thermal ticket prints these as well; the page ticket leaves them out.
    QString address;
    QString phone;
    std::optional<Decimal> handed; // the money handed over in all, every way, when known
    std::optional<Decimal> change; // the cash handed back, when it was counted
    std::optional<Decimal> debt;   // what the sale leaves owing, when anything
    QString paidBy;                // how the money was paid, when not all in cash
};

// Pure layouts: each draws one copy on a job that is already begun. Positions in twips.
namespace SlipLayouts {

// The paper codes that have a slip layout: "1" 210x90, "0" 210x140, "2" 140x90, "3" 105x90.
bool isSlipLayout(const QString& code);

// False, with nothing drawn, when the code has no layout.
bool drawSaleSlip(PrintCanvas& canvas, const QString& layout, const SaleSlip& slip);
bool drawReturnSlip(PrintCanvas& canvas, const QString& layout, const ReturnSlip& slip);
bool drawReprint(PrintCanvas& canvas, const QString& layout, const ReprintSlip& slip);

void drawTicket(PrintCanvas& canvas, const Ticket& ticket);
// The lowest y the ticket prints at, text included: the length of roll it needs.
int ticketBottom(const Ticket& ticket);

} // namespace SlipLayouts
