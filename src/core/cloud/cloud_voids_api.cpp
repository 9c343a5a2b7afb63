/*
 * Sends approval requests and direct voids through a shared CloudClient and reduces each response
 * to what a caller can act on. Both coroutines build a JSON body, wait for post(), then look first
 * at whether any response came and only then at its status. An approval always ends in a message
 * for the screen, while a direct void gives a bool and leaves the details in the log. Neither
 * method tries again by itself.
 */
#include "cloud/cloud_voids_api.h"

#include "cloud/cloud_client.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QUrl>

#include <cmath>

namespace {

// Bodies logged after a refused server void keep only their start.
constexpr int kVoidLoggedBodyLength = 200;

// 2.0 goes out as 2, and 2.5 stays 2.5. The bound lies below 2^53 (about 9.007e15), up to which a
// double holds whole numbers exactly, and keeps the cast in range.
OrderedJson quantityJson(double quantity)
{
    // Whole quantities go out as integers, as the cloud lists them.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::fabs(quantity) < 9.0e15)
        return OrderedJson(qint64(quantity));
    return OrderedJson(quantity);
}

} // namespace

// Held by reference: the client must outlive this object and each request still waiting on it.
CloudVoidsApi::CloudVoidsApi(CloudClient &client) : m_client(client)
{ }

// The arguments are taken by value because the coroutine keeps using its own copies after the
// caller has moved on; references could dangle.
QCoro::Task<CloudVoidsApi::ApprovalResult> CloudVoidsApi::submitVoidApproval(bool isFullRefund, QList<Item> items,
    QString reason, QString requestType, QString requestedBy, QString syncId, std::optional<qint64> targetUserId)
{
    OrderedJson body = OrderedJson::object();
    body["sync_id"] = syncId.toStdString();
    body["request_type"] = requestType.toStdString();
    body["is_full_refund"] = isFullRefund;
    OrderedJson lines = OrderedJson::array();
    for (const Item &item : std::as_const(items)) {
        OrderedJson line = OrderedJson::object();
        line["product_id"] = item.productId.toStdString();
        line["product_name"] = item.productName.toStdString();
        line["quantity"] = quantityJson(item.quantity);
        lines.push_back(std::move(line));
    }
    body["items"] = std::move(lines);
    body["reason"] = reason.toStdString();
    body["requested_by"] = requestedBy.toStdString();
    // Without a target the key is left out, not sent as null.
    if (targetUserId)
        body["target_user_id"] = *targetUserId;

    const ApiResponse response = co_await m_client.post(QStringLiteral("/void-approvals"), body, kApprovalTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "submitVoidApproval error: " + response.error;
        co_return ApprovalResult { false,
            QStringLiteral("Gagal terhubung ke server. Pastikan koneksi internet aktif.") };
    }
    // An answer that is not a JSON object (a proxy's page, say) has no message.
    std::optional<QString> message;
    if (const Result<OrderedJson> answer = JsonUtil::parse(response.body); answer && answer->is_object())
        message = JsonUtil::string(*answer, "message");
    if (response.statusCode == 200 || response.statusCode == 201)
        co_return ApprovalResult { true, message.value_or(QStringLiteral("Diajukan, menunggu persetujuan Owner.")) };
    co_return ApprovalResult { false,
        message.value_or(QStringLiteral("Gagal mengajukan approval (HTTP %1).").arg(response.statusCode)) };
}

QCoro::Task<bool> CloudVoidsApi::voidTransactionOnServer(QString transactionId, QString reason, QString approvedBy)
{
    OrderedJson body = OrderedJson::object();
    body["reason"] = reason.toStdString();
    body["approved_by"] = approvedBy.toStdString();
    // Encoding keeps the id inside one path segment: "a/b" becomes "a%2Fb". The result is pure
    // ASCII, so fromLatin1() loses nothing.
    const QString path = QStringLiteral("/transactions/") + QString::fromLatin1(QUrl::toPercentEncoding(transactionId))
        + QStringLiteral("/void");
    const ApiResponse response = co_await m_client.post(path, body);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "voidTransactionOnServer error: " + response.error;
        co_return false;
    }
    if (response.statusCode == 200 || response.statusCode == 204)
        co_return true;
    // Masked first and cut afterwards: a cut through a secret could leave a piece that the mask no
    // longer matches.
    QIV_WARN("API") << QStringLiteral("voidTransactionOnServer failed: HTTP %1 — ").arg(response.statusCode)
            + m_client.maskedBody(response.body).left(kVoidLoggedBodyLength);
    co_return false;
}
