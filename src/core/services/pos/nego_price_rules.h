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
    enum class Check { Valid, AboveNormal, BelowMinimum, Unreadable };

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
    // The field's text as a price, read as every rupiah field reads
    // (RupiahInput: "85.000" is eighty-five thousand). An empty field means
    // the normal price; text that is no amount ("85,000", "abc") is nothing,
    // so the dialog refuses it rather than sell at a price nobody typed.
    static std::optional<double> parsedPrice(const QString &text, double normalPrice);
    // Unreadable for nothing.
    static Check check(std::optional<double> price, double minimum, double normalPrice);
    // A price as the field holds it: no decimals.
    static QString fieldText(double price);
};
