/*
 * Builds the endpoint groups over one shared CloudClient and hands calls on to the client, a
 * group, the table guard or a static helper, with next to no logic of its own. The methods that
 * return a QCoro task contain no co_await, so they are plain functions that pass back the callee's
 * task. Their strings and JSON trees arrive by value and are moved on, which lets the callee's
 * coroutine own them while it is suspended. The constructor decides which group gets which store
 * and hook, and the download group is built from five of the others.
 */
#include "cloud/api_sync_service.h"

#include "cloud/cloud_value.h"
#include "cloud/table_guard.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QUrl>

// Members are built in the order the header declares them, whatever the order written here; the
// download group takes five earlier groups by dereferencing their pointers. hooks comes in by
// value so that its three callbacks can be moved out, each into the one group that takes it, and
// it must not be read after that. The loyalty group is the only one that gets no client.
ApiSyncService::ApiSyncService(
    CloudClient &client, LocalDatabase &database, Stores stores, TableGuard &guard, Hooks hooks)
    : m_client(client),
      m_tables(std::make_unique<CloudTablesApi>(client, stores.tableStates, guard)),
      m_uploads(std::make_unique<CloudUploadsApi>(client, database, stores.syncQueue, stores.sales)),
      m_staff(std::make_unique<CloudStaffApi>(
          client, CloudStaffApi::Stores { stores.staff, stores.commissionGroups, stores.pointRules })),
      m_customers(std::make_unique<CloudCustomersApi>(client, stores.customers, std::move(hooks.requestPush))),
      m_auth(std::make_unique<CloudAuthApi>(client, std::move(hooks.flushErrorLogs))),
      m_outletSettings(std::make_unique<CloudOutletSettingsApi>(
          client, stores.outletSettings, stores.deliveryServices, std::move(hooks.reloadReaders))),
      m_history(std::make_unique<CloudHistoryApi>(client, database)),
      m_download(std::make_unique<CloudDownloadApi>(
          client, *m_outletSettings, *m_staff, *m_customers, *m_uploads, *m_history, database)),
      m_orders(std::make_unique<CloudOrdersApi>(client, database)),
      m_loyalty(std::make_unique<CloudLoyaltyApi>(stores.pointRules)),
      m_voids(std::make_unique<CloudVoidsApi>(client)),
      m_catalogue(std::make_unique<CloudCatalogueApi>(client, database)),
      m_syncLog(std::make_unique<CloudSyncLogApi>(client)),
      m_reports(std::make_unique<CloudReportsApi>(client))
{ }

// Members are destroyed in reverse order of declaration, so the download group is gone before the
// five groups it was built from.
ApiSyncService::~ApiSyncService() = default;

// --- base address, version, session ----------------------------------------------

QString ApiSyncService::baseUrl() const
{
    return m_client.baseUrl();
}

QCoro::Task<void> ApiSyncService::loadBaseUrl()
{
    // Nothing is awaited here. The returned task is the client's own, and a caller that needs the
    // loaded address has to co_await it before calling baseUrl().
    return m_client.loadBaseUrl();
}

QCoro::Task<void> ApiSyncService::saveBaseUrl(QString address)
{
    return m_client.saveBaseUrl(std::move(address));
}

QString ApiSyncService::normalizeBaseUrl(const QString &address)
{
    // Static, so an address can be normalised without a service object and without touching the
    // one in use.
    return CloudClient::normalizeBaseUrl(address);
}

QString ApiSyncService::appVersion() const
{
    return m_client.appVersion();
}

QCoro::Task<void> ApiSyncService::initAppVersion()
{
    return m_client.initAppVersion();
}

QCoro::Task<std::optional<QString>> ApiSyncService::getToken()
{
    return m_client.getToken();
}

QCoro::Task<void> ApiSyncService::saveToken(QString token)
{
    return m_client.saveToken(std::move(token));
}

QCoro::Task<void> ApiSyncService::clearToken()
{
    return m_client.clearToken();
}

QCoro::Task<bool> ApiSyncService::isLoggedIn()
{
    return m_client.isLoggedIn();
}

QCoro::Task<QString> ApiSyncService::getDeviceId()
{
    return m_client.getDeviceId();
}

ApiSyncEvents *ApiSyncService::events()
{
    // The object lives as long as the client, so callers must not delete it, and a connection made
    // to it ends when the client goes.
    return m_client.events();
}

