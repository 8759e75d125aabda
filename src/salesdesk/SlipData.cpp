/*
 * Reads what the slips and tickets print and builds their values from it: committed documents from
 * songhuodan, the desk's lines from the scratch table, print defaults from geshi and the money
 * record from xianjin, combined with the session's settings. load and payment both look a document
 * up by its number. ticket joins lines with an optional MoneyRecord, and thermalTicket reshapes
 * that Ticket for the thermal printer. readPrintDefaults writes DefaultSlipType into the session,
 * which headingFrom then reads.
 */
#include "salesdesk/SlipData.h"

#include "common/PaymentWays.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/Database.h"
#include "datastore/ScratchTables.h"

#include <QSqlQuery>

#include <algorithm>

namespace SlipData {

std::optional<Document> load(const Database& db, const QString& number)
{
    // ORDER BY id keeps the lines in table order, so the header is taken from the first stored
    // line.
    QSqlQuery q = db.exec(QStringLiteral(
                              "SELECT bianhao, kehu, shijian, fahuoren, bianma, pinming, danwei, "
                              "shuliang, danjia, jine, beizhu, huansuan FROM songhuodan WHERE bianhao = ? "
                              "ORDER BY id"),
                          {number});
    std::optional<Document> doc;
    while (q.next()) {
        // Header fields are set from the first row only; the header columns of later rows are not
        // read. With no rows, doc stays empty and the result is nullopt.
        if (!doc) {
            doc.emplace();
            doc->number = q.value(0).toString();
            doc->customer = q.value(1).toString();
            doc->date = q.value(2).toString();
            doc->shipper = q.value(3).toString();
        }
        doc->lines.append(SlipLine{q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                                   Decimal::fromVariant(q.value(7)), Decimal::fromVariant(q.value(8)),
                                   Decimal::fromVariant(q.value(9)), q.value(10).toString(),
                                   Decimal::fromVariant(q.value(11))});
    }
    return doc;
}

QList<SlipLine> deskLines(const Database& db)
{
    QList<SlipLine> out;
    // Each scratch line of the desk maps field by field onto a SlipLine.
    for (const auto& l : ScratchTables(db).documentLines(ScratchTables::Owner::Desk))
        out.append(SlipLine{l.bianma, l.pinming, l.danwei, l.shuliang, l.danjia, l.jine, l.beizhu, l.huansuan});
    return out;
}

void readPrintDefaults(const Database& db, Session& session)
{
    // Only the first geshi row by id counts; with no row, the session keeps the values it already
    // had.
    QSqlQuery q = db.exec(QStringLiteral("SELECT geshi, leixing FROM geshi ORDER BY id LIMIT 1"));
    if (!q.next())
        return;
    session.PaperFormat = q.value(0).toString();
    session.DefaultSlipType = q.value(1).toString();
}

SlipHeading headingFrom(const Session& session)
{
    return SlipHeading{session.PrintUnitName, session.PrintAddress, session.PrintPhone,
                       session.DefaultSlipType, session.NoteLine2,  session.NoteLine3};
}

int copiesFrom(const QString& printCopies)
{
    // Text that valIsInRange rejects gives one copy. Otherwise the count is clamped: "0" gives 1,
    // "3" gives 3, "250" gives 99.
    if (!valIsInRange(printCopies))
        return 1;
    const qint64 copies = val(printCopies).toInt64();
    return copies < 1 ? 1 : int(std::min<qint64>(copies, 99));
}

SaleSlip saleSlip(const Session& session, const QString& number, const QList<SlipLine>& lines,
                  const QString& storedDate)
{
    // A blank or whitespace-only stored date falls back to the session's TodayText.
    return SaleSlip{headingFrom(session), number, session.SlipCustomer,
                    storedDate.trimmed().isEmpty() ? session.TodayText : storedDate,
                    session.SlipIssuer, lines};
}

ReprintSlip reprintSlip(const Session& session, const Document& document, bool withPrices)
{
    return ReprintSlip{headingFrom(session), document.number, document.customer, document.date,
                       document.shipper,     document.lines,  withPrices};
}

Ticket ticket(const Session& session, const QString& company, const QString& number, const QString& date,
              const QList<SlipLine>& lines, const std::optional<MoneyRecord>& money)
{
    Ticket t;
    t.company = company;
    t.number = number;
    t.date = date;
    t.payee = session.CurrentUser;
    t.lines = lines;
    t.address = session.PrintAddress;
    t.phone = session.PrintPhone;
    // Without a money record, the ticket keeps the logged-in user as payee and carries no money
    // fields.
    if (!money)
        return t;
    // The recorded time follows the date after a space; sales without a stored time show the date
    // alone.
    if (!money->time.isEmpty())
        t.date += u' ' + money->time;
    // Received is at most what was due; what was handed over is that and the change.
    t.handed = money->received + money->change.value_or(Decimal());
    t.change = money->change;
    // Debt is set only when positive, so a zero debt prints nothing.
    if (money->debt > Decimal())
        t.debt = money->debt;
    t.paidBy = money->paidBy;
    // An empty stored payee leaves the logged-in user as payee.
    if (!money->payee.isEmpty())
        t.payee = money->payee;
    return t;
}

TicketContent thermalTicket(const Ticket& ticket)
{
    TicketContent t{ticket.company, ticket.number, ticket.date, ticket.payee, {},
                    ticket.address, ticket.phone, ticket.handed, ticket.change, ticket.debt, ticket.paidBy};
    for (const SlipLine& line : ticket.lines)
        t.lines.append({line.name, line.quantity, line.price, line.amount, line.packName()});
    return t;
}

std::optional<MoneyRecord> payment(const Database& db, const QString& number)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT yishou, shoukuanren, weixin, zhifubao, yinhangka, qiankuan, zhaoling, "
                                         "shike FROM xianjin WHERE bianhao = ? ORDER BY id LIMIT 1"),
                          {number});
    if (!q.next())
        return std::nullopt;
    const Decimal received = Decimal::fromVariant(q.value(0));
    // The ways are rebuilt from received and the WeChat, Alipay and card columns, and describe()
    // turns them into the text the ticket prints.
    const ::Payment ways = ::Payment::stored(received, Decimal::fromVariant(q.value(2)),
                                             Decimal::fromVariant(q.value(3)), Decimal::fromVariant(q.value(4)));
    MoneyRecord m{received, q.value(1).toString(), ways.describe(), Decimal::fromVariant(q.value(5)), {},
                  q.value(7).toString()};
    // A NULL zhaoling leaves change empty, which keeps "not recorded" apart from a change of zero.
    if (!q.value(6).isNull())
        m.change = Decimal::fromVariant(q.value(6));
    return m;
}

} // namespace SlipData
