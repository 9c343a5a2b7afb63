/*
 * Claims a restaurant table for an order on the server and turns each outcome into a map the
 * caller can read without knowing HTTP. The claim needs a token first, then posts the order data
 * and sorts the answer by status code. The maps share the keys success, is_join, message and
 * statusCode; a granted claim or a conflict adds who holds the table.
 */
#include "services/sync/api_sync_service.h"

#include "utils/log.h"

#include <QUrl>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kTableClaimTimeout = 10s;

// Missing keys, JSON null and a non-object answer give an invalid QVariant, so callers can test
// isNull(). Values that are not strings come back as their JSON text, for example 7 as "7".
QVariant textOrNull(const OrderedJson &object, const char *key)
{
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return {};
    const OrderedJson &value = object[key];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace

QCoro::Task<QVariantMap> ApiSyncService::claimTable(QString orderId, QString tableId, QString userName, bool allowJoin,
    std::optional<QString> customerName, std::optional<int> guestCount)
{
    const std::optional<QString> token = co_await getToken();
    // Without a token no request goes out; the 401 here is set locally.
    if (!token) {
        co_return QVariantMap { { "success", false }, { "is_join", false },
            { "message", QStringLiteral("Tidak terautentikasi") }, { "statusCode", 401 } };
    }
    const QString deviceId = co_await getDeviceId();
    OrderedJson body = OrderedJson::object();
    body["device_id"] = deviceId.toStdString();
    body["user_name"] = userName.toStdString();
    body["order_id"] = orderId.toStdString();
    body["order_type"] = "dine_in";
    body["customer_name"] = customerName ? OrderedJson(customerName->toStdString()) : OrderedJson(nullptr);
    // An unknown guest count is sent as 0, while an unknown customer name is sent as JSON null.
    body["guest_count"] = guestCount.value_or(0);
    body["allow_join"] = allowJoin;

    // The id is one path segment, whatever characters it holds.
    const QString path
        = QStringLiteral("/tables/") + QString::fromLatin1(QUrl::toPercentEncoding(tableId)) + QStringLiteral("/claim");
    const ApiResponse response = co_await post(path, body, kTableClaimTimeout);

    // Status code 0 marks the absence of a usable answer. It also covers a 200, 201 or 409 whose
    // body cannot be parsed.
    const QVariantMap unreachable { { "success", false }, { "is_join", false },
        { "message", QStringLiteral("Tidak dapat terhubung ke server. Periksa koneksi internet.") },
        { "statusCode", 0 } };
    if (!response.hasResponse()) {
        QIV_WARN("API") << "claimTable error: " << response.error;
        co_return unreachable;
    }
    const int status = response.statusCode;
    // A 409 is parsed together with the successes because its body can name the holder in
    // claimed_by.
    if (status == 200 || status == 201 || status == 409) {
        // The false argument turns parse exceptions off, so a broken body yields a discarded value
        // instead of throwing through the coroutine.
        const OrderedJson answer = OrderedJson::parse(response.body.toStdString(), nullptr, false);
        if (answer.is_discarded()) {
            QIV_WARN("API") << "claimTable error: undecodable answer " << bodyForLog(response.body);
            co_return unreachable;
        }
        const QVariant message = textOrNull(answer, "message");
        if (status == 409) {
            co_return QVariantMap { { "success", false }, { "is_join", false },
                { "message", message.isNull() ? QStringLiteral("Meja sudah diklaim") : message },
                { "claimed_by", textOrNull(answer, "claimed_by") }, { "statusCode", 409 } };
        }
        // Only a real JSON boolean counts; 1 or "true" gives false, and get<bool>() is not reached
        // for them.
        const bool isJoin = answer.is_object() && answer.contains("is_join") && answer["is_join"].is_boolean()
            && answer["is_join"].get<bool>();
        co_return QVariantMap { { "success", true }, { "is_join", isJoin },
            { "active_order_id", textOrNull(answer, "active_order_id") },
            { "claimed_by_user", textOrNull(answer, "claimed_by_user") },
            { "table_name", textOrNull(answer, "table_name") },
            { "message", message.isNull() ? QStringLiteral("OK") : message }, { "statusCode", status } };
    }
    co_return QVariantMap { { "success", false }, { "is_join", false },
        { "message", QStringLiteral("Server error %1").arg(status) }, { "statusCode", status } };
}
