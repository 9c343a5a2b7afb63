#pragma once

#include "store/sql/statement.h"
#include "utils/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <string>

namespace sql {
class Database;
}

// The writes of the incremental catalogue pulls. Rows referenced through
// cascading foreign keys (products, raw materials, options) are upserted,
// never replaced: a replace deletes the old row first, and the cascade
// would take every recipe and package row that points at it.
//
// A pull writes tens of thousands of rows through one store, so each of its
// statements is prepared once and kept for the store's life. Keep a store
// only across work without waits: the connection may be reopened meanwhile.
class CataloguePullStore
{
public:
    struct Category
    {
        QString id;
        QString name;
        QVariant icon;
        QString createdAt;
    };
    struct Product
    {
        QString id;
        QString name;
        QVariant sku;
        QVariant categoryId;
        double price = 0;
        double costPrice = 0;
        double stock = 0;
        QString trackingMode;
        QVariant description;
        QVariant photoPath;
        QVariant photos;
        int isAvailable = 0;
        int isPriceNegotiable = 0;
        QVariant maxDiscountPct;
        qint64 sortOrder = 0;
        int requiresLabel = 0;
        int isPackage = 0;
        int discountAsPromoCost = 0;
        int isBilling = 0;
        QVariant hourlyRate;
        QVariant defaultDurationMinutes;
        QVariant updatedAt;
        QString createdAt;
    };
    struct LocalProduct
    {
        QVariant photoPath;
        QString syncStatus;
        bool isPending() const { return syncStatus == QLatin1String("pending"); }
    };
    struct RecipeRow
    {
        QString id;
        QString productId;
        QString rawMaterialId;
        double quantityUsed = 0;
        QString unit;
    };
    struct PackageItem
    {
        QString id;
        QString packageProductId;
        QString componentProductId;
        double quantity = 1;
        int sortOrder = 0;
    };
    // Options and their groups come by the ten thousand: their texts stay
    // the UTF-8 of the cloud's answer on their way to SQLite.
    struct ExtraGroup
    {
        std::string id;
        std::string name;
        std::string selectionMode;
        int isRequired = 0;
        std::string createdAt;
    };
    struct Extra
    {
        std::string id;
        std::string groupId;
        std::string name;
        double price = 0;
        std::string createdAt;
        std::string stockMode;
    };
    struct ExtraRecipeRow
    {
        QString id;
        QString extraId;
        QString rawMaterialId;
        double quantityUsed = 0;
        QString unit;
    };
    struct Promo
    {
        QString id;
        QString name;
        QVariant description;
        QString type;
        double value = 0;
        double minOrder = 0;
        int isActive = 0;
        int isAutomatic = 0;
        QString scope;
        QVariant productId;
        QVariant startDate;
        QVariant endDate;
        QString createdAt;
    };
    struct RawMaterial
    {
        QString id;
        QString name;
        QString unit;
        double stock = 0;
        double costPrice = 0;
        QString createdAt;
    };
    struct LocalRawMaterial
    {
        QString syncStatus;
        QString syncId;
    };

    explicit CataloguePullStore(sql::Database &db);
    sql::Database &database() { return m_db; }

    Result<void> writeCategory(const Category &row);

    Result<std::optional<LocalProduct>> localProduct(const QString &id);
    // Written as synced: the row is the cloud's now.
    Result<void> writeProduct(const Product &row);
    // The full download's write: only the columns the full list carries, so
    // the negotiable price, maximum discount, package flags and update time
    // an incremental pull stored stay. Also written as synced.
    Result<void> writeListedProduct(const Product &row);
    Result<void> clearRecipe(const QString &productId);
    Result<void> writeRecipeRow(const RecipeRow &row);
    Result<void> clearPackageItems(const QString &packageProductId);
    Result<void> writePackageItem(const PackageItem &row);
    Result<void> clearExtraGroupLinks(const QString &productId);
    Result<void> writeExtraGroup(const ExtraGroup &row);
    Result<void> writeExtraGroupLink(const QString &productId, const std::string &groupId);
    Result<void> writeExtra(const Extra &row);
    Result<void> clearExtraRecipe(const QString &extraId);
    Result<void> writeExtraRecipeRow(const ExtraRecipeRow &row);
    Result<void> clearBillingUnits();
    Result<void> writeBillingUnit(const QString &id, const QString &name);
    // Ids of the products a full list may delete (none waiting for upload).
    Result<QStringList> productIdsNotPending();
    // Deletes the product unless it became pending meanwhile; whether it went.
    Result<bool> deleteProductUnlessPending(const QString &id);

    Result<void> writePromo(const Promo &row);
    // Leaves the automatic flag of an existing promo as it is.
    Result<void> writeListedPromo(const Promo &row);

    // The first row whose id or sync_id is `id`.
    Result<std::optional<LocalRawMaterial>> localRawMaterial(const QString &id);
    // Whether the stored row changed: a row the cloud sends again with the
    // same values is left as it is (its creation time included), so a steady
    // list writes nothing and the screens that reload on a change stay still.
    Result<bool> writeRawMaterial(const RawMaterial &row);

private:
    enum class Query {
        WriteCategory,
        LocalProduct,
        WriteProduct,
        WriteListedProduct,
        ClearRecipe,
        WriteRecipeRow,
        ClearPackageItems,
        WritePackageItem,
        ClearExtraGroupLinks,
        WriteExtraGroup,
        WriteExtraGroupLink,
        WriteExtra,
        ClearExtraRecipe,
        WriteExtraRecipeRow,
        WriteBillingUnit,
        ProductIdsNotPending,
        DeleteProductUnlessPending,
        WritePromo,
        WriteListedPromo,
        LocalRawMaterial,
        WriteRawMaterial,
        Count
    };
    // The statement for `query`, prepared on first use and ready for binding.
    sql::Statement &statement(Query query, const char *sqlText);
    // Steps a write to its end and readies it for the next row.
    static Result<void> run(sql::Statement &write);

    sql::Database &m_db;
    std::array<sql::Statement, size_t(Query::Count)> m_statements;
};
