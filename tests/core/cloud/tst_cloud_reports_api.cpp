#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_reports_api.h"
#include "config/preferences.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

const QDate kCommissionDay(2026, 3, 15);

// Blocks on an event loop until the coroutine ends, so a test can read the answer in the next
// line. One day serves as both ends of the range, which is why the query has date_from equal to
// date_to.
CloudReportsApi::CommissionAnswer commissionOf(CloudFixture &fixture, QObject *abortWith = nullptr)
{
    return QCoro::waitFor(fixture.api().reports().commission(kCommissionDay, kCommissionDay, abortWith));
}

// A free coroutine: a capturing lambda's closure would die before the frame.
QCoro::Task<void> commissionInto(
    CloudReportsApi *api, QObject *abortWith, std::optional<CloudReportsApi::CommissionAnswer> *into)
{
    *into = co_await api->commission(kCommissionDay, kCommissionDay, abortWith);
}

} // namespace

class TestCloudReportsApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestCarriesRangeAndExactlyTheCommonHeaders()
    {
        CloudFixture fixture;
        fixture.signIn("tok-1");
        // The outlet header is taken from this preference; it has to be set before the request
        // goes out.
        fixture.preferences().setString("selectedOutletId", "o-7");
        fixture.cloud().setAnswer("GET", "/reports/commission", Answer::json(200, "{}"));
        const auto answer = commissionOf(fixture);
        QCOMPARE(answer.statusCode, 200);
        QVERIFY(answer.report);

        const auto sent = fixture.cloud().requests("GET", "/reports/commission");
        // QCOMPARE leaves the test on a mismatch, so sent[0] below is not reached with an empty
        // list.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].fullPath, QStringLiteral("/api/reports/commission"));
        QCOMPARE(sent[0].query, QStringLiteral("date_from=2026-03-15&date_to=2026-03-15"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sent[0].header("X-Device-Id"), QByteArray(CloudFixture::kDeviceId));
        QCOMPARE(sent[0].header("X-Outlet-Id"), QByteArray("o-7"));
        // Walks the client's own header list, so a header added to headers() later is checked here
        // too without a change to the test.
        const CloudClient::HeaderList expected = QCoro::waitFor(fixture.client().headers());
        for (const auto &[name, value] : expected)
            QCOMPARE(sent[0].header(name.toUtf8()), value.toUtf8());
    }

    void readsTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("summaryRows");
        QTest::addColumn<int>("detailRows");
        QTest::addColumn<double>("grandTotal");
        // The unknown member "x" must not spoil the answer, and the fraction in 15000.5 must
        // survive.
        QTest::newRow("full") << QByteArray(R"({"summary":[{"employee_id":1},{"employee_id":2}],)"
                                            R"("detail":[{"employee_id":1}],"grand_total":15000.5,"x":1})")
                              << true << 2 << 1 << 15000.5;
        QTest::newRow("absent members") << QByteArray("{}") << true << 0 << 0 << 0.0;
        // A null member counts as an absent one: empty lists and a total of 0.
        QTest::newRow("null members") << QByteArray(R"({"summary":null,"detail":null,"grand_total":null})") << true << 0
                                      << 0 << 0.0;
        QTest::newRow("whole total") << QByteArray(R"({"grand_total":7})") << true << 0 << 0 << 7.0;
        // From here on one member of the wrong kind makes the whole report unreadable. The counts
        // and totals of these rows are fill-ins that the test does not compare.
        QTest::newRow("summary not a list") << QByteArray(R"({"summary":{}})") << false << 0 << 0 << 0.0;
        QTest::newRow("detail not a list") << QByteArray(R"({"detail":"x"})") << false << 0 << 0 << 0.0;
        QTest::newRow("total as text") << QByteArray(R"({"grand_total":"15000"})") << false << 0 << 0 << 0.0;
        QTest::newRow("a list") << QByteArray("[]") << false << 0 << 0 << 0.0;
        QTest::newRow("not json") << QByteArray("<html>") << false << 0 << 0 << 0.0;
    }

    void readsTheAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        QFETCH(int, summaryRows);
        QFETCH(int, detailRows);
        QFETCH(double, grandTotal);
        CloudFixture fixture;
        fixture.cloud().setAnswer("GET", "/reports/commission", Answer::json(200, body));
        const auto answer = commissionOf(fixture);
        QCOMPARE(answer.statusCode, 200);
        // The status stays 200 even for a body that can't be read; the missing report alone tells
        // the caller.
        QCOMPARE(answer.report.has_value(), readable);
        if (readable) {
            QCOMPARE(int(answer.report->summary.size()), summaryRows);
            QCOMPARE(int(answer.report->detail.size()), detailRows);
            QCOMPARE(answer.report->grandTotal, grandTotal);
        }
    }

    void refusalIsTheReportsOwnAnswer()
    {
        CloudFixture fixture;
        fixture.signIn("tok-1");
        // The spy records only what is emitted after it is made, so it must stand before the
        // request. A 401 for this report must not end the till's session.
        QSignalSpy expired(fixture.client().events(), &ApiSyncEvents::sessionExpired);
        fixture.cloud().setAnswer("GET", "/reports/commission", Answer::json(401, R"({"message":"no"})"));
        const auto answer = commissionOf(fixture);
        QCOMPARE(answer.statusCode, 401);
        QVERIFY(!answer.report);
        QCOMPARE(expired.count(), 0);
    }

    void silenceEndsAtTheBound()
    {
        CloudFixture fixture;
        // Shortens the wait for an answer that never comes; the cap has to be set before the
        // request starts.
        fixture.client().setTimeoutCap(150ms);
        fixture.cloud().setAnswer("GET", "/reports/commission", Answer::never());
        const auto answer = commissionOf(fixture);
        QCOMPARE(answer.statusCode, 0);
        QVERIFY(!answer.report);
    }

    void goneCallerAbortsTheExchange()
    {
        CloudFixture fixture;
        // The answer is held at the cloud, so the caller can finish here only through the loss of
        // its owner.
        fixture.cloud().setAnswer("GET", "/reports/commission", Answer::heldBack(200, "{}"));
        auto owner = std::make_unique<QObject>();
        std::optional<CloudReportsApi::CommissionAnswer> answer;
        auto task = commissionInto(&fixture.api().reports(), owner.get(), &answer);
        // Waits until the request has reached the cloud; the owner then goes while the exchange is
        // running, not before it began.
        QTRY_COMPARE(fixture.cloud().requestCount("GET", "/reports/commission"), 1);
        owner.reset();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->statusCode, 0);
        // Released only after the checks: earlier, the 200 could have reached the caller in place
        // of the abort.
        fixture.cloud().releaseHeldAnswers();
    }
};

QIV_TEST_CLASS(TestCloudReportsApi)
#include "tst_cloud_reports_api.moc"
