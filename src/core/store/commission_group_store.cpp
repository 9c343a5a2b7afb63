#include "store/commission_group_store.h"

#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"

CommissionGroupStore::CommissionGroupStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> CommissionGroupStore::replaceAll(const QList<Group> &groups, const QString &updatedAt)
{
    sql::Database *found = m_database.database();
    if (!found)
        return Result<void>::failure(m_database.lastError());
    sql::Database &db = *found;
    // Emptying and refilling happen together, so a refused row leaves the
    // groups of the last good pull in place instead of none at all.
    sql::Transaction transaction(db);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());
    const Result<void> emptied = db.prepare("DELETE FROM commission_groups").exec();
    if (!emptied)
        return emptied;
    for (const Group &group : groups) {
        const Result<void> written
            = db.prepare("INSERT OR REPLACE INTO commission_groups (id, name, type, commission_value_type, "
                         "commission_value, is_active, is_mandatory, product_ids, employees, updated_at) "
                         "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?)")
                  .bindAll(group.id, group.name, group.type, group.valueType, group.value, group.isMandatory,
                      group.productIds, group.employees, updatedAt)
                  .exec();
        if (!written)
            return written;
    }
    return transaction.commit();
}
