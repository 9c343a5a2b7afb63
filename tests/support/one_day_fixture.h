#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class LocalDatabase;

// One small day of the till "DEV1" (5 January 2025, cashier Budi, the shift
// of ShiftFixture: opened 08:00 with Rp 500.000), written as the till writes
// it: sales through the sale store, refunds through the refund's own plan and
// store (approved by Ani, recorded under Budi), cash entries through the
// entry store.
//   D-01 09:00 dine in   Nasi Goreng 1 x 20.000; cash 50.000 tendered, change 30.000
//   D-02 09:30 takeaway  Kopi Susu 2 x 15.000 = 30.000; QRIS 30.000
//   D-03 10:00 dine in   Nasi Goreng 20.000 + Es Teh 3 x 5.000 = 35.000, paid in two
//        parts: this row ("partial", all the goods) 20.000 cash, then the rest
//        D-04 10:05 (one "Sisa Pembayaran — D-03" line) 15.000 QRIS
//   D-05 11:00 takeaway  Es Teh 5 x 5.000 = 25.000 cash; 2 Es Teh (10.000) refunded at 11:30
//   D-06 12:00 dine in   Roti Bakar 1 x 10.000 cash; refunded in full at 12:30
//   D-07 13:00 voided    Nasi Goreng 12.000
//   D-08 13:30 held      Kopi Susu 18.000, not paid
//   cash: in 100.000 "Modal tambahan" (09:15), out 15.000 "Beli es batu" (14:00),
//   and the refunds' own entries; the till "DEV2" took 40.000 out at 14:30 under
//   Dewi (pulled from the cloud).
namespace OneDayFixture {

inline const QDate kDay { 2025, 1, 5 };
QDateTime at(int hour, int minute = 0);

void seed(LocalDatabase &database);

} // namespace OneDayFixture
