/*
 * Answers the history pulls for transactions, shifts and cash register entries with a log line and
 * a fixed count: -1 for transactions, whose two arguments are ignored, and 0 for the others.
 */
#include "services/sync/api_sync_service.h"

#include "utils/log.h"

QCoro::Task<int> ApiSyncService::syncTransactionsFromServer(std::optional<QString>, std::optional<QString>)
{
    QIV_DEBUG("API") << "syncTransactionsFromServer: not yet available";
    co_return -1;
}

QCoro::Task<int> ApiSyncService::syncShiftsFromServer()
{
    QIV_DEBUG("API") << "syncShiftsFromServer: not yet available";
    co_return 0;
}

QCoro::Task<int> ApiSyncService::syncCashRegisterEntriesFromServer()
{
    QIV_DEBUG("API") << "syncCashRegisterEntriesFromServer: not yet available";
    co_return 0;
}
