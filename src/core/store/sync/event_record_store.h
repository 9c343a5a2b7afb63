#pragma once

#include "utils/result.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace sql {
class Database;
}

// The writes of change-log entries from the cloud. Each upsert writes only
// the columns it names and keeps the others; a table is chosen by the enum,
// so a table name from the cloud never reaches SQL text.
class EventRecordStore
{
public:
    enum class Table { Categories, Products, Promos, RawMaterials, Transactions, Customers, Attendance };

    explicit EventRecordStore(sql::Database &db);

    // Values in this order: id, name, icon, createdAt.
    Result<void> upsertCategory(const QVariantList &values);
    // id, name, price, categoryId, isAvailable, stock, trackingMode,
    // description, costPrice, sku, photoPath, createdAt (written as synced).
    Result<void> upsertProduct(const QVariantList &values);
    // id, name, type, value, minOrder, isActive, description, scope,
    // productId, startDate, endDate, createdAt.
    Result<void> upsertPromo(const QVariantList &values);
    // id, name, unit, stock, costPrice, createdAt (written as synced).
    Result<void> upsertRawMaterial(const QVariantList &values);
    // id, orderId, orderNumber, orderType, tableName, tableId, customerId,
    // customerName, cashierName, items, payments, subtotal, discount, tax,
    // serviceCharge, grandTotal, status, createdAt (written as synced).
    Result<void> upsertTransaction(const QVariantList &values);
    // id, sync_id, server_id, name, phone, email, birth_date, address, notes,
    // group_id, points, total_spent, visit_count (written as synced).
    Result<void> upsertCustomer(const QVariantList &values);
    // id, userId, userName, type, timestamp, note, photoPath, sync_id
    // (written as synced).
    Result<void> upsertAttendance(const QVariantList &values);
    // Rows deleted.
    Result<int> remove(Table table, const QString &id);

    struct LocalRow
    {
        QString syncStatus;
        QVariantMap columns;
    };
    // The columns the event rules read of an existing row; nullopt when none.
    Result<std::optional<LocalRow>> localProduct(const QString &id);
    Result<std::optional<LocalRow>> localTransaction(const QString &id);
    Result<std::optional<LocalRow>> localCustomer(const QString &id);
    // The local product an item's product id names: by exact sync_id, then
    // id, then "srv_" + id.
    Result<std::optional<QString>> productForItem(const QString &productId);

private:
    Result<std::optional<LocalRow>> localRow(const char *query, const QString &id);
    Result<void> write(const char *query, const QVariantList &values);

    sql::Database &m_db;
};
