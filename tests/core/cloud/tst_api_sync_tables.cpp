#include "cloud/api_sync_service.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

class TestApiSyncTables : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    // Points into the fixture held by m_cloud, so it is usable only between init() and cleanup().
    LocalDatabase *m_local = nullptr;

    StandInCloud &cloud() { return m_cloud->cloud(); }

private Q_SLOTS:
    void init()
    {
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        // Caps the client's timeouts at two seconds, so a request that gets no answer does not
        // hold up the run for long.
        m_cloud->client().setTimeoutCap(2000ms);
        m_local = &m_cloud->database();
        // The tests dereference database() without a check. A null pointer fails here instead,
        // with the database's own error text, and Qt Test then skips the test body.
        QVERIFY2(m_local->database(), qPrintable(m_local->lastError()));
    }

    void cleanup()
    {
        // Cleared before the fixture goes, so the pointer does not outlive what it points into.
        m_local = nullptr;
        m_cloud.reset();
    }

    void claimAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("isJoin");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode");
        QTest::newRow("201 join") << 201 << QByteArray(R"({"is_join":true,"active_order_id":"o-9","message":"Gabung"})")
                                  << true << true << "Gabung" << 201;
        QTest::newRow("200 without message") << 200 << QByteArray("{}") << true << false << "OK" << 200;
        // With no message in the body the result carries a built-in text, while claimed_by is
        // still passed through to the caller.
        QTest::newRow("409 without message")
            << 409 << QByteArray(R"({"claimed_by":"Kasir 2"})") << false << false << "Meja sudah diklaim" << 409;
        // A JSON object as the body marks a real server answer, so the result keeps status 500 and
        // names it in the message.
        QTest::newRow("500 with object") << 500 << QByteArray(R"({"error":"x"})") << false << false
                                         << "Server error 500" << 500;
        // The same status with a body that is not JSON is reported like a lost connection:
        // statusCode becomes 0 and the 500 does not reach the caller.
        QTest::newRow("500 error page") << 500 << QByteArray("<html>down</html>") << false << false
                                        << "Tidak dapat terhubung ke server. Periksa koneksi internet." << 0;
        // An array is valid JSON but not an object, so even a 200 ends as a failure with
        // statusCode 0.
        QTest::newRow("200 array") << 200 << QByteArray("[]") << false << false
                                   << "Tidak dapat terhubung ke server. Periksa koneksi internet." << 0;
    }
    void claimAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, isJoin);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        m_cloud->signIn("tok");
        // The wildcard takes the place of the table id in the path, so this answer serves any
        // claim.
        cloud().setAnswer("POST", "/tables/*/claim", Answer::json(status, body));

        const QVariantMap result = QCoro::waitFor(m_cloud->api().claimTable("o-1", "T1", "Ani", false));
        QCOMPARE(result.value("success").toBool(), success);
        QCOMPARE(result.value("is_join").toBool(), isJoin);
        QCOMPARE(result.value("message").toString(), message);
        QCOMPARE(result.value("statusCode").toInt(), statusCode);
        // Only the 409 row has claimed_by in its body.
        if (status == 409)
            QCOMPARE(result.value("claimed_by").toString(), "Kasir 2");

        // The request is checked for every row, failures included. The call passes no order type
        // and no guest count, so "dine_in" and 0 are what gets sent when the caller leaves them
        // out.
        const OrderedJson sent = OrderedJson::parse(cloud().requests().constLast().body.toStdString());
        QVERIFY(sent["order_type"] == "dine_in");
        QVERIFY(sent["guest_count"] == 0);
        QVERIFY(sent["allow_join"] == false);
    }

    void tableIdIsOnePathSegment()
    {
        m_cloud->signIn("tok");
        // Answers any path, so a wrongly built one still gets its 200 and shows up in the path
        // comparison below rather than as a failed release.
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        QVERIFY(QCoro::waitFor(m_cloud->api().releaseTable("../x?y", false)));
        const StandInCloud::Request request = cloud().requests().constLast();
        // Decoded by the server: still one segment, no query, no ".." step.
        QCOMPARE(request.path, "/tables/../x?y/release");
        QVERIFY(request.query.isEmpty());
        const OrderedJson sent = OrderedJson::parse(request.body.toStdString());
        // The false given as second argument arrives as complete_orders. releaseAnswers() leaves
        // that argument out and expects true.
        QVERIFY(sent["complete_orders"] == false);
        QVERIFY(sent["device_id"] == CloudFixture::kDeviceId);
    }

    void releaseAnswers_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("released");
        QTest::newRow("200") << true << 200 << true;
        // Success means exactly 200 here; another 2xx status does not count as a release.
        QTest::newRow("201 is not a release") << true << 201 << false;
        QTest::newRow("500") << true << 500 << false;
        // The scripted answer would be a success, so the false can only come from the missing
        // token. The request count of 0 shows that the call stops before the network.
        QTest::newRow("no token") << false << 200 << false;
    }
    void releaseAnswers()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(bool, released);
        if (signedIn)
            m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/T1/release", Answer::json(status, "{}"));
        QCOMPARE(QCoro::waitFor(m_cloud->api().releaseTable("T1")), released);
        QCOMPARE(cloud().requestCount("POST", "/tables/T1/release"), signedIn ? 1 : 0);
        if (signedIn) {
            const OrderedJson sent
                = OrderedJson::parse(cloud().requests("POST", "/tables/T1/release").first().body.toStdString());
            QVERIFY(sent["complete_orders"] == true);
        }
    }

    void overlappingGuardsLiftOnlyTheirOwn()
    {
        // Guards are counted per table: two guards and one unguard leave one standing, so T1 stays
        // guarded until the second unguard.
        m_cloud->api().guardTable("T1");
        m_cloud->api().guardTable("T1");
        m_cloud->api().unguardTable("T1");
        QVERIFY(m_cloud->api().isTableGuarded("T1"));
        m_cloud->api().unguardTable("T1");
        QVERIFY(!m_cloud->api().isTableGuarded("T1"));
        m_cloud->api().unguardTable("T1"); // one too many changes nothing
        // Shows that the count stops at zero. Had the extra unguard taken it to -1, this guard
        // would only bring it back to 0 and the table would count as unguarded.
        m_cloud->api().guardTable("T1");
        QVERIFY(m_cloud->api().isTableGuarded("T1"));
        m_cloud->api().unguardTable("T1");
    }

    void statePullSkipsGuardedTables()
    {
        m_cloud->signIn("tok");
        sql::Database &db = *m_local->database();
        // Table 2 is in the server's list with a different status, table 9 is not in the list at
        // all. Together they show that the pull neither overwrites a guarded row nor deletes a row
        // the server leaves out.
        QVERIFY(db.execScript("INSERT INTO table_states (table_id, status, active_order_id) "
                              "VALUES ('2', 'occupied', 'local-order'), ('9', 'reserved', NULL)"));
        // The answer mixes forms on purpose: table_id as number and as text, guest_count as text,
        // and a first entry without a status.
        cloud().setAnswer("GET", "/tables/states",
            Answer::json(200,
                R"({"table_states":[{"table_id":1,"table_name":"Meja 1"},)"
                R"({"table_id":"2","status":"available"},)"
                R"({"table_id":"3","status":"occupied","active_order_id":"o-3","guest_count":"4",)"
                R"("claimed_by_user":"Budi","occupied_since":"2026-12-14T09:00:00"}]})"));
        LogCapture log;
        // The guard has to be in place before the pull starts and is lifted only after waitFor
        // returns, so it covers the whole pull.
        m_cloud->api().guardTable("2");
        const int written = QCoro::waitFor(m_cloud->api().incrementalPullTableStates());
        m_cloud->api().unguardTable("2");
        // Three entries arrive and one is guarded, which leaves 3 - 1 = 2 written. Table 9 is not
        // counted, as it was not in the answer.
        QCOMPARE(written, 2);
        QVERIFY(log.contains("[API] Pull: skip guarded table 2"));
        QVERIFY(log.contains("[API] Pull table_states: 2/3 rows written (1 guarded)"));

        sql::Statement rows = db.prepare("SELECT table_id, status, active_order_id, guest_count, claimed_by_user FROM "
                                         "table_states ORDER BY table_id");
        QList<QStringList> seen;
        while (rows.step() == sql::Step::Row) {
            // The order id and the user may be NULL; a dash stands for that, so that whole rows
            // can be compared as text.
            seen.append({ rows.text(0), rows.text(1), rows.optText(2).value_or("-"), QString::number(rows.integer(3)),
                rows.optText(4).value_or("-") });
        }
        // Table 1 came with only an id and a name, so its row shows the fallbacks: status
        // "available", no order, 0 guests.
        const QList<QStringList> expected {
            { "1", "available", "-", "0", "-" },
            { "2", "occupied", "local-order", "0", "-" }, // guarded: the local state stands
            { "3", "occupied", "o-3", "4", "Budi" }, { "9", "reserved", "-", "0", "-" }, // missing from the list: kept
        };
        QCOMPARE(seen, expected);
    }

    void failedStatePullWritesNothing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Status and body would both do for a write, so the 0 can only come from the missing
        // token.
        QTest::newRow("no token") << false << 200 << QByteArray(R"({"table_states":[{"table_id":"1"}]})");
        // The body holds a usable row, which shows that the status is looked at before the list is
        // trusted.
        QTest::newRow("500") << true << 500 << QByteArray(R"({"table_states":[{"table_id":"1"}]})");
        QTest::newRow("not json") << true << 200 << QByteArray("<html/>");
        QTest::newRow("empty list") << true << 200 << QByteArray(R"({"table_states":[]})");
    }
    void failedStatePullWritesNothing()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        if (signedIn)
            m_cloud->signIn("tok");
        cloud().setAnswer("GET", "/tables/states", Answer::json(status, body));
        QCOMPARE(QCoro::waitFor(m_cloud->api().incrementalPullTableStates()), 0);
        sql::Statement count = m_local->database()->prepare("SELECT COUNT(*) FROM table_states");
        // COUNT(*) gives one row even for an empty table, so the step must yield a row before the
        // column is read.
        QCOMPARE(count.step(), sql::Step::Row);
        QCOMPARE(count.integer(0), 0);
    }
};

QIV_TEST_CLASS(TestApiSyncTables)
#include "tst_api_sync_tables.moc"
