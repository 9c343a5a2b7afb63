#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One product category as the catalogue pages list and edit it.
struct CategoryRecord
{
    // "" when NULL.
    QString id;
    std::optional<QString> name;
    // Nothing when NULL: the pages then show their default pictures.
    std::optional<QString> icon;

    static CategoryRecord fromRow(const QVariantMap &row);

    bool operator==(const CategoryRecord &) const = default;
};
