/*
 * Reduces commission groups to one offer per employee and works out which order line an addition
 * touched. The result of additionOf() is what rollBackOf() later needs to undo that addition on
 * the current order.
 */
#include "services/pos/commission_rules.h"

#include <QHash>

bool CommissionRules::isMandatory(const CommissionGroup &group)
{
    return group.isMandatory && !group.employees.isEmpty();
}

QList<CommissionRules::Offer> CommissionRules::offers(const QList<CommissionGroup> &groups)
{
    QList<Offer> offered;
    // Holds each employee's position in `offered`, so a better-paying group can replace the
    // earlier one without moving the offer.
    QHash<qint64, qsizetype> byEmployee;
    for (const CommissionGroup &group : groups) {
        for (const CommissionGroupEmployee &employee : group.employees) {
            const auto bound = byEmployee.constFind(employee.id);
            if (bound == byEmployee.cend()) {
                byEmployee.insert(employee.id, offered.size());
                offered.append(Offer { employee, group });
            } else if (group.commissionValue > offered.at(*bound).group.commissionValue) {
                offered[*bound].group = group;
            }
        }
    }
    return offered;
}

std::optional<CommissionRules::Addition> CommissionRules::additionOf(
    const std::optional<Order> &before, const std::optional<Order> &after, const QString &productId)
{
    if (!after || after->items.isEmpty())
        return std::nullopt;
    if (!before)
        return Addition { after->items.constLast().id, true, 1 };
    QHash<QString, double> earlier;
    for (const OrderItem &item : before->items)
        earlier.insert(item.id, item.quantity);
    std::optional<Addition> found;
    for (const OrderItem &item : after->items) {
        const auto was = earlier.constFind(item.id);
        if (was == earlier.cend()) {
            // A new line replaces any raised line found so far, while a raised line counts only if
            // nothing was found before it. A quantity going from 2 to 3 gives an addition of 1.
            found = Addition { item.id, true, item.quantity };
        } else if (!found && item.product.id == productId && item.quantity > *was) {
            found = Addition { item.id, false, item.quantity - *was };
        }
    }
    return found;
}

std::optional<CommissionRules::RollBack> CommissionRules::rollBackOf(const Addition &addition, const Order &current)
{
    if (addition.appended)
        return RollBack { addition.lineId, true, 0 };
    // Takes off only the added share: a line raised by 1 and now at 4 returns to 3, which keeps
    // changes made since.
    for (const OrderItem &item : current.items) {
        if (item.id == addition.lineId)
            return RollBack { item.id, false, item.quantity - addition.added };
    }
    return std::nullopt;
}
