#include "app/app_context.h"
#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "p2p/local_sync_service.h"
#include "support/memory_secret_store.h"
#include "support/peer_till.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "utils/json_util.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// The till's own peer sync as the app root builds it: the first settings
// download initialises it and starts it in "manual", and a later download
// that turns the mode off stops it.
class TestPeerSyncInApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StandInCloud> m_cloud;

    void answerMode(const char *mode)
    {
        // Built by pieces: a quoted brace left open confuses moc's reading of the class.
        OrderedJson outlet = OrderedJson::object();
        outlet["id"] = "outlet-1";
        outlet["name"] = "Kopi";
        outlet["p2p_sync_mode"] = mode;
        OrderedJson answer = OrderedJson::object();
        answer["outlet"] = outlet;
        answer["payment_methods"] = OrderedJson::array();
        answer["tables"] = OrderedJson::array();
        answer["role_permissions"] = OrderedJson::array();
        const QByteArray body = JsonUtil::dump(answer);
        m_cloud->setAnswer("GET", "/outlet/settings", StandInCloud::Answer::json(200, body));
    }

private Q_SLOTS:
    void init()
    {
        m_cloud = std::make_unique<StandInCloud>();
        QVERIFY(m_cloud->start());
    }
    void cleanup() { m_cloud.reset(); }

    void settingsDownloadStartsAndStopsPeerSync()
    {
        const PeerTill::Ports ports = PeerTill::freePorts();
        AppContext::Options options;
        options.dataFolder = m_dir.path();
        options.preferencesFile = m_dir.filePath(QStringLiteral("till.ini"));
        options.secrets = std::make_unique<MemorySecretStore>();
        options.peerSync.discovery.port = ports.discovery;
        options.peerSync.discovery.broadcastTarget = QHostAddress(QStringLiteral("127.255.255.255"));
        options.peerSync.discovery.ownAddress = QStringLiteral("127.0.0.2");
        options.peerSync.discovery.election = 400ms;
        options.peerSync.discovery.heartbeat = 200ms;
        options.peerSync.discovery.watchdog = 800ms;
        options.peerSync.server.address = QHostAddress(QStringLiteral("127.0.0.2"));
        options.peerSync.server.port = ports.server;
        options.peerSync.client.port = ports.server;
        AppContext context(std::move(options));
        context.preferences().setString(QStringLiteral("device_id_v3"), QStringLiteral("aaa"));
        QCoro::waitFor(context.cloud().saveBaseUrl(m_cloud->baseUrl()));
        QCoro::waitFor(context.cloud().saveToken(QStringLiteral("tok")));

        answerMode("manual");
        QVERIFY(!context.peerSync().isInitialised());
        QVERIFY(QCoro::waitFor(context.cloud().syncOutletSettings()));
        QTRY_VERIFY(context.peerSync().isRunning());
        QVERIFY(context.peerSync().isInitialised());
        QTRY_COMPARE(context.peerSync().role(), QStringLiteral("master"));

        answerMode("off");
        QVERIFY(QCoro::waitFor(context.cloud().syncOutletSettings()));
        QTRY_VERIFY(!context.peerSync().isRunning());
        QCOMPARE(context.peerSync().role(), QStringLiteral("unknown"));
    }
};

QIV_TEST_CLASS(TestPeerSyncInApp)
#include "tst_peer_sync_in_app.moc"
