/*
 * Checks how a JSON message is signed with a shared key, and how signed texts and link proofs are
 * judged. The signature travels as the last JSON member, holding a version, a time and an HMAC,
 * and most data rows change one thing to pin the verdict that follows. A missing or malformed
 * signature is Unsigned, a well-formed one that does not match is BadSignature, and a matching one
 * outside the time window is Stale. The data functions build their inputs with one object and the
 * tests judge them with another, so no state carries over.
 */
#include "p2p/peer_message_auth.h"
#include "support/test_registry.h"

#include <QMessageAuthenticationCode>
#include <QTest>

using Verdict = PeerMessageAuth::Verdict;
// QTest::addColumn and QFETCH look types up in Qt's metatype system, which is how a Verdict can be
// a data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PeerMessageAuth::Verdict)

namespace {

// JSON written with single quotes, which become double quotes.
QByteArray authJson(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray kAuthKey = QByteArray(32, '\x5a');
const QByteArray kAuthOtherKey = QByteArray(32, '\x33');
// Several tests spell this value out inside "v1.1722841200000.", so a change here must be made in
// those strings too.
constexpr qint64 kAuthNow = 1722841200000;
// "aaa" occurs just once here; verify_data() relies on that to find the byte it changes.
const QByteArray kAuthMessage = authJson("{'type':'master_heartbeat','deviceId':'aaa','ip':'127.0.0.2'}");

} // namespace

class TestPeerMessageAuth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedTextKeepsMessageAndEndsWithMember()
    {
        PeerMessageAuth auth;
        const QByteArray signedText = auth.sign(kAuthMessage, kAuthKey, kAuthNow);
        // The member's opening is 26 characters, so signing lengthens the message by 70: one brace
        // off, then 26, the 43 of the mac, and 2 to close.
        const QByteArray member = authJson(",'auth':'v1.1722841200000.");
        QVERIFY(signedText.startsWith(kAuthMessage.chopped(1) + member));
        // 43 characters of base64url (an HMAC-SHA256 without padding), a quote and the brace.
        QCOMPARE(signedText.size(), kAuthMessage.size() - 1 + member.size() + 43 + 2);
        // The closing brace must come back as well, byte for byte, because the mac is computed
        // over the message as it was before signing.
        QCOMPARE(PeerMessageAuth::withoutSignature(signedText), kAuthMessage);
        QCOMPARE(auth.verify(signedText, kAuthKey, kAuthNow), Verdict::Valid);

        // A plain HMAC-SHA256, so a till built another way can speak it.
        const QByteArray standard
            = QMessageAuthenticationCode::hash("v1.1722841200000." + kAuthMessage, kAuthKey, QCryptographicHash::Sha256)
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // The mac's input is the version and time prefix followed by the unsigned message, so the
        // time is protected along with the body.
        QVERIFY(signedText.endsWith(standard + "\"}"));
        // The object keeps the last key keyed; another key in between must not stick.
        QCOMPARE(auth.verify(signedText, kAuthOtherKey, kAuthNow), Verdict::BadSignature);
        QCOMPARE(auth.verify(signedText, kAuthKey, kAuthNow), Verdict::Valid);
        QCOMPARE(auth.sign(kAuthMessage, kAuthKey, kAuthNow), signedText);
    }

