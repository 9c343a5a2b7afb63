/*
 * Keeps the print jobs in print_queue and moves them through their statuses. A job starts as
 * pending, claim makes it processing, and then complete finishes it or recordFailedAttempt sends
 * it back to pending or on to failed. These writes name the status the job has to leave in their
 * WHERE, so a job changed in the meantime is left alone and the answer tells the caller. dueJobs
 * lists jobs without their payload, which payloadOf reads for a single job.
 */
#include "store/printing/print_queue_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

namespace {

// Reads by position, so a select passed here must list rowid, id, printerId, type, payload,
// retryCount, status and createdAt in this order. dueJobs puts NULL in the payload's place to keep
// the others where they are.
PrintJobRecord jobFrom(const sql::Statement &row)
{
    PrintJobRecord job;
    job.rowId = row.int64(0);
    job.id = row.text(1);
    job.printerId = row.text(2);
    job.type = row.text(3);
    job.payload = row.text(4);
    job.retryCount = row.integer(5);
    job.status = row.text(6);
    job.createdAt = row.text(7);
    return job;
}

} // namespace

PrintQueueStore::PrintQueueStore(LocalDatabase &db) : m_db(db)
{ }

// Takes each processing job as interrupted, so it has to run while nothing is printing; a job in
// progress would go back to the queue and its complete would no longer match. The CASE sees the
// count from before the update: 3 becomes pending with 4, and 4 becomes failed with 5.
Result<int> PrintQueueStore::recoverInterrupted()
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    // The same rule as any failed attempt, so a job cannot loop forever on a
    // ticket that crashes the till.
    Result<void> updated
        = (db->prepare("UPDATE print_queue SET status = CASE WHEN retryCount < 4 THEN 'pending' ELSE 'failed' END, "
                       "retryCount = retryCount + 1, failReason = 'interrupted' WHERE status = 'processing'")
                .exec());
    if (!updated)
        return Error { updated.errorMessage() };
    // Counts the jobs of both outcomes, those queued again and those given up.
    return db->changes();
}

Result<QString> PrintQueueStore::enqueue(const OrderedJson &payload, const QString &printerId, const QString &type)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    // Time and printer alone are not unique: two tickets for one printer can fall in the same
    // millisecond.
    const QString base = QString::number(Clock::currentMSecsSinceEpoch()) + QLatin1Char('_') + printerId;
    QString id = base;
    // Tries ids until one is free: "1000_p1", then "1000_p1_2", then "1000_p1_3". Done means no
    // row has that id; a failed lookup ends the call, as it would not show whether the id is
    // taken.
    for (int suffix = 2;; ++suffix) {
        sql::Statement taken = db->prepare("SELECT 1 FROM print_queue WHERE id = ?");
        taken.bindAll(id);
        const sql::Step step = taken.step();
        if (step == sql::Step::Error)
            return Result<QString>::failure(taken.errorText());
        taken.reset();
        if (step == sql::Step::Done)
            break;
        id = base + QLatin1Char('_') + QString::number(suffix);
    }
    Result<void> inserted
        = (db->prepare("INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) "
                       "VALUES (?, ?, ?, ?, 0, 'pending', ?)")
                .bindAll(id, printerId, type, JsonUtil::dumpString(payload), IsoTime::nowLocalIso())
                .exec());
    if (!inserted)
        return Error { inserted.errorMessage() };
    return id;
}

// Gives the upper bound for dueJobs. An empty queue answers 0, because MAX over no rows is NULL
// and COALESCE replaces it.
Result<qint64> PrintQueueStore::lastRowId()
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    sql::Statement max = db->prepare("SELECT COALESCE(MAX(rowid), 0) FROM print_queue");
    // An aggregate without grouping yields exactly one row, so anything else is a failure.
    if (max.step() != sql::Step::Row)
        return Result<qint64>::failure(max.errorText());
    const qint64 value = max.int64(0);
    max.reset();
    return value;
}

// Pages through the queue, oldest first, starting behind the cursor; rowid decides between equal
// times. After 10:00 with rowid 7, the job of 10:00 with rowid 8 follows, while rowid 7 itself and
// one of 09:59 do not. maxRowId keeps out jobs with a higher rowid, such as those added during the
// pass, and jobs with five attempts are left out.
Result<QList<PrintJobRecord>> PrintQueueStore::dueJobs(const Cursor &after, qint64 maxRowId, int limit)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    sql::Statement select
        = db->prepare("SELECT rowid, id, printerId, type, NULL, retryCount, status, createdAt FROM print_queue "
                      "WHERE status IN ('pending', 'failed') AND retryCount < 5 AND rowid <= ? "
                      "AND (createdAt > ? OR (createdAt = ? AND rowid > ?)) ORDER BY createdAt ASC, rowid ASC LIMIT ?");
    // The cursor's time is bound twice, for the later times and for the equal one.
    select.bindAll(maxRowId, after.createdAt, after.createdAt, after.rowId, limit);
    QList<PrintJobRecord> jobs;
    for (;;) {
        const sql::Step step = select.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Result<QList<PrintJobRecord>>::failure(select.errorText());
        jobs.append(jobFrom(select));
    }
    select.reset();
    return jobs;
}

