#pragma once

#include "utils/json_util.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class Order;

// One row of `print_queue`.
struct PrintJob
{
    QString id;
    QString printerId;
    QString type; // "payment", "bill", "order_add" or "order_cancel"
    QString payload; // JSON text of the order; dueJobs leaves it out
    int retryCount = 0;
    QString status; // "pending", "processing", "completed", "failed" or "cancelled"
    QString createdAt;
    qint64 rowId = 0;
};

// The store behind the station print queue: jobs live in `print_queue` so a
// ticket survives a restart or a printer that is switched off. It only reads
// and writes rows; the printer manager's worker decides what to print.
class PrintQueue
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

    // The due jobs are read through a partial index so a run does not walk
    // the finished rows. Failures only cost speed, so they are logged.
    void ensureIndex();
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
    // first, without their payloads: a run prints one job at most.
    Result<QList<PrintJob>> dueJobs(const Cursor &after, qint64 maxRowId, int limit);
    Result<QString> payloadOf(const QString &id);

    Result<void> setStatus(const QString &id, const QString &status);
    // Counts a failed attempt; gives the job's new status.
    Result<QString> recordFailedAttempt(const PrintJob &job);

    // The newest 50 rows, all columns.
    Result<QList<QVariantMap>> recentJobs();
    Result<void> cancel(const QString &id);
    Result<void> clearFinished();

    static OrderedJson orderToPayload(const Order &order);
    static Order orderFromPayload(const OrderedJson &payload);
};
