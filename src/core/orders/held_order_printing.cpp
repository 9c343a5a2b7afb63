/*
 * Prints an order's bill straight to the cashier printers, or queues a copy for the station
 * printers, and reports the result. stationCopy builds the reduced order that reprintToStations is
 * meant to receive. Both coroutines take the order by value and watch the manager through a
 * QPointer, because either can be suspended while the manager is destroyed.
 */
#include "orders/held_order_printing.h"

#include "printing/multi_printer_manager.h"
#include "printing/printer_config.h"

#include <QPointer>

QCoro::Task<HeldOrderPrinting::BillOutcome> HeldOrderPrinting::printBill(MultiPrinterManager &printers, Order order)
{
    const QList<PrinterConfig> cashiers = printers.getPrintersByRole(QStringLiteral("kasir"));
    if (cashiers.isEmpty())
        co_return BillOutcome::NoPrinter;
    QPointer<MultiPrinterManager> manager(&printers);
    bool printed = false;
    for (const PrinterConfig &printer : cashiers) {
        // The manager may have gone during the previous print. A bill that came out before then
        // still counts as Printed.
        if (!manager)
            break;
        if (co_await manager->printOrderDirect(printer.id, order, QStringLiteral("bill")))
            printed = true;
    }
    co_return printed ? BillOutcome::Printed : BillOutcome::Failed;
}

Order HeldOrderPrinting::stationCopy(const Order &order, const QSet<QString> &lineIds)
{
    QList<OrderItem> chosen;
    for (const OrderItem &item : order.items) {
        if (lineIds.contains(item.id))
            chosen.append(item);
    }
    return order.copyWith({ .items = chosen, .orderNumber = order.orderNumber + QStringLiteral(" [COPY]") });
}

QCoro::Task<HeldOrderPrinting::ReprintOutcome> HeldOrderPrinting::reprintToStations(
    MultiPrinterManager &printers, Order copy)
{
    ReprintOutcome outcome;
    QPointer<MultiPrinterManager> manager(&printers);
    // Built once, before the first wait, so each station gets the same content.
    const OrderedJson payload = MultiPrinterManager::orderToPayload(copy);
    for (const char *role : kStationRoles) {
        if (!manager)
            break;
        const QList<PrinterConfig> stations = manager->getPrintersByRole(QString::fromLatin1(role));
        for (const PrinterConfig &printer : stations) {
            // Only decides which counter goes up: the job is queued either way.
            const bool connected = co_await manager->isPrinterConnected(printer.id);
            if (!manager) {
                outcome.error = QStringLiteral("printer manager closed");
                co_return outcome;
            }
            if (const Result<QString> queued = manager->enqueueJob(payload, printer.id, QStringLiteral("order_add"));
                !queued) {
                // The counters keep the jobs queued so far, so an outcome can hold both an error
                // and sent jobs.
                outcome.error = queued.errorMessage();
                co_return outcome;
            }
            ++(connected ? outcome.sent : outcome.queued);
        }
    }
    co_return outcome;
}
