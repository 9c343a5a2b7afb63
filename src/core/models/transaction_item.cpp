/*
 * Builds a line from its five basic values, keeping total as given instead of multiplying it out.
 */
#include "models/transaction_item.h"

#include <utility>

TransactionItem::TransactionItem(
    std::optional<QString> productId, QString productName, double quantity, double price, double total)
    : productId(std::move(productId)),
      productName(std::move(productName)),
      quantity(quantity),
      price(price),
      total(total)
{ }
