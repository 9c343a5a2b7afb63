#pragma once

#include <QString>

#include <optional>

// The customer's name as a person reads it on the success view and the
// receipt. Moving, merging and splitting tables write their bookkeeping notes
// ("[Pisah dari A5]", "Dipindah dari meja [Teras]") into the order's name so
// the floor and the held list show where an order came from; a guest handed
// the receipt should see only their own name.
class CustomerNameRules
{
public:
    // The name without those notes, blanks tidied; none when nothing else is left.
    static std::optional<QString> shownName(const std::optional<QString> &customerName);
};
