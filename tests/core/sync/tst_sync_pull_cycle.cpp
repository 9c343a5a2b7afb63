#include "store/sql/database.h"
#include "support/log_capture.h"
#include "support/pull_rig.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds an answer of /sync/logs by joining text, so the entries must be ready JSON objects with
// commas between them, and lastId must be bare digits: "57" becomes the number 57. Empty entries
// give an empty list.
QByteArray pageOf(const QByteArray &entries, const QByteArray &lastId)
{
    return R"({"sync_logs":[)" + entries + R"(],"last_id":)" + lastId + R"(,"has_more":false})";
}

// One logged insert of a category. The record id is derived from the sync id, e1 giving c-e1, so
// the entries of a page stay separate records. Source and device together decide whether the till
// applies the entry or skips it as its own.
QByteArray categoryEntry(
    const QByteArray &syncId, const QByteArray &source, const QByteArray &device, const QByteArray &createdAt)
{
    return R"({"table_name":"categories","record_id":"c-)" + syncId + R"(","action":"INSERT","sync_id":")" + syncId
        + R"(","payload":{"name":"Minuman"},"source":")" + source + R"(","device_id":")" + device
        + R"(","created_at":")" + createdAt + R"("})";
}

// Once started, the engine pulls at once and downloads the history a
// moment later; nothing else runs on its own.
SyncManagerService::Intervals historyAtOnce()
{
    // An hour is far longer than a test runs, so the push, pull and menu timers do not fire in
    // between and disturb what the tests count.
    SyncManagerService::Intervals intervals;
    intervals.push = std::chrono::hours(1);
    intervals.pull = std::chrono::hours(1);
    intervals.menuPoll = std::chrono::hours(1);
    intervals.initialHistoryDelay = std::chrono::milliseconds(1);
    intervals.watchConnectivity = false;
    return intervals;
}

} // namespace

class TestSyncPullCycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and data row, even one that failed halfway, so a
    // clock fixed in one cannot leak into the next.
    void cleanup() { Clock::reset(); }

    void pageWithLastIdMovesToIdCursor()
    {
        PullRig rig;
        rig.answer(QStringLiteral("/sync/logs"),
            pageOf(categoryEntry("e1", "server", "", "2026-03-01T10:00:00.000000Z") + ","
                    + categoryEntry("e2", "pos", "other-till", "2026-03-01T10:00:05.250000Z"),
                "57"));
        rig.runCycle();
        // rows() gives one text per row, its columns joined by a bar. The id is the page's
        // last_id, and both times are those of the newest entry, e2.
        QCOMPARE(rig.rows("SELECT last_sync_log_id, last_sync_log_time, last_synced_at FROM sync_meta"),
            QStringList { "57|2026-03-01T10:00:05.250000Z|2026-03-01T10:00:05.250000Z" });
        QCOMPARE(rig.rows("SELECT sync_id FROM sync_event_log ORDER BY id"), (QStringList { "e1", "e2" }));
        QCOMPARE(rig.server().requests("GET", "/sync/logs").first().query, QStringLiteral("limit=200"));

        // This answer has neither entries nor a last_id. The stored 57 must survive it, or the
        // following cycle would no longer ask from where this one stood.
        rig.answer(QStringLiteral("/sync/logs"), "{}");
        rig.runCycle();
        QCOMPARE(rig.server().requests("GET", "/sync/logs").last().query, QStringLiteral("limit=200&after_id=57"));
        // In id mode the per-table pulls ask for whole lists.
        for (const char *path : { "/products", "/promos", "/customers" })
            QCOMPARE(rig.server().requests("GET", QString::fromLatin1(path)).last().query, QString());
        // An empty page keeps the id and moves only the time.
        QCOMPARE(rig.rows("SELECT last_sync_log_id, last_synced_at FROM sync_meta"), QStringList { "57|" });
    }

    void pageOfOwnEntriesStillSavesCursor()
    {
        PullRig rig;
        const QByteArray own = CloudFixture::kDeviceId;
        // Both entries carry source pos and this till's device id, so they are its own changes
        // coming back and are not applied. The cursor still has to pass them: left behind, it
        // would fetch the same page each cycle.
        rig.answer(QStringLiteral("/sync/logs"),
            pageOf(categoryEntry("e1", "pos", own, "2026-03-01T10:00:00") + ","
                    + categoryEntry("e2", "pos", own, "2026-03-01T10:00:01"),
                "9"));
        QSignalSpy broadcast(&rig.engine(), &SyncManagerService::onSyncComplete);
        rig.runCycle();
        QCOMPARE(rig.rows("SELECT last_sync_log_id, last_sync_log_time FROM sync_meta"),
            QStringList { "9|2026-03-01T10:00:01" });
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM sync_event_log"), QStringList { "0" });
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM categories"), QStringList { "0" });
        // A page with nothing to apply does not cut the cycle short: the outlet settings are still
        // asked for and the signal is still given.
        QCOMPARE(rig.server().requestCount("GET", "/outlet/settings"), 1);
        QVERIFY(broadcast.count() >= 1);
    }

    void timeCursorMovesOnlyAfterAnAnsweredPage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("moves");
        QTest::newRow("answered, empty") << 200 << true;
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("session expired") << 401 << false;
    }
    void timeCursorMovesOnlyAfterAnAnsweredPage()
    {
        QFETCH(int, status);
        QFETCH(bool, moves);
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        PullRig rig;
        // The 'x' shows whether last_synced_at was rewritten: it survives a failed page and ends
        // up empty after an answered one without entries.
        rig.exec("INSERT INTO sync_meta (table_name, last_synced_at, last_sync_log_id, last_sync_log_time) "
                 "VALUES ('sync_logs', 'x', 0, '2026-03-01T08:00:00.000')");
        rig.answer(QStringLiteral("/sync/logs"), R"({"sync_logs":[]})", status);
        rig.runCycle();
        // The colons of the stored time are percent-encoded in the query, 08:00 becoming 08%3A00.
        QCOMPARE(rig.server().requests("GET", "/sync/logs").first().query,
            QStringLiteral("limit=200&after=2026-03-01T08%3A00%3A00.000"));
        // A stored id of 0 is time mode: the time goes to the per-table pulls.
        QCOMPARE(rig.server().requests("GET", "/promos").first().query,
            QStringLiteral("updated_after=2026-03-01T08%3A00%3A00.000"));
        // An answered page moves the time to the fixed clock's 2 March 09:00, although the promos
        // request above still carried 1 March 08:00: the per-table pulls use the cursor as it
        // stood before the page moved it. After a 500 or 401 the row stays as inserted.
        QCOMPARE(rig.rows("SELECT last_sync_log_id, last_sync_log_time, last_synced_at FROM sync_meta"),
            QStringList { moves ? "0|2026-03-02T09:00:00.000|" : "0|2026-03-01T08:00:00.000|x" });
    }

    // A page that cannot be written keeps the cursor where it was, so the
    // next cycle asks for the same entries; a page written with one bad
    // entry skipped moves past it for good.
    void cursorFollowsWhatThePageWrote()
    {
        PullRig rig;
        // A row written to sync_event_log makes the trigger add a page_probe row whose parent 99
        // does not exist. The deferred check lets the inserts through and fails at the commit, so
        // the page is rolled back after its entries seemed to be written.
        rig.exec("INSERT INTO sync_meta (table_name, last_synced_at, last_sync_log_id, last_sync_log_time) "
                 "VALUES ('sync_logs', 'a', 40, 't40');"
                 // A deferred key check fails only at the page's commit.
                 "CREATE TABLE page_probe_parent (id INTEGER PRIMARY KEY);"
                 "CREATE TABLE page_probe (parent INTEGER REFERENCES page_probe_parent (id) "
                 "DEFERRABLE INITIALLY DEFERRED);"
                 "CREATE TRIGGER page_cannot_commit AFTER INSERT ON sync_event_log "
                 "BEGIN INSERT INTO page_probe VALUES (99); END;");
        // The quantity 1e19 is above the largest signed 64-bit integer, about 9.2e18. The entry
        // sits between two good ones, so e2 being recorded later shows that skipping it does not
        // end the page.
        const QByteArray badSale = R"({"table_name":"transactions","record_id":"t9","action":"INSERT",)"
                                   R"("sync_id":"bad","payload":{"items":[{"product_id":"p","quantity":1e19}]},)"
                                   R"("source":"pos","device_id":"other-till","created_at":"t56"})";
        const QByteArray page = pageOf(
            categoryEntry("e1", "server", "", "t55") + "," + badSale + "," + categoryEntry("e2", "server", "", "t57"),
            "57");
        rig.answer(QStringLiteral("/sync/logs"), page);
        rig.runCycle();
        // Cursor, categories and event record all stand as before the page. Had the cursor moved
        // to 57 while the writes were rolled back, e1 and e2 would be lost, since the next request
        // asks for what follows the cursor.
        QCOMPARE(rig.rows("SELECT last_sync_log_id, last_sync_log_time FROM sync_meta"), QStringList { "40|t40" });
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM categories"), QStringList { "0" });
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM sync_event_log"), QStringList { "0" });

        rig.exec("DROP TRIGGER page_cannot_commit;");
        rig.runCycle();
        QCOMPARE(rig.server().requests("GET", "/sync/logs").last().query, QStringLiteral("limit=200&after_id=40"));
        // Now the commit holds, and the cursor takes the page's last_id and the time of e2. The
        // bad sale left no transaction and no event row, and as the next request asks after 57, it
        // is not fetched again.
        QCOMPARE(rig.rows("SELECT last_sync_log_id, last_sync_log_time FROM sync_meta"), QStringList { "57|t57" });
        QCOMPARE(rig.rows("SELECT sync_id FROM sync_event_log ORDER BY id"), (QStringList { "e1", "e2" }));
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM transactions"), QStringList { "0" });

        rig.answer(QStringLiteral("/sync/logs"), "{}");
        rig.runCycle();
        QCOMPARE(rig.server().requests("GET", "/sync/logs").last().query, QStringLiteral("limit=200&after_id=57"));
    }

    void staffDataAtMostOncePerMinute()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        PullRig rig;
        rig.runCycle();
        rig.runCycle();
        QCOMPARE(rig.server().requestCount("GET", "/employees"), 1);
        // The minute is exact: at 59999 ms the staff data is still held back, and one more makes
        // 60000, where it is pulled again. The clock stands still otherwise, so the two cycles
        // above happen at the same moment.
        Clock::advance(59999);
        rig.runCycle();
        QCOMPARE(rig.server().requestCount("GET", "/employees"), 1);
        Clock::advance(1);
        rig.runCycle();
        QCOMPARE(rig.server().requestCount("GET", "/employees"), 2);
        // What the realtime routing calls for a staff change.
        rig.engine().clearLastStaffPullTime();
        // With the last pull time cleared, this cycle fetches the staff data although no time has
        // passed. The commission and customer groups below also reach 3, because they are held
        // back and released together with the employees.
        rig.runCycle();
        QCOMPARE(rig.server().requestCount("GET", "/employees"), 3);
        QCOMPARE(rig.server().requestCount("GET", "/commissions/groups"), 3);
        QCOMPARE(rig.server().requestCount("GET", "/customer-groups"), 3);
    }

    // A table name that is not one of the till's own never reaches SQL.
    void retryMarksOnlyTheTillsOwnTables()
    {
        PullRig rig;
        rig.exec("INSERT INTO transactions (id, orderId, createdAt, sync_status) VALUES ('t1', 'o', 'x', 'pending')");
        // This name carries SQL of its own: put into an UPDATE as it stands, it would set the
        // status of the whole table, with -- hiding the rest of the statement. The row staying
        // pending with 0 retries shows that it was turned down, as is the plain name users.
        rig.engine().markRetry(
            QStringLiteral("transactions SET sync_status = 'failed' --"), QStringLiteral("t1"), QStringLiteral("test"));
        rig.engine().markRetry(QStringLiteral("users"), QStringLiteral("t1"), QStringLiteral("test"));
        QCOMPARE(rig.rows("SELECT sync_status, retry_count FROM transactions"), QStringList { "pending|0" });
        // An accepted name adds one to retry_count, and a first retry leaves the row pending, so
        // it is still due for upload.
        rig.engine().markRetry(QStringLiteral("transactions"), QStringLiteral("t1"), QStringLiteral("test"));
        QCOMPARE(rig.rows("SELECT sync_status, retry_count FROM transactions"), QStringList { "pending|1" });
    }

    void eventRecordKeepsTheNewest500()
    {
        PullRig rig;
        // The rows get ids 1 to 600 and share one created_at, so the id alone tells which are
        // newest. Dropping 600 - 500 = 100 rows leaves 101 to 600.
        rig.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                 "INSERT INTO sync_event_log (sync_id, table_name, record_id, action, source, created_at) "
                 "SELECT 's' || i, 'categories', 'r', 'INSERT', 'server', 'x' FROM n");
        rig.engine().cleanOldSyncEventLog();
        QCOMPARE(rig.rows("SELECT COUNT(*), MIN(id), MAX(id) FROM sync_event_log"), QStringList { "500|101|600" });
    }

    void refusedCompletionStopsAfterFiveTries()
    {
        PullRig rig;
        rig.exec("INSERT INTO pending_order_completions (id, createdAt, retryCount) VALUES ('o1', 'x', 0)");
        rig.server().setAnswer("POST", "/orders/*/complete", StandInCloud::Answer::json(409, "{}"));
        // Over the seven cycles retryCount goes 1, 2, 3, 4, 5 and then stays at 5, so the last two
        // cycles send nothing and five requests are counted. The row itself is kept after the last
        // try.
        for (int cycle = 0; cycle < 7; ++cycle) {
            rig.runCycle();
            // The retry runs beside the cycle; let it settle before the next.
            QTRY_COMPARE(rig.rows("SELECT retryCount FROM pending_order_completions"),
                QStringList { QString::number(std::min(cycle + 1, 5)) });
        }
        QCOMPARE(rig.server().requestCount("POST", "/orders/o1/complete"), 5);
    }

    void chargedPullsStopWhenTokensRunOut()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        PullRig rig;
        // Of 150 tokens one is left, and the first runPullCycle spends it. At 59 seconds the
        // bucket is still empty and the call ends without asking for the log, while rig.runCycle
        // gets through all the same and makes the second request. At 60 seconds the bucket has
        // refilled, so runPullCycle makes the third.
        for (int token = 0; token < 149; ++token)
            QVERIFY(rig.engine().rateLimiter().tryConsume());
        QCoro::waitFor(rig.engine().runPullCycle());
        QCOMPARE(rig.server().requestCount("GET", "/sync/logs"), 1);
        Clock::advance(59000);
        QCoro::waitFor(rig.engine().runPullCycle());
        QCOMPARE(rig.server().requestCount("GET", "/sync/logs"), 1);
        rig.runCycle();
        QCOMPARE(rig.server().requestCount("GET", "/sync/logs"), 2);
        Clock::advance(1000);
        QCoro::waitFor(rig.engine().runPullCycle());
        QCOMPARE(rig.server().requestCount("GET", "/sync/logs"), 3);
    }

    void runningPullRefusesASecondWithoutAToken()
    {
        PullRig rig;
        // Holding the answer back stops the first pull in the middle of its request, so isPulling
        // stays true until the answer is released.
        rig.server().setAnswer("GET", "/sync/logs", StandInCloud::Answer::heldBack(200, "{}"));
        rig.engine().triggerPullNow();
        QTRY_COMPARE(rig.server().heldAnswerCount(), 1);
        QVERIFY(rig.engine().isPulling());
        const int tokens = rig.engine().rateLimiter().tokens();
        // Neither way of starting a pull may add a request here. The token count stays the same
        // because a running pull is noticed before a token is taken; in the other order, a refused
        // call would waste one.
        QCoro::waitFor(rig.engine().runPullCycle());
        rig.engine().triggerPullNow();
        QCOMPARE(rig.engine().rateLimiter().tokens(), tokens);
        QCOMPARE(rig.server().requestCount("GET", "/sync/logs"), 1);
        // Releasing the answer and waiting lets the first pull finish while the rig still exists.
        rig.server().releaseHeldAnswers();
        QTRY_VERIFY(!rig.engine().isPulling());
    }

    // The engine's history download brings the drawer entries in the same
    // run: the signal it gives once done finds another till's refund
    // already named to its sale.
    void historyDownloadSignalsWithTheRefundsIn()
    {
        PullRig rig;
        rig.answer(QStringLiteral("/transactions"),
            R"({"data": [{"sync_id": "b-1", "order_number": "R-B-001", "status": "partial_refund",
                "grand_total": 35000, "created_at": "2026-03-05T10:00:00", "items": [],
                "payments": [{"method": "cash", "amount": 35000}]}], "last_page": 1})");
        // The entry names its sale just by the order number in its notes, R-B-001, and from that
        // it must be tied to sale b-1. Its local id is the sync_id REF-9, not the cloud's number
        // 1.
        rig.answer(QStringLiteral("/cash-register"),
            R"({"data": [{"id": 1, "sync_id": "REF-9", "type": "refund", "amount": 17500,
                "created_at": "2026-03-05T11:00:00",
                "notes": "REFUND PARSIAL: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai"}]})");
        rig.engine().setIntervalsForTesting(historyAtOnce());
        QList<QStringList> seen;
        // The signal can also come from a cycle that ends before the history is in, so the flag
        // filters those out. The first list kept is then what a listener sees when the history is
        // first reported done.
        QObject::connect(&rig.engine(), &SyncManagerService::onSyncComplete, &rig.engine(), [&rig, &seen] {
            if (rig.engine().isInitialHistoryDone())
                seen.append(rig.rows("SELECT id || '>' || sale_id FROM cash_register_entries"));
        });
        rig.engine().start();
        QTRY_VERIFY(!seen.isEmpty());
        QCOMPARE(seen.constFirst(), QStringList { "REF-9>b-1" });
        // The list seen is declared after the rig and destroyed before it, so the engine has to be
        // stopped and idle before the test returns; a later signal would write to a list that is
        // gone.
        rig.engine().stop();
        QTRY_VERIFY(!rig.engine().isPulling());
    }

    // A sale given back on another till reaches this one through the
    // change log with its new status only: the cycle brings the drawer
    // entries with it, before its signal, so the refund counts at once.
    void aRefundedSaleOfTheLogBringsItsEntries()
    {
        PullRig rig;
        // The sale is already here as completed under the number B-001, while the log entry and
        // the refund's notes say R-B-001. The refund must still end up under the sale's id, b-1.
        rig.exec("INSERT INTO transactions (id, orderId, orderNumber, items, status, grandTotal, createdAt, "
                 "sync_id, sync_status) VALUES ('b-1', 'o-1', 'B-001', '[]', 'completed', 35000, "
                 "'2026-03-05T10:00:00', 'b-1', 'synced')");
        rig.answer(QStringLiteral("/sync/logs"),
            pageOf(R"({"table_name":"transactions","record_id":"b-1","action":"UPDATE","sync_id":"e1",
                "payload":{"sync_id":"b-1","order_number":"R-B-001","status":"partial_refund","grand_total":35000,
                "created_at":"2026-03-05T10:00:00"},"source":"pos","device_id":"DEV2",
                "created_at":"2026-03-05T11:00:01"})",
                "3"));
        rig.answer(QStringLiteral("/cash-register"),
            R"({"data": [{"id": 1, "sync_id": "REF-9", "type": "refund", "amount": 17500,
                "created_at": "2026-03-05T11:00:00",
                "notes": "REFUND PARSIAL: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai"}]})");
        QList<QStringList> seen;
        QObject::connect(&rig.engine(), &SyncManagerService::onSyncComplete, &rig.engine(),
            [&rig, &seen] { seen.append(rig.rows("SELECT id || '>' || sale_id FROM cash_register_entries")); });
        rig.runCycle();
        // Comparing the whole list asks for exactly one signal, given with the refund already
        // stored. A signal sent before the drawer entries arrived would have put an empty list in
        // front.
        QCOMPARE(seen, QList<QStringList> { QStringList { "REF-9>b-1" } });

        // A page without such a sale leaves the drawer entries alone.
        rig.answer(QStringLiteral("/sync/logs"), pageOf(categoryEntry("e2", "server", "", "2026-03-05T12:00:00"), "4"));
        rig.runCycle();
        QCOMPARE(rig.server().requestCount("GET", "/cash-register"), 1);
    }

    void initialHistoryRetriesEachCycleWhileStarted()
    {
        PullRig rig;
        LogCapture log;
        rig.engine().setIntervalsForTesting(historyAtOnce());
        rig.engine().start();
        // The pull at start and the delayed download both ask (the second is
        // skipped while the first runs); the history answers 404, so each
        // later cycle asks again.
        QTRY_VERIFY(log.count(QStringLiteral("Initial TX history failed")) >= 1);
        // The count is taken once the engine is idle, because a cycle asked for during a running
        // pull is refused and would not add the one failure expected below.
        QTRY_VERIFY(!rig.engine().isPulling());
        const int before = log.count(QStringLiteral("Initial TX history failed"));
        rig.runCycle();
        QTRY_COMPARE(log.count(QStringLiteral("Initial TX history failed")), before + 1);
        // A failed download leaves the flag down, and that is what makes each later cycle ask for
        // the history again.
        QVERIFY(!rig.engine().isInitialHistoryDone());
        rig.engine().stop();
    }
};

QIV_TEST_CLASS(TestSyncPullCycle)
#include "tst_sync_pull_cycle.moc"
