#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

class CloudClient;
class TableStateStore;
class TableGuard;

// Floor tables: claims and releases at the cloud, and the cloud's table
// states pulled into table_states.
class CloudTablesApi
{
public:
    // `guard` is the one the order engine holds tables in.
    CloudTablesApi(CloudClient &client, TableStateStore &tables, TableGuard &guard);

    // Claims a table for an order so two tills cannot open it at once. Keys:
    // success, is_join, message, statusCode, and on success active_order_id,
    // claimed_by_user, table_name; on HTTP 409 claimed_by.
    QCoro::Task<QVariantMap> claimTable(QString orderId, QString tableId, QString userName, bool allowJoin = true,
        std::optional<QString> customerName = {}, std::optional<int> guestCount = {});
    // Gives the table back; with completeOrders the cloud completes its
    // orders too. True only for HTTP 200; false without a token or answer.
    QCoro::Task<bool> releaseTable(QString tableId, bool completeOrders = true);
    // The cloud's table states into table_states, guarded tables skipped;
    // answers the number of rows written (0 on any failure).
    QCoro::Task<int> incrementalPullTableStates();

    TableGuard &guard() { return m_guard; }

private:
    CloudClient &m_client;
    TableStateStore &m_tables;
    TableGuard &m_guard;
};
