/*
 * Binds the operations of the post-login download to the live services. defaults() fills a
 * PostLoginSyncActions with lambdas that hold plain pointers to those services, so no service is
 * called until the screen or the sync flow invokes an entry. The coroutine helpers before it bring
 * differing service calls to the shapes the struct asks for, such as a task that yields
 * Result<void>. The services must outlive the returned struct and its copies, because the
 * background phase goes on using them after the screen is gone.
 */
#include "features/auth/post_login_sync_actions.h"

#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "orders/order_provider.h"
#include "providers/auth_provider.h"
#include "providers/sync_progress_notifier.h"
#include "services/outlet_local_data.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"

namespace {

// A missing token and a stored but empty one both count as not signed in.
QCoro::Task<bool> tokenStored(ApiSyncService *cloud)
{
    const std::optional<QString> token = co_await cloud->getToken();
    co_return token.has_value() && !token->isEmpty();
}

// The engine's forced push resets failed rows to pending first, so rows that
// gave up earlier get another chance before they would be wiped.
QCoro::Task<void> pushEverythingPending(SyncManagerService &sync)
{
    co_await sync.forceFullSyncToEnd();
}

QCoro::Task<Result<void>> wipeForNewOutlet(OutletLocalData &outletData)
{
    co_return co_await outletData.wipeForNewOutlet();
}

// The cloud calls log their own failures and answer plain values; the flow
// only needs them to have run.
template <auto Operation> QCoro::Task<Result<void>> runCloudStep(ApiSyncService *cloud)
{
    co_await (cloud->*Operation)();
    co_return Result<void>::success();
}

// Reports success once the download has finished, whatever it answered; only an exception thrown
// out of the await makes the flow log this step as failed.
QCoro::Task<Result<void>> transactionHistory(ApiSyncService *cloud)
{
    co_await cloud->syncTransactionsFromServer();
    co_return Result<void>::success();
}

// The returned lambda is not a coroutine itself: it passes the pointer on as an argument, so the
// coroutine frame holds its own copy and does not depend on the lambda's capture.
template <auto Operation> PostLoginSyncActions::Step cloudStep(ApiSyncService *cloud)
{
    return [cloud] { return runCloudStep<Operation>(cloud); };
}

// Gives a plain call the awaitable shape of the reloadUsers entry. The task is complete as soon as
// reloadUsers() returns.
QCoro::Task<void> reloadUsersOf(AuthProvider *auth)
{
    auth->reloadUsers();
    co_return;
}

QCoro::Task<Result<void>> forcedSync(SyncManagerService &sync)
{
    co_await sync.forceFullSync();
    co_return Result<void>::success();
}

} // namespace

PostLoginSyncActions PostLoginSyncActions::defaults(Services services)
{
    // The lambdas capture these pointers by value; capturing the `services` parameter by reference
    // would leave them dangling once this function returns.
    AuthProvider *authProvider = &services.auth;
    SyncManagerService *sync = &services.sync;
    ApiSyncService *cloud = &services.cloud;
    OrderProvider *orders = &services.orders;
    OutletLocalData *outletData = &services.outletData;
    Preferences *preferences = &services.preferences;
    SyncProgressNotifier *progress = &services.progress;
    PostLoginSyncActions actions;
    actions.hasToken = [cloud] { return tokenStored(cloud); };
    actions.chosenOutlet = [preferences] {
        return OutletSwitchGuard::StoredOutlet { preferences->getString(PreferenceKeys::SelectedOutletId, QString()),
            preferences->getString(PreferenceKeys::SelectedOutletName, QString()) };
    };
    actions.selectOutlet
        = [authProvider](const QString &id, const QString &name) { authProvider->selectOutlet(id, name); };
    actions.storedOutlet = [outletData] { return outletData->storedOutlet(); };
    actions.uploadBeforeWipe = [sync] { return pushEverythingPending(*sync); };
    actions.countPending = [outletData] { return outletData->waitingBeforeWipe(); };
    // The clock is read when the rows are about to be kept, not when the actions are wired.
    actions.keepRefused = [outletData] { return outletData->keepRefusedRows(Clock::now()); };
    actions.clearOrderEngine = [orders] { orders->clearAllForOutletSwitch(); };

    actions.wipeLocalData = [outletData] { return wipeForNewOutlet(*outletData); };
    actions.syncOutletSettings = cloudStep<&ApiSyncService::syncOutletSettings>(cloud);
    actions.syncEmployees = cloudStep<&ApiSyncService::syncEmployees>(cloud);
    actions.reloadUsers = [authProvider] { return reloadUsersOf(authProvider); };
    actions.reloadTablesAndOrderSettings = [orders] {
        orders->loadTablesFromDb();
        orders->loadSettingsFromDb();
    };

    actions.syncRawMaterials = cloudStep<&ApiSyncService::syncRawMaterials>(cloud);
    actions.syncProducts = cloudStep<&ApiSyncService::syncProducts>(cloud);
    actions.syncPromos = cloudStep<&ApiSyncService::syncPromos>(cloud);
    actions.syncAttendance = cloudStep<&ApiSyncService::syncAttendance>(cloud);
    actions.uploadPendingTransactions = cloudStep<&ApiSyncService::uploadPendingTransactions>(cloud);
    actions.uploadPendingAttendance = cloudStep<&ApiSyncService::uploadPendingAttendance>(cloud);
    actions.forceFullSync = [sync] { return forcedSync(*sync); };
    actions.syncTransactionHistory = [cloud] { return transactionHistory(cloud); };
    actions.syncShiftHistory = cloudStep<&ApiSyncService::syncShiftsFromServer>(cloud);
    actions.syncCashHistory = cloudStep<&ApiSyncService::syncCashRegisterEntriesFromServer>(cloud);
    actions.cleanupOldData = [outletData] { outletData->cleanupOldData(); };
    actions.publishProgress = [progress](const SyncProgressState &state) { progress->setValue(state); };
    return actions;
}
