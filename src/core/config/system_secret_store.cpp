/*
 * Keeps secrets in the system keychain, with a file in m_fallbackDir as the second place. The
 * public read, write and remove first await their keychain step, which runs a job through runJob,
 * then turn to the file helpers depending on the Answer. The first keychain failure other than
 * "not found" sets m_keychainMissing; it is not cleared again, so later calls on this object go
 * straight to the file.
 */
#include "config/system_secret_store.h"

#include "utils/log.h"
#include "utils/owner_only_file.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <qt6keychain/keychain.h>

#include <chrono>

namespace {

// A keychain that does not answer in this time is treated as absent.
constexpr std::chrono::milliseconds kKeychainBound { 5000 };

struct JobOutcome
{
    // Starts as a failure, so a job that never reports back cannot pass for a success.
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString textData;
};

// Jobs delete themselves once finished; the outcome is copied out first.
// start() only queues the work, so connecting afterwards misses nothing.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job)
{
    // The job may be gone by the time the coroutine resumes; the guard turns null then, where the
    // raw pointer would dangle.
    QPointer<QKeychain::Job> guard(job);
    job->start();
    // Empty when the time limit passes before finished is emitted.
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, kKeychainBound);
    JobOutcome outcome;
    if (!done || !guard) {
        outcome.errorText = QStringLiteral("keychain did not answer");
        co_return outcome;
    }
    outcome.error = guard->error();
    outcome.errorText = guard->errorString();
    // Write and delete jobs carry no text back, so textData stays empty for them.
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(guard.data()))
        outcome.textData = read->textData();
    co_return outcome;
}

} // namespace

SystemSecretStore::SystemSecretStore(QString serviceName, QString fallbackDir)
    : m_service(std::move(serviceName)), m_fallbackDir(std::move(fallbackDir))
{ }

// Drops whatever could leave the folder or break a file name: "cloud/token.1" ends in
// ".secret_cloudtoken1". Keys must therefore differ in their letters, digits, "_" or "-", or they
// share a file.
QString SystemSecretStore::fallbackPath(const QString &key) const
{
    QString safeKey = key;
    safeKey.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    return m_fallbackDir + QStringLiteral("/.secret_") + safeKey;
}

void SystemSecretStore::noteKeychainMissing(const QString &reason)
{
    // Warns once per object, not on each request.
    if (m_keychainMissing)
        return;
    m_keychainMissing = true;
    QIV_WARN("API") << "No system keychain answered (" + reason
            + "); the cloud token is kept in a file only this user can read";
}

// Writes *value on Done alone. The pointer is used after a suspension, so its target must live
// until this task finishes; read() keeps it in its own coroutine frame.
QCoro::Task<SystemSecretStore::Answer> SystemSecretStore::keychainRead(QString key, QString *value)
{
    if (m_keychainMissing)
        co_return Answer::Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error == QKeychain::NoError) {
        *value = outcome.textData;
        co_return Answer::Done;
    }
    // An answer like any other: the keychain works and stays in use.
    if (outcome.error == QKeychain::EntryNotFound)
        co_return Answer::NotFound;
    noteKeychainMissing(outcome.errorText);
    co_return Answer::Unavailable;
}

QCoro::Task<SystemSecretStore::Answer> SystemSecretStore::keychainWrite(QString key, QString value)
{
    if (m_keychainMissing)
        co_return Answer::Unavailable;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error == QKeychain::NoError)
        co_return Answer::Done;
    // Any write error counts, a refusal by the user included, and moves the rest of the run to the
    // file.
    noteKeychainMissing(outcome.errorText);
    co_return Answer::Unavailable;
}

QCoro::Task<SystemSecretStore::Answer> SystemSecretStore::keychainRemove(QString key)
{
    if (m_keychainMissing)
        co_return Answer::Unavailable;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error == QKeychain::NoError)
        co_return Answer::Done;
    if (outcome.error == QKeychain::EntryNotFound)
        co_return Answer::NotFound;
    noteKeychainMissing(outcome.errorText);
    co_return Answer::Unavailable;
}

QCoro::Task<std::optional<QString>> SystemSecretStore::read(QString key)
{
    QString value;
    const Answer answer = co_await keychainRead(key, &value);
    if (answer == Answer::Done)
        co_return value;
    // Also after "not found": a token written while the keychain was away
    // lives in the file.
    co_return fileRead(key);
}

QCoro::Task<bool> SystemSecretStore::write(QString key, QString value)
{
    const Answer answer = co_await keychainWrite(key, value);
    if (answer == Answer::Done) {
        // Comes after the keychain has the new value. A file left from an earlier run without a
        // keychain would otherwise hand out the old secret the next time none answers.
        fileRemove(key);
        co_return true;
    }
    co_return fileWrite(key, value);
}

QCoro::Task<bool> SystemSecretStore::remove(QString key)
{
    const Answer answer = co_await keychainRemove(key);
    // Runs whatever the keychain said, since the secret may lie in either place.
    const bool fileGone = fileRemove(key);
    co_return answer != Answer::Unavailable || fileGone;
}

std::optional<QString> SystemSecretStore::fileRead(const QString &key) const
{
    QFile file(fallbackPath(key));
    // A file that cannot be opened reads the same as no stored secret.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool SystemSecretStore::fileWrite(const QString &key, const QString &value) const
{
    QDir().mkpath(m_fallbackDir);
    // Restricted before the first byte is written, so the secret is never
    // readable by others, not even for a moment.
    return bool(OwnerOnlyFile::write(fallbackPath(key), value.toUtf8()));
}

bool SystemSecretStore::fileRemove(const QString &key) const
{
    QFile file(fallbackPath(key));
    // Nothing to delete counts as success, so removing twice is harmless.
    return !file.exists() || file.remove();
}
