/*
 * Sends ticket bytes to the thermal printer the settings name and turns every failure into a
 * Failure code plus a message for the operator. send() picks the path by kind: network and device
 * can first write EscPos's paper status request and read the reply until EscPos can tell the paper
 * state or answerMs runs out; only then is the ticket written. A network printer that never
 * answers is an error, but a device that stays silent is printed to anyway. A queue gets a raw
 * CUPS job and is never asked about paper. queues() lists the CUPS destinations in the same
 * "name/instance" form that sendQueue() expects.
 */
#include "ticketprinter/TicketTransport.h"

#include "ticketprinter/EscPos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Failure = TicketTransport::Failure;
using Result = TicketTransport::Result;

Result failed(Failure failure, const QString& message)
{
    return Result{failure, message};
}

QString paperOutText()
{
    // Shared by the network and device paths, so a paper-out stop reads the same whichever way the
    // printer is connected.
    return TicketTransport::tr("小票打印机缺纸。请装好打印纸、合上纸仓盖后再打印。");
}

// Waits until the descriptor can be read or written; false on timeout.
bool waitFor(int fd, short events, int ms)
{
    // poll() interrupted by a signal is retried with the full timeout. The result is true only
    // when a requested event is set, so a descriptor that reports only POLLERR or POLLHUP counts
    // as a timeout to the callers.
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & events);
}

} // namespace

TicketTransport::TicketTransport(TicketPrinterSettings settings, Timeouts timeouts)
    : m_settings(std::move(settings)), m_timeouts(timeouts)
{
}

TicketTransport::Result TicketTransport::send(const QByteArray& data, const QString& jobTitle, bool needsPaper) const
{
    // A queue never asks, so askStatus only matters for the network and device paths; a caller
    // that passes needsPaper=false skips the question even when the settings allow it.
    const bool askStatus = needsPaper && m_settings.askStatus;
    switch (m_settings.kind) {
    case TicketPrinterSettings::Kind::None:
        return failed(Failure::NotSet, tr("没有设置小票打印机。请在“工具”→“打印表格设置”里设置“小票打印机”。"));
    case TicketPrinterSettings::Kind::Network:
        return sendNetwork(data, askStatus);
    case TicketPrinterSettings::Kind::Device:
        return sendDevice(data, askStatus);
    case TicketPrinterSettings::Kind::Queue:
        return sendQueue(data, jobTitle);
    }
    // Reached only for a Kind value outside the enum; the message is then empty.
    return failed(Failure::NotSet, {});
}

