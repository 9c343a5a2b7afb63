#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/reply_watch.h"
#include "support/statement_trace.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <memory>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// Reports success for sync_id t1 only, so tests that use it store their sale under the id t1.
const QByteArray kSuccess = R"({"results":[{"sync_id":"t1","status":"success"}]})";

// Bundles the signed-in cloud fixture, its local database and a sync engine built on both. Members
// are destroyed in reverse order, so the engine goes before the fixture whose database, stores and
// api were handed to it.
struct PushRig
{
    CloudFixture cloud;
    QTemporaryDir dir;
    LocalDatabase *local = nullptr;
    std::unique_ptr<SyncManagerService> engine;

    PushRig()
    {
        local = &cloud.database();
        engine = std::make_unique<SyncManagerService>(*local, cloud.stores().sync(), cloud.api());
        cloud.signIn(QStringLiteral("tok"));
    }

    sql::Database &db() { return *local->database(); }
    QString column(const char *table, const QString &id, const char *name)
    {
        auto read = db().prepare(QByteArray("SELECT ") + name + " FROM " + table + " WHERE id = ?");
        read.bindAll(id);
        return read.step() == sql::Step::Row ? read.text(0) : QStringLiteral("<none>");
    }
    void addSale(const QString &id)
    {
        // sync_id is left NULL, yet the upload is expected to carry the row's id as its sync_id.
        // The sync columns are not set either, so a new sale starts with the table's defaults and
        // is picked up by the next push.
        auto insert = db().prepare(
            "INSERT INTO transactions (id, orderId, orderNumber, cashierName, items, payments, subtotal, grandTotal, "
            "createdAt, device_id, sync_id) VALUES (?, 'o1', 'A-001', 'Sari', "
            "'[{\"productId\":\"p1\",\"productName\":\"Kopi\",\"quantity\":2,\"price\":15000.0,\"total\":30000.0,"
            "\"extras\":\"[]\",\"packageLabel\":\"Paket\"}]', '[{\"method\":\"qris\",\"amount\":30000.0}]', "
            "30000.0, 30000.0, '2026-03-01T10:00:00.000', 'win_X', NULL)");
        insert.bindAll(id);
        // QVERIFY returns only from this helper. A failed insert is recorded as a test failure,
        // but the calling test still runs its next lines.
        QVERIFY(insert.exec().isOk());
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row of
// that table.
class TestSyncPushCycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test and every data row, even a failed one, so a clock fixed
    // by one test cannot leak into the next.
    void cleanup() { Clock::reset(); }

    // Pins the upload format byte for byte: key order, null for unset texts and doubles written
    // with a decimal, such as 15000.0. A change that only reorders keys fails here too.
    void saleUploadsWithExactBody()
    {
        PushRig rig;
        QVERIFY(rig.cloud.isReady());
        rig.addSale(QStringLiteral("t1"));
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        QSignalSpy events(rig.engine.get(), &SyncManagerService::onSyncComplete);
        QCoro::waitFor(rig.engine->triggerPushNow());

        const auto sent = rig.cloud.cloud().requests("POST", "/sync/upload");
        QCOMPARE(sent.size(), 1);
        // The adjacent raw literals join into one string without separators, so each piece has to
        // end with its own comma. Values that the stored sale does not set show their defaults,
        // for example "lainnya" as order type and "completed" as status, and updated_at repeats
        // createdAt. The item's extras are not sent.
        const QByteArray expected
            = R"({"items":[{"type":"transaction","sync_id":"t1","order_number":"A-001","order_type":"lainnya",)"
              R"("table_name":null,"customer_id":null,"customer_name":null,"points_redeemed":0,)"
              R"("point_discount_amount":0.0,"cashier_name":"Sari","device_id":"win_X",)"
              R"("items":[{"product_id":"p1","product_name":"Kopi","quantity":2,"unit_price":15000.0,)"
              R"("total":30000.0,"notes":"","package_label":"Paket"}],)"
              R"("payments":[{"method":"qris","amount":30000.0}],"subtotal":30000.0,"discount":0.0,"tax":0.0,)"
              R"("service_charge":0.0,"grand_total":30000.0,"mdr_amount":0.0,"mdr_fee_amount":0.0,)"
              R"("rounding_amount":0.0,"payment_method_type":null,"status":"completed","void_reason":null,)"
              R"("void_approved_by":null,"promo_code":null,"promo_type":null,)"
              R"("created_at":"2026-03-01T10:00:00.000","updated_at":"2026-03-01T10:00:00.000"}]})";
        QCOMPARE(sent.first().body, expected);
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
        QCOMPARE(rig.column("transactions", "t1", "synced"), QStringLiteral("1"));
        // One push that was asked for emits the completion signal exactly once.
        QCOMPARE(events.count(), 1);
    }

    // Each row is an answer that did arrive but does not confirm the sale, so it costs a try. An
    // HTTP 200 is not enough: the body has to be readable as a result and must not report the sale
    // as failed.
    void failingUploadBacksOffAndFailsAfterFiveTries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("never");
        QTest::newRow("refused") << 422 << QByteArray("{}") << false;
        QTest::newRow("captive portal page") << 200 << QByteArray("<html>Login wifi</html>") << false;
        QTest::newRow("rejected in results")
            << 200 << QByteArray(R"({"results":[{"sync_id":"t1","status":"failed","reason":"bad"}]})") << false;
    }
    void failingUploadBacksOffAndFailsAfterFiveTries()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, never);
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        // Long enough for a real answer on a slow (sanitized, loaded) run,
        // short enough that the silent server costs little.
        rig.cloud.client().setTimeoutCap(1000ms);
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", never ? Answer::never() : Answer::json(status, body));
        // From here time moves only through Clock::advance, so the back-off can be crossed without
        // real waiting.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));

        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("pending"));
        QCOMPARE(rig.column("transactions", "t1", "retry_count"), QStringLiteral("1"));
        // Inside the 10 s back-off nothing is sent.
        Clock::advance(9000);
        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 1);

        // Counted from the first try at 0 s, the clock already stands at 9 s. These steps put the
        // pushes at 11, 32, 73 and 134 s, each beyond the wait that follows the try before it.
        // With the first upload that makes five tries, and the fifth turns the row from pending to
        // failed.
        for (int wait : { 2000, 21000, 41000, 61000 }) {
            Clock::advance(wait);
            QCoro::waitFor(rig.engine->triggerPushNow());
        }
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 5);
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("failed"));
        QCOMPARE(rig.column("transactions", "t1", "retry_count"), QStringLiteral("5"));
        // Ten minutes is far beyond the waits above, so a request here would mean that a failed
        // row is still being retried. Its count has to stay at five.
        Clock::advance(600000);
        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 5);
    }

    // A till that cannot reach the cloud keeps every row pending and
    // counted, however long it stays offline; once the cloud is back, each
    // row goes out once.
    void unreachableCloudIsNotAFailedTry_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("cycles");
        // Ten cycles is twice the five tries after which a refused sale is given up, so a wrongly
        // counted try would show as a failed row. The time-out case runs fewer cycles because each
        // unanswered request costs real time.
        QTest::newRow("connection refused") << true << 10;
        QTest::newRow("timed out") << false << 3;
    }
    void unreachableCloudIsNotAFailedTry()
    {
        QFETCH(bool, refused);
        QFETCH(int, cycles);
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        rig.addSale(QStringLiteral("t2"));
        // Adds a shift and a cash entry, so that rows sent to three different endpoints go through
        // the same outage.
        QVERIFY(rig.db()
                    .execScript("INSERT INTO shifts (id, cashierName, startTime, endTime) VALUES ('s1', 'Sari', "
                                "'2026-03-01T08:00:00.000', '2026-03-01T09:00:00.000');"
                                "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt) "
                                "VALUES ('c1', 'in', 5000, '', '2026-03-01T08:30:00.000');")
                    .isOk());
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
        if (refused) {
            rig.cloud.cloud().refuseConnections();
        } else {
            // The cap is real time and is not affected by the fixed clock; it keeps each silent
            // request short.
            rig.cloud.client().setTimeoutCap(300ms);
            rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::never());
            rig.cloud.cloud().setAnswer("POST", "/shifts", Answer::never());
            rig.cloud.cloud().setAnswer("POST", "/cash-register", Answer::never());
        }
        for (int cycle = 0; cycle < cycles; ++cycle) {
            QCoro::waitFor(rig.engine->triggerPushNow());
            // 61 s is the longest step the back-off test needs between two tries, so no row is
            // held back by a wait when the next cycle starts.
            Clock::advance(61000);
        }
        for (const auto &[table, id] : { std::pair { "transactions", "t1" }, std::pair { "transactions", "t2" },
                 std::pair { "shifts", "s1" }, std::pair { "cash_register_entries", "c1" } }) {
            QCOMPARE(rig.column(table, QString::fromLatin1(id), "sync_status"), QStringLiteral("pending"));
            QCOMPARE(rig.column(table, QString::fromLatin1(id), "retry_count"), QStringLiteral("0"));
        }
        const Result<int> pending = rig.engine->getPendingSyncCount();
        QVERIFY(pending.isOk());
        // Two sales, one shift and one cash entry: the outage must not drop a row from the count.
        QCOMPARE(pending.value(), 4);

        if (refused) {
            QVERIFY(rig.cloud.cloud().resumeConnections());
        } else {
            rig.cloud.client().setTimeoutCap(std::nullopt);
        }
        // Clears the requests counted during the outage, so the numbers below belong to the
        // recovery alone. The answers are set after it for the same reason of order.
        rig.cloud.cloud().reset();
        rig.cloud.cloud().setAnswer("POST", "/sync/upload",
            Answer::json(
                200, R"({"results":[{"sync_id":"t1","status":"success"},{"sync_id":"t2","status":"success"}]})"));
        rig.cloud.cloud().setAnswer("POST", "/shifts", Answer::json(201, "{}"));
        rig.cloud.cloud().setAnswer("POST", "/cash-register", Answer::json(201, "{}"));
        QCoro::waitFor(rig.engine->triggerPushNow());
        // Sales are uploaded one per request, so t1 and t2 make two uploads. The answer names both
        // ids, so each request finds its own result in it.
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 2);
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/shifts"), 1);
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/cash-register"), 1);
        QCOMPARE(rig.engine->getPendingSyncCount().value(), 0);
    }

    // An outage of the cloud (connections refused, its gateway's 502 or 503,
    // its rate limit, no answer in time) spends no try of the sale, the shift
    // or the order completion, and once the cloud is back each goes out
    // exactly once.
    void outageCostsNoTries_data()
    {
        // One number selects the kind of outage: 0 and -1 are markers used by the test, and a
        // positive value is the HTTP status the cloud answers with.
        QTest::addColumn<int>("status"); // 0: refused, -1: no answer
        QTest::newRow("refused") << 0;
        QTest::newRow("503") << 503;
        QTest::newRow("502") << 502;
        QTest::newRow("429") << 429;
        QTest::newRow("time-out") << -1;
    }
    // Sales and shifts go out through the engine's push, order completions through a separate call
    // on the api service. Both have to treat the outage alike, so every cycle of this test runs
    // the two of them and then moves the clock past the back-off.
    void outageCostsNoTries()
    {
        QFETCH(int, status);
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        QVERIFY(rig.db()
                    .execScript("INSERT INTO shifts (id, cashierName, startTime, endTime) VALUES ('s1', 'Sari', "
                                "'2026-03-01T08:00:00.000', '2026-03-01T09:00:00.000');"
                                "INSERT INTO pending_order_completions (id, createdAt, retryCount) "
                                "VALUES ('o1', '2026-03-01T09:30:00.000', 0);")
                    .isOk());
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
        const auto cycle = [&rig] {
            QCoro::waitFor(rig.engine->triggerPushNow());
            QCoro::waitFor(rig.cloud.api().retryPendingOrderCompletions());
            Clock::advance(61000);
        };

        // The star stands for the order id when an answer is set. Requests are counted under the
        // real path, here /orders/o1/complete.
        const QStringList paths { "/sync/upload", "/shifts", "/orders/*/complete" };
        if (status == 0) {
            rig.cloud.cloud().refuseConnections();
        } else if (status < 0) {
            rig.cloud.client().setTimeoutCap(300ms);
            for (const QString &path : paths)
                rig.cloud.cloud().setAnswer("POST", path, Answer::never());
        } else {
            for (const QString &path : paths)
                rig.cloud.cloud().setAnswer("POST", path, Answer::json(status, "{}"));
        }
        // Five cycles are as many tries as the back-off test allows before a row fails, so an
        // outage counted as tries would use them all up.
        for (int i = 0; i < 5; ++i)
            cycle();
        if (status != 0) {
            QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 5);
            QCOMPARE(rig.cloud.cloud().requestCount("POST", "/orders/o1/complete"), 5);
        }
        QCOMPARE(rig.column("transactions", QStringLiteral("t1"), "sync_status"), QStringLiteral("pending"));
        QCOMPARE(rig.column("transactions", QStringLiteral("t1"), "retry_count"), QStringLiteral("0"));
        QCOMPARE(rig.column("shifts", QStringLiteral("s1"), "retry_count"), QStringLiteral("0"));
        QCOMPARE(rig.column("pending_order_completions", QStringLiteral("o1"), "retryCount"), QStringLiteral("0"));

        if (status == 0)
            QVERIFY(rig.cloud.cloud().resumeConnections());
        rig.cloud.client().setTimeoutCap(std::nullopt);
        rig.cloud.cloud().reset();
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        rig.cloud.cloud().setAnswer("POST", "/shifts", Answer::json(201, "{}"));
        rig.cloud.cloud().setAnswer("POST", "/orders/*/complete", Answer::json(200, "{}"));
        // The first cycle sends everything; the second shows that nothing already accepted is sent
        // again, which is why the counts below stay at one.
        cycle();
        cycle();
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 1);
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/shifts"), 1);
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/orders/o1/complete"), 1);
        QCOMPARE(rig.column("transactions", QStringLiteral("t1"), "sync_status"), QStringLiteral("synced"));
        QCOMPARE(rig.column("shifts", QStringLiteral("s1"), "sync_status"), QStringLiteral("synced"));
        // A completed order leaves no row behind: its entry is deleted once the cloud accepts it,
        // unlike sales and shifts, which stay and are marked synced.
        QCOMPARE(rig.column("pending_order_completions", QStringLiteral("o1"), "id"), QStringLiteral("<none>"));
    }

    // Every table's step says when its due rows cannot be read, and the
    // cycle goes on with the next table.
    void unreadableTableIsLoggedAndSkipped_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("step");
        QTest::newRow("shifts") << QByteArray("shifts") << QStringLiteral("_pushShifts");
        QTest::newRow("cash entries") << QByteArray("cash_register_entries") << QStringLiteral("_pushCashEntries");
        QTest::newRow("raw materials") << QByteArray("raw_materials") << QStringLiteral("_pushRawMaterials");
    }
    void unreadableTableIsLoggedAndSkipped()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, step);
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        // Dropping the table makes the step's read fail with an SQL error, which is different from
        // a table that merely has no due rows.
        QVERIFY(rig.db().execScript("DROP TABLE " + table).isOk());
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        LogCapture log;
        QCoro::waitFor(rig.engine->triggerPushNow());
        // The step's name is part of the log line, so renaming a step in the engine means changing
        // the data rows above. Exactly one line is expected for the one failed read.
        QCOMPARE(log.count(step + QStringLiteral(" error: ")), 1);
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
    }

    // A row that has used up its five tries is not picked up by normal pushes. A forced sync puts
    // such sales back in line, but leaves a failed product as it is.
    void forceFullSyncResetsFailedRowsOfTheFiveTables()
    {
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        QVERIFY(
            rig.db()
                .execScript("UPDATE transactions SET sync_status = 'failed', retry_count = 5, "
                            "last_retry_at = '2026-03-01T10:00:00.000';"
                            "INSERT INTO products (id, categoryId, name, price, createdAt, sync_status, retry_count) "
                            "VALUES ('p1', 'c', 'Kopi', 1, 'x', 'failed', 5);")
                .isOk());
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        QCoro::waitFor(rig.engine->forceFullSync());
        // The task returned by forceFullSync may finish while the push is still running, so the
        // test keeps the event loop going until the engine is idle before it reads the rows.
        QTRY_VERIFY(!rig.engine->isPushing());
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
        QCOMPARE(rig.column("products", "p1", "sync_status"), QStringLiteral("failed"));
    }

    // The push reads, rereads and marks each row by its key: a probe each,
    // however many uploaded rows the till keeps.
    void keyedLookupsOfThePushAreProbes()
    {
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        // Each table gets a row to send, because the statements that reread and mark a row run
        // only when there is one.
        QVERIFY(rig.db()
                    .execScript("INSERT INTO shifts (id, cashierName, startTime, endTime) VALUES ('s1', 'Sari', "
                                "'2026-03-01T08:00:00.000', '2026-03-01T09:00:00.000');"
                                "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt, sync_id) "
                                "VALUES ('c1', 'in', 5000, '', '2026-03-01T08:30:00.000', 'c1');"
                                "INSERT INTO attendance (id, userId, userName, type, timestamp) VALUES "
                                "('a1', 'u', 'Sari', 'in', '2026-03-01T07:55:00.000')")
                    .isOk());
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        rig.cloud.cloud().setAnswer("POST", "/shifts", Answer::json(201, "{}"));
        rig.cloud.cloud().setAnswer("POST", "/cash-register", Answer::json(201, "{}"));
        rig.cloud.cloud().setAnswer("POST", "/attendance", Answer::json(201, "{}"));
        QStringList statements;
        {
            // The trace lives only in this block. The column() reads further down run after it has
            // ended and cannot get into the list being judged.
            StatementTrace trace(rig.db());
            QCoro::waitFor(rig.engine->triggerPushNow());
            statements = trace.statements();
        }
        // Shows that the rows really were sent; with nothing pushed, the check for walking lookups
        // would pass on an almost empty list.
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
        QCOMPARE(rig.column("cash_register_entries", "c1", "sync_status"), QStringLiteral("synced"));
        const QStringList walks = keyedLookupsThatWalk(rig.db(), statements);
        QVERIFY2(walks.isEmpty(), qPrintable(walks.join(QLatin1Char('\n'))));
    }

    // Every 8 s the push lists the rows each table has still to send, and
    // the sync badge counts them, over a till that keeps months of rows
    // sent long ago: those reads walk only the rows still to send.
    void aPushReadsOnlyTheRowsStillToSend_data()
    {
        // Selects which of the three entry points runs under the trace.
        QTest::addColumn<QString>("run");
        QTest::newRow("push cycle") << QStringLiteral("push");
        QTest::newRow("forced push") << QStringLiteral("forced");
        QTest::newRow("count of unsent rows") << QStringLiteral("count");
    }
    void aPushReadsOnlyTheRowsStillToSend()
    {
        QFETCH(QString, run);
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        QStringList statements;
        {
            StatementTrace trace(rig.db());
            if (run == QLatin1String("push")) {
                QCoro::waitFor(rig.engine->triggerPushNow());
            } else if (run == QLatin1String("forced")) {
                // This variant is awaited to the end of the push. The trace closes right after it,
                // so statements issued later would be lost from the list.
                QCoro::waitFor(rig.engine->forceFullSyncToEnd());
            } else {
                const Result<int> pending = rig.engine->getPendingSyncCount();
                QVERIFY(pending.isOk());
                QCOMPARE(*pending, 1);
            }
            statements = trace.statements();
        }
        // The count only reads, so its sale is still unsent and there is no synced state to check.
        if (run != QLatin1String("count"))
            QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
        const QStringList walks = statementsThatWalk(rig.db(), statements);
        QVERIFY2(walks.isEmpty(), qPrintable(walks.join(QLatin1Char('\n'))));
    }

    // A periodic cycle takes a token from the rate limiter and, with none left, ends without
    // sending the completion signal. A push that was asked for goes through even with the bucket
    // empty.
    void periodicCyclesStopWhenTheBucketIsEmpty()
    {
        PushRig rig;
        QSignalSpy events(rig.engine.get(), &SyncManagerService::onSyncComplete);
        // Takes tokens until the limiter refuses, which leaves the bucket empty for the cycle
        // below.
        while (rig.engine->rateLimiter().tryConsume()) { }
        QCoro::waitFor(rig.engine->runPushCycle());
        QCOMPARE(events.count(), 0);
        // An immediate push is never charged.
        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(events.count(), 1);
    }

    void overlappingPushesSendEachRowOnce()
    {
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        Answer slow = Answer::json(200, kSuccess);
        // The delay keeps the first upload under way while the second push and the direct push of
        // the same sale are asked for.
        slow.delayMs = 150;
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", slow);
        QSignalSpy events(rig.engine.get(), &SyncManagerService::onSyncComplete);
        // A QCoro task starts running when it is called, not when it is awaited, so all three
        // overlap although the waits come one after another. Tasks can only be moved, hence the
        // std::move in each wait.
        auto first = rig.engine->triggerPushNow();
        auto second = rig.engine->triggerPushNow();
        auto direct = rig.engine->pushTransactionNow(QStringLiteral("t1"));
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(direct));
        QTRY_VERIFY(!rig.engine->isPushing());
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 1);
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
        // The remembered push ran after the first one, not beside it.
        QVERIFY(events.count() >= 2);
    }

    // A push asked for while one runs completes only once the cycle it
    // queued has run, so a sale stored meanwhile has gone out by then.
    void pushAskedDuringAPushWaitsForItsCycle()
    {
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        // The queued answer serves the first upload and is held until it is released; later
        // uploads get the standing answer. Neither lists any result, and t2 still ends up synced,
        // so a row missing from the results is not treated as rejected.
        rig.cloud.cloud().enqueueAnswer("POST", "/sync/upload", Answer::heldBack(200, R"({"results":[]})"));
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, R"({"results":[]})"));
        auto first = rig.engine->triggerPushNow();
        // The first upload has to be in flight before t2 is stored. Otherwise the first cycle
        // could pick t2 up itself and the test would prove nothing about the queued one.
        QTRY_COMPARE(rig.cloud.cloud().heldAnswerCount(), 1);
        rig.addSale(QStringLiteral("t2"));
        auto second = rig.engine->triggerPushNow();
        rig.cloud.cloud().releaseHeldAnswers();
        // The second task is awaited first on purpose: t2 has to be synced at the moment that task
        // completes, whatever the first one does.
        QCoro::waitFor(std::move(second));
        QCOMPARE(rig.column("transactions", "t2", "sync_status"), QStringLiteral("synced"));
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 2);
        QCoro::waitFor(std::move(first));
    }

    // An error thrown inside a cycle ends it; the next push runs normally.
    void pushCycleSurvivesAThrownError()
    {
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        // The hook throws inside the cycle, and the error reaches whoever awaits the push.
        rig.engine->setPushStepHookForTesting([] { throw std::runtime_error("langkah gagal"); });
        SyncManagerService &engine = *rig.engine;
        // The lambda is a coroutine and reads its capture through the lambda object, so it is kept
        // in a named variable that outlives the task. The exception is caught inside and handed
        // back as a bool.
        const auto pushCatching = [&engine]() -> QCoro::Task<bool> {
            try {
                co_await engine.triggerPushNow();
            } catch (const std::runtime_error &) {
                co_return true;
            }
            co_return false;
        };
        QVERIFY(QCoro::waitFor(pushCatching()));
        // The running mark has to be cleared on the error path too, or later pushes would take the
        // failed cycle for one still in progress.
        QVERIFY(!rig.engine->isPushing());
        rig.engine->setPushStepHookForTesting({});
        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
    }

    // The cloud's success covers the content that was sent, not a change made while the request
    // was under way. Such a row stays pending without losing a try, and the next push carries the
    // new content.
    void rowSavedAgainDuringItsUploadIsSentAgain()
    {
        PushRig rig;
        rig.addSale(QStringLiteral("t1"));
        rig.cloud.cloud().enqueueAnswer("POST", "/sync/upload", Answer::heldBack(200, kSuccess));
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, kSuccess));
        auto push = rig.engine->triggerPushNow();
        QTRY_COMPARE(rig.cloud.cloud().heldAnswerCount(), 1);
        // The update touches only the sale's own columns and leaves sync_status alone. The engine
        // itself has to notice that the row differs from what it sent.
        QVERIFY(rig.db()
                    .execScript("UPDATE transactions SET status = 'voided', voidReason = 'salah' WHERE id = 't1'")
                    .isOk());
        rig.cloud.cloud().releaseHeldAnswers();
        QCoro::waitFor(std::move(push));
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("pending"));
        QCOMPARE(rig.column("transactions", "t1", "retry_count"), QStringLiteral("0"));

        QCoro::waitFor(rig.engine->triggerPushNow());
        const auto sent = rig.cloud.cloud().requests("POST", "/sync/upload");
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.last().body.contains(R"("void_reason":"salah")"));
        QCOMPARE(rig.column("transactions", "t1", "sync_status"), QStringLiteral("synced"));
    }

    // A second start must not add a second set of timers. Any left over would go on firing after
    // stop, and the count taken at the end would grow.
    void startTwiceKeepsOneEngineRunning()
    {
        PushRig rig;
        SyncManagerService::Intervals fast;
        fast.push = 20ms;
        fast.pull = 20ms;
        // Ten minutes keeps the menu poll out of this short test.
        fast.menuPoll = 10min;
        fast.watchConnectivity = false;
        rig.engine->setIntervalsForTesting(fast);
        QSignalSpy events(rig.engine.get(), &SyncManagerService::onSyncComplete);
        rig.engine->start();
        rig.engine->start();
        QVERIFY(rig.engine->isStarted());
        QTRY_VERIFY(events.count() >= 2);
        rig.engine->stop();
        // A cycle already running ends and reports; nothing starts after it.
        QTRY_VERIFY(!rig.engine->isPushing() && !rig.engine->isPulling());
        const int after = events.count();
        // 80 ms is four push intervals of 20 ms, enough for a surviving timer to show itself.
        QTest::qWait(80);
        QCOMPARE(events.count(), after);
        QVERIFY(!rig.engine->isStarted());
    }
    // The first version seen counts as a change, and repeats of the same version do not: after
    // three or more polls answering 7 there is still one log line.
    void menuPollPullsOnFirstAnswerAndOnChangeOnly()
    {
        PushRig rig;
        SyncManagerService::Intervals fast;
        fast.push = 10min;
        fast.pull = 10min;
        fast.menuPoll = 20ms;
        fast.watchConnectivity = false;
        rig.engine->setIntervalsForTesting(fast);
        rig.cloud.cloud().setAnswer("GET", "/menu/version", Answer::json(200, R"({"version":7})"));
        LogCapture log;
        rig.engine->start();
        QTRY_VERIFY(rig.cloud.cloud().requestCount("GET", "/menu/version") >= 3);
        QCOMPARE(log.count(QStringLiteral("Menu version changed via poll → 7, trigger pull")), 1);
        // The version comes as a string this time, and has to be read as 8 just like a number.
        rig.cloud.cloud().setAnswer("GET", "/menu/version", Answer::json(200, R"({"version":"8"})"));
        QTRY_COMPARE(log.count(QStringLiteral("Menu version changed via poll → 8")), 1);
        rig.engine->stop();
    }

    // The poll's answer may come after the engine was stopped and destroyed
    // (closing the till); it must then be dropped, not read into freed memory.
    void menuPollAnsweredAfterTheEngineIsGone_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("destroyed while running") << false;
        QTest::newRow("stopped, then destroyed") << true;
    }
    void menuPollAnsweredAfterTheEngineIsGone()
    {
        QFETCH(bool, stoppedFirst);
        PushRig rig;
        SyncManagerService::Intervals quiet;
        // Long intervals keep the timers quiet, so the only menu poll is the one the test starts
        // by hand.
        quiet.push = 10min;
        quiet.pull = 10min;
        quiet.menuPoll = 10min;
        quiet.watchConnectivity = false;
        rig.engine->setIntervalsForTesting(quiet);
        rig.cloud.cloud().setAnswer("GET", "/menu/version", Answer::heldBack(200, R"({"version":9})"));
        ReplyWatch replies(rig.cloud.client().networkAccessManager());
        LogCapture log;
        rig.engine->start();
        rig.engine->pollMenuVersion(); // left running, as the poll timer does
        QTRY_COMPARE(rig.cloud.cloud().heldAnswerCount(), 1);
        // The pull at start has its own answers; only the poll's is counted.
        QTRY_VERIFY(!rig.engine->isPulling());
        // Taken once the starting pull is over, so that the one further reply released below can
        // only be the poll's.
        const int released = replies.released();
        if (stoppedFirst)
            rig.engine->stop();
        // Destroys the engine while the cloud fixture and its client live on, so the held answer
        // still arrives with its asker gone.
        rig.engine.reset();
        rig.cloud.cloud().releaseHeldAnswers();
        // Waiting for the reply to be released proves that the late answer was dealt with before
        // the log is checked; it also shows that the reply object does not leak when the engine is
        // gone.
        QTRY_COMPARE(replies.released(), released + 1);
        QCOMPARE(log.count(QStringLiteral("Menu version changed via poll")), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it;
// without that include its meta-object code would be missing at link time.
QIV_TEST_CLASS(TestSyncPushCycle)
#include "tst_sync_push_cycle.moc"
