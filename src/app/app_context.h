#pragma once

#include "cloud/api_sync_service.h"
#include "config/secret_store.h"
#include "p2p/local_sync_service.h"
#include "p2p/p2p_client_service.h"
#include "p2p/p2p_discovery_service.h"
#include "p2p/p2p_server_service.h"

#include <QString>

#include <memory>

class AppState;
class AuthProvider;
class CatalogueRecords;
class CatalogueStore;
class CommissionGroupStore;
class DeliveryServiceStore;
class ErrorLogStore;
class LoadedOutletStore;
class ActiveOrderStore;
class PaymentMethodStore;
class PermissionStore;
class SaleCustomerStore;
class SyncLogStore;
class SyncQueueStore;
class OutletSettingsStore;
class PointRuleStore;
class TableStateStore;
class ExtrasStore;
class InventoryStore;
class PackageItemStore;
class PosCatalogueStore;
class ProductAvailabilityStore;
class PromoPickerStore;
class RawMaterialStore;
class RedeemProductStore;
class StoredCatalogueRecords;
struct PosLookups;
class BillingServerService;
class BillingSessionService;
class CloudClient;
class CustomerRecords;
class EmployeeRecords;
class ConnectivityWatcher;
class DeviceIdService;
class ErrorLogService;
class FontScaleProvider;
class KnownSecrets;
class LocalDatabase;
class LocalReportService;
class LocalSyncService;
class P2PEventProcessor;
class PeerOutletKey;
class PeerSyncStore;
class MultiPrinterManager;
class OrderProvider;
class OrderRevisionService;
class OutletInfo;
class OutletLocalData;
class ReverbService;
class Preferences;
class ReportConfigs;
class RolePermissions;
class SecretStore;
class StaffStore;
class StockHelper;
class SyncManagerService;
class SyncProgressNotifier;
class SystemUiMode;
class TableGuard;
class OrderVoids;
class HeldOrderVoid;
class SaleCompletion;
class SplitProductFlow;
class VoidLogStore;
class TransactionDao;
class CustomerStore;
class CustomerSalesStore;
class CustomerNoteStore;
class AttendanceStore;
class TransactionSequenceService;
class SalesFiguresStore;
class CashEntryStore;
class ShiftStore;
class ShiftClosing;
class CashDrawer;
class ShiftHistory;
class DashboardLoader;

// Every service of one till, built in one visible order and owned here.
// Screens and services get what they use from the app root through their
// constructors; nothing below src/app reaches for a process-wide instance,
// so two contexts over two data folders are two independent tills.
class AppContext
{
public:
    struct Options
    {
        // The database and the secret file fallback live here; the user's
        // data folder when empty.
        QString dataFolder;
        // The user's preference file when empty.
        QString preferencesFile;
        // Keeps the cloud token and the fallback PIN; the system keychain
        // (with its file fallback in the data folder) when null.
        std::unique_ptr<SecretStore> secrets;
        // Ports, addresses and intervals of LAN peer sync; tests keep them
        // on loopback and shorten them.
        struct PeerSync
        {
            P2PDiscoveryService::Options discovery;
            P2PServerService::Options server;
            P2PClientService::Options client;
        };
        PeerSync peerSync;
    };

