#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// One component of a package product with the product row it names, as
// stored: the package plan decides what an odd value means.
struct PackageComponentRecord
{
    struct ComponentProduct
    {
        QString id;
        // Absent when the column is NULL.
        std::optional<QString> name;
        // As stored: a price written as text reads as 0 when the plan prices it.
        QVariant price;
        QString categoryId;
        std::optional<QString> photoPath;
        // NULL counts as available.
        bool isAvailable = true;
    };

    QString componentProductId;
    // As stored: NULL is one unit, text that is no number leaves the
    // component out.
    QVariant quantity;
    // Absent when no product has that id any more.
    std::optional<ComponentProduct> product;
};
