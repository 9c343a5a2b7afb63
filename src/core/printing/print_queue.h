#pragma once

#include "utils/json_util.h"

class Order;

// The job payload of the station print queue: the order a ticket prints,
// as JSON text that survives a restart. The jobs themselves are rows of
// PrintQueueStore; the printer manager's worker decides what to print.
class PrintQueue
{
public:
    static OrderedJson orderToPayload(const Order &order);
    static Order orderFromPayload(const OrderedJson &payload);
};
