/*
 * Talks to the cloud API for the rest of the app and holds what a request needs: base address,
 * token, device id and app version. get() and post() fix the URL, await headers(), send through
 * CloudRequest and signal an expired session on a 401. The token is looked for in memory, then in
 * the preferences, then in the secret store, and is registered as a known secret so logged bodies
 * can be masked. Photo upload and image caching build their own requests. Until loadBaseUrl() or
 * saveBaseUrl() has run, requests go to the default address.
 */
#include "cloud/cloud_client.h"

#include "cloud/cloud_request.h"
#include "cloud/known_secrets.h"
#include "cloud/photo_compressor.h"
#include "cloud/secret_mask.h"
#include "config/app_paths.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "config/secret_store.h"
#include "utils/log.h"
#include "utils/owner_only_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// The same key names the token in the preferences and in the secret store.
const QString kTokenKey = QStringLiteral("api_token");
const QString kBaseUrlKey = QStringLiteral("api_base_url");
// Limits the prefix and the address segment of a cached image separately, so a full name is at
// most 120 + 1 + 6 + 1 + 120 = 248 characters.
constexpr int kMaxCacheNameLength = 120;

// FNV-1a: stable across runs, unlike qHash, so cache names survive restarts.
quint64 stableHash(const QString &text)
{
    quint64 hash = 1469598103934665603ULL;
    for (const char byte : text.toUtf8()) {
        // The cast matters where char is signed: byte 0xC3 would otherwise widen to a negative
        // number and flip the upper 56 bits too, giving other names on other platforms.
        hash ^= quint8(byte);
        // Unsigned overflow wraps modulo 2^64, which the hash relies on.
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Server data becomes a file name only through this: a fixed alphabet, no
// "." or "..", a bounded length. Empty when nothing usable is left.
QString safeFileName(const QString &raw)
{
    QString name;
    name.reserve(raw.size());
    for (const QChar c : raw) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_'
            || c == u'-')
            name.append(c);
    }
    // Cuts from the front so the extension survives: a 130-character name loses its first 10.
    if (name.size() > kMaxCacheNameLength)
        name = name.right(kMaxCacheNameLength);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

// canRead() checks that the content looks like a supported image without decoding all of it, which
// keeps a cache hit cheap. An empty file counts as missing.
bool isUsableImageFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return false;
    QImageReader reader(path);
    return reader.canRead();
}

// The canonical path of `path` when it names a regular file inside the
// till's data or documents folder, else "". Only the till's own files may
// leave the machine: a path from elsewhere, a link out of the folders or a
// device must never be read and sent.
QString uploadableFile(const QString &path)
{
    // Resolves links and ".." first, so the folder test below sees where the file really lies. The
    // result is empty when the file does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return QString();
    for (const QString &folder : { AppPaths::dataDir(), AppPaths::documentsDir() }) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The added slash keeps sibling folders out: with root /a/data, the file /a/data-old/x
        // does not match.
        if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')))
            return canonical;
    }
    return QString();
}

} // namespace

// `network` may be null; networkAccessManager() then creates one on first use. The version set
// here is the build's own and stays in use if initAppVersion() finds none.
CloudClient::CloudClient(Preferences &preferences, DeviceIdService &deviceIds, SecretStore &secrets,
    KnownSecrets &knownSecrets, QNetworkAccessManager *network, HeaderList extraHeaders)
    : m_preferences(preferences),
      m_deviceIds(deviceIds),
      m_secrets(secrets),
      m_knownSecrets(knownSecrets),
      m_network(network),
      m_extraHeaders(std::move(extraHeaders)),
      m_baseUrl(AppEnvironment::defaultApiUrl()),
      m_appVersion(QStringLiteral(QIV_APP_VERSION))
{ }

// Defined here because destroying the unique_ptr members needs their complete types, which this
// file includes.
CloudClient::~CloudClient() = default;

// --- base address ----------------------------------------------------------

