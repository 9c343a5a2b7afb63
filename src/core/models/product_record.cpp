/*
 * Builds a product record from one row, finding each column by name, so column order does not
 * matter. A name missing from the row yields an empty QVariant, not an error.
 */
#include "models/product_record.h"

#include "utils/row_value.h"

ProductRecord ProductRecord::fromRow(const QVariantMap &row)
{
    ProductRecord product;
    product.id = RowValue::text(row, QStringLiteral("id")).value_or(QString());
    product.name = RowValue::text(row, QStringLiteral("name"));
    product.sku = RowValue::text(row, QStringLiteral("sku"));
    product.categoryId = RowValue::text(row, QStringLiteral("categoryId"));
    product.trackingMode = RowValue::text(row, QStringLiteral("trackingMode"));
    product.photoPath = RowValue::text(row, QStringLiteral("photoPath"));
    product.price = StoredNumber::fromValue(row.value(QStringLiteral("price")));
    product.costPrice = StoredNumber::fromValue(row.value(QStringLiteral("costPrice")));
    product.stock = StoredNumber::fromValue(row.value(QStringLiteral("stock")));
    // A missing value becomes 1 and so true; a stored 0 or 2 gives false.
    product.isAvailable = RowValue::number(row, QStringLiteral("isAvailable")).value_or(1) == 1;
    return product;
}
