/*
 * Builds the till's long-lived objects and connects them to one another. The constructor makes the
 * preferences, database, stores and services; the accessors after it make the order, shift and
 * sign-in objects on their first call and return the same ones from then on. Accessors call each
 * other for what they need, so voids() also makes orders(), and cashDrawer() also makes auth().
 * Collaborators are passed as references and plain pointers that own nothing, so the context must
 * outlive whatever uses them. The accessors take no lock and belong on one thread.
 */
#include "app/app_context.h"

#include "billing/billing_server_service.h"
#include "billing/billing_session_service.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "cloud/table_guard.h"
#include "cloud/transaction_sequence_service.h"
#include "config/app_environment.h"
#include "config/app_paths.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "config/system_secret_store.h"
#include "orders/held_order_void.h"
#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "orders/payment_lookups.h"
#include "orders/sale_completion.h"
#include "orders/split_product_flow.h"
#include "p2p/local_sync_service.h"
#include "p2p/p2p_event_processor.h"
#include "p2p/peer_outlet_key.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "providers/role_permissions.h"
#include "providers/sync_progress_notifier.h"
#include "realtime/reverb_service.h"
#include "services/catalogue/stored_catalogue_records.h"
#include "services/connectivity_watcher.h"
#include "services/customers/stored_customer_records.h"
#include "services/error_log_service.h"
#include "services/outlet_local_data.h"
#include "services/pos/pos_lookups.h"
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/dashboard_loader.h"
#include "services/shifts/shift_closing.h"
#include "services/shifts/shift_history.h"
#include "services/staff/stored_employee_records.h"
#include "services/void_log_store.h"
#include "store/catalogue/catalogue_store.h"
#include "store/catalogue/delivery_service_store.h"
#include "store/catalogue/extras_store.h"
#include "store/catalogue/inventory_store.h"
#include "store/catalogue/package_item_store.h"
#include "store/catalogue/payment_method_store.h"
#include "store/catalogue/point_rule_store.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/catalogue/product_availability_store.h"
#include "store/catalogue/promo_picker_store.h"
#include "store/catalogue/raw_material_store.h"
#include "store/catalogue/redeem_product_store.h"
#include "store/customers/customer_note_store.h"
#include "store/customers/customer_sales_store.h"
#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "store/outlet/outlet_settings_store.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/active_order_store.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/sale_customer_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"
#include "store/sales/stock_helper.h"
#include "store/sales/transaction_dao.h"
#include "store/staff/attendance_store.h"
#include "store/staff/commission_group_store.h"
#include "store/staff/permission_store.h"
#include "store/staff/staff_store.h"
#include "store/sync/loaded_outlet_store.h"
#include "store/sync/peer_sync_store.h"
#include "store/sync/sync_log_store.h"
#include "store/sync/sync_queue_store.h"
#include "sync/sync_manager_service.h"
#include "ui/system_ui_mode.h"

namespace {

// A null string counts as empty, so an option left unset takes the fallback. The caller works out
// the fallback before the call, even when `given` wins.
QString orDefault(const QString &given, const QString &fallback)
{
    return given.isEmpty() ? fallback : given;
}

} // namespace

