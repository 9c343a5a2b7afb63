/*
 * Builds a promotion record from one row by column name. A missing name or description ends up as
 * empty text, while type, scope and dates can stay absent.
 */
#include "models/promo_record.h"

#include "utils/row_value.h"

PromoRecord PromoRecord::fromRow(const QVariantMap &row)
{
    PromoRecord promo;
    promo.id = RowValue::text(row, QStringLiteral("id")).value_or(QString());
    promo.name = RowValue::text(row, QStringLiteral("name")).value_or(QString());
    promo.description = RowValue::text(row, QStringLiteral("description")).value_or(QString());
    promo.type = RowValue::text(row, QStringLiteral("type"));
    promo.scope = RowValue::text(row, QStringLiteral("scope"));
    // Kept as raw text and not parsed here, so whoever uses it must handle both the list and
    // single-id forms.
    promo.productIds = RowValue::text(row, QStringLiteral("productId"));
    promo.value = StoredNumber::fromValue(row.value(QStringLiteral("value")));
    promo.minOrder = StoredNumber::fromValue(row.value(QStringLiteral("minOrder")));
    promo.isActive = RowValue::number(row, QStringLiteral("isActive")).value_or(1) == 1;
    promo.startDate = RowValue::text(row, QStringLiteral("startDate"));
    promo.endDate = RowValue::text(row, QStringLiteral("endDate"));
    return promo;
}
