#pragma once

#include "services/sync/api_response.h"
#include "utils/json_util.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QHttpMultiPart;
class ApiSyncEvents;
class QNetworkAccessManager;
class QNetworkRequest;
class SecretStore;

// The till's client of the cloud back end. All members are static and share
// one process-wide state (base address, token, device id, app version); the
// endpoint operations live beside this request core and build on it.
class ApiSyncService
{
public:
    using HeaderList = QList<QPair<QString, QString>>;

    static constexpr std::chrono::milliseconds kGetTimeout{45000};
    static constexpr std::chrono::milliseconds kPostTimeout{30000};
    static constexpr std::chrono::milliseconds kVerifyTokenTimeout{8000};
    static constexpr std::chrono::milliseconds kDiagnoseTimeout{10000};
    static constexpr std::chrono::milliseconds kUploadSendTimeout{15000};
    static constexpr std::chrono::milliseconds kImageTimeout{10000};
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
    // GET of base address + path. An HTTP 401 fires sessionExpired once; the
    // answer is returned whatever its status. No answer (connection, TLS,
    // time-out) is reported in the value, never thrown.
    static QCoro::Task<ApiResponse> get(QString path, std::chrono::milliseconds timeout = kGetTimeout);
    // POST of `body` as UTF-8 JSON text; same rules as get().
    static QCoro::Task<ApiResponse> post(QString path, OrderedJson body,
                                         std::chrono::milliseconds timeout = kPostTimeout);
    static void checkSessionExpired(const ApiResponse &response);

    // Lenient readers of numbers in cloud answers.
    static qint64 toInt(const OrderedJson &value);
    static double toDouble(const OrderedJson &value);

    // Multipart upload of a product photo; true only on HTTP 201.
    static QCoro::Task<bool> uploadFile(QString localPath, QString relatedId);
    // Local copy of a remote image in the documents folder. Returns the
    // address unchanged when it is not http(s) or nothing could be cached.
    static QCoro::Task<std::optional<QString>> downloadAndCacheImage(std::optional<QString> address,
                                                                     QString prefix);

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
                                               bool allowJoin = true, std::optional<QString> customerName = {},
                                               std::optional<int> guestCount = {});

    // --- record uploads (sales, items, shifts, cash entries, commissions) ---
    // Sent as device_id by the single sale upload when a stored sale has none.
    static constexpr const char *kClientName = "qiv-pos-desktop";
    static constexpr std::chrono::milliseconds kRecordUploadTimeout{30000};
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
    static std::unique_ptr<QHttpMultiPart> attendanceMultipart(const QVariantMap &row,
                                                               const std::optional<QString> &syncId);
    // Every not yet uploaded attendance row (at most 100, oldest first), one
    // request each; answers how many the cloud accepted with 201.
    static QCoro::Task<int> uploadPendingAttendance();
    static QCoro::Task<ApiResponse> postShift(OrderedJson shift);
    static QCoro::Task<ApiResponse> postCashEntry(OrderedJson entry);
    // Reads a column value the way it is sent: null stays null, numbers stay numbers.
    static OrderedJson jsonOfColumn(const QVariant &value);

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
