#pragma once

#include "utils/json_util.h"

#include <QAbstractSocket>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class CloudClient;
class QTimer;
class QWebSocket;

// One change the realtime channel announced. `payload` is set only for an
// event that carried a readable JSON object.
struct RealtimeEvent
{
    QString type;
    std::optional<OrderedJson> payload;
};
Q_DECLARE_METATYPE(RealtimeEvent)

// The till's realtime channel to the cloud (Pusher protocol 7 over a
// WebSocket): it subscribes to the selected outlet's channel, keeps the
// connection alive, reconnects with a growing delay after any loss and turns
// the outlet's events into onDataChanged. It only announces changes; the data
// itself comes through the REST calls or inside an order payload.
class ReverbService : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        // One step of the reconnect ladder (2, 4, 8 ... 60 steps); a second
        // in the till, a millisecond in tests.
        std::chrono::milliseconds reconnectUnit { 1000 };
        std::chrono::milliseconds pingInterval { 30000 };
    };

    static constexpr int kFirstDelay = 2;
    static constexpr int kMaxDelay = 60;

    // The address is read from `client` at every attempt, so a server
    // address changed on the login screen is used by the next connection.
    // `appKey` names the application to the realtime server.
    ReverbService(CloudClient &client, QString appKey, QObject *parent = nullptr);
    ~ReverbService() override;
    ReverbService(const ReverbService &) = delete;
    ReverbService &operator=(const ReverbService &) = delete;

    // Starts connecting to the outlet's channel; nothing when already
    // connected or connecting to that outlet. Any other socket is dropped
    // first, so there is never a second one.
    void connect(const QString &outletId);
    // Closes the channel and stops every further attempt.
    void disconnect();

    bool isConnected() const { return m_connected; }
    bool isWanted() const { return m_wanted; }
    bool hasSocket() const { return m_socket != nullptr; }
    std::optional<QString> outletId() const { return m_outletId; }
    // The wait, in ladder steps, before the next reconnect.
    int reconnectDelay() const { return m_reconnectDelay; }

    // The address and Origin of the next attempt. The scheme follows the
    // base address (https: wss, http: ws) and its port is kept.
    QUrl connectionUrl() const;
    QString origin() const;

    // The ladder: twice the wait, at most 60.
    static int nextDelay(int current);

    void setTimingForTesting(const Timing &timing) { m_timing = timing; }

Q_SIGNALS:
    void onDataChanged(const RealtimeEvent &event);

private:
    struct Endpoint
    {
        bool secure = true;
        QString host; // with ":port" when the base address names one
    };
    Endpoint endpoint() const;

    void doConnect();
    void onMessage(const QString &text);
    void onError(QAbstractSocket::SocketError error);
    void onDone();
    void cleanup();
    void dropSocket();
    void send(const OrderedJson &message);
    void subscribeToOutlet();
    void startPing();
    void scheduleReconnect();
    void onApplicationEvent(const QString &event, const OrderedJson &message);

    CloudClient &m_client;
    QString m_appKey;
    Timing m_timing;
    std::unique_ptr<QWebSocket> m_socket;
    std::unique_ptr<QTimer> m_pingTimer;
    std::unique_ptr<QTimer> m_reconnectTimer;
    bool m_connected = false;
    bool m_wanted = false;
    std::optional<QString> m_outletId;
    int m_reconnectDelay = kFirstDelay;
};
