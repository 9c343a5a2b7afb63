#include "orders/promotion_evaluator.h"

#include "models/line_total.h"
#include "store/catalogue/promo_store.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <algorithm>

namespace {

struct Match
{
    bool any = false;
    double quantity = 0;
    double amount = 0;
};

Match matchOf(const PromoRule &rule, const Order &order)
{
    Match match;
    for (const OrderItem &item : order.items) {
        if (!rule.productIds.contains(item.product.id))
            continue;
        match.any = true;
        match.quantity += item.quantity;
        match.amount += lineTotal(item);
    }
    return match;
}

} // namespace

Result<QList<PromoRule>> PromotionEvaluator::readActive(sql::Database &db)
{
    const Result<QList<PromoStore::Row>> read = PromoStore::readActive(db);
    if (!read)
        return Error { read.errorMessage() };
    QList<PromoRule> rules;
    for (const PromoStore::Row &row : read.value()) {
        PromoRule rule;
        rule.id = row.id;
        rule.name = row.name;
        rule.type = row.type;
        bool numeric = true;
        rule.value = row.value.toDouble(&numeric);
        if (!numeric)
            return Error { QStringLiteral("promo %1: value is not a number").arg(rule.id) };
        if (row.minOrder)
            rule.minOrder = *row.minOrder;
        if (row.scope)
            rule.scope = *row.scope;
        if (row.hasProductColumn)
            rule.productIds = parseProductIds(row.productIds);
        rule.isAutomatic = row.isAutomatic;
        rules.append(rule);
    }
    return rules;
}

QStringList PromotionEvaluator::parseProductIds(const std::optional<QString> &column)
{
    const QString text = column.value_or(QStringLiteral("[]"));
    const QByteArray bytes = text.toUtf8();
    if (JsonUtil::nestsTooDeep(bytes)) {
        QIV_WARN("OrderProvider") << "promo product id list nests too deeply, promo applies to no product: "
                + JsonUtil::textForLog(text);
        return {};
    }
    const Result<OrderedJson> read = JsonUtil::parse(bytes);
    if (!read)
        return { text }; // older rows hold one bare product id
    const OrderedJson &parsed = read.value();
    QStringList ids;
    if (!parsed.is_array())
        return ids;
    for (const OrderedJson &element : parsed)
        ids.append(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                       : QString::fromStdString(element.dump()));
    return ids;
}

bool PromotionEvaluator::isEligible(const PromoRule &rule, const Order &order)
{
    if (rule.isPerProduct()) {
        const Match match = matchOf(rule, order);
        return match.any && match.quantity >= rule.minOrder;
    }
    return order.subtotal() >= rule.minOrder;
}

double PromotionEvaluator::worth(const PromoRule &rule, const Order &order)
{
    if (rule.isPerProduct()) {
        const double matched = matchOf(rule, order).amount;
        return rule.isPercent() ? matched * rule.value / 100 : std::min(rule.value, matched);
    }
    const double subtotal = order.subtotal();
    return rule.isPercent() ? subtotal * rule.value / 100 : std::min(rule.value, std::max(subtotal, 0.0));
}

PromoApplication PromotionEvaluator::applicationOf(const PromoRule &rule, const Order &order)
{
    if (rule.isPerProduct())
        return { rule.id, QStringLiteral("(Prod) ") + rule.name, QStringLiteral("nominal"), worth(rule, order) };
    if (rule.isPercent())
        return { rule.id, rule.name, rule.type, rule.value };
    return { rule.id, rule.name, rule.type, worth(rule, order) };
}

std::optional<PromoApplication> PromotionEvaluator::chooseAutomatic(const QList<PromoRule> &rules, const Order &order)
{
    const PromoRule *choice = nullptr;
    double best = 0;
    for (const PromoRule &rule : rules) {
        if (!rule.isAutomatic || !isEligible(rule, order))
            continue;
        const double value = worth(rule, order);
        if (value > best) {
            best = value;
            choice = &rule;
        }
    }
    if (!choice)
        return std::nullopt;
    return applicationOf(*choice, order);
}
