// Floods a till's LAN peer ports on loopback the way a guest's phone on the
// outlet's network could, and reports what still gets through:
//   junk       100 forged datagrams a second from the master's own address (the
//              one its heartbeats arrive from: 127.0.0.1 on loopback)
//   forged     24,000 forged datagrams a second from 2,000 source addresses
//   silent8    64 connections that never speak, from 8 addresses
//   silent199  64 connections that never speak, spread over 199 addresses
//   churn      300 connections that send one byte "G" and then nothing, one
//              from each of 300 addresses, each opened again from the next
//              address as the master closes it
//   datagrams  forged datagrams from the master's address, as fast as two
//              threads send them
//   connects   connections opened and closed without a byte, from 300
//              addresses, as fast as two threads open them (or --rate a
//              second)
//   connects3000  the same at 3,000 a second
// For the datagram floods: the share of a real master's heartbeats a client
// till takes, and how often the client leaves its master. For the others:
// how many of a real till's link attempts reach the master's link list. Each
// also gives the longest the measured till's event loop stood still. The
// tills run with the shipped intervals and limits, so a run takes minutes;
// it is a measurement, not a test, and ctest never runs it.
//
//   qiv_peer_flood [junk|forged|silent8|silent199|churn|datagrams|connects|connects3000|all]
//                  [--beats N] [--tries N] [--rate N] [--rtt MS]
//
// With --rtt the till that links reaches the master through a relay that
// delays every byte by half that round trip, as a till on the outlet's
// Wi-Fi does (a few milliseconds); a till on loopback answers the master
// within the same turn of its loop, which no till on a network does.
//
// Forged datagrams carry a well-formed signature member with a wrong MAC, the
// dearest kind to refuse. Silent connections are opened again 10 ms after the
// master cuts them; each new one of the spread flood takes the next address.
#include "models/p2p_event.h"
#include "p2p/p2p_client_service.h"
#include "p2p/p2p_discovery_service.h"
#include "p2p/p2p_server_service.h"
#include "utils/heap_policy.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QByteArray kFloodKey = QByteArray(32, '\x6b');
const char *const kMasterIp = "127.0.0.2";
const char *const kClientIp = "127.0.0.3";
// The measured till's address behind the relay, and the relay's own.
const char *const kTillIp = "127.0.0.5";
const char *const kRelayIp = "127.0.0.6";
const char *const kBroadcastIp = "127.255.255.255";

struct FloodSettings
{
    int beats = 40;
    int tries = 11;
    // Connects a second of the connects flood; 0: as fast as they go.
    int rate = 0;
    // Round trip between the measured till and the master, in milliseconds;
    // 0: the till links straight to the master over loopback.
    int rtt = 0;
};

QCoro::Task<QString> floodDeviceId(QString id)
{
    co_return id;
}

qint64 floodNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Runs the event loop until `done` or `limit` has passed.
bool floodSpin(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

sockaddr_in floodAddress(const char *ip, quint16 port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, ip, &address.sin_addr);
    return address;
}

in_addr floodHost(quint32 hostOrder)
{
    in_addr address {};
    address.s_addr = htonl(hostOrder);
    return address;
}

// A datagram with a signature member whose MAC is wrong.
QByteArray forgedDatagram()
{
    QByteArray mac(43, 'A');
    for (char &c : mac)
        c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"[QRandomGenerator::global()->bounded(64)];
    return R"({"type":"master_heartbeat","deviceId":"000","ip":"127.0.0.9","nonce":"x","auth":"v1.)"
        + QByteArray::number(floodNow()) + '.' + mac + "\"}";
}

