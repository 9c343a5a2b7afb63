#pragma once

#include <QList>
#include <QString>

#include <optional>

// One ingredient of a product's recipe as the form holds it.
struct RecipeLine
{
    QString rawMaterialId;
    // Shown on the line; absent when the material is no longer stored.
    std::optional<QString> rawMaterialName;
    double quantityUsed = 0;
    QString unit;
};

// A photo of this till waiting for the photo upload cycle.
struct QueuedPhoto
{
    QString id;
    QString filePath;
    QString createdAt;
};

// Everything one save of the product form writes, decided before the first
// statement runs so that the store only has to write it.
struct ProductWrite
{
    QString id;
    bool create = false;
    QString name;
    QString sku;
    double price = 0;
    double costPrice = 0;
    QString categoryId;
    QString trackingMode;
    // None on an edit that left the stock field as it was: the stored
    // figure stays (units sold meanwhile included; a null one becomes 0).
    std::optional<qint64> stock;
    std::optional<QString> photoPath;
    // Local ISO time: updatedAt, and createdAt of a new product.
    QString now;
    // Replaces the stored recipe; empty outside the recipe mode.
    QList<RecipeLine> recipe;
    std::optional<QueuedPhoto> photo;
};
