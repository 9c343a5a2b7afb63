#include "app/app_context.h"

#include "config/app_paths.h"
#include "config/preferences.h"
#include "features/shell/connectivity_watcher.h"
#include "orders/order_provider.h"
#include "printing/multi_printer_manager.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "providers/sync_progress_notifier.h"
#include "services/billing/billing_server_service.h"
#include "services/device_id_service.h"
#include "services/p2p/local_sync_service.h"
#include "services/permissions/role_permissions.h"
#include "services/settings/outlet_info.h"
#include "services/stock_helper.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/system_secret_store.h"
#include "services/transaction_sequence_service.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"
#include "ui/system_ui_mode.h"

namespace {

// The readers of the outlet settings, after a download replaced them.
QCoro::Task<> reloadSettingsReaders(OutletInfo *outlet, RolePermissions *permissions)
{
    co_await outlet->reload();
    permissions->reload();
}

} // namespace

AppContext::AppContext()
    : m_preferences(Preferences::instance()),
      m_database(LocalDatabase::instance()),
      m_deviceIds(DeviceIdService::instance()),
      m_fontScale(std::make_unique<FontScaleProvider>(m_preferences)),
      m_sales(std::make_unique<TransactionDao>(m_database)),
      m_stock(std::make_unique<StockHelper>(m_database)),
      m_journal(std::make_unique<OrderRevisionService>(m_database, *m_stock)),
      m_outlet(std::make_unique<OutletInfo>(m_database, m_preferences)),
      m_permissions(std::make_unique<RolePermissions>(m_database)),
      // Same service name and folder as the cloud client's store, so both
      // secrets live in one keychain entry group (or one private folder).
      m_secrets(std::make_unique<SystemSecretStore>(QStringLiteral("qivpos"), AppPaths::dataDir())),
      m_uiMode(std::make_unique<SystemUiMode>()),
      m_billingServer(std::make_unique<BillingServerService>()),
      m_syncProgress(std::make_unique<SyncProgressNotifier>()),
      m_sequences(std::make_unique<TransactionSequenceService>()),
      m_peerSync(std::make_unique<LocalSyncService>()),
      m_connectivity(std::make_unique<ConnectivityWatcher>()),
      m_printers(std::make_unique<MultiPrinterManager>(m_database, m_preferences, *m_outlet)),
      m_sync(SyncManagerService::instance())
{
    ApiSyncService::setReloadReaders([outlet = m_outlet.get(), permissions = m_permissions.get()] {
        return reloadSettingsReaders(outlet, permissions);
    });
}

AppContext::~AppContext()
{
    ApiSyncService::setReloadReaders({});
    // Pages may still read the state holders while the window closes, so
    // the root releases the window before the context goes.
    m_orders.reset();
    m_auth.reset();
    m_appState.reset();
}

SecretStore &AppContext::secrets()
{
    return *m_secrets;
}

OrderProvider &AppContext::orders()
{
    if (!m_orders) {
        OrderProvider::Collaborators with;
        with.database = &m_database;
        with.peerSync = m_peerSync.get();
        with.tableGuard = &ApiSyncService::tableGuard();
        with.preferences = &m_preferences;
        with.deviceIds = &m_deviceIds;
        with.sequences = m_sequences.get();
        with.sales = m_sales.get();
        with.journal = m_journal.get();
        with.stock = m_stock.get();
        with.printers = m_printers.get();
        with.sync = &m_sync;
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
        with.outlet = m_outlet.get();
        with.permissions = m_permissions.get();
        with.secrets = m_secrets.get();
        m_auth = std::make_unique<AuthProvider>(m_database, m_preferences, std::move(with));
    }
    return *m_auth;
}
