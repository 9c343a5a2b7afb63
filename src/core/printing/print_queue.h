#pragma once

#include "store/printing/print_queue_store.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class LocalDatabase;
class Order;

// The station print queue over its store (PrintQueueStore): it only reads
// and writes jobs; the printer manager's worker decides what to print.
class PrintQueue
{
public:
    // Where the worker resumes reading within one run.
    using Cursor = PrintQueueStore::Cursor;

    // A job is retried until it has failed this many times.
    static constexpr int kMaxAttempts = PrintQueueStore::kMaxAttempts;

    explicit PrintQueue(LocalDatabase &db);

    // A job still marked "processing" was being printed when the till
    // stopped; it counts one attempt and is taken again. Gives the number of
    // jobs put back.
    Result<int> recoverInterrupted();

    // Inserts a pending job and gives its id: "<epoch ms>_<printer id>", with
    // "_2", "_3" ... added when that id is already taken, so two jobs made in
    // the same millisecond both survive.
    Result<QString> enqueue(const OrderedJson &payload, const QString &printerId, const QString &type);

    Result<qint64> lastRowId();
    // Due jobs (pending or failed, attempts left) after the cursor, oldest
    // first, without their payloads: a run prints one job per printer at most.
    Result<QList<PrintJob>> dueJobs(const Cursor &after, qint64 maxRowId, int limit);
    Result<QString> payloadOf(const QString &id);

    Result<void> setStatus(const QString &id, const QString &status);
    // Counts a failed attempt; gives the job's new status.
    Result<QString> recordFailedAttempt(const PrintJob &job);
    // A job that ran out of attempts while its printer was off is printed
    // after all once the printer is back.
    Result<bool> retryFailed(const QString &id);

    // The newest 50 rows, all columns.
    Result<QList<QVariantMap>> recentJobs();
    Result<void> cancel(const QString &id);
    Result<void> clearFinished();

    static OrderedJson orderToPayload(const Order &order);
    static Order orderFromPayload(const OrderedJson &payload);

private:
    PrintQueueStore m_store;
};
