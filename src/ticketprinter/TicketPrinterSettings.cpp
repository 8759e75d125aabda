/*
 * Reads and writes the ticket printer's settings in one ini section and checks them. read() maps
 * each key to a field and falls back to a default on empty or unknown text. write() stores every
 * field back except status. problem() names the first thing that keeps the chosen kind from
 * printing, using parseAddress() to split a network address into a host and an optional port.
 */
#include "ticketprinter/TicketPrinterSettings.h"

#include "datastore/IniText.h"

namespace {

const QString Section = QStringLiteral("ticketprinter");

struct KindName
{
    TicketPrinterSettings::Kind kind;
    const char* name;
};
// Both read() and write() use this table, so a stored name always maps back to the same kind;
// Queue is stored as "cups".
const KindName KindNames[] = {{TicketPrinterSettings::Kind::None, "none"},
                              {TicketPrinterSettings::Kind::Queue, "cups"},
                              {TicketPrinterSettings::Kind::Device, "device"},
                              {TicketPrinterSettings::Kind::Network, "network"}};

// Empty text gives the fallback; any text other than the four true words, such as "no" or "2",
// reads as false.
bool isTrue(const QString& text, bool fallback)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return fallback;
    return t == u"1" || t == u"true" || t == u"yes" || t == u"on";
}

} // namespace

std::optional<TicketPrinterSettings::HostPort> TicketPrinterSettings::parseAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    HostPort out;
    // "[::1]:9100" for an IPv6 address with a port; a bare IPv6 address has several colons.
    qsizetype colon = -1;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // "[]" leaves an empty host, which is rejected further down.
        out.host = text.mid(1, close - 1);
        if (close + 1 < text.size()) {
            if (text.at(close + 1) != u':')
                return std::nullopt;
            colon = close + 1;
        }
    } else if (text.count(u':') == 1) {
        colon = text.indexOf(u':');
        out.host = text.left(colon).trimmed();
    } else {
        out.host = text;
    }
    if (colon >= 0) {
        bool ok = false;
        const int port = text.mid(colon + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return std::nullopt;
        out.port = quint16(port);
    }
    // A host containing a blank, such as "a b:9100", is rejected.
    if (out.host.isEmpty() || out.host.contains(u' '))
        return std::nullopt;
    return out;
}

std::optional<QString> TicketPrinterSettings::problem() const
{
    switch (kind) {
    case Kind::None:
        return std::nullopt;
    case Kind::Queue:
        if (queue.trimmed().isEmpty())
            return tr("请选择小票打印机的打印队列。");
        break;
    case Kind::Device:
        if (device.trimmed().isEmpty())
            return tr("请填写小票打印机的设备文件，例如 /dev/usb/lp0。");
        break;
    case Kind::Network:
        if (!parseAddress(address))
            return tr("小票打印机的网络地址“%1”不对。请填写“地址:端口”，例如 192.168.1.50:9100。").arg(address);
        break;
    }
    // The paper width is checked only after the kind's own field passes; Kind::None returns
    // earlier without this check.
    if (paperMm != 58 && paperMm != 80)
        return tr("小票纸宽只能是 58 毫米或 80 毫米。");
    return std::nullopt;
}

TicketPrinterSettings TicketPrinterSettings::read(const QString& iniPath)
{
    const IniText::SectionReader ini(iniPath, Section);
    TicketPrinterSettings s;
    // A missing or unknown kind leaves s.kind at its default.
    const QString kind = ini.text(QStringLiteral("kind"), {}).trimmed().toLower();
    for (const KindName& k : KindNames)
        if (kind == QLatin1String(k.name))
            s.kind = k.kind;
    s.queue = ini.text(QStringLiteral("queue"), {}).trimmed();
    s.device = ini.text(QStringLiteral("device"), s.device).trimmed();
    s.address = ini.text(QStringLiteral("network"), {}).trimmed();
    // Any paper value other than "58" reads as 80.
    s.paperMm = ini.text(QStringLiteral("paper"), {}).trimmed() == u"58" ? 58 : 80;
    s.mode = ini.text(QStringLiteral("mode"), {}).trimmed().toLower() == u"picture" ? Mode::Picture : Mode::Text;
    s.openDrawer = isTrue(ini.text(QStringLiteral("drawer"), {}), false);
    // status defaults to true when the key is empty or missing, while drawer defaults to false.
    s.askStatus = isTrue(ini.text(QStringLiteral("status"), {}), true);
    return s;
}

bool TicketPrinterSettings::write(const QString& iniPath) const
{
    QString kindName;
    // A kind not found in the table is written with an empty name.
    for (const KindName& k : KindNames)
        if (k.kind == kind)
            kindName = QLatin1String(k.name);
    const std::pair<const char*, QString> values[] = {
        {"kind", kindName},
        {"queue", queue.trimmed()},
        {"device", device.trimmed()},
        {"network", address.trimmed()},
        {"paper", QString::number(paperMm)},
        {"mode", mode == Mode::Picture ? QStringLiteral("picture") : QStringLiteral("text")},
        {"drawer", openDrawer ? QStringLiteral("true") : QStringLiteral("false")},
    };
    bool ok = true;
    for (const auto& [key, value] : values)
        ok = IniText::setValue(iniPath, Section, QLatin1String(key), value) && ok;
    // status is the owner's own line for a printer that never answers: left as typed.
    return ok;
}
