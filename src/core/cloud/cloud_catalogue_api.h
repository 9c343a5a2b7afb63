#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

class CloudClient;

// Catalogue changes the selling screen sends straight to the cloud.
class CloudCatalogueApi
{
public:
    static constexpr std::chrono::milliseconds kAvailabilityTimeout { 10000 };

    explicit CloudCatalogueApi(CloudClient &client);

    // Switches a product off (sold out) or on for the whole outlet; true
    // only on HTTP 200. Without a session nothing is sent.
    QCoro::Task<bool> toggleProductAvailability(QString productId, bool isAvailable);

private:
    CloudClient &m_client;
};
