#pragma once

#include "utils/result.h"

#include <QString>
#include <QStringList>

class LocalDatabase;

// The writes of the order engine on `transactions` that are about unpaid
// sales as a group (by table, or dropped without a trace); single sales are
// stored through TransactionDao.
class UnpaidSaleStore
{
public:
    explicit UnpaidSaleStore(LocalDatabase &database);

    // Drops the sale when it is still unpaid.
    Result<void> removeUnpaid(const QString &saleId);
    // Drops the sale whatever its status.
    Result<void> remove(const QString &saleId);
    Result<QStringList> unpaidIdsOfTable(const QString &tableId);
    // The unpaid sales of the table become free-table sales; answers how many rows changed.
    Result<int> moveTableToFreeTable(const QString &tableId);

private:
    LocalDatabase &m_database;
};