// Members are initialized in the order the class declares them, whatever order this list has, so a
// member dereferenced here must be declared before its user. Lambdas that capture `this` escape
// that rule, because they look the member up when called: the outlet data's callback names
// m_peerSync, which is built later, and cloudHooks() does the same for several services. An empty
// data folder option falls back to AppPaths, and a folder "/data" gives the database
// "/data/qiv_pos.db". A secret store passed in the options replaces the system one, which lets a
// caller keep secrets elsewhere.
AppContext::AppContext(Options options)
    : m_dataFolder(orDefault(options.dataFolder, AppPaths::dataDir())),
      m_preferences(std::make_unique<Preferences>(orDefault(options.preferencesFile, AppPaths::preferencesFile()))),
      m_deviceIds(std::make_unique<DeviceIdService>(*m_preferences)),
      m_database(std::make_unique<LocalDatabase>(
          m_dataFolder + QStringLiteral("/qiv_pos.db"), [ids = m_deviceIds.get()] { return ids->deviceIdNow(); })),
      m_catalogue(std::make_unique<CatalogueStore>(*m_database)),
      m_rawMaterials(std::make_unique<RawMaterialStore>(*m_database)),
      m_extras(std::make_unique<ExtrasStore>(*m_database)),
      m_inventory(std::make_unique<InventoryStore>(*m_database)),
      m_posCatalogue(std::make_unique<PosCatalogueStore>(*m_database)),
      m_commissionGroups(std::make_unique<CommissionGroupStore>(*m_database)),
      m_packages(std::make_unique<PackageItemStore>(*m_database)),
      m_availability(std::make_unique<ProductAvailabilityStore>(*m_database)),
      m_redeemProducts(std::make_unique<RedeemProductStore>(*m_database)),
      m_promoPicker(std::make_unique<PromoPickerStore>(*m_database)),
      m_customers(std::make_unique<CustomerStore>(*m_database)),
      m_staff(std::make_unique<StaffStore>(*m_database)),
      m_permissionStore(std::make_unique<PermissionStore>(*m_database)),
      m_paymentMethods(std::make_unique<PaymentMethodStore>(*m_database)),
      m_saleCustomers(std::make_unique<SaleCustomerStore>(*m_database)),
      m_pointRules(std::make_unique<PointRuleStore>(*m_database)),
      m_outletSettings(std::make_unique<OutletSettingsStore>(*m_database)),
      m_deliveryServices(std::make_unique<DeliveryServiceStore>(*m_database)),
      m_tableStates(std::make_unique<TableStateStore>(*m_database)),
      m_errorLogs(std::make_unique<ErrorLogStore>(*m_database)),
      m_syncQueue(std::make_unique<SyncQueueStore>(*m_database)),
      m_syncLog(std::make_unique<SyncLogStore>(*m_database)),
      m_loadedOutlet(std::make_unique<LoadedOutletStore>(*m_database)),
      m_sales(std::make_unique<TransactionDao>(*m_database)),
      m_activeOrders(std::make_unique<ActiveOrderStore>(*m_database)),
      m_secrets(options.secrets ? std::move(options.secrets)
                                : std::make_unique<SystemSecretStore>(QStringLiteral("qivpos"), m_dataFolder)),
      m_knownSecrets(std::make_unique<KnownSecrets>()),
      m_cloudClient(std::make_unique<CloudClient>(*m_preferences, *m_deviceIds, *m_secrets, *m_knownSecrets)),
      m_tableGuard(std::make_unique<TableGuard>()),
      m_cloud(std::make_unique<ApiSyncService>(*m_cloudClient, *m_database,
          ApiSyncService::Stores { *m_customers, *m_staff, *m_commissionGroups, *m_pointRules, *m_outletSettings,
              *m_deliveryServices, *m_tableStates, *m_syncQueue, *m_sales },
          *m_tableGuard, cloudHooks())),
      m_errorLog(std::make_unique<ErrorLogService>(*m_errorLogs, *m_cloudClient)),
      m_realtime(std::make_unique<ReverbService>(*m_cloudClient, AppEnvironment::realtimeAppKey())),
      m_sync(std::make_unique<SyncManagerService>(
          *m_database, SyncManagerService::Stores { *m_syncQueue, *m_syncLog, *m_sales }, *m_cloud, *m_realtime)),
      m_fontScale(std::make_unique<FontScaleProvider>(*m_preferences)),
      m_reports(std::make_unique<LocalReportService>(m_database->filePath())),
      m_reportConfigs(std::make_unique<ReportConfigs>(*m_reports)),
      m_catalogueRecords(std::make_shared<StoredCatalogueRecords>(
          StoredCatalogueRecords::Stores { *m_catalogue, *m_rawMaterials, *m_extras, *m_inventory })),
      m_posLookups(
          std::make_unique<PosLookups>(PosLookups::over(PosLookups::Stores { *m_posCatalogue, *m_commissionGroups,
              *m_extras, *m_packages, *m_availability, *m_customers, *m_redeemProducts, *m_promoPicker }))),
      m_customerSales(std::make_unique<CustomerSalesStore>(*m_database)),
      m_customerNotes(std::make_unique<CustomerNoteStore>(*m_database)),
      m_customerRecords(std::make_unique<StoredCustomerRecords>(*m_customerSales, *m_customerNotes)),
      m_attendance(std::make_unique<AttendanceStore>(*m_database)),
      m_employeeRecords(std::make_unique<StoredEmployeeRecords>(*m_staff)),
      // The outlet's peer key goes with its data; the coordinator exists by
      // the time a wipe runs.
      m_outletData(std::make_unique<OutletLocalData>(*m_database,
          OutletLocalData::Stores { *m_syncQueue, *m_loadedOutlet }, [this] { return m_peerSync->forgetOutletKey(); })),
      m_stock(std::make_unique<StockHelper>(*m_database)),
      m_journal(std::make_unique<OrderRevisionService>(*m_database, *m_stock)),
      m_outlet(std::make_unique<OutletInfo>(*m_database, *m_preferences)),
      m_permissions(std::make_unique<RolePermissions>(*m_database)),
      m_uiMode(std::make_unique<SystemUiMode>()),
      m_billingSessions(std::make_unique<BillingSessionService>(*m_database)),
      m_billingServer(std::make_unique<BillingServerService>(*m_billingSessions, *m_database)),
      m_syncProgress(std::make_unique<SyncProgressNotifier>()),
      m_sequences(std::make_unique<TransactionSequenceService>(*m_cloudClient)),
      m_peerKey(std::make_unique<PeerOutletKey>(*m_secrets)),
      m_peerStore(std::make_unique<PeerSyncStore>(*m_database)),
      m_peerEvents(std::make_unique<P2PEventProcessor>(*m_journal, *m_peerStore)),
      m_peerDiscovery(std::make_unique<P2PDiscoveryService>(P2PDiscoveryService::Collaborators {
                                                                [this] { return m_deviceIds->getDeviceId(); },
                                                                [this] { return m_peerKey->bytes(); },
                                                                [] { return QDateTime::currentMSecsSinceEpoch(); },
                                                            },
          options.peerSync.discovery)),
      m_peerServer(std::make_unique<P2PServerService>(P2PServerService::Collaborators {
                                                          [this] { return m_peerKey->bytes(); },
                                                          [] { return QDateTime::currentMSecsSinceEpoch(); },
                                                      },
          options.peerSync.server)),
      m_peerClient(std::make_unique<P2PClientService>(P2PClientService::Collaborators {
                                                          [this] { return m_peerKey->bytes(); },
                                                          [] { return QDateTime::currentMSecsSinceEpoch(); },
                                                      },
          options.peerSync.client)),
      m_peerSync(std::make_unique<LocalSyncService>(peerSyncCollaborators())),
      m_connectivity(std::make_unique<ConnectivityWatcher>()),
      m_printers(std::make_unique<MultiPrinterManager>(*m_database, *m_preferences, *m_outlet))
{ }

