#pragma once

#include <QList>
#include <QString>

#include <optional>

// The bounds and quick choices of a negotiated price: a product may be sold
// down to its normal price less its largest allowed discount. Kept apart
// from the dialog so the bounds are the same wherever a price is checked.
class NegoPriceRules
{
public:
    enum class Check { Valid, AboveNormal, BelowMinimum };

    // Whole rupiah, halves away from zero.
    static double roundRupiah(double amount);
    // price less `percent` %, rounded.
    static double discounted(double price, double percent);
    // 0 without a maximum discount.
    static double minimumPrice(double price, std::optional<double> maxDiscountPct);
    // The maximum discount as shown, its fraction cut off; 0 without one.
    static int maxDiscountShown(std::optional<double> maxDiscountPct);
    // Steps of 5 up to a maximum of 20 %, else of 10, at most five of them.
    static QList<int> quickDiscounts(int maxShown);
    // The field's text as a price; text that is not a number means the normal price.
    static double parsedPrice(const QString &text, double normalPrice);
    static Check check(double price, double minimum, double normalPrice);
    // A price as the field holds it: no decimals.
    static QString fieldText(double price);
};