// Counts the master's heartbeats as they leave it, on a socket of its own
// that a flood cannot keep busy: one thread that only reads.
class HeartbeatCounter
{
public:
    explicit HeartbeatCounter(quint16 port)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const int buffer = 4 << 20;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        const timeval wait { 0, 100000 };
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const sockaddr_in any = floodAddress("0.0.0.0", port);
        if (bind(m_fd, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0)
            std::perror("counter bind");
        m_thread = std::thread([this] { run(); });
    }
    ~HeartbeatCounter()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    int count() const { return m_count; }
    void reset() { m_count = 0; }
    // The source address the master's heartbeats arrive from (host order),
    // 0 until one came: a till bound to any address sends from the one the
    // system picks, which on loopback is 127.0.0.1.
    quint32 masterSource() const { return m_source; }

private:
    void run()
    {
        const QByteArray head = R"({"type":"master_heartbeat","deviceId":"aaa")";
        char buffer[4096];
        while (!m_stop) {
            sockaddr_in from {};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (got >= head.size() && std::memcmp(buffer, head.constData(), size_t(head.size())) == 0) {
                m_source = ntohl(from.sin_addr.s_addr);
                ++m_count;
            }
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_count { 0 };
    std::atomic<quint32> m_source { 0 };
    std::thread m_thread;
};

// Sends forged datagrams to the discovery port from `sources` addresses
// (from `master`, the master's own, when there is one), `perSecond` in all.
class DatagramFlood
{
public:
    DatagramFlood(quint16 port, quint32 master, int sources, int perSecond)
        : m_port(port), m_master(master), m_sources(sources), m_rate(perSecond)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~DatagramFlood()
    {
        m_stop = true;
        m_thread.join();
    }
    long sent() const { return m_sent; }

private:
    void run()
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        const sockaddr_in target = floodAddress(kBroadcastIp, m_port);
        // 127.1.0.1 onwards, 250 to a block.
        const auto source = [this](long n) {
            if (m_sources == 1)
                return m_master;
            const long i = n % m_sources;
            return (127u << 24) | (1u << 16) | quint32(i / 250) << 8 | quint32(i % 250 + 1);
        };
        std::vector<QByteArray> bodies;
        for (int i = 0; i < 64; ++i)
            bodies.push_back(forgedDatagram());
        const auto start = std::chrono::steady_clock::now();
        long n = 0;
        while (!m_stop) {
            const auto now = std::chrono::steady_clock::now();
            const long due = long(std::chrono::duration<double>(now - start).count() * m_rate);
            for (; n < due && !m_stop; ++n) {
                const QByteArray &body = bodies[size_t(n % long(bodies.size()))];
                // The source address of each datagram, chosen per datagram
                // (every 127/8 address is this host's own).
                alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] {};
                iovec part { const_cast<char *>(body.constData()), size_t(body.size()) };
                msghdr message {};
                message.msg_name = const_cast<sockaddr_in *>(&target);
                message.msg_namelen = sizeof target;
                message.msg_iov = &part;
                message.msg_iovlen = 1;
                message.msg_control = control;
                message.msg_controllen = sizeof control;
                cmsghdr *header = CMSG_FIRSTHDR(&message);
                header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
                header->cmsg_level = IPPROTO_IP;
                header->cmsg_type = IP_PKTINFO;
                in_pktinfo info {};
                info.ipi_spec_dst = floodHost(source(n));
                std::memcpy(CMSG_DATA(header), &info, sizeof info);
                if (sendmsg(fd, &message, 0) > 0)
                    ++m_sent;
            }
            std::this_thread::sleep_for(1ms);
        }
        close(fd);
    }

    quint16 m_port;
    quint32 m_master;
    int m_sources;
    int m_rate;
    std::atomic<bool> m_stop { false };
    std::atomic<long> m_sent { 0 };
    std::thread m_thread;
};

// Holds `slotCount` TCP connections to the master's peer port that send
// `greeting` (nothing, when empty) and then nothing more, each opened again
// 10 ms after the master closed it. Slot i uses address i % addresses; with
// `rotate`, each reopening moves on to the next of `addresses` addresses
// (127.2.0.1 onwards).
class SilentFlood
{
public:
    SilentFlood(quint16 port, int slotCount, int addresses, bool rotate, QByteArray greeting = {})
        : m_port(port), m_slotCount(slotCount), m_addresses(addresses), m_rotate(rotate), m_greeting(greeting)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~SilentFlood()
    {
        m_stop = true;
        m_thread.join();
    }
    long opened() const { return m_opened; }

private:
    struct Slot
    {
        int fd = -1;
        int address = 0;
        // The greeting is still to be sent once the connection is up.
        bool greet = false;
        std::chrono::steady_clock::time_point reopenAt;
    };

