#pragma once

#include "salesdesk/SlipLayouts.h"
#include "ticketprinter/TicketContent.h"

#include <QList>
#include <QString>

#include <optional>

class Database;
struct Session;

// What the slips print, read from the database and the session. No printing here.
namespace SlipData {

// A committed document: its lines in table order and the header of its first line.
struct Document
{
    QString number;   // bianhao
    QString customer; // kehu
    QString date;     // shijian
    QString shipper;  // fahuoren
    QList<SlipLine> lines;

    Decimal total() const { return slipTotal(lines); }
};

// The document with this number; nullopt when no line carries it. Throws DbError.
std::optional<Document> load(const Database& db, const QString& number);

// The lines being entered on the desk (the return slip prints them). Throws DbError.
QList<SlipLine> deskLines(const Database& db);

// Reads the stored paper format and title (geshi) into PaperFormat and DefaultSlipType.
// Throws DbError.
void readPrintDefaults(const Database& db, Session& session);

// The settings' part of every slip.
SlipHeading headingFrom(const Session& session);

// How many copies the settings ask for, 1 to 99. A setting that is not a whole number of
// at least one ("", "0", "abc") prints one copy rather than none or a run-away count.
int copiesFrom(const QString& printCopies);

// The desk's print of the document just committed. The date is the document's own;
// a document without lines prints on today's date.
SaleSlip saleSlip(const Session& session, const QString& number, const QList<SlipLine>& lines,
                  const QString& storedDate);

// The reprint of a stored document under the session's current title.
ReprintSlip reprintSlip(const Session& session, const Document& document, bool withPrices);

// The money record of a committed sale: what was received, who took it and how it was paid.
struct MoneyRecord
{
    Decimal received;              // yishou
    QString payee;                 // shoukuanren
    QString paidBy;                // the ways, when not all in cash
    Decimal debt;                  // qiankuan
    std::optional<Decimal> change; // zhaoling; none on a sale from before it was kept
    QString time;                  // shike "HH:mm:ss"; empty on a sale from before
};
// nullopt when the document has no money record. Throws DbError.
std::optional<MoneyRecord> payment(const Database& db, const QString& number);

// The small ticket of a stored sale dated `date`, its money as recorded: the money handed
// over (received and change), the change, what is left owing, the ways and the payee, and
// the time of the sale beside its date. Without a money record it prints the logged-in
// user as payee and no money.
Ticket ticket(const Session& session, const QString& company, const QString& number, const QString& date,
              const QList<SlipLine>& lines, const std::optional<MoneyRecord>& money);
// The same ticket as the thermal printer takes it.
TicketContent thermalTicket(const Ticket& ticket);

} // namespace SlipData
