#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class CloudClient;
class LocalDatabase;

// Customer groups and customers from the cloud, and the till's own
// customer edits, which go up with the next push.
class CloudCustomersApi
{
public:
    // Asks the sync engine for an immediate push, without waiting.
    using RequestPush = std::function<void()>;

    CloudCustomersApi(CloudClient &client, LocalDatabase &database, RequestPush requestPush);

    // Writes the groups of GET "/customer-groups" as "srv_" ids; answers how many came.
    QCoro::Task<int> syncCustomerGroups();
    // Writes the customers of GET "/customers" (optionally only those changed after a
    // time); rows waiting for upload keep their sync status. Answers how many came.
    QCoro::Task<int> syncCustomers(std::optional<QString> updatedAfter = {});
    // Local customer edits; both ask the sync engine for an immediate push.
    QCoro::Task<std::optional<QVariantMap>> createCustomer(QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {});
    QCoro::Task<void> updateCustomer(QString id, QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {},
        std::optional<QString> notes = {});

private:
    void askForPush();

    CloudClient &m_client;
    LocalDatabase &m_database;
    RequestPush m_requestPush;
};
