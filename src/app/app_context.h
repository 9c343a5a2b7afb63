#pragma once

#include <memory>

class AppState;
class AuthProvider;
class BillingServerService;
class ConnectivityWatcher;
class DeviceIdService;
class FontScaleProvider;
class LocalDatabase;
class LocalSyncService;
class MultiPrinterManager;
class OrderProvider;
class OrderRevisionService;
class OutletInfo;
class Preferences;
class RolePermissions;
class SecretStore;
class StockHelper;
class SyncManagerService;
class SyncProgressNotifier;
class SystemSecretStore;
class SystemUiMode;
class TransactionDao;
class TransactionSequenceService;

// Every service of one till, built in one visible order and owned here.
// Screens and services get what they use from the app root through their
// constructors; nothing below src/app reaches for a process-wide instance.
//
// Services whose collaborators still reach the process-wide file and
// settings (the cloud client's static state reads them) are taken from
// there, so every part of the till sees the same database and preferences.
class AppContext
{
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    Preferences &preferences() { return m_preferences; }
    LocalDatabase &database() { return m_database; }
    DeviceIdService &deviceIds() { return m_deviceIds; }
    FontScaleProvider &fontScale() { return *m_fontScale; }
    TransactionDao &sales() { return *m_sales; }
    StockHelper &stock() { return *m_stock; }
    OrderRevisionService &journal() { return *m_journal; }
    OutletInfo &outlet() { return *m_outlet; }
    RolePermissions &permissions() { return *m_permissions; }
    SecretStore &secrets();
    SystemUiMode &uiMode() { return *m_uiMode; }
    BillingServerService &billingServer() { return *m_billingServer; }
    SyncProgressNotifier &syncProgress() { return *m_syncProgress; }
    ConnectivityWatcher &connectivity() { return *m_connectivity; }
    MultiPrinterManager &printers() { return *m_printers; }
    SyncManagerService &sync() { return m_sync; }
    // The order engine and the state holders of the signed-in session are
    // built on first use: the engine reads the database as it starts, which
    // must wait until start-up has opened it.
    OrderProvider &orders();
    AppState &appState();
    AuthProvider &auth();

private:
    // Declaration order is build order; destruction runs the other way.
    Preferences &m_preferences;
    LocalDatabase &m_database;
    DeviceIdService &m_deviceIds;
    std::unique_ptr<FontScaleProvider> m_fontScale;
    std::unique_ptr<TransactionDao> m_sales;
    std::unique_ptr<StockHelper> m_stock;
    std::unique_ptr<OrderRevisionService> m_journal;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<RolePermissions> m_permissions;
    std::unique_ptr<SystemSecretStore> m_secrets;
    std::unique_ptr<SystemUiMode> m_uiMode;
    std::unique_ptr<BillingServerService> m_billingServer;
    std::unique_ptr<SyncProgressNotifier> m_syncProgress;
    std::unique_ptr<TransactionSequenceService> m_sequences;
    std::unique_ptr<LocalSyncService> m_peerSync;
    std::unique_ptr<ConnectivityWatcher> m_connectivity;
    std::unique_ptr<MultiPrinterManager> m_printers;
    SyncManagerService &m_sync;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AuthProvider> m_auth;
};
