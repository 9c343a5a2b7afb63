#include "services/customers/redeem_rule_reading.h"

#include "utils/currency_formatter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

QVariant ruleValue(const QVariantMap &rule, const char *key)
{
    return rule.value(QString::fromLatin1(key));
}

// The ids of a product_ids text; a list holding anything but texts counts
// as no list at all, so a rule never gives away a product by a stray number.
QStringList idsOfList(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList ids;
    for (const QJsonValue &entry : document.array()) {
        if (!entry.isString())
            return {};
        ids.append(entry.toString());
    }
    return ids;
}

} // namespace

QString RedeemRuleReading::type(const QVariantMap &rule)
{
    const QVariant value = ruleValue(rule, "redeem_type");
    return value.isNull() ? QString() : value.toString();
}

int RedeemRuleReading::pointsNeeded(const QVariantMap &rule)
{
    const QVariant value = ruleValue(rule, "points_required");
    if (value.isNull())
        return 0;
    return int(std::trunc(value.toDouble()));
}

int RedeemRuleReading::maxFreeQty(const QVariantMap &rule)
{
    const QVariant value = ruleValue(rule, "max_free_qty");
    return value.isNull() ? 1 : int(value.toDouble());
}

bool RedeemRuleReading::cashierChoice(const QVariantMap &rule)
{
    const QVariant value = ruleValue(rule, "cashier_choice");
    return !value.isNull() && value.toInt() == 1;
}

QStringList RedeemRuleReading::freeProductIds(const QVariantMap &rule)
{
    QStringList ids;
    const QVariant listed = ruleValue(rule, "product_ids");
    if (!listed.isNull() && !listed.toString().isEmpty())
        ids = idsOfList(listed.toString());
    if (ids.isEmpty()) {
        const QVariant single = ruleValue(rule, "product_id");
        if (!single.isNull())
            ids.append(single.toString());
    }
    return ids;
}

QString RedeemRuleReading::ruleText(const QVariantMap &rule)
{
    if (type(rule) == QLatin1String(kPaymentDiscount)) {
        const QVariant raw = ruleValue(rule, "discount_value");
        const qint64 value = raw.isNull() ? 0 : qint64(std::llround(raw.toDouble()));
        if (ruleValue(rule, "discount_type").toString() == QLatin1String("percent"))
            return QStringLiteral("Diskon %1%").arg(value);
        return QStringLiteral("Diskon Rp ") + CurrencyFormatter::formatNumber(value);
    }
    return QStringLiteral("Gratis maks %1 item").arg(maxFreeQty(rule));
}
