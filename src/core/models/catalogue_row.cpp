/*
 * Turns a loosely typed catalogue row into a CatalogueRow, settling once what absent, NULL and
 * unreadable columns mean. The row itself is kept in source, so a change to a typed field that the
 * product form also shows has to reach both, as setAvailable does.
 */
#include "models/catalogue_row.h"

#include "utils/row_value.h"

namespace {

// 1 is true; absent or NULL takes the column's default.
bool catalogueRowFlag(const QVariantMap &row, const QString &key, bool absent)
{
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull())
        return absent;
    // Only 1 counts: a stored 2, or text that is no number, reads as false whatever the default.
    return value.toInt() == 1;
}

} // namespace

CatalogueRow CatalogueRow::fromRow(const QVariantMap &row)
{
    CatalogueRow typed;
    typed.id = RowValue::text(row, QStringLiteral("id")).value_or(QString());
    typed.name = RowValue::text(row, QStringLiteral("name"));
    typed.categoryId = RowValue::text(row, QStringLiteral("categoryId")).value_or(QString());
    typed.categoryName = RowValue::text(row, QStringLiteral("categoryName"));
    typed.sku = RowValue::text(row, QStringLiteral("sku"));
    typed.price = RowValue::number(row, QStringLiteral("price"));
    const QVariant price = row.value(QStringLiteral("price"));
    // Tells "no price" from "bad price": both leave price unset, but only a value that is present
    // and fails to convert raises the flag.
    typed.priceUnreadable = price.isValid() && !price.isNull() && !typed.price;
    typed.image = RowValue::text(row, QStringLiteral("image"));
    typed.photoPath = RowValue::text(row, QStringLiteral("photoPath"));
    typed.photos = row.value(QStringLiteral("photosParsed")).toStringList();
    typed.isAvailable = catalogueRowFlag(row, QStringLiteral("isAvailable"), true);
    typed.isPriceNegotiable = catalogueRowFlag(row, QStringLiteral("isPriceNegotiable"), false);
    typed.maxDiscountPct = RowValue::number(row, QStringLiteral("maxDiscountPct"));
    typed.trackingMode = RowValue::text(row, QStringLiteral("trackingMode")).value_or(QString());
    typed.stock = RowValue::number(row, QStringLiteral("stock"));
    // 0 is kept as a real count; -1 leaves maxServings unset.
    const QVariant servings = row.value(QStringLiteral("maxServings"));
    if (servings.isValid() && !servings.isNull() && servings.toInt() != -1)
        typed.maxServings = servings.toInt();
    typed.isPackage = row.value(QStringLiteral("isPackage")).toInt() == 1;
    typed.discountAsPromoCost = row.value(QStringLiteral("discountAsPromoCost")).toInt() == 1;
    typed.source = row;
    return typed;
}

void CatalogueRow::setAvailable(bool available)
{
    isAvailable = available;
    // Stored as 1 or 0, the form catalogueRowFlag reads. The map detaches on insert, so the
    // caller's row is untouched.
    source.insert(QStringLiteral("isAvailable"), available ? 1 : 0);
}
