#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Where secrets (the cloud token) are kept. Never the plain preferences
// file: that one is copied around with support bundles.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The stored text, or nullopt when nothing is stored under `key`.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};