// The returned pointer shares ownership of the records object alone. The stores it was built from
// still belong to this context, so a holder should let go before the context does.
std::shared_ptr<CatalogueRecords> AppContext::catalogueRecords() const
{
    return m_catalogueRecords;
}

// This body runs before any member is destroyed, so the three objects released here go while the
// database, cloud and sync services they were given still exist.
AppContext::~AppContext()
{
    // Pages may still read the state holders while the window closes, so
    // the root releases the window before the context goes.
    m_orders.reset();
    // Released ahead of the cloud service, outlet info and secret store it was built with.
    m_auth.reset();
    m_appState.reset();
}

// The cloud's calls back into the till. They run only after construction,
// when the services they reach exist.
ApiSyncService::Hooks AppContext::cloudHooks()
{
    // Called while m_cloud is still being built, before the services named below exist. Each hook
    // therefore captures `this` and reads the member when it runs; copying a pointer such as
    // m_sync.get() here would read a member that is not constructed yet.
    ApiSyncService::Hooks hooks;
    // Hands the flush's own result back, so the cloud side can follow it to its end.
    hooks.flushErrorLogs = [this] { return m_errorLog->flushPendingLogs(); };
    // The sync manager is built over the cloud service, so the cloud service cannot be given it at
    // construction. This hook is the way back.
    hooks.requestPush = [this] {
        m_sync->notifyLocalChange();
        // The result is dropped, so the hook returns without waiting for the push to finish.
        m_sync->triggerPushNow();
    };
    // The return type must be spelled out, since a coroutine lambda cannot have it deduced. The
    // captured `this` lives in the lambda object, not in the coroutine's frame, so the stored hook
    // has to stay in place until the task has finished.
    hooks.reloadReaders = [this]() -> QCoro::Task<void> {
        // Awaited first, so the permissions and the peer-sync mode are looked at again only once
        // the outlet's details have been reloaded.
        co_await m_outlet->reload();
        m_permissions->reload();
        // A peer-sync mode changed in the cloud takes effect now; the
        // download does not wait for peer sync to start or stop.
        m_peerSync->evaluateAndApply();
    };
    return hooks;
}

