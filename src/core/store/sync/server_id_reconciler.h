#pragma once

#include "utils/result.h"

#include <QSet>
#include <QString>

namespace sql {
class Database;
}

// Deletes the rows of a table the cloud no longer lists. Runs on the
// caller's database so it can share the caller's transaction.
class ServerIdReconciler
{
public:
    ServerIdReconciler() = delete;

    // Only "users" and "restaurant_tables" are accepted. With `spareLocalIds`
    // an id holding a '-' (made on this till) stays. Answers how many went.
    static Result<int> reconcile(
        sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds);
};
