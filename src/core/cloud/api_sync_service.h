/*
 * Gives the till one set of calls for its cloud work, in three shapes. Calls that return a QCoro
 * task go on while the event loop runs and have to be awaited for their result; the plain Result,
 * list and bool returns are ready when the call returns; the static functions need no service
 * object. The endpoint groups are owned here, while the client, the database, the stores and the
 * table guard are borrowed. All groups but the loyalty one are given the same client, so its
 * address and session hold for each of those.
 */
#pragma once

#include "cloud/api_response.h"
#include "cloud/cloud_auth_api.h"
#include "cloud/cloud_catalogue_api.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_customers_api.h"
#include "cloud/cloud_download_api.h"
#include "cloud/cloud_history_api.h"
#include "cloud/cloud_loyalty_api.h"
#include "cloud/cloud_orders_api.h"
#include "cloud/cloud_outlet_settings_api.h"
#include "cloud/cloud_reports_api.h"
#include "cloud/cloud_staff_api.h"
#include "cloud/cloud_sync_log_api.h"
#include "cloud/cloud_tables_api.h"
#include "cloud/cloud_uploads_api.h"
#include "cloud/cloud_voids_api.h"
#include "store/sales/pending_deductions.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;
class ApiSyncEvents;
class CommissionGroupStore;
class CustomerStore;
class DeliveryServiceStore;
class LocalDatabase;
class OutletSettingsStore;
class PointRuleStore;
class StaffStore;
class SyncQueueStore;
class TableStateStore;
class TransactionDao;
class QNetworkAccessManager;
class QNetworkRequest;
class TableGuard;
namespace sql {
class Database;
}

// The till's client of the cloud back end, as the rest of the till sees it:
// one object per till, over its CloudClient (address, token, device id,
// request core) and the endpoint groups built on it, to which it forwards.
class ApiSyncService
{
public:
    using HeaderList = CloudClient::HeaderList;
    using ProgressCallback = CloudDownloadApi::ProgressCallback;

    // These repeat the client's and the groups' own constants by name, so that callers and the
    // default arguments below can use them. Change a value where it is defined, or the two will
    // differ.
    static constexpr std::chrono::milliseconds kGetTimeout = CloudClient::kGetTimeout;
    static constexpr std::chrono::milliseconds kPostTimeout = CloudClient::kPostTimeout;
    static constexpr std::chrono::milliseconds kVerifyTokenTimeout = CloudClient::kVerifyTokenTimeout;
    static constexpr std::chrono::milliseconds kDiagnoseTimeout = CloudClient::kDiagnoseTimeout;
    static constexpr std::chrono::milliseconds kUploadSendTimeout = CloudClient::kUploadSendTimeout;
    static constexpr std::chrono::milliseconds kImageTimeout = CloudClient::kImageTimeout;
    static constexpr int kLoggedBodyLength = CloudClient::kLoggedBodyLength;
    static constexpr const char *kClientName = CloudUploadsApi::kClientName;
    static constexpr std::chrono::milliseconds kRecordUploadTimeout = CloudUploadsApi::kRecordUploadTimeout;
    static constexpr int kBulkUploadLimit = CloudUploadsApi::kBulkUploadLimit;
    static constexpr std::chrono::milliseconds kDeviceNameTimeout = CloudAuthApi::kDeviceNameTimeout;
    static constexpr std::chrono::milliseconds kErrorLogFlushDelay = CloudAuthApi::kErrorLogFlushDelay;
    static constexpr std::chrono::milliseconds kLiveOrderTimeout = CloudOrdersApi::kLiveOrderTimeout;

    // What the endpoints ask of the rest of the till; each may stay empty.
    struct Hooks
    {
        // After a sign-in: uploads the error log entries that waited for a session.
        CloudAuthApi::FlushErrorLogs flushErrorLogs;
        // After a local customer edit: an immediate push, not awaited.
        CloudCustomersApi::RequestPush requestPush;
        // After a settings download: reloads what reads the settings.
        CloudOutletSettingsApi::ReloadReaders reloadReaders;
    };

    // The stores the endpoints keep the cloud's answers in; they must
    // outlive the service.
    struct Stores
    {
        // Passing Stores by value copies the references, not the stores. Because it holds
        // references, all nine have to be supplied when it is built, and it cannot be assigned to
        // later.
        CustomerStore &customers;
        StaffStore &staff;
        CommissionGroupStore &commissionGroups;
        PointRuleStore &pointRules;
        OutletSettingsStore &outletSettings;
        DeliveryServiceStore &deliveryServices;
        TableStateStore &tableStates;
        // This queue and the sales below go to the upload group alone.
        SyncQueueStore &syncQueue;
        TransactionDao &sales;
    };

