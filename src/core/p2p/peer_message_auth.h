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
// The WebSocket link is signed the same way over "v1.<ms>.ws" in a header.
//
// An object rather than plain functions: it keeps the HMAC keyed with the
// last key it was given, which saves most of the cost of each message.
class PeerMessageAuth
{
public:
    // Where the till keeps the outlet's key: 32 random bytes.
    static constexpr const char *kSecretName = "p2p_peer_key";
    static constexpr const char *kLinkHeader = "X-Peer-Auth";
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
    QByteArray linkHeaderValue(const QByteArray &key, qint64 nowMs);
    Verdict verifyLinkHeader(const QByteArray &value, const QByteArray &key, qint64 nowMs,
        std::chrono::milliseconds maxSkew = kDefaultMaxSkew);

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
