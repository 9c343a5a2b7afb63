#pragma once

// What the network benchmarks share: secrets kept in memory, away from the
// system keychain, a minimal HTTP/1.1 cloud on loopback, a till's cloud side
// over a scratch database, and the run loop.
#include "../../tests/support/memory_secret_store.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "cloud/table_guard.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "store/database/local_database.h"
#include "support/bench_main.h"
#include "support/bench_stores.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The tests' in-memory store serves here unchanged: one copy to keep right.
using BenchSecrets = MemorySecretStore;

// Answers each request with a 200 JSON body from `answer(target, body)`,
// where `target` is the request line's path with its query.
class LoopbackCloud : public QTcpServer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &target, const QByteArray &body)>;

    explicit LoopbackCloud(Answer answer) : m_answer(std::move(answer))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    for (;;) {
                        const int end = buffer->indexOf("\r\n\r\n");
                        if (end < 0)
                            return;
                        const QByteArray head = buffer->left(end);
                        const QByteArray lower = head.toLower();
                        const int at = lower.indexOf("content-length:");
                        const int length
                            = at < 0 ? 0 : lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                        if (buffer->size() < end + 4 + length)
                            return;
                        const QByteArray body = buffer->mid(end + 4, length);
                        const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
                        buffer->remove(0, end + 4 + length);
                        const QByteArray reply = m_answer(target, body);
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                            + QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
                    }
                });
            }
        });
    }

private:
    Answer m_answer;
};

// The till's own logs are silenced before anything of it opens.
struct BenchQuietTill
{
    BenchQuietTill() { QLoggingCategory::setFilterRules(QStringLiteral("qiv.*=false\nqiv=false")); }
};

// One till's cloud side over a scratch database: preferences, secrets in
// memory, the cloud client and the sync facade, with no cloud set yet.
struct BenchCloudTill : private BenchQuietTill
{
    QTemporaryDir dir;
    Preferences preferences { dir.filePath(QStringLiteral("bench.ini")) };
    BenchSecrets secrets;
    LocalDatabase local { dir.filePath(QStringLiteral("bench.db")) };
    DeviceIdService deviceIds { preferences };
    KnownSecrets knownSecrets;
    CloudClient client { preferences, deviceIds, secrets, knownSecrets };
    TableGuard guard;
    BenchCloudStores stores { local };
    ApiSyncService api { client, local, stores.cloud(), guard };

    // Signed in to `cloud`, as a till with a token and a server address is.
    void signInTo(const LoopbackCloud &cloud)
    {
        QCoro::waitFor(api.saveToken(QStringLiteral("bench")));
        QCoro::waitFor(api.saveBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(cloud.serverPort())));
    }

    sql::Database &db() { return *local.database(); }
};

// Test mode keeps the benchmarks' files out of the user's own folders.
template <typename App = QCoreApplication> int runNetworkBenchmarks(int &argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    return runBenchmarks<App>(argc, argv);
}
