/*
 * Serves the outlet switch by passing its questions to the stores and the database, and adds two
 * steps of its own: saving refused rows and wiping. keepRefusedRows() has to succeed before
 * wipeForNewOutlet() runs, since it reads its rows from the queue.
 */
#include "services/outlet_local_data.h"

#include "services/refused_rows_file.h"
#include "store/database/local_database.h"

#include <QFileInfo>

OutletLocalData::OutletLocalData(LocalDatabase &database, Stores stores, ForgetOutletSecrets forgetOutletSecrets)
    : m_database(database), m_stores(stores), m_forgetOutletSecrets(std::move(forgetOutletSecrets))
{ }

std::optional<OutletSwitchGuard::StoredOutlet> OutletLocalData::storedOutlet() const
{
    return OutletSwitchGuard::storedOutlet(m_stores.loadedOutlet);
}

Result<QList<SyncQueueStore::Waiting>> OutletLocalData::waitingBeforeWipe() const
{
    return m_stores.queue.waitingBeforeWipe();
}

Result<RefusedRowsFile::Kept> OutletLocalData::keepRefusedRows(const QDateTime &now) const
{
    Result<QList<SyncQueueStore::Refused>> refused = m_stores.queue.refusedBeforeWipe();
    if (!refused)
        return refused.error();
    // With nothing refused no file is written; the empty path makes OutletSwitchGuard::check()
    // leave out its notice.
    if (refused->isEmpty())
        return RefusedRowsFile::Kept {};
    Result<QString> written
        = RefusedRowsFile::write(refused.value(), QFileInfo(m_database.filePath()).absolutePath(), now);
    if (!written)
        return written.error();
    return RefusedRowsFile::Kept { int(refused->size()), written.value() };
}

QCoro::Task<Result<void>> OutletLocalData::wipeForNewOutlet()
{
    Result<void> cleared = m_database.clearForNewOutlet();
    // Awaited, so the caller gets the result only after the callback has finished; an empty
    // callback is skipped.
    if (cleared && m_forgetOutletSecrets)
        co_await m_forgetOutletSecrets();
    co_return cleared;
}

void OutletLocalData::cleanupOldData()
{
    m_database.cleanupOldData();
}
