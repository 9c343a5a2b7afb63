#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/secret_mask.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

using Answer = StandInCloud::Answer;

// Whatever an endpoint echoes, the secrets in it never reach a log line.
class TestSecretMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void masked_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("plain JSON keeps its spelling")
            << QByteArray(R"({"message": "ok"})") << none << R"({"message": "ok"})";
        // Once a key is masked the JSON comes back compact, and the value is replaced whatever its
        // type: the number 1234 becomes the string "***".
        QTest::newRow("secret keys") << QByteArray(R"({"token": "a1", "password": "b2", "pin": 1234, "name": "Sari"})")
                                     << none << R"({"token":"***","password":"***","pin":"***","name":"Sari"})";
        // Keys match at any depth and in either case, but only as a whole: "shipping" contains
        // "pin" and still keeps its 1.
        QTest::newRow("nested and named")
            << QByteArray(R"([{"user": {"api_token": "x", "pairing_token": "y", "PIN": "9"}, "shipping": 1}])") << none
            << R"([{"user":{"api_token":"***","pairing_token":"***","PIN":"***"},"shipping":1}])";
        // No key is secret here, so only the held value is replaced and the spacing stays.
        QTest::newRow("held token inside a message")
            << QByteArray(R"({"message": "token tok-LIVE-42 expired"})") << QStringList { "tok-LIVE-42" }
            << R"({"message": "token *** expired"})";
        // The body spells the password with \/ and \", so a plain search for the held value would
        // miss it.
        QTest::newRow("held password escaped in JSON")
            << QByteArray("{\"echo\": \"pa\\/ss\\\"word\"}") << QStringList { "pa/ss\"word" } << R"({"echo": "***"})";
        // Masking a value as short as "12" would also blot out harmless ids and counts.
        QTest::newRow("short held values are left") << QByteArray("id 12 ok") << QStringList { "12" } << "id 12 ok";
        QTest::newRow("form text") << QByteArray("token=abc123&pin=4321&spin=2&name=x") << none
                                   << "token=***&pin=***&spin=2&name=x";
        // The value has no closing quote and the body doesn't parse as JSON, yet the value is
        // masked and the quote is added.
        QTest::newRow("cut JSON") << QByteArray("{\"ok\": false, \"pairing_token\": \"abcdef") << none
                                  << "{\"ok\": false, \"pairing_token\": \"***\"";
        // The password isn't held; it is found by its label, and masking stops before the tag.
        QTest::newRow("html with held value")
            << QByteArray("<p>Bearer tok-LIVE-42 rejected, password: hunter22</p>") << QStringList { "tok-LIVE-42" }
            << "<p>Bearer *** rejected, password: ***</p>";
    }
    void masked()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, held);
        QFETCH(QString, expected);
        QCOMPARE(SecretMask::masked(body, held), expected);
    }

    // Every endpoint's logged body: the session token the till holds and
    // secret keys are masked whatever the cloud echoes, JSON or not, and
    // the 300-character cut never shows half a secret.
    void everyLoggedBodyIsMasked()
    {
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.signIn("tok-LIVE-42");
        const QByteArray echo = R"({"message": "bad Bearer tok-LIVE-42", "data": {"api_token": "srv-SECRET"}})";
        LogCapture log;

        fixture.cloud().setAnswer("GET", "/outlet/settings", Answer::json(500, echo));
        QVERIFY(!QCoro::waitFor(fixture.api().syncOutletSettings()));
        fixture.cloud().setAnswer("GET", "/employees", Answer::json(503, echo));
        QVERIFY(!QCoro::waitFor(fixture.api().syncEmployees()));
        // "<html>", 280 spaces and "token=" take 292 characters, so a cut at 300 made before
        // masking would end in "tok-LIVE".
        fixture.cloud().setAnswer(
            "POST", "*", Answer::json(502, "<html>" + QByteArray(280, ' ') + "token=tok-LIVE-42</html>"));
        (void)QCoro::waitFor(fixture.api().claimTable("o1", "t1", "Sari"));

        QVERIFY2(log.contains("syncOutletSettings error: Exception: HTTP 500 — {\"message\":\"bad Bearer ***\""),
            qPrintable(log.lines().join('\n')));
        QVERIFY(
            log.contains(R"(syncEmployees error: HTTP 503 — {"message":"bad Bearer ***","data":{"api_token":"***"}})"));
        QVERIFY(log.contains("claimTable error: undecodable answer <html>"));
        const QString all = log.lines().join('\n');
        // The shorter pieces also catch a token that was cut instead of masked.
        QVERIFY2(!all.contains("SECRET") && !all.contains("tok-LIVE") && !all.contains("tok-LI"), qPrintable(all));

        // The diagnosis hands the body back to its caller, so it must be masked there too and not
        // only in the log.
        const OrderedJson diagnosis = QCoro::waitFor(fixture.client().diagnoseOutletEndpoint());
        QVERIFY(!QString::fromStdString(diagnosis["body"].get<std::string>()).contains("SECRET"));
    }

    // A secret stays masked after the request that carried it: the sign-in
    // password, a session token already cleared and a PIN sent inside a
    // nested object, when a later answer echoes them in free text.
    void secretsOfEarlierRequestsStayMasked()
    {
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.cloud().setAnswer("POST", "/auth/login", Answer::json(200, R"({"token":"tok-OLD-4711"})"));
        QVERIFY(QCoro::waitFor(fixture.api().login("sari@example.com", "pw-Sari-2026")));
        OrderedJson approval = OrderedJson::object();
        // The PIN is a number inside a nested object, so it must be picked up at that depth and
        // matched later as the text 482913.
        approval["approval"] = { { "pin", 482913 }, { "note", "void" } };
        (void)QCoro::waitFor(fixture.api().post("/voids/approve", approval));
        QCoro::waitFor(fixture.api().logout());

        LogCapture log;
        // Free text with no key=value form, so the values have to be remembered from the earlier
        // requests.
        const QByteArray echo = "refused tok-OLD-4711 for pw-Sari-2026 (PIN 482913)";
        fixture.cloud().setAnswer("POST", "/pairing/redeem", Answer::json(401, echo));
        QVERIFY(!QCoro::waitFor(fixture.api().redeemPairing("pair-NEW-0815")));
        // The pairing token was sent in the request just before, and is now echoed by a different
        // endpoint.
        fixture.cloud().setAnswer("GET", "/employees", Answer::json(503, echo + " pair-NEW-0815"));
        QVERIFY(!QCoro::waitFor(fixture.api().syncEmployees()));

        QVERIFY2(
            log.contains("redeemPairing gagal: refused *** for *** (PIN ***)"), qPrintable(log.lines().join('\n')));
        QVERIFY(log.contains("refused *** for *** (PIN ***) ***"));
        const QString all = log.lines().join('\n');
        for (const char *secret : { "tok-OLD", "pw-Sari", "482913", "pair-NEW" })
            QVERIFY2(!all.contains(QLatin1String(secret)), qPrintable(all));
    }
};

QIV_TEST_CLASS(TestSecretMask)
#include "tst_secret_mask.moc"