// --- requests ------------------------------------------------------------------

QCoro::Task<ApiSyncService::HeaderList> ApiSyncService::getHeaders()
{
    return m_client.headers();
}

ApiSyncService::HeaderList ApiSyncService::bearerHeaders(const QString &token, const QString &contentType)
{
    // Takes the token as an argument and is static, so it also works for a token that is not the
    // stored one.
    return CloudClient::bearerHeaders(token, contentType);
}

QCoro::Task<ApiResponse> ApiSyncService::get(QString path, std::chrono::milliseconds timeout)
{
    // A refused connection or a time-out comes back as an ApiResponse value and not as an
    // exception, so callers test hasResponse() or isUnreachable() before they read the body.
    return m_client.get(std::move(path), timeout);
}

QCoro::Task<ApiResponse> ApiSyncService::post(QString path, OrderedJson body, std::chrono::milliseconds timeout)
{
    return m_client.post(std::move(path), std::move(body), timeout);
}

void ApiSyncService::checkSessionExpired(const ApiResponse &response)
{
    m_client.checkSessionExpired(response);
}

qint64 ApiSyncService::toInt(const OrderedJson &value)
{
    return CloudValue::integerOf(value);
}

double ApiSyncService::toDouble(const OrderedJson &value)
{
    return CloudValue::numberOf(value);
}

QCoro::Task<bool> ApiSyncService::uploadFile(QString localPath, QString relatedId)
{
    return m_client.uploadFile(std::move(localPath), std::move(relatedId));
}

QCoro::Task<std::optional<QString>> ApiSyncService::downloadAndCacheImage(
    std::optional<QString> address, QString prefix)
{
    return m_client.downloadAndCacheImage(std::move(address), std::move(prefix));
}

QCoro::Task<int> ApiSyncService::verifyToken()
{
    return m_client.verifyToken();
}

QCoro::Task<OrderedJson> ApiSyncService::diagnoseOutletEndpoint()
{
    return m_client.diagnoseOutletEndpoint();
}

QCoro::Task<std::optional<OrderedJson>> ApiSyncService::getMenuVersion()
{
    return m_client.getMenuVersion();
}

QNetworkAccessManager &ApiSyncService::networkAccessManager()
{
    return m_client.networkAccessManager();
}

QUrl ApiSyncService::urlFor(const QString &path) const
{
    return m_client.urlFor(path);
}

QNetworkRequest ApiSyncService::requestWith(const QUrl &url, const HeaderList &headers)
{
    return CloudClient::requestWith(url, headers);
}

QString ApiSyncService::bodyForLog(const QByteArray &body) const
{
    return m_client.bodyForLog(body);
}

std::chrono::milliseconds ApiSyncService::effectiveTimeout(std::chrono::milliseconds timeout) const
{
    return m_client.effectiveTimeout(timeout);
}

// --- floor tables --------------------------------------------------------------------

QCoro::Task<QVariantMap> ApiSyncService::claimTable(QString orderId, QString tableId, QString userName, bool allowJoin,
    std::optional<QString> customerName, std::optional<int> guestCount)
{
    // The strings are moved into the claim; the flag and the guest count are copied. An absent
    // customer name or guest count is passed on as absent, not as an empty name or zero guests.
    return m_tables->claimTable(
        std::move(orderId), std::move(tableId), std::move(userName), allowJoin, std::move(customerName), guestCount);
}

QCoro::Task<bool> ApiSyncService::releaseTable(QString tableId, bool completeOrders)
{
    return m_tables->releaseTable(std::move(tableId), completeOrders);
}

void ApiSyncService::guardTable(const QString &tableId)
{
    // Each hold needs a matching unguardTable(), on error paths too. Two operations on one table
    // hold it twice: after the first release it is still guarded, after the second it is free. A
    // forgotten release keeps the table-state pull off that table.
    m_tables->guard().hold(tableId);
}

void ApiSyncService::unguardTable(const QString &tableId)
{
    m_tables->guard().release(tableId);
}

bool ApiSyncService::isTableGuarded(const QString &tableId)
{
    // Asks the shared guard, so a hold placed by the order engine counts as much as one placed
    // through guardTable().
    return m_tables->guard().isHeld(tableId);
}

TableGuard &ApiSyncService::tableGuard()
{
    return m_tables->guard();
}

