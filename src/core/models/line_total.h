#pragma once

class OrderItem;

// The unit price times the quantity plus the options, each option priced
// per unit: what a line adds to its order's subtotal, what the cart shows
// for it and the total a paid line is stored with.
double lineTotal(const OrderItem &item);