// The connectivity watcher is built after the coordinator; the coordinator
// asks for it only from init(), when it exists.
LocalSyncService::Collaborators AppContext::peerSyncCollaborators()
{
    // Runs during construction, while m_peerSync is being made. The six peer objects below are
    // read at once with get(), so they must be declared before m_peerSync, or the coordinator
    // would be handed pointers from unbuilt members.
    LocalSyncService::Collaborators with;
    with.store = m_peerStore.get();
    with.processor = m_peerEvents.get();
    with.discovery = m_peerDiscovery.get();
    with.server = m_peerServer.get();
    with.client = m_peerClient.get();
    with.key = m_peerKey.get();
    // Asked for on each call instead of being copied here, so the coordinator does not hold on to
    // an id of its own.
    with.deviceId = [this] { return m_deviceIds->getDeviceId(); };
    // Goes through `this` because m_connectivity has no object yet at this point; a pointer taken
    // now would be of no use later.
    with.isOnline = [this] { return m_connectivity->isOnline(); };
    // `context` bounds the subscription: Qt drops the connection when that object is destroyed, so
    // `onChange` is not called for a receiver that has gone.
    with.watchConnectivity = [this](QObject *context, std::function<void()> onChange) {
        // The callback is moved into the slot and lives as long as the connection. The signal's
        // bool is discarded, so a receiver that needs the new state asks isOnline().
        QObject::connect(m_connectivity.get(), &ConnectivityWatcher::onlineChanged, context,
            [onChange = std::move(onChange)](bool) { onChange(); });
    };
    // The same wall clock that the discovery, server and client are given, in milliseconds since
    // the epoch, so times taken by any of them can be compared.
    with.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return with;
}

// The first call builds the order engine over services the constructor has already made; later
// calls return that same engine. Callers get a reference and must not keep it past the context's
// destruction.
OrderProvider &AppContext::orders()
{
    if (!m_orders) {
        OrderProvider::Collaborators with;
        with.database = m_database.get();
        // The same coordinator that cloudHooks() re-evaluates after a download, so the engine and
        // the cloud side act on one peer-sync state.
        with.peerSync = m_peerSync.get();
        with.tableGuard = m_tableGuard.get();
        with.preferences = m_preferences.get();
        with.deviceIds = m_deviceIds.get();
        with.sequences = m_sequences.get();
        with.sales = m_sales.get();
        with.journal = m_journal.get();
        with.stock = m_stock.get();
        with.printers = m_printers.get();
        with.sync = m_sync.get();
        with.cloud = m_cloud.get();
        m_orders = std::make_unique<OrderProvider>(std::move(with));
    }
    return *m_orders;
}

