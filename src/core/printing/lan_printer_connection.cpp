#include "printing/lan_printer_connection.h"

#include "utils/log.h"

#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroAbstractSocket>
#include <QCoroSignal>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Listens on a half-closed connection for how the printer ends the job: its
// own close, a reset, or nothing until the bound.
class PrinterCloseWaiter : public QObject
{
    Q_OBJECT

public:
    PrinterCloseWaiter(int descriptor, std::chrono::milliseconds bound)
        : m_descriptor(descriptor), m_notifier(descriptor, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readAvailable(); });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { finish(QString()); });
        m_timer.start(bound);
        // The printer may have closed or reset before anyone listened.
        readAvailable();
    }

    bool finished() const { return m_finished; }
    QString failure() const { return m_failure; }

Q_SIGNALS:
    void done();

private:
    void readAvailable()
    {
        char buffer[512];
        // A bounded number of reads per wake-up: a chatty printer must not
        // hold the event loop.
        for (int round = 0; round < 64 && !m_finished; ++round) {
            const ssize_t received = ::recv(m_descriptor, buffer, sizeof buffer, 0);
            if (received > 0)
                continue; // status bytes the printer volunteers
            if (received == 0)
                return finish(QString());
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            return finish(QStringLiteral("printer dropped the job: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        }
    }

    void finish(const QString &failure)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_failure = failure;
        m_timer.stop();
        m_notifier.setEnabled(false);
        Q_EMIT done();
    }

    int m_descriptor;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    bool m_finished = false;
    QString m_failure;
};

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
}

// Once the kernel holds every byte, nothing yet says the printer took them:
// disconnectFromHost() closes locally at once, and Qt reads a reset as an
// ordinary close. So the till keeps its own copy of the descriptor, lets
// the socket go, half-closes the write side (the printer sees the job end)
// and listens. The printer's close, or silence until the bound, is success
// as before; a reset or error is a failure, and the queue retries the job.
QCoro::Task<QString> awaitPrinterClose(QTcpSocket &socket, std::chrono::milliseconds bound)
{
    const int descriptor = ::fcntl(int(socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        co_return systemError("cannot keep the connection");
    socket.abort();
    QString failure;
    if (::shutdown(descriptor, SHUT_WR) != 0) {
        failure = systemError("printer dropped the job");
    } else {
        PrinterCloseWaiter waiter(descriptor, bound);
        if (!waiter.finished())
            co_await qCoro(&waiter, &PrinterCloseWaiter::done);
        failure = waiter.failure();
    }
    ::close(descriptor);
    co_return failure;
}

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
        if (failure.isEmpty())
            failure = co_await awaitPrinterClose(socket, m_closeWait);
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
