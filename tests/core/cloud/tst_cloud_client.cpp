#include "cloud/api_sync_events.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "support/memory_secret_store.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Answer = StandInCloud::Answer;

namespace {

// One till of the two: its own preference file, secret store, device id,
// client and cloud.
struct Till
{
    // The hardware lookup is made to fail, so the device id cannot come from the machine running
    // the test. The id written to the preferences below is the one that later appears in the
    // X-Device-Id header.
    Till(const QTemporaryDir &dir, const QString &name)
        : preferences(dir.filePath(name + QStringLiteral(".ini"))),
          deviceIds(preferences, [] { return Result<DeviceInfo>::failure(QStringLiteral("no hardware in tests")); }),
          client(preferences, deviceIds, secrets, knownSecrets)
    {
        preferences.setString(QStringLiteral("device_id_v3"), QStringLiteral("win_") + name);
        cloud.setAnswer("GET", "/ping", Answer::json(200, "{}"));
    }

    // Members are built in the order they are declared. The client is constructed from the
    // preferences, secrets, known secrets and device ids, so these have to stay above it.
    Preferences preferences;
    MemorySecretStore secrets;
    KnownSecrets knownSecrets;
    DeviceIdService deviceIds;
    CloudClient client;
    StandInCloud cloud;
};

} // namespace

class TestCloudClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two tills in one process share no address, session or identity: each
    // cloud hears only from its own till, with that till's token and id.
    void twoClientsInOneProcessStayApart()
    {
        // Declared before the tills, so the directory is removed only after both are gone. They
        // share it but use different file names.
        QTemporaryDir dir;
        Till first(dir, QStringLiteral("first"));
        Till second(dir, QStringLiteral("second"));
        QVERIFY(first.cloud.start());
        QVERIFY(second.cloud.start());
        // The address is read only once the cloud has been started.
        QCoro::waitFor(first.client.saveBaseUrl(first.cloud.baseUrl()));
        QCoro::waitFor(second.client.saveBaseUrl(second.cloud.baseUrl()));
        QCoro::waitFor(first.client.saveToken(QStringLiteral("tok-first")));
        QCoro::waitFor(second.client.saveToken(QStringLiteral("tok-second")));

        QCOMPARE(first.client.baseUrl(), first.cloud.baseUrl());
        QCOMPARE(second.client.baseUrl(), second.cloud.baseUrl());
        // The address belongs in the till's preference file, the token in its secret store; each
        // is checked where it is kept, not only through the client.
        QCOMPARE(first.preferences.getString("api_base_url"), std::optional<QString>(first.cloud.baseUrl()));
        QCOMPARE(second.preferences.getString("api_base_url"), std::optional<QString>(second.cloud.baseUrl()));
        QCOMPARE(first.secrets.m_values.value("api_token"), QStringLiteral("tok-first"));
        QCOMPARE(second.secrets.m_values.value("api_token"), QStringLiteral("tok-second"));

        QCOMPARE(QCoro::waitFor(first.client.get("/ping")).statusCode, 200);
        QCOMPARE(QCoro::waitFor(second.client.get("/ping")).statusCode, 200);
        // One request each shows that neither ping went to the other till's cloud; the status 200
        // alone would not tell.
        QCOMPARE(first.cloud.requests().size(), 1);
        QCOMPARE(second.cloud.requests().size(), 1);
        const StandInCloud::Request atFirst = first.cloud.requests().constFirst();
        const StandInCloud::Request atSecond = second.cloud.requests().constFirst();
        QCOMPARE(atFirst.header("Authorization"), QByteArray("Bearer tok-first"));
        QCOMPARE(atFirst.header("X-Device-Id"), QByteArray("win_first"));
        QCOMPARE(atSecond.header("Authorization"), QByteArray("Bearer tok-second"));
        QCOMPARE(atSecond.header("X-Device-Id"), QByteArray("win_second"));

        // Signing one till out leaves the other signed in; a refused session
        // is reported by its own client only.
        QSignalSpy firstExpired(first.client.events(), &ApiSyncEvents::sessionExpired);
        // Both spies are set before the sign-out, so the first one's count of 0 also shows that
        // clearing a token is not reported as an expired session.
        QSignalSpy secondExpired(second.client.events(), &ApiSyncEvents::sessionExpired);
        QCoro::waitFor(first.client.clearToken());
        QVERIFY(!QCoro::waitFor(first.client.isLoggedIn()));
        QCOMPARE(QCoro::waitFor(second.client.getToken()), std::optional<QString>("tok-second"));
        second.cloud.setAnswer("GET", "/auth/me", Answer::json(401, "{}"));
        // The 401 is handed back to the caller and also raises sessionExpired once, on this
        // client's events only.
        QCOMPARE(QCoro::waitFor(second.client.verifyToken()), 401);
        QCOMPARE(firstExpired.count(), 0);
        QCOMPARE(secondExpired.count(), 1);
    }
};

QIV_TEST_CLASS(TestCloudClient)
#include "tst_cloud_client.moc"
