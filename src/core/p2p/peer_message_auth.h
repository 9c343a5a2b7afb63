#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <memory>

// Signatures that keep the tills of one outlet among themselves on a shared
// network. Every datagram and wire event carries, as its last member,
// "auth":"v1.<ms>.<mac>", where <mac> is HMAC-SHA256 under the outlet's peer
// key over "v1.<ms>." followed by the exact compact text of the message
// without that member. A receiver cuts the member off the text it got (it
// never re-serialises, so key order and number forms cannot break a
// signature), checks the MAC in constant time and refuses a time stamp
// further from its own clock than the allowed skew, which bounds replays.
// A WebSocket link proves the key by answering the master's challenge: the
// master sends a fresh random nonce on the new link, and the till answers
// with its device id and HMAC-SHA256 over
// "v3.link.<nonce>.<length of the till's id>.<till's id>.<master's id>",
// naming the master it means to reach. The nonce lives only as long as that
// one connection, so an answer seen on the network opens nothing else; the
// master checks the answer against its own id, so a host that passes a
// master's challenge on to a till that meant another opens nothing either;
// and the device id it names is the one the link may speak for.
//
// An object rather than plain functions: it keeps the HMAC keyed with the
// last key it was given, which saves most of the cost of each message.
class PeerMessageAuth
{
public:
    // Where the till keeps the outlet's key: 32 random bytes.
    static constexpr const char *kSecretName = "p2p_peer_key";
    static constexpr std::chrono::milliseconds kDefaultMaxSkew { 300000 };

    // Why a text was refused, for the receiver's log line.
    enum class Verdict {
        Valid,
        NoKey,
        Unsigned,
        BadSignature,
        Stale,
    };

    PeerMessageAuth();
    ~PeerMessageAuth();
    PeerMessageAuth(const PeerMessageAuth &) = delete;
    PeerMessageAuth &operator=(const PeerMessageAuth &) = delete;

    // `message` is a compact JSON object ending in "}"; the member goes
    // before that brace.
    QByteArray sign(const QByteArray &message, const QByteArray &key, qint64 nowMs);
    // Valid only when `text` ends with a well-formed member whose MAC matches
    // and whose time lies within `maxSkew` of `nowMs`.
    Verdict verify(const QByteArray &text, const QByteArray &key, qint64 nowMs,
        std::chrono::milliseconds maxSkew = kDefaultMaxSkew);
    // A random text of base64url characters, for a challenge or a datagram.
    static QByteArray newNonce();
    QByteArray linkProof(
        const QByteArray &key, const QByteArray &nonce, const QString &deviceId, const QString &masterDeviceId);
    // Valid only for the proof of that nonce, till and master under `key`.
    Verdict verifyLinkProof(const QByteArray &proof, const QByteArray &key, const QByteArray &nonce,
        const QString &deviceId, const QString &masterDeviceId);

    // The text without its member, when `text` carries one (unchecked).
    static QByteArray withoutSignature(const QByteArray &text);
    // Indonesian reason for a log line.
    static QString describe(Verdict verdict);

private:
    // base64url of HMAC-SHA256(key, head + body + tail), without joining them.
    QByteArray macText(const QByteArray &key, QByteArrayView head, QByteArrayView body, QByteArrayView tail = {});

    class Keyed;
    std::unique_ptr<Keyed> m_keyed;
};
