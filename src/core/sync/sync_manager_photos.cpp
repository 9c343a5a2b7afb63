// The photo queue: product photos go up after the records, each as a
// compressed copy, one limiter token per upload.
#include "sync/sync_manager_service.h"

#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_uploads_api.h"
#include "cloud/photo_compressor.h"
#include "store/database/local_database.h"
#include "store/sync/row_ids.h"
#include "store/sync/sync_queue_store.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QScopeGuard>
#include <QTemporaryFile>

#include <exception>

namespace {

const QString kQueueFiles = QStringLiteral("sync_queue_files");

} // namespace

Result<std::unique_ptr<QTemporaryFile>> SyncManagerService::compressPhoto(const QString &path)
{
    Result<std::unique_ptr<QTemporaryFile>> copy = m_cloud.client().photoCompressor().compress(path);
    if (!copy)
        QIV_WARN("Sync") << "Photo compress error: " + copy.errorMessage();
    return copy;
}

QCoro::Task<void> SyncManagerService::runPhotoSyncCycle()
{
    return runPhotoSyncCycleOf(QPointer<SyncManagerService>(this));
}

QCoro::Task<void> SyncManagerService::runPhotoSyncCycleOf(QPointer<SyncManagerService> self)
{
    if (!self || self->m_photoSyncing)
        co_return;
    self->m_photoSyncing = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_photoSyncing = false;
    });
    try {
        if (!self->localDatabase().database())
            co_return;
        const Result<QList<QVariantMap>> rows = self->m_stores.queue.pendingFiles(kPhotoBatch);
        if (!rows) {
            QIV_WARN("Sync") << "_runPhotoSyncCycle error: " + rows.errorMessage();
            co_return;
        }
        if (rows->isEmpty())
            co_return;
        QIV_INFO("Sync") << QStringLiteral("Photo queue: %1 file(s) pending").arg(rows->size());
        for (const QVariantMap &row : rows.value()) {
            if (!self || !co_await uploadQueuedPhoto(self, row))
                break;
        }
    } catch (const std::exception &error) {
        QIV_WARN("Sync") << "_runPhotoSyncCycle error: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<bool> SyncManagerService::uploadQueuedPhoto(QPointer<SyncManagerService> self, QVariantMap row)
{
    ApiSyncService &cloud = self->m_cloud;
    const QString id = idOf(row);
    const QString path = row.value(QStringLiteral("file_path")).toString();
    const QString relatedId = row.value(QStringLiteral("related_id")).toString();
    const QString relatedType = row.value(QStringLiteral("related_type")).toString();

    // Signed out: nothing is sent and nothing counted, for this row or the rest.
    const std::optional<QString> token = co_await cloud.getToken();
    if (!self || !token)
        co_return false;

    // A file that is gone or no image counts a try, so it cannot sit at the
    // head of the queue for ever; it is not charged a limiter token.
    Result<std::unique_ptr<QTemporaryFile>> copy = self->compressPhoto(path);
    if (!copy) {
        self->markRetry(kQueueFiles, id, QStringLiteral("file_missing"));
        co_return true;
    }
    if (!self->m_rateLimiter.tryConsume())
        co_return false;

    const ApiResponse response = co_await cloud.uploads().postQueuedPhoto(
        relatedId, relatedType, path, std::move(copy).value(), *token, kPhotoUploadTimeout);
    if (!self)
        co_return false;
    if (!self->localDatabase().database())
        co_return false;
    SyncQueueStore &queue = self->m_stores.queue;
    if (response.statusCode == 200 || response.statusCode == 201) {
        if (queue.markSynced(SyncQueueStore::Table::QueueFiles, id).isOk())
            QIV_INFO("Sync") << "Photo " + id + " uploaded ✓";
        co_return true;
    }
    if (response.isNotJudged()) {
        // Offline or a busy cloud is not the file's fault: its tries stay, the queue waits.
        (void)queue.markUnreached(SyncQueueStore::Table::QueueFiles, id, Clock::now());
        QIV_INFO("Sync") << "Photo " + id + " not sent ("
                + (response.hasResponse() ? QString::number(response.statusCode) : response.error) + "), stays pending";
        co_return false;
    }
    self->markRetry(kQueueFiles, id, response.hasResponse() ? QString::number(response.statusCode) : response.error);
    co_return true;
}
