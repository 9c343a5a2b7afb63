#include "p2p/peer_message_auth.h"

#include <QMessageAuthenticationCode>

#include <cstdlib>
#include <optional>

namespace {

constexpr QByteArrayView kMemberHead = R"(,"auth":"v1.)";
constexpr QByteArrayView kVersionPrefix = "v1.";
// A MAC of 32 bytes in base64url without padding.
constexpr qsizetype kMacTextLength = 43;
// Thirteen digits last until the year 2286; a few more cost nothing and
// refuse nothing a real clock writes.
constexpr qsizetype kMaxMsDigits = 16;

QByteArray macText(const QByteArray &key, QByteArrayView signedPart)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(signedPart.data(), signedPart.size());
    return mac.result().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Compares every byte whatever the first difference, so the time taken says
// nothing about how much of a forged MAC was right.
bool sameInConstantTime(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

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
    const qint64 difference = stampMs > nowMs ? stampMs - nowMs : nowMs - stampMs;
    return difference <= maxSkew.count();
}

// Where the member starts in `text`, or -1 when the text does not end with one.
qsizetype memberStart(QByteArrayView text)
{
    if (!text.endsWith("\"}"))
        return -1;
    return text.lastIndexOf(kMemberHead);
}

} // namespace

QByteArray PeerMessageAuth::sign(const QByteArray &message, const QByteArray &key, qint64 nowMs)
{
    const QByteArray ms = QByteArray::number(nowMs);
    const QByteArray mac = macText(key, QByteArray(kVersionPrefix.data(), kVersionPrefix.size()) + ms + '.' + message);
    QByteArray text = message;
    text.chop(1); // the closing brace, put back after the member
    text += kMemberHead.toByteArray() + ms + '.' + mac + "\"}";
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
    const QByteArray message = text.first(start) + '}';
    const QByteArray expected
        = macText(key, kVersionPrefix.toByteArray() + stamp->msDigits.toByteArray() + '.' + message);
    if (!sameInConstantTime(expected, stamp->mac))
        return Verdict::BadSignature;
    if (!withinSkew(stamp->ms, nowMs, maxSkew))
        return Verdict::Stale;
    return Verdict::Valid;
}

QByteArray PeerMessageAuth::withoutSignature(const QByteArray &text)
{
    const qsizetype start = memberStart(text);
    if (start < 1)
        return text;
    return text.first(start) + '}';
}

QByteArray PeerMessageAuth::linkHeaderValue(const QByteArray &key, qint64 nowMs)
{
    const QByteArray head = kVersionPrefix.toByteArray() + QByteArray::number(nowMs);
    return head + '.' + macText(key, head + ".ws");
}

PeerMessageAuth::Verdict PeerMessageAuth::verifyLinkHeader(
    const QByteArray &value, const QByteArray &key, qint64 nowMs, std::chrono::milliseconds maxSkew)
{
    if (key.isEmpty())
        return Verdict::NoKey;
    const std::optional<Stamp> stamp = readStamp(value);
    if (!stamp)
        return Verdict::Unsigned;
    const QByteArray expected = macText(key, kVersionPrefix.toByteArray() + stamp->msDigits.toByteArray() + ".ws");
    if (!sameInConstantTime(expected, stamp->mac))
        return Verdict::BadSignature;
    if (!withinSkew(stamp->ms, nowMs, maxSkew))
        return Verdict::Stale;
    return Verdict::Valid;
}

QString PeerMessageAuth::describe(Verdict verdict)
{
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
