#pragma once

#include "config/preferences.h"
#include "orders/order_provider.h"
#include "printing/multi_printer_manager.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/transaction_sequence_service.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"
#include "support/cloud_fixture.h"

// The services an order engine under test uses beside the cloud fixture's
// own: a sync engine and the order-number service over the same client.
struct OrderEngineServices
{
    explicit OrderEngineServices(CloudFixture &cloud) : sync(cloud.database(), cloud.api()), sequences(cloud.api()) { }

    SyncManagerService sync;
    TransactionSequenceService sequences;
};

// The order engine's collaborators for a test: the fixture's database,
// preferences, device ids, table guard and cloud client, the test's peer
// service, and the process-wide rest.
inline OrderProvider::Collaborators orderProviderCollaborators(
    CloudFixture &cloud, OrderEngineServices &services, LocalSyncService *peerSync)
{
    OrderProvider::Collaborators with;
    with.database = &cloud.database();
    with.peerSync = peerSync;
    with.tableGuard = &cloud.tableGuard();
    with.preferences = &cloud.preferences();
    with.deviceIds = &cloud.deviceIds();
    with.sequences = &services.sequences;
    with.sales = &TransactionDao::instance();
    with.journal = &OrderRevisionService::instance();
    with.printers = &MultiPrinterManager::instance();
    with.sync = &services.sync;
    with.cloud = &cloud.api();
    return with;
}
