#pragma once

#include "cloud/cloud_error_log_api.h"
#include "store/sync/error_log_store.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class CloudClient;

// Keeps unexpected errors of the till and delivers them to the cloud: each
// one is stored in `error_logs` first, so nothing is lost while offline or
// signed out, then an upload is tried. Logging never disturbs its caller.
class ErrorLogService
{
public:
    static constexpr int kMessageLimit = 2000;
    static constexpr int kStackTraceLimit = 5000;
    static constexpr int kMaxTries = 3;
    static constexpr int kFlushBatch = 20;
    static constexpr int kRetentionDays = 30;
    static constexpr std::chrono::milliseconds kUploadTimeout = CloudErrorLogApi::kUploadTimeout;

    ErrorLogService(ErrorLogStore &store, CloudClient &cloud);
    ErrorLogService(const ErrorLogService &) = delete;
    ErrorLogService &operator=(const ErrorLogService &) = delete;

    // Returns at once; storing and the upload attempt run from the event loop.
    void log(QString errorType, QString message, std::optional<QString> stackTrace = std::nullopt,
        std::optional<OrderedJson> context = std::nullopt);
    // An error that no caller caught.
    void logException(QString error, QString stackTrace);
    // The work behind log(), awaitable: store the entry, then start an upload.
    QCoro::Task<void> logAsync(
        QString errorType, QString message, std::optional<QString> stackTrace, std::optional<OrderedJson> context);

    // Retries the oldest pending entries (after a sign-in); never fails.
    QCoro::Task<void> flushPendingLogs();
    // Deletes uploaded entries older than 30 days; never fails.
    QCoro::Task<void> cleanOldLogs();

    // A text over `limit` becomes its first limit - 3 characters and "...".
    static QString truncate(const QString &text, int limit);

private:
    using Entry = ErrorLogStore::Entry;

    QCoro::Task<void> tryUploadNow(Entry entry);
    QCoro::Task<void> uploadSingle(Entry entry);
    void incrementRetry(const QString &id);
    void markUploaded(const QString &id);

    ErrorLogStore &m_store;
    CloudErrorLogApi m_api;
    // Context of the deferred log() calls: they die with this service.
    QObject m_deferred;
};
