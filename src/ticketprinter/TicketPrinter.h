#pragma once

#include "common/Decimal.h"
#include "ticketprinter/TicketContent.h"
#include "ticketprinter/TicketTransport.h"

#include <QCoreApplication>

struct Session;

// The thermal printer of this till: the ticket, a test ticket and the cash drawer behind it.
// Each call encodes and sends at once; the result tells the operator what to check.
class TicketPrinter
{
    Q_DECLARE_TR_FUNCTIONS(TicketPrinter)

public:
    using Result = TicketTransport::Result;

    explicit TicketPrinter(TicketPrinterSettings settings, TicketTransport::Timeouts timeouts = {});

    const TicketPrinterSettings& settings() const { return m_settings; }

    // The ticket's bytes as the settings print them.
    QByteArray ticketBytes(const TicketContent& ticket) const;

    Result print(const TicketContent& ticket) const;
    // A short ticket with the shop's name, the line width and some Chinese.
    Result printTest(const QString& company, const QString& time) const;
    // Lines already laid out in the printer's columns (a close of the till), the first as a
    // heading; `what` names the print in a failure.
    Result printLines(const QStringList& lines, const QString& what) const;

    // An action that took cash in or paid it out (a sale, a refund) opens the drawer when
    // the settings ask for it.
    bool opensDrawerFor(const Decimal& cashMoved) const;
    Result kickDrawer() const;
    // "开钱箱" by hand: an administrator's only.
    Result kickDrawerBy(const Session& session) const;

private:
    TicketPrinterSettings m_settings;
    TicketTransport m_transport;
};
