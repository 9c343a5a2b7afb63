/*
 * Reads the order number answer from JSON into a TransactionSequence and writes one back under the
 * same eight keys. fromJson takes text leniently through textField and numbers strictly through
 * integerField, so odd text is kept in some form while one unreadable integer fails the whole
 * parse. A caller gets either a complete value or a failure, never a half-filled one.
 */
#include "models/transaction_sequence.h"

#include <cmath>

namespace {

QString textField(const OrderedJson &json, const char *key)
{
    const auto it = json.find(key);
    // A missing key and an explicit null both read as empty text.
    if (it == json.end() || it->is_null())
        return {};
    if (it->is_string())
        return JsonUtil::fromStd(it->get<std::string>());
    if (it->is_number_integer() || it->is_number_float() || it->is_boolean())
        return JsonUtil::string(json, key).value_or(QString());
    // Arrays and objects are kept as their JSON text instead of being refused.
    return JsonUtil::dumpString(*it);
}

std::optional<qint64> integerField(const OrderedJson &json, const char *key)
{
    const auto it = json.find(key);
    // Absence is no failure: the number is then 0, the field's own default.
    if (it == json.end() || it->is_null())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double number = it->get<double>();
        // Casting a double outside the qint64 range is undefined, so the bound sits just below
        // 2^63, about 9.22e18. Inside it, 12.9 becomes 12 and -12.9 becomes -12.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    return std::nullopt;
}

} // namespace

Result<TransactionSequence> TransactionSequence::fromJson(const OrderedJson &json)
{
    if (!json.is_object())
        return Result<TransactionSequence>::failure(QStringLiteral("answer is not a JSON object"));
    TransactionSequence result;
    result.orderNumber = textField(json, "order_number");
    result.date = textField(json, "date");
    result.outletId = textField(json, "outlet_id");
    result.deviceId = textField(json, "device_id");
    result.cashierId = textField(json, "cashier_id");
    const struct
    {
        const char *key;
        qint64 *target;
    } integers[] = { { "sequence", &result.sequence }, { "device_number", &result.deviceNumber },
        { "cashier_number", &result.cashierNumber } };
    for (const auto &field : integers) {
        const std::optional<qint64> value = integerField(json, field.key);
        if (!value)
            return Result<TransactionSequence>::failure(QStringLiteral("\"%1\" is not a number").arg(field.key));
        *field.target = *value;
    }
    return result;
}

OrderedJson TransactionSequence::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["order_number"] = JsonUtil::toStd(orderNumber);
    json["sequence"] = sequence;
    json["date"] = JsonUtil::toStd(date);
    json["outlet_id"] = JsonUtil::toStd(outletId);
    json["device_id"] = JsonUtil::toStd(deviceId);
    json["device_number"] = deviceNumber;
    json["cashier_id"] = JsonUtil::toStd(cashierId);
    json["cashier_number"] = cashierNumber;
    return json;
}
