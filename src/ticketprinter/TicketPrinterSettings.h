#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// This till's thermal ticket printer, kept in the data folder's shd.ini (section
// ticketprinter): a printer stands at one counter, so it is no setting of the shared shop.
struct TicketPrinterSettings
{
    Q_DECLARE_TR_FUNCTIONS(TicketPrinterSettings)

public:
    enum class Kind { None, Queue, Device, Network };
    enum class Mode { Text, Picture };

    Kind kind = Kind::None;
    QString queue;                                     // a CUPS queue set to raw
    QString device = QStringLiteral("/dev/usb/lp0");   // a device file
    QString address;                                   // host or host:port of a network printer
    int paperMm = 80;                                  // 58 or 80
    Mode mode = Mode::Text;
    bool openDrawer = false;                           // after a sale with money received
    // Whether to ask the printer for its paper sensor before printing. Some print servers
    // never answer; for them shd.ini may say status=false.
    bool askStatus = true;

    static constexpr int DefaultPort = 9100;

    bool isSet() const { return kind != Kind::None; }
    // Characters of the printer's font per line: 32 on 58 mm paper, 48 on 80 mm.
    int columns() const { return paperMm == 58 ? 32 : 48; }
    // Dots per line of the print head at 203 dpi.
    int dots() const { return paperMm == 58 ? 384 : 576; }

    // The network address split into host and port (9100 when not given); nullopt when it
    // is not host[:port] with a port from 1 to 65535.
    struct HostPort
    {
        QString host;
        quint16 port = DefaultPort;
    };
    static std::optional<HostPort> parseAddress(const QString& address);

    // nullopt when the settings can be used; else what to correct.
    std::optional<QString> problem() const;

    // What the settings file holds (no printer when it holds nothing).
    static TicketPrinterSettings read(const QString& iniPath);
    // Stores every value; false when the file could not be written.
    bool write(const QString& iniPath) const;
};
