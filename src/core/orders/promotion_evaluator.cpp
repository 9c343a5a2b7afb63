#include "orders/promotion_evaluator.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

#include <algorithm>

namespace {

double lineAmount(const OrderItem &item)
{
    return item.product.price * item.quantity + item.modifierTotal();
}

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
        match.amount += lineAmount(item);
    }
    return match;
}

} // namespace

Result<QList<PromoRule>> PromotionEvaluator::readActive(sql::Database &db)
{
    sql::Statement statement = db.prepare("SELECT * FROM promos WHERE isActive = 1 ORDER BY value DESC");
    if (!statement.isValid())
        return Error { statement.errorText() };
    const int idColumn = statement.columnIndex(u"id");
    const int nameColumn = statement.columnIndex(u"name");
    const int typeColumn = statement.columnIndex(u"type");
    const int valueColumn = statement.columnIndex(u"value");
    const int minOrderColumn = statement.columnIndex(u"minOrder");
    const int scopeColumn = statement.columnIndex(u"scope");
    const int productColumn = statement.columnIndex(u"productId");
    const int automaticColumn = statement.columnIndex(u"isAutomatic");

    QList<PromoRule> rules;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Error { statement.errorText() };
        PromoRule rule;
        rule.id = statement.text(idColumn);
        rule.name = statement.text(nameColumn);
        rule.type = statement.text(typeColumn);
        bool numeric = true;
        rule.value = statement.value(valueColumn).toDouble(&numeric);
        if (!numeric)
            return Error { QStringLiteral("promo %1: value is not a number").arg(rule.id) };
        if (minOrderColumn >= 0 && !statement.isNull(minOrderColumn))
            rule.minOrder = statement.real(minOrderColumn);
        if (scopeColumn >= 0 && !statement.isNull(scopeColumn))
            rule.scope = statement.text(scopeColumn);
        if (productColumn >= 0)
            rule.productIds = parseProductIds(statement.optText(productColumn));
        rule.isAutomatic = automaticColumn >= 0 && statement.integer(automaticColumn) == 1;
        rules.append(rule);
    }
    return rules;
}

QStringList PromotionEvaluator::parseProductIds(const std::optional<QString> &column)
{
    const QString text = column.value_or(QStringLiteral("[]"));
    const OrderedJson parsed = OrderedJson::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded())
        return { text }; // older rows hold one bare product id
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
