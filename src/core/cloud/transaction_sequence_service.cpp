/*
 * Builds one JSON request from the caller's ids and numbers, sends it with the cloud client's
 * headers and turns the answer into a TransactionSequence. The answer passes a row of checks
 * (transport, status, JSON, object, order number, model), and the first that fails ends the
 * coroutine with nullopt, so the caller needs a single fallback.
 */
#include "cloud/transaction_sequence_service.h"

#include "cloud/cloud_client.h"
#include "cloud/cloud_request.h"
#include "utils/log.h"

#include <QNetworkRequest>

// The request is taken by value because the body is built after the first co_await, when a
// reference to a caller's temporary could already dangle. The service itself must outlive the
// task.
QCoro::Task<std::optional<TransactionSequence>> TransactionSequenceService::getNextSequence(Request request)
{
    const QUrl url = m_cloud.urlFor(QStringLiteral("/transaction-sequences/generate"));
    // Exactly the common headers: unlike the client's own POST, no charset
    // is added to the content type.
    const CloudClient::HeaderList headers = co_await m_cloud.headers();

    OrderedJson body = OrderedJson::object();
    body["outlet_id"] = JsonUtil::toStd(request.outletId);
    body["device_id"] = JsonUtil::toStd(request.deviceId);
    body["device_number"] = request.deviceNumber;
    body["cashier_id"] = JsonUtil::toStd(request.cashierId);
    body["cashier_number"] = request.cashierNumber;

    const ApiResponse response = co_await CloudRequest::send(m_cloud.networkAccessManager(),
        CloudClient::requestWith(url, headers), "POST", JsonUtil::dump(body), m_cloud.effectiveTimeout(kTimeout));
    if (!response.hasResponse()) {
        QIV_DEBUG("TransactionSequenceService") << "Error: " + response.error;
        co_return std::nullopt;
    }
    // Even a 201 with a usable body counts as no answer.
    if (response.statusCode != 200)
        co_return std::nullopt;

    const Result<OrderedJson> json = JsonUtil::parse(response.body);
    if (!json) {
        QIV_DEBUG("TransactionSequenceService") << "Error: " + json.errorMessage();
        co_return std::nullopt;
    }
    if (!json->is_object()) {
        QIV_DEBUG("TransactionSequenceService") << "Error: answer is not a JSON object";
        co_return std::nullopt;
    }
    // A missing and a null number both end here without a log line, unlike a malformed answer.
    const auto orderNumber = json->find("order_number");
    if (orderNumber == json->end() || orderNumber->is_null())
        co_return std::nullopt;
    Result<TransactionSequence> sequence = TransactionSequence::fromJson(*json);
    if (!sequence) {
        QIV_DEBUG("TransactionSequenceService") << "Error: " + sequence.errorMessage();
        co_return std::nullopt;
    }
    co_return std::move(sequence).value();
}
