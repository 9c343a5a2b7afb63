#pragma once

#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <coroutine>
#include <memory>
#include <optional>

class CloudClient;
class LocalDatabase;

namespace sql {
class Database;
}

// The outlet's recent history from the cloud: sales (which also lower the
// stock of what other tills sold), shifts, cash entries and attendance.
class CloudHistoryApi
{
public:
    CloudHistoryApi(CloudClient &client, LocalDatabase &database);
    ~CloudHistoryApi();

    // Sales from `dateFrom` (default: 90 days ago) to `dateTo`, local
    // "yyyy-MM-dd" dates, 500 a page. Answers the sales inserted or changed,
    // 0 without a token, -1 when a page failed (earlier pages stay) or a
    // date is not a plain date, or when the store was cleared or wiped
    // meanwhile (nothing is written after that). A call for the same dates
    // while one runs on the same store waits for it and answers its result;
    // others wait, then run.
    QCoro::Task<int> syncTransactionsFromServer(
        std::optional<QString> dateFrom = {}, std::optional<QString> dateTo = {});
    // The last 30 days; the number of rows written, 0 on any failure (a
    // store cleared or wiped meanwhile included). The sales pull brings the
    // cash entries too, from the earlier of its start and 30 days ago, and
    // writes a refund's entries with its sale.
    QCoro::Task<int> syncShiftsFromServer();
    QCoro::Task<int> syncCashRegisterEntriesFromServer();
    // Every record the cloud lists; records it no longer lists leave the
    // selected outlet. False without a token, on a failed request or when
    // the store was cleared or wiped meanwhile.
    QCoro::Task<bool> syncAttendance();

private:
    struct Flight;
    struct FlightEnd;
    struct CashEntries;

    // LocalDatabase::Generation: the store a pull began on.
    using Generation = quint64;

    QCoro::Task<int> pullSales(QString dateFrom, std::optional<QString> dateTo, Generation startedOn);
    QCoro::Task<int> pullSalePages(
        QString dateFrom, std::optional<QString> dateTo, const CashEntries &entries, Generation startedOn);
    QCoro::Task<Result<int>> applySalesPage(const OrderedJson &sales, const CashEntries &entries, Generation startedOn);
    Result<int> applySale(sql::Database &db, const OrderedJson &sale);
    using RowWriter = Result<void> (*)(sql::Database &db, const OrderedJson &record);
    QCoro::Task<int> pullRecent(QString path, const char *name, const char *listKey, const char *unit, RowWriter write);
    // The list a history endpoint answers from `dateFrom`; none without a
    // token or on a failed request (logged under `name`).
    QCoro::Task<std::optional<OrderedJson>> fetchRecent(
        QString path, QString dateFrom, const char *name, const char *listKey);
    // Each record in its own savepoint, a slice of them a transaction (see
    // SlicedWriter); the number written, 0 when a slice failed or the store
    // was cleared since `startedOn`. `records` must outlive the task.
    QCoro::Task<int> writeRecent(
        const OrderedJson &records, const char *name, const char *unit, RowWriter write, Generation startedOn);
    QCoro::Task<int> writeCashEntries(const OrderedJson &records, Generation startedOn);

    CloudClient &m_client;
    LocalDatabase &m_database;
    std::shared_ptr<Flight> m_salesFlight;
    // Every wait of a pull that is not on the network ends only while this
    // lives (OwnedWait): a pull never goes on into a store torn down.
    QObject m_lifetime;
};