QCoro::Task<int> ApiSyncService::incrementalPullTableStates()
{
    return m_tables->incrementalPullTableStates();
}

// --- record uploads -------------------------------------------------------------------

bool ApiSyncService::isAcceptedAnswer(const ApiResponse &response)
{
    return CloudUploadsApi::isAcceptedAnswer(response);
}

QCoro::Task<int> ApiSyncService::uploadPendingTransactions()
{
    return m_uploads->uploadPendingTransactions();
}

bool ApiSyncService::isSaleUploading(const QString &id) const
{
    // The answer describes this moment only. An upload can start or finish while the caller is
    // suspended, so code that acts on it should not co_await between the check and the action.
    return m_uploads->isSaleUploading(id);
}

QCoro::Task<bool> ApiSyncService::uploadSingleItem(OrderedJson item, QString type)
{
    // Answers with a bare bool. A caller that needs more than that uses sendSingleItem(), which
    // takes the same arguments and returns the group's ItemUpload instead.
    return m_uploads->uploadSingleItem(std::move(item), std::move(type));
}

QCoro::Task<ApiSyncService::ItemUpload> ApiSyncService::sendSingleItem(OrderedJson item, QString type)
{
    return m_uploads->sendSingleItem(std::move(item), std::move(type));
}

QCoro::Task<int> ApiSyncService::uploadPendingCommissionRecords()
{
    return m_uploads->uploadPendingCommissionRecords();
}

std::unique_ptr<QHttpMultiPart> ApiSyncService::attendanceMultipart(
    const QVariantMap &row, const std::optional<QString> &syncId)
{
    // The group's builder is static and has no client at hand, so the photo compressor is fetched
    // from the client here. That is why this method, unlike isAcceptedAnswer(), needs a service
    // object.
    return CloudUploadsApi::attendanceMultipart(row, syncId, m_client.photoCompressor());
}

QCoro::Task<int> ApiSyncService::uploadPendingAttendance()
{
    return m_uploads->uploadPendingAttendance();
}

QCoro::Task<ApiResponse> ApiSyncService::postShift(OrderedJson shift)
{
    // The whole response is returned, not a bool, so the caller can separate a refusal from an
    // answer that never judged the row: a time-out or status 429 or 503 makes isNotJudged() true,
    // status 422 leaves it false.
    return m_uploads->postShift(std::move(shift));
}

QCoro::Task<ApiResponse> ApiSyncService::postCashEntry(OrderedJson entry)
{
    return m_uploads->postCashEntry(std::move(entry));
}

// --- staff and customers ----------------------------------------------------------------

QCoro::Task<bool> ApiSyncService::syncEmployees()
{
    return m_staff->syncEmployees();
}

QCoro::Task<bool> ApiSyncService::syncCommissionGroups()
{
    return m_staff->syncCommissionGroups();
}

QCoro::Task<int> ApiSyncService::syncCustomerGroups()
{
    return m_customers->syncCustomerGroups();
}

QCoro::Task<int> ApiSyncService::syncCustomers(std::optional<QString> updatedAfter)
{
    return m_customers->syncCustomers(std::move(updatedAfter));
}

QCoro::Task<void> ApiSyncService::syncPointRules()
{
    // Belongs to the staff group although the loyalty group works with the rules. Both were given
    // the same PointRuleStore, and that store is the only link between this download and
    // calculateEarnPoints().
    return m_staff->syncPointRules();
}

Result<int> ApiSyncService::reconcileByServerIds(
    sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds)
{
    return CloudStaffApi::reconcileByServerIds(db, table, serverIds, spareLocalIds);
}

QCoro::Task<std::optional<CustomerRecord>> ApiSyncService::createCustomer(QString name, std::optional<QString> phone,
    std::optional<QString> email, std::optional<QString> birthDate, std::optional<QString> address)
{
    return m_customers->createCustomer(
        std::move(name), std::move(phone), std::move(email), std::move(birthDate), std::move(address));
}

QCoro::Task<bool> ApiSyncService::updateCustomer(QString id, QString name, std::optional<QString> phone,
    std::optional<QString> email, std::optional<QString> birthDate, std::optional<QString> address,
    std::optional<QString> notes)
{
    return m_customers->updateCustomer(std::move(id), std::move(name), std::move(phone), std::move(email),
        std::move(birthDate), std::move(address), std::move(notes));
}

