#include "orders/promotion_evaluator.h"

#include "models/line_total.h"
#include "store/catalogue/promo_store.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The ids of a list in the form the cloud sends, `["p_1","p_2"]` with
// plain ASCII ids (no escapes, no control characters), read without building
// a JSON tree; nullopt for any other text, which the general reader then
// reads (and logs about) exactly as before.
std::optional<QStringList> plainProductIds(const QString &text)
{
    const QChar *c = text.constData();
    const qsizetype size = text.size();
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < size && (c[at] == u' ' || c[at] == u'\t' || c[at] == u'\n' || c[at] == u'\r'))
            ++at;
    };
    skipSpace();
    if (at == size || c[at] != u'[')
        return std::nullopt;
    ++at;
    QStringList ids;
    skipSpace();
    if (at < size && c[at] == u']') {
        ++at;
    } else {
        for (;;) {
            skipSpace();
            if (at == size || c[at] != u'"')
                return std::nullopt;
            const qsizetype start = ++at;
            while (at < size && c[at] != u'"') {
                const char16_t unit = c[at].unicode();
                if (unit < 0x20 || unit >= 0x7F || unit == u'\\')
                    return std::nullopt;
                ++at;
            }
            if (at == size)
                return std::nullopt;
            ids.append(text.mid(start, at - start));
            ++at;
            skipSpace();
            if (at < size && c[at] == u',') {
                ++at;
                continue;
            }
            if (at < size && c[at] == u']') {
                ++at;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace();
    if (at != size)
        return std::nullopt;
    return ids;
}

// The cart's lines by product, worked out once for all the rules of one
// choice: a rule then looks up its few ids instead of comparing each with
// every line.
class CartLines
{
public:
    explicit CartLines(const Order &order) : m_order(order), m_subtotal(order.subtotal())
    {
        m_productOfLine.reserve(order.items.size());
        for (const OrderItem &item : order.items) {
            const auto known = m_products.constFind(item.product.id);
            const int product = known != m_products.constEnd() ? *known : int(m_products.size());
            if (known == m_products.constEnd())
                m_products.insert(item.product.id, product);
            m_productOfLine.push_back(product);
        }
        m_matched.resize(m_products.size());
    }

    double subtotal() const { return m_subtotal; }

    // As matchOf, summed over the lines in the same order.
    Match matchOf(const PromoRule &rule)
    {
        Match match;
        std::fill(m_matched.begin(), m_matched.end(), false);
        bool anyProduct = false;
        for (const QString &id : rule.productIds) {
            const auto known = m_products.constFind(id);
            if (known != m_products.constEnd()) {
                m_matched[size_t(*known)] = true;
                anyProduct = true;
            }
        }
        if (!anyProduct)
            return match;
        for (qsizetype line = 0; line < m_order.items.size(); ++line) {
            if (!m_matched[size_t(m_productOfLine[size_t(line)])])
                continue;
            const OrderItem &item = m_order.items.at(line);
            match.any = true;
            match.quantity += item.quantity;
            match.amount += lineTotal(item);
        }
        return match;
    }

private:
    const Order &m_order;
    double m_subtotal;
    QHash<QString, int> m_products;
    std::vector<int> m_productOfLine;
    std::vector<bool> m_matched;
};

// What a rule takes off `base`, never more than `base` itself and never
// below 0: a percentage above 100 is capped like a nominal amount above the
// base, and a negative value would make the bill dearer.
double promoWorthOn(const PromoRule &rule, double base)
{
    const double cap = std::max(base, 0.0);
    return std::clamp(rule.isPercent() ? base * rule.value / 100 : rule.value, 0.0, cap);
}

// isEligible and worth of one rule together, with one match of its lines.
std::optional<double> eligibleWorth(const PromoRule &rule, CartLines &lines)
{
    if (rule.isPerProduct()) {
        const Match match = lines.matchOf(rule);
        if (!(match.any && match.quantity >= rule.minOrder))
            return std::nullopt;
        return promoWorthOn(rule, match.amount);
    }
    const double subtotal = lines.subtotal();
    if (!(subtotal >= rule.minOrder))
        return std::nullopt;
    return promoWorthOn(rule, subtotal);
}

} // namespace

Result<QList<PromoRule>> PromotionEvaluator::readActive(sql::Database &db)
{
    Result<QList<PromoStore::Row>> read = PromoStore::readActive(db);
    if (!read)
        return Error { read.errorMessage() };
    QList<PromoRule> rules;
    rules.reserve(read->size());
    QStringList worthless;
    for (PromoStore::Row &row : read.value()) {
        bool numeric = true;
        const double value = row.value.toDouble(&numeric);
        if (!numeric)
            return Error { QStringLiteral("promo %1: value is not a number").arg(row.id) };
        // A value of 0 or below (a slip in the back office) takes nothing
        // off, or adds to the bill: such a row is no promotion.
        if (!(value > 0) || !std::isfinite(value)) {
            worthless.append(row.id);
            continue;
        }
        PromoRule &rule = rules.emplaceBack();
        rule.id = std::move(row.id);
        rule.name = std::move(row.name);
        rule.type = std::move(row.type);
        rule.value = value;
        if (row.minOrder)
            rule.minOrder = *row.minOrder;
        if (row.scope)
            rule.scope = std::move(*row.scope);
        if (row.hasProductColumn)
            rule.productIds = parseProductIds(row.productIds);
        rule.isAutomatic = row.isAutomatic;
    }
    if (!worthless.isEmpty())
        QIV_WARN("OrderProvider") << "promotions skipped, value not above 0: " + worthless.join(QStringLiteral(", "));
    return rules;
}

QStringList PromotionEvaluator::parseProductIds(const std::optional<QString> &column)
{
    const QString text = column.value_or(QStringLiteral("[]"));
    if (std::optional<QStringList> plain = plainProductIds(text))
        return std::move(*plain);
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
        return promoWorthOn(rule, matchOf(rule, order).amount);
    }
    return promoWorthOn(rule, order.subtotal());
}

