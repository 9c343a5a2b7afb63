#pragma once

#include "models/commission_group.h"
#include "models/order.h"

#include <QList>
#include <QString>

#include <optional>

// Who may earn the commission of a new order line, and which line a
// catalogue addition touched, so the selling screen's commission step only
// asks and stores.
class CommissionRules
{
public:
    // An employee on offer, bound to the group that pays them most.
    struct Offer
    {
        CommissionGroupEmployee employee;
        CommissionGroup group;
    };

    // The line an addition created or raised.
    struct Addition
    {
        QString lineId;
        // A new line; otherwise an existing line was raised by `added`.
        bool appended = true;
        double added = 1;
    };

    // How a refused mandatory pick takes an addition back: the line goes
    // when the addition appended it, otherwise it returns to `quantity`.
    struct RollBack
    {
        QString lineId;
        bool removeLine = false;
        double quantity = 0;
    };

    // A mandatory group insists on an employee only when it has some to offer.
    static bool isMandatory(const CommissionGroup &group);
    // Each employee once, in the order first met, with the group of the
    // highest commission value (the earlier group on equal values).
    static QList<Offer> offers(const QList<CommissionGroup> &groups);
    // Compares the order before and after an addition of `productId`. Without
    // `before` the addition appended the order's last line.
    static std::optional<Addition> additionOf(
        const std::optional<Order> &before, const std::optional<Order> &after, const QString &productId);
    // The roll-back of `addition` on the order as it is now; nothing when a
    // raised line is no longer there.
    static std::optional<RollBack> rollBackOf(const Addition &addition, const Order &current);
};
