/*
 * Reads and writes a commission group as JSON and computes the commission for a product. Parsing
 * is all or nothing: a required field of the wrong type, or one bad list entry, fails the whole
 * group. The calculation looks for the product in productIds and falls back to the group's own
 * value and type where no override is set.
 */
#include "models/commission_group.h"

namespace {

// Accepts true as well as the number 1 or 1.0. Anything else, such as a missing key, null or the
// text "1", is false, not an error.
bool flag(const OrderedJson &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    return it->is_number() && it->get<double>() == 1.0;
}

// Missing or null gives an empty list, while another non-array value fails. The first entry that
// T::fromJson rejects ends the reading with that entry's error.
template <typename T> Result<QList<T>> readList(const OrderedJson &json, const char *key)
{
    QList<T> list;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return list;
    if (!it->is_array())
        return Result<QList<T>>::failure(QStringLiteral("%1 is not a list").arg(QLatin1String(key)));
    for (const auto &entry : *it) {
        auto value = T::fromJson(entry);
        if (!value)
            return value.error();
        list.append(std::move(value).value());
    }
    return list;
}

} // namespace

Result<CommissionGroup> CommissionGroup::fromJson(const OrderedJson &json)
{
    using R = Result<CommissionGroup>;
    if (!json.is_object())
        return R::failure(QStringLiteral("commission group is not an object"));
    CommissionGroup group;
    const auto id = json.find("id");
    // No conversion is tried: 5 passes, 5.0 and "5" are refused.
    if (id == json.end() || !id->is_number_integer())
        return R::failure(QStringLiteral("commission group id is not an integer"));
    group.id = id->get<qint64>();

    // All three texts must be present, but their content is not checked, so an unknown type gets
    // through.
    for (auto [key, target] : { std::pair { "name", &group.name }, std::pair { "type", &group.type },
             std::pair { "commission_value_type", &group.commissionValueType } }) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string())
            return R::failure(QStringLiteral("commission group %1 is not a text").arg(QLatin1String(key)));
        *target = QString::fromStdString(it->get<std::string>());
    }
    const auto value = json.find("commission_value");
    if (value == json.end() || !value->is_number())
        return R::failure(QStringLiteral("commission_value is not a number"));
    group.commissionValue = value->get<double>();
    group.isActive = flag(json, "is_active");
    group.isMandatory = flag(json, "is_mandatory");

    auto products = readList<CommissionGroupProduct>(json, "product_ids");
    if (!products)
        return products.error();
    group.productIds = std::move(products).value();
    auto employees = readList<CommissionGroupEmployee>(json, "employees");
    if (!employees)
        return employees.error();
    group.employees = std::move(employees).value();
    return group;
}

// Flags go out as booleans even when they came in as 1 or 0.
OrderedJson CommissionGroup::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["type"] = type.toStdString();
    json["commission_value_type"] = commissionValueType.toStdString();
    json["commission_value"] = commissionValue;
    json["is_active"] = isActive;
    json["is_mandatory"] = isMandatory;
    // Started as an array so that a group without products writes [] and not null.
    OrderedJson products = OrderedJson::array();
    for (const CommissionGroupProduct &product : productIds)
        products.push_back(product.toJson());
    json["product_ids"] = std::move(products);
    OrderedJson people = OrderedJson::array();
    for (const CommissionGroupEmployee &employee : employees)
        people.push_back(employee.toJson());
    json["employees"] = std::move(people);
    return json;
}

// The first match wins. The pointer leads into productIds, so it must not be kept past a change to
// that list or the life of the group.
const CommissionGroupProduct *CommissionGroup::overrideFor(const QString &productId) const
{
    for (const CommissionGroupProduct &product : productIds) {
        if (product.id == productId)
            return &product;
    }
    return nullptr;
}

// Value and type fall back separately. In a group of 10 "percentage", a product that overrides
// only the value with 5 earns 5 percent.
double CommissionGroup::effectiveValue(const QString &productId) const
{
    const CommissionGroupProduct *product = overrideFor(productId);
    return product && product->overrideValue ? *product->overrideValue : commissionValue;
}

QString CommissionGroup::effectiveValueType(const QString &productId) const
{
    const CommissionGroupProduct *product = overrideFor(productId);
    return product && product->overrideValueType ? *product->overrideValueType : commissionValueType;
}

// With 5 "percentage" on 200000 the result is 200000 * 5 / 100 = 10000, unrounded. Any other type
// returns the value as a fixed amount and ignores baseAmount. Neither isActive nor the product's
// presence in productIds is checked, so the caller decides whether the group applies.
double CommissionGroup::calculateCommission(const QString &productId, double baseAmount) const
{
    const double value = effectiveValue(productId);
    if (effectiveValueType(productId) == QLatin1String("percentage"))
        return (baseAmount * value) / 100;
    return value;
}
