/*
 * Runs the pull side of the engine. A cycle fetches one page of the change log, runs the per-table
 * pulls, applies the page's foreign entries and then moves the log cursor past them; the sale
 * history download runs beside it. The awaited work sits in static coroutines that hold a QPointer
 * and a reference to the cloud client, and the pointer is tested before the engine is used again
 * after a wait. m_pulling admits one cycle at a time. An early exit leaves the cursor where it
 * was, so the next cycle asks for the same page.
 */
#include "sync/sync_manager_service.h"

#include "cloud/api_sync_service.h"
#include "store/database/local_database.h"
#include "store/sync/sync_log_store.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace {

// One per-table pull in its own guard: a failure is logged and counts as no rows.
template <typename T> QCoro::Task<T> pullGuarded(const char *name, QCoro::Task<T> pull, T fallback)
{
    // A QCoro task starts as soon as it is called, so the pull is already under way here. An error
    // thrown inside it is kept in the task and rethrown at this co_await, where the try can catch
    // it.
    try {
        co_return co_await pull;
    } catch (const std::exception &error) {
        QIV_WARN("Sync") << QString::fromLatin1(name) + " error: " + QString::fromUtf8(error.what());
    } catch (...) {
        QIV_WARN("Sync") << QString::fromLatin1(name) + " error: unknown error";
    }
    co_return fallback;
}

// A void task has no fallback value to hand back, so after a logged failure the caller simply goes
// on as after a success.
QCoro::Task<void> pullGuardedVoid(const char *name, QCoro::Task<void> pull)
{
    try {
        co_await pull;
    } catch (const std::exception &error) {
        QIV_WARN("Sync") << QString::fromLatin1(name) + " error: " + QString::fromUtf8(error.what());
    } catch (...) {
        QIV_WARN("Sync") << QString::fromLatin1(name) + " error: unknown error";
    }
}

// Started without waiting: its errors end here.
QCoro::Task<void> retryCompletionsDetached(ApiSyncService &cloud)
{
    // Only the cloud client is referenced here, so a retry that ends after the engine was
    // destroyed reads nothing of the engine.
    try {
        co_await cloud.retryPendingOrderCompletions();
    } catch (const std::exception &error) {
        QIV_WARN("Sync") << "_retryPendingOrderCompletions error: " + QString::fromUtf8(error.what());
    }
}

// Both fields must match: "pos" with another till's device id is foreign, and so is this till's id
// under another source. A missing or non-text field reads as empty, so a malformed entry does not
// throw here.
bool isOwnEntry(const OrderedJson &entry, const QString &deviceId)
{
    auto textAt = [&entry](const char *key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                          : QString();
    };
    return textAt("source") == QLatin1String("pos") && textAt("device_id") == deviceId;
}

// A change of a sale that another till gave back: its refunded status
// comes through the change log, its refund's amount only in the drawer
// entries.
bool givesBackASale(const QList<OrderedJson> &entries)
{
    return std::any_of(entries.cbegin(), entries.cend(), [](const OrderedJson &entry) {
        // value() throws on anything but an object, hence the object tests before both uses. A
        // missing field gives null, which equals none of the strings compared.
        if (!entry.is_object() || entry.value("table_name", OrderedJson()) != "transactions")
            return false;
        const auto payload = entry.find("payload");
        if (payload == entry.end() || !payload->is_object())
            return false;
        const OrderedJson status = payload->value("status", OrderedJson());
        return status == "refunded" || status == "partial_refund";
    });
}

} // namespace

// Not a coroutine itself: it passes the engine on as a QPointer, so the frame that lives across
// the waits never depends on `this`.
QCoro::Task<void> SyncManagerService::runPullCycle(bool bypassRateLimit)
{
    return pullCycleOf(QPointer<SyncManagerService>(this), m_cloud, bypassRateLimit);
}