OrderVoids &AppContext::voids()
{
    if (!m_voids) {
        OrderVoids::Collaborators with;
        // Goes through the accessor because m_orders is null until someone asks for it. Taking
        // m_orders.get() here would make the result depend on which page was opened first.
        with.orders = &orders();
        with.database = m_database.get();
        with.activeOrders = m_activeOrders.get();
        with.sales = m_sales.get();
        with.stock = m_stock.get();
        with.journal = m_journal.get();
        with.peerSync = m_peerSync.get();
        with.cloud = m_cloud.get();
        with.sync = m_sync.get();
        m_voids = std::make_unique<OrderVoids>(with);
    }
    return *m_voids;
}

// Pays through the same order engine that orders() returns, building it if no one has asked for it
// yet.
SaleCompletion &AppContext::saleCompletion()
{
    if (!m_saleCompletion) {
        SaleCompletion::Collaborators with;
        with.database = m_database.get();
        with.sales = m_sales.get();
        with.orders = &orders();
        with.sync = m_sync.get();
        with.cloud = m_cloud.get();
        with.deviceIds = m_deviceIds.get();
        with.stock = m_stock.get();
        // The points call comes as a callable made over the cloud service, beside the plain
        // `cloud` pointer above.
        with.earnPoints = PaymentLookups::cloudEarnPoints(m_cloud.get());
        m_saleCompletion = std::make_unique<SaleCompletion>(std::move(with));
    }
    return *m_saleCompletion;
}

SplitProductFlow &AppContext::splitProducts()
{
    // The collaborators are given by position, so the order engine, stock helper and database must
    // stay in the order of the struct's fields.
    if (!m_splitProducts)
        m_splitProducts = std::make_unique<SplitProductFlow>(
            SplitProductFlow::Collaborators { &orders(), m_stock.get(), m_database.get() });
    return *m_splitProducts;
}

// Works with the same objects as voids(), less the journal and the peer sync. The two are separate
// objects over one order engine, so either can be asked for first.
HeldOrderVoid &AppContext::heldOrderVoid()
{
    if (!m_heldOrderVoid) {
        HeldOrderVoid::Collaborators with;
        with.orders = &orders();
        with.database = m_database.get();
        with.activeOrders = m_activeOrders.get();
        with.sales = m_sales.get();
        with.stock = m_stock.get();
        with.cloud = m_cloud.get();
        with.sync = m_sync.get();
        m_heldOrderVoid = std::make_unique<HeldOrderVoid>(with);
    }
    return *m_heldOrderVoid;
}

ShiftClosing &AppContext::shiftClosing()
{
    if (!m_shiftClosing) {
        // Must come before the get() calls below, which would otherwise pass null for the sales
        // figures, cash entries and shifts.
        buildShiftStores();
        ShiftClosing::Collaborators with;
        // auth() makes the sign-in state if it does not exist yet, so the session is always taken
        // over the one AuthProvider the context keeps.
        with.session = ShiftSession::over(auth());
        with.sales = m_salesFigures.get();
        with.cashEntries = m_cashEntries.get();
        with.shifts = m_shifts.get();
        with.printers = m_printers.get();
        with.outlet = m_outlet.get();
        with.database = m_database.get();
        // Unlike the hooks in cloudHooks(), this can capture the pointer itself: accessors run
        // after construction, when m_cloud is set. The id is still asked for on each call.
        with.deviceId = [cloud = m_cloud.get()] { return cloud->getDeviceId(); };
        // Not awaited: the closing goes on while the push runs.
        with.requestPush = [sync = m_sync.get()] { sync->triggerPushNow(); };
        m_shiftClosing = std::make_unique<ShiftClosing>(std::move(with));
    }
    return *m_shiftClosing;
}