    void sendGreeting(Slot &slot)
    {
        if (!slot.greet)
            return;
        if (send(slot.fd, m_greeting.constData(), size_t(m_greeting.size()), MSG_NOSIGNAL) == m_greeting.size())
            slot.greet = false;
    }

    void open(Slot &slot)
    {
        slot.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const quint32 host
            = (127u << 24) | (2u << 16) | quint32(slot.address / 250) << 8 | quint32(slot.address % 250 + 1);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr = floodHost(host);
        bind(slot.fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
        const sockaddr_in master = floodAddress(kMasterIp, m_port);
        connect(slot.fd, reinterpret_cast<const sockaddr *>(&master), sizeof master);
        slot.greet = !m_greeting.isEmpty();
        // On loopback the connection is usually up already.
        sendGreeting(slot);
        ++m_opened;
    }

    void run()
    {
        std::vector<Slot> all(static_cast<size_t>(m_slotCount));
        int next = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            all[i].address = m_rotate ? next++ % m_addresses : int(i) % m_addresses;
            open(all[i]);
        }
        std::vector<pollfd> polled;
        while (!m_stop) {
            polled.clear();
            for (const Slot &slot : all)
                polled.push_back({ slot.fd, short(POLLIN | POLLRDHUP | (slot.greet ? POLLOUT : 0)), 0 });
            poll(polled.data(), polled.size(), 5);
            const auto now = std::chrono::steady_clock::now();
            for (size_t i = 0; i < all.size(); ++i) {
                Slot &slot = all[i];
                if (slot.fd >= 0 && (polled[i].revents & POLLOUT))
                    sendGreeting(slot);
                if (slot.fd >= 0 && (polled[i].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
                    close(slot.fd);
                    slot.fd = -1;
                    slot.reopenAt = now + 10ms;
                    if (m_rotate)
                        slot.address = next++ % m_addresses;
                }
                if (slot.fd < 0 && now >= slot.reopenAt)
                    open(slot);
            }
        }
        for (const Slot &slot : all)
            close(slot.fd);
    }

    quint16 m_port;
    int m_slotCount;
    int m_addresses;
    bool m_rotate;
    QByteArray m_greeting;
    std::atomic<bool> m_stop { false };
    std::atomic<long> m_opened { 0 };
    std::thread m_thread;
};

// Stands between the measured till and the master as a network would: what
// either side sends arrives half of `rtt` later. The till's connect reaches
// the master together with the request it sends at once, as it does over a
// network, where the request follows the last packet of the TCP handshake.
// The till connects to kRelayIp on the master's port; the relay connects on
// to the master from kTillIp, one connection to the master for each of the
// till's.
class LatencyRelay
{
public:
    LatencyRelay(quint16 port, std::chrono::milliseconds rtt) : m_port(port), m_delay(rtt / 2)
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in here = floodAddress(kRelayIp, port);
        if (bind(m_listener, reinterpret_cast<const sockaddr *>(&here), sizeof here) != 0
            || listen(m_listener, 16) != 0)
            std::perror("relay listen");
        m_thread = std::thread([this] { run(); });
    }
    ~LatencyRelay()
    {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }

private:
    struct Chunk
    {
        std::chrono::steady_clock::time_point due;
        QByteArray bytes;
    };
    // One direction of a connection: what is read from `from` goes to `to`.
    struct Way
    {
        int from = -1;
        int to = -1;
        std::vector<Chunk> queue;
        // When the end seen on `from` reaches `to`.
        std::optional<std::chrono::steady_clock::time_point> endsAt;
    };
    struct Pair
    {
        Way ways[2];
        // When the connect reaches the master if the till has sent nothing;
        // else it goes with the till's first bytes. Its other side waits
        // until then.
        std::chrono::steady_clock::time_point connectAt;
        bool connected = false;
        bool done = false;
    };

