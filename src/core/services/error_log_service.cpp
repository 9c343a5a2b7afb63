#include "services/error_log_service.h"

#include "services/sync/api_sync_service.h"
#include "services/sync/cloud_request.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

namespace {

std::optional<QString> optionalText(const sql::Statement &row, int column)
{
    return row.isNull(column) ? std::nullopt : std::optional<QString>(row.text(column));
}

} // namespace

QString ErrorLogService::truncate(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    return text.left(limit - 3) + QStringLiteral("...");
}

void ErrorLogService::log(
    QString errorType, QString message, std::optional<QString> stackTrace, std::optional<OrderedJson> context)
{
    // Deferred to the event loop: the caller may be inside a database
    // transaction that is about to roll back, and the entry must not go with it.
    QTimer::singleShot(0, QCoreApplication::instance(),
        [errorType = std::move(errorType), message = std::move(message), stackTrace = std::move(stackTrace),
            context = std::move(context)]() mutable {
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
        entry.message = truncate(message, kMessageLimit);
        if (stackTrace)
            entry.stackTrace = truncate(*stackTrace, kStackTraceLimit);
        if (context)
            entry.context = JsonUtil::dumpString(*context);

        sql::Database *db = LocalDatabase::instance().database();
        if (!db) {
            QIV_DEBUG("ErrorLog") << "Failed to save to SQLite: " + LocalDatabase::instance().lastError();
            co_return;
        }
        sql::Statement insert
            = db->prepare("INSERT INTO error_logs (id, error_type, message, stack_trace, context, uploaded, "
                          "retry_count, created_at) VALUES (?, ?, ?, ?, ?, 0, 0, ?)");
        insert.bindAll(entry.id, entry.errorType, entry.message, entry.stackTrace, entry.context, entry.createdAt);
        if (const Result<void> saved = insert.exec(); !saved) {
            QIV_DEBUG("ErrorLog") << "Failed to save to SQLite: " + saved.errorMessage();
            co_return;
        }
        QIV_DEBUG("ErrorLog") << "[" + entry.errorType + "] " + entry.message;
        tryUploadNow(std::move(entry));
    } catch (const std::exception &error) {
        QIV_DEBUG("ErrorLog") << "Failed to log error (meta-error): " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> ErrorLogService::tryUploadNow(Entry entry)
{
    try {
        co_await uploadSingle(std::move(entry));
    } catch (const std::exception &error) {
        QIV_DEBUG("ErrorLog") << "Upload skipped (will retry later): " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> ErrorLogService::uploadSingle(Entry entry)
{
    const std::optional<QString> token = co_await ApiSyncService::getToken();
    if (!token)
        co_return;
    const QString deviceId = co_await ApiSyncService::getDeviceId();

    OrderedJson body = OrderedJson::object();
    body["error_id"] = JsonUtil::toStd(entry.id);
    body["source"] = "pos";
    body["device_id"] = JsonUtil::toStd(deviceId);
    body["error_type"] = JsonUtil::toStd(entry.errorType);
    body["message"] = JsonUtil::toStd(entry.message);
    body["stack_trace"] = entry.stackTrace ? OrderedJson(JsonUtil::toStd(*entry.stackTrace)) : OrderedJson(nullptr);
    OrderedJson context(nullptr);
    if (entry.context) {
        if (Result<OrderedJson> parsed = JsonUtil::parse(*entry.context); parsed && parsed->is_object())
            context = std::move(parsed).value();
    }
    body["context"] = std::move(context);
    body["created_at"] = JsonUtil::toStd(entry.createdAt);

    const ApiSyncService::HeaderList headers {
        { QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8") },
        { QStringLiteral("Accept"), QStringLiteral("application/json") },
        { QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token },
    };
    const ApiResponse response = co_await CloudRequest::send(ApiSyncService::networkAccessManager(),
        ApiSyncService::requestWith(ApiSyncService::urlFor(QStringLiteral("/error/log")), headers), "POST",
        JsonUtil::dump(body), ApiSyncService::effectiveTimeout(kUploadTimeout));

    if (response.statusCode == 200 || response.statusCode == 201) {
        markUploaded(entry.id);
    } else if (response.hasResponse() || response.timedOut) {
        incrementRetry(entry.id);
    } else if (!response.isConnectionFailure()) {
        // Offline costs no try; anything else (TLS, a broken answer) does.
        incrementRetry(entry.id);
        QIV_DEBUG("ErrorLog") << "Upload error: " + response.error;
    }
}

void ErrorLogService::markUploaded(const QString &id)
{
    if (sql::Database *db = LocalDatabase::instance().database()) {
        sql::Statement update = db->prepare("UPDATE error_logs SET uploaded = 1 WHERE id = ?");
        update.bindAll(id);
        if (const Result<void> done = update.exec(); !done)
            QIV_DEBUG("ErrorLog") << "Upload error: " + done.errorMessage();
    }
}

void ErrorLogService::incrementRetry(const QString &id)
{
    if (sql::Database *db = LocalDatabase::instance().database()) {
        sql::Statement update = db->prepare("UPDATE error_logs SET retry_count = retry_count + 1 WHERE id = ?");
        update.bindAll(id);
        (void)update.exec();
    }
}

QCoro::Task<void> ErrorLogService::flushPendingLogs()
{
    QList<Entry> entries;
    {
        sql::Database *db = LocalDatabase::instance().database();
        if (!db) {
            QIV_DEBUG("ErrorLog") << "flushPendingLogs error: " + LocalDatabase::instance().lastError();
            co_return;
        }
        // Read completely before the first upload: no statement stays open
        // across a wait.
        sql::Statement select
            = db->prepare("SELECT id, error_type, message, stack_trace, context, created_at FROM error_logs "
                          "WHERE uploaded = 0 AND retry_count < ? ORDER BY created_at ASC LIMIT ?");
        select.bindAll(kMaxTries, kFlushBatch);
        sql::Step step;
        while ((step = select.step()) == sql::Step::Row) {
            entries.append(Entry { select.text(0), select.text(1), select.text(2), optionalText(select, 3),
                optionalText(select, 4), select.text(5) });
        }
        if (step == sql::Step::Error) {
            QIV_DEBUG("ErrorLog") << "flushPendingLogs error: " + select.errorText();
            co_return;
        }
    }
    if (entries.isEmpty())
        co_return;
    QIV_DEBUG("ErrorLog") << QStringLiteral("Flushing %1 pending error logs...").arg(entries.size());
    try {
        for (Entry &entry : entries)
            co_await uploadSingle(std::move(entry));
    } catch (const std::exception &error) {
        QIV_DEBUG("ErrorLog") << "flushPendingLogs error: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> ErrorLogService::cleanOldLogs()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db) {
        QIV_DEBUG("ErrorLog") << "cleanOldLogs error: " + LocalDatabase::instance().lastError();
        co_return;
    }
    const QString cutoff = IsoTime::toLocalIso(Clock::now().addDays(-kRetentionDays));
    sql::Statement remove = db->prepare("DELETE FROM error_logs WHERE created_at < ? AND uploaded = 1");
    remove.bindAll(cutoff);
    if (const Result<void> done = remove.exec(); !done) {
        QIV_DEBUG("ErrorLog") << "cleanOldLogs error: " + done.errorMessage();
        co_return;
    }
    if (const int count = db->changes(); count > 0)
        QIV_DEBUG("ErrorLog") << QStringLiteral("Cleaned %1 old error logs").arg(count);
}
