/*
 * Prints a one-item order through the manager, then polls the fake printer for up to 30 seconds.
 */
#include "support/printer_marker.h"

#include "models/order.h"
#include "printing/multi_printer_manager.h"
#include "support/printed_jobs.h"

#include <QCoroTask>
#include <QTest>

bool printMarkerTicket(MultiPrinterManager &printers, const QString &printerId, const FakeLanPrinter &printer)
{
    Product product;
    product.id = QStringLiteral("penanda");
    product.name = QStringLiteral("Penanda");
    product.price = 0;
    const Order marker(QStringLiteral("penanda"), QStringLiteral("lainnya"),
        { OrderItem(QStringLiteral("penanda-l"), product, 1) }, QStringLiteral("PENANDA"));
    // A print reported as failed ends the call at once, without the wait.
    if (!QCoro::waitFor(printers.printOrderDirect(printerId, marker, QStringLiteral("order_add"))))
        return false;
    return QTest::qWaitFor(
        [&printer] {
            const QList<QByteArray> done = printedJobs(printer);
            // The marker must be the newest job that carried bytes, and its connection must have
            // closed.
            return printer.openConnectionCount() == 0 && !done.isEmpty() && done.last().contains("Penanda");
        },
        30000);
}
