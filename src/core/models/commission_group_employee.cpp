/*
 * Converts a commission employee to and from JSON. Reading checks each member before taking it and
 * stops at the first bad one, so a caller gets either a complete employee or an error text.
 */
#include "models/commission_group_employee.h"

Result<CommissionGroupEmployee> CommissionGroupEmployee::fromJson(const OrderedJson &json)
{
    using R = Result<CommissionGroupEmployee>;
    if (!json.is_object())
        return R::failure(QStringLiteral("commission employee is not an object"));
    const auto id = json.find("id");
    // Only a JSON integer passes: 7 is taken, while 7.0 and "7" both fail.
    if (id == json.end() || !id->is_number_integer())
        return R::failure(QStringLiteral("commission employee id is not an integer"));
    const auto name = json.find("name");
    if (name == json.end() || !name->is_string())
        return R::failure(QStringLiteral("commission employee name is not a text"));
    CommissionGroupEmployee employee;
    employee.id = id->get<qint64>();
    employee.name = QString::fromStdString(name->get<std::string>());
    // A missing or null role keeps the default empty text. toJson writes that back as "", not
    // null.
    if (const auto role = json.find("role"); role != json.end() && !role->is_null()) {
        if (!role->is_string())
            return R::failure(QStringLiteral("commission employee role is not a text"));
        employee.role = QString::fromStdString(role->get<std::string>());
    }
    return employee;
}

OrderedJson CommissionGroupEmployee::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["role"] = role.toStdString();
    return json;
}
