#pragma once

// The largest line the till takes, typed at the cart or sent by a peer: a
// price of at most 15 digits of rupiah (more would no longer be exact in the
// order's arithmetic) and at most 999 of one line.
struct LineBounds
{
    static constexpr int kMaxPriceDigits = 15;
    static constexpr double kMaxPrice = 1e15;
    static constexpr double kMaxQuantity = 999;
};
