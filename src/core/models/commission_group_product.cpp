/*
 * Converts a covered product and its optional override to and from JSON. The override's type and
 * value are read separately, so a product may carry one without the other.
 */
#include "models/commission_group_product.h"

Result<CommissionGroupProduct> CommissionGroupProduct::fromJson(const OrderedJson &json)
{
    using R = Result<CommissionGroupProduct>;
    if (!json.is_object())
        return R::failure(QStringLiteral("commission product is not an object"));
    CommissionGroupProduct product;
    const auto id = json.find("id");
    if (id == json.end() || id->is_null())
        return R::failure(QStringLiteral("commission product without id"));
    // The id ends up as text whichever kind arrives: "42" and 42 both give "42". Other kinds keep
    // their JSON text, so 4.5 becomes "4.5".
    if (id->is_string())
        product.id = QString::fromStdString(id->get<std::string>());
    else if (id->is_number_integer())
        product.id = QString::number(id->get<qint64>());
    else
        product.id = QString::fromStdString(id->dump());

    if (const auto type = json.find("override_value_type"); type != json.end() && !type->is_null()) {
        if (!type->is_string())
            return R::failure(QStringLiteral("override_value_type is not a text"));
        product.overrideValueType = QString::fromStdString(type->get<std::string>());
    }
    // An override of 0 is kept as a real override; only a missing or null member means there is
    // none.
    if (const auto value = json.find("override_value"); value != json.end() && !value->is_null()) {
        if (!value->is_number())
            return R::failure(QStringLiteral("override_value is not a number"));
        product.overrideValue = value->get<double>();
    }
    return product;
}

OrderedJson CommissionGroupProduct::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["id"] = id.toStdString();
    // Both keys are written even without an override. The null stands for "none", which fromJson
    // reads back as an empty optional.
    json["override_value_type"] = overrideValueType ? OrderedJson(overrideValueType->toStdString()) : OrderedJson();
    json["override_value"] = overrideValue ? OrderedJson(*overrideValue) : OrderedJson();
    return json;
}
