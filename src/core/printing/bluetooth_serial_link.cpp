/*
 * Carries bytes to a Bluetooth serial device through one QBluetoothSocket at a time. connectTo()
 * creates the socket, write() sends through it and waits until it has drained, and disconnect()
 * destroys it; the link state is read from the socket itself. Calls must not overlap, since
 * connectTo() and write() keep a raw pointer to the socket while they wait.
 */
#include "printing/bluetooth_serial_link.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

#include <QCoroIODevice>
#include <QCoroSignal>

using namespace std::chrono_literals;

struct QtBluetoothSerialLink::Private
{
    std::unique_ptr<QBluetoothSocket> socket;
};

QtBluetoothSerialLink::QtBluetoothSerialLink() : d(std::make_unique<Private>())
{ }

// Defined here because the unique_ptr needs the complete Private to delete it.
QtBluetoothSerialLink::~QtBluetoothSerialLink() = default;

bool QtBluetoothSerialLink::isAvailable()
{
    QBluetoothLocalDevice local;
    return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

QCoro::Task<std::optional<bool>> QtBluetoothSerialLink::isConnected()
{
    if (!d->socket)
        co_return false;
    co_return d->socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QCoro::Task<Result<void>> QtBluetoothSerialLink::disconnect()
{
    if (d->socket) {
        // Closes at once, dropping bytes not yet sent.
        d->socket->abort();
        d->socket.reset();
    }
    co_return Result<void>::success();
}

QCoro::Task<Result<bool>> QtBluetoothSerialLink::isBonded(QString address)
{
    QBluetoothLocalDevice local;
    if (!local.isValid())
        co_return Result<bool>::failure(QStringLiteral("no Bluetooth adapter"));
    // Paired and AuthorizedPaired both count as bonded.
    co_return local.pairingStatus(QBluetoothAddress(address)) != QBluetoothLocalDevice::Unpaired;
}

QCoro::Task<Result<void>> QtBluetoothSerialLink::connectTo(QString address)
{
    // A socket still connecting or closing is refused too, not just a connected one.
    if (d->socket && d->socket->state() != QBluetoothSocket::SocketState::UnconnectedState)
        co_return Result<void>::failure(QStringLiteral("already connected"));
    d->socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
    QBluetoothSocket *socket = d->socket.get();
    socket->connectToService(QBluetoothAddress(address), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    if (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
        const auto connected = co_await qCoro(socket, &QBluetoothSocket::connected, 10s);
        if (!connected || socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
            // Read before the reset below destroys the socket. NoSocketError here means that no
            // error was reported within the 10 s.
            const QString error = socket->error() == QBluetoothSocket::SocketError::NoSocketError
                ? QStringLiteral("connection timed out")
                : socket->errorString();
            d->socket.reset();
            co_return Result<void>::failure(error);
        }
    }
    co_return Result<void>::success();
}

QCoro::Task<Result<qint64>> QtBluetoothSerialLink::write(QByteArray bytes)
{
    if (!d->socket || d->socket->state() != QBluetoothSocket::SocketState::ConnectedState)
        co_return Result<qint64>::failure(QStringLiteral("not connected"));
    QBluetoothSocket *socket = d->socket.get();
    const qint64 queued = socket->write(bytes);
    if (queued < 0)
        co_return Result<qint64>::failure(socket->errorString());
    // The socket's write() may only queue the bytes. The 10 s limit applies to each wait, so a
    // long receipt may take longer in all as long as some bytes go out in time.
    while (socket->bytesToWrite() > 0 && socket->state() == QBluetoothSocket::SocketState::ConnectedState) {
        const auto written = co_await qCoro(socket).waitForBytesWritten(10s);
        if (!written)
            co_return Result<qint64>::failure(QStringLiteral("printer stopped accepting data"));
    }
    // The loop also ends when the link drops, possibly with bytes still queued.
    if (socket->state() != QBluetoothSocket::SocketState::ConnectedState)
        co_return Result<qint64>::failure(QStringLiteral("link lost while writing"));
    co_return queued;
}
