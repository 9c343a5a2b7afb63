#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/port_hold.h"

class QTcpSocket;
class QWebSocket;

// A stand-in for the cloud back end on 127.0.0.1 (random port): canned
// answers per method and path pattern, a log of every request, and the
// realtime channel (Pusher protocol 7 over WebSocket) under "/app/<key>".
// Paths are relative to "/api", as the client's base address ends in it.
class StandInCloud : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Answer
    {
        int status = 200;
        QByteArray body;
        HeaderList headers;
        int delayMs = 0;
        bool neverAnswer = false;
        // Kept back until the test calls releaseHeldAnswers(), so a window
        // between request and answer lasts as long as the test needs.
        bool held = false;

        static Answer json(int status, const QByteArray &body) { return Answer { status, body, {}, 0, false }; }
        static Answer never() { return Answer { 0, {}, {}, 0, true }; }
        static Answer heldBack(int status, const QByteArray &body)
        {
            Answer answer = json(status, body);
            answer.held = true;
            return answer;
        }
    };

    struct Part
    {
        QByteArray name;
        QByteArray fileName;
        QByteArray contentType;
        QByteArray data;
    };

    struct Request
    {
        QByteArray method;
        QString path; // without the "/api" prefix
        QString fullPath; // as received
        QString query;
        HeaderList headers; // in the order they arrived
        QByteArray body;
        QList<Part> parts; // multipart/form-data bodies, split

        QByteArray header(const QByteArray &name) const;
        QList<QByteArray> headerNames() const;
        const Part *part(const QByteArray &name) const;
    };

    explicit StandInCloud(QObject *parent = nullptr);
    ~StandInCloud() override;

    // Listens on 127.0.0.1 with a port of the system's choosing.
    bool start();
    // Listens on 127.0.0.1 on `port` (0: the system's choice), for a
    // stand-in that a person points a till at.
    bool start(quint16 port);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/api"
    QString baseUrl() const;
    QString url(const QString &path) const { return baseUrl() + path; }

    // The answer for every matching request. `pathPattern` may hold "*",
    // which matches any run of characters.
    void setAnswer(const QByteArray &method, const QString &pathPattern, const Answer &answer);
    // One-shot answers, used in order before the standing answer.
    void enqueueAnswer(const QByteArray &method, const QString &pathPattern, const Answer &answer);

    // Answers what no answer set by a test matches; nullopt falls through
    // to the usual 404. A stand-in with state (sample data, stored uploads)
    // answers through it.
    using Responder = std::function<std::optional<Answer>(const Request &)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QByteArray &method, const QString &path) const;
    int requestCount(const QByteArray &method, const QString &path) const { return requests(method, path).size(); }
    // Answers written so far (delayed ones once they went out), so a test
    // can wait for an answer instead of sleeping past it.
    int answersSent() const { return m_answersSent; }
    int answersSent(const QByteArray &method, const QString &path) const;
    int heldAnswerCount() const { return int(m_held.size()); }
    // Writes every held answer, in the order the requests came.
    void releaseHeldAnswers();

    // Forgets answers, the request log and realtime messages; keeps listening.
    void reset();
    // Closes the listening socket and every open connection: the next
    // connection attempt is refused.
    void refuseConnections();
    bool resumeConnections();

    // --- realtime channel -------------------------------------------------
    int realtimeConnectionCount() const;
    QStringList realtimePaths() const { return m_realtimePaths; }
    // The headers of each realtime upgrade request, in the order they came.
    QList<HeaderList> realtimeHeaders() const { return m_realtimeHeaders; }
    // Every text frame a client sent, in order.
    QStringList realtimeMessages() const { return m_realtimeMessages; }
    QStringList subscribedChannels() const;
    // Sends an application event to the subscribers of `channel`; `data` is
    // sent as the JSON string value of "data", as the protocol does.
    void pushEvent(const QString &channel, const QString &event, const QByteArray &data);
    // Sends a raw text frame to every connection.
    void sendToAll(const QString &frame);
    void dropRealtimeConnections();

Q_SIGNALS:
    void requestReceived();
    void answerSent();
    void realtimeConnected();
    void realtimeMessageReceived(const QString &message);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Rule
    {
        QByteArray method;
        QString pattern;
        Answer answer;
        bool oneShot = false;
    };
    struct Realtime
    {
        std::unique_ptr<QWebSocket> socket;
        QStringList channels;
    };

    struct Held
    {
        QPointer<QTcpSocket> socket;
        Answer answer;
        QByteArray method;
        QString path;
    };

    Answer takeAnswer(const QByteArray &method, const QString &path);
    bool hasRule(const QByteArray &method, const QString &path) const;
    Answer answerFor(const Request &request);
    void writeAnswer(QTcpSocket *socket, const Answer &answer, const QByteArray &method, const QString &path);
    void acceptWebSockets();
    void onRealtimeText(QWebSocket *socket, const QString &text);

    quint16 m_port = 0;
    PortHold m_hold;
    QList<Rule> m_rules;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<Held> m_held;
    int m_answersSent = 0;
    // "METHOD path" of every answer written, in order.
    QStringList m_answered;
    std::vector<Realtime> m_realtime;
    QStringList m_realtimePaths;
    QList<HeaderList> m_realtimeHeaders;
    QStringList m_realtimeMessages;
    Responder m_responder;
};
