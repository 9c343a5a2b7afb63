#pragma once

#include <QString>

#include <optional>

// One save of the promo form: the ten columns it owns, plus the id and the
// creation time of a new row. `isAutomatic` is never written here.
struct PromoWrite
{
    QString id;
    bool create = false;
    QString name;
    QString description;
    QString type;
    QString scope;
    // A compact JSON array of product ids; null for a per-transaction promo.
    std::optional<QString> productId;
    double value = 0;
    double minOrder = 0;
    bool isActive = true;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    // Local ISO time of the insert; unused by an edit.
    QString createdAt;
};
