#pragma once

#include "models/transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// Held orders as the saved-orders list finds them in a till's database:
// unpaid sales, their journal rows and their live-order mirror rows,
// written directly so each test states exactly what is stored.
namespace HeldOrderSeed {

// A stored line; total defaults to price × quantity.
TransactionItem line(const std::optional<QString> &productId, const QString &name, double quantity, double price,
    std::optional<int> batch = std::nullopt, std::optional<double> total = std::nullopt);

// An unpaid sale whose id and order id are `id`, numbered "N-" + id.
Transaction sale(const QString &id, const QDateTime &createdAt, QList<TransactionItem> items, double grandTotal = 0);

// Stores the sale; false on a database error.
bool store(LocalDatabase &database, const Transaction &sale);

// One journal row (the order's journal head is written on first use).
bool journal(LocalDatabase &database, const QString &orderId, const QString &lineId, const QString &productId,
    std::optional<int> batch, const QString &status = QStringLiteral("active"));

// The order's live-order mirror row with the two lock flags as stored.
bool mirror(LocalDatabase &database, const QString &orderId, int voidApprovalPending, int splitPaymentPending);

} // namespace HeldOrderSeed
