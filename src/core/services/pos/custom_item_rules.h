#pragma once

#include "models/product.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// A line for something the catalogue does not hold (a service, a top-up):
// its price as typed and the product that stands for it in the order.
class CustomItemRules
{
public:
    static constexpr const char *kCategoryName = "Custom";

    // The unit price as typed, read as every rupiah field reads it
    // (RupiahInput: "15.000" is fifteen thousand, "Rp 25.000" twenty-five
    // thousand). Nothing when the field is blank or priceRefusal() refuses
    // it, so that "2O.000" is never sold as two thousand.
    static std::optional<double> unitPrice(const QString &text);
    // Why the typed price cannot be sold, in the product form's words: no
    // amount, below 0, or above RupiahInput::kCeiling. Nothing for a blank
    // field (the dialog simply waits for a price).
    static std::optional<QString> priceRefusal(const QString &text);
    // A name and a unit price above 0.
    static bool canAdd(const QString &name, std::optional<double> unitPrice);
    // "custom-" and the epoch milliseconds: never a catalogue id.
    static Product product(const QString &name, double unitPrice, qint64 nowMs);
};
