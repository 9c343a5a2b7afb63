#pragma once

#include <QDateTime>
#include <QString>

class LocalDatabase;

// One shift of sample sales and cash entries, with every case the shift
// figures must tell apart: the till "DEV1" opened at 08:00 on 5 January 2025
// with Rp 500.000.
//   T1 75.000 paid cash 100.000          T2 80.000 = cash 50.000 + QRIS "QRIS BCA" 30.000
//   T3 100.000 edc key, type "debit"     T4 refunded 40.000 cash
//   T5 voided   T6 unpaid (3 x "Susu")   T7 of the till "DEV2"
//   T8 10.000 without a device, "[]"     T9 created 07:00, paid 10:30, 25.000 cash
//   cash entries: in 50.000; out 20.000 "Beli es"; refund 40.000 (Kopi 2); out 40.000 "Refund T4";
//   out 15.000 of another till, pulled (no till of its own)
// Expected: 8 sales, 5 completed, 1 unpaid; cash 200.000; non-cash 130.000
// (qris 30.000, debit 100.000); refunded 40.000; in 50.000, out 60.000;
// expected drawer cash 690.000. Every sale is still pending upload.
namespace ShiftFixture {

inline const QString kDevice = QStringLiteral("DEV1");
inline constexpr double kOpeningCash = 500000;
QDateTime shiftStart();
// A time of the shift's day.
QDateTime at(int hour, int minute = 0);

void seed(LocalDatabase &database);
// Marks every sale uploaded, so a close does not wait.
void markAllUploaded(LocalDatabase &database);

} // namespace ShiftFixture
