#pragma once

#include "cloud/cloud_catalogue_api.h"
#include "cloud/rate_limiter.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class ApiSyncService;
class LocalDatabase;
struct PushTable;
class QTemporaryFile;
class QTimer;
class ReverbService;
struct RealtimeEvent;
class SyncLogStore;
class SyncQueueStore;
class TransactionDao;

namespace sql {
class Database;
}

// The background sync engine: timers drive the push and pull cycles and the
// menu-version poll, a token bucket keeps periodic work within bounds, and
// the rest of the till asks it for immediate pushes and pulls.
class SyncManagerService : public QObject
{
    Q_OBJECT

public:
    struct Intervals
    {
        std::chrono::milliseconds push { 8000 };
        std::chrono::milliseconds pull { 5000 };
        std::chrono::milliseconds menuPoll { 30000 };
        std::chrono::milliseconds initialHistoryDelay { 3000 };
        // Commission groups, employees and customer groups at most this often.
        std::chrono::milliseconds staffPull { 60000 };
        // Off in tests, where a platform backend would only add noise.
        bool watchConnectivity = true;
    };

    // The upload bookkeeping and the change-log cursor, over the database
    // the engine is given; they must outlive it.
    struct Stores
    {
        SyncQueueStore &queue;
        SyncLogStore &syncLog;
        // The sales the push reads whole before it sends one.
        TransactionDao &sales;
    };

    // `cloud` is the till's cloud client the cycles upload through.
    SyncManagerService(LocalDatabase &database, Stores stores, ApiSyncService &cloud, QObject *parent = nullptr);
    // With the realtime channel: start() connects it for the selected
    // outlet, stop() closes it, and its events start pulls.
    SyncManagerService(LocalDatabase &database, Stores stores, ApiSyncService &cloud, ReverbService &realtime,
        QObject *parent = nullptr);
    ~SyncManagerService() override;

    void start();
    void stop();
    bool isStarted() const { return m_started; }

    // Starts a pull cycle that is not charged; the caller does not wait.
    void triggerPullNow();
    // A push cycle that is not charged; completes when it ends. Asked while a
    // push runs, it is remembered, runs right after that one, and completes
    // when that queued cycle has run.
    QCoro::Task<void> triggerPushNow();
    // Failed rows back to pending, then a push that skips limiter and back-off.
    QCoro::Task<void> forceFullSync();
    // As forceFullSync, but completes only when the push cycle it asked for
    // has ended, so what is still pending afterwards can be counted.
    QCoro::Task<void> forceFullSyncToEnd();
    void notifyLocalChange();
    // Rows not yet in the cloud (pending or failed) in the tables the header counts.
    Result<int> getPendingSyncCount();

    QCoro::Task<void> pushTransactionNow(QString transactionId);
    QCoro::Task<void> pushProductNow(QString productId);

    QCoro::Task<void> runPushCycle(bool bypassRateLimit = false, bool bypassBackoff = false);
    // One page of the change log and the per-table pulls; a pull already
    // running makes this return at once without taking a token.
    QCoro::Task<void> runPullCycle(bool bypassRateLimit = false);
    // `answer` is kept with the row as the cloud's last answer; the reason
    // stands in when it is empty.
    void markRetry(const QString &table, const QString &id, const QString &reason, const QString &answer = {});
    static std::chrono::seconds backoffDuration(int failedTries);

    bool isPushing() const { return m_pushing; }
    RateLimiter &rateLimiter() { return m_rateLimiter; }
    void setIntervalsForTesting(const Intervals &intervals) { m_intervals = intervals; }
    // Runs at the start of every push cycle's steps; a test makes it throw.
    void setPushStepHookForTesting(std::function<void()> hook) { m_pushStepHook = std::move(hook); }
    // Called when the menu version is polled; a later pull cycle replaces the hook.
    QCoro::Task<void> pollMenuVersion();
    void onConnectivityChanged(bool connected);

    // --- realtime channel ---------------------------------------------------
    // Routes one announced change: staff changes make the next pull refresh
    // the staff lists, an order payload is applied at once, anything else
    // starts a pull. Ignored while stopped.
    void onRealtimeEvent(const RealtimeEvent &event);
    // Applies a live order from the channel; falls back to a pull when it
    // cannot be applied.
    QCoro::Task<void> applyOrderEvent(OrderedJson payload);
    bool isRealtimeConnected() const;
    // Pulls the channel's events and fallbacks asked for, since construction.
    int realtimePullRequests() const { return m_realtimePullRequests; }

    void setLastStaffPullTimeForTesting(const QDateTime &time) { m_lastStaffPull = time; }

    // --- photo queue ------------------------------------------------------------
    static constexpr int kPhotoBatch = 10;
    static constexpr std::chrono::milliseconds kPhotoUploadTimeout { 20000 };
    // Uploads up to ten queued photos, one limiter token each; started after
    // every push cycle that ran.
    QCoro::Task<void> runPhotoSyncCycle();
    bool isPhotoSyncing() const { return m_photoSyncing; }
    // The JPEG copy a photo upload sends; an error when the file is missing
    // or not an image.
    Result<std::unique_ptr<QTemporaryFile>> compressPhoto(const QString &path);

