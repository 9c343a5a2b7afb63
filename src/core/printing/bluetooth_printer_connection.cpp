/*
 * Prints to one Bluetooth printer over a link that several printers share. Each public operation
 * first waits for the share's lock and keeps it across its awaits, then works on the link and on
 * the share's holder address, which tells whose device the link is on. Connecting and printing
 * both go through ensureConnected(), which takes the link over from another printer when needed.
 * Failures to connect or print come back as false, with the reason in the debug log.
 */
#include "printing/bluetooth_printer_connection.h"

#include "printing/bluetooth_link_share.h"
#include "printing/bluetooth_serial_link.h"
#include "utils/log.h"
#include "utils/next_emission.h"

#include <QCoroTimer>

using namespace std::chrono_literals;

namespace {

// Waits until no other Bluetooth operation runs, then holds the lock until
// the guard goes out of scope (whatever way the operation ends).
class LockGuard
{
public:
    explicit LockGuard(BluetoothLinkShare &share) : m_share(share) { }
    LockGuard(const LockGuard &) = delete;
    LockGuard &operator=(const LockGuard &) = delete;
    ~LockGuard()
    {
        if (m_owned)
            m_share.unlock();
    }

    QCoro::Task<> acquire()
    {
        // One released() may wake several waiters and the first to run takes the lock, so each
        // checks again. Nothing suspends between the last check and lock(), so no other coroutine
        // of this thread gets in between.
        while (m_share.isLocked())
            co_await nextEmission(&m_share, &BluetoothLinkShare::released);
        m_share.lock();
        m_owned = true;
    }

private:
    BluetoothLinkShare &m_share;
    bool m_owned = false;
};

QCoro::Task<> pause(std::chrono::milliseconds delay)
{
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
}

} // namespace

BluetoothPrinterConnection::BluetoothPrinterConnection(BluetoothLinkShare &share, QString address, QString printerName)
    : m_share(share), m_address(std::move(address)), m_name(std::move(printerName))
{ }

QString BluetoothPrinterConnection::tag() const
{
    return QStringLiteral("[BT:%1]").arg(m_name);
}

// Needs the share's lock held by the caller; acquiring it here would wait forever on the caller's
// own guard.
QCoro::Task<bool> BluetoothPrinterConnection::ensureConnected()
{
    BluetoothLinkShare &s = m_share;
    BluetoothSerialLink &bt = s.link();
    if (!bt.isAvailable()) {
        qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Connect error: no Bluetooth adapter available");
        s.holder.clear();
        co_return false;
    }
    if (s.holder == m_address) {
        const std::optional<bool> up = co_await bt.isConnected();
        if (up.value_or(false))
            co_return true;
    }

    qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Connecting exclusively to %1...").arg(m_address);
    QString error;
    // Whatever device the link is on gets dropped first, another printer's included, because
    // connectTo() refuses a socket in use. An unknown state counts as down.
    const auto linkUp = co_await bt.isConnected();
    if (linkUp.value_or(false)) {
        (void)co_await bt.disconnect();
        co_await pause(s.afterDrop);
    }
    s.holder.clear();

    const Result<bool> bonded = co_await bt.isBonded(m_address);
    if (bonded && !bonded.value()) {
        qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Device not bonded.");
        co_return false;
    }
    if (!bonded) {
        error = bonded.errorMessage();
    } else {
        const Result<void> connected = co_await bt.connectTo(m_address);
        if (connected) {
            co_await pause(s.afterConnect);
            s.holder = m_address;
            qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Connected ✓");
            co_return true;
        }
        error = connected.errorMessage();
    }

    qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Connect error: %1").arg(error);
    // Matches the text QtBluetoothSerialLink::connectTo() gives for a socket still in use;
    // dropping it lets the next attempt start afresh.
    if (error.contains(QLatin1String("already connected")))
        (void)co_await bt.disconnect();
    s.holder.clear();
    co_return false;
}

QCoro::Task<bool> BluetoothPrinterConnection::connect()
{
    LockGuard guard(m_share);
    co_await guard.acquire();
    co_return co_await ensureConnected();
}

QCoro::Task<bool> BluetoothPrinterConnection::isConnected()
{
    LockGuard guard(m_share);
    co_await guard.acquire();
    BluetoothLinkShare &s = m_share;
    // While another printer holds the link, this answers true without asking any device, so a
    // status query does not take the link away. With no holder it tries to connect, so a query can
    // open the link.
    if (!s.holder.isEmpty() && s.holder != m_address)
        co_return true;
    if (s.holder.isEmpty())
        co_return co_await ensureConnected();
    const bool up = (co_await m_share.link().isConnected()).value_or(false);
    if (!up)
        s.holder.clear();
    co_return up;
}

QCoro::Task<bool> BluetoothPrinterConnection::printBytes(QByteArray bytes)
{
    LockGuard guard(m_share);
    co_await guard.acquire();
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    const Result<qint64> written = co_await m_share.link().write(bytes);
    // A short write is a failure too: 300 of 512 bytes drops the link and clears the holder, so
    // the next operation connects anew.
    if (written && written.value() == bytes.size()) {
        qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Printed %1 bytes ✓").arg(bytes.size());
        co_return true;
    }
    const QString error = written ? QStringLiteral("only %1 of %2 bytes written").arg(written.value()).arg(bytes.size())
                                  : written.errorMessage();
    qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Write error: %1").arg(error);
    (void)co_await m_share.link().disconnect();
    m_share.holder.clear();
    co_return false;
}

QCoro::Task<> BluetoothPrinterConnection::disconnect()
{
    LockGuard guard(m_share);
    co_await guard.acquire();
    // The link may by now be on another printer's device, which must stay connected.
    if (m_share.holder != m_address)
        co_return;
    (void)co_await m_share.link().disconnect();
    m_share.holder.clear();
    qCDebug(lcQiv).noquote() << tag() << QStringLiteral("Disconnected");
}
