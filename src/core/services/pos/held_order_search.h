#pragma once

#include "models/order.h"

#include <QList>
#include <QString>

// The held-orders list narrowed by what the cashier typed.
class HeldOrderSearch
{
public:
    // The orders whose number, customer name or table name holds `query`,
    // letter case aside, in their order; all of them for an empty query.
    static QList<Order> matching(const QList<Order> &orders, const QString &query);
};
