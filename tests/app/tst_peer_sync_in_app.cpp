#include "app/app_context.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "p2p/local_sync_service.h"
#include "services/connectivity_watcher.h"
#include "support/memory_secret_store.h"
#include "support/peer_till.h"
#include "support/seed_sql.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "ui/system_ui_mode.h"
#include "utils/json_util.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// The till's own peer sync as the app root builds it: the first settings
// download initialises it and starts it in "manual", and a later download
// that turns the mode off stops it. A till that opens without a network
// follows the mode it stored before.
class TestPeerSyncInApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StandInCloud> m_cloud;

    // Peer sync on loopback ports of its own.
    AppContext::Options tillOptions(const QString &folder)
    {
        // Fresh ports for each till. The client is given the server's port, since it connects to
        // where a master listens.
        const PeerTill::Ports ports = PeerTill::freePorts();
        QDir(m_dir.path()).mkpath(folder);
        AppContext::Options options;
        options.dataFolder = m_dir.filePath(folder);
        options.preferencesFile = m_dir.filePath(folder + QStringLiteral(".ini"));
        options.secrets = std::make_unique<MemorySecretStore>();
        options.peerSync.discovery.port = ports.discovery;
        options.peerSync.discovery.broadcastTarget = QHostAddress(QStringLiteral("127.255.255.255"));
        options.peerSync.discovery.ownAddress = QStringLiteral("127.0.0.2");
        // Short timings keep the polling tests quick. Their proportions matter: the watchdog of
        // 800 ms spans four heartbeats of 200 ms, so one late beat does not count as a lost
        // master.
        options.peerSync.discovery.election = 400ms;
        options.peerSync.discovery.heartbeat = 200ms;
        options.peerSync.discovery.watchdog = 800ms;
        options.peerSync.server.address = QHostAddress(QStringLiteral("127.0.0.2"));
        options.peerSync.server.port = ports.server;
        options.peerSync.client.port = ports.server;
        return options;
    }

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
        // A new server for each test, so no answer set by an earlier test remains.
        m_cloud = std::make_unique<StandInCloud>();
        QVERIFY(m_cloud->start());
    }
    void cleanup() { m_cloud.reset(); }

    void settingsDownloadStartsAndStopsPeerSync()
    {
        AppContext context(tillOptions(QStringLiteral("downloads")));
        context.preferences().setString(QStringLiteral("device_id_v3"), QStringLiteral("aaa"));
        QCoro::waitFor(context.cloud().saveBaseUrl(m_cloud->baseUrl()));
        // The address and token have to be stored before the first download, which uses both.
        QCoro::waitFor(context.cloud().saveToken(QStringLiteral("tok")));

        answerMode("manual");
        // Building the context alone must not initialise peer sync; the download below does.
        QVERIFY(!context.peerSync().isInitialised());
        QVERIFY(QCoro::waitFor(context.cloud().syncOutletSettings()));
        // The download returns before peer sync has necessarily started, so its state is polled.
        QTRY_VERIFY(context.peerSync().isRunning());
        QVERIFY(context.peerSync().isInitialised());
        QTRY_COMPARE(context.peerSync().role(), QStringLiteral("master"));

        answerMode("off");
        QVERIFY(QCoro::waitFor(context.cloud().syncOutletSettings()));
        QTRY_VERIFY(!context.peerSync().isRunning());
        // Stopping also gives up the role: "master" becomes "unknown".
        QCOMPARE(context.peerSync().role(), QStringLiteral("unknown"));
    }

    // No cloud address at all: the till opens offline and no download ever
    // runs. The mode stored by an earlier download decides, then each change
    // of the connection.
    void storedModeDecidesAtStartUp_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("onlineAtStart");
        QTest::addColumn<bool>("runningAtStart");
        QTest::newRow("manual, online") << "manual" << true << true;
        QTest::newRow("manual, offline") << "manual" << false << true;
        QTest::newRow("auto, offline") << "auto" << false << true;
        // In "auto" peer sync stands in for the missing connection, so it runs offline and rests
        // online. "manual" runs in both cases and "off" does not run.
        QTest::newRow("auto, online") << "auto" << true << false;
        QTest::newRow("off, offline") << "off" << false << false;
    }
    void storedModeDecidesAtStartUp()
    {
        QFETCH(QString, mode);
        QFETCH(bool, onlineAtStart);
        QFETCH(bool, runningAtStart);
        // The row's tag is part of the folder name, so each row starts with its own database and
        // preferences.
        AppContext context(tillOptions(QStringLiteral("startup-") + QString::fromLatin1(QTest::currentDataTag())));
        context.uiMode().setEnabled(false);
        context.preferences().setString(QStringLiteral("device_id_v3"), QStringLiteral("aaa"));
        // An UPDATE and not an INSERT: it relies on the 'default' settings row being there in a
        // new database.
        SeedSql::exec(context.database(), "UPDATE outlet_settings SET p2pSyncMode = ? WHERE id = 'default'", { mode });
        // Set before start-up, because the state of the connection at that moment decides for
        // "auto".
        context.connectivity().setOnline(onlineAtStart);

        const Result<void> started = QCoro::waitFor(AppStartup(context).run());
        ErrorHooks::uninstallMessageHandler();
        QVERIFY2(started, qPrintable(started.errorMessage()));
        // Peer sync is initialised in every mode, "off" included; what the mode decides is whether
        // it also runs.
        QTRY_VERIFY(context.peerSync().isInitialised());
        if (runningAtStart) {
            QTRY_VERIFY(context.peerSync().isRunning());
            QTRY_COMPARE(context.peerSync().role(), QStringLiteral("master"));
        } else {
            QVERIFY(!context.peerSync().isRunning());
        }
        if (mode == QLatin1String("auto")) {
            // Flips the connection and back. For "auto, offline" going online stops peer sync and
            // going offline starts it again; "auto, online" goes through the same steps the other
            // way round.
            context.connectivity().setOnline(!onlineAtStart);
            QTRY_COMPARE(context.peerSync().isRunning(), !runningAtStart);
            context.connectivity().setOnline(onlineAtStart);
            QTRY_COMPARE(context.peerSync().isRunning(), runningAtStart);
        }
        // Stopped and waited for while the context still exists, since the context is destroyed
        // when the test returns.
        QCoro::waitFor(context.peerSync().stopP2P());
    }
};

QIV_TEST_CLASS(TestPeerSyncInApp)
#include "tst_peer_sync_in_app.moc"