QString CloudClient::normalizeBaseUrl(const QString &address)
{
    // Both "host/" and "host/api/" end up with a single "/api": "host/api". urlFor() depends on
    // there being no slash at the end.
    QString text = address.trimmed();
    if (text.endsWith(u'/'))
        text.chop(1);
    if (!text.endsWith(QLatin1String("/api")))
        text += QStringLiteral("/api");
    return text;
}

QCoro::Task<void> CloudClient::loadBaseUrl()
{
    const QString saved = m_preferences.getString(kBaseUrlKey, QString());
    if (!saved.isEmpty()) {
        // Taken as stored, since saveBaseUrl() normalizes before it writes.
        m_baseUrl = saved;
        QIV_DEBUG("API") << "Base URL (from saved): " + saved;
    } else {
        m_baseUrl = AppEnvironment::defaultApiUrl();
        QIV_DEBUG("API") << "Base URL (default): " + m_baseUrl;
    }
    AppEnvironment::printInfo();
    co_await initAppVersion();
}

QCoro::Task<void> CloudClient::saveBaseUrl(QString address)
{
    const QString normalized = normalizeBaseUrl(address);
    // Takes effect with the next urlFor() call. It also changes the hash in cached image names, so
    // images are fetched anew for the new server.
    m_baseUrl = normalized;
    m_preferences.setString(kBaseUrlKey, normalized);
    QIV_DEBUG("API") << "Base URL updated: " + normalized;
    co_return;
}

// --- application version -----------------------------------------------------

QCoro::Task<void> CloudClient::initAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) {
        QIV_DEBUG("API") << "initAppVersion error, pakai fallback: application version not set";
        co_return;
    }
    m_appVersion = version;
    QIV_DEBUG("API") << "appVersion loaded: " + version;
}

// --- session ----------------------------------------------------------------

// Older builds kept the token in the plain preferences file; it moves to the
// secret store once and is deleted there, but only after the move succeeded.
QCoro::Task<void> CloudClient::migratePlainToken()
{
    if (m_plainTokenChecked)
        co_return;
    // Set before the first suspension, so a second caller arriving during the write below does not
    // start another move.
    m_plainTokenChecked = true;
    const std::optional<QString> plain = m_preferences.getString(kTokenKey);
    if (!plain)
        co_return;
    m_knownSecrets.add(*plain);
    // Filled before the write is awaited, so requests made meanwhile already find the token. A
    // token that is already in memory wins over the plain one.
    if (!m_token)
        m_token = plain;
    // On failure the plain copy stays, and because the checked flag lives in memory, the next
    // start tries again.
    const bool moved = co_await m_secrets.write(kTokenKey, *plain);
    if (moved) {
        m_preferences.remove(kTokenKey);
        QIV_INFO("API") << "Cloud token moved out of the preferences file";
    } else {
        QIV_WARN("API") << "Cloud token could not be moved out of the preferences file; will retry next start";
    }
}

// QCoro's co_return moves from an lvalue it is given, so shared state is
// always returned through a copy.
QCoro::Task<std::optional<QString>> CloudClient::getToken()
{
    // Once found, the token is served from memory. A missing one is not remembered, so each call
    // without a session reads the secret store again.
    if (m_token)
        co_return std::optional<QString>(m_token);
    co_await migratePlainToken();
    if (m_token)
        co_return std::optional<QString>(m_token);
    const std::optional<QString> stored = co_await m_secrets.read(kTokenKey);
    if (stored)
        m_knownSecrets.add(*stored);
    // A token saved while this read was pending is newer: keep it.
    if (!m_token)
        m_token = stored;
    co_return std::optional<QString>(m_token);
}

// Memory comes first, so the new session works at once, even while the store is still writing or
// when it fails.
QCoro::Task<void> CloudClient::saveToken(QString token)
{
    m_knownSecrets.add(token);
    m_token = token;
    // Stops a later migration from picking up an older plain token.
    m_plainTokenChecked = true;
    const bool stored = co_await m_secrets.write(kTokenKey, token);
    if (!stored)
        QIV_WARN("API") << "Cloud token could not be stored; the session lasts until the app closes";
    // Done even after a failed write: a plain token left here would be taken up as the session at
    // the next start.
    m_preferences.remove(kTokenKey);
}

