#include "cloud/cloud_auth_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_request.h"
#include "utils/log.h"

#include <QTimer>

namespace {

const OrderedJson kEmptyObject = OrderedJson::object();

// The sign-out request is sent with the headers of this moment, so it still
// carries the token that is about to be cleared; nobody waits for it.
QCoro::Task<void> sendSignOut(CloudClient &client, QNetworkRequest request)
{
    const ApiResponse response = co_await CloudRequest::send(client.networkAccessManager(), std::move(request), "POST",
        JsonUtil::dump(kEmptyObject), client.effectiveTimeout(CloudClient::kPostTimeout));
    Q_UNUSED(response)
}

// Takes the callback by value: the timer's copy is gone once it has fired.
QCoro::Task<void> flushErrorLogs(CloudAuthApi::FlushErrorLogs flush)
{
    try {
        co_await flush();
    } catch (...) {
        // A failed flush is retried after the next sign-in.
    }
}

} // namespace

CloudAuthApi::CloudAuthApi(CloudClient &client, FlushErrorLogs flushErrorLogs)
    : m_client(client), m_flushErrorLogs(std::move(flushErrorLogs))
{ }

// The entries that waited for a session go up once the new token is in use.
// The timer lives with the client, so it ends when the till does.
void CloudAuthApi::scheduleErrorLogFlush()
{
    if (!m_flushErrorLogs)
        return;
    QTimer::singleShot(kErrorLogFlushDelay, m_client.events(), [flush = m_flushErrorLogs] { flushErrorLogs(flush); });
}

// A successful answer is a JSON object with a text token, which becomes the
// session; anything else leaves the device as it was.
QCoro::Task<std::optional<OrderedJson>> CloudAuthApi::signIn(QString path, OrderedJson body, SignInTexts texts)
{
    const ApiResponse response = co_await m_client.post(path, body);
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << QString::fromLatin1(texts.error) + response.error;
        co_return std::nullopt;
    }
    if (response.statusCode != 200) {
        QIV_DEBUG("API") << QString::fromLatin1(texts.failed) + m_client.bodyForLog(response.body);
        co_return std::nullopt;
    }
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed || !parsed->is_object()) {
        QIV_DEBUG("API") << QString::fromLatin1(texts.error) + QStringLiteral("answer is not a JSON object");
        co_return std::nullopt;
    }
    OrderedJson answer = std::move(parsed).value();
    if (!answer.contains("token") || !answer["token"].is_string()) {
        QIV_DEBUG("API") << QString::fromLatin1(texts.error) + QStringLiteral("answer has no text token");
        co_return std::nullopt;
    }
    co_await m_client.saveToken(JsonUtil::fromStd(answer["token"].get<std::string>()));
    scheduleErrorLogFlush();
    co_return answer;
}

QCoro::Task<std::optional<OrderedJson>> CloudAuthApi::login(QString email, QString password)
{
    const QString deviceId = co_await m_client.getDeviceId();
    OrderedJson body = OrderedJson::object();
    body["email"] = JsonUtil::toStd(email);
    body["password"] = JsonUtil::toStd(password);
    body["device_name"] = JsonUtil::toStd(deviceId);
    const SignInTexts texts { "Login failed: ", "Login error: " };
    std::optional<OrderedJson> answer = co_await signIn(QStringLiteral("/auth/login"), body, texts);
    co_return answer;
}

QCoro::Task<std::optional<OrderedJson>> CloudAuthApi::redeemPairing(QString pairingToken)
{
    OrderedJson body = OrderedJson::object();
    body["token"] = JsonUtil::toStd(pairingToken);
    const SignInTexts texts { "redeemPairing gagal: ", "redeemPairing error: " };
    std::optional<OrderedJson> answer = co_await signIn(QStringLiteral("/pairing/redeem"), body, texts);
    co_return answer;
}

QCoro::Task<void> CloudAuthApi::logout()
{
    const CloudClient::HeaderList list = co_await m_client.headers();
    QNetworkRequest request = CloudClient::requestWith(m_client.urlFor(QStringLiteral("/auth/logout")), list);
    sendSignOut(m_client, std::move(request));
    co_await m_client.clearToken();
}

QCoro::Task<std::optional<OrderedJson>> CloudAuthApi::createPairing()
{
    const ApiResponse response = co_await m_client.post(QStringLiteral("/pairing/create"), kEmptyObject);
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << "createPairing error: " + response.error;
        co_return std::nullopt;
    }
    // The body of a refusal is logged, never that of a success: it holds the
    // pairing token.
    if (response.statusCode != 200) {
        QIV_DEBUG("API") << "createPairing gagal: " + m_client.bodyForLog(response.body);
        co_return std::nullopt;
    }
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed || !parsed->is_object()) {
        QIV_DEBUG("API") << "createPairing error: answer is not a JSON object";
        co_return std::nullopt;
    }
    co_return std::move(parsed).value();
}

QCoro::Task<bool> CloudAuthApi::registerDeviceName(QString deviceId, QString name)
{
    OrderedJson body = OrderedJson::object();
    body["device_id"] = JsonUtil::toStd(deviceId);
    body["name"] = JsonUtil::toStd(name);
    const ApiResponse response = co_await m_client.post(QStringLiteral("/devices"), body, kDeviceNameTimeout);
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << "registerDeviceName error: " + response.error;
        co_return false;
    }
    co_return response.statusCode == 200 || response.statusCode == 201;
}

QCoro::Task<QList<OrderedJson>> CloudAuthApi::getMyOutlets()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/auth/my-outlets"));
    if (!response.hasResponse()) {
        QIV_DEBUG("API") << "getMyOutlets error: " + response.error;
        co_return QList<OrderedJson> {};
    }
    if (response.statusCode != 200) {
        QIV_DEBUG("API") << QStringLiteral("getMyOutlets failed: %1").arg(response.statusCode);
        co_return QList<OrderedJson> {};
    }
    Result<OrderedJson> parsed = JsonUtil::parse(response.body);
    if (!parsed) {
        QIV_DEBUG("API") << "getMyOutlets error: " + parsed.error().message;
        co_return QList<OrderedJson> {};
    }
    const OrderedJson &answer = *parsed;
    if (!answer.is_object() || !answer.contains("outlets") || !answer["outlets"].is_array())
        co_return QList<OrderedJson> {};
    QList<OrderedJson> outlets;
    for (const OrderedJson &outlet : answer["outlets"]) {
        if (!outlet.is_object()) {
            QIV_DEBUG("API") << "getMyOutlets error: an outlet is not a JSON object";
            co_return QList<OrderedJson> {};
        }
        outlets.append(outlet);
    }
    co_return outlets;
}
