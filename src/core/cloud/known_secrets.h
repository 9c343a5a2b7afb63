#pragma once

#include "utils/json_util.h"

#include <QString>
#include <QStringList>

// Every secret this till has held or sent since it started: session tokens
// (also one already replaced or cleared), the passwords, pairing tokens and
// PINs it sent or checked. A cloud answer may echo any of them long after
// the request that carried it, so every logged body is masked against all
// of them, not only against those of its own request. One object per till,
// owned by the composition root; nothing of it is written anywhere.
class KnownSecrets
{
public:
    // Far more than a till meets in a day; the oldest go first past it.
    static constexpr int kMaxKept = 256;

    void add(const QString &secret);
    // The text and number values under secret keys (SecretMask::isSecretKey)
    // anywhere in a request body.
    void addSentIn(const OrderedJson &body);
    const QStringList &all() const { return m_secrets; }

private:
    QStringList m_secrets;
};
