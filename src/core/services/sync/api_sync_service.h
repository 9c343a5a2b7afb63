#pragma once

#include "services/sync/api_response.h"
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
class QNetworkAccessManager;
class QNetworkRequest;
class SecretStore;
class TableGuard;
namespace sql {
class Database;
}

// The till's client of the cloud back end. All members are static and share
// one process-wide state (base address, token, device id, app version); the
// endpoint operations live beside this request core and build on it.
class ApiSyncService
{
public:
    using HeaderList = QList<QPair<QString, QString>>;

    static constexpr std::chrono::milliseconds kGetTimeout { 45000 };
    static constexpr std::chrono::milliseconds kPostTimeout { 30000 };
    static constexpr std::chrono::milliseconds kVerifyTokenTimeout { 8000 };
    static constexpr std::chrono::milliseconds kDiagnoseTimeout { 10000 };
    static constexpr std::chrono::milliseconds kUploadSendTimeout { 15000 };
    static constexpr std::chrono::milliseconds kImageTimeout { 10000 };
    // Longest response body text that goes into a log line.
    static constexpr int kLoggedBodyLength = 300;

    ApiSyncService() = delete;

    // --- base address ------------------------------------------------------
    static QString baseUrl();
    // Start-up: the saved address (as stored) or the built-in default, the
    // environment banner, then the application version.
    static QCoro::Task<void> loadBaseUrl();
    // Trims, drops one trailing "/", appends "/api" when missing, uses and stores it.
    static QCoro::Task<void> saveBaseUrl(QString address);
    static QString normalizeBaseUrl(const QString &address);

    // --- application version ----------------------------------------------
    static QString appVersion();
    static QCoro::Task<void> initAppVersion();

    // --- session -------------------------------------------------------------
    static QCoro::Task<std::optional<QString>> getToken();
    static QCoro::Task<void> saveToken(QString token);
    static QCoro::Task<void> clearToken();
    static QCoro::Task<bool> isLoggedIn();
    static QCoro::Task<QString> getDeviceId();
    static ApiSyncEvents *events();

    // --- requests ------------------------------------------------------------
    // The JSON request headers, in the order the cloud expects them.
    static QCoro::Task<HeaderList> getHeaders();
    // Only what a record upload outside the JSON request core sends: the
    // content type when given (a multipart body sets its own), Accept and the
    // session's Authorization.
    static HeaderList bearerHeaders(const QString &token, const QString &contentType = QString());
    // GET of base address + path. An HTTP 401 fires sessionExpired once; the
    // answer is returned whatever its status. No answer (connection, TLS,
    // time-out) is reported in the value, never thrown.
    static QCoro::Task<ApiResponse> get(QString path, std::chrono::milliseconds timeout = kGetTimeout);
    // POST of `body` as UTF-8 JSON text; same rules as get().
    static QCoro::Task<ApiResponse> post(
        QString path, OrderedJson body, std::chrono::milliseconds timeout = kPostTimeout);
    static void checkSessionExpired(const ApiResponse &response);

    // Lenient readers of numbers in cloud answers.
    static qint64 toInt(const OrderedJson &value);
    static double toDouble(const OrderedJson &value);

    // Multipart upload of a product photo; true only on HTTP 201.
    static QCoro::Task<bool> uploadFile(QString localPath, QString relatedId);
    // Local copy of a remote image in the documents folder. Returns the
    // address unchanged when it is not http(s) or nothing could be cached.
    static QCoro::Task<std::optional<QString>> downloadAndCacheImage(std::optional<QString> address, QString prefix);

    // --- probes --------------------------------------------------------------
    // HTTP status of GET "/auth/me"; 0 when no answer came within 8 s.
    static QCoro::Task<int> verifyToken();
    // {"status", "body" (at most 300 characters + "..."), "outlet_id_sent"}
    // or {"status": 0, "error"}.
    static QCoro::Task<OrderedJson> diagnoseOutletEndpoint();
    // The JSON object of GET "/menu/version" on HTTP 200, else nullopt.
    static QCoro::Task<std::optional<OrderedJson>> getMenuVersion();

