/*
 * Multiplies price by quantity, then adds modifierTotal() without multiplying it again.
 */
#include "models/line_total.h"

#include "models/order_item.h"

double lineTotal(const OrderItem &item)
{
    return item.product.price * item.quantity + item.modifierTotal();
}
