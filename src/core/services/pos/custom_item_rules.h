#pragma once

#include "models/line_bounds.h"
#include "models/product.h"

#include <QString>
#include <QtGlobal>

// A line for something the catalogue does not hold (a service, a top-up):
// its price as typed and the product that stands for it in the order.
class CustomItemRules
{
public:
    static constexpr const char *kCategoryName = "Custom";
    // More digits than this cannot be a price in rupiah; such text reads as
    // no price.
    static constexpr int kMaxPriceDigits = LineBounds::kMaxPriceDigits;

    // Only the digits count, so "15.000" and "Rp 15,000" are both 15000 and
    // no decimals can be entered; no digits (or too many) read as 0.
    static qint64 unitPrice(const QString &text);
    static bool canAdd(const QString &name, qint64 unitPrice);
    // "custom-" and the epoch milliseconds: never a catalogue id.
    static Product product(const QString &name, qint64 unitPrice, qint64 nowMs);
};
