#include "config/preferences.h"
#include "realtime/reverb_service.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// The value itself is not compared. The tests look at whether lastStaffPullTime() still holds one.
const QDateTime kStaffPulled(QDate(2026, 3, 1), QTime(9, 0));

// The order of the members matters: they are destroyed in reverse, so the engine goes before the
// service and the cloud it was built on.
struct RoutingRig
{
    CloudFixture cloud;
    ReverbService reverb { cloud.client(), QStringLiteral("abcdefghij0123456789") };
    std::unique_ptr<SyncManagerService> engine;

    explicit RoutingRig(bool withOutlet = true)
    {
        reverb.setTimingForTesting({ 1ms, 30000ms });
        // The chosen outlet decides whether start() opens a channel; without one there is no
        // socket and no "reconnect" event.
        if (withOutlet)
            cloud.preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("O1"));
        engine = std::make_unique<SyncManagerService>(cloud.database(), cloud.stores().sync(), cloud.api(), reverb);
        SyncManagerService::Intervals quiet;
        // An hour is far longer than a test runs, so no periodic push, pull or poll adds to the
        // counts compared below.
        quiet.push = quiet.pull = quiet.menuPoll = quiet.initialHistoryDelay = 3600s;
        quiet.watchConnectivity = false;
        engine->setIntervalsForTesting(quiet);
        // Staff count as already pulled, so an empty time later on means that an event cleared it.
        engine->setLastStaffPullTimeForTesting(kStaffPulled);
    }

    // The ids come back as one text, so comparing with a single id also shows that no second order
    // was written.
    QString activeOrderIds()
    {
        auto read = cloud.database().database()->prepare("SELECT group_concat(id) FROM active_orders");
        return read.step() == sql::Step::Row ? read.text(0) : QString();
    }
};

// The order sits one level down, inside an envelope with the type and outlet. The "order applied"
// row of eventsAreRouted hands over the inner object alone, because an event that reaches
// onRealtimeEvent has already lost its envelope.
QString orderEvent(const QString &outlet, const QString &id)
{
    const QJsonObject data { { "type", "order" }, { "outlet_id", outlet },
        { "data",
            QJsonObject { { "id", id }, { "order_number", "A-7" }, { "status", "unpaid" }, { "device_id", "win_OTHER" },
                { "items", QJsonArray {} } } } };
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

} // namespace

class TestSyncRealtimeRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The channel's first event is "reconnect": one pull, and the staff
    // lists are fetched again with it.
    void startConnectsAndStopDisconnects()
    {
        RoutingRig rig;
        QVERIFY(rig.cloud.isReady());
        rig.engine->start();
        QVERIFY(QTest::qWaitFor([&] { return rig.engine->isRealtimeConnected(); }));
        QVERIFY(QTest::qWaitFor([&] { return rig.engine->realtimePullRequests() == 1; }));
        QVERIFY(!rig.engine->lastStaffPullTime());
        QCOMPARE(rig.cloud.cloud().realtimePaths().size(), 1);

        rig.engine->stop();
        // That the channel is no longer wanted shows at once, while closing the socket takes turns
        // of the event loop and has to be waited for.
        QVERIFY(!rig.reverb.isWanted());
        QVERIFY(QTest::qWaitFor([&] { return rig.cloud.cloud().realtimeConnectionCount() == 0; }));

        // Stopped: announced changes are ignored.
        rig.engine->onRealtimeEvent(RealtimeEvent { QStringLiteral("product"), std::nullopt });
        QCOMPARE(rig.engine->realtimePullRequests(), 1);
    }

    void orderEventFromTheChannelWritesTheMirror()
    {
        RoutingRig rig;
        rig.engine->start();
        // A channel's events go to its subscribers, so the push waits for the subscription and not
        // just for the connection.
        QVERIFY(QTest::qWaitFor([&] { return rig.cloud.cloud().subscribedChannels().size() == 1; }));
        QSignalSpy changes(rig.engine.get(), &SyncManagerService::onSyncComplete);
        rig.cloud.cloud().pushEvent(QStringLiteral("outlet.O1"), QStringLiteral("OrderUpdated"),
            orderEvent(QStringLiteral("O1"), QStringLiteral("ord-1")).toUtf8());
        QVERIFY(QTest::qWaitFor([&] { return rig.activeOrderIds() == QLatin1String("ord-1"); }));
        QVERIFY(QTest::qWaitFor([&] { return changes.count() >= 1; }));
        // Only the "reconnect" of the connection asked for a pull.
        QCOMPARE(rig.engine->realtimePullRequests(), 1);
        rig.engine->stop();
    }

    void menuPollRunsOnlyWhileTheChannelIsDown()
    {
        RoutingRig rig(false);
        rig.cloud.cloud().setAnswer("GET", "/menu/version", Answer::json(200, R"({"version":"v1"})"));
        rig.engine->start();
        // No outlet: no socket, and the poll stands in for the channel.
        QVERIFY(!rig.reverb.hasSocket());
        QCoro::waitFor(rig.engine->pollMenuVersion());
        QCOMPARE(rig.cloud.cloud().requestCount("GET", "/menu/version"), 1);
        rig.engine->stop();

        // The outlet is chosen while the engine is stopped; the second start() picks it up and
        // opens the channel.
        rig.cloud.preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("O1"));
        rig.engine->start();
        // Until the channel is up the poll would still send its request, and the count below would
        // become 2.
        QVERIFY(QTest::qWaitFor([&] { return rig.engine->isRealtimeConnected(); }));
        QCoro::waitFor(rig.engine->pollMenuVersion());
        QCOMPARE(rig.cloud.cloud().requestCount("GET", "/menu/version"), 1);
        rig.engine->stop();
    }

    // An empty payload stands for none, and an empty "mirrored" means no order is awaited. An
    // order is written without a pull when its payload is an object with an id; otherwise it costs
    // one pull, like any other change.
    void eventsAreRouted_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("staffForgotten");
        QTest::addColumn<int>("pulls");
        QTest::addColumn<QString>("mirrored");
        QTest::newRow("commission") << "commission" << QByteArray() << true << 1 << "";
        QTest::newRow("employee") << "employee" << QByteArray() << true << 1 << "";
        QTest::newRow("reconnect") << "reconnect" << QByteArray() << true << 1 << "";
        QTest::newRow("other change") << "product" << QByteArray() << false << 1 << "";
        QTest::newRow("order without payload") << "order" << QByteArray() << false << 1 << "";
        QTest::newRow("order payload not an object") << "order" << QByteArray("[1,2]") << false << 1 << "";
        QTest::newRow("order without id") << "order" << QByteArray(R"({"status":"unpaid"})") << false << 1 << "";
        QTest::newRow("order applied") << "order"
                                       << QByteArray(R"({"id":"ord-5","status":"unpaid","device_id":"win_OTHER"})")
                                       << false << 0 << "ord-5";
    }
    void eventsAreRouted()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        QFETCH(bool, staffForgotten);
        QFETCH(int, pulls);
        QFETCH(QString, mirrored);
        // With no outlet there is no "reconnect" from a connection, so the pull count starts at 0
        // and shows this event alone.
        RoutingRig rig(false);
        rig.engine->start();
        LogCapture log;
        QSignalSpy changes(rig.engine.get(), &SyncManagerService::onSyncComplete);
        RealtimeEvent event { type, std::nullopt };
        if (!payload.isEmpty())
            event.payload = JsonUtil::parse(payload).value();
        rig.engine->onRealtimeEvent(event);

        // A written order expects 0 pulls, and waiting for 0 would end at once, so that case waits
        // for the completion signal instead.
        if (!mirrored.isEmpty()) {
            QVERIFY(QTest::qWaitFor([&] { return changes.count() == 1; }));
            QCOMPARE(rig.activeOrderIds(), mirrored);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return rig.engine->realtimePullRequests() == pulls; }));
        }
        QCOMPARE(rig.engine->realtimePullRequests(), pulls);
        QCOMPARE(!rig.engine->lastStaffPullTime(), staffForgotten);
        // The fallback message is expected when a payload came but could not be used; an order
        // with no payload pulls too, but its log is not checked.
        if (!payload.isEmpty() && pulls == 1)
            QVERIFY(log.contains(QStringLiteral(" — fallback ke pull")));
        rig.engine->stop();
    }
};

QIV_TEST_CLASS(TestSyncRealtimeRouting)
#include "tst_sync_realtime_routing.moc"
