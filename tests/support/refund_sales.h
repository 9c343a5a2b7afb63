#pragma once

#include "models/transaction.h"

class LocalDatabase;

// Sales the refund tests start from.
//  - A-0007: 2 x Nasi Goreng ("nasi", 25,000 each) = 50,000, paid 50,000 in
//    cash, customer "cust_r" who earned 10 points and now holds 25; a
//    commission row on the product and one on the whole sale.
//  - B-0101: Nasi 40,000 (2 units), Teh 35,000, Kopi 25,000: lines 100,000,
//    discount 5,000, PB1 tax 15,000, grand total 110,000; split 30,000 cash
//    and 80,000 QRIS; a voided line of quantity 0 in the middle.
namespace RefundSales {

Transaction a0007();
Transaction b0101();
// A bill of 35,000 (Nasi Goreng 25,000 + 2 Es Teh 10,000) paid in two
// parts: S-0201 ("sale-s1", "partial", the bill's lines and grand total)
// took 20,000 in cash from a tender of 50,000, and S-0202 ("sale-s2", one
// line of the rest) 15,000 by QRIS.
Transaction splitPart();
Transaction splitRest();
// Stores both parts, the rest with `restStatus`.
void seedSplitBill(LocalDatabase &database, const QString &restStatus = QStringLiteral("completed"));
// Products (nasi: stock 5, own stock; teh, kopi), the customer, the
// commission rows of A-0007 and the two sales as "completed".
void seed(LocalDatabase &database);

} // namespace RefundSales
