#pragma once

#include "utils/result.h"

#include <QString>
#include <QStringList>

#include <optional>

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
    // The id of an unpaid sale with a line of that product (the oldest when
    // there are several); nullopt when there is none.
    Result<std::optional<QString>> unpaidIdWithProduct(const QString &productId);
    // By table id, and rows mirrored from another till (stored without a
    // table id) by the table's name.
    Result<QStringList> unpaidIdsOfTable(const QString &tableId, const std::optional<QString> &tableName = {});
    // The unpaid sales of the table (found as above) become free-table
    // sales; answers how many rows changed. Only this till's own rows
    // (`ownDeviceId`; all when empty) are marked for upload again.
    Result<int> moveTableToFreeTable(
        const QString &tableId, const std::optional<QString> &tableName = {}, const QString &ownDeviceId = {});

private:
    LocalDatabase &m_database;
};
