/*
 * Keeps a list of secrets without duplicates in order of arrival, dropping the oldest when it is
 * full.
 */
#include "cloud/known_secrets.h"

#include "cloud/secret_mask.h"

void KnownSecrets::add(const QString &secret)
{
    // A secret seen again keeps its old place, so repeating it does not delay its removal.
    if (secret.isEmpty() || m_secrets.contains(secret))
        return;
    if (m_secrets.size() >= kMaxKept)
        m_secrets.removeFirst();
    m_secrets.append(secret);
}

void KnownSecrets::addSentIn(const OrderedJson &body)
{
    for (const QString &secret : SecretMask::secretValues(body))
        add(secret);
}
