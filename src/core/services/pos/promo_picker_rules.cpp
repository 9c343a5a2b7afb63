/*
 * Works out what a promotion is worth on the open order and what choosing it hands over. offered()
 * first drops promotions without a usable value; evaluate() then judges time, scope and minimum
 * for display, and application() builds the discount itself. Both take a product promotion's
 * eligible amount from productList() and promoEligible(), so the saving shown and the amount
 * applied must keep the same formula.
 */
#include "services/pos/promo_picker_rules.h"

#include "utils/currency_formatter.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <algorithm>
#include <cmath>

namespace {

// Any other scope, an empty one included, is treated as a whole-order promotion.
bool promoIsPerProduct(const PromoPickerStore::Promo &promo)
{
    return promo.scope == QLatin1String("per_produk");
}

// Tries the finest form first and ends with a bare date, which becomes the first moment of that
// day. Missing or unreadable text gives no date, and evaluate() then leaves that side of the
// period open.
std::optional<QDateTime> promoDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(*text, Qt::ISODate);
        if (date.isValid())
            parsed = date.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Eligible lines of a product promotion: their amount with options, and
// their quantity.
std::pair<double, double> promoEligible(const QStringList &products, const Order &order, bool *any)
{
    double base = 0;
    double quantity = 0;
    *any = false;
    for (const OrderItem &item : order.items) {
        if (!products.contains(item.product.id))
            continue;
        *any = true;
        // The modifier total is added once per line as it stands; only the product price is
        // multiplied by the quantity here.
        base += item.product.price * item.quantity + item.modifierTotal();
        quantity += item.quantity;
    }
    return { base, quantity };
}

} // namespace

QList<PromoPickerStore::Promo> PromoPickerRules::offered(QList<PromoPickerStore::Promo> promos)
{
    QStringList worthless;
    promos.removeIf([&worthless](const PromoPickerStore::Promo &promo) {
        // The first test also fails for NaN, and the second catches infinity, so neither reaches
        // the discount sums.
        if (promo.value > 0 && std::isfinite(promo.value))
            return false;
        worthless.append(promo.id);
        return true;
    });
    if (!worthless.isEmpty())
        QIV_WARN("OrderProvider") << "promotions skipped, value not above 0: " + worthless.join(QStringLiteral(", "));
    return promos;
}

QStringList PromoPickerRules::productList(const std::optional<QString> &productIds)
{
    if (!productIds)
        return {};
    const Result<OrderedJson> parsed = JsonUtil::parse(*productIds);
    if (!parsed)
        return { *productIds };
    // Valid JSON that is not a list, such as an object, names no products, so the promotion finds
    // no eligible lines.
    if (!parsed->is_array())
        return {};
    QStringList ids;
    for (const OrderedJson &entry : parsed.value()) {
        if (entry.is_string())
            ids.append(QString::fromStdString(entry.get<std::string>()));
        else
            ids.append(QString::fromStdString(entry.dump()));
    }
    return ids;
}

PromoPickerRules::Evaluation PromoPickerRules::evaluate(const PromoPickerStore::Promo &promo, const Order &order,
    const QDateTime &now, const QHash<QString, QString> &productNames)
{
    Evaluation result;
    const std::optional<QDateTime> start = promoDate(promo.startDate);
    const std::optional<QDateTime> end = promoDate(promo.endDate);
    // Both ends are inclusive: a promotion is still in time at exactly its start or end moment.
    result.outOfTime = (start && *start > now) || (end && *end < now);
    result.perProduct = promoIsPerProduct(promo);
    const bool percent = promo.type == QLatin1String("percent");
    if (!result.perProduct) {
        const double subtotal = order.subtotal();
        result.applicable = !result.outOfTime && promo.minOrder <= subtotal;
        // Filled in even when the promotion is not applicable, unlike the product branch below, so
        // read it together with applicable. For example, 10 percent on a subtotal of 50000 gives
        // 5000.
        result.saving = std::max(percent ? subtotal * promo.value / 100 : promo.value, 0.0);
        return result;
    }
    result.productIds = productList(promo.productIds);
    const auto [base, quantity] = promoEligible(result.productIds, order, &result.hasEligibleLines);
    result.eligibleBase = base;
    result.eligibleQuantity = quantity;
    // For a product promotion minOrder is a quantity, not money: a minimum of 3 is met by two
    // eligible lines of 1 and 2 pieces.
    result.applicable = !result.outOfTime && result.hasEligibleLines && promo.minOrder <= quantity;
    // A fixed amount cannot exceed what the eligible lines cost: 5000 off lines worth 3000 saves
    // 3000. A percentage is taken from those lines alone, not from the whole order.
    if (result.applicable)
        result.saving = std::max(percent ? base * promo.value / 100 : std::min(promo.value, base), 0.0);
    // A single product is named only when its id is in productNames; an unknown id, or no id at
    // all, falls to the general wording.
    if (result.productIds.size() >= 2) {
        result.scopeText = QStringLiteral("Berlaku untuk %1 produk").arg(result.productIds.size());
    } else if (result.productIds.size() == 1 && productNames.contains(result.productIds.constFirst())) {
        result.scopeText = QStringLiteral("Berlaku untuk: ") + productNames.value(result.productIds.constFirst());
    } else {
        result.scopeText = QStringLiteral("Berlaku untuk produk tertentu");
    }
    return result;
}

QString PromoPickerRules::discountText(const PromoPickerStore::Promo &promo)
{
    if (promo.type == QLatin1String("percent"))
        return QString::number(qint64(std::round(promo.value))) + QStringLiteral("% OFF");
    return QStringLiteral("-") + CurrencyFormatter::format(promo.value);
}

// Checks neither the period nor the minimum; evaluate() answers those through applicable.
PromoPickerRules::Application PromoPickerRules::application(const PromoPickerStore::Promo &promo, const Order &order)
{
    if (!promoIsPerProduct(promo))
        return Application { promo.id, promo.name, promo.type, std::max(promo.value, 0.0) };
    bool any = false;
    const double base = promoEligible(productList(promo.productIds), order, &any).first;
    const double discount = std::max(
        promo.type == QLatin1String("percent") ? base * promo.value / 100 : std::min(promo.value, base), 0.0);
    // The type is always "nominal", because a percentage would no longer be tied to the eligible
    // lines: 10 percent of lines worth 40000 is handed over as 4000.
    return Application { promo.id, QStringLiteral("(Prod) ") + promo.name, QStringLiteral("nominal"), discount };
}
