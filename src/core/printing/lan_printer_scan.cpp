/*
 * Finds hosts that accept TCP connections by trying every candidate in the till's address range at
 * the same time. The first IPv4 address from the source gives a three-part prefix, and one attempt
 * is started for each last number from 1 to 254. An attempt owns its socket and timer and settles
 * exactly once; a shared tally counts the endings, and the last one resumes the waiting coroutine.
 * Results are read only after that, so a scan takes roughly one time-out, not 254 of them.
 * Everything depends on a running event loop.
 */
#include "printing/lan_printer_scan.h"

#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroSignal>

#include <algorithm>
#include <memory>

namespace {

// Ends one attempt on whichever comes first: connected, an error (a refused
// port fails at once) or the time-out.
class ScanAttempt : public QObject
{
    Q_OBJECT

public:
    // The signals are connected before connectToHost, so an outcome reported during that call is
    // not lost. The attempt can therefore be finished when the constructor returns, with done()
    // already emitted; callers must check finished() before they wait.
    ScanAttempt(const QString &host, int port, std::chrono::milliseconds timeout)
    {
        QObject::connect(&m_socket, &QAbstractSocket::connected, this, [this] { finish(true); });
        QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this] { finish(false); });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { finish(false); });
        m_timer.start(timeout);
        m_socket.connectToHost(host, quint16(port));
    }

    bool finished() const { return m_finished; }
    bool connected() const { return m_connected; }

Q_SIGNALS:
    void done();

private:
    void finish(bool connected)
    {
        // The first outcome stands: an error or time-out arriving after it changes nothing and
        // emits no second done(), which would make the tally count this attempt twice.
        if (m_finished)
            return;
        m_finished = true;
        m_connected = connected;
        m_timer.stop();
        m_socket.abort();
        Q_EMIT done();
    }

    QTcpSocket m_socket;
    QTimer m_timer;
    bool m_finished = false;
    bool m_connected = false;
};

// Counts the attempts of one scan down; the last one to end wakes the scan.
class ScanTally : public QObject
{
    Q_OBJECT

public:
    explicit ScanTally(int open) : m_open(open) { }

    bool finished() const { return m_open == 0; }
    void attemptEnded()
    {
        if (--m_open == 0)
            Q_EMIT done();
    }

Q_SIGNALS:
    void done();

private:
    int m_open;
};

// "x.y.z.17" gives 17; a host whose last part is no number gives 0 and so sorts first.
int lastNumber(const QString &host)
{
    bool ok = false;
    const int number = host.section(QLatin1Char('.'), -1).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

LanPrinterScan::LanPrinterScan(AddressSource source) : m_source(std::move(source))
{
    // Calling an empty std::function throws, so scan() relies on a source being set here.
    if (!m_source)
        m_source = &LanPrinterScan::systemAddresses;
}

QList<QHostAddress> LanPrinterScan::systemAddresses()
{
    QList<QHostAddress> addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress address = entry.ip();
            if (!address.isLoopback() && !address.isLinkLocal())
                addresses.append(address);
        }
    }
    return addresses;
}

std::optional<QString> LanPrinterScan::subnetPrefix(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QStringList parts = address.toString().split(QLatin1Char('.'));
        if (parts.size() != 4)
            continue;
        // The final dot stays, so scan() only has to append a number.
        return parts.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
    }
    return std::nullopt;
}

QStringList LanPrinterScan::sortedByLastNumber(QStringList hosts)
{
    // Compared as numbers, 9 comes before 10; equal numbers keep their incoming order.
    std::stable_sort(
        hosts.begin(), hosts.end(), [](const QString &a, const QString &b) { return lastNumber(a) < lastNumber(b); });
    return hosts;
}

QCoro::Task<bool> LanPrinterScan::reachable(QString host, int port, std::chrono::milliseconds timeout)
{
    if (host.trimmed().isEmpty())
        co_return false;
    ScanAttempt attempt(host.trimmed(), port, timeout);
    if (!attempt.finished())
        co_await qCoro(&attempt, &ScanAttempt::done);
    co_return attempt.connected();
}

QCoro::Task<QStringList> LanPrinterScan::scan(int port, std::chrono::milliseconds timeout) const
{
    const std::optional<QString> prefix = subnetPrefix(m_source());
    if (!prefix)
        co_return QStringList();

    // All attempts are in flight together; each reports to the tally when it ends.
    constexpr int kHosts = 254;
    // The full count is set before any attempt starts, so early endings cannot bring it to zero
    // while others are still to be created.
    ScanTally tally(kHosts);
    std::vector<std::unique_ptr<ScanAttempt>> attempts;
    attempts.reserve(kHosts);
    for (int host = 1; host <= kHosts; ++host) {
        attempts.push_back(std::make_unique<ScanAttempt>(*prefix + QString::number(host), port, timeout));
        ScanAttempt *attempt = attempts.back().get();
        // An attempt that ended in its constructor will not signal again and is counted by hand;
        // otherwise the tally would never reach zero.
        if (attempt->finished())
            tally.attemptEnded();
        else
            QObject::connect(attempt, &ScanAttempt::done, &tally, &ScanTally::attemptEnded);
    }
    if (!tally.finished())
        co_await qCoro(&tally, &ScanTally::done);

    QStringList found;
    for (int host = 1; host <= kHosts; ++host) {
        if (attempts[size_t(host - 1)]->connected())
            found.append(*prefix + QString::number(host));
    }
    co_return sortedByLastNumber(found);
}

#include "lan_printer_scan.moc"