PromoApplication PromotionEvaluator::applicationOf(const PromoRule &rule, const Order &order)
{
    if (rule.isPerProduct())
        return { rule.id, QStringLiteral("(Prod) ") + rule.name, QStringLiteral("nominal"), worth(rule, order) };
    // The order takes a percentage as it is; above 100 it would discount
    // more than the order is worth.
    if (rule.isPercent())
        return { rule.id, rule.name, rule.type, std::clamp(rule.value, 0.0, 100.0) };
    return { rule.id, rule.name, rule.type, worth(rule, order) };
}

QList<double> PromotionEvaluator::lineShares(const PromoRule &rule, const Order &order, double amount)
{
    QList<double> shares(order.items.size(), 0.0);
    if (!rule.isPerProduct() || !(amount > 0))
        return shares;
    double matched = 0;
    for (const OrderItem &item : order.items) {
        if (rule.productIds.contains(item.product.id))
            matched += lineTotal(item);
    }
    if (!(matched > 0))
        return shares;
    for (qsizetype line = 0; line < order.items.size(); ++line) {
        const OrderItem &item = order.items.at(line);
        if (rule.productIds.contains(item.product.id))
            shares[line] = amount * lineTotal(item) / matched;
    }
    return shares;
}

std::optional<PromoApplication> PromotionEvaluator::chooseAutomatic(const QList<PromoRule> &rules, const Order &order)
{
    const PromoRule *choice = nullptr;
    double best = 0;
    CartLines lines(order);
    for (const PromoRule &rule : rules) {
        if (!rule.isAutomatic)
            continue;
        const std::optional<double> value = eligibleWorth(rule, lines);
        if (value && *value > best) {
            best = *value;
            choice = &rule;
        }
    }
    if (!choice)
        return std::nullopt;
    return applicationOf(*choice, order);
}
