/*
 * Derives changed copies of a table, its JSON form and the time it has been occupied. toJson
 * passes optional fields through small helpers that turn an empty one into JSON null, so every key
 * is present whatever the table holds. The free-form layout data is converted recursively from its
 * QVariant tree. None of the methods alters the table it is called on.
 */
#include "models/restaurant_table.h"

#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/optional_util.h"

namespace {

// Presence decides, not the value: a guest count of 0 is written as 0, and only an empty optional
// becomes null.
template <typename T> OrderedJson orNull(const std::optional<T> &value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}

OrderedJson textOrNull(const std::optional<QString> &value)
{
    return value ? OrderedJson(value->toStdString()) : OrderedJson();
}

// Calls itself for nested maps and lists, so the layout keeps its structure. Types without a case
// are written as their text, or as null when the value is null.
OrderedJson tableValueToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QVariantMap: {
        OrderedJson object = OrderedJson::object();
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in ascending key order, so the entries are added sorted by key.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[it.key().toStdString()] = tableValueToJson(it.value());
        return object;
    }
    case QMetaType::QVariantList: {
        OrderedJson array = OrderedJson::array();
        for (const QVariant &entry : value.toList())
            array.push_back(tableValueToJson(entry));
        return array;
    }
    default:
        return value.isNull() ? OrderedJson() : OrderedJson(value.toString().toStdString());
    }
}

} // namespace

RestaurantTable RestaurantTable::copyWith(const QString &newStatus, const Changes &changes) const
{
    RestaurantTable copy = *this;
    copy.status = newStatus;
    replaceIfGiven(copy.activeOrderId, changes.activeOrderId);
    replaceIfGiven(copy.guestCount, changes.guestCount);
    replaceIfGiven(copy.occupiedSince, changes.occupiedSince);
    copy.isActive = true;
    return copy;
}

OrderedJson RestaurantTable::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["zone"] = zone.toStdString();
    json["capacity"] = capacity;
    json["status"] = status.toStdString();
    json["active_order_id"] = textOrNull(activeOrderId);
    json["occupied_since"]
        = occupiedSince ? OrderedJson(IsoTime::toLocalIso(*occupiedSince).toStdString()) : OrderedJson();
    json["guest_count"] = orNull(guestCount);
    json["zone_id"] = textOrNull(zoneId);
    json["layout_data"] = layoutData ? tableValueToJson(*layoutData) : OrderedJson();
    json["shape"] = textOrNull(shape);
    json["pos_x"] = orNull(posX);
    json["pos_y"] = orNull(posY);
    json["width"] = orNull(width);
    json["height"] = orNull(height);
    json["is_active"] = isActive;
    // The table holds neither of these times, so both keys are written as null.
    json["created_at"] = nullptr;
    json["updated_at"] = nullptr;
    return json;
}

std::optional<std::chrono::milliseconds> RestaurantTable::occupiedDuration() const
{
    if (!occupiedSince)
        return std::nullopt;
    // Measured against the clock at each call, so the result grows between calls; a start later
    // than now gives a negative duration.
    return std::chrono::milliseconds(occupiedSince->msecsTo(Clock::now()));
}