QCoro::Task<void> SyncManagerService::pullCycleOf(
    QPointer<SyncManagerService> self, ApiSyncService &cloud, bool bypassRateLimit)
{
    if (!self || self->m_pulling)
        co_return;
    // The && stops before tryConsume() for a bypassing request, which therefore spends no token.
    if (!bypassRateLimit && !self->m_rateLimiter.tryConsume())
        co_return;
    self->m_pulling = true;
    // Runs on every exit from here on, thrown errors included; a flag left set would shut out all
    // later cycles. The captured QPointer turns it into a no-op once the engine is gone.
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_pulling = false;
    });

    // Not awaited, so a long history download does not hold up the cycle. The call returns at once
    // while a download is running or the engine is stopped.
    if (!self->m_initialHistoryDone)
        self->doInitialTransactionSync();
    retryCompletionsDetached(cloud);

    const Result<SyncLogStore::Cursor> cursor = self->m_stores.syncLog.cursor();
    if (!cursor) {
        QIV_WARN("Sync") << "Pull cycle error: " + cursor.errorMessage();
        co_return;
    }
    // The log is asked by id or by time, not by both. A cursor at id 512 leaves cursorTime empty,
    // for the table pulls below as well; id 0, which an empty page saves when no id was known,
    // falls back to the time.
    std::optional<qint64> cursorId;
    std::optional<QString> cursorTime;
    if (cursor->stored && cursor->id != 0)
        cursorId = cursor->id;
    else
        cursorTime = cursor->time;

    // Not guarded like the table pulls: an error thrown here ends the cycle before any table is
    // pulled, with the cursor unmoved and m_pulling cleared.
    const ApiSyncService::SyncLogPage page = co_await cloud.pullSyncLogs(cursorId, cursorTime);
    if (!self)
        co_return;

    // One photo allowance for the whole cycle, catalogue and events alike.
    const auto photos = std::make_shared<CloudCatalogueApi::PhotoBudget>();
    const int categories
        = co_await pullGuarded("incrementalPullCategories", cloud.incrementalPullCategories(cursorTime), 0);
    if (!self)
        co_return;
    const int rawMaterials
        = co_await pullGuarded("incrementalPullRawMaterials", cloud.incrementalPullRawMaterials(), 0);
    if (!self)
        co_return;
    const int products
        = co_await pullGuarded("incrementalPullProducts", cloud.incrementalPullProducts(cursorTime, photos), 0);
    if (!self)
        co_return;
    const int promos = co_await pullGuarded("incrementalPullPromos", cloud.incrementalPullPromos(cursorTime), 0);
    if (!self)
        co_return;
    const int customers = co_await pullGuarded("syncCustomers", cloud.syncCustomers(cursorTime), 0);
    if (!self)
        co_return;
    co_await pullGuardedVoid("syncPointRules", cloud.syncPointRules());
    if (!self)
        co_return;
    const int tableStates = co_await pullGuarded("incrementalPullTableStates", cloud.incrementalPullTableStates(), 0);
    if (!self)
        co_return;
    const int activeOrders
        = co_await pullGuarded("incrementalPullActiveOrders", cloud.incrementalPullActiveOrders(), 0);
    if (!self)
        co_return;

    // Taken before the three pulls and stored after them, so the interval runs from start to
    // start. With 60000 ms, a cycle 55 s later skips the block and one 60 s later enters it. A
    // failure caught by the guards still counts as a pull, so that list is asked for again only
    // after the next interval or a cleared time.
    const QDateTime staffStart = Clock::now();
    if (!self->m_lastStaffPull || self->m_lastStaffPull->msecsTo(staffStart) >= self->m_intervals.staffPull.count()) {
        co_await pullGuarded("syncCommissionGroups", cloud.syncCommissionGroups(), false);
        if (!self)
            co_return;
        co_await pullGuarded("syncEmployees", cloud.syncEmployees(), false);
        if (!self)
            co_return;
        co_await pullGuarded("syncCustomerGroups", cloud.syncCustomerGroups(), 0);
        if (!self)
            co_return;
        self->m_lastStaffPull = staffStart;
    }

    // Each arg() fills the lowest marker left, so the calls must follow %1 to %7, not the order in
    // which the tables were pulled.
    QIV_INFO("Sync") << QStringLiteral(
        "Incremental: cat=%1 prod=%2 promo=%3 rm=%4 cust=%5 tableState=%6 activeOrder=%7")
                            .arg(categories)
                            .arg(products)
                            .arg(promos)
                            .arg(rawMaterials)
                            .arg(customers)
                            .arg(tableStates)
                            .arg(activeOrders);

    if (page.logs.empty()) {
        co_await cloud.syncOutletSettings();
        if (!self)
            co_return;
        // A slot may delete the engine, so the pointer is tested after the signal just as after a
        // wait.
        Q_EMIT self->onSyncComplete();
        if (!self)
            co_return;
        // Only an answered page moves the time: changes made while the
        // cloud was out of reach are still after the old time.
        if (!page.failed) {
            // A known id is kept while the time moves: at id 512 this saves 512 with the new time,
            // without an id it saves 0 and the next cycle asks by that time.
            const Result<void> saved
                = self->m_stores.syncLog.saveCursor(cursorId.value_or(0), IsoTime::nowLocalIso(), {});
            if (!saved)
                QIV_WARN("Sync") << "Pull cycle error: " + saved.errorMessage();
        }
        co_return;
    }

    const QString deviceId = co_await cloud.getDeviceId();
    if (!self)
        co_return;
    // Own entries are not applied, but the cursor still passes them, because it takes the last id
    // of the whole page.
    QList<OrderedJson> foreign;
    for (const OrderedJson &entry : page.logs) {
        if (!isOwnEntry(entry, deviceId))
            foreign.append(entry);
    }
    QIV_INFO("Sync") << QStringLiteral("Pull: %1 total, %2 foreign events").arg(page.logs.size()).arg(foreign.size());

    // Zero and nullopt differ: zero means the page was handled without a newly applied entry, and
    // the cursor moves on; nullopt leaves before the cursor is saved.
    const std::optional<int> written = co_await applyEventPageOf(self, cloud, foreign, photos);
    if (!self)
        co_return;
    if (!written) {
        // Nothing of the page was kept: the cursor stays for the next cycle.
        QIV_WARN("Sync") << "Pull cycle error: the change-log page could not be written";
        co_return;
    }
    const int applied = *written;
    QIV_INFO("Sync") << QStringLiteral("Applied %1/%2 events (hasChanges=%3)")
                            .arg(applied)
                            .arg(foreign.size())
                            .arg(applied > 0 ? QStringLiteral("true") : QStringLiteral("false"));
    // In the same cycle, before its signal: no screen is left with a sale
    // given back whose refund counts nothing.
    if (applied > 0 && givesBackASale(foreign)) {
        co_await pullGuarded("syncCashRegisterEntriesFromServer", cloud.syncCashRegisterEntriesFromServer(), 0);
        if (!self)
            co_return;
    }

    if (page.lastId) {
        // The empty page has returned above, so back() has an entry to give.
        const OrderedJson &last = page.logs.back();
        const auto createdAt = last.find("created_at");
        const QString time = createdAt != last.end() && createdAt->is_string()
            ? QString::fromStdString(createdAt->get<std::string>())
            : IsoTime::nowLocalIso();
        // Saved only after the page was written: if the program ends in between, the page is
        // fetched again instead of being lost.
        const Result<void> saved = self->m_stores.syncLog.saveCursor(*page.lastId, time, time);
        if (saved)
            QIV_INFO("Sync") << QStringLiteral("Saved last_sync_log_id=%1").arg(*page.lastId);
        else
            QIV_WARN("Sync") << "Pull cycle error: " + saved.errorMessage();
    }

    co_await cloud.syncOutletSettings();
    if (!self)
        co_return;
    Q_EMIT self->onSyncComplete();
    if (!self)
        co_return;
    self->cleanOldSyncEventLog();
}

