/*
 * Maps a database row to an option; name and price fall back to empty and 0, while a missing id
 * stays unset.
 */
#include "models/extra_option_record.h"

#include "utils/row_value.h"

ExtraOptionRecord ExtraOptionRecord::fromRow(const QVariantMap &row)
{
    ExtraOptionRecord option;
    option.id = RowValue::text(row, QStringLiteral("id"));
    option.name = RowValue::text(row, QStringLiteral("name")).value_or(QString());
    option.price = RowValue::number(row, QStringLiteral("price")).value_or(0);
    return option;
}
