#pragma once

#include "utils/result.h"

#include <QString>
#include <QStringList>

class LocalDatabase;

namespace sql {
class Database;
}

// pending_order_completions: completed orders the cloud has not confirmed
// yet. A record goes when the cloud confirms; the retry gives up after five
// refusals.
class PendingCompletionStore
{
public:
    explicit PendingCompletionStore(LocalDatabase &database);

    // An order already recorded keeps its first record.
    Result<void> record(const QString &orderId);
    Result<void> remove(const QString &orderId);
    // Oldest first, at most 20, those with fewer than five refusals; a read
    // error ends the list where it happened.
    Result<QStringList> due();
    Result<void> countRefusal(const QString &orderId);
    // True while the order's completion waits for the cloud's confirmation
    // (also after the retry gave up).
    static Result<bool> isPending(sql::Database &db, const QString &orderId);

private:
    LocalDatabase &m_database;
};
