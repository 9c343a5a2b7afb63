#include "app/app_context.h"

#include "cloud/cloud_client.h"
#include "config/app_paths.h"
#include "config/preferences.h"
#include "features/shell/connectivity_watcher.h"
#include "orders/order_provider.h"
#include "orders/table_guard.h"
#include "printing/multi_printer_manager.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "providers/sync_progress_notifier.h"
#include "services/device_id_service.h"
#include "services/error_log_service.h"
#include "services/p2p/local_sync_service.h"
#include "services/permissions/role_permissions.h"
#include "services/settings/outlet_info.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/system_secret_store.h"
#include "services/transaction_sequence_service.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"

namespace {

// The cloud's calls back into the till. They run only after construction,
// when the services they reach exist; until then the holders are empty.
ApiSyncService::Hooks cloudHooks(std::unique_ptr<ErrorLogService> &errorLog, std::unique_ptr<SyncManagerService> &sync)
{
    ApiSyncService::Hooks hooks;
    hooks.flushErrorLogs = [&errorLog] { return errorLog->flushPendingLogs(); };
    hooks.requestPush = [&sync] {
        sync->notifyLocalChange();
        sync->triggerPushNow();
    };
    hooks.reloadReaders = []() -> QCoro::Task<void> {
        co_await OutletInfo::reload();
        RolePermissions::reload();
    };
    return hooks;
}

} // namespace

AppContext::AppContext(std::unique_ptr<SecretStore> secrets)
    : m_preferences(Preferences::instance()),
      m_database(LocalDatabase::instance()),
      m_deviceIds(std::make_unique<DeviceIdService>(m_preferences)),
      m_secrets(secrets ? std::move(secrets)
                        : std::make_unique<SystemSecretStore>(QStringLiteral("qivpos"), AppPaths::dataDir())),
      m_cloudClient(std::make_unique<CloudClient>(m_preferences, *m_deviceIds, *m_secrets)),
      m_tableGuard(std::make_unique<TableGuard>()),
      m_cloud(
          std::make_unique<ApiSyncService>(*m_cloudClient, m_database, *m_tableGuard, cloudHooks(m_errorLog, m_sync))),
      m_errorLog(std::make_unique<ErrorLogService>(m_database, *m_cloud)),
      m_sync(std::make_unique<SyncManagerService>(m_database, *m_cloud)),
      m_fontScale(std::make_unique<FontScaleProvider>(m_preferences)),
      m_syncProgress(std::make_unique<SyncProgressNotifier>()),
      m_sequences(std::make_unique<TransactionSequenceService>(*m_cloud)),
      m_peerSync(std::make_unique<LocalSyncService>()),
      m_connectivity(std::make_unique<ConnectivityWatcher>()),
      m_printers(std::make_unique<MultiPrinterManager>(m_database, m_preferences))
{ }

AppContext::~AppContext()
{
    // Pages may still read the state holders while the window closes, so
    // the root releases the window before the context goes.
    m_orders.reset();
    m_auth.reset();
    m_appState.reset();
}

OrderProvider &AppContext::orders()
{
    if (!m_orders) {
        OrderProvider::Collaborators with;
        with.database = &m_database;
        with.peerSync = m_peerSync.get();
        with.tableGuard = m_tableGuard.get();
        with.preferences = &m_preferences;
        with.deviceIds = m_deviceIds.get();
        with.sequences = m_sequences.get();
        with.sales = &TransactionDao::instance();
        with.journal = &OrderRevisionService::instance();
        with.printers = m_printers.get();
        with.sync = m_sync.get();
        with.cloud = m_cloud.get();
        m_orders = std::make_unique<OrderProvider>(std::move(with));
    }
    return *m_orders;
}

AppState &AppContext::appState()
{
    if (!m_appState)
        m_appState = std::make_unique<AppState>();
    return *m_appState;
}

AuthProvider &AppContext::auth()
{
    if (!m_auth) {
        AuthProvider::Collaborators with;
        with.cloud = m_cloud.get();
        m_auth = std::make_unique<AuthProvider>(m_database, m_preferences, std::move(with));
    }
    return *m_auth;
}
