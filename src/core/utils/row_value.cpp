/*
 * Both readers look a column up by key, where a missing one gives an invalid QVariant, and return
 * nothing for that or for NULL before they convert.
 */
#include "utils/row_value.h"

std::optional<double> RowValue::number(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QString> RowValue::text(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}