// Memory and preferences are cleared before the first suspension. The token stays among the known
// secrets, so late log lines that contain it are still masked.
QCoro::Task<void> CloudClient::clearToken()
{
    m_token.reset();
    m_plainTokenChecked = true;
    m_preferences.remove(kTokenKey);
    const bool removed = co_await m_secrets.remove(kTokenKey);
    if (!removed)
        QIV_WARN("API") << "Stored cloud token could not be removed";
}

// Tells whether a token is held, not whether the server still accepts it; verifyToken() asks the
// server.
QCoro::Task<bool> CloudClient::isLoggedIn()
{
    const std::optional<QString> token = co_await getToken();
    co_return token.has_value();
}

QCoro::Task<QString> CloudClient::getDeviceId()
{
    if (m_deviceId)
        co_return QString(*m_deviceId);
    const QString id = co_await m_deviceIds.getDeviceId();
    m_deviceId = id;
    co_return id;
}

// --- requests ------------------------------------------------------------------

QString CloudClient::authorization(const QString &token)
{
    return QStringLiteral("Bearer ") + token;
}

// Reads the outlet on each call, so a changed selection applies to the next request. Without an
// outlet or a token, that header is left out.
QCoro::Task<CloudClient::HeaderList> CloudClient::headers()
{
    const std::optional<QString> token = co_await getToken();
    const QString deviceId = co_await getDeviceId();
    const std::optional<QString> outletId = m_preferences.getString(PreferenceKeys::SelectedOutletId);

    HeaderList list {
        { QStringLiteral("Content-Type"), QStringLiteral("application/json") },
        { QStringLiteral("Accept"), QStringLiteral("application/json") },
        { QStringLiteral("X-Device-Id"), deviceId },
        { QStringLiteral("X-App-Version"), m_appVersion },
    };
    if (outletId)
        list.append({ QStringLiteral("X-Outlet-Id"), *outletId });
    // Extra headers replace defaults whatever their case: an extra "x-device-id" overwrites the
    // value of "X-Device-Id", while an unknown name is appended.
    for (const auto &[name, value] : m_extraHeaders) {
        auto it = std::find_if(list.begin(), list.end(),
            [&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (it != list.end())
            it->second = value;
        else
            list.append({ name, value });
    }
    // Added last, because requestWith() lets a later header of the same name win: a held token
    // beats an extra Authorization header.
    if (token)
        list.append({ QStringLiteral("Authorization"), authorization(*token) });
    co_return list;
}

// Uses the token it is given rather than the stored one, and adds neither device nor outlet. An
// empty content type leaves that header out.
CloudClient::HeaderList CloudClient::bearerHeaders(const QString &token, const QString &contentType)
{
    HeaderList list;
    if (!contentType.isEmpty())
        list.append({ QStringLiteral("Content-Type"), contentType });
    list.append({ QStringLiteral("Accept"), QStringLiteral("application/json") });
    list.append({ QStringLiteral("Authorization"), authorization(token) });
    return list;
}

QNetworkAccessManager &CloudClient::networkAccessManager()
{
    if (m_network)
        return *m_network;
    if (!m_ownNetwork)
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
    return *m_ownNetwork;
}

QUrl CloudClient::urlFor(const QString &path) const
{
    // Plain joining, so `path` must start with a slash: a base ending in "/api" plus "/auth/me"
    // gives "/api/auth/me".
    return QUrl(m_baseUrl + path);
}

QNetworkRequest CloudClient::requestWith(const QUrl &url, const HeaderList &headers)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    return request;
}

QString CloudClient::maskedBody(const QByteArray &body) const
{
    return SecretMask::masked(body, m_knownSecrets.all());
}

QString CloudClient::bodyForLog(const QByteArray &body) const
{
    // Masked before it is cut: cutting first could leave half a secret that no longer matches a
    // known one.
    const QString text = maskedBody(body);
    return text.size() <= kLoggedBodyLength ? text : text.left(kLoggedBodyLength) + QStringLiteral("...");
}

std::chrono::milliseconds CloudClient::effectiveTimeout(std::chrono::milliseconds timeout) const
{
    // The cap can only shorten a limit: with a 5 s cap a 30 s request gets 5 s, with a 60 s cap it
    // keeps its 30 s.
    return m_timeoutCap && *m_timeoutCap < timeout ? *m_timeoutCap : timeout;
}

QCoro::Task<ApiResponse> CloudClient::get(QString path, std::chrono::milliseconds timeout)
{
    // Fixed before the first suspension, so a base address saved while the headers are pending
    // affects later requests only.
    const QUrl url = urlFor(path);
    const HeaderList list = co_await headers();
    ApiResponse response = co_await CloudRequest::send(
        networkAccessManager(), requestWith(url, list), "GET", {}, effectiveTimeout(timeout));
    checkSessionExpired(response);
    co_return response;
}

QCoro::Task<ApiResponse> CloudClient::post(QString path, OrderedJson body, std::chrono::milliseconds timeout)
{
    const QUrl url = urlFor(path);
    HeaderList list = co_await headers();
    // Only the plain default is rewritten; a different content type set through the extra headers
    // stays.
    for (auto &entry : list) {
        if (entry.first.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0
            && entry.second == QLatin1String("application/json"))
            entry.second = QStringLiteral("application/json; charset=utf-8");
    }
    // Known before the answer comes, which may echo it.
    m_knownSecrets.addSentIn(body);
    ApiResponse response = co_await CloudRequest::send(
        networkAccessManager(), requestWith(url, list), "POST", JsonUtil::dump(body), effectiveTimeout(timeout));
    checkSessionExpired(response);
    co_return response;
}

PhotoCompressor &CloudClient::photoCompressor()
{
    if (!m_photoCompressor)
        m_photoCompressor = std::make_unique<PhotoCompressor>();
    return *m_photoCompressor;
}

// Signals before get() or post() hands the response back. The token is left in place here, so
// ending the session is up to the listeners.
void CloudClient::checkSessionExpired(const ApiResponse &response)
{
    if (response.statusCode == 401)
        Q_EMIT m_events.sessionExpired();
}

// Sends one file as a multipart form tied to a product id. True only for status 201; a missing
// token, an unusable file, a failed send or another status gives false.
QCoro::Task<bool> CloudClient::uploadFile(QString localPath, QString relatedId)
{
    const QString relatedType = QStringLiteral("product");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return false;
    const QFileInfo info(localPath);
    if (!info.exists())
        co_return false;
    const QString source = uploadableFile(localPath);
    if (source.isEmpty()) {
        QIV_DEBUG("API") << "uploadFile " + relatedType + " error: not a file of the app's own folders: " + localPath;
        co_return false;
    }

    // Opens the canonical path that was checked, not the path passed in.
    auto file = std::make_unique<QFile>(source);
    if (!file->open(QIODevice::ReadOnly)) {
        QIV_DEBUG("API") << "uploadFile " + relatedType + " error: " + file->errorString();
        co_return false;
    }

    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    auto textPart = [](const QString &name, const QString &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        return part;
    };
    parts->append(textPart(QStringLiteral("related_id"), relatedId));
    parts->append(textPart(QStringLiteral("related_type"), relatedType));
    QHttpPart filePart;
    QString fileName = info.fileName();
    // A quote or line break would end the quoted value or the header line early: a"b.jpg is sent
    // as ab.jpg.
    fileName.remove(u'"').remove(u'\r').remove(u'\n');
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    filePart.setBodyDevice(file.get());
    // setBodyDevice() does not take ownership, and the file must stay open until the body is sent.
    // As a child of the multipart it lives exactly as long as that does.
    file.release()->setParent(parts.get());
    parts->append(filePart);

    // No Content-Type here: Qt writes the multipart one itself, with the boundary it chose.
    HeaderList list { { QStringLiteral("Authorization"), authorization(*token) },
        { QStringLiteral("Accept"), QStringLiteral("application/json") } };
    for (const auto &[name, value] : m_extraHeaders)
        list.append({ name, value });

    const ApiResponse response = co_await CloudRequest::sendMultipart(networkAccessManager(),
        requestWith(urlFor(QStringLiteral("/sync/upload-file")), list), std::move(parts),
        effectiveTimeout(kUploadSendTimeout), effectiveTimeout(kPostTimeout));
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << "uploadFile " + relatedType + " error: " + response.error;
        co_return false;
    }
    co_return response.statusCode == 201;
}

