#pragma once

#include "services/outlet_switch_guard.h"
#include "services/refused_rows_file.h"
#include "store/sync/sync_queue_store.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class LoadedOutletStore;
class LocalDatabase;

// The local data of the outlet this till holds, as the outlet switch sees
// it: whose it is, what of it is still unsent, and its wipe.
class OutletLocalData
{
public:
    // Forgets what the till keeps outside the database for the outlet (the
    // LAN peer key); not awaited by anything but the wipe.
    using ForgetOutletSecrets = std::function<QCoro::Task<void>()>;

    // What is unsent, and whose the data is; they must outlive this object.
    struct Stores
    {
        SyncQueueStore &queue;
        LoadedOutletStore &loadedOutlet;
    };

    OutletLocalData(LocalDatabase &database, Stores stores, ForgetOutletSecrets forgetOutletSecrets = {});

    std::optional<OutletSwitchGuard::StoredOutlet> storedOutlet() const;
    // What still waits for upload, per kind of row; rows the cloud refused
    // are not waited for.
    Result<QList<SyncQueueStore::Waiting>> waitingBeforeWipe() const;

    // Writes the rows the cloud refused to a file in the data folder (the
    // database's), before a wipe takes them.
    Result<RefusedRowsFile::Kept> keepRefusedRows(const QDateTime &now) const;
    // Empties the outlet's tables for another outlet and forgets its
    // secrets with them; the secrets stay when the tables could not be emptied.
    QCoro::Task<Result<void>> wipeForNewOutlet();
    // Drops old rows off the thread of the caller; nobody waits for it.
    void cleanupOldData();

private:
    LocalDatabase &m_database;
    Stores m_stores;
    ForgetOutletSecrets m_forgetOutletSecrets;
};
