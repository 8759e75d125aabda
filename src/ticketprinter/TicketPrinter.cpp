/*
 * Joins the ticket layout to the transport. Each print builds rows at the configured column count,
 * encodes them with the same settings, and hands the bytes and a job name to
 * TicketTransport::send, whose result is returned unchanged. m_transport is built from m_settings
 * after that member is set, so both use the same settings.
 */
#include "ticketprinter/TicketPrinter.h"

#include "common/Messages.h"
#include "common/Session.h"
#include "ticketprinter/EscPos.h"
#include "ticketprinter/EscPosTicket.h"

TicketPrinter::TicketPrinter(TicketPrinterSettings settings, TicketTransport::Timeouts timeouts)
    : m_settings(std::move(settings)), m_transport(m_settings, timeouts)
{
}

QByteArray TicketPrinter::ticketBytes(const TicketContent& ticket) const
{
    return EscPosTicket::encode(EscPosTicket::rows(ticket, m_settings.columns()), m_settings);
}

TicketPrinter::Result TicketPrinter::print(const TicketContent& ticket) const
{
    // The job is named "小票-" followed by the document number.
    return m_transport.send(ticketBytes(ticket), tr("小票") + u'-' + ticket.number);
}

TicketPrinter::Result TicketPrinter::printTest(const QString& company, const QString& time) const
{
    const auto rows = EscPosTicket::testRows(company, time, m_settings.columns());
    return m_transport.send(EscPosTicket::encode(rows, m_settings), tr("小票打印机测试"));
}

TicketPrinter::Result TicketPrinter::printLines(const QStringList& lines, const QString& what) const
{
    QList<EscPosTicket::Row> rows;
    for (const QString& line : lines)
        rows.append({line, rows.isEmpty()});
    return m_transport.send(EscPosTicket::encode(rows, m_settings), what);
}

bool TicketPrinter::opensDrawerFor(const Decimal& cashMoved) const
{
    // The drawer opens only when a printer is set, the drawer option is on and the cash moved is
    // above zero; a refund given as a negative amount opens nothing here.
    return m_settings.isSet() && m_settings.openDrawer && cashMoved > Decimal();
}

TicketPrinter::Result TicketPrinter::kickDrawer() const
{
    // The drawer opens whatever the paper roll holds.
    return m_transport.send(EscPos::init() + EscPos::drawerKick(), tr("开钱箱"), false);
}

TicketPrinter::Result TicketPrinter::kickDrawerBy(const Session& session) const
{
    // A refusal comes back as WriteFailed carrying the refusal text, and nothing is sent to the
    // printer.
    if (const auto refusal = Messages::administratorOnly(session))
        return Result{TicketTransport::Failure::WriteFailed, *refusal};
    return kickDrawer();
}
