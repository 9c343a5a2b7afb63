#include "printing/lan_printer_connection.h"

#include "utils/log.h"

#include <QTcpSocket>
#include <QTimer>

#include <QCoroAbstractSocket>
#include <QCoroSignal>

using namespace std::chrono_literals;

namespace {

constexpr auto kConnectTimeout = 3000ms;
constexpr auto kProbeTimeout = 2000ms;

// Ends a connection attempt on whichever comes first: connected, an error
// (a refused port fails at once instead of waiting out the time-out), or
// the time-out.
class ConnectWaiter : public QObject
{
    Q_OBJECT

public:
    ConnectWaiter(QTcpSocket &socket, std::chrono::milliseconds timeout)
    {
        QObject::connect(&socket, &QAbstractSocket::connected, this, [this] { finish(true); });
        QObject::connect(&socket, &QAbstractSocket::errorOccurred, this, [this] { finish(false); });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            finish(false);
        });
        m_timer.start(timeout);
    }

    bool finished() const { return m_finished; }
    bool connected() const { return m_connected; }
    bool timedOut() const { return m_timedOut; }

Q_SIGNALS:
    void done();

private:
    void finish(bool connected)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_connected = connected;
        m_timer.stop();
        Q_EMIT done();
    }

    QTimer m_timer;
    bool m_finished = false;
    bool m_connected = false;
    bool m_timedOut = false;
};

QCoro::Task<bool> connectWithin(QTcpSocket &socket, const QString &host, int port, std::chrono::milliseconds timeout)
{
    ConnectWaiter waiter(socket, timeout);
    socket.connectToHost(host, quint16(port));
    if (!waiter.finished())
        co_await qCoro(&waiter, &ConnectWaiter::done);
    co_return waiter.connected();
}

QCoro::Task<bool> probe(const QString &host, int port, std::chrono::milliseconds timeout, QString *error)
{
    QTcpSocket socket;
    const bool ok = co_await connectWithin(socket, host, port, timeout);
    if (!ok && error)
        *error = socket.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("connection timed out")
                                                                       : socket.errorString();
    socket.abort();
    co_return ok;
}

// Kept out of the coroutine body: GCC 12 miscompiles lambda captures made
// inside one.
void recordFirstError(QTcpSocket &socket, QString &failure)
{
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket, [&failure, &socket](auto) {
        if (failure.isEmpty())
            failure = socket.errorString();
    });
}

} // namespace

LanPrinterConnection::LanPrinterConnection(QString ipAddress, int port, QString printerName)
    : m_ipAddress(std::move(ipAddress)), m_port(port), m_name(std::move(printerName))
{ }

QString LanPrinterConnection::tag() const
{
    return QStringLiteral("[LAN:%1]").arg(m_name);
}

QCoro::Task<bool> LanPrinterConnection::connect()
{
    qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Connecting to %1:%2...").arg(m_ipAddress).arg(m_port);
    QString error;
    const bool reachable = co_await probe(m_ipAddress, m_port, kConnectTimeout, &error);
    if (reachable) {
        qCDebug(lcQiv).noquote() << tag() << QStringLiteral("✅ Reachable");
        co_return true;
    }
    qCDebug(lcQiv).noquote() << tag()
                             << QStringLiteral("❌ Cannot reach %1:%2 — %3").arg(m_ipAddress).arg(m_port).arg(error);
    co_return false;
}

QCoro::Task<bool> LanPrinterConnection::isConnected()
{
    co_return co_await probe(m_ipAddress, m_port, kProbeTimeout, nullptr);
}

QCoro::Task<bool> LanPrinterConnection::printBytes(QByteArray bytes)
{
    QTcpSocket socket;
    QString failure;
    recordFirstError(socket, failure);

    const bool opened = co_await connectWithin(socket, m_ipAddress, m_port, kConnectTimeout);
    if (!opened) {
        if (failure.isEmpty())
            failure = QStringLiteral("connection timed out");
    } else if (socket.write(bytes) != bytes.size()) {
        failure = socket.errorString();
    } else {
        // Wait for the kernel to take every byte before closing: closing a
        // socket with unsent data can reset the link and cut the ticket.
        while (failure.isEmpty() && socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState) {
            const auto written = co_await qCoro(socket).waitForBytesWritten(m_writeTimeout);
            if (!written && failure.isEmpty())
                failure = QStringLiteral("printer stopped accepting data");
        }
        if (failure.isEmpty() && socket.state() != QAbstractSocket::ConnectedState)
            failure = QStringLiteral("connection closed by the printer");
        if (failure.isEmpty()) {
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState
                && !co_await qCoro(socket).waitForDisconnected(m_writeTimeout) && failure.isEmpty())
                failure = QStringLiteral("printer did not close the connection");
        }
    }

    if (!failure.isEmpty()) {
        qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Print error: %1").arg(failure);
        socket.abort();
        co_return false;
    }
    qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Printed %1 bytes").arg(bytes.size());
    co_return true;
}

QCoro::Task<> LanPrinterConnection::disconnect()
{
    qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Disconnected");
    co_return;
}

#include "lan_printer_connection.moc"
