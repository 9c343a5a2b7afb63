#include "cloud/cloud_catalogue_api.h"

#include "cloud/cloud_client.h"
#include "utils/json_util.h"
#include "utils/log.h"

CloudCatalogueApi::CloudCatalogueApi(CloudClient &client) : m_client(client)
{ }

QCoro::Task<bool> CloudCatalogueApi::toggleProductAvailability(QString productId, bool isAvailable)
{
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return false;
    OrderedJson body = OrderedJson::object();
    body["product_id"] = productId.toStdString();
    body["is_available"] = isAvailable;
    const ApiResponse response
        = co_await m_client.post(QStringLiteral("/products/toggle-availability"), body, kAvailabilityTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "toggleProductAvailability error: " + response.error;
        co_return false;
    }
    QIV_DEBUG("API") << "toggleProductAvailability " + productId + " → " + QString::number(response.statusCode) + " : "
            + m_client.bodyForLog(response.body);
    co_return response.statusCode == 200;
}
