#include "services/outlet_local_data.h"

#include "store/database/local_database.h"

OutletLocalData::OutletLocalData(LocalDatabase &database) : m_database(database)
{ }

std::optional<OutletSwitchGuard::StoredOutlet> OutletLocalData::storedOutlet() const
{
    return OutletSwitchGuard::storedOutlet(m_database);
}

Result<QList<SyncQueueStore::Waiting>> OutletLocalData::waitingBeforeWipe() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<SyncQueueStore::Waiting>>::failure(m_database.lastError());
    return SyncQueueStore(*db).waitingBeforeWipe();
}

Result<void> OutletLocalData::wipeForNewOutlet()
{
    return m_database.clearForNewOutlet();
}

void OutletLocalData::cleanupOldData()
{
    m_database.cleanupOldData();
}
