/*
 * Tests how TransactionSequenceService asks the cloud for the next order number and reads the
 * answer. Each request test signs in or limits the timeout on a fresh CloudFixture, sets the
 * answer for the generate endpoint, and waits for getNextSequence with the same fixed request. The
 * outcome is an optional: it holds a sequence only for a usable answer, and is empty on a bad
 * status, a bad body or no answer. The last test skips the network and checks the JSON conversion
 * alone.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/transaction_sequence_service.h"
#include "config/preferences.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

class TestTransactionSequenceService : public QObject
{
    Q_OBJECT

    static TransactionSequenceService::Request request()
    {
        // The device and cashier numbers differ, so swapping the two fields would show in the body
        // comparison.
        return {
            .outletId = "o-1", .deviceId = "win_A_1mb", .deviceNumber = 3, .cashierId = "u-9", .cashierNumber = 2
        };
    }

private Q_SLOTS:
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("orderNumber");
        QTest::addColumn<qint64>("sequence");
        QTest::newRow("full answer") << 200
                                     << QByteArray(R"({"order_number":"240805003-1","sequence":3,"date":"2024-08-05",)"
                                                   R"("outlet_id":"o-1","device_id":"d","device_number":1,)"
                                                   R"("cashier_id":"u","cashier_number":2})")
                                     << true << "240805003-1" << qint64(3);
        // Only order_number is required: a numeric 57 is turned into the text "57", and the
        // missing sequence becomes 0.
        QTest::newRow("number as order number")
            << 200 << QByteArray(R"({"order_number":57})") << true << "57" << qint64(0);
        // A fraction is dropped, not rounded: 12.9 gives 12.
        QTest::newRow("real sequence is cut")
            << 200 << QByteArray(R"({"order_number":"A","sequence":12.9})") << true << "A" << qint64(12);
        // A string isn't converted to a number, even when it holds digits; the whole answer is
        // refused rather than read with sequence 0.
        QTest::newRow("text in integer field")
            << 200 << QByteArray(R"({"order_number":"A","sequence":"12"})") << false << "" << qint64(0);
        // Without an order number the answer is useless, so a valid sequence of 4 doesn't save it.
        QTest::newRow("order number null")
            << 200 << QByteArray(R"({"order_number":null,"sequence":4})") << false << "" << qint64(0);
        QTest::newRow("order number missing") << 200 << QByteArray(R"({"sequence":4})") << false << "" << qint64(0);
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false << "" << qint64(0);
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << false << "" << qint64(0);
        // Only the status differs from an answer that would be accepted: 201 counts as a failure
        // just like 401 and 500.
        QTest::newRow("created") << 201 << QByteArray(R"({"order_number":"A"})") << false << "" << qint64(0);
        QTest::newRow("unauthorized") << 401 << QByteArray(R"({"order_number":"A"})") << false << "" << qint64(0);
        QTest::newRow("server error") << 500 << QByteArray(R"({"order_number":"A"})") << false << "" << qint64(0);
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        QFETCH(QString, orderNumber);
        QFETCH(qint64, sequence);
        CloudFixture fixture;
        fixture.signIn("tok");
        fixture.cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::json(status, body));
        // The service is a temporary that lives until the end of this statement; waitFor blocks
        // inside it, so the coroutine finishes before its service is destroyed.
        const auto result = QCoro::waitFor(TransactionSequenceService(fixture.client()).getNextSequence(request()));
        QCOMPARE(result.has_value(), found);
        // An empty optional must not be dereferenced, so the last two columns are just fillers in
        // rows with found false.
        if (found) {
            QCOMPARE(result->orderNumber, orderNumber);
            QCOMPARE(result->sequence, sequence);
        }
    }

    void requestCarriesHeadersAndOrderedBody()
    {
        CloudFixture fixture;
        fixture.signIn("tok");
        fixture.preferences().setString("selectedOutletId", "o-1");
        // An empty object has no order number, so the result is null; this test is about what was
        // sent.
        fixture.cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::json(200, "{}"));
        QVERIFY(!QCoro::waitFor(TransactionSequenceService(fixture.client()).getNextSequence(request())));
        const auto sent = fixture.cloud().requests("POST", "/transaction-sequences/generate").value(0);
        // Compared as bytes, so the order of the fields counts as well as their values.
        QCOMPARE(sent.body,
            QByteArray(R"({"outlet_id":"o-1","device_id":"win_A_1mb","device_number":3,)"
                       R"("cashier_id":"u-9","cashier_number":2})"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.header("X-Outlet-Id"), QByteArray("o-1"));
        QCOMPARE(sent.header("X-Device-Id"), QByteArray(CloudFixture::kDeviceId));
        // The common headers as they are, in their order.
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Header names are case-insensitive in HTTP, so both lists are lowercased before they are
        // compared.
        QStringList expected;
        for (const auto &[name, value] : QCoro::waitFor(fixture.api().getHeaders()))
            expected.append(name.toLower());
        // The network layer may add headers of its own; keeping just the expected names leaves a
        // list that shows a missing, repeated or misplaced one.
        QStringList names;
        for (const QByteArray &name : sent.headerNames())
            if (expected.contains(QString::fromLatin1(name).toLower()))
                names.append(QString::fromLatin1(name).toLower());
        QCOMPARE(names, expected);
    }

    void silentServerGivesNullWithinTheBound()
    {
        CloudFixture fixture;
        LogCapture log;
        // The answer never comes, so the cap is what ends the wait; it has to be set before the
        // request starts.
        fixture.client().setTimeoutCap(200ms);
        fixture.cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::never());
        QVERIFY(!QCoro::waitFor(TransactionSequenceService(fixture.client()).getNextSequence(request())));
        // The caller sees only null, so the log line is what tells that the request failed.
        QVERIFY(log.contains("[TransactionSequenceService] Error: "));
    }

    void jsonRoundTrip()
    {
        // The input starts with cashier_number while the output ends with it, so the order comes
        // from toJson and not from the parsed text. The device number 1.7 is cut to 1, as in the
        // sequence field.
        const auto parsed = TransactionSequence::fromJson(OrderedJson::parse(
            R"({"cashier_number":2,"order_number":"X-1","sequence":5,"date":"2024-08-05","outlet_id":"o",)"
            R"("device_id":"d","device_number":1.7,"cashier_id":"c"})"));
        QVERIFY(parsed.isOk());
        QCOMPARE(JsonUtil::dump(parsed->toJson()),
            QByteArray(R"({"order_number":"X-1","sequence":5,"date":"2024-08-05","outlet_id":"o",)"
                       R"("device_id":"d","device_number":1,"cashier_id":"c","cashier_number":2})"));
    }
};

QIV_TEST_CLASS(TestTransactionSequenceService)
#include "tst_transaction_sequence_service.moc"
