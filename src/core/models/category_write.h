#pragma once

#include "utils/json_util.h"

#include <QString>

#include <optional>

// One save of the category form: the row as stored and the item sent once
// to the cloud, which may differ in the icon.
struct CategoryWrite
{
    QString id;
    bool create = false;
    QString name;
    QString icon;
    // Set for a new category only.
    std::optional<QString> createdAt;
    OrderedJson uploadItem;
};
