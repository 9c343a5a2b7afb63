/*
 * Starts and stops the sync engine and decides what sets off its cycles. start() sets up the
 * timers, the network watch and the realtime channel; their handlers lead into runPushCycle(),
 * runPullCycle() and the menu-version poll. Timer ticks are charged to the rate limiter, while
 * requests made through triggerPullNow(), triggerPushNow() and the forced syncs are not. stop()
 * takes the triggers away but does not cancel a cycle that is already waiting for an answer.
 */
#include "sync/sync_manager_service.h"

#include "cloud/api_sync_service.h"
#include "store/database/local_database.h"
#include "store/sync/sync_queue_store.h"
#include "store/sync/sync_retry_policy.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QNetworkInformation>
#include <QTimer>

SyncManagerService::SyncManagerService(LocalDatabase &database, Stores stores, ApiSyncService &cloud, QObject *parent)
    : QObject(parent), m_database(database), m_stores(stores), m_cloud(cloud)
{ }

SyncManagerService::~SyncManagerService() = default;

LocalDatabase &SyncManagerService::localDatabase() const
{
    return m_database;
}

std::chrono::seconds SyncManagerService::backoffDuration(int failedTries)
{
    return SyncRetryPolicy::backoffDuration(failedTries);
}

void SyncManagerService::start()
{
    if (m_started)
        return;
    // Set before anything below runs: the history download, the menu poll and the realtime handler
    // all return at once while it is false.
    m_started = true;
    QIV_INFO("Sync") << "SyncManagerService started";

    // The caller owns the returned timer, so resetting its pointer in stop() deletes the timer and
    // ends its ticks.
    auto periodic = [this](std::chrono::milliseconds interval, auto handler) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(interval);
        connect(timer.get(), &QTimer::timeout, this, handler);
        timer->start();
        return timer;
    };
    m_pushTimer = periodic(m_intervals.push, [this] { runPushCycle(); });
    m_pullTimer = periodic(m_intervals.pull, [this] { runPullCycle(); });

    // The order matters: instance() is null until a backend has been loaded.
    if (m_intervals.watchConnectivity
        && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)
        && QNetworkInformation::instance()) {
        m_connectivity = connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                // Every state but Disconnected counts as up, an unknown or merely local one
                // included.
                onConnectivityChanged(reachability != QNetworkInformation::Reachability::Disconnected);
            });
    }
    // Without a backend the network counts as up; the timers keep retrying.

    connectReverb();
    runPullCycle();
    m_menuTimer = periodic(m_intervals.menuPoll, [this] { pollMenuVersion(); });

    m_initialHistoryTimer = std::make_unique<QTimer>();
    m_initialHistoryTimer->setSingleShot(true);
    m_initialHistoryTimer->setInterval(m_intervals.initialHistoryDelay);
    // The first pull cycle asks for the history too, if it got its token. This timer then finds
    // the download running or done, or tries again after a failure.
    connect(m_initialHistoryTimer.get(), &QTimer::timeout, this, [this] { doInitialTransactionSync(); });
    m_initialHistoryTimer->start();
}

void SyncManagerService::stop()
{
    m_pushTimer.reset();
    m_pullTimer.reset();
    m_menuTimer.reset();
    m_initialHistoryTimer.reset();
    if (m_connectivity)
        disconnect(m_connectivity);
    m_connectivity = {};
    // Forgotten so that the first version polled after the next start counts as a change and
    // starts a pull.
    m_lastMenuVersion.reset();
    disconnectReverb();
    m_started = false;
    m_initialHistoryDone = false;
    m_initialHistoryRunning = false;
    QIV_INFO("Sync") << "SyncManagerService stopped";
}

void SyncManagerService::triggerPullNow()
{
    runPullCycle(true);
}

QCoro::Task<void> SyncManagerService::triggerPushNow()
{
    co_await runPushCycle(true, false);
}

QCoro::Task<void> SyncManagerService::pollMenuVersion()
{
    return pollMenuVersionOf(QPointer<SyncManagerService>(this), m_cloud);
}

QCoro::Task<void> SyncManagerService::pollMenuVersionOf(QPointer<SyncManagerService> self, ApiSyncService &cloud)
{
    // The open channel announces menu changes itself.
    if (!self || !self->m_started || self->isRealtimeConnected())
        co_return;
    const std::optional<OrderedJson> answer = co_await cloud.getMenuVersion();
    // The engine may have been stopped, or destroyed, while the answer was on the wire.
    if (self)
        self->takeMenuVersion(answer);
}

void SyncManagerService::takeMenuVersion(const std::optional<OrderedJson> &answer)
{
    // contains() must come first: operator[] on a const object may not be used with a missing key.
    if (!m_started || !answer || !answer->is_object() || !answer->contains("version"))
        return;
    const OrderedJson &value = (*answer)["version"];
    if (value.is_null())
        return;
    // The number 7 and the text "7" both become "7", so a change of type alone starts no pull.
    const QString version
        = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    if (m_lastMenuVersion && *m_lastMenuVersion == version)
        return;
    m_lastMenuVersion = version;
    QIV_INFO("Sync") << "Menu version changed via poll → " + version + ", trigger pull";
    triggerPullNow();
}

void SyncManagerService::onConnectivityChanged(bool connected)
{
    if (!connected)
        return;
    QIV_INFO("Sync") << "Network reconnected → triggering sync";
    // The push is charged and may be skipped by the limiter; the pull is not.
    runPushCycle();
    triggerPullNow();
}

void SyncManagerService::notifyLocalChange()
{
    Q_EMIT onSyncComplete();
}

Result<int> SyncManagerService::resetFailedItems()
{
    LocalDatabase &local = localDatabase();
    if (!local.database()) {
        QIV_WARN("Sync") << "_resetFailedItems error: " + local.lastError();
        return Result<int>::failure(local.lastError());
    }
    int total = 0;
    // Sums the tables that had failed rows: counts of 3, 0 and 2 give 5 and two log lines.
    for (const auto &[table, changed] : m_stores.queue.resetFailed()) {
        if (changed > 0) {
            QIV_INFO("Sync") << QStringLiteral("Reset %1 failed item(s) di %2 → pending").arg(changed).arg(table);
            total += changed;
        }
    }
    return total;
}

QCoro::Task<void> SyncManagerService::forceFullSync()
{
    // A failed reset is only logged; the push still goes out with the rows that are pending.
    if (const Result<int> reset = resetFailedItems(); !reset)
        QIV_WARN("Sync") << "forceFullSync: failed rows not reset: " + reset.errorMessage();
    // Not awaited, so the returned task is complete while the push may still be running. A caller
    // that needs its end uses forceFullSyncToEnd().
    runPushCycle(true, true);
    co_return;
}

QCoro::Task<void> SyncManagerService::forceFullSyncToEnd()
{
    if (const Result<int> reset = resetFailedItems(); !reset)
        QIV_WARN("Sync") << "forceFullSync: failed rows not reset: " + reset.errorMessage();
    co_await runPushCycle(true, true);
}

Result<int> SyncManagerService::getPendingSyncCount()
{
    LocalDatabase &local = localDatabase();
    // A closed database gives an error, not a count of 0, which would read as everything being
    // synced.
    if (!local.database())
        return Result<int>::failure(local.lastError());

    Result<int> counted = m_stores.queue.pendingCount();
    if (!counted)
        QIV_WARN("Sync") << "getPendingSyncCount failed:" << counted.errorMessage();
    return counted;
}