    void accept()
    {
        const int till = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (till < 0)
            return;
        const int master = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in from = floodAddress(kTillIp, 0);
        bind(master, reinterpret_cast<const sockaddr *>(&from), sizeof from);
        Pair pair;
        pair.ways[0].from = till;
        pair.ways[0].to = master;
        pair.ways[1].from = master;
        pair.ways[1].to = till;
        pair.connectAt = std::chrono::steady_clock::now() + m_delay;
        m_pairs.push_back(std::move(pair));
    }

    // Connects on to the master and waits for the connection, so that what
    // is due now goes with it.
    void connectOn(Pair &pair)
    {
        const sockaddr_in to = floodAddress(kMasterIp, m_port);
        const int master = pair.ways[1].from;
        connect(master, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        pollfd writable { master, POLLOUT, 0 };
        poll(&writable, 1, 100);
        pair.connected = true;
    }

    void run()
    {
        char buffer[16384];
        std::vector<pollfd> polled;
        while (!m_stop) {
            polled.assign(1, { m_listener, POLLIN, 0 });
            for (const Pair &pair : m_pairs) {
                for (const Way &way : pair.ways) {
                    const bool heard = !way.endsAt && (&way == &pair.ways[0] || pair.connected);
                    polled.push_back({ way.from, short(heard ? POLLIN : 0), 0 });
                }
            }
            poll(polled.data(), polled.size(), 1);
            if (polled[0].revents & POLLIN)
                accept();
            const auto now = std::chrono::steady_clock::now();
            size_t at = 1;
            for (Pair &pair : m_pairs) {
                // The master's side says nothing worth reading before its connect.
                const bool polledConnected = pair.connected;
                const std::vector<Chunk> &request = pair.ways[0].queue;
                if (!pair.connected && (request.empty() ? now >= pair.connectAt : request.front().due <= now))
                    connectOn(pair);
                for (Way &way : pair.ways) {
                    // Pairs accepted in this pass were not polled.
                    const short events = at < polled.size() ? polled[at].revents : 0;
                    ++at;
                    const bool readable = &way == &pair.ways[0] || polledConnected;
                    if (readable && !way.endsAt && (events & (POLLIN | POLLHUP | POLLERR))) {
                        const ssize_t got = recv(way.from, buffer, sizeof buffer, 0);
                        if (got > 0)
                            way.queue.push_back({ now + m_delay, QByteArray(buffer, qsizetype(got)) });
                        else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                            way.endsAt = now + m_delay;
                    }
                    while (!way.queue.empty() && way.queue.front().due <= now) {
                        const QByteArray &bytes = way.queue.front().bytes;
                        const ssize_t sent = send(way.to, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                        if (sent == bytes.size())
                            way.queue.erase(way.queue.begin());
                        else
                            break;
                    }
                    // An end, like the bytes before it, arrives late: both
                    // connections close then.
                    if (way.endsAt && *way.endsAt <= now && way.queue.empty())
                        pair.done = true;
                }
                if (pair.done) {
                    close(pair.ways[0].from);
                    close(pair.ways[1].from);
                }
            }
            std::erase_if(m_pairs, [](const Pair &pair) { return pair.done; });
        }
        for (const Pair &pair : m_pairs) {
            close(pair.ways[0].from);
            close(pair.ways[1].from);
        }
    }

    quint16 m_port;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    std::vector<Pair> m_pairs;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// The longest gap between two ticks of a 5 ms timer on the calling thread:
// how long its event loop stood still at most.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(
            &m_timer, &QTimer::timeout, &m_timer, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start(5);
    }
    // Counts the gap still open as well.
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Opens connections to the master's peer port and closes each at once
// without a byte, from `addresses` addresses (127.3.0.1 onwards), on
// `threads` threads, `perSecond` in all (0: as fast as they go). A connect
// that the system's backlog has no room for is given up at once too.
class ConnectFlood
{
public:
    ConnectFlood(quint16 port, int addresses, int perSecond, int threads) : m_port(port), m_addresses(addresses)
    {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this, t, threads, perSecond] { run(t, threads, double(perSecond) / threads); });
    }
    ~ConnectFlood()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    long opened() const { return m_opened; }
    long tried() const { return m_tried; }

private:
    void run(int first, int step, double rate)
    {
        const sockaddr_in master = floodAddress(kMasterIp, m_port);
        const auto start = std::chrono::steady_clock::now();
        long n = 0;
        int address = first;
        while (!m_stop) {
            if (rate > 0) {
                const auto now = std::chrono::steady_clock::now();
                if (n >= long(std::chrono::duration<double>(now - start).count() * rate)) {
                    std::this_thread::sleep_for(1ms);
                    continue;
                }
            }
            ++n;
            ++m_tried;
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // The port is chosen at connect, by the whole address pair: the
            // connections closed a moment ago keep theirs for a while.
            const int on = 1;
            setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
            sockaddr_in local {};
            local.sin_family = AF_INET;
            local.sin_addr
                = floodHost((127u << 24) | (3u << 16) | quint32(address / 250) << 8 | quint32(address % 250 + 1));
            address = (address + step) % m_addresses;
            bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
            // On loopback the handshake is done before connect returns when
            // the backlog has room.
            connect(fd, reinterpret_cast<const sockaddr *>(&master), sizeof master);
            pollfd polled { fd, POLLOUT, 0 };
            if (poll(&polled, 1, 0) == 1 && (polled.revents & POLLOUT))
                ++m_opened;
            close(fd);
        }
    }

