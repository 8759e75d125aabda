#pragma once

#include "ticketprinter/TicketPrinterSettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

// How long the printer may take: to accept the connection, to answer its status, to take data.
struct TicketTimeouts
{
    int connectMs = 3000;
    int answerMs = 2000;
    int writeMs = 5000;
};

// Sends bytes to the thermal printer where the settings say it is: a raw CUPS queue, a
// device file or a network printer. Blocking with short timeouts: callers on the interface
// thread run it aside.
class TicketTransport
{
    Q_DECLARE_TR_FUNCTIONS(TicketTransport)

public:
    enum class Failure {
        None,
        NotSet,       // no thermal printer in the settings
        Refused,      // connection refused
        HostNotFound, // the address names no host
        Unreachable,  // no route to the printer: off or not on the network
        Timeout,      // no connection, or the printer took no data, in time
        NoAnswer,     // connected, but the status question was never answered
        PaperOut,     // the paper sensor says the roll is empty
        NoDevice,     // no such device file
        Permission,   // the device file is not the user's to write
        Queue,        // the print queue is missing or refused the job
        WriteFailed,  // anything else on the way
    };

    struct Result
    {
        Failure failure = Failure::None;
        QString message; // what happened and what to check, for the operator
        bool ok() const { return failure == Failure::None; }
    };

    using Timeouts = TicketTimeouts;

    explicit TicketTransport(TicketPrinterSettings settings, Timeouts timeouts = {});

    // With `needsPaper`, asks for the paper sensor first where the printer answers (network,
    // a character device) and the settings allow it; a printer out of paper gets nothing.
    Result send(const QByteArray& data, const QString& jobTitle, bool needsPaper = true) const;

    // The print system's queues, as their names are typed in the settings.
    static QStringList queues();

private:
    Result sendNetwork(const QByteArray& data, bool askStatus) const;
    Result sendDevice(const QByteArray& data, bool askStatus) const;
    Result sendQueue(const QByteArray& data, const QString& jobTitle) const;

    TicketPrinterSettings m_settings;
    Timeouts m_timeouts;
};
