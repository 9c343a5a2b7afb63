/*
 * Groups local stores by the service that uses them, so a benchmark can equip a service from a
 * single LocalDatabase. Each group owns its stores and bundles them into the service's `Stores` on
 * request. Keep the group alive for as long as the service built from it.
 */
#pragma once

// The stores the app root builds over its database, built the same way over
// a benchmark's database.
#include "cloud/api_sync_service.h"
#include "services/catalogue/stored_catalogue_records.h"
#include "store/catalogue/catalogue_store.h"
#include "store/catalogue/delivery_service_store.h"
#include "store/catalogue/extras_store.h"
#include "store/catalogue/inventory_store.h"
#include "store/catalogue/point_rule_store.h"
#include "store/catalogue/raw_material_store.h"
#include "store/customers/customer_store.h"
#include "store/outlet/outlet_settings_store.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/transaction_dao.h"
#include "store/staff/commission_group_store.h"
#include "store/staff/staff_store.h"
#include "store/sync/sync_log_store.h"
#include "store/sync/sync_queue_store.h"
#include "sync/sync_manager_service.h"

struct BenchCatalogueStores
{
    CatalogueStore catalogue;
    RawMaterialStore rawMaterials;
    ExtrasStore extras;
    InventoryStore inventory;

    explicit BenchCatalogueStores(LocalDatabase &local)
        : catalogue(local), rawMaterials(local), extras(local), inventory(local)
    { }

    // The bundle is filled by position, so this order must follow the fields of
    // StoredCatalogueRecords::Stores.
    StoredCatalogueRecords::Stores records() { return { catalogue, rawMaterials, extras, inventory }; }
};

// The catalogue pages' records over stores of their own.
class BenchCatalogueRecords : private BenchCatalogueStores, public StoredCatalogueRecords
{
public:
    // Bases are built in the order the class names them, so the stores are ready when records()
    // bundles them for the second base. Swapping the two bases would bundle stores that are not
    // built yet.
    explicit BenchCatalogueRecords(LocalDatabase &local)
        : BenchCatalogueStores(local), StoredCatalogueRecords(BenchCatalogueStores::records())
    { }
};

// The stores the cloud's endpoints keep its answers in.
struct BenchCloudStores
{
    CustomerStore customers;
    StaffStore staff;
    CommissionGroupStore commissionGroups;
    PointRuleStore pointRules;
    OutletSettingsStore outletSettings;
    DeliveryServiceStore deliveryServices;
    TableStateStore tableStates;
    SyncQueueStore syncQueue;
    SyncLogStore syncLog;
    // Goes into both bundles below, as `syncQueue` does.
    TransactionDao sales;

    explicit BenchCloudStores(LocalDatabase &local)
        : customers(local),
          staff(local),
          commissionGroups(local),
          pointRules(local),
          outletSettings(local),
          deliveryServices(local),
          tableStates(local),
          syncQueue(local),
          syncLog(local),
          sales(local)
    { }

    ApiSyncService::Stores cloud()
    {
        // Filled by position as well. `syncLog` is left out here; sync() is what passes it on.
        return { customers, staff, commissionGroups, pointRules, outletSettings, deliveryServices, tableStates,
            syncQueue, sales };
    }

    SyncManagerService::Stores sync() { return { syncQueue, syncLog, sales }; }
};
