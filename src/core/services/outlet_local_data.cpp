#include "services/outlet_local_data.h"

#include "store/database/local_database.h"

OutletLocalData::OutletLocalData(LocalDatabase &database, ForgetOutletSecrets forgetOutletSecrets)
    : m_database(database), m_forgetOutletSecrets(std::move(forgetOutletSecrets))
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

QCoro::Task<Result<void>> OutletLocalData::wipeForNewOutlet()
{
    Result<void> cleared = m_database.clearForNewOutlet();
    if (cleared && m_forgetOutletSecrets)
        co_await m_forgetOutletSecrets();
    co_return cleared;
}

void OutletLocalData::cleanupOldData()
{
    m_database.cleanupOldData();
}
