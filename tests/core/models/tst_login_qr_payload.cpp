/*
 * Checks the login QR text in both directions. Reading must give the token for a JSON object whose
 * qvLogin is the boolean true and whose token is a string, and an empty optional for the other
 * texts listed. Writing is compared character by character and then read back, so the two
 * directions cannot drift apart.
 */
#include "models/login_qr_payload.h"
#include "support/test_registry.h"

#include <QTest>

class TestLoginQrPayload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isLogin");
        QTest::addColumn<QString>("token");

        QTest::newRow("valid") << R"({"qvLogin":true,"token":"abc123"})" << true << "abc123";
        QTest::newRow("extra members ignored") << R"({"token":"t-9","qvLogin":true,"outlet":7})" << true << "t-9";
        QTest::newRow("blanks around are JSON") << " { \"qvLogin\" : true , \"token\" : \"x\" } " << true << "x";
        // An empty token is still a token: the cloud, not the scanner, refuses it.
        QTest::newRow("token empty") << R"({"qvLogin":true,"token":""})" << true << "";
        QTest::newRow("token kept untrimmed") << R"({"qvLogin":true,"token":" a b "})" << true << " a b ";
        QTest::newRow("plain text") << "8991234567890" << false << "";
        QTest::newRow("empty text") << "" << false << "";
        QTest::newRow("broken JSON") << R"({"qvLogin":true,"token":"abc")" << false << "";
        QTest::newRow("JSON list") << R"([{"qvLogin":true,"token":"abc"}])" << false << "";
        QTest::newRow("JSON string") << R"("abc")" << false << "";
        QTest::newRow("qvLogin false") << R"({"qvLogin":false,"token":"abc"})" << false << "";
        QTest::newRow("qvLogin missing") << R"({"token":"abc"})" << false << "";
        // The flag is not converted: neither the text "true" nor the number 1 stands in for the
        // boolean.
        QTest::newRow("qvLogin as text") << R"({"qvLogin":"true","token":"abc"})" << false << "";
        QTest::newRow("qvLogin as 1") << R"({"qvLogin":1,"token":"abc"})" << false << "";
        QTest::newRow("token missing") << R"({"qvLogin":true})" << false << "";
        QTest::newRow("token a number") << R"({"qvLogin":true,"token":123})" << false << "";
        QTest::newRow("token null") << R"({"qvLogin":true,"token":null})" << false << "";
        // A well-formed object of another kind of code, which must not be mistaken for a login.
        QTest::newRow("peer pairing code") << R"({"p2pMaster":true,"deviceId":"d","ip":"10.0.0.2"})" << false << "";
    }

    void reading()
    {
        QFETCH(QString, text);
        QFETCH(bool, isLogin);
        QFETCH(QString, token);
        const std::optional<QString> read = LoginQrPayload::tokenOf(text);
        QCOMPARE(read.has_value(), isLogin);
        if (isLogin)
            QCOMPARE(*read, token);
    }

    void writing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("payload");

        // The order of the keys and the lack of blanks are part of the expected text.
        QTest::newRow("plain") << "abc123"
                               << R"({"qvLogin":true,"token":"abc123"})";
        QTest::newRow("blanks only inside the token") << "a b"
                                                      << R"({"qvLogin":true,"token":"a b"})";
        // moc reads raw strings poorly when they hold escapes, so this one is spelled out.
        QTest::newRow("quote and backslash escaped") << "a\"b\\c"
                                                     << "{\"qvLogin\":true,\"token\":\"a\\\"b\\\\c\"}";
        QTest::newRow("non-ASCII kept") << QString::fromUtf8("tök")
                                        << QString::fromUtf8(R"({"qvLogin":true,"token":"tök"})");
    }

    void writing()
    {
        QFETCH(QString, token);
        QFETCH(QString, payload);
        QCOMPARE(LoginQrPayload::encode(token), payload);
        // Reading back must undo the escaping: the five characters a"b\c are written as seven,
        // with a backslash before the quote and one before the backslash, and must return as the
        // same five.
        QCOMPARE(LoginQrPayload::tokenOf(payload), std::optional<QString>(token));
    }
};

QIV_TEST_CLASS(TestLoginQrPayload)
#include "tst_login_qr_payload.moc"
