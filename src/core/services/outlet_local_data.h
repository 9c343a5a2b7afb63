#pragma once

#include "services/outlet_switch_guard.h"
#include "store/sync/sync_queue_store.h"
#include "utils/result.h"

#include <QList>

#include <optional>

class LocalDatabase;

// The local data of the outlet this till holds, as the outlet switch sees
// it: whose it is, what of it is still unsent, and its wipe.
class OutletLocalData
{
public:
    explicit OutletLocalData(LocalDatabase &database);

    std::optional<OutletSwitchGuard::StoredOutlet> storedOutlet() const;
    // What still waits for upload, per kind of row.
    Result<QList<SyncQueueStore::Waiting>> waitingBeforeWipe() const;
    // Empties the outlet's tables for another outlet.
    Result<void> wipeForNewOutlet();
    // Drops old rows off the thread of the caller; nobody waits for it.
    void cleanupOldData();

private:
    LocalDatabase &m_database;
};
