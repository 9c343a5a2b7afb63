#include "cloud/sale_upload.h"

#include "cloud/cloud_uploads_api.h"
#include "cloud/cloud_value.h"

#include <optional>
#include <utility>

namespace {

// A line or payment member as stored; the fallback when absent or null.
OrderedJson storedOr(const OrderedJson &object, const char *key, OrderedJson fallback)
{
    const OrderedJson *value = CloudValue::member(object, key);
    return value ? *value : std::move(fallback);
}

// The line's extras travel only as a non-empty list; anything else is dropped.
std::optional<OrderedJson> extrasOf(const OrderedJson &line)
{
    const auto it = line.find("extras");
    if (it == line.end())
        return std::nullopt;
    if (it->is_array())
        return it->empty() ? std::nullopt : std::optional<OrderedJson>(*it);
    if (it->is_string() && !it->get<std::string>().empty()) {
        auto decoded = JsonUtil::parse(QByteArray::fromStdString(it->get<std::string>()));
        if (decoded.isOk() && decoded.value().is_array() && !decoded.value().empty())
            return decoded.value();
    }
    return std::nullopt;
}

// Lines go up as stored, not as the typed sale reads them: lines the cloud's
// history wrote keep its number forms, and a line is never normalised on its
// way back to the cloud.
OrderedJson lineOf(const OrderedJson &line)
{
    OrderedJson out = OrderedJson::object();
    if (!line.is_object())
        return out;
    out["product_id"] = storedOr(line, "productId", nullptr);
    out["product_name"] = storedOr(line, "productName", "Unknown");
    out["quantity"] = storedOr(line, "quantity", 1);
    out["unit_price"] = storedOr(line, "price", 0);
    out["total"] = storedOr(line, "total", 0);
    // Both forms send the whole line: a sale the bulk upload settles is never
    // sent again, so what it leaves out would be lost to the cloud.
    out["notes"] = storedOr(line, "notes", "");
    if (auto extras = extrasOf(line))
        out["extras"] = *extras;
    const OrderedJson commission = storedOr(line, "commissionEmployee", nullptr);
    if (commission.is_string() && !commission.get<std::string>().empty())
        out["commission_employee"] = commission;
    for (const auto &[from, to] :
        { std::pair { "packageLabel", "package_label" }, std::pair { "packageInstanceId", "package_instance_id" },
            std::pair { "packageDiscountShare", "package_discount_share" } }) {
        const OrderedJson value = storedOr(line, from, nullptr);
        if (!value.is_null())
            out[to] = value;
    }
    return out;
}

OrderedJson paymentOf(const OrderedJson &payment)
{
    OrderedJson out = OrderedJson::object();
    out["method"] = payment.is_object() ? storedOr(payment, "method", "cash") : OrderedJson("cash");
    out["amount"] = payment.is_object() ? storedOr(payment, "amount", 0) : OrderedJson(0);
    // Added after the two keys above, only where the sale stored them, so
    // the cloud can tell the money tendered from the amount settled.
    if (payment.is_object()) {
        for (const char *key : { "applied_amount", "change_amount" }) {
            const OrderedJson value = storedOr(payment, key, nullptr);
            if (value.is_number())
                out[key] = value;
        }
    }
    return out;
}

} // namespace

Result<OrderedJson> SaleUpload::of(const StoredSale &stored, bool bulk, const QString &deviceId)
{
    if (!stored.unreadable.isEmpty())
        return Result<OrderedJson>::failure(stored.unreadable);
    const Transaction &sale = stored.sale;
    const auto text = [](const std::optional<QString> &value) { return JsonUtil::textOrNull(value); };

    OrderedJson lines = OrderedJson::array();
    for (const OrderedJson &line : stored.lines)
        lines.push_back(lineOf(line));
    OrderedJson paid = OrderedJson::array();
    for (const OrderedJson &payment : stored.payments)
        paid.push_back(paymentOf(payment));

    OrderedJson o = OrderedJson::object();
    o["type"] = "transaction";
    o["sync_id"] = stored.syncId.toStdString();
    o["order_number"] = text(stored.orderNumber);
    o["order_type"] = stored.orderType ? stored.orderType->toStdString() : (bulk ? "takeaway" : "lainnya");
    o["table_name"] = text(sale.tableName);
    if (bulk) {
        o["customer_name"] = text(sale.customerName);
        o["customer_id"] = text(sale.customerId);
        o["cashier_name"] = text(stored.cashierName);
        o["device_id"] = deviceId.toStdString();
    } else {
        o["customer_id"] = text(sale.customerId);
        o["customer_name"] = text(sale.customerName);
        o["points_redeemed"] = sale.pointsRedeemed;
        o["point_discount_amount"] = sale.pointDiscountAmount;
        o["cashier_name"] = text(stored.cashierName);
        o["device_id"] = sale.deviceId.value_or(QString::fromLatin1(CloudUploadsApi::kClientName)).toStdString();
    }
    o["items"] = std::move(lines);
    o["payments"] = std::move(paid);
    o["subtotal"] = sale.subtotal;
    o["discount"] = sale.discount;
    o["tax"] = sale.tax;
    o["service_charge"] = sale.serviceCharge;
    o["grand_total"] = sale.grandTotal;
    o["mdr_amount"] = sale.mdrAmount;
    o["mdr_fee_amount"] = sale.mdrFeeAmount;
    o["rounding_amount"] = sale.roundingAmount;
    o["payment_method_type"] = text(sale.paymentMethodType);
    if (bulk) {
        o["points_redeemed"] = sale.pointsRedeemed;
        o["point_discount_amount"] = sale.pointDiscountAmount;
        o["promo_id"] = text(sale.promoId);
        o["promo_name"] = text(sale.promoName);
        o["promo_type"] = text(sale.promoType);
    }
    o["status"] = sale.status.toStdString();
    o["void_reason"] = text(sale.voidReason);
    o["void_approved_by"] = text(sale.voidApprovedBy);
    if (!bulk) {
        o["promo_code"] = text(sale.promoName);
        o["promo_type"] = text(sale.promoType);
    }
    o["created_at"] = stored.createdAt.toStdString();
    if (!bulk) {
        // The row keeps no time of its last change; its creation stands in.
        o["updated_at"] = stored.createdAt.toStdString();
        if (sale.parentOrderId)
            o["parent_order_id"] = sale.parentOrderId->toStdString();
        if (sale.isCollaborative)
            o["is_collaborative"] = true;
    }
    return o;
}
