/*
 * Keeps a table of order ids that still await the cloud's answer. An id enters through record, is
 * handed out in batches by due, and then leaves through remove or has its refusal counted. The
 * instance methods ask LocalDatabase for the connection on each call and return its last error
 * when there is none. isPending is static and reads through the connection its caller already
 * holds.
 */
#include "store/sales/pending_completion_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"

PendingCompletionStore::PendingCompletionStore(LocalDatabase &database) : m_database(database)
{ }

// A repeated call changes neither createdAt nor retryCount, so the order keeps its place in the
// queue and its refusals so far.
Result<void> PendingCompletionStore::record(const QString &orderId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db
        ->prepare("INSERT OR IGNORE INTO pending_order_completions (id, createdAt, retryCount) "
                  "VALUES (?, ?, 0)")
        .bindAll(orderId, IsoTime::nowLocalIso())
        .exec();
}

Result<void> PendingCompletionStore::remove(const QString &orderId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("DELETE FROM pending_order_completions WHERE id = ?").bindAll(orderId).exec();
}

Result<QStringList> PendingCompletionStore::due()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // With 25 eligible records the newest five wait until older ones are removed or reach five
    // refusals.
    sql::Statement due = db->prepare("SELECT id FROM pending_order_completions WHERE retryCount < 5 "
                                     "ORDER BY createdAt LIMIT 20");
    QStringList ids;
    for (sql::Step step = due.step(); step == sql::Step::Row; step = due.step())
        ids.append(due.text(0));
    return ids;
}

// The fifth refusal lifts retryCount from 4 to 5, which drops the order from due while its row
// stays for isPending.
Result<void> PendingCompletionStore::countRefusal(const QString &orderId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("UPDATE pending_order_completions SET retryCount = retryCount + 1 WHERE id = ?")
        .bindAll(orderId)
        .exec();
}

Result<bool> PendingCompletionStore::isPending(sql::Database &db, const QString &orderId)
{
    sql::Statement pending = db.prepare("SELECT 1 FROM pending_order_completions WHERE id = ?");
    pending.bindAll(orderId);
    const sql::Step step = pending.step();
    if (step == sql::Step::Error)
        return Result<bool>::failure(pending.errorText());
    return step == sql::Step::Row;
}
