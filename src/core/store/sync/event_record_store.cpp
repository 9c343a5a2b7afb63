/*
 * Applies single cloud records to the local tables on a database the caller passes in, without
 * opening a transaction. Each upsert is one statement run through write(), which binds the
 * caller's list by position, so the order of the values is the contract. The local reads return
 * the sync status and some columns of the present row. No upsert checks that status itself: a
 * caller that wants to spare unsent local changes has to read the row first.
 */
#include "store/sync/event_record_store.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

EventRecordStore::EventRecordStore(sql::Database &db) : m_db(db)
{ }

Result<void> EventRecordStore::write(const char *query, const QVariantList &values)
{
    // SQL parameters count from 1 and the list from 0, hence index + 1. The list needs one value
    // per parameter of the query, since SQLite takes a parameter left unbound as NULL.
    sql::Statement statement = m_db.prepare(query);
    for (int index = 0; index < values.size(); ++index)
        statement.bind(index + 1, values.at(index));
    return statement.exec();
}

Result<void> EventRecordStore::upsertCategory(const QVariantList &values)
{
    // `excluded` is the row the INSERT tried to write, so a known id gets the new values in place.
    // INSERT OR REPLACE would delete the old row first and lose the columns not named here.
    return write("INSERT INTO categories (id, name, icon, createdAt) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (id) DO UPDATE SET name = excluded.name, icon = excluded.icon, "
                 "createdAt = excluded.createdAt",
        values);
}

Result<void> EventRecordStore::upsertProduct(const QVariantList &values)
{
    // Twelve values are bound; sync_status and synced are constants. They are repeated in the
    // update part because an existing row would otherwise keep its old sync mark while holding the
    // cloud's values. photoPath is overwritten as well, so a caller that wants to keep the local
    // one has to pass it in, as read by localProduct.
    return write("INSERT INTO products (id, name, price, categoryId, isAvailable, stock, trackingMode, description, "
                 "costPrice, sku, photoPath, createdAt, sync_status, synced) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'synced', 1) "
                 "ON CONFLICT (id) DO UPDATE SET name = excluded.name, price = excluded.price, "
                 "categoryId = excluded.categoryId, isAvailable = excluded.isAvailable, stock = excluded.stock, "
                 "trackingMode = excluded.trackingMode, description = excluded.description, "
                 "costPrice = excluded.costPrice, sku = excluded.sku, photoPath = excluded.photoPath, "
                 "createdAt = excluded.createdAt, sync_status = 'synced', synced = 1",
        values);
}

Result<void> EventRecordStore::upsertPromo(const QVariantList &values)
{
    // No sync mark is written here, unlike for products. A null in the list replaces the stored
    // value instead of keeping it.
    return write("INSERT INTO promos (id, name, type, value, minOrder, isActive, description, scope, productId, "
                 "startDate, endDate, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (id) DO UPDATE SET name = excluded.name, type = excluded.type, value = excluded.value, "
                 "minOrder = excluded.minOrder, isActive = excluded.isActive, description = excluded.description, "
                 "scope = excluded.scope, productId = excluded.productId, startDate = excluded.startDate, "
                 "endDate = excluded.endDate, createdAt = excluded.createdAt",
        values);
}

Result<void> EventRecordStore::upsertRawMaterial(const QVariantList &values)
{
    // ?5 appears twice, so the fifth value fills both cost and costPrice: a value of 1500 lands in
    // both. That is why six values serve seven columns; with plain placeholders the list would
    // need a seventh and createdAt would move by one.
    return write("INSERT INTO raw_materials (id, name, unit, stock, cost, costPrice, createdAt, sync_status) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, 'synced') "
                 "ON CONFLICT (id) DO UPDATE SET name = excluded.name, unit = excluded.unit, stock = excluded.stock, "
                 "cost = excluded.cost, costPrice = excluded.costPrice, createdAt = excluded.createdAt, "
                 "sync_status = 'synced'",
        values);
}

Result<void> EventRecordStore::upsertTransaction(const QVariantList &values)
{
    // Eighteen values, then the two constants. Neighbours such as tableName and tableId are told
    // apart only by their position in the list. customerId is overwritten too; localTransaction
    // reads the stored one for a caller that wants to pass it again.
    return write("INSERT INTO transactions (id, orderId, orderNumber, orderType, tableName, tableId, customerId, "
                 "customerName, cashierName, items, payments, subtotal, discount, tax, serviceCharge, grandTotal, "
                 "status, createdAt, sync_status, synced) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'synced', 1) "
                 "ON CONFLICT (id) DO UPDATE SET orderId = excluded.orderId, orderNumber = excluded.orderNumber, "
                 "orderType = excluded.orderType, tableName = excluded.tableName, tableId = excluded.tableId, "
                 "customerId = excluded.customerId, customerName = excluded.customerName, "
                 "cashierName = excluded.cashierName, items = excluded.items, payments = excluded.payments, "
                 "subtotal = excluded.subtotal, discount = excluded.discount, tax = excluded.tax, "
                 "serviceCharge = excluded.serviceCharge, grandTotal = excluded.grandTotal, "
                 "status = excluded.status, createdAt = excluded.createdAt, sync_status = 'synced', synced = 1",
        values);
}

