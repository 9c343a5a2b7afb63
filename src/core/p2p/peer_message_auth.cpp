/*
 * Authenticates messages by carrying an HMAC over their exact bytes in a last JSON member. Signing
 * computes the MAC over a head with version and time plus the whole message, then splices the
 * member in before the closing brace. Verifying searches for that member from the end, rebuilds
 * the same head and body from the received bytes, and compares MAC first, time second. The link
 * proof runs through the same MAC routine under a different head, so a proof cannot pass as a
 * message signature or the reverse. The calls share one cached HMAC context that any of them may
 * re-key, so one object must not be used by two threads at once.
 */
#include "p2p/peer_message_auth.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <initializer_list>
#include <optional>

namespace {

// Includes the version, so the search finds only v1 members. Where the bare `,"auth":"` is needed,
// the three characters of kVersionPrefix are taken off again.
constexpr QByteArrayView kMemberHead = R"(,"auth":"v1.)";
constexpr QByteArrayView kVersionPrefix = "v1.";
constexpr QByteArrayView kLinkProofHead = "v3.link.";
// 18 random bytes: 24 characters of base64url.
constexpr qsizetype kNonceBytes = 18;
// A MAC of 32 bytes in base64url without padding.
constexpr qsizetype kMacTextLength = 43;
constexpr qsizetype kMacBytes = 32;
// Thirteen digits last until the year 2286; a few more cost nothing and
// refuse nothing a real clock writes.
constexpr qsizetype kMaxMsDigits = 16;

