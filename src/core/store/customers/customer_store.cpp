/*
 * Keeps customers and their groups in the local SQL tables and hands them back as records or plain
 * values. Outside inTransaction and deleteGroup, a method fetches the database handle anew and
 * turns a null one into a failure carrying LocalDatabase's last error. Rows coming from the cloud
 * are replaced whole, so a caller first reads with storedFields what it wants to keep and then
 * calls writeFromCloud. Local edits and refunds set sync_status to 'pending' in the same statement
 * that changes the data, so the change and its mark cannot part.
 */
#include "store/customers/customer_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/row_list.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"

namespace {

// A row of "SELECT id, name, phone, email, birth_date, address, notes,
// group_id, points, total_spent, visit_count".
CustomerRecord customerOf(const sql::Statement &row)
{
    // Columns are read by position, so both SELECT lists in search must keep this order; a column
    // added in the middle shifts every field after it.
    CustomerRecord customer;
    customer.id = row.text(0);
    customer.name = row.text(1);
    customer.phone = row.text(2);
    customer.email = row.text(3);
    customer.birthDate = row.text(4);
    customer.address = row.text(5);
    customer.notes = row.text(6);
    customer.groupId = row.optText(7);
    customer.points = row.int64(8);
    customer.totalSpent = row.real(9);
    customer.visitCount = row.int64(10);
    return customer;
}

// Expects id, name, color, description in that order. Only the color is read as optional, and the
// braces fill CustomerGroupRecord by the order of its fields.
CustomerGroupRecord groupOf(const sql::Statement &row)
{
    return { row.text(0), row.text(1), row.optText(2), row.text(3) };
}

} // namespace

CustomerStore::CustomerStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> CustomerStore::writeGroup(const CloudGroup &group)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    // updatedAt is bound twice because CloudGroup has no creation time: created_at therefore moves
    // with every write of the same group.
    return db
        ->prepare("INSERT OR REPLACE INTO customer_groups (id, name, color, description, sync_status, "
                  "created_at, updated_at) VALUES (?, ?, ?, ?, 'synced', ?, ?)")
        .bindAll(group.id, group.name, group.color, group.description, group.updatedAt, group.updatedAt)
        .exec();
}

Result<void> CustomerStore::inTransaction(const std::function<Result<void>()> &work)
{
    // The handle is not passed on: `work` calls this store's methods, which reach the same
    // LocalDatabase through m_database. A failure that `work` returns becomes the result of the
    // transaction.
    return m_database.inTransaction([&](sql::Database &) { return work(); });
}

Result<QVariantMap> CustomerStore::storedFields(const QVariant &id) const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QVariantMap>::failure(m_database.lastError());
    auto local = db->prepare("SELECT sync_status, birth_date, address, notes FROM customers WHERE id = ?")
                     .bindAll(id)
                     .fetchAllMaps();
    if (!local)
        return Result<QVariantMap>::failure(local.errorMessage());
    // An unknown customer is a success with an empty map, so callers can tell a new customer from
    // a failed read.
    return local->isEmpty() ? QVariantMap() : local->first();
}

Result<void> CustomerStore::writeFromCloud(const CloudCustomer &customer)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    // REPLACE deletes the stored row before inserting, so a column not listed here, such as
    // retry_count, falls back to its default. The customer's id is bound twice, as id and as
    // sync_id.
    return db
        ->prepare("INSERT OR REPLACE INTO customers (id, server_id, sync_id, name, phone, email, birth_date, address, "
                  "notes, group_id, points, total_spent, visit_count, sync_status, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(customer.id, customer.serverId, customer.id, customer.name, customer.phone, customer.email,
            customer.birthDate, customer.address, customer.notes, customer.groupId, customer.points,
            customer.totalSpent, customer.visitCount, customer.syncStatus, customer.updatedAt)
        .exec();
}

Result<void> CustomerStore::insertLocal(const QVariantMap &row)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    // Meant for a new id: points, spending and visits are literal zeros and group_id is not
    // listed, so reusing a stored id would wipe that customer's balance and group.
    return db
        ->prepare("INSERT OR REPLACE INTO customers (id, name, phone, email, birth_date, address, points, "
                  "total_spent, visit_count, notes, sync_status, sync_id, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, ?, 'pending', ?, ?, ?)")
        .bindAll(row.value("id"), row.value("name"), row.value("phone"), row.value("email"), row.value("birth_date"),
            row.value("address"), row.value("notes"), row.value("sync_id"), row.value("created_at"),
            row.value("updated_at"))
        .exec();
}

Result<void> CustomerStore::updateLocal(const QString &id, const QString &name, const QString &phone,
    const QString &email, const QVariant &birthDate, const QVariant &address, const QString &notes,
    const QString &updatedAt)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    // An UPDATE rather than a REPLACE, so points, totals and group survive an edit. The id is
    // bound last because its placeholder stands in the WHERE clause; an id that matches no row
    // changes nothing and is not an SQL error.
    return db
        ->prepare("UPDATE customers SET name = ?, phone = ?, email = ?, "
                  "birth_date = ?, address = ?, notes = ?, sync_status = "
                  "'pending', updated_at = ? WHERE id = ?")
        .bindAll(name, phone, email, birthDate, address, notes, updatedAt, id)
        .exec();
}

