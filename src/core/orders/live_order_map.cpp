/*
 * Builds the JSON map of an unpaid order in one of two forms. of() and ofSplit() both go through
 * orderJson, whose split flag makes all the differences. The held form folds options into each
 * line's price and notes, and carries the order's discount, batch number and creation time. The
 * split form keeps the plain price and notes, writes discount 0 and revision 1, and has no
 * creation time. Both list the options in extras.
 */
#include "orders/live_order_map.h"

#include "utils/iso_time.h"

#include <QStringList>

namespace {

OrderedJson textOrJsonNull(const std::optional<QString> &text)
{
    // The key stays in the map with a null when there is no text; an empty string stays an empty
    // string.
    return text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
}

OrderedJson extrasJson(const OrderItem &item)
{
    // A line without options has null here, not an empty array.
    if (item.modifiers.isEmpty())
        return nullptr;
    OrderedJson extras = OrderedJson::array();
    for (const SelectedModifier &modifier : item.modifiers) {
        OrderedJson extra = OrderedJson::object();
        extra["id"] = modifier.id.toStdString();
        extra["name"] = modifier.name.toStdString();
        extra["price"] = modifier.price;
        extras.push_back(std::move(extra));
    }
    return extras;
}

// `withOptions`: the held form, whose unit price and notes carry the options
// so a till without the catalogue can still show what was ordered.
OrderedJson lineJson(const OrderItem &item, bool withOptions)
{
    const double optionTotal = item.modifierTotal();
    // Guards the division below: a line with quantity 0 divides by 1.
    const double divisor = item.quantity > 0 ? item.quantity : 1.0;
    OrderedJson line = OrderedJson::object();
    line["productId"] = item.product.id.toStdString();
    line["productName"] = item.product.name.toStdString();
    line["quantity"] = item.quantity;
    // The option total covers the whole line, so it is spread over the units. Price 20000,
    // quantity 2 and options 6000 give a held price of 23000 and a split price of 20000; the total
    // is 46000 in both.
    line["price"] = withOptions ? item.product.price + optionTotal / divisor : item.product.price;
    line["total"] = item.product.price * item.quantity + optionTotal;
    if (withOptions && !item.modifiers.isEmpty()) {
        QStringList names;
        for (const SelectedModifier &modifier : item.modifiers)
            names.append(QStringLiteral("+ ") + modifier.name);
        const QString options = names.join(QStringLiteral(", "));
        const bool hasNotes = item.notes && !item.notes->isEmpty();
        // Notes "no ice" with one option "Extra shot" become "no ice | + Extra shot"; without
        // notes only the options remain.
        line["notes"] = (hasNotes ? *item.notes + QStringLiteral(" | ") + options : options).toStdString();
    } else {
        line["notes"] = textOrJsonNull(item.notes);
    }
    line["extras"] = extrasJson(item);
    return line;
}

OrderedJson orderJson(const Order &order, const QString &cashierName, const QString &deviceId, bool split)
{
    OrderedJson map = OrderedJson::object();
    map["id"] = order.id.toStdString();
    map["order_number"] = order.orderNumber.toStdString();
    map["order_type"] = order.orderType.toStdString();
    map["table_id"] = textOrJsonNull(order.tableId);
    map["table_name"] = textOrJsonNull(order.tableName);
    map["customer_name"] = textOrJsonNull(order.customerName);
    map["cashier_name"] = cashierName.toStdString();
    OrderedJson items = OrderedJson::array();
    for (const OrderItem &item : order.items)
        items.push_back(lineJson(item, !split));
    map["items"] = std::move(items);
    map["subtotal"] = order.subtotal();
    map["discount"] = split ? 0.0 : order.orderDiscount();
    // A switched-off tax or service charge is written as 0, whatever rate the order carries.
    map["tax"] = order.taxEnabled ? order.taxAmount() : 0.0;
    map["service_charge"] = order.serviceChargeEnabled ? order.serviceChargeAmount() : 0.0;
    map["grand_total"] = order.grandTotal();
    map["revision_number"] = split ? 1 : order.currentBatch;
    map["device_id"] = deviceId.toStdString();
    map["status"] = "unpaid";
    // The split form omits the key altogether rather than sending null.
    if (!split)
        map["created_at"] = IsoTime::toLocalIso(order.createdAt).toStdString();
    return map;
}

} // namespace

OrderedJson LiveOrderMap::of(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return orderJson(order, cashierName, deviceId, false);
}

OrderedJson LiveOrderMap::ofSplit(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return orderJson(order, cashierName, deviceId, true);
}
