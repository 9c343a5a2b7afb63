#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class CloudClient;
class LocalDatabase;

// The catalogue pulls of the sync engine's cycle (categories, products with
// their recipes, package components and options, promotions and raw
// materials, optionally only what changed after a time), and the catalogue
// changes the selling screen sends straight to the cloud.
class CloudCatalogueApi
{
public:
    static constexpr int kPhotosPerCycle = 5;
    static constexpr std::chrono::milliseconds kAvailabilityTimeout { 10000 };

    // Photo downloads a pull cycle may still start. Each may take its full
    // bound and a failed one is tried again by every cycle, so a dead image
    // host must not hold the cycle for minutes: the rest wait for later cycles.
    struct PhotoBudget
    {
        int left = kPhotosPerCycle;
        bool take()
        {
            if (left <= 0)
                return false;
            --left;
            return true;
        }
    };

    CloudCatalogueApi(CloudClient &client, LocalDatabase &database);

    QCoro::Task<int> incrementalPullCategories(std::optional<QString> updatedAfter = {});
    // Without `photos` the pull has a budget of its own.
    QCoro::Task<int> incrementalPullProducts(
        std::optional<QString> updatedAfter = {}, std::shared_ptr<PhotoBudget> photos = {});
    QCoro::Task<int> incrementalPullPromos(std::optional<QString> updatedAfter = {});
    QCoro::Task<int> incrementalPullRawMaterials();

    // The full downloads after sign-in: every listed row is upserted with the
    // columns the full lists carry and marked synced; nothing unlisted goes.
    // The product download throws every failure on, its text logged first
    // (a non-200 answer: "HTTP " + status + " — " + the body's start).
    QCoro::Task<bool> fullPullProducts();
    QCoro::Task<bool> fullPullPromos();
    QCoro::Task<bool> fullPullRawMaterials();

    // Switches a product off (sold out) or on for the whole outlet; true
    // only on HTTP 200. Without a session nothing is sent.
    QCoro::Task<bool> toggleProductAvailability(QString productId, bool isAvailable);

    // Product rows written per transaction: each commit waits for the disk,
    // and a product that fails has the chunk written again with a savepoint
    // per product, so a bad one is still skipped alone.
    static constexpr int kProductsPerTransaction = 1000;

private:
    CloudClient &m_client;
    LocalDatabase &m_database;
};
