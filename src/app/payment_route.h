#pragma once

#include "models/order.h"

class PaymentScreen;
class QivApp;

// Builds the payment page for one order with the services of the app root.
// The selling screen and the held-orders list push what it answers.
class PaymentRoute
{
public:
    PaymentRoute() = delete;

    static PaymentScreen *build(QivApp &app, Order order);
};