    explicit AppContext(Options options = {});
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    QString dataFolder() const { return m_dataFolder; }
    Preferences &preferences() { return *m_preferences; }
    LocalDatabase &database() { return *m_database; }
    DeviceIdService &deviceIds() { return *m_deviceIds; }
    CloudClient &cloudClient() { return *m_cloudClient; }
    TableGuard &tableGuard() { return *m_tableGuard; }
    ApiSyncService &cloud() { return *m_cloud; }
    ErrorLogService &errorLog() { return *m_errorLog; }
    FontScaleProvider &fontScale() { return *m_fontScale; }
    TransactionDao &sales() { return *m_sales; }
    // The on-device reports and the plain-table reports built over them.
    const LocalReportService &reports() const { return *m_reports; }
    const ReportConfigs &reportConfigs() const { return *m_reportConfigs; }
    // The catalogue pages' records, shared by every page that shows them.
    std::shared_ptr<CatalogueRecords> catalogueRecords() const;
    // What the selling screen reads and writes, over the stores below.
    const PosLookups &posLookups() const { return *m_posLookups; }
    CustomerStore &customers() { return *m_customers; }
    CommissionGroupStore &commissionGroups() { return *m_commissionGroups; }
    // The payment page's methods and the contacts its digital receipt goes to.
    PaymentMethodStore &paymentMethods() { return *m_paymentMethods; }
    SaleCustomerStore &saleCustomers() { return *m_saleCustomers; }
    CustomerSalesStore &customerSales() { return *m_customerSales; }
    CustomerNoteStore &customerNotes() { return *m_customerNotes; }
    // The customer dialogs' reads and writes, over the two stores above.
    CustomerRecords &customerRecords() { return *m_customerRecords; }
    AttendanceStore &attendance() { return *m_attendance; }
    StaffStore &staff() { return *m_staff; }
    // What the sync engine and the manual sync count as waiting for the cloud.
    SyncQueueStore &syncQueue() { return *m_syncQueue; }
    // The employee page's reads and writes, over the store above.
    EmployeeRecords &employeeRecords() { return *m_employeeRecords; }
    OutletLocalData &outletData() { return *m_outletData; }
    StockHelper &stock() { return *m_stock; }
    OrderRevisionService &journal() { return *m_journal; }
    OutletInfo &outlet() { return *m_outlet; }
    RolePermissions &permissions() { return *m_permissions; }
    SecretStore &secrets() { return *m_secrets; }
    SystemUiMode &uiMode() { return *m_uiMode; }
    BillingSessionService &billingSessions() { return *m_billingSessions; }
    BillingServerService &billingServer() { return *m_billingServer; }
    SyncProgressNotifier &syncProgress() { return *m_syncProgress; }
    ConnectivityWatcher &connectivity() { return *m_connectivity; }
    // LAN peer sync: the coordinator and the discovery it drives.
    LocalSyncService &peerSync() { return *m_peerSync; }
    P2PDiscoveryService &peerDiscovery() { return *m_peerDiscovery; }
    MultiPrinterManager &printers() { return *m_printers; }
    SyncManagerService &sync() { return *m_sync; }
    ReverbService &realtime() { return *m_realtime; }
    // The order engine and the state holders of the signed-in session are
    // built on first use: the engine reads the database as it starts, which
    // must wait until start-up has opened it.
    OrderProvider &orders();
    AppState &appState();
    AuthProvider &auth();
    // Voids of the open order and the log of voids authorised on the spot;
    // built with the order engine's collaborators on first use.
    OrderVoids &voids();
    VoidLogStore &voidLog();
    // The flows of the payment page and the held-orders list, over the order
    // engine; built with it on first use.
    SaleCompletion &saleCompletion();
    SplitProductFlow &splitProducts();
    HeldOrderVoid &heldOrderVoid();
    // The shift closing over its stores; built with the signed-in state on first use.
    ShiftClosing &shiftClosing();
    // The drawer page's reads and cash entries, and the shift history with
    // its reprint, over the same stores; built on first use.
    CashDrawer &cashDrawer();
    ShiftHistory &shiftHistory();
    // The dashboard's figures, read on a worker; built on first use.
    DashboardLoader &dashboardFigures();

private:
    ApiSyncService::Hooks cloudHooks();
    // The sales, cash entry and shift stores the shift pages share.
    void buildShiftStores();
    LocalSyncService::Collaborators peerSyncCollaborators();

