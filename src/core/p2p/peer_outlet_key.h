#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class SecretStore;

// The outlet's peer key: 32 random bytes that every till of the outlet signs
// its LAN messages with. It lives in the secret store (never in the
// preferences or the database) and in memory while the till runs, where
// the LAN services read it for every message. A till that has none makes
// its own; pairing replaces it with the master's; an outlet switch forgets it.
class PeerOutletKey
{
public:
    static constexpr qsizetype kKeyBytes = 32;

    explicit PeerOutletKey(SecretStore &secrets);

    // Empty until loaded or made.
    QByteArray bytes() const { return m_key; }
    // Reads the stored key, or makes and stores a new one when there is none
    // (or the stored text is not a key). False when it cannot be stored: the
    // key then lives only until the till stops.
    QCoro::Task<bool> ensure();
    QCoro::Task<bool> replace(QByteArray key);
    QCoro::Task<bool> forget();

    // base64url without padding, as the pairing code carries it.
    static QString encode(const QByteArray &key);
    // nullopt unless the text is base64url of exactly kKeyBytes bytes.
    static std::optional<QByteArray> decode(const QString &text);

private:
    SecretStore &m_secrets;
    QByteArray m_key;
};
