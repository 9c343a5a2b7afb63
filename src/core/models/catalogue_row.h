#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One product of the selling screen's catalogue, as the loader completed it,
// with the columns the screen and its rules read. Absent and NULL columns
// keep the meaning the screen has always given them, so a row read from an
// old or half-synced database shows as it did.
struct CatalogueRow
{
    // "" when absent or NULL.
    QString id;
    std::optional<QString> name;
    QString categoryId;
    // Filled in by the loader; absent on a row that did not pass through it.
    std::optional<QString> categoryName;
    std::optional<QString> sku;
    std::optional<double> price;
    // A price is there but does not read as a number: the row cannot be sold.
    bool priceUnreadable = false;
    std::optional<QString> image;
    std::optional<QString> photoPath;
    QStringList photos;
    // Absent or NULL counts as available.
    bool isAvailable = true;
    bool isPriceNegotiable = false;
    std::optional<double> maxDiscountPct;
    // "product", "recipe", or anything else for not tracked.
    QString trackingMode;
    std::optional<double> stock;
    // Unknown (absent, NULL or the loader's -1) is nothing.
    std::optional<int> maxServings;
    bool isPackage = false;
    bool discountAsPromoCost = false;
    // The row as read, only for the product form, which edits every column
    // of the product and therefore takes the whole stored row.
    QVariantMap source;

    static CatalogueRow fromRow(const QVariantMap &row);
    // The availability switched on the till; the form's copy follows.
    void setAvailable(bool available);

    bool operator==(const CatalogueRow &) const = default;
};