std::optional<CustomerGroupRecord> ApiSyncService::createCustomerGroup(QString name, QString color, QString description)
{
    // A direct call, not a task: its result is there on return and there is nothing to await,
    // unlike createCustomer().
    return m_customers->createCustomerGroup(std::move(name), std::move(color), std::move(description));
}

bool ApiSyncService::deleteCustomerGroup(QString groupId)
{
    return m_customers->deleteCustomerGroup(std::move(groupId));
}

QList<CustomerGroupRecord> ApiSyncService::getCustomerGroups()
{
    return m_customers->getCustomerGroups();
}

Result<QList<CustomerRecord>> ApiSyncService::searchCustomersLocalByGroup(QString query, std::optional<QString> groupId)
{
    return m_customers->searchCustomersLocalByGroup(std::move(query), std::move(groupId));
}

QCoro::Task<Result<QList<CustomerSaleRecord>>> ApiSyncService::fetchCustomerTransactions(
    QString customerId, QString dateFrom, QString dateTo)
{
    return m_customers->fetchCustomerTransactions(std::move(customerId), std::move(dateFrom), std::move(dateTo));
}

// --- loyalty points -----------------------------------------------------------------------

Result<qint64> ApiSyncService::calculateEarnPoints(const QList<QVariantMap> &lines, double amount, bool flatRules)
{
    // Worked out from the stored point rules without a request, since the loyalty group has no
    // client. It therefore needs no connection, and it uses the rules as they were last stored.
    return m_loyalty->calculateEarnPoints(lines, amount, flatRules);
}

Result<QList<RedeemRuleRecord>> ApiSyncService::getActiveRedeemRules()
{
    return m_loyalty->getActiveRedeemRules();
}

// --- void approvals, server voids, availability ------------------------------------------

QCoro::Task<ApiSyncService::VoidApprovalResult> ApiSyncService::submitVoidApproval(bool isFullRefund,
    QList<VoidItem> items, QString reason, QString requestType, QString requestedBy, QString syncId,
    std::optional<qint64> targetUserId)
{
    return m_voids->submitVoidApproval(isFullRefund, std::move(items), std::move(reason), std::move(requestType),
        std::move(requestedBy), std::move(syncId), targetUserId);
}

QCoro::Task<bool> ApiSyncService::voidTransactionOnServer(QString transactionId, QString reason, QString approvedBy)
{
    return m_voids->voidTransactionOnServer(std::move(transactionId), std::move(reason), std::move(approvedBy));
}

QCoro::Task<bool> ApiSyncService::toggleProductAvailability(QString productId, bool isAvailable)
{
    // Grouped with the voids here but served by the catalogue group, so a change to its behaviour
    // is made there.
    return m_catalogue->toggleProductAvailability(std::move(productId), isAvailable);
}

// --- sign-in, pairing, outlets -------------------------------------------------------------

QCoro::Task<std::optional<OrderedJson>> ApiSyncService::login(QString email, QString password)
{
    return m_auth->login(std::move(email), std::move(password));
}

QCoro::Task<void> ApiSyncService::logout()
{
    return m_auth->logout();
}

QCoro::Task<std::optional<OrderedJson>> ApiSyncService::createPairing()
{
    return m_auth->createPairing();
}

QCoro::Task<std::optional<OrderedJson>> ApiSyncService::redeemPairing(QString pairingToken)
{
    return m_auth->redeemPairing(std::move(pairingToken));
}

QCoro::Task<bool> ApiSyncService::registerDeviceName(QString deviceId, QString name)
{
    return m_auth->registerDeviceName(std::move(deviceId), std::move(name));
}

QCoro::Task<QList<OrderedJson>> ApiSyncService::getMyOutlets()
{
    return m_auth->getMyOutlets();
}

// --- full download and outlet settings ---------------------------------------------------

QCoro::Task<void> ApiSyncService::fullSyncWithProgress(ProgressCallback progress)
{
    // The task carries no value, so what a caller learns during the run comes through progress.
    // The callback is moved in, and whatever it captured by reference has to stay alive until the
    // task ends.
    return m_download->fullSyncWithProgress(std::move(progress));
}

QCoro::Task<bool> ApiSyncService::syncProducts()
{
    return m_download->syncProducts();
}

QCoro::Task<bool> ApiSyncService::syncPromos()
{
    return m_download->syncPromos();
}

QCoro::Task<bool> ApiSyncService::syncRawMaterials()
{
    return m_download->syncRawMaterials();
}

