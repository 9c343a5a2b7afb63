/*
 * Builds one set of stores over a single database and hands out the groups of them that the
 * services and lookups ask for. A group picks from the same members each time, so two classes
 * given the same store see the same object. The two owning classes at the end keep the stores
 * alive together with what reads them.
 */
#include "support/database_stores.h"

DatabaseStores::DatabaseStores(LocalDatabase &database)
    : catalogue(database),
      rawMaterials(database),
      extras(database),
      inventory(database),
      posCatalogue(database),
      commissionGroups(database),
      packages(database),
      availability(database),
      redeemProducts(database),
      promoPicker(database),
      customers(database),
      staff(database),
      pointRules(database),
      outletSettings(database),
      deliveryServices(database),
      tableStates(database),
      errorLogs(database),
      syncQueue(database),
      syncLog(database),
      loadedOutlet(database),
      sales(database),
      activeOrders(database)
{ }

StoredCatalogueRecords::Stores DatabaseStores::catalogueRecords()
{
    return { catalogue, rawMaterials, extras, inventory };
}

PosLookups::Stores DatabaseStores::posLookups()
{
    return { posCatalogue, commissionGroups, extras, packages, availability, customers, redeemProducts, promoPicker };
}

ApiSyncService::Stores DatabaseStores::cloud()
{
    return { customers, staff, commissionGroups, pointRules, outletSettings, deliveryServices, tableStates, syncQueue,
        sales };
}

SyncManagerService::Stores DatabaseStores::sync()
{
    return { syncQueue, syncLog, sales };
}

OutletLocalData::Stores DatabaseStores::outletData()
{
    return { syncQueue, loadedOutlet };
}

// The private base is listed first, so the stores exist before the records take them, and are
// destroyed after them.
OwnedCatalogueRecords::OwnedCatalogueRecords(LocalDatabase &database)
    : DatabaseStores(database), StoredCatalogueRecords(DatabaseStores::catalogueRecords())
{ }

// m_stores is declared before m_lookups, so it is built first and destroyed last; the lookups
// depend on that order.
OwnedPosLookups::OwnedPosLookups(LocalDatabase &database)
    : m_stores(database), m_lookups(PosLookups::over(m_stores.posLookups()))
{ }
