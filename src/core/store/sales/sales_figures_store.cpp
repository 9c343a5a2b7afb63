#include "store/sales/sales_figures_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

SalesFiguresStore::SalesFiguresStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<SalesFiguresStore::Row>> SalesFiguresStore::closingRows(const QString &from, const QString &deviceId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare(
        "SELECT status, grandTotal, tax, serviceCharge, roundingAmount, paymentMethodType, payments, items "
        "FROM transactions WHERE COALESCE(paidAt, createdAt) >= ? AND (device_id = ? OR device_id IS NULL)");
    read.bindAll(from, deviceId);
    QList<Row> rows;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step()) {
        Row row;
        row.status = read.optText(0);
        row.grandTotal = read.optReal(1);
        row.tax = read.optReal(2);
        row.serviceCharge = read.optReal(3);
        row.roundingAmount = read.optReal(4);
        row.paymentMethodType = read.optText(5);
        row.payments = read.optText(6);
        row.items = read.optText(7);
        rows.append(std::move(row));
    }
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return rows;
}

Result<int> SalesFiguresStore::pendingUploadCount()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare("SELECT COUNT(*) AS cnt FROM transactions WHERE sync_status = 'pending'");
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return step == sql::Step::Row ? int(read.optInt64(0).value_or(0)) : 0;
}
