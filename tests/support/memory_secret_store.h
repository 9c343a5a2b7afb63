#pragma once

#include "config/secret_store.h"

#include <QHash>

// Secrets in memory, for tests that must not touch a keychain or the disk.
class MemorySecretStore : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        m_values.remove(key);
        co_return true;
    }

    QHash<QString, QString> m_values;
};
