/*
 * Records errors locally first and then tries to send them to the cloud. log() defers to the event
 * loop, logAsync() stores the entry and starts an upload, and flushPendingLogs() later picks up
 * what is still pending. Both upload paths meet in uploadSingle(), which decides from the answer
 * whether the entry is done, is left for later or has used up a try. Failures in here go to the
 * debug log and not back into log(), which would otherwise feed on its own errors.
 */
#include "services/error_log_service.h"

#include "store/sync/error_log_store.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QTimer>
#include <QUuid>

ErrorLogService::ErrorLogService(ErrorLogStore &store, CloudClient &cloud) : m_store(store), m_api(cloud)
{ }

QString ErrorLogService::truncate(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // The dots count towards the limit: with a limit of 10, a text of 12 characters keeps 7 and
    // gains 3. The limit must therefore be at least 3.
    return text.left(limit - 3) + QStringLiteral("...");
}

void ErrorLogService::log(
    QString errorType, QString message, std::optional<QString> stackTrace, std::optional<OrderedJson> context)
{
    // Deferred to the event loop: the caller may be inside a database
    // transaction that is about to roll back, and the entry must not go with it.
    QTimer::singleShot(0, &m_deferred,
        [this, errorType = std::move(errorType), message = std::move(message), stackTrace = std::move(stackTrace),
            context = std::move(context)]() mutable {
            // The lambda is mutable so that its captured copies can be moved on; it runs once, so
            // nothing needs them afterwards.
            logAsync(std::move(errorType), std::move(message), std::move(stackTrace), std::move(context));
        });
}

void ErrorLogService::logException(QString error, QString stackTrace)
{
    log(QStringLiteral("UncaughtPlatformError"), std::move(error), std::move(stackTrace), std::nullopt);
}

QCoro::Task<void> ErrorLogService::logAsync(
    QString errorType, QString message, std::optional<QString> stackTrace, std::optional<OrderedJson> context)
{
    try {
        Entry entry;
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.createdAt = IsoTime::nowLocalIso();
        entry.errorType = errorType;
        // Shortened before storing, so the stored row and the upload carry the same text.
        entry.message = truncate(message, kMessageLimit);
        if (stackTrace)
            entry.stackTrace = truncate(*stackTrace, kStackTraceLimit);
        if (context)
            entry.context = JsonUtil::dumpString(*context);

        // Stored before any upload, so an entry whose upload fails is still there for a later
        // flush. If storing fails, no upload is tried.
        if (const Result<void> saved = m_store.insert(entry); !saved) {
            QIV_DEBUG("ErrorLog") << "Failed to save to SQLite: " + saved.errorMessage();
            co_return;
        }
        QIV_DEBUG("ErrorLog") << "[" + entry.errorType + "] " + entry.message;
        // Started but not awaited: logging is finished once the row is stored, however long the
        // network takes.
        tryUploadNow(std::move(entry));
    } catch (const std::exception &error) {
        QIV_DEBUG("ErrorLog") << "Failed to log error (meta-error): " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> ErrorLogService::tryUploadNow(Entry entry)
{
    // Nobody awaits this task, so an exception must be caught here or it would go unnoticed.
    try {
        co_await uploadSingle(std::move(entry));
    } catch (const std::exception &error) {
        QIV_DEBUG("ErrorLog") << "Upload skipped (will retry later): " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> ErrorLogService::uploadSingle(Entry entry)
{
    const std::optional<ApiResponse> answer = co_await m_api.uploadErrorLog(entry);
    // Without an answer the entry is neither marked nor charged a try, so it stays as it was.
    if (!answer)
        co_return;
    const ApiResponse &response = *answer;

    if (response.statusCode == 200 || response.statusCode == 201) {
        markUploaded(entry.id);
    } else if (response.isBusy()) {
        QIV_DEBUG("ErrorLog") << "Upload postponed: HTTP " + QString::number(response.statusCode);
    } else if (response.hasResponse() || response.timedOut) {
        // Any other HTTP status, or a timeout, costs a try, so an entry the server keeps refusing
        // does not come back for ever.
        incrementRetry(entry.id);
    } else if (!response.isConnectionFailure()) {
        // Offline costs no try; anything else (TLS, a broken answer) does.
        incrementRetry(entry.id);
        QIV_DEBUG("ErrorLog") << "Upload error: " + response.error;
    }
}

void ErrorLogService::markUploaded(const QString &id)
{
    // If the mark cannot be stored, the entry may be sent again by a later flush.
    if (const Result<void> done = m_store.markUploaded(id); !done)
        QIV_DEBUG("ErrorLog") << "Upload error: " + done.errorMessage();
}

void ErrorLogService::incrementRetry(const QString &id)
{
    (void)m_store.countTry(id);
}

QCoro::Task<void> ErrorLogService::flushPendingLogs()
{
    QList<Entry> entries;
    {
        // Both limits go to the store: entries that have used up their tries are left out, and one
        // flush takes a bounded batch.
        Result<QList<Entry>> pending = m_store.pending(kMaxTries, kFlushBatch);
        if (!pending) {
            QIV_DEBUG("ErrorLog") << "flushPendingLogs error: " + pending.errorMessage();
            co_return;
        }
        entries = std::move(pending).value();
    }
    if (entries.isEmpty())
        co_return;
    QIV_DEBUG("ErrorLog") << QStringLiteral("Flushing %1 pending error logs...").arg(entries.size());
    try {
        // Sent one after another, so a long backlog does not open many requests at once. An
        // exception ends this batch, and the entries not reached keep their stored state.
        for (Entry &entry : entries)
            co_await uploadSingle(std::move(entry));
    } catch (const std::exception &error) {
        QIV_DEBUG("ErrorLog") << "flushPendingLogs error: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> ErrorLogService::cleanOldLogs()
{
    // The cutoff uses the same local ISO form as createdAt, so that the two can be compared.
    const QString cutoff = IsoTime::toLocalIso(Clock::now().addDays(-kRetentionDays));
    const Result<int> removed = m_store.deleteUploadedBefore(cutoff);
    if (!removed) {
        QIV_DEBUG("ErrorLog") << "cleanOldLogs error: " + removed.errorMessage();
        co_return;
    }
    if (const int count = removed.value(); count > 0)
        QIV_DEBUG("ErrorLog") << QStringLiteral("Cleaned %1 old error logs").arg(count);
}
