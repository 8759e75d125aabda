#pragma once

// A network thermal printer on a free local port, in a thread of its own so that a caller
// blocking on its socket still gets answers. It keeps every byte it is sent.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

class TestPrinter : public QThread
{
public:
    enum class Behaviour {
        Answers,  // the paper sensor says paper is in
        PaperOut, // the paper sensor says the roll is empty
        Silent,   // takes the connection and never reads or answers
    };

    explicit TestPrinter(Behaviour behaviour = Behaviour::Answers) : m_behaviour(behaviour)
    {
        std::future<quint16> port = m_port.get_future();
        start();
        m_listening = port.get();
    }
    ~TestPrinter() override
    {
        quit();
        wait();
    }

    quint16 port() const { return m_listening; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_listening); }

    // Every byte of the connections closed so far, waiting up to `ms` for `connections`
    // of them to close.
    QByteArray received(int connections = 1, int ms = 5000) const
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            {
                QMutexLocker lock(&m_mutex);
                if (m_closed >= connections || deadline.hasExpired())
                    return m_bytes;
            }
            QThread::msleep(10);
        }
    }
    int connections() const
    {
        QMutexLocker lock(&m_mutex);
        return m_accepted;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                {
                    QMutexLocker lock(&m_mutex);
                    ++m_accepted;
                }
                if (m_behaviour == Behaviour::Silent) {
                    socket->setReadBufferSize(1); // takes nothing more off the wire
                    continue;
                }
                auto* pending = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    const QByteArray bytes = socket->readAll();
                    {
                        QMutexLocker lock(&m_mutex);
                        m_bytes += bytes;
                    }
                    // DLE EOT 4 is answered at once: 0x12 paper in, 0x72 paper out.
                    *pending += bytes;
                    while (pending->contains(QByteArray("\x10\x04\x04", 3))) {
                        pending->remove(0, pending->indexOf(QByteArray("\x10\x04\x04", 3)) + 3);
                        socket->write(QByteArray(1, m_behaviour == Behaviour::PaperOut ? '\x72' : '\x12'));
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, pending] {
                    {
                        QMutexLocker lock(&m_mutex);
                        m_bytes += socket->readAll();
                        ++m_closed;
                    }
                    delete pending;
                    socket->deleteLater();
                });
            }
        });
        m_port.set_value(server.serverPort());
        exec();
    }

private:
    Behaviour m_behaviour;
    std::promise<quint16> m_port;
    quint16 m_listening = 0;
    mutable QMutex m_mutex;
    QByteArray m_bytes;
    int m_accepted = 0;
    int m_closed = 0;
};
