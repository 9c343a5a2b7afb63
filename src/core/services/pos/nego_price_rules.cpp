#include "services/pos/nego_price_rules.h"

#include "utils/rupiah_input.h"

#include <algorithm>
#include <cmath>

double NegoPriceRules::roundRupiah(double amount)
{
    return std::round(amount);
}

double NegoPriceRules::discounted(double price, double percent)
{
    // (100 − p) / 100 rather than 1 − p / 100: for whole prices and
    // percentages the product is exact, so a half lands on its tie.
    return roundRupiah(price * (100.0 - percent) / 100.0);
}

double NegoPriceRules::minimumPrice(double price, std::optional<double> maxDiscountPct)
{
    if (!maxDiscountPct)
        return 0;
    return discounted(price, *maxDiscountPct);
}

int NegoPriceRules::maxDiscountShown(std::optional<double> maxDiscountPct)
{
    if (!maxDiscountPct || !std::isfinite(*maxDiscountPct))
        return 0;
    // A percentage beyond 100 would not fit an int for silly values; the
    // chips stop at five anyway.
    return static_cast<int>(std::trunc(std::clamp(*maxDiscountPct, -1000.0, 1000.0)));
}

QList<int> NegoPriceRules::quickDiscounts(int maxShown)
{
    QList<int> steps;
    if (maxShown <= 0)
        return steps;
    const int step = maxShown > 20 ? 10 : 5;
    for (int value = step; value <= maxShown && steps.size() < 5; value += step)
        steps.append(value);
    return steps;
}

std::optional<double> NegoPriceRules::parsedPrice(const QString &text, double normalPrice)
{
    if (text.trimmed().isEmpty())
        return normalPrice;
    return RupiahInput::parse(text);
}

NegoPriceRules::Check NegoPriceRules::check(std::optional<double> typed, double minimum, double normalPrice)
{
    if (!typed)
        return Check::Unreadable;
    const double price = *typed;
    if (price > normalPrice)
        return Check::AboveNormal;
    if (price < minimum)
        return Check::BelowMinimum;
    return Check::Valid;
}

QString NegoPriceRules::fieldText(double price)
{
    return QString::number(roundRupiah(price), 'f', 0);
}
