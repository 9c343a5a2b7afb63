/*
 * Updates and reads a single customers row by id, one SQL statement per call, fetching the
 * database handle anew each time and returning the LocalDatabase's last error when there is none.
 */
#include "store/sales/sale_customer_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

SaleCustomerStore::SaleCustomerStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> SaleCustomerStore::redeemPoints(const QString &customerId, int points)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // A NULL balance counts as 0 and the floor swallows any excess: redeeming 50 from 30 points
    // stores 0.
    return db->prepare("UPDATE customers SET points = MAX(0, COALESCE(points, 0) - ?) WHERE id = ?")
        .bindAll(points, customerId)
        .exec();
}

Result<void> SaleCustomerStore::creditSale(const QString &customerId, int points, double grandTotal, bool countsVisit)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // One UPDATE keeps the counters and the pending mark in step; the amounts are added, so a
    // repeated call counts the sale twice.
    return db
        ->prepare("UPDATE customers SET points = COALESCE(points, 0) + ?, "
                  "total_spent = COALESCE(total_spent, 0) + ?, visit_count = COALESCE(visit_count, 0) + ?, "
                  "sync_status = 'pending' WHERE id = ?")
        .bindAll(points, grandTotal, countsVisit ? 1 : 0, customerId)
        .exec();
}

Result<SaleCustomerStore::Contact> SaleCustomerStore::contact(const QString &customerId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare("SELECT phone, email FROM customers WHERE id = ? LIMIT 1");
    read.bindAll(customerId);
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    // Errors have already returned, so no row here is a success with an empty contact.
    if (step != sql::Step::Row)
        return Contact {};
    return Contact { read.text(0), read.text(1) };
}