TicketTransport::Result TicketTransport::sendNetwork(const QByteArray& data, bool askStatus) const
{
    // An address that does not parse is reported as HostNotFound before any connection is tried.
    const auto where = TicketPrinterSettings::parseAddress(m_settings.address);
    if (!where)
        return failed(Failure::HostNotFound,
                      tr("小票打印机的网络地址“%1”不对。请在“打印表格设置”里填写“地址:端口”，例如 192.168.1.50:9100。")
                          .arg(m_settings.address));
    // Messages show the address as typed, trimmed, rather than the host and port that were parsed
    // from it.
    const QString shown = m_settings.address.trimmed();
    QTcpSocket socket;
    socket.connectToHost(where->host, where->port);
    // Socket errors that have no case of their own fall to WriteFailed, with Qt's error text added
    // to the message.
    if (!socket.waitForConnected(m_timeouts.connectMs)) {
        switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return failed(Failure::Refused, tr("小票打印机（%1）拒绝连接。请检查打印机是否开机、地址和端口是否正确"
                                               "（网络打印机一般是 9100 端口）。")
                                                .arg(shown));
        case QAbstractSocket::HostNotFoundError:
            return failed(Failure::HostNotFound,
                          tr("找不到小票打印机的地址“%1”。请检查“打印表格设置”里填写的地址。").arg(shown));
        case QAbstractSocket::NetworkError:
            return failed(Failure::Unreachable, tr("连不上小票打印机（%1）：%2。请检查打印机是否开机、网线是否接好。")
                                                    .arg(shown, socket.errorString()));
        case QAbstractSocket::SocketTimeoutError:
            return failed(Failure::Timeout,
                          tr("连接小票打印机（%1）超时。请检查打印机是否开机、网线是否接好、地址是否正确。").arg(shown));
        default:
            return failed(Failure::WriteFailed,
                          tr("连不上小票打印机（%1）：%2。请检查打印机是否开机、网线是否接好。").arg(shown, socket.errorString()));
        }
    }
    const auto noAnswer = [&] {
        return failed(Failure::NoAnswer, tr("小票打印机（%1）没有应答。请检查打印机是否开机、是否缺纸或卡纸、纸仓盖是否合上；"
                                            "必要时关掉打印机再打开。")
                                             .arg(shown));
    };
    if (askStatus) {
        socket.write(EscPos::paperStatusRequest());
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        // The loop runs until EscPos can tell the paper state from the bytes collected so far, so
        // a reply that arrives in pieces is put together. One deadline covers all the reads: with
        // answerMs 2000, a first piece after 1500 ms leaves 500 ms for the rest.
        while (EscPos::paperFromAnswer(answer) == EscPos::Paper::Unknown) {
            const qint64 left = m_timeouts.answerMs - waited.elapsed();
            if (left <= 0 || !socket.waitForReadyRead(int(left)))
                return noAnswer();
            answer += socket.readAll();
        }
        // Any answer EscPos can read other than Out lets the ticket go.
        if (EscPos::paperFromAnswer(answer) == EscPos::Paper::Out)
            return failed(Failure::PaperOut, paperOutText());
    }
    socket.write(data);
    // write() only buffers the data in Qt. Each wait may take up to writeMs, so a slow printer
    // that keeps taking bytes can take longer than writeMs in total without failing.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(m_timeouts.writeMs)) {
            if (socket.error() == QAbstractSocket::SocketTimeoutError)
                return failed(Failure::Timeout, tr("小票打印机（%1）没有接收数据（超时）。请检查打印机是否开机、是否缺纸或卡纸。")
                                                    .arg(shown));
            return failed(Failure::WriteFailed, tr("向小票打印机（%1）发送数据失败：%2。请检查打印机是否开机、网线是否接好。")
                                                    .arg(shown, socket.errorString()));
        }
    }
    // Pending bytes are written before the socket closes. The result is success whether or not the
    // disconnect finishes within writeMs.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(m_timeouts.writeMs);
    return {};
}