// Accepts decimal digits only: a sign, a space or an empty text gives nullopt. At most sixteen
// digits keep the value below 10^16, far under the qint64 limit of about 9.2 * 10^18, so the sum
// cannot overflow.
std::optional<qint64> parseMs(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > kMaxMsDigits)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isMacAlphabet(QByteArrayView text)
{
    for (const char c : text) {
        const bool ok
            = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// "v1.<ms>.<mac>" split into its time and MAC; nullopt when malformed.
struct Stamp
{
    QByteArrayView msDigits;
    QByteArrayView mac;
    qint64 ms = 0;
};

// The views in the result point into `value`, whose bytes must outlive the Stamp. The split is at
// the first dot, so a second dot lands in the MAC part and fails the alphabet check.
std::optional<Stamp> readStamp(QByteArrayView value)
{
    if (!value.startsWith(kVersionPrefix))
        return std::nullopt;
    const QByteArrayView rest = value.sliced(kVersionPrefix.size());
    const qsizetype dot = rest.indexOf('.');
    if (dot < 0)
        return std::nullopt;
    Stamp stamp { rest.first(dot), rest.sliced(dot + 1) };
    const std::optional<qint64> ms = parseMs(stamp.msDigits);
    if (!ms || stamp.mac.size() != kMacTextLength || !isMacAlphabet(stamp.mac))
        return std::nullopt;
    stamp.ms = *ms;
    return stamp;
}

bool withinSkew(qint64 stampMs, qint64 nowMs, std::chrono::milliseconds maxSkew)
{
    // Subtracting the smaller from the larger treats fast and slow clocks alike. The limit itself
    // still passes: with 300000 allowed, a stamp 300000 ms away is accepted and one 300001 ms away
    // is not.
    const qint64 difference = stampMs > nowMs ? stampMs - nowMs : nowMs - stampMs;
    return difference <= maxSkew.count();
}

// Where the member starts in `text`, or -1 when the text does not end with one.
qsizetype memberStart(QByteArrayView text)
{
    if (!text.endsWith("\"}"))
        return -1;
    // A nested object may hold the same characters earlier in the text; the member added by sign()
    // comes after them, so the last match is the one to take.
    return text.lastIndexOf(kMemberHead);
}

// The time taken says nothing about how much of a forged MAC was right.
bool sameInConstantTime(QByteArrayView a, QByteArrayView b)
{
    // The sizes must be compared first, because CRYPTO_memcmp reads the same number of bytes from
    // both sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// `stamp` must hold a value. The MAC is judged before the time, so Stale is reported only when the
// signature matched, which points at a clock and not at the key.
PeerMessageAuth::Verdict checkStamp(
    const std::optional<Stamp> &stamp, const QByteArray &expectedMac, qint64 nowMs, std::chrono::milliseconds maxSkew)
{
    if (!sameInConstantTime(expectedMac, stamp->mac))
        return PeerMessageAuth::Verdict::BadSignature;
    if (!withinSkew(stamp->ms, nowMs, maxSkew))
        return PeerMessageAuth::Verdict::Stale;
    return PeerMessageAuth::Verdict::Valid;
}

} // namespace

// An HMAC context keyed once per key: re-keying (hashing the pads) and
// looking up the digest cost more than the short message itself.
class PeerMessageAuth::Keyed
{
public:
    ~Keyed() { reset(); }

    bool mac(const QByteArray &key, std::initializer_list<QByteArrayView> parts, unsigned char *out)
    {
        // The test for a null context is needed beside the key comparison: after reset() the
        // remembered key is empty and would equal an empty `key`. With an unchanged key, the init
        // call without key or parameters restarts the context under the key it already holds.
        if (!m_ctx || key != m_key) {
            reset();
            if (!keyWith(key))
                return false;
        } else if (EVP_MAC_init(m_ctx, nullptr, 0, nullptr) != 1) {
            return false;
        }
        for (const QByteArrayView part : parts) {
            if (EVP_MAC_update(m_ctx, reinterpret_cast<const unsigned char *>(part.data()), size_t(part.size())) != 1)
                return false;
        }
        size_t written = 0;
        return EVP_MAC_final(m_ctx, out, &written, kMacBytes) == 1 && written == size_t(kMacBytes);
    }

private:
    bool keyWith(const QByteArray &key)
    {
        m_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        m_ctx = m_mac ? EVP_MAC_CTX_new(m_mac) : nullptr;
        if (!m_ctx)
            return false;
        // OpenSSL wants a non-const buffer here; the size 0 passed below makes it measure the
        // string itself.
        char digest[] = "SHA256";
        const OSSL_PARAM params[]
            = { OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end() };
        if (EVP_MAC_init(m_ctx, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()), params)
            != 1) {
            reset();
            return false;
        }
        // Remembered only once the context has accepted the key, so a failed attempt is not taken
        // for a keyed context later.
        m_key = key;
        return true;
    }

    void reset()
    {
        // Both OpenSSL calls ignore null, so this also works before the first key and after a
        // keyWith() that stopped halfway.
        EVP_MAC_CTX_free(m_ctx);
        EVP_MAC_free(m_mac);
        m_ctx = nullptr;
        m_mac = nullptr;
        m_key.clear();
    }

    EVP_MAC *m_mac = nullptr;
    EVP_MAC_CTX *m_ctx = nullptr;
    QByteArray m_key;
};

PeerMessageAuth::PeerMessageAuth() : m_keyed(std::make_unique<Keyed>())
{ }

PeerMessageAuth::~PeerMessageAuth() = default;

QByteArray PeerMessageAuth::macText(
    const QByteArray &key, QByteArrayView head, QByteArrayView body, QByteArrayView tail)
{
    QByteArray mac(kMacBytes, Qt::Uninitialized);
    if (!m_keyed->mac(key, { head, body, tail }, reinterpret_cast<unsigned char *>(mac.data()))) {
        // Without a working libcrypto the slower Qt code gives the same MAC.
        QMessageAuthenticationCode fallback(QCryptographicHash::Sha256, key);
        // The fallback hashes the parts from the beginning, so it does not matter how far the
        // failed context had got.
        for (const QByteArrayView part : { head, body, tail })
            fallback.addData(part.data(), part.size());
        mac = fallback.result();
    }
    return mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray PeerMessageAuth::sign(const QByteArray &message, const QByteArray &key, qint64 nowMs)
{
    const QByteArray head = kVersionPrefix.toByteArray() + QByteArray::number(nowMs) + '.';
    const QByteArray mac = macText(key, head, message);
    QByteArray text;
    // The 20 covers the time digits and the dot after them (13 + 1 for a present-day clock), which
    // lets the appends below fit without another allocation.
    text.reserve(message.size() + kMemberHead.size() + 20 + kMacTextLength + 2);
    text.append(QByteArrayView(message).chopped(1)); // the closing brace, put back after the member
    // The member starts with a comma, so `message` needs at least one member of its own:
    // `{"id":"a"}` becomes `{"id":"a","auth":"v1.<ms>.<mac>"}`.
    text.append(kMemberHead.chopped(kVersionPrefix.size()));
    text.append(head);
    text.append(mac);
    text.append("\"}");
    return text;
}

PeerMessageAuth::Verdict PeerMessageAuth::verify(
    const QByteArray &text, const QByteArray &key, qint64 nowMs, std::chrono::milliseconds maxSkew)
{
    if (key.isEmpty())
        return Verdict::NoKey;
    const qsizetype start = memberStart(text);
    if (start < 1)
        return Verdict::Unsigned;
    // Between `,"auth":"` and the closing `"}`.
    const QByteArrayView value
        = QByteArrayView(text).sliced(start + kMemberHead.size() - kVersionPrefix.size()).chopped(2);
    const std::optional<Stamp> stamp = readStamp(value);
    if (!stamp)
        return Verdict::Unsigned;
    // The signed text is the message up to the member, closed again.
    const QByteArray head = kVersionPrefix.toByteArray() + stamp->msDigits.toByteArray() + '.';
    // The head repeats the digits as received rather than a number printed anew, so leading zeros
    // would be hashed as they came. Passing the brace as the tail avoids copying the cut message.
    return checkStamp(stamp, macText(key, head, QByteArrayView(text).first(start), "}"), nowMs, maxSkew);
}

QByteArray PeerMessageAuth::withoutSignature(const QByteArray &text)
{
    const qsizetype start = memberStart(text);
    // Only the start of the member and the closing characters were looked for; the stamp between
    // them is not parsed here.
    if (start < 1)
        return text;
    return text.first(start) + '}';
}

QByteArray PeerMessageAuth::newNonce()
{
    QByteArray bytes(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray PeerMessageAuth::linkProof(
    const QByteArray &key, const QByteArray &nonce, const QString &deviceId, const QString &masterDeviceId)
{
    // The till's id goes with its length, so no pair of ids reads as another
    // pair ("a.b" then "c" against "a" then "b.c").
    const QByteArray till = deviceId.toUtf8();
    // The length counts UTF-8 bytes, not characters. Nonce "N", till "kasir-1" and master "m" are
    // hashed as "v3.link.N.7.kasir-1.m".
    return macText(
        key, kLinkProofHead, nonce, '.' + QByteArray::number(till.size()) + '.' + till + '.' + masterDeviceId.toUtf8());
}

PeerMessageAuth::Verdict PeerMessageAuth::verifyLinkProof(const QByteArray &proof, const QByteArray &key,
    const QByteArray &nonce, const QString &deviceId, const QString &masterDeviceId)
{
    if (key.isEmpty())
        return Verdict::NoKey;
    // A proof of the wrong shape is turned away before any MAC is computed. An empty nonce is
    // refused too, since a proof over it would be tied to no challenge.
    if (proof.size() != kMacTextLength || !isMacAlphabet(proof) || nonce.isEmpty())
        return Verdict::Unsigned;
    if (!sameInConstantTime(linkProof(key, nonce, deviceId, masterDeviceId), proof))
        return Verdict::BadSignature;
    return Verdict::Valid;
}

QString PeerMessageAuth::describe(Verdict verdict)
{
    // Without a default label a compiler can warn when a new Verdict has no text; the empty string
    // at the end covers values outside the enum.
    switch (verdict) {
    case Verdict::Valid:
        return QStringLiteral("sah");
    case Verdict::NoKey:
        return QStringLiteral("kunci peer belum ada");
    case Verdict::Unsigned:
        return QStringLiteral("tanpa tanda tangan");
    case Verdict::BadSignature:
        return QStringLiteral("tanda tangan tidak cocok (kunci lain atau isi berubah)");
    case Verdict::Stale:
        return QStringLiteral("waktu pengirim selisih lebih dari batas (cek jam device)");
    }
    return {};
}
