#pragma once

#include "config/preferences.h"
#include "orders/order_provider.h"
#include "printing/multi_printer_manager.h"
#include "services/device_id_service.h"
#include "services/settings/outlet_info.h"
#include "services/stock_helper.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/transaction_sequence_service.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"

// The order engine's collaborators for a test: the sale and journal stores
// and the printer manager over the test's own database, its own peer service,
// the process-wide rest (which the fixtures point at test objects). Build it
// after the database and drop it before the database goes.
class OrderEngineParts
{
public:
    OrderEngineParts(LocalDatabase &database, LocalSyncService &peerSync)
        : sales(database),
          stock(database),
          journal(database, stock),
          outlet(database, Preferences::instance()),
          printers(database, Preferences::instance(), outlet),
          m_database(database),
          m_peerSync(peerSync)
    { }

    OrderProvider::Collaborators collaborators()
    {
        OrderProvider::Collaborators with;
        with.database = &m_database;
        with.peerSync = &m_peerSync;
        with.tableGuard = &ApiSyncService::tableGuard();
        with.preferences = &Preferences::instance();
        with.deviceIds = &DeviceIdService::instance();
        with.sequences = &sequences;
        with.sales = &sales;
        with.journal = &journal;
        with.stock = &stock;
        with.printers = &printers;
        with.sync = &SyncManagerService::instance();
        return with;
    }

    TransactionSequenceService sequences;
    TransactionDao sales;
    StockHelper stock;
    OrderRevisionService journal;
    OutletInfo outlet;
    MultiPrinterManager printers;

private:
    LocalDatabase &m_database;
    LocalSyncService &m_peerSync;
};
