/*
 * Keeps how much of each order line goes to the split part, as pairs of line id and quantity, and
 * divides an order by them. A line without an entry counts as zero, so stepping and dividing share
 * one lookup. Dividing returns new lists and leaves both the order and the choice as they were.
 */
#include "orders/split_product_choice.h"

#include "utils/new_id.h"

#include <algorithm>

double SplitProductChoice::quantityOf(const QString &lineId) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == lineId)
            return entry.second;
    }
    return 0;
}

void SplitProductChoice::set(const QString &lineId, double quantity)
{
    for (auto &entry : m_entries) {
        if (entry.first == lineId) {
            entry.second = quantity;
            return;
        }
    }
    m_entries.append({ lineId, quantity });
}

void SplitProductChoice::drop(const QString &lineId)
{
    m_entries.removeIf([&lineId](const QPair<QString, double> &entry) { return entry.first == lineId; });
}

void SplitProductChoice::setTicked(const OrderItem &line, bool ticked)
{
    if (ticked && line.quantity > 0)
        set(line.id, line.quantity);
    else
        drop(line.id);
}

void SplitProductChoice::increment(const OrderItem &line)
{
    const double chosen = quantityOf(line.id);
    // The last step is cut to the line: a quantity of 2.5 is reached as 1, 2, 2.5.
    if (chosen < line.quantity)
        set(line.id, std::min(chosen + 1, line.quantity));
}

void SplitProductChoice::decrement(const OrderItem &line)
{
    const double chosen = quantityOf(line.id);
    // Going down, 2.5 becomes 1.5, then 0.5, then no entry.
    if (chosen <= 1)
        drop(line.id);
    else
        set(line.id, chosen - 1);
}

bool SplitProductChoice::movesEverything(const Order &order) const
{
    // Without this test the loop would call an empty order fully moved.
    if (order.items.isEmpty())
        return false;
    for (const OrderItem &line : order.items) {
        if (quantityOf(line.id) < line.quantity)
            return false;
    }
    return true;
}

SplitProductChoice::Partition SplitProductChoice::partition(const Order &order) const
{
    Partition parts;
    for (const OrderItem &line : order.items) {
        const double chosen = quantityOf(line.id);
        if (chosen <= 0) {
            parts.remaining.append(line);
        } else if (chosen >= line.quantity) {
            parts.split.append(line);
        } else {
            // Choosing 1 of 3 splits off 1 under a new id; the remaining 2 keep the old one.
            parts.split.append(line.copyWith({ .id = newId(), .quantity = chosen }));
            parts.remaining.append(line.copyWith({ .quantity = line.quantity - chosen }));
        }
    }
    return parts;
}
