#pragma once

#include <QDate>
#include <QDateTime>

class LocalDatabase;

// One day of the till "DEV1" (5 January 2025, the shift of ShiftFixture:
// Budi opened it at 08:00 with Rp 500.000) beside another till's rows as the
// history pull stores them: payments labelled by their method keys, some
// without an amount, parts of bills that kept only their tender. The
// outlet's methods: "pm-qris" QRIS BCA, "3" QRIS BRI, "5" EDC BRI, "7"
// Transfer BCA.
//   T-01 09:00 this till   Nasi Goreng 20.000; cash 50.000, applied 20.000
//   T-02 09:30 this till   Kopi Susu 2 x 15.000; "qris_pm-qris" "QRIS BCA" 30.000
//   P-01 10:00 DEV2 Dewi   Ayam Bakar 25.500; "edc_5", no amount
//   P-02 10:30 DEV2 Dewi   Roti Bakar 10.000; "transfer_7", no amount
//   P-03 11:00 DEV2 Dewi   Es Teh 3 x 5.000; cash 20.000 with 5.000 change, labelled "cash"
//   P-04 11:30 DEV2 Dewi   Kopi Susu 12.000; "qris_pm-qris" labelled by its key
//   P-05 12:00 DEV2 Dewi   a bill of 35.000 (Nasi Goreng, Es Teh 3), its part paid by a
//        cash tender of 50.000 alone; its rest P-05-S2 12:10, one "Sisa" line of
//        15.000, "qris_3"
//   P-07 13:00 DEV2 Dewi   a bill of 40.000 (Kopi Susu 2, Roti Bakar), its part paid
//        cash 50.000 with 25.000 change and an applied amount that is no number;
//        its rest not pulled yet
//   P-08 13:30 no till, Budi  Pisang Goreng 8.000; "edc_5", no amount
//   cash: out 5.714,2857 at 14:00 on this till, as an older refund left it.
namespace PulledDayFixture {

inline const QDate kDay { 2025, 1, 5 };
QDateTime at(int hour, int minute = 0);

void seed(LocalDatabase &database);

} // namespace PulledDayFixture