void SyncManagerService::cleanOldSyncEventLog()
{
    // Reached only by cycles that had log entries; a failed trim is logged and the next such cycle
    // tries again.
    const Result<int> trimmed = m_stores.syncLog.trim();
    if (!trimmed)
        QIV_WARN("Sync") << "_cleanOldSyncEventLog error: " + trimmed.errorMessage();
    else if (*trimmed > 0)
        QIV_INFO("Sync")
            << QStringLiteral("Cleaned old sync_event_log (kept %1 latest)").arg(SyncLogStore::kKeptEntries);
}

QCoro::Task<void> SyncManagerService::doInitialTransactionSync()
{
    return initialHistoryOf(QPointer<SyncManagerService>(this), m_cloud);
}

QCoro::Task<void> SyncManagerService::initialHistoryOf(QPointer<SyncManagerService> self, ApiSyncService &cloud)
{
    // The start timer and the pull cycles both call this, so the running flag keeps them from
    // downloading the history twice at once.
    if (!self || self->m_initialHistoryDone || !self->m_started || self->m_initialHistoryRunning)
        co_return;
    self->m_initialHistoryRunning = true;
    // -1 means failure, whether the call returned it or the catch set it. 0 is a success without
    // sales: it ends the retries but sends no signal, while 25 ends them and signals.
    int count = -1;
    try {
        count = co_await cloud.syncTransactionsFromServer();
    } catch (const std::exception &error) {
        QIV_WARN("Sync") << "Initial TX history error: " + QString::fromUtf8(error.what());
        count = -1;
    }
    if (!self)
        co_return;
    // Cleared before the failure exit, or no later cycle could try again.
    self->m_initialHistoryRunning = false;
    if (count < 0) {
        QIV_INFO("Sync") << "Initial TX history failed, will retry next pull cycle";
        co_return;
    }
    self->m_initialHistoryDone = true;
    if (count > 0) {
        QIV_INFO("Sync") << QStringLiteral("Initial TX history: %1 transactions pulled from server").arg(count);
        Q_EMIT self->onSyncComplete();
    }
}
