/*
 * Turns an order into the JSON payload of a print job and back again. Both directions share one
 * set of keys, so a key renamed in one must be renamed in the other, and payloads stored earlier
 * still carry the old name. Reading is lenient: a field that cannot be read takes a default, so a
 * damaged payload still gives an order.
 */
#include "printing/print_queue.h"

#include "models/order.h"
#include "utils/iso_time.h"

namespace {

QString textOr(const OrderedJson &object, const char *key, const QString &fallback)
{
    return JsonUtil::string(object, key).value_or(fallback);
}

} // namespace

OrderedJson PrintQueue::orderToPayload(const Order &order)
{
    OrderedJson items = OrderedJson::array();
    for (const OrderItem &line : order.items) {
        OrderedJson modifiers = OrderedJson::array();
        for (const SelectedModifier &option : line.modifiers)
            modifiers.push_back({ { "id", JsonUtil::toStd(option.id) }, { "name", JsonUtil::toStd(option.name) },
                { "price", double(option.price) } });
        // Of the product only id, name, category name and price travel; a further product field
        // needs a key here and a matching read in orderFromPayload. Missing notes and a missing
        // category are written as empty strings.
        items.push_back({ { "id", JsonUtil::toStd(line.id) }, { "productId", JsonUtil::toStd(line.product.id) },
            { "productName", JsonUtil::toStd(line.product.name) },
            { "kategori", JsonUtil::toStd(line.product.categoryName.value_or(QString())) },
            { "price", double(line.product.price) }, { "quantity", double(line.quantity) },
            { "notes", JsonUtil::toStd(line.notes.value_or(QString())) }, { "modifiers", modifiers } });
    }
    return OrderedJson { { "id", JsonUtil::toStd(order.id) }, { "orderNumber", JsonUtil::toStd(order.orderNumber) },
        { "orderType", JsonUtil::toStd(order.orderType) }, { "cashierName", JsonUtil::textOrNull(order.cashierName) },
        { "tableName", JsonUtil::textOrNull(order.tableName) },
        { "customerName", JsonUtil::textOrNull(order.customerName) }, { "currentBatch", order.currentBatch },
        { "createdAt", JsonUtil::toStd(IsoTime::toLocalIso(order.createdAt)) }, { "items", items } };
}

Order PrintQueue::orderFromPayload(const OrderedJson &payload)
{
    QList<OrderItem> lines;
    auto items = payload.find("items");
    // Without a usable items array the order is still built, only with no lines.
    if (payload.is_object() && items != payload.end() && items->is_array()) {
        for (const OrderedJson &item : *items) {
            // A broken entry is skipped on its own, so the lines around it survive.
            if (!item.is_object())
                continue;
            Product product;
            product.id = textOr(item, "productId", {});
            product.name = textOr(item, "productName", {});
            // The payload holds no category id, so a fixed one fills the field. StationRouter
            // picks lines by category name and does not look at it.
            product.categoryId = QStringLiteral("print");
            product.categoryName = textOr(item, "kategori", {});
            product.price = JsonUtil::number(item, "price").value_or(0);
            QList<SelectedModifier> options;
            auto modifiers = item.find("modifiers");
            if (modifiers != item.end() && modifiers->is_array()) {
                for (const OrderedJson &m : *modifiers) {
                    if (m.is_object())
                        options.append(
                            { textOr(m, "id", {}), textOr(m, "name", {}), JsonUtil::number(m, "price").value_or(0) });
                }
            }
            // Undoes the empty string that orderToPayload writes for missing notes, so the line
            // has no notes again rather than blank ones.
            const QString notes = textOr(item, "notes", {});
            lines.append(OrderItem(textOr(item, "id", {}), product, JsonUtil::number(item, "quantity").value_or(1),
                notes.isEmpty() ? std::nullopt : std::optional<QString>(notes), options));
        }
    }
    // A payload of just {"id":"7"} becomes order 7 of type "dine-in" with number "-", cashier "-",
    // batch 1 and no lines.
    Order order(textOr(payload, "id", {}), textOr(payload, "orderType", QStringLiteral("dine-in")), lines,
        textOr(payload, "orderNumber", QStringLiteral("-")));
    order.cashierName = textOr(payload, "cashierName", QStringLiteral("-"));
    order.tableName = JsonUtil::string(payload, "tableName");
    order.customerName = JsonUtil::string(payload, "customerName");
    order.currentBatch = int(JsonUtil::integer(payload, "currentBatch").value_or(1));
    if (const std::optional<QString> created = JsonUtil::string(payload, "createdAt")) {
        const QDateTime parsed = IsoTime::parse(*created);
        // An unreadable time leaves createdAt as the Order constructor set it.
        if (parsed.isValid())
            order.createdAt = parsed;
    }
    return order;
}