// Gives the path of a local copy, or the address unchanged when there is none to give, so a
// failure leaves the caller with what it passed in.
QCoro::Task<std::optional<QString>> CloudClient::downloadAndCacheImage(std::optional<QString> address, QString prefix)
{
    if (!address || address->isEmpty())
        co_return address;
    const QUrl url(*address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A plain local path has no scheme and comes back as it is.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return address;

    const QString segment = safeFileName(url.fileName());
    if (segment.isEmpty())
        co_return address;
    // Keeps images from different servers apart. The first six decimal digits are used, padded on
    // the left: 1234567890 gives "123456", 42 gives "000042".
    const QString hashDigits = QString::number(stableHash(m_baseUrl)).rightJustified(6, u'0').left(6);
    const QString fileName = safeFileName(prefix) + u'_' + hashDigits + u'_' + segment;

    const QString folder = QFileInfo(AppPaths::documentsDir()).canonicalFilePath();
    if (folder.isEmpty())
        co_return address;
    const QString path = folder + u'/' + fileName;
    if (QFileInfo(path).absolutePath() != folder)
        co_return address;
    // A usable copy ends the call without a request. A damaged or empty one falls through and is
    // written anew.
    if (isUsableImageFile(path))
        co_return path;

    // Sent without the headers of the API calls, so the token does not reach whatever host the
    // image address names.
    ApiResponse response = co_await CloudRequest::send(
        networkAccessManager(), QNetworkRequest(url), "GET", {}, effectiveTimeout(kImageTimeout));
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << "Error downloading image: " + response.error;
        co_return address;
    }
    if (response.statusCode != 200)
        co_return address;
    // Decoded in full before it is stored, so an error page sent with status 200 never becomes a
    // cached image.
    if (response.body.isEmpty() || QImage::fromData(response.body).isNull()) {
        QIV_DEBUG("API") << "Error downloading image: answer is not an image (" + *address + ")";
        co_return address;
    }
    if (const Result<void> written = OwnerOnlyFile::write(path, response.body); !written) {
        QIV_DEBUG("API") << "Error downloading image: " + written.errorMessage();
        co_return address;
    }
    co_return path;
}

