#include "cloud/known_secrets.h"

#include "cloud/secret_mask.h"

namespace {

// Request bodies are built by the till and nest a few levels at most.
void collectSecretValues(const OrderedJson &value, KnownSecrets &into)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const OrderedJson &member = it.value();
            if (!SecretMask::isSecretKey(QString::fromStdString(it.key()))) {
                collectSecretValues(member, into);
            } else if (member.is_string()) {
                into.add(JsonUtil::fromStd(member.get<std::string>()));
            } else if (member.is_number_integer() || member.is_number_unsigned()) {
                into.add(QString::fromStdString(member.dump()));
            }
        }
    } else if (value.is_array()) {
        for (const OrderedJson &element : value)
            collectSecretValues(element, into);
    }
}

} // namespace

void KnownSecrets::add(const QString &secret)
{
    if (secret.isEmpty() || m_secrets.contains(secret))
        return;
    if (m_secrets.size() >= kMaxKept)
        m_secrets.removeFirst();
    m_secrets.append(secret);
}

void KnownSecrets::addSentIn(const OrderedJson &body)
{
    collectSecretValues(body, *this);
}