    quint16 m_port;
    int m_addresses;
    std::atomic<bool> m_stop { false };
    std::atomic<long> m_opened { 0 };
    std::atomic<long> m_tried { 0 };
    std::vector<std::thread> m_threads;
};

std::unique_ptr<P2PDiscoveryService> discoveryTill(
    const QString &id, const char *address, quint16 port, std::chrono::milliseconds election)
{
    P2PDiscoveryService::Options options;
    options.port = port;
    options.broadcastTarget = QHostAddress(QString::fromLatin1(kBroadcastIp));
    options.ownAddress = QString::fromLatin1(address);
    options.election = election;
    return std::make_unique<P2PDiscoveryService>(P2PDiscoveryService::Collaborators {
                                                     [id] { return floodDeviceId(id); },
                                                     [] { return kFloodKey; },
                                                     floodNow,
                                                 },
        options);
}

// A master and a client till on one discovery port; the flood runs while the
// master sends `beats` heartbeats. The master runs on a thread of its own, as
// it would on its own machine: the flood reaches it too, and it must not
// slow the client's reading down, nor the client its heartbeats.
void measureHeartbeats(
    const char *name, int sources, int perSecond, const FloodSettings &settings, int senderThreads = 1)
{
    QUdpSocket holder;
    holder.bind(QHostAddress(QHostAddress::AnyIPv4), 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    const quint16 port = holder.localPort();
    holder.close();
    HeartbeatCounter counter(port);
    std::unique_ptr<QThread> masterThread(QThread::create([port] {
        auto master = discoveryTill(QStringLiteral("aaa"), kMasterIp, port, 100ms);
        QCoro::waitFor(master->start());
        QEventLoop loop;
        loop.exec();
        QCoro::waitFor(master->stop());
    }));
    masterThread->start();
    floodSpin([&] { return counter.masterSource() != 0; }, 5s);
    auto client = discoveryTill(QStringLiteral("ttt"), kClientIp, port, 4000ms);
    QCoro::waitFor(client->start());
    if (!floodSpin([&] { return client->role() == u"client"; }, 10s)) {
        std::printf("%-10s the client never followed the master\n", name);
        masterThread->quit();
        masterThread->wait();
        return;
    }

    int taken = 0;
    int left = 0;
    QObject::connect(client.get(), &P2PDiscoveryService::masterHeartbeat, client.get(), [&taken] { ++taken; });
    QObject::connect(client.get(), &P2PDiscoveryService::masterChanged, client.get(), [&taken] { ++taken; });
    QObject::connect(client.get(), &P2PDiscoveryService::roleChanged, client.get(), [&](const QString &role) {
        if (role == u"client")
            ++taken;
        else if (role == u"electing")
            ++left;
    });
    // The window opens just after a heartbeat the client took, so none is
    // counted as sent but not as taken, or the other way round.
    floodSpin([&taken] { return taken > 0; }, 5s);
    taken = 0;
    left = 0;
    counter.reset();
    long flooded = 0;
    qint64 stall = 0;
    QElapsedTimer window;
    window.start();
    {
        StallMeter meter;
        std::vector<std::unique_ptr<DatagramFlood>> floods;
        for (int t = 0; t < senderThreads; ++t)
            floods.push_back(
                std::make_unique<DatagramFlood>(port, counter.masterSource(), sources, perSecond / senderThreads));
        floodSpin([&] { return counter.count() >= settings.beats; }, std::chrono::seconds(3 * settings.beats + 10));
        // What was sent before the end may still be waiting to be read.
        floodSpin([] { return false; }, 300ms);
        for (const auto &flood : floods)
            flooded += flood->sent();
        stall = meter.longestMs();
    }
    const int sent = counter.count();
    // The master's own pace shows too: a flood that slows its loop down
    // costs heartbeats before any is lost.
    std::printf("%-10s heartbeats taken %d of %d sent in %.0f s (%.0f %%), client left its master %d times, "
                "%ld forged datagrams (%.0f a second), longest stall of the client's loop %lld ms\n",
        name, taken, sent, window.elapsed() / 1000.0, sent ? 100.0 * taken / sent : 0.0, left, flooded,
        flooded / (window.elapsed() / 1000.0), static_cast<long long>(stall));
    std::fflush(stdout);
    QCoro::waitFor(client->stop());
    masterThread->quit();
    masterThread->wait();
}

// A master's server under a flood of connections (a `Flood` made with the
// master's port and `floodArgs`), and a real till that tries to link
// `tries` times. The till runs on a thread of its own, as it would on its
// own machine: its handshake then races the flood at its own pace, not in
// step with the turns of the master's loop.
template <typename Flood, typename... FloodArgs>
void measureLinks(const char *name, const FloodSettings &settings, FloodArgs... floodArgs)
{
    P2PServerService::Options options;
    options.address = QHostAddress(QString::fromLatin1(kMasterIp));
    options.port = 0;
    P2PServerService server(P2PServerService::Collaborators { [] { return kFloodKey; }, floodNow }, options);
    server.setMessageHandler([](const QString &) {});
    if (!QCoro::waitFor(server.start(QStringLiteral("aaa")))) {
        std::printf("%-10s the master's server did not start\n", name);
        return;
    }
    const quint16 port = server.serverPort();
    std::unique_ptr<LatencyRelay> relay;
    if (settings.rtt > 0)
        relay = std::make_unique<LatencyRelay>(port, std::chrono::milliseconds(settings.rtt));
    const QString tillTarget = QString::fromLatin1(relay ? kRelayIp : kMasterIp);
    QThread tillThread;
    tillThread.start();
    auto *till = new P2PClientService(
        P2PClientService::Collaborators { [] { return kFloodKey; }, floodNow }, P2PClientService::Options { port });
    till->setDeviceId(QStringLiteral("ttt"));
    till->moveToThread(&tillThread);
    const auto onTill = [till](const std::function<void()> &work) {
        QMetaObject::invokeMethod(till, work, Qt::BlockingQueuedConnection);
    };
    const auto tillLinked = [&onTill, till] {
        bool linked = false;
        onTill([&linked, till] { linked = till->isLinked(); });
        return linked;
    };

    StallMeter meter;
    QElapsedTimer window;
    window.start();
    Flood flood(port, floodArgs...);
    // The flood fills the pool first.
    floodSpin([] { return false; }, 2s);
    int linked = 0;
    for (int i = 0; i < settings.tries; ++i) {
        onTill([till, tillTarget] { QCoro::waitFor(till->connect(tillTarget, QStringLiteral("aaa"))); });
        const bool ok = floodSpin([&] { return server.clientCount() > 0 || !tillLinked(); }, 3s);
        if (ok && server.clientCount() > 0)
            ++linked;
        onTill([till] { QCoro::waitFor(till->disconnect()); });
        floodSpin([&] { return server.clientCount() == 0; }, 3s);
        floodSpin([] { return false; }, 1s);
    }
    const double seconds = window.elapsed() / 1000.0;
    const long opened = flood.opened();
    std::printf("%-10s links %d of %d (%.0f %%)", name, linked, settings.tries, 100.0 * linked / settings.tries);
    if (relay)
        std::printf(" at a round trip of %d ms", settings.rtt);
    std::printf(", ");
    if constexpr (requires { flood.tried(); })
        std::printf("%ld connects tried (%.0f a second), ", flood.tried(), flood.tried() / seconds);
    std::printf("%ld flood connections opened (%.0f a second), longest stall of the master's loop %lld ms\n", opened,
        opened / seconds, static_cast<long long>(meter.longestMs()));
    std::fflush(stdout);
    onTill([till] { delete till; });
    tillThread.quit();
    tillThread.wait();
    QCoro::waitFor(server.stop());
}

} // namespace