    // --- shared helpers for the endpoint operations ------------------------
    static QNetworkAccessManager &networkAccessManager();
    // Base address + path, parsed. Ids and dates belong in `query`, which
    // QUrlQuery encodes; they are never pasted into the path text.
    static QUrl urlFor(const QString &path);
    static QNetworkRequest requestWith(const QUrl &url, const HeaderList &headers);
    // At most 300 characters of a body, for log lines.
    static QString bodyForLog(const QByteArray &body);
    static std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds timeout);

    // --- floor tables (api_sync_service_tables.cpp) -------------------------
    // Claims a table for an order so two tills cannot open it at once. Keys:
    // success, is_join, message, statusCode, and on success active_order_id,
    // claimed_by_user, table_name; on HTTP 409 claimed_by.
    static QCoro::Task<QVariantMap> claimTable(QString orderId, QString tableId, QString userName,
        bool allowJoin = true, std::optional<QString> customerName = {}, std::optional<int> guestCount = {});
    // Gives the table back; with completeOrders the cloud completes its
    // orders too. True only for HTTP 200; false without a token or answer.
    static QCoro::Task<bool> releaseTable(QString tableId, bool completeOrders = true);
    // Tables under a running local table operation; the table-state pull
    // leaves them alone. Counted, so overlapping operations on one table each
    // lift only their own hold.
    static void guardTable(const QString &tableId);
    static void unguardTable(const QString &tableId);
    static bool isTableGuarded(const QString &tableId);
    // The one guard of this process, shared with the order engine.
    static TableGuard &tableGuard();
    // The cloud's table states into table_states, guarded tables skipped;
    // answers the number of rows written (0 on any failure).
    static QCoro::Task<int> incrementalPullTableStates();

    // --- record uploads (sales, items, shifts, cash entries, commissions) ---
    // Sent as device_id by the single sale upload when a stored sale has none.
    static constexpr const char *kClientName = "qiv-pos-desktop";
    static constexpr std::chrono::milliseconds kRecordUploadTimeout { 30000 };
    static constexpr int kBulkUploadLimit = 50;
    // A 200/201 counts only when its body is a JSON object: a captive portal
    // or proxy page answering in the cloud's place must not settle a row.
    static bool isAcceptedAnswer(const ApiResponse &response);
    // The upload object of one stored sale; `bulk` selects the bulk form.
    // Fails when the stored items or payments are not JSON lists.
    static Result<OrderedJson> buildTransactionUpload(const QVariantMap &row, bool bulk, const QString &deviceId);
    // POST of one sale to "/sync/upload"; the answer of any status, or one
    // without status (error set) when building or sending failed.
    static QCoro::Task<ApiResponse> uploadTransaction(QVariantMap row);
    // Up to 50 unsynced sales in one request; answers how many were marked.
    static QCoro::Task<int> uploadPendingTransactions();
    static QCoro::Task<bool> uploadSingleItem(OrderedJson item, QString type);
    static QCoro::Task<int> uploadPendingCommissionRecords();
    // The multipart form of one attendance row: user, type, time, the note
    // when set and the photo file when it is a local file that exists; the
    // push cycle adds its sync id, the full download sends none.
    static std::unique_ptr<QHttpMultiPart> attendanceMultipart(
        const QVariantMap &row, const std::optional<QString> &syncId);
    // Every not yet uploaded attendance row (at most 100, oldest first), one
    // request each; answers how many the cloud accepted with 201.
    static QCoro::Task<int> uploadPendingAttendance();
    static QCoro::Task<ApiResponse> postShift(OrderedJson shift);
    static QCoro::Task<ApiResponse> postCashEntry(OrderedJson entry);
    // Reads a column value the way it is sent: null stays null, numbers stay numbers.
    static OrderedJson jsonOfColumn(const QVariant &value);

    // --- staff and customers (api_sync_service_staff.cpp, api_sync_service_customers.cpp) ---
    // GET "/employees" and reconcile `users` with it; rows made on this device
    // (ids holding "-") survive, an empty list changes nothing. True when applied.
    static QCoro::Task<bool> syncEmployees();
    // Replaces `commission_groups` with GET "/commissions/groups"; false without a token or on failure.
    static QCoro::Task<bool> syncCommissionGroups();
    // Writes the groups of GET "/customer-groups" as "srv_" ids; answers how many came.
    static QCoro::Task<int> syncCustomerGroups();
    // Writes the customers of GET "/customers" (optionally only those changed after a
    // time); rows waiting for upload keep their sync status. Answers how many came.
    static QCoro::Task<int> syncCustomers(std::optional<QString> updatedAfter = {});
    // Replaces the earning and redemption rules with GET "/v2/point-rules".
    static QCoro::Task<void> syncPointRules();
    // Deletes every local row of `table` whose id is not among `serverIds`; ids
    // containing "-" are spared when `spareLocalIds`. `table` is one of the
    // till's own table names, never outside data.
    static Result<int> reconcileByServerIds(
        sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds);
    // Local customer edits; both ask the sync engine for an immediate push.
    static QCoro::Task<std::optional<QVariantMap>> createCustomer(QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {});
    static QCoro::Task<void> updateCustomer(QString id, QString name, std::optional<QString> phone = {},
        std::optional<QString> email = {}, std::optional<QString> birthDate = {}, std::optional<QString> address = {},
        std::optional<QString> notes = {});

    // --- sign-in, pairing, outlets (api_sync_service_auth.cpp) ---
    // The decoded answer of "/auth/login" on HTTP 200 with a text token (then
    // stored); nullopt on any failure, with nothing stored.
    static QCoro::Task<std::optional<OrderedJson>> login(QString email, QString password);
    // Asks the cloud to end the session without waiting; the token is gone
    // locally whatever the cloud answers.
    static QCoro::Task<void> logout();
    // {"token", "expires_in"} of a one-time pairing token; nullopt on failure.
    static QCoro::Task<std::optional<OrderedJson>> createPairing();
    // Like login(), for a pairing token read from another till's QR code.
    static QCoro::Task<std::optional<OrderedJson>> redeemPairing(QString pairingToken);
    // True on HTTP 200 or 201.
    static QCoro::Task<bool> registerDeviceName(QString deviceId, QString name);
    // The account's outlet objects; empty on any failure.
    static QCoro::Task<QList<OrderedJson>> getMyOutlets();
    static constexpr std::chrono::milliseconds kDeviceNameTimeout { 10000 };
    // How long a successful sign-in waits before uploading pending error logs.
    static constexpr std::chrono::milliseconds kErrorLogFlushDelay { 2000 };

    // --- full download (api_sync_service_download.cpp) ---
    using ProgressCallback = std::function<void(const QString &caption, double fraction)>;
    // The owner's download after sign-in: thirteen steps in a fixed order,
    // each announced through `progress` before it runs. A failed step is
    // logged and the next one runs. Does nothing without a token.
    static QCoro::Task<void> fullSyncWithProgress(ProgressCallback progress);
    // Catalogue, promotions, raw materials and attendance downloads: their
    // bodies arrive with the catalogue work; until then each logs and answers no.
    static QCoro::Task<bool> syncProducts();
    static QCoro::Task<bool> syncPromos();
    static QCoro::Task<bool> syncRawMaterials();
    static QCoro::Task<bool> syncAttendance();

    // --- outlet settings (api_sync_service_outlet_settings.cpp) ---
    // GET "/outlet/settings" into outlet_settings, payment_methods,
    // restaurant_tables and role_permissions, then reloads what reads them.
    // True when everything up to the reloads succeeded.
    static QCoro::Task<bool> syncOutletSettings();
    // Reloads the till's readers of those tables after a download; set by the app context.
    static void setReloadReaders(std::function<QCoro::Task<>()> reloadReaders);

    // --- live orders (api_sync_service_orders.cpp) ---
    static constexpr std::chrono::milliseconds kLiveOrderTimeout { 10000 };
    // POST "/orders/sync" of a live-order map; true on HTTP 200. Without a
    // token nothing is sent.
    static QCoro::Task<bool> pushActiveOrder(OrderedJson order);
    // POST "/orders/<id>/complete" with the body "{}"; true on HTTP 200.
    static QCoro::Task<bool> completeActiveOrder(QString orderId);
    static QCoro::Task<bool> completeSubOrders(QString tableId, QString parentOrderId);
    // Sent even without a token (then without Authorization).
    static QCoro::Task<bool> setSplitLock(QString orderId, bool locked);
    // GET "/orders/active" into the active_orders mirror; answers the rows written.
    static QCoro::Task<int> incrementalPullActiveOrders();
    // True when written; false when this till's own copy is as new or newer.
    static Result<bool> _upsertActiveOrderRow(sql::Database &db, const OrderedJson &order, const QString &deviceId);
    // One realtime "order" payload; a database error reaches the caller.
    static QCoro::Task<Result<void>> applyActiveOrderEvent(OrderedJson order);
    // The completions the cloud has not confirmed yet: up to 20 rows tried
    // below 5 times, one at a time; a confirmed one is deleted, a failed one
    // counts a try. One run at a time; answers how many were confirmed.
    static QCoro::Task<int> retryPendingOrderCompletions();

    // --- history pulls (api_sync_service_history.cpp) ---
    // Sales, shifts and cash entries of other devices: their bodies arrive
    // with the history work; until then each logs and answers -1 or 0.
    static QCoro::Task<int> syncTransactionsFromServer(
        std::optional<QString> dateFrom = {}, std::optional<QString> dateTo = {});
    static QCoro::Task<int> syncShiftsFromServer();
    static QCoro::Task<int> syncCashRegisterEntriesFromServer();

    // --- test seams ------------------------------------------------------------
    // Back to the state of a fresh process (default address, nothing cached,
    // real network manager and keychain).
    static void resetForTesting();
    static void setNetworkAccessManagerForTesting(QNetworkAccessManager *nam);
    static void setSecretStoreForTesting(SecretStore *store);
    // Every bound shrinks to at most this, so time-outs are tested in ms.
    static void setTimeoutCapForTesting(std::optional<std::chrono::milliseconds> cap);

private:
    static QCoro::Task<HeaderList> headers();
    static QCoro::Task<void> migratePlainToken();
    static SecretStore &secretStore();
};
