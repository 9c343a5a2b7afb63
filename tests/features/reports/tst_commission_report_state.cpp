#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "features/reports/commission_report_state.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

const QDateTime kCommissionNow(QDate(2026, 3, 15), QTime(12, 0));
// The grand total 10000 is the sum of the two summary rows, 7500 + 2500. Both detail rows belong
// to the first employee.
const QByteArray kTwoEmployees
    = R"({"summary":[)"
      R"({"employee_id":1,"employee_name":"Ani","record_count":2,"total_commission":7500},)"
      R"({"employee_id":2,"employee_name":"Budi","record_count":1,"total_commission":2500}],)"
      R"("detail":[{"employee_id":1,"amount":5000},{"employee_id":1,"amount":2500}],)"
      R"("grand_total":10000})";

// Counts the fetches that have ended, with or without an answer.
QCoro::Task<CloudReportsApi::CommissionAnswer> commissionFetchCounted(
    QCoro::Task<CloudReportsApi::CommissionAnswer> fetch, std::shared_ptr<int> ended)
{
    // The counter goes up after the wrapped fetch has finished, so a fetch still waiting for its
    // answer is not counted. The shared pointer in the coroutine keeps the counter alive for as
    // long as the fetch runs.
    CloudReportsApi::CommissionAnswer answer = co_await std::move(fetch);
    ++*ended;
    co_return answer;
}

} // namespace

class TestCommissionReportState : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_fixture;

    StandInCloud &cloud() { return m_fixture->cloud(); }
    // Counts from the start of the current test, because init() makes a new fixture each time.
    int requestsSent() { return cloud().requestCount("GET", "/reports/commission"); }
    // Builds a state whose fetch points into the fixture's API, so the state must not outlive
    // m_fixture.
    std::unique_ptr<CommissionReportState> state(std::chrono::milliseconds retryDelay = 300ms)
    {
        CommissionReportState::Options options;
        CloudReportsApi *api = &m_fixture->api().reports();
        options.fetch
            = [api](QDate from, QDate to, QObject *abortWith) { return api->commission(from, to, abortWith); };
        // Longer than one poll of QTRY_*, so a test sees the wait before it ends.
        options.retryDelay = retryDelay;
        return std::make_unique<CommissionReportState>(std::move(options));
    }
    // Also true before the first load and while a reload is waiting for its delay. It says that no
    // fetch is running, not that none will follow; retryPending() tells the two apart.
    static bool settled(const CommissionReportState &state) { return !state.loading(); }