int main(int argc, char **argv)
{
    // As the till's own start does: the heap's policy changes what each
    // connection costs.
    HeapPolicy::keepFreedMemory();
    QCoreApplication app(argc, argv);
    // The tills' own log lines would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    FloodSettings settings;
    QStringList scenarios;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--beats" && i + 1 < args.size())
            settings.beats = args[++i].toInt();
        else if (args[i] == u"--tries" && i + 1 < args.size())
            settings.tries = args[++i].toInt();
        else if (args[i] == u"--rate" && i + 1 < args.size())
            settings.rate = args[++i].toInt();
        else if (args[i] == u"--rtt" && i + 1 < args.size())
            settings.rtt = args[++i].toInt();
        else if (args[i] == u"all")
            scenarios << QStringLiteral("junk") << QStringLiteral("forged") << QStringLiteral("silent8")
                      << QStringLiteral("silent199") << QStringLiteral("churn") << QStringLiteral("datagrams")
                      << QStringLiteral("connects") << QStringLiteral("connects3000");
        else
            scenarios << args[i];
    }
    if (scenarios.isEmpty())
        scenarios << QStringLiteral("junk");
    for (const QString &scenario : scenarios) {
        if (scenario == u"junk")
            measureHeartbeats("junk", 1, 100, settings);
        else if (scenario == u"forged")
            measureHeartbeats("forged", 2000, 24000, settings);
        else if (scenario == u"silent8")
            measureLinks<SilentFlood>("silent8", settings, 64, 8, false);
        else if (scenario == u"silent199")
            measureLinks<SilentFlood>("silent199", settings, 64, 199, true);
        else if (scenario == u"churn")
            measureLinks<SilentFlood>("churn", settings, 300, 300, true, QByteArray("G"));
        else if (scenario == u"datagrams")
            measureHeartbeats("datagrams", 1, 100'000'000, settings, 2);
        else if (scenario == u"connects")
            measureLinks<ConnectFlood>("connects", settings, 300, settings.rate, 2);
        else if (scenario == u"connects3000")
            measureLinks<ConnectFlood>("connects3000", settings, 300, 3000, 2);
        else
            std::printf("unknown scenario %s\n", qPrintable(scenario));
    }
    return 0;
}
