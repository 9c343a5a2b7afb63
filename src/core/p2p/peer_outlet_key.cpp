/*
 * Holds a key in memory and mirrors it to the secret store. ensure() has to finish before the key
 * can be relied on, unless replace() supplies one. Changes reach memory before the store is
 * awaited, so readers see them at once and a failed write is reported only through the result.
 */
#include "p2p/peer_outlet_key.h"

#include "config/secret_store.h"
#include "p2p/peer_message_auth.h"
#include "utils/log.h"

#include <QRandomGenerator>

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray freshKey()
{
    QByteArray key(PeerOutletKey::kKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}

} // namespace

PeerOutletKey::PeerOutletKey(SecretStore &secrets) : m_secrets(secrets)
{ }

QCoro::Task<bool> PeerOutletKey::ensure()
{
    const std::optional<QString> stored = co_await m_secrets.read(QString::fromLatin1(PeerMessageAuth::kSecretName));
    if (stored) {
        if (const std::optional<QByteArray> key = decode(*stored)) {
            m_key = *key;
            co_return true;
        }
    }
    m_key = freshKey();
    const bool written = co_await m_secrets.write(QString::fromLatin1(PeerMessageAuth::kSecretName), encode(m_key));
    if (!written)
        QIV_WARN("LocalSyncService") << "Kunci sinkron lokal tidak bisa disimpan; berlaku sampai aplikasi ditutup.";
    co_return written;
}

QCoro::Task<bool> PeerOutletKey::replace(QByteArray key)
{
    m_key = key;
    co_return co_await m_secrets.write(QString::fromLatin1(PeerMessageAuth::kSecretName), encode(key));
}

QCoro::Task<bool> PeerOutletKey::forget()
{
    m_key.clear();
    co_return co_await m_secrets.remove(QString::fromLatin1(PeerMessageAuth::kSecretName));
}

QString PeerOutletKey::encode(const QByteArray &key)
{
    return QString::fromLatin1(key.toBase64(kBase64Url));
}

std::optional<QByteArray> PeerOutletKey::decode(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    // toLatin1() turns characters it cannot represent into '?', which this check then refuses.
    for (const char c : latin) {
        const bool ok
            = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        latin, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again refuses a second spelling of the same key: 43 characters carry 258 bits for
    // 256, so the last character has two spare bits that must be zero.
    if (!decoded || decoded.decoded.size() != kKeyBytes || encode(decoded.decoded) != text)
        return std::nullopt;
    return decoded.decoded;
}
