#pragma once

#include "cloud/api_response.h"
#include "cloud/api_sync_events.h"
#include "config/app_environment.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class DeviceIdService;
class KnownSecrets;
class PhotoCompressor;
class Preferences;
class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;
class SecretStore;

// One till's connection to the cloud: its base address, session token,
// device id and request headers, and the requests that carry them. Two
// clients built over two preference files and two secret stores share
// nothing, so two tills can live in one process.
class CloudClient
{
public:
    using HeaderList = AppEnvironment::HeaderList;

    static constexpr std::chrono::milliseconds kGetTimeout { 45000 };
    static constexpr std::chrono::milliseconds kPostTimeout { 30000 };
    static constexpr std::chrono::milliseconds kVerifyTokenTimeout { 8000 };
    static constexpr std::chrono::milliseconds kDiagnoseTimeout { 10000 };
    static constexpr std::chrono::milliseconds kUploadSendTimeout { 15000 };
    static constexpr std::chrono::milliseconds kImageTimeout { 10000 };
    // Longest response body text that goes into a log line.
    static constexpr int kLoggedBodyLength = 300;

    // Without `network` the client makes its own manager. `extraHeaders` are
    // those of the build; tests pass their own. Every token the client holds
    // and every secret its requests carry is added to `knownSecrets`.
    CloudClient(Preferences &preferences, DeviceIdService &deviceIds, SecretStore &secrets, KnownSecrets &knownSecrets,
        QNetworkAccessManager *network = nullptr, HeaderList extraHeaders = AppEnvironment::extraHeaders());
    ~CloudClient();
    CloudClient(const CloudClient &) = delete;
    CloudClient &operator=(const CloudClient &) = delete;

    Preferences &preferences() { return m_preferences; }

    // --- base address ------------------------------------------------------
    QString baseUrl() const { return m_baseUrl; }
    // Start-up: the saved address (as stored) or the built-in default, the
    // environment banner, then the application version.
    QCoro::Task<void> loadBaseUrl();
    // Trims, drops one trailing "/", appends "/api" when missing, uses and stores it.
    QCoro::Task<void> saveBaseUrl(QString address);
    static QString normalizeBaseUrl(const QString &address);

    // --- application version ----------------------------------------------
    QString appVersion() const { return m_appVersion; }
    QCoro::Task<void> initAppVersion();

    // --- session -------------------------------------------------------------
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<void> clearToken();
    QCoro::Task<bool> isLoggedIn();
    QCoro::Task<QString> getDeviceId();
    ApiSyncEvents *events() { return &m_events; }

    // --- requests ------------------------------------------------------------
    // The JSON request headers, in the order the cloud expects them.
    QCoro::Task<HeaderList> headers();
    // Only what a record upload outside the JSON request core sends: the
    // content type when given (a multipart body sets its own), Accept and the
    // session's Authorization.
    static HeaderList bearerHeaders(const QString &token, const QString &contentType = QString());
    // GET of base address + path. An HTTP 401 fires sessionExpired once; the
    // answer is returned whatever its status. No answer (connection, TLS,
    // time-out) is reported in the value, never thrown.
    QCoro::Task<ApiResponse> get(QString path, std::chrono::milliseconds timeout = kGetTimeout);
    // POST of `body` as UTF-8 JSON text; same rules as get().
    QCoro::Task<ApiResponse> post(QString path, OrderedJson body, std::chrono::milliseconds timeout = kPostTimeout);
    void checkSessionExpired(const ApiResponse &response);

    // Multipart upload of a product photo; true only on HTTP 201.
    QCoro::Task<bool> uploadFile(QString localPath, QString relatedId);
    // Local copy of a remote image in the documents folder. Returns the
    // address unchanged when it is not http(s) or nothing could be cached.
    QCoro::Task<std::optional<QString>> downloadAndCacheImage(std::optional<QString> address, QString prefix);

    // --- probes --------------------------------------------------------------
    // HTTP status of GET "/auth/me"; 0 when no answer came within 8 s.
    QCoro::Task<int> verifyToken();
    // {"status", "body" (at most 300 characters + "..."), "outlet_id_sent"}
    // or {"status": 0, "error"}.
    QCoro::Task<OrderedJson> diagnoseOutletEndpoint();
    // The JSON object of GET "/menu/version" on HTTP 200, else nullopt.
    QCoro::Task<std::optional<OrderedJson>> getMenuVersion();

    // --- shared helpers for the endpoint operations ------------------------
    QNetworkAccessManager &networkAccessManager();
    // Base address + path, parsed. Ids and dates belong in `query`, which
    // QUrlQuery encodes; they are never pasted into the path text.
    QUrl urlFor(const QString &path) const;
    static QNetworkRequest requestWith(const QUrl &url, const HeaderList &headers);
    // A body as a log line may show it (SecretMask): secret keys and every
    // secret this till has held or sent so far (KnownSecrets) masked. Every
    // body that reaches a log goes through here.
    QString maskedBody(const QByteArray &body) const;
    // At most 300 characters of maskedBody(), "..." marking a cut.
    QString bodyForLog(const QByteArray &body) const;
    std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds timeout) const;
    // Every bound shrinks to at most `cap`, so tests measure time-outs in ms.
    void setTimeoutCap(std::optional<std::chrono::milliseconds> cap) { m_timeoutCap = cap; }

    // --- photos ----------------------------------------------------------------
    // Makes the JPEG copies that photo uploads send in place of the originals.
    PhotoCompressor &photoCompressor();

private:
    // The one place the session's Authorization value is written.
    static QString authorization(const QString &token);
    QCoro::Task<void> migratePlainToken();

    Preferences &m_preferences;
    DeviceIdService &m_deviceIds;
    SecretStore &m_secrets;
    KnownSecrets &m_knownSecrets;
    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    HeaderList m_extraHeaders;
    ApiSyncEvents m_events;
    QString m_baseUrl;
    QString m_appVersion;
    std::optional<QString> m_token;
    std::optional<QString> m_deviceId;
    bool m_plainTokenChecked = false;
    std::optional<std::chrono::milliseconds> m_timeoutCap;
    std::unique_ptr<PhotoCompressor> m_photoCompressor;
};