Result<QString> PrintQueueStore::payloadOf(const QString &id)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    sql::Statement select = db->prepare("SELECT payload FROM print_queue WHERE id = ?");
    select.bindAll(id);
    const sql::Step step = select.step();
    if (step != sql::Step::Row) {
        // A job that no longer exists is an error too, with its id in the text, so the caller does
        // not print an empty ticket.
        const QString error = step == sql::Step::Error ? select.errorText() : QStringLiteral("job %1 gone").arg(id);
        select.reset();
        return Error { error };
    }
    const QString payload = select.text(0);
    select.reset();
    return payload;
}

// A status write that only takes when the job still has one of the
// statuses it may leave; answers whether it took.
Result<bool> PrintQueueStore::moveStatus(const QString &id, const char *sql)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    Result<void> updated = db->prepare(sql).bindAll(id).exec();
    if (!updated)
        return Error { updated.errorMessage() };
    // An update that matches nothing is no error. False means the job is gone or has a status it
    // may not leave this way.
    return db->changes() > 0;
}

// Check and change are one statement, so when two callers claim the same job only one gets true. A
// failed job can be claimed again.
Result<bool> PrintQueueStore::claim(const QString &id)
{
    return moveStatus(
        id, "UPDATE print_queue SET status = 'processing' WHERE id = ? AND status IN ('pending', 'failed')");
}

// Takes only a claimed job; after recoverInterrupted has put it back, this answers false.
Result<bool> PrintQueueStore::complete(const QString &id)
{
    return moveStatus(id, "UPDATE print_queue SET status = 'completed' WHERE id = ? AND status = 'processing'");
}

// A job that is already processing cannot be cancelled and gives false.
Result<bool> PrintQueueStore::cancel(const QString &id)
{
    return moveStatus(
        id, "UPDATE print_queue SET status = 'cancelled' WHERE id = ? AND status IN ('pending', 'failed')");
}

// job.status must be the status the row has now. A record read as pending before the claim matches
// nothing afterwards, because the row says processing by then.
Result<QString> PrintQueueStore::recordFailedAttempt(const PrintJobRecord &job, FailReason reason)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    // The attempt being recorded counts as well. With a limit of 5, a job with 3 earlier attempts
    // goes back to pending with 4, and one with 4 becomes failed with 5.
    const QString status = job.retryCount < kMaxAttempts - 1 ? QStringLiteral("pending") : QStringLiteral("failed");
    const QString why
        = reason == FailReason::PrinterOff ? QStringLiteral("printer_off") : QStringLiteral("print_error");
    Result<void> updated
        = (db->prepare("UPDATE print_queue SET status = ?, retryCount = ?, failReason = ? WHERE id = ? AND status = ?")
                .bindAll(status, job.retryCount + 1, why, job.id, job.status)
                .exec());
    if (!updated)
        return Error { updated.errorMessage() };
    // Answers the new status, or an empty text when the job had changed and nothing was written.
    return db->changes() > 0 ? status : QString();
}

Result<QStringList> PrintQueueStore::retryWaitingFor(const QString &printerId)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    // Holds the select and the update together, so the ids returned are the jobs that were reset.
    sql::Transaction transaction(*db);
    if (!transaction.isActive())
        return Error { transaction.errorText() };
    sql::Statement select = db->prepare(
        "SELECT id FROM print_queue WHERE printerId = ? AND status = 'failed' AND failReason = 'printer_off' "
        "ORDER BY createdAt, rowid");
    select.bindAll(printerId);
    QStringList ids;
    for (;;) {
        const sql::Step step = select.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Error { select.errorText() };
        ids.append(select.text(0));
    }
    select.reset();
    // Nothing has been written at this point, so the transaction can end without a commit.
    if (ids.isEmpty())
        return ids;
    // The count goes back to 0 because dueJobs skips jobs with five attempts. Jobs that failed
    // with 'print_error' or 'interrupted' do not match and stay failed.
    Result<void> updated = (db->prepare("UPDATE print_queue SET status = 'pending', retryCount = 0, failReason = NULL "
                                        "WHERE printerId = ? AND status = 'failed' AND failReason = 'printer_off'")
                                .bindAll(printerId)
                                .exec());
    if (!updated)
        return Error { updated.errorMessage() };
    // The ids are handed out only after the commit succeeded, so the caller does not announce jobs
    // that are still failed.
    if (Result<void> committed = transaction.commit(); !committed)
        return Error { committed.errorMessage() };
    return ids;
}

// The newest 50 jobs of any status, with their payload, unlike dueJobs.
Result<QList<PrintJobRecord>> PrintQueueStore::recentJobs()
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    sql::Statement select = db->prepare("SELECT rowid, id, printerId, type, payload, retryCount, status, createdAt "
                                        "FROM print_queue ORDER BY createdAt DESC, rowid DESC LIMIT 50");
    QList<PrintJobRecord> jobs;
    sql::Step step = select.step();
    for (; step == sql::Step::Row; step = select.step())
        jobs.append(jobFrom(select));
    // The loop also ends on an error, so this check keeps a partial list from being returned as
    // the full one.
    if (step == sql::Step::Error)
        return Error { select.errorText() };
    return jobs;
}

// Failed jobs stay along with the pending and processing ones, so retryWaitingFor can still bring
// them back.
Result<void> PrintQueueStore::clearFinished()
{
    sql::Database *db = m_db.database();
    if (!db)
        return Error { m_db.lastError() };
    return db->prepare("DELETE FROM print_queue WHERE status IN ('completed', 'cancelled')").exec();
}
