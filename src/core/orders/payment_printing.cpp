/*
 * Builds what gets printed once an order is paid and sends it to the printers. The order and the
 * payment model are first turned into plain values, and two coroutines then carry those values to
 * the cashier and station printers. Printing waits on one printer at a time, and the manager may
 * disappear during a wait, so it is held by QPointer and checked again after each print.
 */
#include "orders/payment_printing.h"

#include "printing/multi_printer_manager.h"
#include "printing/station_router.h"
#include "utils/log.h"

#include <exception>

Order PaymentPrinting::receiptOrder(
    const Order &order, const std::optional<QString> &signedInName, const std::optional<QString> &storedNumber)
{
    QString cashier = signedInName.value_or(QString());
    // An empty name counts as missing, so a signed-in name of "" still falls back to the order's
    // cashier and then to "-".
    if (cashier.isEmpty())
        cashier = order.cashierName.value_or(QString());
    if (cashier.isEmpty())
        cashier = QStringLiteral("-");
    const QString number = storedNumber && !storedNumber->isEmpty() ? *storedNumber : order.orderNumber;
    return order.copyWith({ .orderNumber = number, .cashierName = cashier });
}

KasirPayment PaymentPrinting::receiptPayment(const PaymentModel &model)
{
    KasirPayment payment;
    payment.paymentMethod = model.selectedMethod().value_or(QStringLiteral("cash"));
    // The amount handed over is rebuilt from its parts: a total of 45000 with 5000 change gives
    // 50000 paid.
    payment.paidAmount = model.finalTotal() + model.finalChange();
    payment.changeAmount = model.finalChange();
    payment.pointsBefore = model.customerPoints();
    payment.pointsEarned = model.pointsEarned();
    payment.pointsRedeemed = model.pointsToRedeem();
    payment.roundingAmount = model.roundingAmount();
    payment.pointDiscount = model.finalPointDiscount();
    payment.complimentDeduction = model.finalComplimentDeduction();
    payment.mdrFee = model.finalMdrFee();
    // Only a bill with something still to pay fills these two fields; otherwise they keep their
    // defaults.
    if (model.splitRemaining() > 0) {
        payment.paidNow = model.finalTotal();
        payment.remaining = model.splitRemaining();
    }
    return payment;
}

QList<OrderItem> PaymentPrinting::stationLines(const Order &order)
{
    // A recalled order is narrowed to its current batch even when paid. If no line has that batch
    // the list is empty, and printStations then prints nothing.
    if (!order.wasRecalled && order.status != QLatin1String("unpaid"))
        return order.items;
    QList<OrderItem> lines;
    for (const OrderItem &line : order.items) {
        if (line.batchNumber == order.currentBatch)
            lines.append(line);
    }
    return lines;
}

// The order and payment are taken by value so that the coroutine keeps its own copies while
// suspended.
QCoro::Task<PaymentPrinting::ReceiptOutcome> PaymentPrinting::printReceipts(
    QPointer<MultiPrinterManager> printers, Order receipt, KasirPayment payment, bool isManual)
{
    if (!printers)
        co_return ReceiptOutcome::NoPrinter;
    bool tried = false;
    bool printed = false;
    for (const PrinterConfig &printer : printers->getPrintersByRole(QStringLiteral("kasir"))) {
        if (!printer.autoPrintPayment && !isManual)
            continue;
        // Set before the print, so that a printer that throws ends in Failed and not in NoPrinter.
        tried = true;
        try {
            // Named arguments: GCC 12 mishandles temporaries inside a co_await.
            const QString printerId = printer.id;
            const QString job = QStringLiteral("payment");
            const bool done = co_await printers->printOrderDirect(printerId, receipt, job, payment);
            printed = printed || done;
        } catch (const std::exception &error) {
            QIV_DEBUG("PaymentScreen") << "_printReceipt error (printer " + printer.name + "): " + error.what();
        }
        // The manager may have been destroyed during the wait. Leaving the loop keeps an earlier
        // success in the outcome.
        if (!printers)
            break;
    }
    if (!tried)
        co_return ReceiptOutcome::NoPrinter;
    co_return printed ? ReceiptOutcome::Printed : ReceiptOutcome::Failed;
}

QCoro::Task<void> PaymentPrinting::printStations(QPointer<MultiPrinterManager> printers, Order receipt)
{
    const QList<OrderItem> lines = stationLines(receipt);
    if (lines.isEmpty() || !printers)
        co_return;
    for (const QString &role : { QStringLiteral("dapur"), QStringLiteral("bar"), QStringLiteral("checker") }) {
        if (!printers)
            co_return;
        for (const PrinterConfig &printer : printers->getPrintersByRole(role)) {
            if (!printer.autoPrintPayment)
                continue;
            const QList<OrderItem> wanted = StationRouter::linesForPrinter(printer, lines);
            // A printer with no matching lines gets no ticket instead of an empty one.
            if (wanted.isEmpty())
                continue;
            try {
                const QString printerId = printer.id;
                const Order ticket = receipt.copyWith({ .items = wanted });
                const QString job = QStringLiteral("order_add");
                // The result is not used; an exception is logged and the next printer still gets
                // its turn.
                co_await printers->printOrderDirect(printerId, ticket, job);
            } catch (const std::exception &error) {
                QIV_DEBUG("PaymentScreen") << "station print error (printer " + printer.name + "): " + error.what();
            }
            if (!printers)
                co_return;
        }
    }
}

QString PaymentPrinting::outcomeText(ReceiptOutcome outcome)
{
    switch (outcome) {
    case ReceiptOutcome::NoPrinter:
        return QStringLiteral("Tidak ada printer kasir yang terpasang.");
    case ReceiptOutcome::Printed:
        return QStringLiteral("Struk berhasil dicetak.");
    // Failed shares the final return, which also gives a text for a value outside the enumerators.
    case ReceiptOutcome::Failed:
        break;
    }
    return QStringLiteral("Gagal mencetak struk. Cek koneksi printer.");
}
