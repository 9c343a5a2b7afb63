#pragma once

#include "config/secret_store.h"

#include <QString>

// The desktop keychain, or, where none answers (a headless till without a
// D-Bus session), a file in the data folder that only this user can read.
class SystemSecretStore : public SecretStore
{
public:
    SystemSecretStore(QString serviceName, QString fallbackDir);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    QString fallbackPath(const QString &key) const;

private:
    enum class Answer { Done, NotFound, Unavailable };
    QCoro::Task<Answer> keychainRead(QString key, QString *value);
    QCoro::Task<Answer> keychainWrite(QString key, QString value);
    QCoro::Task<Answer> keychainRemove(QString key);
    void noteKeychainMissing(const QString &reason);

    std::optional<QString> fileRead(const QString &key) const;
    bool fileWrite(const QString &key, const QString &value) const;
    bool fileRemove(const QString &key) const;

    QString m_service;
    QString m_fallbackDir;
    // Once the keychain has failed to answer, asking again on every request
    // only adds D-Bus round trips; the file serves for the rest of the run.
    bool m_keychainMissing = false;
};
