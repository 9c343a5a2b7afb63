/*
 * Runs the error log service against the fixture's cloud and database and reads the error_logs
 * table back with plain SQL. It covers how entries are cut, stored, uploaded, retried and purged.
 * Rows get in through the logging calls, or straight through insertRow when a test needs a certain
 * age or retry count. A test that expects an upload signs in and sets the answer for POST
 * /error/log before the call that sends. Entries logged without waiting are polled for, since they
 * may land after the call returns.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "services/error_log_service.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

class TestErrorLogService : public QObject
{
    Q_OBJECT

    // The fixture's database and an error log writing to it.
    struct Db
    {
        // local only refers to the fixture's database, so a test must declare the fixture first:
        // locals are destroyed in reverse order, and Db then goes before what it refers to.
        explicit Db(CloudFixture &fixture)
            : local(fixture.database()), errors(fixture.stores().errorLogs, fixture.client())
        { }
        LocalDatabase &local;
        ErrorLogService errors;

        // Oldest first: created_at is text, and for the ISO stamps used here text order is time
        // order. A failed query gives an empty list, so it shows up as a wrong count or empty
        // values in the caller.
        QList<QVariantMap> rows()
        {
            sql::Statement s = local.database()->prepare(
                "SELECT id, message, stack_trace, context, uploaded, retry_count, created_at FROM error_logs "
                "ORDER BY created_at");
            return s.fetchAllMaps().valueOr({});
        }

        // Goes round the service, so a test can set up states that would otherwise take several
        // failed uploads. A failing QVERIFY returns from this helper only; the calling test is
        // marked failed but runs on.
        void insertRow(const QString &id, int uploaded, int retries, const QString &createdAt)
        {
            sql::Statement s = local.database()->prepare(
                "INSERT INTO error_logs (id, error_type, message, uploaded, retry_count, created_at) "
                "VALUES (?, 'E', 'm', ?, ?, ?)");
            s.bindAll(id, uploaded, retries, createdAt);
            QVERIFY(s.exec().isOk());
        }
    };

private Q_SLOTS:
    // Runs after each test, passed or failed, so the clock that cleanOldLogs fixes cannot reach a
    // later one.
    void cleanup() { Clock::reset(); }

    void cutLengths_data()
    {
        QTest::addColumn<int>("messageLength");
        QTest::addColumn<int>("stackLength");
        QTest::addColumn<bool>("messageCut");
        QTest::addColumn<bool>("stackCut");
        QTest::newRow("message 2000 whole") << 2000 << 10 << false << false;
        QTest::newRow("message 2001 cut") << 2001 << 10 << true << false;
        QTest::newRow("stack 5000 whole") << 5 << 5000 << false << false;
        QTest::newRow("stack 6000 cut") << 5 << 6000 << false << true;
    }

    void cutLengths()
    {
        QFETCH(int, messageLength);
        QFETCH(int, stackLength);
        QFETCH(bool, messageCut);
        QFETCH(bool, stackCut);
        CloudFixture fixture;
        Db db(fixture);
        // Waiting for logAsync means the row is stored before rows() reads it.
        QCoro::waitFor(db.errors.logAsync("E", QString(messageLength, u'm'), QString(stackLength, u's'), std::nullopt));
        const QVariantMap row = db.rows().value(0);
        const QString message = row["message"].toString();
        const QString stack = row["stack_trace"].toString();
        // The dots count towards the limit: a message of 2001 characters is stored as its first
        // 1997 plus three dots, 2000 in all.
        QCOMPARE(message.size(), messageCut ? 2000 : messageLength);
        QCOMPARE(stack.size(), stackCut ? 5000 : stackLength);
        QCOMPARE(message.endsWith("..."), messageCut);
        QCOMPARE(stack.endsWith("..."), stackCut);
        if (messageCut)
            QCOMPARE(message.left(1997), QString(1997, u'm'));
        // Nobody is signed in here, so the entry keeps the marks it was stored with.
        QCOMPARE(row["uploaded"].toInt(), 0);
        QCOMPARE(row["retry_count"].toInt(), 0);
    }

    // The caller may be inside a transaction that then rolls back (a sale
    // that failed half-way); its error entry must stay.
    void entrySurvivesTheCallersRollback()
    {
        CloudFixture fixture;
        Db db(fixture);
        // Returning an Error makes the transaction roll back. The entry is logged while it is
        // still open, so one written as part of it would vanish too.
        const Result<void> outcome = db.local.inTransaction([&db](sql::Database &) -> Result<void> {
            db.errors.log("DatabaseError", "penjualan gagal disimpan", std::nullopt, std::nullopt);
            return Error { QStringLiteral("gagal") };
        });
        QVERIFY(!outcome);
        // The logging call was not waited for, so the row is polled for while the event loop runs.
        QTRY_COMPARE(db.rows().size(), 1);
        QCOMPARE(db.rows().value(0)["message"].toString(), QStringLiteral("penjualan gagal disimpan"));
    }

    void uploadBody()
    {
        CloudFixture fixture;
        Db db(fixture);
        fixture.signIn("tok");
        // With an outlet selected, the check for a missing X-Outlet-Id means something: there was
        // an id that could have been sent.
        fixture.preferences().setString("selectedOutletId", "o-1");
        fixture.cloud().setAnswer("POST", "/error/log", Answer::json(201, "{}"));
        QCoro::waitFor(db.errors.logAsync(
            "StateError", "boom", std::nullopt, OrderedJson { { "library", "widgets" }, { "context", "paint" } }));
        // Logging while signed in starts the upload by itself; no flush is called. Polling keeps
        // the test independent of whether logAsync waits for the answer.
        QTRY_COMPARE(db.rows().value(0)["uploaded"].toInt(), 1);

        const auto request = fixture.cloud().requests("POST", "/error/log").value(0);
        QStringList names;
        for (const QByteArray &name : request.headerNames())
            names << QString::fromLatin1(name);
        QVERIFY(names.contains("Authorization"));
        QVERIFY(!names.contains("X-Device-Id", Qt::CaseInsensitive));
        QVERIFY(!names.contains("X-Outlet-Id", Qt::CaseInsensitive));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));

        const OrderedJson body = OrderedJson::parse(request.body.toStdString());
        std::vector<std::string> keys;
        for (const auto &item : body.items())
            keys.push_back(item.key());
        // OrderedJson keeps the keys as they were sent, so this pins their order as well as their
        // names.
        QCOMPARE(keys,
            (std::vector<std::string> {
                "error_id", "source", "device_id", "error_type", "message", "stack_trace", "context", "created_at" }));
        QCOMPARE(body["error_id"].get<std::string>(), db.rows().value(0)["id"].toString().toStdString());
        QCOMPARE(body["source"].get<std::string>(), std::string("pos"));
        QCOMPARE(body["device_id"].get<std::string>(), std::string(CloudFixture::kDeviceId));
        // A stack trace that was not given is sent as null, not left out.
        QVERIFY(body["stack_trace"].is_null());
        QVERIFY(body["context"] == (OrderedJson { { "library", "widgets" }, { "context", "paint" } }));
        QCOMPARE(
            db.rows().value(0)["context"].toString(), QStringLiteral(R"({"library":"widgets","context":"paint"})"));
    }

    // What an outcome costs matters because a row with three tries used is no longer sent, as
    // flushTakesTwentyOldestWithTriesLeft shows.
    void uploadOutcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: refused, -1: never answers
        QTest::addColumn<int>("uploaded");
        QTest::addColumn<int>("retries");
        QTest::newRow("ok") << 200 << 1 << 0;
        QTest::newRow("created") << 201 << 1 << 0;
        QTest::newRow("rejected") << 422 << 0 << 1;
        QTest::newRow("gateway down costs no try") << 503 << 0 << 0;
        QTest::newRow("rate limit costs no try") << 429 << 0 << 0;
        QTest::newRow("time-out") << -1 << 0 << 1;
        QTest::newRow("offline costs no try") << 0 << 0 << 0;
    }

    void uploadOutcomes()
    {
        QFETCH(int, status);
        QFETCH(int, uploaded);
        QFETCH(int, retries);
        CloudFixture fixture;
        Db db(fixture);
        fixture.signIn("tok");
        // Short only where the silence is the case; a real answer gets ample
        // time on a loaded (sanitized, parallel) run.
        fixture.client().setTimeoutCap(status < 0 ? 1000ms : 20000ms);
        // Inserted directly, because logging while signed in would already upload. The flush is
        // then the first attempt, and retry_count shows what that one attempt cost.
        db.insertRow("e1", 0, 0, "2024-08-05T09:00:00.000");
        if (status == 0)
            fixture.cloud().refuseConnections();
        else
            fixture.cloud().setAnswer("POST", "/error/log", status < 0 ? Answer::never() : Answer::json(status, "{}"));
        QCoro::waitFor(db.errors.flushPendingLogs());
        QCOMPARE(db.rows().value(0)["uploaded"].toInt(), uploaded);
        QCOMPARE(db.rows().value(0)["retry_count"].toInt(), retries);
    }

    void signedOutStoresWithoutUploading()
    {
        CloudFixture fixture;
        Db db(fixture);
        LogCapture log;
        db.errors.logException("Null check operator used on a null value", "#0 main");
        QTRY_COMPARE(db.rows().size(), 1);
        QVERIFY(log.contains("[ErrorLog] [UncaughtPlatformError] Null check operator used on a null value"));
        // Flushing while signed out must neither send nor use up a try, so the entry still has all
        // of them after a sign-in.
        QCoro::waitFor(db.errors.flushPendingLogs());
        QCOMPARE(fixture.cloud().requests().size(), 0);
        QCOMPARE(db.rows().value(0)["retry_count"].toInt(), 0);
    }

    // The 25 waiting rows have two tries used, so one 422 takes a row to three and out of later
    // flushes. "spent" and "done" are older than all of them and would be sent first if they were
    // not filtered out.
    void flushTakesTwentyOldestWithTriesLeft()
    {
        CloudFixture fixture;
        Db db(fixture);
        fixture.signIn("tok");
        fixture.cloud().setAnswer("POST", "/error/log", Answer::json(422, "{}"));
        db.insertRow("spent", 0, 3, "2024-01-01T00:00:00.000");
        db.insertRow("done", 1, 0, "2024-01-01T00:00:01.000");
        // The numbers are padded to two digits, so 7 becomes p07 and second 07, and p00 is the
        // oldest.
        for (int i = 0; i < 25; ++i)
            db.insertRow(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), 0, 2,
                QStringLiteral("2024-02-01T00:00:%1.000").arg(i, 2, 10, QLatin1Char('0')));

        QCoro::waitFor(db.errors.flushPendingLogs());
        const auto sent = fixture.cloud().requests("POST", "/error/log");
        QCOMPARE(sent.size(), 20);
        QVERIFY(sent.first().body.contains("\"p00\""));
        QVERIFY(sent.last().body.contains("\"p19\""));

        // Those 20 used their last try; only the 5 younger ones are left.
        fixture.cloud().reset();
        // The reset also drops the earlier requests, so the count below starts from zero.
        fixture.cloud().setAnswer("POST", "/error/log", Answer::json(422, "{}"));
        QCoro::waitFor(db.errors.flushPendingLogs());
        QCOMPARE(fixture.cloud().requests().size(), 5);
        fixture.cloud().reset();
        // No answer is set this time: all 25 rows now stand at three tries, so nothing may be
        // sent.
        QCoro::waitFor(db.errors.flushPendingLogs());
        QCOMPARE(fixture.cloud().requests().size(), 0);
    }

    void cleanOldLogs()
    {
        CloudFixture fixture;
        Db db(fixture);
        // Fixed before the rows are made, so the test and the service measure ages from the same
        // moment.
        Clock::setFixed(QDateTime(QDate(2024, 8, 31), QTime(12, 0)));
        db.insertRow("old-uploaded", 1, 0, IsoTime::toLocalIso(Clock::now().addDays(-31)));
        db.insertRow("old-pending", 0, 3, IsoTime::toLocalIso(Clock::now().addDays(-200)));
        db.insertRow("new-uploaded", 1, 0, IsoTime::toLocalIso(Clock::now().addDays(-29)));
        QCoro::waitFor(db.errors.cleanOldLogs());
        QStringList ids;
        for (const QVariantMap &row : db.rows())
            ids << row["id"].toString();
        // Only the uploaded row of 31 days goes. The one of 29 days is too young, and the pending
        // one stays at 200 days even with its tries used up.
        QCOMPARE(ids, (QStringList { "old-pending", "new-uploaded" }));
    }
};

QIV_TEST_CLASS(TestErrorLogService)
#include "tst_error_log_service.moc"
