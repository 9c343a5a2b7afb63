/*
 * Checks three calls of the sync service by what they send and how they read the answer: asking
 * for approval of a void or refund, voiding a transaction on the server, and switching a product's
 * availability. Each test row builds its own CloudFixture, signs in where the case needs it,
 * scripts one answer and runs the call to its end with waitFor. The recorded requests are then
 * compared with the exact JSON text, so a change in key order or number format fails these tests
 * too. Log lines are checked where a failure has to leave a trace.
 */
#include "cloud/api_sync_service.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using Answer = StandInCloud::Answer;

class TestApiSyncVoids : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void approvalAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // An empty body is no failure when the status is 201; the message then comes from a
        // built-in text.
        QTest::newRow("201 without a body") << 201 << QByteArray() << true << "Diajukan, menunggu persetujuan Owner.";
        QTest::newRow("200 with a message")
            << 200 << QByteArray(R"({"message":"Sudah diajukan"})") << true << "Sudah diajukan";
        QTest::newRow("422 with a message")
            << 422 << QByteArray(R"({"message":"Order sudah dibayar"})") << false << "Order sudah dibayar";
        // A body that is not JSON gives no message, so the text is built from the status and the
        // page itself is not shown to the user.
        QTest::newRow("500 HTML page") << 500 << QByteArray("<html><body>Server Error</body></html>") << false
                                       << "Gagal mengajukan approval (HTTP 500).";
        // The message key is there but holds an object, so it is treated as missing and the text
        // with the status is used.
        QTest::newRow("message not text")
            << 403 << QByteArray(R"({"message":{"x":1}})") << false << "Gagal mengajukan approval (HTTP 403).";
        // Status 0 is this table's own mark for a refused connection, not an HTTP status;
        // approvalAnswers() branches on it.
        QTest::newRow("no connection") << 0 << QByteArray() << false
                                       << "Gagal terhubung ke server. Pastikan koneksi internet aktif.";
    }
    void approvalAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        CloudFixture fixture;
        fixture.signIn(QStringLiteral("tok"));
        // Has to exist before the call, because the line checked at the end is logged while the
        // call runs.
        LogCapture log;
        if (status == 0)
            fixture.cloud().refuseConnections();
        else
            fixture.cloud().setAnswer("POST", "/void-approvals", Answer::json(status, body));
        // The call gives a result for every row, the refused connection included, so the caller
        // needs no separate error path.
        const ApiSyncService::VoidApprovalResult result = QCoro::waitFor(fixture.api().submitVoidApproval(true,
            { { QStringLiteral("p1"), QStringLiteral("Kopi"), 2 } }, QStringLiteral("salah_input"),
            QStringLiteral("void"), QStringLiteral("Sari"), QStringLiteral("ord-1")));
        QCOMPARE(result.success, success);
        QCOMPARE(result.message, message);
        // Only the refused connection is expected to log this line; for the other rows the log is
        // not checked.
        if (status == 0)
            QVERIFY(log.contains(QStringLiteral("[API] submitVoidApproval error: ")));
    }

    void approvalBody_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("target"); // -1: none chosen
        QTest::addColumn<QByteArray>("expected");
        // The expected text is compared byte for byte. A whole quantity goes out as 1 and not 1.0,
        // while 1.5 keeps its fraction. With no approver chosen the target_user_id key is left out
        // rather than sent as null.
        QTest::newRow("void, one unit")
            << "void" << -1
            << QByteArray(R"({"sync_id":"ord-1","request_type":"void","is_full_refund":false,)"
                          R"("items":[{"product_id":"p1","product_name":"Kopi Susu","quantity":1},)"
                          R"({"product_id":"p2","product_name":"Teh","quantity":1.5}],)"
                          R"("reason":"salah_input","requested_by":"Sari"})");
        QTest::newRow("refund with an approver")
            << "refund" << 12
            << QByteArray(R"({"sync_id":"ord-1","request_type":"refund","is_full_refund":false,)"
                          R"("items":[{"product_id":"p1","product_name":"Kopi Susu","quantity":1},)"
                          R"({"product_id":"p2","product_name":"Teh","quantity":1.5}],)"
                          R"("reason":"salah_input","requested_by":"Sari","target_user_id":12})");
    }
    void approvalBody()
    {
        QFETCH(QString, type);
        QFETCH(int, target);
        QFETCH(QByteArray, expected);
        CloudFixture fixture;
        fixture.signIn(QStringLiteral("tok"));
        // The answer only lets the call finish. Its result is dropped, because this test is about
        // the request.
        fixture.cloud().setAnswer("POST", "/void-approvals", Answer::json(201, "{}"));
        (void)QCoro::waitFor(fixture.api().submitVoidApproval(false,
            { { QStringLiteral("p1"), QStringLiteral("Kopi Susu"), 1 },
                { QStringLiteral("p2"), QStringLiteral("Teh"), 1.5 } },
            QStringLiteral("salah_input"), type, QStringLiteral("Sari"), QStringLiteral("ord-1"),
            target < 0 ? std::nullopt : std::optional<qint64>(target)));
        const auto sent = fixture.cloud().requests("POST", "/void-approvals");
        // QCOMPARE leaves the test function when it fails, so first() below is not reached on an
        // empty list.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, expected);
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    }

    void serverVoid_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("voided");
        // A 204 has no body to parse, so success has to rest on the status alone.
        QTest::newRow("204 empty") << 204 << QByteArray() << true;
        QTest::newRow("200") << 200 << QByteArray("{}") << true;
        // The body is 12 + 400 + 2 = 414 characters long, well over the 200 that the log line may
        // carry of it.
        QTest::newRow("404") << 404 << QByteArray(R"({"message":")" + QByteArray(400, 'x') + R"("})") << false;
    }
    void serverVoid()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, voided);
        CloudFixture fixture;
        fixture.signIn(QStringLiteral("tok"));
        fixture.cloud().setAnswer("POST", "/transactions/*/void", Answer::json(status, body));
        LogCapture log;
        // The id holds both a slash and a question mark, the two characters that would change the
        // URL if they went out as they are.
        QCOMPARE(QCoro::waitFor(fixture.api().voidTransactionOnServer(
                     QStringLiteral("trx/1?a"), QStringLiteral("Salah input"), QStringLiteral("Budi"))),
            voided);
        const auto sent = fixture.cloud().requests("POST", "/transactions/*/void");
        // The wildcard also matches the decoded id with its slash, so one request is found here.
        QCOMPARE(sent.size(), 1);
        // The id went out percent-encoded: its "?" did not start a query.
        QCOMPARE(sent.first().fullPath, QStringLiteral("/api/transactions/trx/1?a/void"));
        QVERIFY(sent.first().query.isEmpty());
        QCOMPARE(sent.first().body, QByteArray(R"({"reason":"Salah input","approved_by":"Budi"})"));
        if (!voided) {
            const QString prefix = QStringLiteral("[API] voidTransactionOnServer failed: HTTP 404 — ");
            // Checked before the loop, which would pass without comparing anything if no line held
            // the prefix.
            QVERIFY(log.contains(prefix));
            for (const QString &line : log.lines()) {
                // Takes what follows the prefix and measures it: of the 414 characters of the body
                // exactly 200 are logged.
                if (line.contains(prefix))
                    QCOMPARE(line.mid(line.indexOf(prefix) + prefix.size()).size(), 200);
            }
        }
    }

    void availabilityToggle_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("answer");
        // How many requests the cloud should see. It tells a refusal before sending from a bad
        // answer, as both return false.
        QTest::addColumn<int>("requests");
        QTest::newRow("no token: nothing sent") << false << 200 << false << 0;
        QTest::newRow("200") << true << 200 << true << 1;
        // As with a table release, only 200 itself counts as success, although the request did go
        // out.
        QTest::newRow("201 is not 200") << true << 201 << false << 1;
        QTest::newRow("500") << true << 500 << false << 1;
    }
    void availabilityToggle()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(bool, answer);
        QFETCH(int, requests);
        CloudFixture fixture;
        if (signedIn)
            fixture.signIn(QStringLiteral("tok"));
        // The answer is scripted for the signed-out row too, so a request sent by mistake would be
        // recorded and counted.
        fixture.cloud().setAnswer("POST", "/products/toggle-availability", Answer::json(status, "{}"));
        QCOMPARE(QCoro::waitFor(fixture.api().toggleProductAvailability(QStringLiteral("p_1"), false)), answer);
        const auto sent = fixture.cloud().requests("POST", "/products/toggle-availability");
        QCOMPARE(sent.size(), requests);
        // Without a token the list is empty and has no first element to look at.
        if (requests)
            QCOMPARE(sent.first().body, QByteArray(R"({"product_id":"p_1","is_available":false})"));
    }
};

QIV_TEST_CLASS(TestApiSyncVoids)
#include "tst_api_sync_voids.moc"
