/*
 * Sends local records to the cloud. runPushCycle() holds m_pushing and loops over runPushSteps(),
 * which goes through the record tables, the generic queue and the commission records; an immediate
 * request made meanwhile becomes another turn of that loop. For tables sent row by row, pushRow()
 * rereads the row, fingerprints and sends it, then marks it synced, leaves it pending or counts a
 * try. m_inFlight keeps the cycle and pushTransactionNow() from sending the same row at once.
 * These are member coroutines that use `this` after their waits, so the engine must still exist
 * when they resume.
 */
#include "store/sync/row_ids.h"
#include "sync/sync_manager_service.h"

#include "cloud/api_sync_service.h"
#include "cloud/cloud_uploads_api.h"
#include "cloud/row_json.h"
#include "store/database/local_database.h"
#include "store/sync/row_fingerprint.h"
#include "store/sync/sync_queue_store.h"
#include "store/sync/sync_retry_policy.h"
#include "sync/push_table.h"
#include "utils/clock.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QPointer>
#include <QScopeGuard>

void SyncManagerService::markRetry(
    const QString &table, const QString &id, const QString &reason, const QString &answer)
{
    // An unknown table name changes nothing and is not logged.
    const std::optional<SyncQueueStore::Table> known = SyncQueueStore::tableNamed(table);
    if (!known)
        return;
    const std::optional<SyncQueueStore::Retry> retry
        = m_stores.queue.markRetry(*known, id, Clock::now(), answer.isEmpty() ? reason : answer);
    if (!retry)
        return;
    // The log shows the reason even when the row keeps the cloud's answer instead.
    QIV_INFO("Sync") << QStringLiteral("Retry #%1 for %2/%3 (%4) → status: %5")
                            .arg(retry->tries)
                            .arg(table, id, reason, retry->status);
}

// An unknown table name and a row the store does not give both come back as nullopt, so callers
// need only one test.
std::optional<QVariantMap> SyncManagerService::reread(const QString &table, const QString &id)
{
    const std::optional<SyncQueueStore::Table> known = SyncQueueStore::tableNamed(table);
    return known ? m_stores.queue.row(*known, id) : std::nullopt;
}

void SyncManagerService::settle(
    const QString &table, const QString &id, const QByteArray &sentFingerprint, const QString &kind)
{
    // The caller must have taken sentFingerprint from the row before sending it. If a price of 10
    // was sent and 12 was saved meanwhile, the two prints differ; marking that row synced would
    // keep the 12 from going out. There is no wait between this read and markSynced(), so no other
    // event-loop work comes between them.
    const std::optional<QVariantMap> now = reread(table, id);
    if (!now)
        return;
    if (RowFingerprint::of(*now) != sentFingerprint) {
        // Saved again while its upload was on the wire: the answer is about
        // the old content, so the row stays pending and goes out again.
        QIV_INFO("Sync") << kind + " " + id + " changed during upload, stays pending";
        return;
    }
    // reread() gave a row, so the table name is known and the optional holds a value.
    if (m_stores.queue.markSynced(*SyncQueueStore::tableNamed(table), id).isOk())
        QIV_INFO("Sync") << kind + " " + id + " synced ✓";
}

// Suspends a request until the next push cycle ends.
struct SyncManagerService::CycleEnd
{
    SyncManagerService *engine;
    // Awaiting this always suspends, even if a cycle has just ended. The caller must first check
    // that an end is still to come, as the loop in runPushCycle() does.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { engine->m_cycleWaiters.append(waiter); }
    void await_resume() const noexcept { }
};

