/*
 * Exercises how open orders travel between this till and the cloud: the requests that push, lock
 * and complete them, and the rules for storing orders that arrive by pull or realtime event. Each
 * test gets a new CloudFixture from init(), seeds tables with SQL, calls the service and reads
 * single values back through text(). An arriving order can touch two tables under the same id,
 * active_orders and transactions, so several tests check both. Whether a stored order may be
 * replaced or removed depends on which till owns it.
 */
#include "cloud/api_sync_service.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

using Answer = StandInCloud::Answer;
using namespace std::chrono_literals;

class TestApiSyncOrders : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    // Points into the fixture held by m_cloud and does not own it, so it is valid only between
    // init() and cleanup().
    LocalDatabase *m_local = nullptr;

    sql::Database &db() { return *m_local->database(); }
    StandInCloud &cloud() { return m_cloud->cloud(); }

    QString text(const char *sqlText, const QString &bound)
    {
        sql::Statement row = db().prepare(sqlText);
        row.bindAll(bound);
        if (row.step() != sql::Step::Row)
            return QStringLiteral("<none>");
        return row.isNull(0) ? QStringLiteral("<null>") : row.text(0);
    }

    static OrderedJson order(const char *json) { return OrderedJson::parse(json); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so rows never see
    // each other's orders.
    void init()
    {
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        // Keeps an exchange that gets no answer from holding up the run.
        m_cloud->client().setTimeoutCap(2000ms);
        // Any POST succeeds by default, so a call that returns false in these tests did not fail
        // because of the cloud's answer.
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        m_local = &m_cloud->database();
        QVERIFY2(m_local->database(), qPrintable(m_local->lastError()));
    }

    // Clears the borrowed pointer before the fixture that owns the database goes away.
    void cleanup()
    {
        m_local = nullptr;
        m_cloud.reset();
    }

    // Without a session nothing but the split lock goes out; an id never
    // changes the shape of the path.
    void requestsAndTokens()
    {
        // Signed out, these three calls return false without sending; the later count of one
        // request, the lock, proves it.
        QVERIFY(!QCoro::waitFor(m_cloud->api().pushActiveOrder(order(R"({"id":"o1"})"))));
        QVERIFY(!QCoro::waitFor(m_cloud->api().completeActiveOrder("o1")));
        QVERIFY(!QCoro::waitFor(m_cloud->api().completeSubOrders("t1", "o1")));
        // The id holds a slash and a question mark to show that both stay part of the path.
        QVERIFY(QCoro::waitFor(m_cloud->api().setSplitLock("a/b?c", true)));
        QCOMPARE(cloud().requests().size(), 1);
        const StandInCloud::Request lock = cloud().requests().first();
        // The stand-in shows the decoded path; a "?" pasted raw would have
        // started a query instead.
        QCOMPARE(lock.fullPath, QStringLiteral("/api/orders/a/b?c/split-lock"));
        QVERIFY(lock.query.isEmpty());
        // The lock goes out without a token, since no session exists yet.
        QVERIFY(lock.header("Authorization").isEmpty());
        QCOMPARE(lock.body, QByteArray(R"({"locked":true})"));

        m_cloud->signIn("tok");
        // If the dots were resolved as path steps, the request would go to the order "y" instead.
        QVERIFY(QCoro::waitFor(m_cloud->api().completeActiveOrder("x/../y")));
        const StandInCloud::Request done = cloud().requests().last();
        QCOMPARE(done.fullPath, QStringLiteral("/api/orders/x/../y/complete"));
        QCOMPARE(done.body, QByteArray("{}"));
        // The body carries only the parent order's id; the table id, here with a space in it, is
        // not in it.
        QVERIFY(QCoro::waitFor(m_cloud->api().completeSubOrders("t 1", "o1")));
        QCOMPARE(cloud().requests().last().body, QByteArray(R"({"parent_order_id":"o1"})"));
    }

    void ownRevisionRule_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("incoming");
        QTest::addColumn<bool>("written");
        // The stored row has revision 3. For this till's own order an equal revision brings
        // nothing new, so the local row stays.
        QTest::newRow("own, same revision") << CloudFixture::kDeviceId << 3 << false;
        QTest::newRow("own, newer revision") << CloudFixture::kDeviceId << 4 << true;
        // Revisions are compared only for own orders: another till's order is written even though
        // 2 is lower than the stored 3.
        QTest::newRow("other till, older revision") << "other" << 2 << true;
    }
    void ownRevisionRule()
    {
        QFETCH(QString, owner);
        QFETCH(int, incoming);
        QFETCH(bool, written);
        sql::Statement seed = db().prepare("INSERT INTO active_orders (id, device_id, revision_number, cashier_name) "
                                           "VALUES ('o1', ?, 3, 'lama')");
        QVERIFY(seed.bindAll(owner).exec());
        OrderedJson incomingOrder = order(R"({"id":"o1","cashier_name":"baru"})");
        incomingOrder["revision_number"] = incoming;
        incomingOrder["device_id"] = owner.toStdString();
        // The last argument tells the function which device counts as this till. Skipping a row is
        // a success with the value false, not an error, so the two are checked separately.
        const Result<bool> result = ApiSyncService::upsertActiveOrderRow(db(), incomingOrder, CloudFixture::kDeviceId);
        QVERIFY(result);
        QCOMPARE(result.value(), written);
        // The cashier name differs between the seeded and the incoming order and so shows which of
        // them the table holds.
        QCOMPARE(text("SELECT cashier_name FROM active_orders WHERE id = ?", "o1"), written ? "baru" : "lama");
    }

    // Missing fields take their defaults and the other till's order shows
    // up as an already synced held sale.
    void incomingDefaultsAndHeldRow()
    {
        // The order has no device_id, so it does not count as this till's own. Its items arrive as
        // a JSON list and are stored as compact JSON text.
        const OrderedJson incoming = order(R"({"id":"o9","table_id":7,"items":[{"productId":"p"}]})");
        QVERIFY(ApiSyncService::upsertActiveOrderRow(db(), incoming, CloudFixture::kDeviceId).value());
        QCOMPARE(text("SELECT table_id FROM active_orders WHERE id = ?", "o9"), "7");
        QCOMPARE(text("SELECT revision_number FROM active_orders WHERE id = ?", "o9"), "1");
        QCOMPARE(text("SELECT status FROM active_orders WHERE id = ?", "o9"), "unpaid");
        QCOMPARE(text("SELECT items FROM active_orders WHERE id = ?", "o9"), R"([{"productId":"p"}])");
        QCOMPARE(text("SELECT orderType FROM transactions WHERE id = ?", "o9"), "dine_in");
        QCOMPARE(text("SELECT sync_status FROM transactions WHERE id = ?", "o9"), "synced");

        // Items that are already text are stored as they are; encoding them again would wrap the
        // list in quotes.
        const OrderedJson asText = order(R"({"id":"o10","items":"[1,2]"})");
        QVERIFY(ApiSyncService::upsertActiveOrderRow(db(), asText, CloudFixture::kDeviceId).value());
        QCOMPARE(text("SELECT items FROM active_orders WHERE id = ?", "o10"), "[1,2]");
        // An order without an id is refused with an error, as there is no key to store it under.
        QVERIFY(!ApiSyncService::upsertActiveOrderRow(db(), order(R"({"items":[]})"), CloudFixture::kDeviceId));
    }

    // A successful pull drops other tills' orders it no longer lists, and
    // this till's own only while a void waits for approval.
    void pullRemovesOrdersGoneElsewhere()
    {
        m_cloud->signIn("tok");
        // The SQL spells out this till's device id, which has to equal CloudFixture::kDeviceId;
        // otherwise "mine" would count as another till's order and be removed.
        QVERIFY(db().execScript(
            "INSERT INTO active_orders (id, device_id, status, voidApprovalPending) VALUES "
            "('theirs', 'other', 'unpaid', 0), ('mine', 'win_TESTTILL_4096mb', 'unpaid', 0), "
            "('mine-void', 'win_TESTTILL_4096mb', 'unpaid', 1);"
            "INSERT INTO transactions (id, orderId, status, createdAt) VALUES ('theirs', 'theirs', 'unpaid', 'x');"));
        // Lists a single new order, so the three seeded ones are all missing from the answer.
        cloud().setAnswer("GET", "/orders/active",
            Answer::json(200, R"({"active_orders":[{"id":"new","device_id":"other","revision_number":2}]})"));
        // The result is the number of orders taken over, here the one that is new.
        QCOMPARE(QCoro::waitFor(m_cloud->api().incrementalPullActiveOrders()), 1);
        QCOMPARE(text("SELECT id FROM active_orders WHERE id = ?", "theirs"), "<none>");
        // The held sale in transactions has to go with the order, or it would still be offered on
        // this till.
        QCOMPARE(text("SELECT id FROM transactions WHERE id = ?", "theirs"), "<none>");
        QCOMPARE(text("SELECT id FROM active_orders WHERE id = ?", "mine"), "mine");
        QCOMPARE(text("SELECT id FROM active_orders WHERE id = ?", "mine-void"), "<none>");
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "new"), "unpaid");

        // A refused pull changes nothing.
        cloud().setAnswer("GET", "/orders/active", Answer::json(500, "{}"));
        // Treating the refusal as an empty list would delete "new", which belongs to another till.
        QCOMPARE(QCoro::waitFor(m_cloud->api().incrementalPullActiveOrders()), 0);
        QCOMPARE(text("SELECT id FROM active_orders WHERE id = ?", "new"), "new");
    }

    // An order this till completed (merged away, split off whole, paid)
    // stays listed in the cloud until the completion is confirmed: neither
    // the pull nor a realtime upsert may bring it back as a held order.
    void ordersWithAPendingCompletionStayGone_data()
    {
        QTest::addColumn<bool>("realtime");
        QTest::newRow("pull") << false;
        QTest::newRow("realtime") << true;
    }
    void ordersWithAPendingCompletionStayGone()
    {
        QFETCH(bool, realtime);
        m_cloud->signIn("tok");
        // The retry count of 5 shows that a completion which has been tried several times still
        // keeps its order away.
        QVERIFY(db().execScript("INSERT INTO pending_order_completions (id, createdAt, retryCount) "
                                "VALUES ('merged', 'x', 5)"));
        // The order is this till's own but has no row in active_orders, so there is no stored
        // revision to hold it back; only the pending completion can.
        const char *merged = R"({"id":"merged","device_id":"win_TESTTILL_4096mb","table_id":"t2","status":"unpaid",)"
                             R"("revision_number":3,"items":[{"productId":"p"}]})";
        const char *other = R"({"id":"new","device_id":"other","revision_number":1})";
        // Both ways get the same two orders. Holding one back is not a failure, so both events
        // return true.
        if (realtime) {
            QVERIFY(QCoro::waitFor(m_cloud->api().applyActiveOrderEvent(order(merged))));
            QVERIFY(QCoro::waitFor(m_cloud->api().applyActiveOrderEvent(order(other))));
        } else {
            cloud().setAnswer("GET", "/orders/active",
                Answer::json(200, QByteArray(R"({"active_orders":[)") + merged + "," + other + "]}"));
            // Two orders are listed but one is held back, so the count is 1.
            QCOMPARE(QCoro::waitFor(m_cloud->api().incrementalPullActiveOrders()), 1);
        }
        QCOMPARE(text("SELECT id FROM active_orders WHERE id = ?", "merged"), "<none>");
        QCOMPARE(text("SELECT id FROM transactions WHERE id = ?", "merged"), "<none>");
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "new"), "unpaid");
    }

    void realtimeFinishedOrder()
    {
        QVERIFY(db().execScript("INSERT INTO active_orders (id, device_id, status) VALUES "
                                "('mine', 'win_TESTTILL_4096mb', 'unpaid'), ('theirs', 'other', 'unpaid');"));
        // Both events are the same apart from the owner. A finished order from another till is
        // removed, while this till's own row is left in place, and both calls report success.
        QVERIFY(QCoro::waitFor(m_cloud->api().applyActiveOrderEvent(order(R"({"id":"mine","status":"voided"})"))));
        QVERIFY(QCoro::waitFor(m_cloud->api().applyActiveOrderEvent(order(R"({"id":"theirs","status":"voided"})"))));
        QCOMPARE(text("SELECT id FROM active_orders WHERE id = ?", "mine"), "mine");
        QCOMPARE(text("SELECT id FROM active_orders WHERE id = ?", "theirs"), "<none>");
    }
};

QIV_TEST_CLASS(TestApiSyncOrders)
#include "tst_api_sync_orders.moc"