// Makes the stores shared by the shift closing, the cash drawer and the shift history. Each is
// checked on its own and never replaced, because objects built earlier hold plain pointers to
// them: if cashDrawer() came first, shiftClosing() gets the same sales figures and cash entries.
void AppContext::buildShiftStores()
{
    if (!m_salesFigures)
        m_salesFigures = std::make_unique<SalesFiguresStore>(*m_database);
    if (!m_cashEntries)
        m_cashEntries = std::make_unique<CashEntryStore>(*m_database);
    if (!m_shifts)
        m_shifts = std::make_unique<ShiftStore>(*m_database);
}

// Uses two of the three shift stores; buildShiftStores() makes the third as well, ready for the
// other shift accessors.
CashDrawer &AppContext::cashDrawer()
{
    if (!m_cashDrawer) {
        buildShiftStores();
        CashDrawer::Collaborators with;
        with.session = ShiftSession::over(auth());
        with.sales = m_salesFigures.get();
        with.cashEntries = m_cashEntries.get();
        with.deviceId = [cloud = m_cloud.get()] { return cloud->getDeviceId(); };
        // The body is taken by value and moved on, so it is not copied again on its way to the
        // cloud. The call's result goes back to the drawer, unlike that of the push below.
        with.postEntry = [cloud = m_cloud.get()](OrderedJson body) { return cloud->postCashEntry(std::move(body)); };
        // Not awaited: the entry is saved whatever the push does.
        with.requestPush = [sync = m_sync.get()] { sync->triggerPushNow(); };
        m_cashDrawer = std::make_unique<CashDrawer>(std::move(with));
    }
    return *m_cashDrawer;
}

ShiftHistory &AppContext::shiftHistory()
{
    if (!m_shiftHistory) {
        buildShiftStores();
        // Filled by position: session, shifts, sales figures, cash entries, printers. This order
        // differs from the one in which the other shift accessors assign their fields.
        m_shiftHistory = std::make_unique<ShiftHistory>(ShiftHistory::Collaborators {
            ShiftSession::over(auth()), m_shifts.get(), m_salesFigures.get(), m_cashEntries.get(), m_printers.get() });
    }
    return *m_shiftHistory;
}

// The loader gets only the path of the database file, as the report service does, and not the
// LocalDatabase object the stores share. The path is read once, on the first call.
DashboardLoader &AppContext::dashboardFigures()
{
    if (!m_dashboardFigures)
        m_dashboardFigures = std::make_unique<DashboardLoader>(m_database->filePath());
    return *m_dashboardFigures;
}

// Needs nothing from the other services, so it can be asked for at any time without building more.
VoidLogStore &AppContext::voidLog()
{
    if (!m_voidLog)
        m_voidLog = std::make_unique<VoidLogStore>();
    return *m_voidLog;
}

// Also stands alone, but the destructor releases it explicitly, after the orders and the sign-in
// state.
AppState &AppContext::appState()
{
    if (!m_appState)
        m_appState = std::make_unique<AppState>();
    return *m_appState;
}

// Shift closing, cash drawer and shift history take their session from this object, so the first
// of them to be asked for also creates it.
AuthProvider &AppContext::auth()
{
    if (!m_auth) {
        AuthProvider::Collaborators with;
        with.cloud = m_cloud.get();
        // This outlet and the permissions below are the objects the cloud's reloadReaders hook
        // refreshes, so the sign-in state shares them with the download instead of keeping its
        // own.
        with.outlet = m_outlet.get();
        with.permissions = m_permissions.get();
        with.staff = m_staff.get();
        with.permissionStore = m_permissionStore.get();
        // The secret store and the known secrets are the ones the cloud client was built with.
        // Giving sign-in separate ones would leave the two sides working from different secrets.
        with.secrets = m_secrets.get();
        with.knownSecrets = m_knownSecrets.get();
        m_auth = std::make_unique<AuthProvider>(*m_database, *m_preferences, std::move(with));
    }
    return *m_auth;
}
