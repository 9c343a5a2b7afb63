/*
 * Writes the commission rows of a paid sale and adjusts them when goods are refunded. Writing
 * looks rows up by the order's id, while the refund updates go by order number and touch only rows
 * whose status is 'active'. Each write or update sets sync_status to 'pending', so a changed row
 * is marked for upload again.
 */
#include "store/staff/commission_record_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"

#include <algorithm>

CommissionRecordStore::CommissionRecordStore(LocalDatabase &database) : m_database(database)
{ }

Result<int> CommissionRecordStore::writeForSale(
    const QString &orderId, const QString &orderNumber, const QList<Record> &records)
{
    if (records.isEmpty())
        return 0;
    return m_database.inTransaction([&](sql::Database &db) -> Result<int> {
        sql::Statement existing = db.prepare("SELECT 1 FROM commission_records WHERE order_id = ? LIMIT 1");
        existing.bindAll(orderId);
        const sql::Step found = existing.step();
        if (found == sql::Step::Error)
            return Error { existing.errorText() };
        // Rows already present count as success with 0 written, not as an error.
        if (found == sql::Step::Row)
            return 0;
        const QString now = IsoTime::nowLocalIso();
        for (const Record &record : records) {
            Result<void> written
                = db.prepare("INSERT INTO commission_records (commission_group_id, user_id, order_number, "
                             "product_id, product_name, employee_name, base_amount, commission_value_type, "
                             "commission_value, amount, transaction_date, sync_status, created_at, order_id) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?)")
                      .bindAll(record.groupId, record.userId, orderNumber, record.productId, record.productName,
                          record.employeeName, record.baseAmount, record.valueType, record.value, record.amount, now,
                          now, orderId)
                      .exec();
            // Stopping here keeps a sale from being left with part of its rows, which the check
            // above would then take for complete.
            if (!written)
                return written.error();
        }
        return int(records.size());
    });
}

Result<void> CommissionRecordStore::keepProductShare(
    const QString &orderNumber, const QString &productId, double keptShare)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // Written as a negation so that NaN also lands here and voids the rows instead of being
    // multiplied into the amounts.
    if (!(keptShare > 0)) {
        return db
            ->prepare("UPDATE commission_records SET status = 'void', sync_status = 'pending' "
                      "WHERE order_number = ? AND product_id = ? AND status = 'active'")
            .bindAll(orderNumber, productId)
            .exec();
    }
    // The cap keeps a share above 1 from raising a commission. The share applies to the stored
    // amounts, so it must be relative to what earlier refunds left: with 3 units and a base of
    // 30000, returning one takes 2/3 and leaves 20000, and returning another takes 1/2 and leaves
    // 10000.
    const double kept = std::min(keptShare, 1.0);
    return db
        ->prepare("UPDATE commission_records SET base_amount = base_amount * ?, amount = amount * ?, "
                  "sync_status = 'pending' WHERE order_number = ? AND product_id = ? AND status = 'active'")
        .bindAll(kept, kept, orderNumber, productId)
        .exec();
}

Result<void> CommissionRecordStore::voidSaleRows(const QString &orderNumber)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // A missing product may be stored as NULL or as an empty text, so both are matched.
    return db
        ->prepare("UPDATE commission_records SET status = 'void', sync_status = 'pending' "
                  "WHERE order_number = ? AND (product_id IS NULL OR product_id = '') AND status = 'active'")
        .bindAll(orderNumber)
        .exec();
}
