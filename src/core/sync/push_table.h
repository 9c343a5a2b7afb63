#pragma once

#include "store/sync/sync_queue_store.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class CloudClient;
class CloudUploadsApi;
class LocalDatabase;
class TransactionDao;

namespace sql {
class Database;
}

// One kind of record the push cycle uploads row by row. The cycle's loop is
// the same for all of them (due rows, re-read, send, settle or count a
// retry); a table differs only in what is written here.
struct PushTable
{
    struct Outcome
    {
        bool accepted = false;
        // Named in the retry log line when not accepted.
        QString reason;
        // The cloud was not reached: the row waits, its tries unchanged.
        bool unreachable = false;
        // The cloud's answer as kept with a refused row (status and body,
        // secrets masked); the reason stands in when empty.
        QString answer;
    };
    // What the loop fetched once for the table or the row.
    struct Session
    {
        QString deviceId; // set when the table needs it
        QString token; // set when the table is signed in only
    };
    // Builds the row's upload and sends it.
    using Send = std::function<QCoro::Task<Outcome>(QVariantMap row, Session session)>;

    // What the uploads read beside the row, and where a batch settles its
    // rows; they must outlive the descriptors.
    struct Stores
    {
        SyncQueueStore &queue;
        TransactionDao &sales;
    };

    // Records that go out together in one request are listed and settled by
    // the table itself: the loop hands every listed row to `send` at once,
    // and the row-by-row fields below (`send`, `sentElsewhere`, `skipSynced`)
    // are unused.
    struct Batch
    {
        std::function<Result<QList<QVariantMap>>(SyncQueueStore &store)> list;
        std::function<QCoro::Task<void>(QList<QVariantMap> rows, Session session)> send;
    };

    // The sync queue's table of a row-by-row table; unset for a batch.
    std::optional<SyncQueueStore::Table> table;
    QString step; // names the step in its error log line
    QString kind; // names a row in the settle log lines
    QString noun; // "Pushing <n> <noun>"
    bool honoursForce = true; // a forced sync takes failed rows and says so
    bool signedInOnly = false; // a row is not even read without a session
    bool skipSynced = false; // a row another upload settled meanwhile stays out
    bool needsDeviceId = false;
    // Set when another upload may be carrying a row: such a row is left
    // alone this cycle, its tries unchanged.
    std::function<bool(const QString &id)> sentElsewhere;
    Send send;
    std::optional<Batch> batch;

    // In upload order: attendance, sales, shifts, cash entries, raw
    // materials, products, customers, customer notes.
    // The uploads go through `uploads`, which must outlive the descriptors;
    // `client` shortens answers for the log; a batch settles its rows once
    // the answer is in, while `database` is still open.
    static QList<PushTable> records(
        CloudUploadsApi &uploads, CloudClient &client, LocalDatabase &database, Stores stores);
    static PushTable sales(CloudUploadsApi &uploads, CloudClient &client, TransactionDao &sales);
    // The common upload's item of a raw material, product or customer row.
    static OrderedJson itemBody(SyncQueueStore &queue, const QString &type, const QVariantMap &row);
};
