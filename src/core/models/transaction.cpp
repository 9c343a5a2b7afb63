/*
 * Builds a sale from the values passed in, leaving every other field at its declared default.
 * createdAt becomes the moment of construction, so code that rebuilds a stored sale has to set it
 * afterwards.
 */
#include "models/transaction.h"

#include "utils/clock.h"

#include <utility>

Transaction::Transaction(QString id, QString orderId, QString orderNumber, QString orderType, QString cashierName,
    QList<TransactionItem> items, double subtotal, double tax, double grandTotal, QList<Payment> payments)
    : id(std::move(id)),
      orderId(std::move(orderId)),
      orderNumber(std::move(orderNumber)),
      orderType(std::move(orderType)),
      cashierName(std::move(cashierName)),
      items(std::move(items)),
      subtotal(subtotal),
      tax(tax),
      grandTotal(grandTotal),
      payments(std::move(payments)),
      createdAt(Clock::now())
{ }