private Q_SLOTS:
    void init()
    {
        Clock::setFixed(kCommissionNow);
        m_fixture = std::make_unique<CloudFixture>();
        m_fixture->signIn("tok-9");
    }
    void cleanup()
    {
        m_fixture.reset();
        Clock::reset();
    }

    // Covers the request as well as the answer: path, range, bearer token and device id must all
    // reach the cloud.
    void loadsTodayAndKeepsTheAnswer()
    {
        cloud().setAnswer("GET", "/reports/commission", Answer::json(200, kTwoEmployees));
        auto report = state();
        QCOMPARE(report->activePresetLabel(), QStringLiteral("Hari Ini"));
        report->load();
        QTRY_VERIFY(settled(*report));
        QVERIFY(!report->error());
        QCOMPARE(report->grandTotal(), 10000.0);
        QCOMPARE(int(report->summaryRows().size()), 2);
        QCOMPARE(int(report->detailRows().size()), 2);
        const auto sent = cloud().requests("GET", "/reports/commission");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].fullPath, QStringLiteral("/api/reports/commission"));
        QCOMPARE(sent[0].query, QStringLiteral("date_from=2026-03-15&date_to=2026-03-15"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-9"));
        QCOMPARE(sent[0].header("X-Device-Id"), QByteArray(CloudFixture::kDeviceId));

        // applyRange() starts the load itself, so no load() follows, and the second request
        // carries the new range.
        report->applyRange(QDate(2026, 3, 1), QDate(2026, 3, 9));
        QTRY_VERIFY(settled(*report));
        QCOMPARE(report->activePresetLabel(), QStringLiteral("Kustom (2026-03-01 — 2026-03-09)"));
        QCOMPARE(cloud().requests("GET", "/reports/commission").value(1).query,
            QStringLiteral("date_from=2026-03-01&date_to=2026-03-09"));
    }

    void failuresSayWhatHappened_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // A 200 whose body cannot be used gets the same text as a lost connection. It carries no
        // error code, which the test reads as 0.
        const QString offline = QStringLiteral("Gagal memuat laporan komisi. Periksa koneksi internet.");
        QTest::newRow("refused") << 401 << QByteArray("{}") << 401 << "Gagal memuat laporan (401)";
        QTest::newRow("server error") << 500 << QByteArray("oops") << 500 << "Gagal memuat laporan (500)";
        QTest::newRow("unreadable 200") << 200 << QByteArray(R"({"summary":5})") << 0 << offline;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << 0 << offline;
    }
    void failuresSayWhatHappened()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Watches the client during both loads: even the 401 row must not report the session as
        // expired.
        QSignalSpy expired(m_fixture->client().events(), &ApiSyncEvents::sessionExpired);
        // A good load comes first, so that the failure after it has an answer it could wrongly
        // wipe out.
        cloud().setAnswer("GET", "/reports/commission", Answer::json(200, kTwoEmployees));
        auto report = state();
        report->load();
        QTRY_VERIFY(settled(*report));
        cloud().setAnswer("GET", "/reports/commission", Answer::json(status, body));
        report->load();
        QTRY_VERIFY(settled(*report));
        QCOMPARE(report->error().value_or(QString()), message);
        QCOMPARE(report->errorCode().value_or(0), code);
        QVERIFY(!report->retryPending());
        // The last good answer stays in the state.
        QCOMPARE(report->grandTotal(), 10000.0);
        QCOMPARE(expired.count(), 0);
    }

    void noAnswerWithinTheBound()
    {
        // Shortens the client's timeout, so the unanswered request is given up after about 100 ms.
        m_fixture->client().setTimeoutCap(100ms);
        cloud().setAnswer("GET", "/reports/commission", Answer::never());
        auto report = state();
        report->load();
        QTRY_VERIFY(settled(*report));
        // No status ever arrived, so there is a message but no code.
        QVERIFY(!report->errorCode());
        QCOMPARE(*report->error(), QStringLiteral("Gagal memuat laporan komisi. Periksa koneksi internet."));
    }

    void busyCloudIsAskedOnceMore()
    {
        cloud().setAnswer("GET", "/reports/commission", Answer::json(429, "{}"));
        auto report = state();
        report->load();
        QTRY_VERIFY(settled(*report));
        // During the wait the state already shows the 429 and is not loading, with the reload
        // still to come.
        QCOMPARE(report->errorCode().value_or(0), 429);
        QVERIFY(report->retryPending());
        // Nothing calls load() here: the second request is the automatic one. The cloud can have
        // counted it before its answer is processed, hence the further wait for the state to
        // settle.
        QTRY_COMPARE(requestsSent(), 2);
        QTRY_VERIFY(settled(*report));
        // The second 429 schedules nothing: the count stays at two.
        QVERIFY(!report->retryPending());
        QCOMPARE(report->errorCode().value_or(0), 429);

        // A success clears the rule, so the next 429 is retried once again.
        cloud().setAnswer("GET", "/reports/commission", Answer::json(200, kTwoEmployees));
        report->load();
        QTRY_VERIFY(settled(*report));
        cloud().setAnswer("GET", "/reports/commission", Answer::json(429, "{}"));
        report->load();
        QTRY_VERIFY(settled(*report));
        QVERIFY(report->retryPending());
        // Two requests from the first round, one for the success, one for the new 429 and its
        // single reload make 5.
        QTRY_COMPARE(requestsSent(), 5);
        QTRY_VERIFY(settled(*report));
        QVERIFY(!report->retryPending());
    }

    void loadByHandCancelsTheWaitingReload()
    {
        cloud().setAnswer("GET", "/reports/commission", Answer::json(429, "{}"));
        CommissionReportState::Options options;
        CloudReportsApi *api = &m_fixture->api().reports();
        options.fetch
            = [api](QDate from, QDate to, QObject *abortWith) { return api->commission(from, to, abortWith); };
        // Far longer than the test runs, so a second request can only come from the load by hand.
        options.retryDelay = 60s;
        CommissionReportState report(std::move(options));
        report.load();
        QTRY_VERIFY(settled(report));
        QVERIFY(report.retryPending());
        cloud().setAnswer("GET", "/reports/commission", Answer::json(200, kTwoEmployees));
        report.load();
        // Checked with no event loop turn in between: load() itself must cancel the waiting
        // reload, not the answer that arrives later.
        QVERIFY(!report.retryPending());
        QTRY_VERIFY(settled(report));
        QCOMPARE(requestsSent(), 2);
    }

    // A second report, waiting longer than the closed one would have, shows
    // when the closed one's reload would long have been sent.
    void closingDuringTheWaitSendsNothing()
    {
        cloud().setAnswer("GET", "/reports/commission", Answer::json(429, "{}"));
        auto closed = state();
        // A range of its own lets this report's requests be told from those of the witness, which
        // asks for today.
        closed->applyRange(QDate(2026, 3, 1), QDate(2026, 3, 9));
        QTRY_VERIFY(settled(*closed));
        QVERIFY(closed->retryPending());
        // The witness starts its 900 ms after the closed report has started its 300 ms, so by the
        // time it reloads the other delay is at least 600 ms past.
        auto witness = state(900ms);
        witness->load();
        QTRY_VERIFY(settled(*witness));
        QVERIFY(witness->retryPending());
        // Has to happen within the closed report's 300 ms; after that its reload would already be
        // on the way.
        closed.reset();
        QTRY_VERIFY(!witness->retryPending() && settled(*witness));
        QStringList queries;
        for (const StandInCloud::Request &request : cloud().requests("GET", "/reports/commission"))
            queries << request.query;
        // One query from the closed report, then the witness's first load and its reload. A reload
        // from the closed report would add a fourth.
        QCOMPARE(queries,
            QStringList({ "date_from=2026-03-01&date_to=2026-03-09", "date_from=2026-03-15&date_to=2026-03-15",
                "date_from=2026-03-15&date_to=2026-03-15" }));
    }

    // The older answer never lands, whether the newer load cut its exchange
    // or (a fetch that ignores the cut) its answer came in after all.
    void newerLoadAbortsTheOlder_data()
    {
        QTest::addColumn<bool>("cutHonoured");
        QTest::newRow("exchange cut") << true;
        QTest::newRow("answer arrives late") << false;
    }
    void newerLoadAbortsTheOlder()
    {
        QFETCH(bool, cutHonoured);
        // Answers are handed out in the order they are queued: the first request is held back with
        // total 1, the second is answered at once with total 2.
        cloud().enqueueAnswer("GET", "/reports/commission", Answer::heldBack(200, R"({"grand_total":1})"));
        cloud().enqueueAnswer("GET", "/reports/commission", Answer::json(200, R"({"grand_total":2})"));
        CommissionReportState::Options options;
        CloudReportsApi *api = &m_fixture->api().reports();
        auto ended = std::make_shared<int>(0);
        // Passing null in place of abortWith gives a fetch that the state cannot cut, so its
        // answer still arrives once it is released.
        options.fetch = [api, ended, cutHonoured](QDate from, QDate to, QObject *abortWith) {
            return commissionFetchCounted(api->commission(from, to, cutHonoured ? abortWith : nullptr), ended);
        };
        CommissionReportState report(std::move(options));
        report.load();
        // The older request must have reached the cloud before the newer load starts, or the newer
        // one could take the held answer.
        QTRY_COMPARE(requestsSent(), 1);
        report.applyRange(QDate(2026, 3, 14), QDate(2026, 3, 14));
        QTRY_VERIFY(settled(report));
        QCOMPARE(report.grandTotal(), 2.0);
        // With the cut in force the older fetch ends although its answer is still held back, so
        // the count reaches 2 before the release.
        if (cutHonoured)
            QTRY_COMPARE(*ended, 2);
        cloud().releaseHeldAnswers();
        // Without the cut, the release is what ends the older fetch. Waiting for it makes sure the
        // late answer has come in before the total is checked again.
        QTRY_COMPARE(*ended, 2);
        QCOMPARE(report.grandTotal(), 2.0);
        QVERIFY(!report.error());
    }
};

QIV_TEST_CLASS(TestCommissionReportState)
#include "tst_commission_report_state.moc"
