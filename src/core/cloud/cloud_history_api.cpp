#include "cloud/cloud_history_api.h"

#include "utils/log.h"

QCoro::Task<int> CloudHistoryApi::syncTransactionsFromServer(std::optional<QString>, std::optional<QString>)
{
    QIV_DEBUG("API") << "syncTransactionsFromServer: not yet available";
    co_return -1;
}

QCoro::Task<int> CloudHistoryApi::syncShiftsFromServer()
{
    QIV_DEBUG("API") << "syncShiftsFromServer: not yet available";
    co_return 0;
}

QCoro::Task<int> CloudHistoryApi::syncCashRegisterEntriesFromServer()
{
    QIV_DEBUG("API") << "syncCashRegisterEntriesFromServer: not yet available";
    co_return 0;
}
