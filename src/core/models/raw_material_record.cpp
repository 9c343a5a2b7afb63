/*
 * Builds a raw-material record from one row by column name, using the defaults the record declares
 * for missing values.
 */
#include "models/raw_material_record.h"

#include "utils/row_value.h"

RawMaterialRecord RawMaterialRecord::fromRow(const QVariantMap &row)
{
    RawMaterialRecord material;
    material.id = RowValue::text(row, QStringLiteral("id")).value_or(QString());
    material.name = RowValue::text(row, QStringLiteral("name"));
    material.sku = RowValue::text(row, QStringLiteral("sku"));
    material.unit = RowValue::text(row, QStringLiteral("unit"));
    material.stock = StoredNumber::fromValue(row.value(QStringLiteral("stock")));
    // Both cost columns are carried over separately; the precedence between them is not applied
    // here, so readers of the record must apply it.
    material.cost = StoredNumber::fromValue(row.value(QStringLiteral("cost")));
    material.costPrice = StoredNumber::fromValue(row.value(QStringLiteral("costPrice")));
    material.isTrackingActive = RowValue::number(row, QStringLiteral("isTrackingActive")).value_or(1) == 1;
    return material;
}