Result<void> EventRecordStore::upsertCustomer(const QVariantList &values)
{
    // server_id is the one column that a null does not clear: with 42 stored, a null leaves 42 and
    // 57 replaces it. The bare server_id inside COALESCE is the stored row's. The other columns
    // take whatever comes, so values to be kept must be read with localCustomer and passed back
    // in.
    return write("INSERT INTO customers (id, sync_id, server_id, name, phone, email, birth_date, address, notes, "
                 "group_id, points, total_spent, visit_count, sync_status) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'synced') "
                 "ON CONFLICT (id) DO UPDATE SET sync_id = excluded.sync_id, "
                 "server_id = COALESCE(excluded.server_id, server_id), name = excluded.name, "
                 "phone = excluded.phone, email = excluded.email, birth_date = excluded.birth_date, "
                 "address = excluded.address, notes = excluded.notes, group_id = excluded.group_id, "
                 "points = excluded.points, total_spent = excluded.total_spent, visit_count = excluded.visit_count, "
                 "sync_status = 'synced'",
        values);
}

Result<void> EventRecordStore::upsertAttendance(const QVariantList &values)
{
    // sync_id is overwritten without a COALESCE, so a null here replaces the stored one.
    return write("INSERT INTO attendance (id, userId, userName, type, timestamp, note, photoPath, sync_id, "
                 "sync_status, synced) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'synced', 1) "
                 "ON CONFLICT (id) DO UPDATE SET userId = excluded.userId, userName = excluded.userName, "
                 "type = excluded.type, timestamp = excluded.timestamp, note = excluded.note, "
                 "photoPath = excluded.photoPath, sync_id = excluded.sync_id, sync_status = 'synced', synced = 1",
        values);
}

Result<int> EventRecordStore::remove(Table table, const QString &id)
{
    const char *query = nullptr;
    // Each enum value has its own fixed statement and there is no default, so a compiler that
    // warns about unhandled enum values points out a new table. Without a case, `query` would stay
    // null.
    switch (table) {
    case Table::Categories:
        query = "DELETE FROM categories WHERE id = ?";
        break;
    case Table::Products:
        query = "DELETE FROM products WHERE id = ?";
        break;
    case Table::Promos:
        query = "DELETE FROM promos WHERE id = ?";
        break;
    case Table::RawMaterials:
        query = "DELETE FROM raw_materials WHERE id = ?";
        break;
    case Table::Transactions:
        query = "DELETE FROM transactions WHERE id = ?";
        break;
    case Table::Customers:
        query = "DELETE FROM customers WHERE id = ?";
        break;
    case Table::Attendance:
        query = "DELETE FROM attendance WHERE id = ?";
        break;
    }
    const Result<void> deleted = m_db.prepare(query).bindAll(id).exec();
    if (!deleted)
        return deleted.error();
    // 0 means that no row had this id, which is not a failure. The count must be read before
    // another write on the connection.
    return m_db.changes();
}

Result<std::optional<EventRecordStore::LocalRow>> EventRecordStore::localRow(const char *query, const QString &id)
{
    sql::Statement read = m_db.prepare(query);
    read.bindAll(id);
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    // Done at the first step means the id is not stored: a success holding an empty optional, so
    // callers can tell it from a failed read.
    if (step == sql::Step::Done)
        return std::optional<LocalRow>();
    LocalRow row;
    row.columns = read.rowMap();
    // Looked up by column name, so each query passed in has to select sync_status under that name.
    // If it were absent, the status would be an empty string.
    row.syncStatus = row.columns.value(QStringLiteral("sync_status")).toString();
    return std::optional<LocalRow>(row);
}

Result<std::optional<EventRecordStore::LocalRow>> EventRecordStore::localProduct(const QString &id)
{
    return localRow("SELECT photoPath, sync_status FROM products WHERE id = ?", id);
}

Result<std::optional<EventRecordStore::LocalRow>> EventRecordStore::localTransaction(const QString &id)
{
    return localRow("SELECT customerId, sync_status FROM transactions WHERE id = ?", id);
}

Result<std::optional<EventRecordStore::LocalRow>> EventRecordStore::localCustomer(const QString &id)
{
    // Covers the columns upsertCustomer overwrites, apart from name, phone and email.
    return localRow("SELECT sync_status, birth_date, address, notes, group_id, points, total_spent, visit_count, "
                    "sync_id, server_id FROM customers WHERE id = ?",
        id);
}

Result<std::optional<QString>> EventRecordStore::productForItem(const QString &productId)
{
    // The order matters because the first hit wins. For "12" the lookups try sync_id "12", then id
    // "12", then id "srv_12". An id that already starts with "srv_" is found by the second.
    static constexpr const char *kLookups[] = {
        "SELECT id FROM products WHERE sync_id = ? LIMIT 1",
        "SELECT id FROM products WHERE id = ? LIMIT 1",
        "SELECT id FROM products WHERE id = 'srv_' || ? LIMIT 1",
    };
    for (const char *query : kLookups) {
        sql::Statement read = m_db.prepare(query);
        read.bindAll(productId);
        Result<std::optional<QString>> found = read.firstText();
        // A read error and a hit both end the search; only a lookup that worked but found nothing
        // moves on to the next.
        if (!found || *found)
            return found;
    }
    return std::optional<QString>();
}
