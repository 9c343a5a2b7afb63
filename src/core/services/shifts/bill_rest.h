#pragma once

#include <QByteArray>

#include <optional>

// A bill paid in parts is one sale: its first part carries the goods and
// counts as the sale, and each row paying what is left of it (one line
// worth the rest) adds only money. Counts of sales skip those rows.
namespace BillRest {

// The stored item list (JSON text) has a line carrying the rest of a bill.
// No list, an unreadable one or one without such a line: false.
//   [{"productId":"split-sisa-d03","productName":"Sisa Pembayaran — D-03"}] -> true
bool isRestRow(const std::optional<QByteArray> &itemsJson);

} // namespace BillRest