    void verify_data()
    {
        PeerMessageAuth auth;
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<Verdict>("expected");

        const QByteArray good = auth.sign(kAuthMessage, kAuthKey, kAuthNow);
        QByteArray bodyByte = good;
        bodyByte[bodyByte.indexOf("aaa")] = 'b';
        QByteArray macByte = good;
        // The text ends with a quote and a brace, so size() - 3 is the mac's last character.
        // Choosing between 'A' and 'B' makes sure it really changes.
        macByte[macByte.size() - 3] = macByte[macByte.size() - 3] == 'A' ? 'B' : 'A';
        QByteArray timeByte = good;
        // One millisecond later is still well inside the window, so the verdict comes from the mac
        // and not from staleness.
        timeByte.replace("v1.1722841200000.", "v1.1722841200001.");
        // The bound is inclusive on both sides: exactly skew away is Valid, one more is Stale.
        const qint64 skew = PeerMessageAuth::kDefaultMaxSkew.count();

        QTest::newRow("signed") << good << kAuthKey << kAuthNow << Verdict::Valid;
        QTest::newRow("at the skew bound, late") << good << kAuthKey << kAuthNow + skew << Verdict::Valid;
        QTest::newRow("at the skew bound, early") << good << kAuthKey << kAuthNow - skew << Verdict::Valid;
        QTest::newRow("stale") << good << kAuthKey << kAuthNow + skew + 1 << Verdict::Stale;
        QTest::newRow("from the future") << good << kAuthKey << kAuthNow - skew - 1 << Verdict::Stale;
        QTest::newRow("unsigned") << kAuthMessage << kAuthKey << kAuthNow << Verdict::Unsigned;
        QTest::newRow("other key") << good << kAuthOtherKey << kAuthNow << Verdict::BadSignature;
        QTest::newRow("one byte of the body") << bodyByte << kAuthKey << kAuthNow << Verdict::BadSignature;
        QTest::newRow("one byte of the mac") << macByte << kAuthKey << kAuthNow << Verdict::BadSignature;
        QTest::newRow("the time moved") << timeByte << kAuthKey << kAuthNow << Verdict::BadSignature;
        QTest::newRow("text after the member") << good + ' ' << kAuthKey << kAuthNow << Verdict::Unsigned;
        QTest::newRow("member not last") << QByteArray(good.chopped(1) + authJson(",'x':1}")) << kAuthKey << kAuthNow
                                         << Verdict::Unsigned;
        // Three characters cannot be a mac of 43, so the member counts as malformed and not as a
        // wrong signature.
        QTest::newRow("short mac") << QByteArray(authJson("{'a':1,'auth':'v1.1722841200000.abc'}")) << kAuthKey
                                   << kAuthNow << Verdict::Unsigned;
        // The time must be bare digits; a plus sign that a number parser might accept makes the
        // text Unsigned.
        QTest::newRow("signed time with a sign") << QByteArray(good).replace("v1.1722841200000.", "v1.+1722841200000.")
                                                 << kAuthKey << kAuthNow << Verdict::Unsigned;
        QTest::newRow("no key on this till") << good << QByteArray() << kAuthNow << Verdict::NoKey;
        QTest::newRow("empty text") << QByteArray() << kAuthKey << kAuthNow << Verdict::Unsigned;
    }

    void verify()
    {
        PeerMessageAuth auth;
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(qint64, now);
        QFETCH(Verdict, expected);
        QCOMPARE(auth.verify(text, key, now), expected);
    }

    // The answer to a link's challenge holds only for that nonce, that
    // device id and the master it names, under the outlet key.
    void linkProof_data()
    {
        PeerMessageAuth auth;
        QTest::addColumn<QByteArray>("proof");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("masterId");
        QTest::addColumn<Verdict>("expected");
        // One nonce serves the rows, so a mismatch can only come from the value that row changes.
        const QByteArray nonce = PeerMessageAuth::newNonce();
        const QByteArray good = auth.linkProof(kAuthKey, nonce, QStringLiteral("ccc"), QStringLiteral("aaa"));
        QTest::newRow("valid") << good << kAuthKey << nonce << "ccc"
                               << "aaa" << Verdict::Valid;
        QTest::newRow("other key") << good << kAuthOtherKey << nonce << "ccc"
                                   << "aaa" << Verdict::BadSignature;
        QTest::newRow("other nonce") << good << kAuthKey << PeerMessageAuth::newNonce() << "ccc"
                                     << "aaa" << Verdict::BadSignature;
        QTest::newRow("other device") << good << kAuthKey << nonce << "ddd"
                                      << "aaa" << Verdict::BadSignature;
        QTest::newRow("meant for another master") << good << kAuthKey << nonce << "ccc"
                                                  << "bbb" << Verdict::BadSignature;
        // The boundary between the two ids cannot move.
        const QByteArray dotted = auth.linkProof(kAuthKey, nonce, QStringLiteral("c.a"), QStringLiteral("aa"));
        // Joined by a dot, both pairs of ids read "c.a.aa". A mac over such a plain join would
        // accept this row.
        QTest::newRow("ids split elsewhere") << dotted << kAuthKey << nonce << "c"
                                             << "a.aa" << Verdict::BadSignature;
        // An absent proof is told apart from a wrong one: Unsigned here, BadSignature above.
        QTest::newRow("missing") << QByteArray() << kAuthKey << nonce << "ccc"
                                 << "aaa" << Verdict::Unsigned;
        QTest::newRow("no key") << good << QByteArray() << nonce << "ccc"
                                << "aaa" << Verdict::NoKey;
    }

    void linkProof()
    {
        PeerMessageAuth auth;
        QFETCH(QByteArray, proof);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, nonce);
        QFETCH(QString, deviceId);
        QFETCH(QString, masterId);
        QFETCH(Verdict, expected);
        QCOMPARE(auth.verifyLinkProof(proof, key, nonce, deviceId, masterId), expected);
        // Nonces do not repeat.
        QVERIFY(PeerMessageAuth::newNonce() != PeerMessageAuth::newNonce());
    }
};

// The moc output included next needs the complete class, so that include stays below it.
QIV_TEST_CLASS(TestPeerMessageAuth)
#include "tst_peer_message_auth.moc"
