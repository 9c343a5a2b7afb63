#pragma once

#include <QDate>
#include <QDateTime>

class LocalDatabase;

// One day of the till "DEV1" (6 January 2025, cashier Budi) whose refunds
// touch bills paid in parts and a line with options, written as the till
// writes them: sales through the sale store, each refund as the refund
// dialog and procedure make it (the bill found from its row, the amount
// from the quantities, the plan written by the refund store).
//   B-01 09:00 dine in  Nasi Goreng 25.000 + Es Teh 2 x 5.000 = 35.000, paid in
//        two parts: this row 20.000 cash, its rest B-11 09:05 15.000 QRIS;
//        the Nasi Goreng refunded at 10:00 (25.000): 10.000 kept, 5.714 of it
//        cash (20/35) and 4.286 QRIS.
//   B-02 11:00 dine in  Ayam Bakar 30.600, paid in two parts: this row 15.000
//        QRIS, its rest B-12 11:05 15.600 rounded up to 16.000 in cash
//        (tendered 20.000); refunded whole at 12:00: 31.000 given back, the
//        16.000 cash out of the drawer.
//   S-03 13:00 takeaway Nasi + Keju (10.000 + 2.000) and a plain Nasi 10.000 =
//        22.000 cash; the plain Nasi refunded at 13:30 (10.000).
// The day kept 22.000 (17.714 cash, 4.286 QRIS) in two sales; three refunds
// gave back 66.000.
namespace RefundedBillsFixture {

inline const QDate kDay { 2025, 1, 6 };
QDateTime at(int hour, int minute = 0);

void seed(LocalDatabase &database);

} // namespace RefundedBillsFixture
