#pragma once

#include "cloud/api_sync_service.h"
#include "cloud/transaction_sequence_service.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "orders/order_provider.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/stock_helper.h"
#include "store/sales/transaction_dao.h"
#include "support/cloud_fixture.h"
#include "sync/sync_manager_service.h"

// The order engine's collaborators for a test: the cloud fixture's database,
// preferences, device ids, table guard and cloud client, the test's own peer
// service, and a sync engine, order-number service, sale and journal stores
// and printer manager over the same. Build it after the fixture and drop it
// before the fixture goes.
class OrderEngineParts
{
public:
    OrderEngineParts(CloudFixture &cloud, LocalSyncService &peerSync)
        : sync(cloud.database(), cloud.stores().sync(), cloud.api()),
          sequences(cloud.client()),
          sales(cloud.database()),
          stock(cloud.database()),
          journal(cloud.database(), stock),
          outlet(cloud.database(), cloud.preferences()),
          printers(cloud.database(), cloud.preferences(), outlet),
          m_cloud(cloud),
          m_peerSync(peerSync)
    { }

    OrderProvider::Collaborators collaborators()
    {
        OrderProvider::Collaborators with;
        with.database = &m_cloud.database();
        with.peerSync = &m_peerSync;
        with.tableGuard = &m_cloud.tableGuard();
        with.preferences = &m_cloud.preferences();
        with.deviceIds = &m_cloud.deviceIds();
        with.sequences = &sequences;
        with.sales = &sales;
        with.journal = &journal;
        with.stock = &stock;
        with.printers = &printers;
        with.sync = &sync;
        with.cloud = &m_cloud.api();
        return with;
    }

    SyncManagerService sync;
    TransactionSequenceService sequences;
    TransactionDao sales;
    StockHelper stock;
    OrderRevisionService journal;
    OutletInfo outlet;
    MultiPrinterManager printers;

private:
    CloudFixture &m_cloud;
    LocalSyncService &m_peerSync;
};
