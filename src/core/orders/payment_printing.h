#pragma once

#include "models/order.h"
#include "orders/payment_model.h"
#include "printing/print_formatter.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class MultiPrinterManager;

// The printouts of a paid order: the customer receipt on the cashier
// printers and the lines the stations have not seen on the kitchen, bar and
// checker printers. Printers are served one after the other; the calls
// never fail to their caller.
class PaymentPrinting
{
public:
    PaymentPrinting() = delete;

    enum class ReceiptOutcome {
        NoPrinter, // no cashier printer was tried
        Printed, // at least one printed
        Failed,
    };

    // The paid order under the signed-in cashier's name, else its own, else
    // "-", and under the number its sale was stored with: an order paid
    // before it had a number (the first part of a bill) is numbered as it is
    // stored, and its receipt must carry that number.
    static Order receiptOrder(const Order &order, const std::optional<QString> &signedInName,
        const std::optional<QString> &storedNumber = std::nullopt);
    // The payment's part of the receipt, from a completed payment: what was
    // paid and given back, the points, and what the payment took off or
    // added to the order's total. The success view shows the same figures.
    static KasirPayment receiptPayment(const PaymentModel &model);
    // A recalled or unpaid order: the lines of its current batch; otherwise every line.
    static QList<OrderItem> stationLines(const Order &order);

    // Every cashier printer with automatic printing on, or all of them for a
    // manual print.
    static QCoro::Task<ReceiptOutcome> printReceipts(
        QPointer<MultiPrinterManager> printers, Order receipt, KasirPayment payment, bool isManual);
    // Each station printer with automatic printing on gets the station lines
    // of its categories as an "order_add" ticket.
    static QCoro::Task<void> printStations(QPointer<MultiPrinterManager> printers, Order receipt);

    // The outcome notice of a manual print.
    static QString outcomeText(ReceiptOutcome outcome);
};
