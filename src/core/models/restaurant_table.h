#pragma once

#include "utils/json_util.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

// A floor table as the order engine and the table screen see it: the stored
// table merged with its live state.
class RestaurantTable
{
public:
    // Arguments of copyWith besides the new status. An empty outer optional
    // keeps the field; an empty inner value clears it:
    //   table.copyWith(u"available"_s, {.activeOrderId = std::optional<QString>{}})
    // Beware that `= std::nullopt` empties the outer optional and keeps the field.
    struct Changes
    {
        std::optional<std::optional<QString>> activeOrderId;
        std::optional<std::optional<int>> guestCount;
        std::optional<std::optional<QDateTime>> occupiedSince;
    };

    QString id;
    QString name;
    QString zone;
    int capacity = 4;
    QString status = QStringLiteral("available"); // "available", "occupied" or "reserved"
    std::optional<QString> activeOrderId;
    std::optional<QDateTime> occupiedSince;
    std::optional<int> guestCount;
    std::optional<QString> zoneId;
    std::optional<QVariantMap> layoutData;
    std::optional<QString> shape;
    std::optional<int> posX;
    std::optional<int> posY;
    std::optional<int> width;
    std::optional<int> height;
    bool isActive = true; // only active tables are held in memory

    // Every copy is active, whatever this table was.
    [[nodiscard]] RestaurantTable copyWith(const QString &newStatus, const Changes &changes = {}) const;
    OrderedJson toJson() const;

    bool isAvailable() const { return status == QLatin1String("available"); }
    bool isOccupied() const { return status == QLatin1String("occupied"); }
    bool isReserved() const { return status == QLatin1String("reserved"); }
    std::optional<std::chrono::milliseconds> occupiedDuration() const;

    bool operator==(const RestaurantTable &other) const = default;
};
