#pragma once

#include "store/sync/sync_queue_store.h"
#include "utils/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Keeps the records the cloud refused for good in a file before the local
// data is wiped, so that a wipe loses nothing and a refusal never stops a
// logout or an outlet switch for ever. One JSON array, one object per row:
// its table, its id, the cloud's last answer and the row as stored.
class RefusedRowsFile
{
public:
    // What a wipe kept aside.
    struct Kept
    {
        int count = 0;
        QString path; // empty when nothing was refused
    };
    using Keep = std::function<Result<Kept>()>;

    // "<folder>/data-ditolak-server-<yyyyMMdd-HHmmss>.json" (with "-2", "-3"
    // ... when that name is taken). The name is made here alone: nothing
    // from outside reaches the path.
    static QString pathFor(const QString &folder, const QDateTime &now);

    // Writes the rows to a new file (readable by the till's user only) and
    // answers its path; the file appears whole or not at all.
    static Result<QString> write(
        const QList<SyncQueueStore::Refused> &rows, const QString &folder, const QDateTime &now);
};
