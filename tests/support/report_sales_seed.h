#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class LocalDatabase;
class Transaction;

// A small March of sales, cash entries and customers that every report has
// something to say about (the clock of these tests is 2026-03-15 12:00, the
// range 03-01 .. 03-31):
// - T1 03-10 09:15, paid 09:20, completed 66,600, "Kasir Pagi", dine_in:
//   Nasi Goreng 2 x 25,000 with the option Telur (1 x 5,000), Es Teh
//   2 x 5,000; cash; 6 points earned by "Member 01".
// - T2 03-10 12:00, paid 12:05, completed 80,000, discount 5,000, "Kasir
//   Pagi", takeaway: Nasi Goreng 1 x 25,000, Ayam Bakar 2 x 30,000; cash
//   50,000 and qris_7 30,000; MDR 210; 2 points redeemed.
// - T3 03-11 19:30, paid 19:31, completed 35,000, no cashier, no order type:
//   Ayam Bakar 1 x 35,000; edc_3; rounding 200; MDR 450.
// - T4 03-11 10:00 voided 25,000; T5 03-12 refunded 10,000; T6 unpaid.
// - Cash: 03-10 in 200,000 (08:00) and out 20,000 (15:00); 03-12 refund
//   10,000. Customers hold 40 and 10 points.
// Products Nasi Goreng and Ayam Bakar are "Makanan", Es Teh "Minuman".
namespace ReportSalesSeed {

inline const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0));
inline const QDate kFrom(2026, 3, 1);
inline const QDate kTo(2026, 3, 31);

void seedMarch(LocalDatabase &database);

// A sale with one line and one cash payment, for cases of their own.
Transaction plainSale(
    const QString &id, const QString &status, const QDateTime &created, std::optional<QDateTime> paid, double total);
void insert(LocalDatabase &database, const Transaction &sale);

// `perDay` completed sales (one line of 10,000, cash) on every day from
// `first` for `days` days, written in one transaction.
void seedDays(LocalDatabase &database, const QDate &first, int days, int perDay);

} // namespace ReportSalesSeed
