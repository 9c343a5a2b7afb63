/*
 * Reads the ids of a table and deletes, one by one, those the given set lacks. The first failure
 * ends the run, and rows deleted before it stay deleted unless the caller's transaction is rolled
 * back.
 */
#include "store/sync/server_id_reconciler.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QVariant>

#include <cstring>

Result<int> ServerIdReconciler::reconcile(
    sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds)
{
    // The table name goes into SQL text, so only the tables that are
    // reconciled this way are accepted.
    QByteArray selectSql;
    QByteArray deleteSql;
    if (std::strcmp(table, "users") == 0) {
        selectSql = "SELECT id FROM users";
        deleteSql = "DELETE FROM users WHERE id = ?";
    } else if (std::strcmp(table, "restaurant_tables") == 0) {
        selectSql = "SELECT id FROM restaurant_tables";
        deleteSql = "DELETE FROM restaurant_tables WHERE id = ?";
    } else {
        return Result<int>::failure(QStringLiteral("reconcileByServerIds: unknown table %1").arg(QLatin1String(table)));
    }

    auto rows = db.prepare(selectSql).fetchAllMaps();
    if (!rows)
        return Result<int>::failure(rows.errorMessage());
    int removed = 0;
    for (const QVariantMap &row : rows.value()) {
        const QVariant id = row.value(QStringLiteral("id"));
        const QString text = id.toString();
        // The set must be complete: an empty one spares no row but those with a '-' in the id, and
        // these only when `spareLocalIds` is set.
        if (serverIds.contains(text) || (spareLocalIds && text.contains(QLatin1Char('-'))))
            continue;
        // Binds the value as it was read, not its text, so the comparison keeps the column's own
        // type.
        const Result<void> deleted = db.prepare(deleteSql).bindAll(id).exec();
        if (!deleted)
            return Result<int>::failure(deleted.errorMessage());
        ++removed;
    }
    return removed;
}
