/*
 * Maps a database row to an option group, leaving options and links empty.
 */
#include "models/extra_group_record.h"

#include "utils/row_value.h"

ExtraGroupRecord ExtraGroupRecord::fromRow(const QVariantMap &row)
{
    ExtraGroupRecord group;
    group.id = RowValue::text(row, QStringLiteral("id")).value_or(QString());
    group.name = RowValue::text(row, QStringLiteral("name")).value_or(QString());
    group.selectionMode = RowValue::text(row, QStringLiteral("selectionMode"));
    // Only exactly 1 means required; NULL, 0 and 2 all read as false.
    group.isRequired = RowValue::number(row, QStringLiteral("isRequired")).value_or(0) == 1;
    return group;
}
