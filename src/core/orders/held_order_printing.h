#pragma once

#include "models/order.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

class MultiPrinterManager;

// Printouts of a held order that change nothing about it: its bill on the
// cashier printers, and chosen lines again at the stations as a copy.
class HeldOrderPrinting
{
public:
    enum class BillOutcome {
        NoPrinter,
        Printed, // on at least one cashier printer
        Failed,
    };

    struct ReprintOutcome
    {
        int sent = 0; // printers connected when their job was queued
        int queued = 0; // printers not connected: their job waits in the queue
        std::optional<QString> error; // the jobs queued before it stay
    };

    static constexpr const char *kStationRoles[] = { "dapur", "bar", "checker" };

    // Directly, on every cashier printer in the manager's order.
    static QCoro::Task<BillOutcome> printBill(MultiPrinterManager &printers, Order order);

    // The order marked " [COPY]" with only the chosen lines, in its own line order.
    static Order stationCopy(const Order &order, const QSet<QString> &lineIds);
    // One "order_add" job of the copy per kitchen, bar and checker printer,
    // connected or not; no category filter. Stops at the first refused job.
    static QCoro::Task<ReprintOutcome> reprintToStations(MultiPrinterManager &printers, Order copy);
};
