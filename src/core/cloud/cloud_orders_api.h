#pragma once

#include "cloud/api_response.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class CloudClient;
class LocalDatabase;
namespace sql {
class Database;
}

// The live-order mirror: pushing this till's open orders, completing them,
// the split lock, and pulling the open orders of every till.
class CloudOrdersApi
{
public:
    static constexpr std::chrono::milliseconds kLiveOrderTimeout { 10000 };

    CloudOrdersApi(CloudClient &client, LocalDatabase &database);

    // POST "/orders/sync" of a live-order map; true on HTTP 200. Without a
    // token nothing is sent.
    QCoro::Task<bool> pushActiveOrder(OrderedJson order);
    // POST "/orders/<id>/complete" with the body "{}"; true on HTTP 200.
    QCoro::Task<bool> completeActiveOrder(QString orderId);
    QCoro::Task<bool> completeSubOrders(QString tableId, QString parentOrderId);
    // Sent even without a token (then without Authorization).
    QCoro::Task<bool> setSplitLock(QString orderId, bool locked);
    // GET "/orders/active" into the active_orders mirror; answers the rows written.
    QCoro::Task<int> incrementalPullActiveOrders();
    // True when written; false when this till's own copy is as new or newer.
    static Result<bool> upsertActiveOrderRow(sql::Database &db, const OrderedJson &order, const QString &deviceId);
    // One realtime "order" payload; a database error reaches the caller.
    QCoro::Task<Result<void>> applyActiveOrderEvent(OrderedJson order);
    // The completions the cloud has not confirmed yet: up to 20 rows
    // refused below 5 times, one at a time; a confirmed one is deleted, one
    // the cloud refused counts a try. An unreachable or busy cloud (5xx,
    // 429) counts nothing and ends the run. One run at a time; answers how
    // many were confirmed.
    QCoro::Task<int> retryPendingOrderCompletions();

private:
    QCoro::Task<bool> postWithToken(QString operation, QString logId, QString path, OrderedJson body);
    // The answer itself; no answer at all without a token.
    QCoro::Task<ApiResponse> postAnswer(QString operation, QString logId, QString path, OrderedJson body);

    CloudClient &m_client;
    LocalDatabase &m_database;
    bool m_completionRetryRunning = false;
};
