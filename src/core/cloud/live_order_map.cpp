/*
 * Builds the JSON record of an open order in two forms and turns lines of either form back into
 * plain sale lines. of() and ofSplit() share orderJson() and lineJson(), where a flag decides
 * whether options are folded into unit price and notes. asSaleLines() goes the other way:
 * toSaleLine() tells the form of each line from its numbers and takes the options out. Both
 * directions must agree on the price arithmetic and on the "+ ", ", " and " | " marks in the
 * notes, or the options cannot be removed again.
 */
#include "cloud/live_order_map.h"

#include "utils/iso_time.h"
#include "utils/result.h"

#include <QStringList>

#include <cmath>

namespace {

OrderedJson textOrJsonNull(const std::optional<QString> &text)
{
    return text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
}

OrderedJson extrasJson(const OrderItem &item)
{
    // JSON null, not an empty list, stands for a line without options; toSaleLine() passes over
    // both.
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
    // Used as the amount for the whole line, so the held unit price takes a share per unit. With
    // price 10000, quantity 2 and an option total of 6000, the held price is 13000 and the split
    // price 10000; the total is 26000 in both. A quantity of 0 or less divides by 1 instead.
    const double optionTotal = item.modifierTotal();
    const double divisor = item.quantity > 0 ? item.quantity : 1.0;
    OrderedJson line = OrderedJson::object();
    line["productId"] = item.product.id.toStdString();
    line["productName"] = item.product.name.toStdString();
    line["quantity"] = item.quantity;
    line["price"] = withOptions ? item.product.price + optionTotal / divisor : item.product.price;
    line["total"] = item.product.price * item.quantity + optionTotal;
    if (withOptions && !item.modifiers.isEmpty()) {
        QStringList names;
        for (const SelectedModifier &modifier : item.modifiers)
            names.append(QStringLiteral("+ ") + modifier.name);
        const QString options = names.join(QStringLiteral(", "));
        const bool hasNotes = item.notes && !item.notes->isEmpty();
        // The cashier's own notes come first, as in "no ice | + Cheese, + Egg", so that
        // toSaleLine() can cut the options off the end.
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
    // Tax and service charge go out as 0 when switched off, whatever amount the order would work
    // out.
    map["tax"] = order.taxEnabled ? order.taxAmount() : 0.0;
    map["service_charge"] = order.serviceChargeEnabled ? order.serviceChargeAmount() : 0.0;
    map["grand_total"] = order.grandTotal();
    map["revision_number"] = split ? 1 : order.currentBatch;
    map["device_id"] = deviceId.toStdString();
    map["status"] = "unpaid";
    if (!split)
        map["created_at"] = IsoTime::toLocalIso(order.createdAt).toStdString();
    return map;
}

// Accepts JSON numbers only; text such as "5000" counts as missing. The callers make sure that
// `object` is an object.
std::optional<double> numberAt(const OrderedJson &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

QString optionNames(const OrderedJson &extras)
{
    QStringList names;
    for (const OrderedJson &extra : extras) {
        const auto name = extra.is_object() ? extra.find("name") : extra.end();
        const bool named = name != extra.end() && name->is_string();
        // An extra without a name still adds its "+ ", just as lineJson() writes an empty name, so
        // the joined text can match the notes.
        names.append(QStringLiteral("+ ") + (named ? QString::fromStdString(name->get<std::string>()) : QString()));
    }
    return names.join(QStringLiteral(", "));
}

// One line with options in the stored form; false when it has none.
bool toSaleLine(OrderedJson &line)
{
    if (!line.is_object())
        return false;
    const auto extras = line.find("extras");
    if (extras == line.end() || !extras->is_array() || extras->empty())
        return false;
    const std::optional<double> unit = numberAt(line, "price");
    const std::optional<double> units = numberAt(line, "quantity");
    const std::optional<double> total = numberAt(line, "total");
    // All three numbers are needed to tell the forms apart. Nothing has been written yet, so a
    // line refused here stays as it came.
    if (!unit || !units || !total)
        return false;
    // The options for one unit; an extra without a numeric price adds 0.
    double options = 0;
    for (const OrderedJson &extra : *extras)
        options += extra.is_object() ? numberAt(extra, "price").value_or(0) : 0;
    // The held form's total is its price times the quantity; the split
    // form's price already leaves the options out and its total adds them.
    const bool heldForm = std::abs(*unit * *units - *total) < std::abs((*unit + options) * *units - *total);
    // With options of 3000, quantity 2 and total 26000, a price of 13000 meets the total by
    // itself, so the line is held and the product costs 10000. A price of 10000 meets it only with
    // the options added, so it is kept.
    const double productPrice = heldForm ? *unit - options : *unit;
    const QString names = optionNames(*extras);
    line["price"] = productPrice;
    // The total now leaves the options out too: 10000 times 2 gives 20000, not 26000.
    line["total"] = productPrice * *units;
    const auto notes = line.find("notes");
    if (heldForm && notes != line.end() && notes->is_string()) {
        const QString text = QString::fromStdString(notes->get<std::string>());
        const QString suffix = QStringLiteral(" | ") + names;
        // Only an exact match is removed: "+ Cheese" alone becomes null and "no ice | + Cheese"
        // becomes "no ice". Notes that end differently are kept whole.
        if (text == names)
            *notes = nullptr;
        else if (text.endsWith(suffix))
            *notes = text.chopped(suffix.size()).toStdString();
    }
    return true;
}

} // namespace

QString LiveOrderMap::asSaleLines(const QString &itemsText)
{
    Result<OrderedJson> parsed = JsonUtil::parse(itemsText.toUtf8());
    if (!parsed || !parsed.value().is_array())
        return itemsText;
    OrderedJson lines = std::move(parsed).value();
    bool changed = false;
    // toSaleLine() stands left of the ||, so it runs for every line; the other way round, the
    // first changed line would stop the rest from being converted.
    for (OrderedJson &line : lines)
        changed = toSaleLine(line) || changed;
    // The text is handed back itself, not written anew, so its spacing and number forms stay.
    if (!changed)
        return itemsText;
    return JsonUtil::dumpString(lines);
}

OrderedJson LiveOrderMap::of(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return orderJson(order, cashierName, deviceId, false);
}

OrderedJson LiveOrderMap::ofSplit(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return orderJson(order, cashierName, deviceId, true);
}