    // `guard` is shared with the order engine.
    ApiSyncService(CloudClient &client, LocalDatabase &database, Stores stores, TableGuard &guard, Hooks hooks = {});
    ~ApiSyncService();
    // The groups are wired to one another, so a copy would make no sense. Declaring these also
    // keeps the compiler from generating move operations, so the object stays at one address for
    // life.
    ApiSyncService(const ApiSyncService &) = delete;
    ApiSyncService &operator=(const ApiSyncService &) = delete;

    // This is the client the groups use as well, so an address or token changed through it changes
    // for them too.
    CloudClient &client() { return m_client; }
    // The record uploads, for the push cycle's descriptors.
    CloudUploadsApi &uploads() { return *m_uploads; }
    // The reports the cloud computes, for the report screens.
    CloudReportsApi &reports() { return *m_reports; }

    // --- base address ------------------------------------------------------
    QString baseUrl() const;
    QCoro::Task<void> loadBaseUrl();
    QCoro::Task<void> saveBaseUrl(QString address);
    static QString normalizeBaseUrl(const QString &address);

    // --- application version ----------------------------------------------
    QString appVersion() const;
    QCoro::Task<void> initAppVersion();

    // --- session -------------------------------------------------------------
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<void> clearToken();
    QCoro::Task<bool> isLoggedIn();
    QCoro::Task<QString> getDeviceId();
    // A pointer without ownership. Several requests in flight can each come back with 401, so a
    // listener of sessionExpired has to cope with more than one signal in a row.
    ApiSyncEvents *events();

    // --- requests (see CloudClient) ------------------------------------------
    QCoro::Task<HeaderList> getHeaders();
    static HeaderList bearerHeaders(const QString &token, const QString &contentType = QString());
    QCoro::Task<ApiResponse> get(QString path, std::chrono::milliseconds timeout = kGetTimeout);
    QCoro::Task<ApiResponse> post(QString path, OrderedJson body, std::chrono::milliseconds timeout = kPostTimeout);
    void checkSessionExpired(const ApiResponse &response);

    // Lenient readers of numbers in cloud answers.
    static qint64 toInt(const OrderedJson &value);
    static double toDouble(const OrderedJson &value);

    QCoro::Task<bool> uploadFile(QString localPath, QString relatedId);
    // The address is optional so that a record without an image can be passed on untested. The
    // result is optional too and has to be checked before it is used.
    QCoro::Task<std::optional<QString>> downloadAndCacheImage(std::optional<QString> address, QString prefix);

    // --- probes --------------------------------------------------------------
    QCoro::Task<int> verifyToken();
    QCoro::Task<OrderedJson> diagnoseOutletEndpoint();
    QCoro::Task<std::optional<OrderedJson>> getMenuVersion();

