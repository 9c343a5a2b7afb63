#pragma once

#include "cloud/api_sync_service.h"
#include "services/catalogue/stored_catalogue_records.h"
#include "services/outlet_local_data.h"
#include "services/pos/pos_lookups.h"
#include "store/catalogue/catalogue_store.h"
#include "store/catalogue/delivery_service_store.h"
#include "store/catalogue/extras_store.h"
#include "store/catalogue/inventory_store.h"
#include "store/catalogue/package_item_store.h"
#include "store/catalogue/point_rule_store.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/catalogue/product_availability_store.h"
#include "store/catalogue/promo_picker_store.h"
#include "store/catalogue/raw_material_store.h"
#include "store/catalogue/redeem_product_store.h"
#include "store/customers/customer_store.h"
#include "store/outlet/outlet_settings_store.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/active_order_store.h"
#include "store/sales/transaction_dao.h"
#include "store/staff/commission_group_store.h"
#include "store/staff/staff_store.h"
#include "store/sync/error_log_store.h"
#include "store/sync/loaded_outlet_store.h"
#include "store/sync/sync_log_store.h"
#include "store/sync/sync_queue_store.h"
#include "sync/sync_manager_service.h"

class LocalDatabase;

// The stores the app root builds over its database, built the same way over
// a test's database, so a test hands a class the references it gets in the
// till. Must outlive whatever it is handed to.
class DatabaseStores
{
public:
    explicit DatabaseStores(LocalDatabase &database);

    StoredCatalogueRecords::Stores catalogueRecords();
    PosLookups::Stores posLookups();
    ApiSyncService::Stores cloud();
    SyncManagerService::Stores sync();
    OutletLocalData::Stores outletData();

    CatalogueStore catalogue;
    RawMaterialStore rawMaterials;
    ExtrasStore extras;
    InventoryStore inventory;
    PosCatalogueStore posCatalogue;
    CommissionGroupStore commissionGroups;
    PackageItemStore packages;
    ProductAvailabilityStore availability;
    RedeemProductStore redeemProducts;
    PromoPickerStore promoPicker;
    CustomerStore customers;
    StaffStore staff;
    PointRuleStore pointRules;
    OutletSettingsStore outletSettings;
    DeliveryServiceStore deliveryServices;
    TableStateStore tableStates;
    ErrorLogStore errorLogs;
    SyncQueueStore syncQueue;
    SyncLogStore syncLog;
    LoadedOutletStore loadedOutlet;
    TransactionDao sales;
    ActiveOrderStore activeOrders;
};

// The catalogue pages' records over stores of their own, for a test that
// hands the records on by shared pointer.
class OwnedCatalogueRecords : private DatabaseStores, public StoredCatalogueRecords
{
public:
    explicit OwnedCatalogueRecords(LocalDatabase &database);
};

// The selling screen's lookups together with the stores they read.
class OwnedPosLookups
{
public:
    explicit OwnedPosLookups(LocalDatabase &database);
    const PosLookups &lookups() const { return m_lookups; }

private:
    DatabaseStores m_stores;
    PosLookups m_lookups;
};
