/*
 * Turns one stored error entry into a JSON body and posts it to the cloud with the signed-in
 * user's token. A missing stack trace or an unusable context goes as null, so the rest of the
 * report is still sent.
 */
#include "cloud/cloud_error_log_api.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_request.h"
#include "utils/json_util.h"

#include <QNetworkRequest>

CloudErrorLogApi::CloudErrorLogApi(CloudClient &client) : m_client(client)
{ }

// The entry is taken by value because the coroutine waits for the token and device id before
// reading it; its own copy stays valid meanwhile.
QCoro::Task<std::optional<ApiResponse>> CloudErrorLogApi::uploadErrorLog(ErrorLogStore::Entry entry)
{
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return std::nullopt;
    const QString deviceId = co_await m_client.getDeviceId();

    OrderedJson body = OrderedJson::object();
    body["error_id"] = JsonUtil::toStd(entry.id);
    body["source"] = "pos";
    body["device_id"] = JsonUtil::toStd(deviceId);
    body["error_type"] = JsonUtil::toStd(entry.errorType);
    body["message"] = JsonUtil::toStd(entry.message);
    body["stack_trace"] = entry.stackTrace ? OrderedJson(JsonUtil::toStd(*entry.stackTrace)) : OrderedJson(nullptr);
    // The stored context is JSON text: {"a":1} goes up as a nested object, while broken text or a
    // list such as [1,2] leaves this null.
    OrderedJson context(nullptr);
    if (entry.context) {
        if (Result<OrderedJson> parsed = JsonUtil::parse(*entry.context); parsed && parsed->is_object())
            context = std::move(parsed).value();
    }
    body["context"] = std::move(context);
    body["created_at"] = JsonUtil::toStd(entry.createdAt);

    const CloudClient::HeaderList headers
        = CloudClient::bearerHeaders(*token, QStringLiteral("application/json; charset=utf-8"));
    co_return co_await CloudRequest::send(m_client.networkAccessManager(),
        CloudClient::requestWith(m_client.urlFor(QStringLiteral("/error/log")), headers), "POST", JsonUtil::dump(body),
        m_client.effectiveTimeout(kUploadTimeout));
}