    // --- shared helpers for the endpoint operations ------------------------
    QNetworkAccessManager &networkAccessManager();
    QUrl urlFor(const QString &path) const;
    // For requests that get() and post() cannot express, such as multipart bodies: take the
    // address from urlFor(), add the headers here and send through networkAccessManager().
    static QNetworkRequest requestWith(const QUrl &url, const HeaderList &headers);
    QString bodyForLog(const QByteArray &body) const;
    std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds timeout) const;

    // --- floor tables (CloudTablesApi) ---------------------------------------
    QCoro::Task<QVariantMap> claimTable(QString orderId, QString tableId, QString userName, bool allowJoin = true,
        std::optional<QString> customerName = {}, std::optional<int> guestCount = {});
    // Leaving the flag out sends completeOrders as true, so a caller that only wants the table
    // released has to pass false.
    QCoro::Task<bool> releaseTable(QString tableId, bool completeOrders = true);
    // Tables under a running local table operation; the table-state pull
    // leaves them alone. Counted, so overlapping operations on one table each
    // lift only their own hold.
    void guardTable(const QString &tableId);
    // Call it once for each guardTable() and no more: an extra release could lift the hold of
    // another operation on the same table.
    void unguardTable(const QString &tableId);
    bool isTableGuarded(const QString &tableId);
    // The guard of this till, shared with the order engine.
    TableGuard &tableGuard();
    QCoro::Task<int> incrementalPullTableStates();

    // --- record uploads (CloudUploadsApi) ---------------------------------------
    static bool isAcceptedAnswer(const ApiResponse &response);
    QCoro::Task<int> uploadPendingTransactions();
    bool isSaleUploading(const QString &id) const;
    QCoro::Task<bool> uploadSingleItem(OrderedJson item, QString type);
    using ItemUpload = CloudUploadsApi::ItemUpload;
    QCoro::Task<ItemUpload> sendSingleItem(OrderedJson item, QString type);
    QCoro::Task<int> uploadPendingCommissionRecords();
    // The caller owns the multipart and has to keep it alive until the network reply is finished,
    // because Qt neither copies it nor takes it over; making it a child of the reply is the usual
    // way. The caller also has to include QHttpMultiPart, which is only declared here.
    std::unique_ptr<QHttpMultiPart> attendanceMultipart(const QVariantMap &row, const std::optional<QString> &syncId);
    QCoro::Task<int> uploadPendingAttendance();
    QCoro::Task<ApiResponse> postShift(OrderedJson shift);
    QCoro::Task<ApiResponse> postCashEntry(OrderedJson entry);

    // --- staff and customers (CloudStaffApi, CloudCustomersApi) -----------------
    QCoro::Task<bool> syncEmployees();
    QCoro::Task<bool> syncCommissionGroups();
    QCoro::Task<int> syncCustomerGroups();
    // An absent updatedAfter is handed on as absent. That differs from an empty string, so a
    // caller with no stored time passes an empty optional and not QString().
    QCoro::Task<int> syncCustomers(std::optional<QString> updatedAfter = {});
    QCoro::Task<void> syncPointRules();
    static Result<int> reconcileByServerIds(
        sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds);
    // After the name come four optional strings of one type, so a phone given in the place of the
    // email still compiles. To give only a birth date, pass {} for phone and email.
    QCoro::Task<std::optional<CustomerRecord>> createCustomer(QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {});
    // Same order as createCustomer(), with the id in front and the notes at the end. An argument
    // left out arrives as an empty optional, distinct from a present but empty string.
    QCoro::Task<bool> updateCustomer(QString id, QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {},
        std::optional<QString> notes = {});

    // --- customer groups, search and history (CloudCustomersApi) ----------------
    std::optional<CustomerGroupRecord> createCustomerGroup(QString name, QString color, QString description);
    bool deleteCustomerGroup(QString groupId);
    QList<CustomerGroupRecord> getCustomerGroups();
    Result<QList<CustomerRecord>> searchCustomersLocalByGroup(QString query, std::optional<QString> groupId = {});
    // Takes two steps: co_await the task, then test the Result, as the error travels inside it.
    QCoro::Task<Result<QList<CustomerSaleRecord>>> fetchCustomerTransactions(
        QString customerId, QString dateFrom, QString dateTo);

    // --- loyalty points (CloudLoyaltyApi) --------------------------------------
    Result<qint64> calculateEarnPoints(const QList<QVariantMap> &lines, double amount, bool flatRules = true);
    Result<QList<RedeemRuleRecord>> getActiveRedeemRules();

    // --- void approvals, server voids, availability (CloudVoidsApi, CloudCatalogueApi)
    using VoidItem = CloudVoidsApi::Item;
    using VoidApprovalResult = CloudVoidsApi::ApprovalResult;
    // Four strings stand side by side, so check their order at the call: reason, requestType,
    // requestedBy, syncId. A targetUserId left out goes on as absent, not as user 0.
    QCoro::Task<VoidApprovalResult> submitVoidApproval(bool isFullRefund, QList<VoidItem> items, QString reason,
        QString requestType, QString requestedBy, QString syncId, std::optional<qint64> targetUserId = {});
    QCoro::Task<bool> voidTransactionOnServer(QString transactionId, QString reason, QString approvedBy);
    QCoro::Task<bool> toggleProductAvailability(QString productId, bool isAvailable);

    // --- sign-in, pairing, outlets (CloudAuthApi) ---------------------------
    QCoro::Task<std::optional<OrderedJson>> login(QString email, QString password);
    QCoro::Task<void> logout();
    QCoro::Task<std::optional<OrderedJson>> createPairing();
    QCoro::Task<std::optional<OrderedJson>> redeemPairing(QString pairingToken);
    QCoro::Task<bool> registerDeviceName(QString deviceId, QString name);
    QCoro::Task<QList<OrderedJson>> getMyOutlets();

    // --- full download (CloudDownloadApi) ---------------------------------------
    QCoro::Task<void> fullSyncWithProgress(ProgressCallback progress);
    QCoro::Task<bool> syncProducts();
    QCoro::Task<bool> syncPromos();
    QCoro::Task<bool> syncRawMaterials();
    QCoro::Task<bool> syncAttendance();

    // --- outlet settings (CloudOutletSettingsApi) -------------------------------
    QCoro::Task<bool> syncOutletSettings();
    QCoro::Task<void> syncDeliveryServices();

    // --- live orders (CloudOrdersApi) ----------------------------------------------
    QCoro::Task<bool> pushActiveOrder(OrderedJson order);
    QCoro::Task<bool> completeActiveOrder(QString orderId);
    QCoro::Task<bool> completeSubOrders(QString tableId, QString parentOrderId);
    QCoro::Task<bool> setSplitLock(QString orderId, bool locked);
    QCoro::Task<int> incrementalPullActiveOrders();
    // Works on the database the caller passes. A false inside a successful Result is an answer and
    // not an error, so test the Result first and the bool after it.
    static Result<bool> upsertActiveOrderRow(sql::Database &db, const OrderedJson &order, const QString &deviceId);
    QCoro::Task<Result<void>> applyActiveOrderEvent(OrderedJson order);
    QCoro::Task<int> retryPendingOrderCompletions();

    // --- history pulls (CloudHistoryApi) -----------------------------------------
    QCoro::Task<int> syncTransactionsFromServer(
        std::optional<QString> dateFrom = {}, std::optional<QString> dateTo = {});
    QCoro::Task<int> syncShiftsFromServer();
    QCoro::Task<int> syncCashRegisterEntriesFromServer();

    // --- catalogue pulls and change log (CloudCatalogueApi, CloudSyncLogApi) ------
    using PhotoBudget = CloudCatalogueApi::PhotoBudget;
    using SyncLogPage = CloudSyncLogApi::Page;
    QCoro::Task<int> incrementalPullCategories(std::optional<QString> updatedAfter = {});
    QCoro::Task<int> incrementalPullProducts(
        std::optional<QString> updatedAfter = {}, std::shared_ptr<PhotoBudget> photos = {});
    QCoro::Task<int> incrementalPullPromos(std::optional<QString> updatedAfter = {});
    QCoro::Task<int> incrementalPullRawMaterials();
    // Neither cursor has a default, so a caller has to say where to go on from. An absent afterId
    // is not the same as id 0.
    QCoro::Task<SyncLogPage> pullSyncLogs(std::optional<qint64> afterId, std::optional<QString> afterTime);
    static PendingDeductions::Totals computePendingProductDeductions(sql::Database &db);
    static PendingDeductions::Totals computePendingRawMaterialDeductions(sql::Database &db);