// --- probes --------------------------------------------------------------------

QCoro::Task<int> CloudClient::verifyToken()
{
    // Goes through get(), so a 401 also signals the expired session before the status is returned.
    const ApiResponse response = co_await get(QStringLiteral("/auth/me"), kVerifyTokenTimeout);
    co_return response.statusCode;
}

QCoro::Task<OrderedJson> CloudClient::diagnoseOutletEndpoint()
{
    const std::optional<QString> outletId = m_preferences.getString(PreferenceKeys::SelectedOutletId);
    const ApiResponse response = co_await get(QStringLiteral("/outlet/settings"), kDiagnoseTimeout);
    OrderedJson result = OrderedJson::object();
    if (!response.hasResponse()) {
        // Zero marks that no answer came, with the reason in "error"; real answers carry their
        // HTTP status, a masked and shortened body and the outlet.
        result["status"] = 0;
        result["error"] = JsonUtil::toStd(response.error);
        co_return result;
    }
    result["status"] = response.statusCode;
    result["body"] = JsonUtil::toStd(bodyForLog(response.body));
    result["outlet_id_sent"] = outletId ? OrderedJson(JsonUtil::toStd(*outletId)) : OrderedJson(nullptr);
    co_return result;
}

// Empty when the status is not 200 or the body is not a JSON object, so a caller cannot tell these
// cases apart.
QCoro::Task<std::optional<OrderedJson>> CloudClient::getMenuVersion()
{
    const ApiResponse response = co_await get(QStringLiteral("/menu/version"));
    if (response.statusCode != 200)
        co_return std::nullopt;
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed || !parsed->is_object())
        co_return std::nullopt;
    co_return std::move(parsed).value();
}