    // Declaration order is build order; destruction runs the other way.
    QString m_dataFolder;
    std::unique_ptr<Preferences> m_preferences;
    // Before the database: an upgrade of the file may ask for the till's id.
    std::unique_ptr<DeviceIdService> m_deviceIds;
    std::unique_ptr<LocalDatabase> m_database;
    // The stores over the database; each resolves its connection at every
    // call (a wipe or an outlet switch replaces it), so the services below
    // keep references to them for the life of the till.
    std::unique_ptr<CatalogueStore> m_catalogue;
    std::unique_ptr<RawMaterialStore> m_rawMaterials;
    std::unique_ptr<ExtrasStore> m_extras;
    std::unique_ptr<InventoryStore> m_inventory;
    std::unique_ptr<PosCatalogueStore> m_posCatalogue;
    std::unique_ptr<CommissionGroupStore> m_commissionGroups;
    std::unique_ptr<PackageItemStore> m_packages;
    std::unique_ptr<ProductAvailabilityStore> m_availability;
    std::unique_ptr<RedeemProductStore> m_redeemProducts;
    std::unique_ptr<PromoPickerStore> m_promoPicker;
    std::unique_ptr<CustomerStore> m_customers;
    // The employee page's rows.
    std::unique_ptr<StaffStore> m_staff;
    std::unique_ptr<PermissionStore> m_permissionStore;
    std::unique_ptr<PaymentMethodStore> m_paymentMethods;
    std::unique_ptr<SaleCustomerStore> m_saleCustomers;
    std::unique_ptr<PointRuleStore> m_pointRules;
    std::unique_ptr<OutletSettingsStore> m_outletSettings;
    std::unique_ptr<DeliveryServiceStore> m_deliveryServices;
    std::unique_ptr<TableStateStore> m_tableStates;
    std::unique_ptr<ErrorLogStore> m_errorLogs;
    std::unique_ptr<SyncQueueStore> m_syncQueue;
    std::unique_ptr<SyncLogStore> m_syncLog;
    std::unique_ptr<LoadedOutletStore> m_loadedOutlet;
    std::unique_ptr<TransactionDao> m_sales;
    std::unique_ptr<ActiveOrderStore> m_activeOrders;
    std::unique_ptr<SecretStore> m_secrets;
    // What logged cloud answers are masked against, for the life of the till.
    std::unique_ptr<KnownSecrets> m_knownSecrets;
    std::unique_ptr<CloudClient> m_cloudClient;
    // One guard for the order engine and the cloud's table-state pull.
    std::unique_ptr<TableGuard> m_tableGuard;
    std::unique_ptr<ApiSyncService> m_cloud;
    std::unique_ptr<ErrorLogService> m_errorLog;
    // The realtime channel; the sync engine connects and routes it.
    std::unique_ptr<ReverbService> m_realtime;
    std::unique_ptr<SyncManagerService> m_sync;
    std::unique_ptr<FontScaleProvider> m_fontScale;
    std::unique_ptr<LocalReportService> m_reports;
    std::unique_ptr<ReportConfigs> m_reportConfigs;
    std::shared_ptr<StoredCatalogueRecords> m_catalogueRecords;
    std::unique_ptr<PosLookups> m_posLookups;
    std::unique_ptr<CustomerSalesStore> m_customerSales;
    std::unique_ptr<CustomerNoteStore> m_customerNotes;
    std::unique_ptr<CustomerRecords> m_customerRecords;
    std::unique_ptr<AttendanceStore> m_attendance;
    std::unique_ptr<EmployeeRecords> m_employeeRecords;
    std::unique_ptr<OutletLocalData> m_outletData;
    std::unique_ptr<StockHelper> m_stock;
    std::unique_ptr<OrderRevisionService> m_journal;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<RolePermissions> m_permissions;
    std::unique_ptr<SystemUiMode> m_uiMode;
    std::unique_ptr<BillingSessionService> m_billingSessions;
    std::unique_ptr<BillingServerService> m_billingServer;
    std::unique_ptr<SyncProgressNotifier> m_syncProgress;
    std::unique_ptr<TransactionSequenceService> m_sequences;
    // The outlet's peer key and the LAN services that read it at each message.
    std::unique_ptr<PeerOutletKey> m_peerKey;
    std::unique_ptr<PeerSyncStore> m_peerStore;
    std::unique_ptr<P2PEventProcessor> m_peerEvents;
    std::unique_ptr<P2PDiscoveryService> m_peerDiscovery;
    std::unique_ptr<P2PServerService> m_peerServer;
    std::unique_ptr<P2PClientService> m_peerClient;
    std::unique_ptr<LocalSyncService> m_peerSync;
    std::unique_ptr<ConnectivityWatcher> m_connectivity;
    std::unique_ptr<MultiPrinterManager> m_printers;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<VoidLogStore> m_voidLog;
    std::unique_ptr<OrderVoids> m_voids;
    std::unique_ptr<SaleCompletion> m_saleCompletion;
    std::unique_ptr<SplitProductFlow> m_splitProducts;
    std::unique_ptr<HeldOrderVoid> m_heldOrderVoid;
    std::unique_ptr<SalesFiguresStore> m_salesFigures;
    std::unique_ptr<CashEntryStore> m_cashEntries;
    std::unique_ptr<ShiftStore> m_shifts;
    std::unique_ptr<ShiftClosing> m_shiftClosing;
    std::unique_ptr<CashDrawer> m_cashDrawer;
    std::unique_ptr<ShiftHistory> m_shiftHistory;
    std::unique_ptr<DashboardLoader> m_dashboardFigures;
};