private:
    // Borrowed, not owned: it has to exist before the service and outlive it, as the groups below
    // are built with it.
    CloudClient &m_client;
    // This and the groups below are set in the constructor and not replaced afterwards, so the
    // forwarding calls dereference them without a null check.
    std::unique_ptr<CloudTablesApi> m_tables;
    std::unique_ptr<CloudUploadsApi> m_uploads;
    std::unique_ptr<CloudStaffApi> m_staff;
    std::unique_ptr<CloudCustomersApi> m_customers;
    std::unique_ptr<CloudAuthApi> m_auth;
    std::unique_ptr<CloudOutletSettingsApi> m_outletSettings;
    std::unique_ptr<CloudHistoryApi> m_history;
    // Has to stay below m_uploads, m_staff, m_customers, m_outletSettings and m_history, because
    // C++ builds members in declaration order. Moved above m_history, for example, its argument
    // *m_history would dereference a pointer that is not set yet.
    std::unique_ptr<CloudDownloadApi> m_download;
    std::unique_ptr<CloudOrdersApi> m_orders;
    std::unique_ptr<CloudLoyaltyApi> m_loyalty;
    std::unique_ptr<CloudVoidsApi> m_voids;
    std::unique_ptr<CloudCatalogueApi> m_catalogue;
    std::unique_ptr<CloudSyncLogApi> m_syncLog;
    // Reached through reports() alone; the service has no forwarding calls for it.
    std::unique_ptr<CloudReportsApi> m_reports;
};
