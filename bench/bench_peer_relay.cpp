// 1,000 order events from one till through the master to another till over
// loopback WebSockets, one at a time, each timed from send to arrival. The
// signed run uses the till's own services (signature written by the sender,
// checked by the master and by the far till); the plain run moves the same
// texts over the same server and sockets with no signature, so the two
// differ only by signing and checking. Reports the median and 95th
// percentile of the per-event time.
#include "models/p2p_event.h"
#include "p2p/p2p_client_service.h"
#include "p2p/p2p_http_server.h"
#include "p2p/p2p_server_service.h"
#include "p2p/p2p_wire_event.h"
#include "p2p/peer_message_auth.h"
#include "support/bench_main.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kEvents = 1000;
const QByteArray kKey(32, '\x5c');
const QHostAddress kMaster(QStringLiteral("127.0.0.2"));

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(kMaster, 0);
    return probe.serverPort();
}

P2PEvent sampleEvent(qint64 seq)
{
    P2PEvent event;
    event.id = QStringLiteral("6f1c2d3e-0000-4000-8000-%1").arg(seq, 12, 10, QLatin1Char('0'));
    event.deviceId = QStringLiteral("till-origin");
    event.localSeq = seq;
    event.eventType = QStringLiteral("item_added");
    OrderedJson items = OrderedJson::array();
    for (int i = 0; i < 3; ++i) {
        OrderedJson line = OrderedJson::object();
        line["itemId"] = QStringLiteral("line-%1-%2").arg(seq).arg(i).toStdString();
        line["productId"] = QStringLiteral("p%1").arg(i).toStdString();
        line["productName"] = "Es Teh Manis";
        line["price"] = 8000.0;
        line["quantity"] = 2.0;
        line["notes"] = nullptr;
        line["modifiers"] = OrderedJson::array();
        line["batchNumber"] = 2;
        line["batchCashierName"] = nullptr;
        items.push_back(std::move(line));
    }
    event.payload = OrderedJson::object();
    event.payload["orderId"] = "order-1";
    event.payload["cashierName"] = "Sari";
    event.payload["items"] = std::move(items);
    event.createdAt = QDateTime::currentDateTime();
    return event;
}

bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void report(benchmark::State &state, std::vector<qint64> &nanos)
{
    if (nanos.empty())
        return;
    std::sort(nanos.begin(), nanos.end());
    state.counters["p50_us"] = double(nanos[nanos.size() / 2]) / 1000.0;
    state.counters["p95_us"] = double(nanos[nanos.size() * 95 / 100]) / 1000.0;
}

// Sends each event and spins the loop until the far end has it.
template <typename Send> void timeEvents(Send send, const int &arrived, std::vector<qint64> &nanos)
{
    QEventLoop loop;
    QElapsedTimer clock;
    for (int i = 1; i <= kEvents; ++i) {
        const int before = arrived;
        clock.start();
        send(i);
        while (arrived == before)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        nanos.push_back(clock.nsecsElapsed());
    }
}

void BM_RelaySigned(benchmark::State &state)
{
    const quint16 port = freePort();
    P2PServerService master({ [] { return kKey; }, nowMs }, { kMaster, port });
    master.setMessageHandler([&master](const QString &text) { master.broadcastToClients(text); });
    P2PClientService origin({ [] { return kKey; }, nowMs }, { port });
    P2PClientService far({ [] { return kKey; }, nowMs }, { port });
    // Each link opens by answering the master's challenge for its till.
    origin.setDeviceId(QStringLiteral("till-origin"));
    far.setDeviceId(QStringLiteral("till-far"));
    int arrived = 0;
    far.setMessageHandler([&arrived](const QString &) { ++arrived; });
    if (!QCoro::waitFor(master.start(QStringLiteral("till-master")))) {
        state.SkipWithError("server did not start");
        return;
    }
    QCoro::waitFor(origin.connect(kMaster.toString(), QStringLiteral("till-master")));
    QCoro::waitFor(far.connect(kMaster.toString(), QStringLiteral("till-master")));
    if (!waitUntil([&] { return origin.isOpen() && far.isOpen(); })) {
        state.SkipWithError("links did not open");
        return;
    }
    std::vector<P2PEvent> events;
    for (int i = 1; i <= kEvents; ++i)
        events.push_back(sampleEvent(i));
    std::vector<qint64> nanos;
    for (auto _ : state)
        timeEvents([&](int i) { origin.sendEvent(events[i - 1]); }, arrived, nanos);
    report(state, nanos);
}
BENCHMARK(BM_RelaySigned)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same path with bare sockets: the master admits every link and hands
// texts on unread, the sender writes the unsigned wire text.
void BM_RelayPlain(benchmark::State &state)
{
    const quint16 port = freePort();
    std::vector<std::unique_ptr<QWebSocket>> clients;
    P2PHttpServer http({ [] { return QByteArray("{}"); } });
    QObject::connect(&http, &QAbstractHttpServer::newWebSocketConnection, &http, [&] {
        while (http.hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = http.nextPendingWebSocketConnection();
            QWebSocket *raw = socket.get();
            QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [&clients](const QString &text) {
                for (const std::unique_ptr<QWebSocket> &client : clients)
                    client->sendTextMessage(text);
            });
            clients.push_back(std::move(socket));
        }
    });
    if (http.listen(kMaster, port) == 0) {
        state.SkipWithError("server did not start");
        return;
    }
    const QUrl url(QStringLiteral("ws://127.0.0.2:%1/ws").arg(port));
    QWebSocket origin;
    QWebSocket far;
    int arrived = 0;
    QObject::connect(&far, &QWebSocket::textMessageReceived, &far, [&arrived](const QString &) { ++arrived; });
    origin.open(QNetworkRequest(url));
    far.open(QNetworkRequest(url));
    if (!waitUntil([&] {
            return origin.state() == QAbstractSocket::ConnectedState && far.state() == QAbstractSocket::ConnectedState
                && clients.size() == 2;
        })) {
        state.SkipWithError("links did not open");
        return;
    }
    std::vector<P2PEvent> events;
    for (int i = 1; i <= kEvents; ++i)
        events.push_back(sampleEvent(i));
    std::vector<qint64> nanos;
    for (auto _ : state) {
        timeEvents([&](int i) { origin.sendTextMessage(QString::fromUtf8(P2PWireEvent::text(events[i - 1]))); },
            arrived, nanos);
    }
    report(state, nanos);
    for (const std::unique_ptr<QWebSocket> &client : clients)
        client->abort();
}
BENCHMARK(BM_RelayPlain)->Unit(benchmark::kMillisecond)->Iterations(5);

// What signing adds to one event: one signature and two checks.
void BM_SignAndCheckTwice(benchmark::State &state)
{
    const QByteArray wire = P2PWireEvent::text(sampleEvent(1));
    PeerMessageAuth sender;
    PeerMessageAuth master;
    PeerMessageAuth farTill;
    for (auto _ : state) {
        const QByteArray text = sender.sign(wire, kKey, nowMs());
        benchmark::DoNotOptimize(master.verify(text, kKey, nowMs()));
        benchmark::DoNotOptimize(farTill.verify(text, kKey, nowMs()));
    }
}
BENCHMARK(BM_SignAndCheckTwice)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The services log each link; the measurement wants none of that.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    return runBenchmarks(argc, argv);
}