TicketTransport::Result TicketTransport::sendDevice(const QByteArray& data, bool askStatus) const
{
    const QString path = m_settings.device.trimmed();
    const QByteArray name = QFile::encodeName(path);
    // errno values that mean the device is missing or unplugged become NoDevice, and permission
    // errors become Permission with a hint about the lp group. Every other errno becomes
    // WriteFailed.
    const auto openFailure = [&](int error) {
        switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return failed(Failure::NoDevice, tr("找不到小票打印机设备“%1”。请检查打印机是否开机、USB 线是否接好，"
                                                "设备文件是否填写正确。")
                                                 .arg(path));
        case EACCES:
        case EPERM:
            return failed(Failure::Permission, tr("没有权限使用小票打印机设备“%1”。请把当前用户加入 lp 组"
                                                  "（sudo usermod -aG lp 用户名），然后重新登录。")
                                                   .arg(path));
        case EBUSY:
            return failed(Failure::WriteFailed, tr("小票打印机设备“%1”正被别的程序占用。请关掉那个程序后再打印。").arg(path));
        default:
            return failed(Failure::WriteFailed, tr("打不开小票打印机设备“%1”：%2。请检查打印机是否开机、USB 线是否接好。")
                                                    .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
    };
    // Without blocking: a printer that is off or jammed must not hold the till.
    bool readable = true;
    // Read and write access is tried first so the status reply can be read. A device that refuses
    // reading (EACCES, EPERM, EINVAL) is opened write-only instead, which turns off the status
    // question.
    int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EINVAL)) {
        readable = false;
        fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    // When the write-only retry ran, errno comes from that second open.
    if (fd < 0)
        return openFailure(errno);
    // Closes the descriptor on every return below, both errors and success.
    struct FdCloser
    {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    // Returns nullopt when every byte went out. A partial write moves `done` on, and EINTR retries
    // at once. EAGAIN, or a write of zero bytes, waits up to writeMs for the device to take data
    // again; each stall gets its own writeMs.
    const auto writeAll = [&](const QByteArray& bytes) -> std::optional<Result> {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return failed(Failure::WriteFailed, tr("向小票打印机设备“%1”写数据失败：%2。请检查打印机是否开机、"
                                                       "USB 线是否接好。")
                                                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
            if (!waitFor(fd, POLLOUT, m_timeouts.writeMs))
                return failed(Failure::Timeout, tr("小票打印机设备“%1”没有接收数据（超时）。请检查打印机是否开机、"
                                                   "是否缺纸或卡纸。")
                                                    .arg(path));
        }
        return std::nullopt;
    };

    // Only a printer answers: a plain file standing in for one is written to as it is.
    struct stat st {};
    // Only a character device is asked for its status; a regular file opened here is written to
    // straight away.
    const bool isDevice = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    if (askStatus && readable && isDevice) {
        if (auto r = writeAll(EscPos::paperStatusRequest()))
            return *r;
        // A printer whose cable carries nothing back gives no answer: it is printed to
        // all the same.
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (EscPos::paperFromAnswer(answer) == EscPos::Paper::Unknown) {
            const qint64 left = m_timeouts.answerMs - waited.elapsed();
            if (left <= 0 || !waitFor(fd, POLLIN, int(left)))
                break;
            char buffer[64];
            // The descriptor is non-blocking, so a read that fails, including EAGAIN, or returns
            // nothing ends the wait the same way a timeout does.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        if (EscPos::paperFromAnswer(answer) == EscPos::Paper::Out)
            return failed(Failure::PaperOut, paperOutText());
    }
    // The ticket is written with the same stall handling as the status request.
    if (auto r = writeAll(data))
        return *r;
    return {};
}

TicketTransport::Result TicketTransport::sendQueue(const QByteArray& data, const QString& jobTitle) const
{
    const QString queue = m_settings.queue.trimmed();
    // "name/instance": jobs go to the queue itself.
    const QByteArray name = queue.section(u'/', 0, 0).toUtf8();
    const QByteArray title = jobTitle.toUtf8();
    const auto refused = [&](const QString& why) {
        return failed(Failure::Queue, tr("打印队列“%1”没有接受小票：%2。请检查打印服务是否在运行、队列是否已启用并设为 raw。")
                                          .arg(queue, why));
    };
    // The full name, with any instance, is looked up only to check that the destination exists;
    // the record is freed at once.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr);
    if (!dest)
        return failed(Failure::Queue,
                      tr("找不到打印队列“%1”。请检查打印服务是否在运行，或在“打印表格设置”里重新选择小票打印机。").arg(queue));
    cupsFreeDests(1, dest);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job <= 0)
        return refused(QString::fromUtf8(cupsLastErrorString()));
    // The data goes in as a single raw document (last document = 1), so CUPS passes the ESC/POS
    // bytes to the printer unchanged.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // The error text is read before the cancel request, which would otherwise replace it.
        const QString why = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return refused(why);
    }
    const bool written =
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    // Any status above the last successful-ok code, or a failed write, cancels the job so that no
    // half-sent ticket stays queued.
    if (!written || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const QString why = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return refused(why);
    }
    return {};
}

QStringList TicketTransport::queues()
{
    cups_dest_t* dests = nullptr;
    // With no destinations, count is 0 and an empty list comes back.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(dests[i].name);
        if (dests[i].instance)
            name += u'/' + QString::fromUtf8(dests[i].instance);
        out.append(name);
    }
    cupsFreeDests(count, dests);
    return out;
}