void SyncManagerService::wakeCycleWaiters()
{
    // The list is emptied first, so a waiter that has to wait again joins a fresh list and is not
    // resumed twice. With the engine as context, a call still queued when it is destroyed is
    // dropped and does not resume into a dead object.
    for (const std::coroutine_handle<> waiter : std::exchange(m_cycleWaiters, {}))
        QMetaObject::invokeMethod(
            this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<void> SyncManagerService::runPushCycle(bool bypassRateLimit, bool bypassBackoff)
{
    if (m_pushing) {
        // Only immediate requests are remembered; a periodic tick is simply lost.
        if (bypassRateLimit) {
            // All requests made during one turn share a single extra one. The back-off flag is
            // or-ed, so one forced request forces that turn for all of them.
            m_pushAgain = true;
            m_pushAgainBypassBackoff = m_pushAgainBypassBackoff || bypassBackoff;
            // The remembered cycle is the next to begin; the request is done
            // when it has ended (or when the running push stopped early).
            const quint64 queued = m_pushCyclesStarted + 1;
            QPointer<SyncManagerService> self(this);
            // Tested again after each wake. With cycle 4 running, queued is 5: the end of 4
            // suspends the request once more, and the end of 5 lets it finish. Testing self first
            // keeps the members from being read after the engine is gone.
            while (self && m_pushing && m_pushCyclesEnded < queued) {
                CycleEnd end { this };
                co_await end;
            }
        }
        co_return;
    }
    if (!bypassRateLimit && !m_rateLimiter.tryConsume()) {
        QIV_INFO("Sync") << "Rate limit reached, skipping push";
        co_return;
    }
    m_pushing = true;
    // Whatever ends the cycle, a thrown error included, the next one may run.
    const auto done = qScopeGuard([this] {
        // Clears any remembered request with the cycle, so it cannot add a turn to a later one.
        m_pushAgain = false;
        m_pushAgainBypassBackoff = false;
        if (m_pushing) {
            // Left by an error: waiting requests learn that the push ended.
            m_pushing = false;
            wakeCycleWaiters();
            Q_EMIT onSyncComplete();
        }
    });
    bool forced = bypassBackoff;
    for (;;) {
        ++m_pushCyclesStarted;
        co_await runPushSteps(forced);
        ++m_pushCyclesEnded;
        wakeCycleWaiters();
        if (!m_pushAgain)
            break;
        // Copied before the flags are cleared; a request arriving during the next turn then sets
        // them anew and gets a turn of its own.
        forced = m_pushAgainBypassBackoff;
        m_pushAgain = false;
        m_pushAgainBypassBackoff = false;
        // m_pushing is still set here, so a slot that asks for an immediate push is remembered
        // instead of starting a second loop.
        Q_EMIT onSyncComplete();
    }
    m_pushing = false;
    Q_EMIT onSyncComplete();
    // Not awaited: photos never hold up the records' push.
    runPhotoSyncCycle();
}

QCoro::Task<void> SyncManagerService::runPushSteps(bool bypassBackoff)
{
    if (m_pushStepHook)
        m_pushStepHook();
    const PushTable::Stores stores { m_stores.queue, m_stores.sales };
    // A table that stops early ends only its own pushTable(); the tables after it and the two
    // steps below still get their turn.
    for (const PushTable &table : PushTable::records(m_cloud.uploads(), m_cloud.client(), localDatabase(), stores))
        co_await pushTable(table, bypassBackoff);
    co_await pushGenericQueue();
    co_await m_cloud.uploadPendingCommissionRecords();
}

QCoro::Task<void> SyncManagerService::pushTable(PushTable table, bool bypassBackoff)
{
    if (!localDatabase().database())
        co_return;
    // Tables without honoursForce are listed as on a periodic tick, even in a forced push.
    const bool forced = bypassBackoff && table.honoursForce;
    SyncQueueStore &store = m_stores.queue;
    auto rows = table.batch ? table.batch->list(store) : store.due(*table.table, forced, Clock::now());
    if (!rows.isOk()) {
        QIV_WARN("Sync") << table.step + " error: " + rows.errorMessage();
        co_return;
    }
    if (rows.value().isEmpty())
        co_return;
    if (table.honoursForce)
        QIV_INFO("Sync") << QStringLiteral("Pushing %1 %2%3")
                                .arg(rows.value().size())
                                .arg(table.noun, forced ? QStringLiteral(" (forced)") : QString());
    else
        QIV_INFO("Sync") << QStringLiteral("Pushing %1 %2").arg(rows.value().size()).arg(table.noun);
    // Not a conditional expression: GCC 12 destroys the awaited result of a
    // co_await inside ?: twice, which frees the client's shared device id.
    QString deviceId;
    // Asked once for the whole table and shared by its rows.
    if (table.needsDeviceId)
        deviceId = co_await m_cloud.getDeviceId();
    if (table.batch) {
        PushTable::Session session { deviceId, QString() };
        if (table.signedInOnly) {
            const std::optional<QString> token = co_await m_cloud.getToken();
            if (!token)
                co_return;
            session.token = *token;
        }
        // The batch gets all its rows in one call and returns no outcome, so neither settle() nor
        // markRetry() follows here.
        co_await table.batch->send(std::move(rows.value()), std::move(session));
        co_return;
    }
    // Only the id is used from the listed row: earlier uploads in this loop may have taken a
    // while, so pushRow() reads the content again.
    for (const QVariantMap &row : rows.value()) {
        if (!co_await pushRow(table, idOf(row), deviceId))
            co_return;
    }
}

// The parameters are taken by value so that the coroutine frame owns them across its waits.
QCoro::Task<bool> SyncManagerService::pushRow(PushTable table, QString id, QString deviceId)
{
    const QString name = SyncQueueStore::nameOf(*table.table);
    const QString key = name + u'/' + id;
    PushTable::Session session { deviceId, QString() };
    if (table.signedInOnly) {
        const std::optional<QString> token = co_await m_cloud.getToken();
        // Without a token the row is passed over and no try is counted.
        if (!token)
            co_return true;
        session.token = *token;
    }
    // Must stay after the token wait and have no wait between it and the insert below; otherwise
    // two pushes of the same row could both pass the test before either had entered its key.
    if (m_inFlight.contains(key) || (table.sentElsewhere && table.sentElsewhere(id)))
        co_return true;
    std::optional<QVariantMap> fresh = m_stores.queue.row(*table.table, id);
    if (!fresh)
        co_return true;
    // The row may have been synced by another push after it was listed as due.
    if (table.skipSynced && fresh->value(QStringLiteral("sync_status")).toString() == QLatin1String("synced"))
        co_return true;
    const QByteArray sent = RowFingerprint::of(*fresh);

    m_inFlight.insert(key);
    const PushTable::Outcome outcome = co_await table.send(*fresh, std::move(session));
    m_inFlight.remove(key);
    if (!localDatabase().database())
        co_return false;
    if (outcome.accepted) {
        settle(name, id, sent, table.kind);
    } else if (outcome.unreachable) {
        // Offline is not the row's fault: it keeps its tries and stays
        // pending, and the rest of the table waits for the next cycle.
        (void)m_stores.queue.markUnreached(*table.table, id, Clock::now());
        QIV_INFO("Sync") << QStringLiteral("%1/%2 not sent (%3), stays pending").arg(name, id, outcome.reason);
    } else {
        markRetry(name, id, outcome.reason, outcome.answer);
    }
    // A refused row also gives true, so it does not hold up the rows behind it.
    co_return !outcome.unreachable;
}

// Takes no token and does not look at m_pushing, so it can run beside a push cycle; the in-flight
// key in pushRow() keeps the two apart.
QCoro::Task<void> SyncManagerService::pushTransactionNow(QString transactionId)
{
    if (!localDatabase().database()) {
        QIV_WARN("Sync") << "pushTransactionNow error: " + localDatabase().lastError();
        co_return;
    }
    if (!m_stores.queue.row(SyncQueueStore::Table::Transactions, transactionId))
        co_return;
    co_await pushRow(PushTable::sales(m_cloud.uploads(), m_cloud.client(), m_stores.sales), transactionId, QString());
}

QCoro::Task<void> SyncManagerService::pushGenericQueue()
{
    if (!localDatabase().database())
        co_return;
    auto rows = m_stores.queue.pendingQueueItems();
    if (!rows.isOk() || rows.value().isEmpty())
        co_return;
    QIV_INFO("Sync") << QStringLiteral("Pushing %1 item(s) from generic queue").arg(rows.value().size());
    for (const QVariantMap &row : rows.value()) {
        const QString id = idOf(row);
        const QString type = row.value(QStringLiteral("type")).toString();
        auto payload = JsonUtil::parse(row.value(QStringLiteral("payload")).toString());
        // A payload that is not a JSON object is never sent and keeps this value. It therefore
        // uses up its tries and ends as failed instead of staying pending forever.
        ApiSyncService::ItemUpload sent = ApiSyncService::ItemUpload::Refused;
        if (payload.isOk() && payload.value().is_object())
            sent = co_await m_cloud.sendSingleItem(payload.value(), type);
        else
            QIV_WARN("Sync") << "Queue " + type + " " + id + " payload is not a JSON object";
        if (!localDatabase().database())
            co_return;
        if (sent == ApiSyncService::ItemUpload::Accepted) {
            if (m_stores.queue.markQueueItemSynced(id).isOk())
                QIV_INFO("Sync") << "Queue " + type + " " + id + " synced ✓";
            continue;
        }
        if (sent == ApiSyncService::ItemUpload::Unreachable)
            co_return; // not a try; the queue waits for the cloud
        // The count includes this attempt: a row that reaches kMaxTries - 1 stays pending, and the
        // next refusal brings it to kMaxTries and marks it failed.
        const int tries = row.value(QStringLiteral("retryCount")).toInt() + 1;
        (void)m_stores.queue.markQueueItemTried(
            id, tries, tries < SyncRetryPolicy::kMaxTries ? QStringLiteral("pending") : QStringLiteral("failed"));
    }
}

QCoro::Task<void> SyncManagerService::pushProductNow(QString productId)
{
    if (!localDatabase().database())
        co_return;
    std::optional<QVariantMap> row = reread(QStringLiteral("products"), productId);
    if (!row)
        co_return;
    // Taken before the upload, so settle() can tell whether the product was saved again in the
    // meantime.
    const QByteArray sent = RowFingerprint::of(*row);
    OrderedJson item = PushTable::itemBody(m_stores.queue, QStringLiteral("product"), *row);
    item["requires_label"] = RowJson::columnOr(*row, "requiresLabel", 0);
    item["photoPath"] = RowJson::column(*row, "photoPath");
    const bool accepted = co_await m_cloud.uploadSingleItem(std::move(item), QStringLiteral("product"));
    // A failed upload counts no try here, and the row keeps its state for the push cycle.
    if (!accepted || !localDatabase().database())
        co_return;
    settle(QStringLiteral("products"), productId, sent, QStringLiteral("pushProductNow"));
}