Result<int> CustomerStore::points(const QString &id) const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<int>::failure(m_database.lastError());
    sql::Statement row = db->prepare("SELECT points FROM customers WHERE id = ? LIMIT 1");
    row.bindAll(id);
    const sql::Step step = row.step();
    if (step == sql::Step::Error)
        return Result<int>::failure(row.errorText());
    // Done has to be tested first, as there is then no row whose column could be read.
    if (step == sql::Step::Done || row.isNull(0))
        return 0;
    // The fraction is cut off, not rounded: a stored 12.9 gives 12.
    return int(row.real(0));
}

Result<QList<CustomerRecord>> CustomerStore::pickerRows(int limit) const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<CustomerRecord>>::failure(m_database.lastError());
    // SQLite treats a negative LIMIT as no limit, so -1 would return every customer.
    sql::Statement select = db->prepare("SELECT id, name, phone FROM customers ORDER BY name ASC LIMIT ?");
    select.bindAll(limit);
    return sql::rowList<CustomerRecord>(select, [](const sql::Statement &row) {
        // customerOf cannot be used here, since the row has just three columns. The remaining
        // fields keep their initial values and say nothing about the stored customer.
        CustomerRecord customer;
        customer.id = row.text(0);
        customer.name = row.text(1);
        customer.phone = row.text(2);
        return customer;
    });
}

Result<void> CustomerStore::insertLocalGroup(const QVariantMap &row)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    return db
        ->prepare("INSERT OR REPLACE INTO customer_groups (id, name, color, description, sync_status, created_at, "
                  "updated_at) VALUES (?, ?, ?, ?, 'pending', ?, ?)")
        .bindAll(row.value("id"), row.value("name"), row.value("color"), row.value("description"),
            row.value("created_at"), row.value("updated_at"))
        .exec();
}

Result<void> CustomerStore::deleteGroup(const QString &id)
{
    // Both statements share one transaction: if clearing the customers fails, the group is not
    // deleted either, and no customer is left pointing at a missing group.
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        const Result<void> deleted = db.prepare("DELETE FROM customer_groups WHERE id = ?").bindAll(id).exec();
        if (!deleted)
            return deleted;
        // sync_status is left as it was, so losing the group does not by itself mark a customer
        // for upload.
        return db.prepare("UPDATE customers SET group_id = NULL WHERE group_id = ?").bindAll(id).exec();
    });
}

Result<QList<CustomerGroupRecord>> CustomerStore::groups()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<CustomerGroupRecord>>::failure(m_database.lastError());
    sql::Statement select = db->prepare("SELECT id, name, color, description FROM customer_groups ORDER BY name ASC");
    return sql::rowList<CustomerGroupRecord>(select, &groupOf);
}

Result<QList<CustomerRecord>> CustomerStore::search(
    const QString &pattern, const std::optional<QPair<QString, QString>> &groupIds)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<CustomerRecord>>::failure(m_database.lastError());
    // The pattern reaches LIKE unchanged, so the caller supplies the wildcards: '%ana%' finds
    // 'Diana', while 'ana' finds only a name or phone that is exactly that, apart from case.
    if (!groupIds) {
        sql::Statement select
            = db->prepare("SELECT id, name, phone, email, birth_date, address, notes, group_id, points, total_spent, "
                          "visit_count FROM customers WHERE lower(name) LIKE ? OR phone LIKE ? ORDER BY name ASC "
                          "LIMIT 100");
        select.bindAll(pattern, pattern);
        return sql::rowList<CustomerRecord>(select, &customerOf);
    }
    // AND binds tighter than OR, so both pairs need their parentheses; without them a phone match
    // from another group would slip in, and the first group id would match whatever the pattern.
    sql::Statement select
        = db->prepare("SELECT id, name, phone, email, birth_date, address, notes, group_id, points, total_spent, "
                      "visit_count FROM customers WHERE (group_id = ? OR group_id = ?) AND (lower(name) LIKE ? OR "
                      "phone LIKE ?) ORDER BY name ASC LIMIT 100");
    select.bindAll(groupIds->first, groupIds->second, pattern, pattern);
    return sql::rowList<CustomerRecord>(select, &customerOf);
}

Result<void> CustomerStore::takeBackSale(
    const QString &id, int earnedBack, int redeemedBack, double spentBack, bool visitBack)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The new values are computed inside the statement, so no balance read earlier can overwrite a
    // newer one. The floor applies after both point changes: 5 points with 10 earned and 30
    // redeemed give 25, and with 3 redeemed give 0 instead of -2. IFNULL is needed because MAX
    // with a NULL argument yields NULL in SQLite.
    return db
        ->prepare("UPDATE customers SET points = MAX(0, IFNULL(points, 0) - ? + ?), "
                  "total_spent = MAX(0, IFNULL(total_spent, 0) - ?), visit_count = MAX(0, IFNULL(visit_count, 0) - ?), "
                  "sync_status = 'pending' WHERE id = ?")
        .bindAll(earnedBack, redeemedBack, spentBack, visitBack ? 1 : 0, id)
        .exec();
}
