/*
 * Answers how many local records still wait for upload by adding up one count query per table. The
 * database is looked up anew on each call: the one passed to the constructor if there is one, else
 * the shared LocalDatabase. A missing connection or a failed query ends the call with a failure.
 */
#include "services/sync/sync_manager_service.h"

#include "database/local_database.h"
#include "database/sql/database.h"
#include "database/sql/statement.h"
#include "utils/log.h"

SyncManagerService &SyncManagerService::instance()
{
    static SyncManagerService engine;
    return engine;
}

SyncManagerService::SyncManagerService(LocalDatabase *database, QObject *parent) : QObject(parent), m_database(database)
{ }

LocalDatabase &SyncManagerService::localDatabase() const
{
    return m_database ? *m_database : LocalDatabase::instance();
}

Result<int> SyncManagerService::getPendingSyncCount()
{
    LocalDatabase &local = localDatabase();
    sql::Database *db = local.database();
    if (!db)
        return Result<int>::failure(local.lastError());

    // The records the operator waits to see uploaded; failed rows wait for a
    // forced sync and are not counted.
    static const QByteArray kQueries[] = {
        "SELECT count(*) FROM transactions WHERE sync_status = 'pending'",
        "SELECT count(*) FROM attendance WHERE sync_status = 'pending'",
        "SELECT count(*) FROM shifts WHERE sync_status = 'pending'",
        "SELECT count(*) FROM cash_register_entries WHERE sync_status = 'pending'",
        "SELECT count(*) FROM customers WHERE sync_status = 'pending'",
    };
    int total = 0;
    for (const QByteArray &query : kQueries) {
        sql::Statement count = db->prepare(query);
        // A count query yields one row even on an empty table, so anything but Row is an error.
        if (count.step() != sql::Step::Row) {
            const QString error = count.errorText().isEmpty() ? db->lastErrorText() : count.errorText();
            QIV_WARN("Sync") << "getPendingSyncCount failed:" << error;
            // One failed table fails the whole count; a partial total would look like fewer
            // waiting records.
            return Result<int>::failure(error);
        }
        total += count.integer(0);
    }
    return total;
}
