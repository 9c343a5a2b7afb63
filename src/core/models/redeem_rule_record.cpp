/*
 * Builds a redeem rule from one row, replacing missing columns with defaults. The free products
 * come from the JSON list when it yields ids, and otherwise from the single-product column.
 */
#include "models/redeem_rule_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The ids of a product_ids text; a list holding anything but texts counts
// as no list at all, so a rule never gives away a product by a stray number.
QStringList redeemIdsOfList(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList ids;
    for (const QJsonValue &entry : document.array()) {
        // One bad entry discards the ids already gathered: ["a", 5] gives an empty list, not "a",
        // and fromRow then turns to product_id.
        if (!entry.isString())
            return {};
        ids.append(entry.toString());
    }
    return ids;
}

} // namespace

RedeemRuleRecord RedeemRuleRecord::fromRow(const QVariantMap &row)
{
    // A column missing from the row gives an invalid QVariant, whose isNull() is true, so absent
    // and NULL take the same default below.
    const auto value = [&row](const char *key) { return row.value(QString::fromLatin1(key)); };
    RedeemRuleRecord rule;
    rule.id = value("id").toString();
    if (const QVariant name = value("name"); !name.isNull())
        rule.name = name.toString();
    rule.redeemType = value("redeem_type").isNull() ? QString() : value("redeem_type").toString();
    rule.pointsRequired = value("points_required").isNull() ? 0 : value("points_required").toDouble();
    rule.discountType = value("discount_type").toString();
    rule.discountValue = value("discount_value").isNull() ? 0 : value("discount_value").toDouble();
    // The cast truncates, so 2.9 becomes 2. The default of 1 is for NULL only: text that is not a
    // number converts to 0.
    rule.maxFreeQty = value("max_free_qty").isNull() ? 1 : int(value("max_free_qty").toDouble());
    rule.cashierChoice = !value("cashier_choice").isNull() && value("cashier_choice").toInt() == 1;

    const QVariant listed = value("product_ids");
    if (!listed.isNull() && !listed.toString().isEmpty())
        rule.freeProductIds = redeemIdsOfList(listed.toString());
    if (rule.freeProductIds.isEmpty()) {
        const QVariant single = value("product_id");
        if (!single.isNull())
            rule.freeProductIds.append(single.toString());
    }
    return rule;
}