QCoro::Task<bool> ApiSyncService::syncAttendance()
{
    return m_download->syncAttendance();
}

QCoro::Task<bool> ApiSyncService::syncOutletSettings()
{
    // Goes straight to the settings group, the same object the download group was given, so both
    // paths share its state and its reloadReaders hook.
    return m_outletSettings->syncOutletSettings();
}

QCoro::Task<void> ApiSyncService::syncDeliveryServices()
{
    return m_outletSettings->syncDeliveryServices();
}

// --- live orders ----------------------------------------------------------------------------

QCoro::Task<bool> ApiSyncService::pushActiveOrder(OrderedJson order)
{
    return m_orders->pushActiveOrder(std::move(order));
}

QCoro::Task<bool> ApiSyncService::completeActiveOrder(QString orderId)
{
    return m_orders->completeActiveOrder(std::move(orderId));
}

QCoro::Task<bool> ApiSyncService::completeSubOrders(QString tableId, QString parentOrderId)
{
    // Both arguments are strings, so swapping them still compiles. The table comes first here,
    // while claimTable() takes the order first.
    return m_orders->completeSubOrders(std::move(tableId), std::move(parentOrderId));
}

QCoro::Task<bool> ApiSyncService::setSplitLock(QString orderId, bool locked)
{
    return m_orders->setSplitLock(std::move(orderId), locked);
}

QCoro::Task<int> ApiSyncService::incrementalPullActiveOrders()
{
    return m_orders->incrementalPullActiveOrders();
}

Result<bool> ApiSyncService::upsertActiveOrderRow(sql::Database &db, const OrderedJson &order, const QString &deviceId)
{
    return CloudOrdersApi::upsertActiveOrderRow(db, order, deviceId);
}

QCoro::Task<Result<void>> ApiSyncService::applyActiveOrderEvent(OrderedJson order)
{
    return m_orders->applyActiveOrderEvent(std::move(order));
}

QCoro::Task<int> ApiSyncService::retryPendingOrderCompletions()
{
    return m_orders->retryPendingOrderCompletions();
}

// --- history pulls ----------------------------------------------------------------------------

QCoro::Task<int> ApiSyncService::syncTransactionsFromServer(
    std::optional<QString> dateFrom, std::optional<QString> dateTo)
{
    return m_history->syncTransactionsFromServer(std::move(dateFrom), std::move(dateTo));
}

QCoro::Task<int> ApiSyncService::syncShiftsFromServer()
{
    return m_history->syncShiftsFromServer();
}

QCoro::Task<int> ApiSyncService::syncCashRegisterEntriesFromServer()
{
    return m_history->syncCashRegisterEntriesFromServer();
}

// --- catalogue pulls and change log -------------------------------------------------

QCoro::Task<int> ApiSyncService::incrementalPullCategories(std::optional<QString> updatedAfter)
{
    return m_catalogue->incrementalPullCategories(std::move(updatedAfter));
}

QCoro::Task<int> ApiSyncService::incrementalPullProducts(
    std::optional<QString> updatedAfter, std::shared_ptr<PhotoBudget> photos)
{
    // The budget is shared, so a caller can hand the same one to several pulls and still read it
    // afterwards; by default the pointer is null.
    return m_catalogue->incrementalPullProducts(std::move(updatedAfter), std::move(photos));
}

QCoro::Task<int> ApiSyncService::incrementalPullPromos(std::optional<QString> updatedAfter)
{
    return m_catalogue->incrementalPullPromos(std::move(updatedAfter));
}

QCoro::Task<int> ApiSyncService::incrementalPullRawMaterials()
{
    return m_catalogue->incrementalPullRawMaterials();
}

QCoro::Task<ApiSyncService::SyncLogPage> ApiSyncService::pullSyncLogs(
    std::optional<qint64> afterId, std::optional<QString> afterTime)
{
    return m_syncLog->pullSyncLogs(afterId, std::move(afterTime));
}

PendingDeductions::Totals ApiSyncService::computePendingProductDeductions(sql::Database &db)
{
    // Both deduction totals read through the database passed in and use nothing of the service, so
    // code that holds only a connection can call them.
    return PendingDeductions::products(db);
}

PendingDeductions::Totals ApiSyncService::computePendingRawMaterialDeductions(sql::Database &db)
{
    return PendingDeductions::rawMaterials(db);
}
