#pragma once

#include "models/customer_group_record.h"
#include "models/customer_record.h"
#include "models/customer_sale_record.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CloudClient;
class CustomerStore;

// Customer groups and customers from the cloud, and the till's own
// customer edits, which go up with the next push.
class CloudCustomersApi
{
public:
    // Asks the sync engine for an immediate push, without waiting.
    using RequestPush = std::function<void()>;

    CloudCustomersApi(CloudClient &client, CustomerStore &customers, RequestPush requestPush);

    // Writes the groups of GET "/customer-groups" as "srv_" ids; answers how many came.
    QCoro::Task<int> syncCustomerGroups();
    // Writes the customers of GET "/customers" (optionally only those changed after a
    // time); rows waiting for upload keep their sync status. Answers how many came.
    QCoro::Task<int> syncCustomers(std::optional<QString> updatedAfter = {});
    // Local customer edits; both ask the sync engine for an immediate push.
    // The update answers whether the row was written (failures are logged).
    QCoro::Task<std::optional<CustomerRecord>> createCustomer(QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {});
    QCoro::Task<bool> updateCustomer(QString id, QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {},
        std::optional<QString> notes = {});

    // --- customer groups and search, local only ---------------------------------
    // A group made on this till ("cg_" + ms); it stays local and asks for no
    // push. nullopt (logged) when it could not be written.
    std::optional<CustomerGroupRecord> createCustomerGroup(QString name, QString color, QString description);
    // Deletes the group and clears it from customers holding exactly its id;
    // false (logged) when nothing could be changed.
    bool deleteCustomerGroup(QString groupId);
    // Every group by name; an empty list (logged) on failure.
    QList<CustomerGroupRecord> getCustomerGroups();
    // Up to 100 customers by name whose name (any case) or phone holds the
    // text; with a group id, a pulled group's "srv_" id and its bare server
    // id find the same customers. Database errors reach the caller.
    Result<QList<CustomerRecord>> searchCustomersLocalByGroup(QString query, std::optional<QString> groupId = {});

    // --- purchase history ----------------------------------------------------------
    // The customer's completed sales between two yyyy-MM-dd dates ("-" for a
    // sale without a number; items as JSON text of productName and
    // quantity). Unlike the other calls, a failure reaches the caller:
    // "fetchCustomerTransactions HTTP <status>", or why no answer came.
    QCoro::Task<Result<QList<CustomerSaleRecord>>> fetchCustomerTransactions(
        QString customerId, QString dateFrom, QString dateTo);

private:
    void askForPush();

    CloudClient &m_client;
    CustomerStore &m_customers;
    RequestPush m_requestPush;
};
