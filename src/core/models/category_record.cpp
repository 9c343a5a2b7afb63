/*
 * Copies a category row into a record; only a missing id becomes empty text, name and icon stay
 * unset.
 */
#include "models/category_record.h"

#include "utils/row_value.h"

CategoryRecord CategoryRecord::fromRow(const QVariantMap &row)
{
    CategoryRecord category;
    category.id = RowValue::text(row, QStringLiteral("id")).value_or(QString());
    category.name = RowValue::text(row, QStringLiteral("name"));
    category.icon = RowValue::text(row, QStringLiteral("icon"));
    return category;
}
