#pragma once

#include "models/order.h"
#include "orders/split_product_choice.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class LocalDatabase;
class OrderProvider;
class StockHelper;

// Moves the chosen lines of an order being paid to a new held bill, under the
// split lock, and holds the reduced order again. The till's context builds
// one over services that live as long as the application, so a payment page
// closed meanwhile cannot leave the lock set or the engine half-way.
class SplitProductFlow
{
public:
    struct Collaborators
    {
        OrderProvider *orders = nullptr;
        StockHelper *stock = nullptr;
        LocalDatabase *database = nullptr;
    };

    explicit SplitProductFlow(Collaborators with);

    struct Outcome
    {
        // The new bill; none when nothing was split.
        std::optional<Order> newBill;
        // The reduced order as held again; none when it has no lines left.
        std::optional<Order> reduced;
        // The new bill could not be made; the order is as it was.
        bool failed = false;
    };

    QCoro::Task<Outcome> run(Order order, SplitProductChoice choice, QString cashierName);

private:
    Collaborators m_with;
};
