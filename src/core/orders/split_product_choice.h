#pragma once

#include "models/order.h"

#include <QList>
#include <QPair>
#include <QString>

// The lines, and how much of each, that a product split moves to a new bill.
// Kept in the order they were chosen; a line with nothing chosen is absent.
class SplitProductChoice
{
public:
    struct Partition
    {
        QList<OrderItem> split; // to the new bill
        QList<OrderItem> remaining; // what the order being paid keeps
    };

    const QList<QPair<QString, double>> &entries() const { return m_entries; }
    // 0 when the line is not chosen.
    double quantityOf(const QString &lineId) const;
    // Lines, not units.
    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

    // Ticking chooses the whole line, unticking drops it.
    void setTicked(const OrderItem &line, bool ticked);
    // One more unit while below the line's quantity; from nothing, one.
    void increment(const OrderItem &line);
    // One less; at 1 or less the line is dropped.
    void decrement(const OrderItem &line);

    // Every line of the order would move whole: nothing would be left to pay
    // here, so such a split is refused.
    bool movesEverything(const Order &order) const;
    bool canProcess(const Order &order) const { return !isEmpty() && !movesEverything(order); }

    // A line chosen whole (or more) moves as it is; a part of a line moves as
    // a copy with a new id, and the line keeps its id with the rest.
    Partition partition(const Order &order) const;

private:
    void set(const QString &lineId, double quantity);
    void drop(const QString &lineId);

    QList<QPair<QString, double>> m_entries;
};
