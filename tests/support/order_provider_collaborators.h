#pragma once

#include "config/preferences.h"
#include "orders/order_provider.h"
#include "printing/multi_printer_manager.h"
#include "services/device_id_service.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/transaction_sequence_service.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"

// The order engine's collaborators for a test: its own database and peer
// service, the process-wide rest (which the fixtures point at test objects).
inline OrderProvider::Collaborators orderProviderCollaborators(LocalDatabase *database, LocalSyncService *peerSync)
{
    OrderProvider::Collaborators with;
    with.database = database;
    with.peerSync = peerSync;
    with.tableGuard = &ApiSyncService::tableGuard();
    with.preferences = &Preferences::instance();
    with.deviceIds = &DeviceIdService::instance();
    // Holds no state: one serves every test.
    static TransactionSequenceService sequences;
    with.sequences = &sequences;
    with.sales = &TransactionDao::instance();
    with.journal = &OrderRevisionService::instance();
    with.printers = &MultiPrinterManager::instance();
    with.sync = &SyncManagerService::instance();
    return with;
}
