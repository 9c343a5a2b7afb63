#pragma once

#include "models/print_job_record.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QList>
#include <QString>

class LocalDatabase;

// The rows of `print_queue`: jobs live there so a ticket survives a restart
// or a printer that is switched off.
class PrintQueueStore
{
public:
    // Where the worker resumes reading within one run.
    struct Cursor
    {
        QString createdAt = QStringLiteral(""); // not null: SQL compares against it
        qint64 rowId = -1;
    };

    // A job is retried until it has failed this many times.
    static constexpr int kMaxAttempts = 5;

    explicit PrintQueueStore(LocalDatabase &db);

    // Every job still "processing" counts one attempt and is due again (or
    // failed for good); gives the number of jobs changed.
    Result<int> recoverInterrupted();
    // "<epoch ms>_<printer id>", with "_2", "_3" ... when taken.
    Result<QString> enqueue(const OrderedJson &payload, const QString &printerId, const QString &type);
    Result<qint64> lastRowId();
    Result<QList<PrintJobRecord>> dueJobs(const Cursor &after, qint64 maxRowId, int limit);
    Result<QString> payloadOf(const QString &id);
    // The status writes of the worker and the till change a row only while
    // it still has the status the writer saw, so a ticket cancelled while
    // the worker holds it is not brought back and printed again. Each gives
    // false when the row had moved on (or is gone).
    // A due ("pending" or "failed") job becomes "processing".
    Result<bool> claim(const QString &id);
    // A "processing" job becomes "completed".
    Result<bool> complete(const QString &id);
    // A due job becomes "cancelled"; a job being sent or done is left alone.
    Result<bool> cancel(const QString &id);
    // Why an attempt did not print, kept in the row (`failReason`) so it
    // outlives a restart of the till.
    enum class FailReason {
        PrinterOff, // never sent: the printer was not connected
        PrintError, // its bytes could not be built or sent
    };
    // Counts one attempt of a job whose row still has `job.status`; gives
    // the new status, or an empty text when the row had moved on.
    Result<QString> recordFailedAttempt(const PrintJobRecord &job, FailReason reason);
    // The printer's jobs that ran out of attempts only because it was off,
    // due again with all their attempts; gives their ids. A job that failed
    // for its own content or while printing stays failed: one that crashed
    // the till must not come back with every start.
    Result<QStringList> retryWaitingFor(const QString &printerId);
    // The newest 50 jobs, newest first.
    Result<QList<PrintJobRecord>> recentJobs();
    Result<void> clearFinished();

private:
    Result<bool> moveStatus(const QString &id, const char *sql);

    LocalDatabase &m_db;
};
