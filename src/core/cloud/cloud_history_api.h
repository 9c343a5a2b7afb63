#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Sales, shifts and cash entries of other devices: their bodies arrive with
// the history work; until then each logs and answers -1 or 0.
class CloudHistoryApi
{
public:
    QCoro::Task<int> syncTransactionsFromServer(
        std::optional<QString> dateFrom = {}, std::optional<QString> dateTo = {});
    QCoro::Task<int> syncShiftsFromServer();
    QCoro::Task<int> syncCashRegisterEntriesFromServer();
};
