#pragma once

#include "models/order.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sql {
class Database;
}

// One active row of `promos` as the cart reads it.
struct PromoRule
{
    QString id;
    QString name;
    QString type; // "percent"; anything else is a fixed amount
    double value = 0;
    double minOrder = 0; // an amount per transaction, a quantity per product
    QString scope = QStringLiteral("per_transaksi"); // or "per_produk"
    QStringList productIds;
    bool isAutomatic = false;

    bool isPerProduct() const { return scope == QLatin1String("per_produk"); }
    bool isPercent() const { return type == QLatin1String("percent"); }
};

// How a promotion sits on the order.
struct PromoApplication
{
    QString id;
    QString name;
    QString type;
    double value = 0;
};

// The eligibility and money value of promotions on an order. Pure functions,
// so the rules are tested without a database and the cart only decides when
// to apply them.
class PromotionEvaluator
{
public:
    PromotionEvaluator() = delete;

    // Active rows, highest value first.
    static Result<QList<PromoRule>> readActive(sql::Database &db);
    // The product list of a "per_produk" promotion from its stored column.
    static QStringList parseProductIds(const std::optional<QString> &column);

    static bool isEligible(const PromoRule &rule, const Order &order);
    // Never above what it discounts: the matched lines for a product
    // promotion, the subtotal for a fixed amount off the whole order.
    static double worth(const PromoRule &rule, const Order &order);
    // What the rule looks like once applied to the order.
    static PromoApplication applicationOf(const PromoRule &rule, const Order &order);
    // How a product promotion's `amount` sits on the order's lines: the
    // lines of its products share it by their totals, every other line gets
    // 0 (one value per line, in order). A promotion on the whole order binds
    // nothing to a line: all 0.
    static QList<double> lineShares(const PromoRule &rule, const Order &order, double amount);
    // The automatic rule worth most; ties go to the one read first.
    static std::optional<PromoApplication> chooseAutomatic(const QList<PromoRule> &rules, const Order &order);
};