    // --- pull side -------------------------------------------------------------
    // The next pull cycle refreshes the staff data whatever its age.
    void clearLastStaffPullTime() { m_lastStaffPull.reset(); }
    std::optional<QDateTime> lastStaffPullTime() const { return m_lastStaffPull; }
    bool isPulling() const { return m_pulling; }
    // The history download once per start, until it has succeeded.
    QCoro::Task<void> doInitialTransactionSync();
    bool isInitialHistoryDone() const { return m_initialHistoryDone; }
    // Applies one change-log entry of another device; true when it was
    // applied now (not before, not skipped as malformed or failed).
    QCoro::Task<bool> applyEventLog(OrderedJson entry);
    // A page of entries in order, in one transaction: the number applied,
    // or nullopt when nothing of the page could be written.
    QCoro::Task<std::optional<int>> applyEventPage(QList<OrderedJson> entries);
    // Keeps the newest entries of the applied-entry record.
    void cleanOldSyncEventLog();

Q_SIGNALS:
    // The sync-event broadcast: local data may have changed, reload.
    void onSyncComplete();

private:
    struct Step;

    struct CycleEnd;
    void wakeCycleWaiters();

    // The poll itself is not a member coroutine: its answer may come after
    // the engine was destroyed, and a member coroutine resumed then reads its
    // dead object even behind a QPointer check (the sanitized build's type
    // check on resumption does).
    static QCoro::Task<void> pollMenuVersionOf(QPointer<SyncManagerService> self, ApiSyncService &cloud);
    void takeMenuVersion(const std::optional<OrderedJson> &answer);

    LocalDatabase &localDatabase() const;

    // The pull side's awaited work runs in static coroutines holding a
    // QPointer, checked after every suspension: the engine may be destroyed
    // while a page or a photo is on the wire.
    static QCoro::Task<void> pullCycleOf(
        QPointer<SyncManagerService> self, ApiSyncService &cloud, bool bypassRateLimit);
    static QCoro::Task<void> initialHistoryOf(QPointer<SyncManagerService> self, ApiSyncService &cloud);
    // Applies a page of entries in order, in one transaction; the number
    // applied, or nullopt when the page could not be written at all.
    static QCoro::Task<std::optional<int>> applyEventPageOf(QPointer<SyncManagerService> self, ApiSyncService &cloud,
        QList<OrderedJson> entries, std::shared_ptr<CloudCatalogueApi::PhotoBudget> photos);
    struct PreparedEvent;
    static QCoro::Task<PreparedEvent> prepareEvent(OrderedJson entry, ApiSyncService &cloud,
        std::function<sql::Database *()> databaseOf, std::shared_ptr<CloudCatalogueApi::PhotoBudget> photos);
    static bool applyPreparedEvent(sql::Database &db, const PreparedEvent &event);
    static Result<void> upsertFromEvent(sql::Database &db, const QString &table, const QString &recordId,
        const OrderedJson &payload, const QVariant &photoPath);
    static Result<void> deleteFromEvent(
        sql::Database &db, const QString &table, const QString &recordId, const OrderedJson &payload);
    QCoro::Task<void> runPushSteps(bool bypassBackoff);
    std::optional<QVariantMap> reread(const QString &table, const QString &id);
    void settle(const QString &table, const QString &id, const QByteArray &sentFingerprint, const QString &kind);

    // One loop for every record table; a table differs only in its descriptor.
    QCoro::Task<void> pushTable(PushTable table, bool bypassBackoff);
    // False when the table stops: the database went away meanwhile, or the
    // cloud could not be reached.
    QCoro::Task<bool> pushRow(PushTable table, QString id, QString deviceId);
    QCoro::Task<void> pushGenericQueue();
    Result<int> resetFailedItems();

    LocalDatabase &m_database;
    Stores m_stores;
    ApiSyncService &m_cloud;
    Intervals m_intervals;
    std::unique_ptr<QTimer> m_pushTimer;
    std::unique_ptr<QTimer> m_pullTimer;
    std::unique_ptr<QTimer> m_menuTimer;
    std::unique_ptr<QTimer> m_initialHistoryTimer;
    std::optional<QString> m_lastMenuVersion;
    QMetaObject::Connection m_connectivity;
    bool m_pushing = false;
    bool m_pulling = false;
    bool m_photoSyncing = false;
    bool m_started = false;
    bool m_initialHistoryDone = false;
    bool m_initialHistoryRunning = false;
    RateLimiter m_rateLimiter;
    // An immediate push asked for during a running one; runs right after it.
    bool m_pushAgain = false;
    bool m_pushAgainBypassBackoff = false;
    // Push cycles begun and ended, so a queued request knows when its cycle ran.
    quint64 m_pushCyclesStarted = 0;
    quint64 m_pushCyclesEnded = 0;
    // Requests suspended until a push cycle ends; resumed from the event
    // loop, never inside the cycle that wakes them.
    QList<std::coroutine_handle<>> m_cycleWaiters;
    std::function<void()> m_pushStepHook;
    // "table/id" of rows whose upload is on the wire.
    QSet<QString> m_inFlight;

    // --- realtime channel ---------------------------------------------------
    void connectReverb();
    void disconnectReverb();
    void pullForRealtime();
    static QCoro::Task<void> applyOrderEventOf(
        QPointer<SyncManagerService> self, ApiSyncService &cloud, OrderedJson payload);
    ReverbService *m_realtime = nullptr;
    QMetaObject::Connection m_realtimeSubscription;
    int m_realtimePullRequests = 0;

    // --- photo queue ------------------------------------------------------------
    static QCoro::Task<void> runPhotoSyncCycleOf(QPointer<SyncManagerService> self);
    // False when the cloud could not be reached: the rest of the queue waits.
    static QCoro::Task<bool> uploadQueuedPhoto(QPointer<SyncManagerService> self, QVariantMap row);

    // Survives stop(), as the rate limiter's tokens do.
    std::optional<QDateTime> m_lastStaffPull;
};
