/*
 * Fills a database with one fixed day of sales, refunds and cash entries whose totals tests can
 * work out by hand. Small builders make payments, lines and sales that share one device, cashier
 * and shift; the writing helpers pass them to the stores and fail the running test on an error.
 * seed() stores a sale before it writes that sale's refund, and sets any special status on the
 * sale before storing it. A failed check leaves only its helper, so seed() goes on to the next
 * row.
 */
#include "support/one_day_fixture.h"

#include "models/transaction.h"
#include "orders/refund_processing.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/refund_store.h"
#include "store/sales/sale_takings.h"
#include "store/sales/transaction_dao.h"
#include "support/seed_sql.h"
#include "utils/iso_time.h"

#include <QTest>

namespace {

// Rows written through the helpers carry this device id; the SQL insert at the end of seed() names
// no device.
const QString kOneDayDevice = QStringLiteral("DEV1");
const QString kOneDayCashier = QStringLiteral("Budi");

// Change is what was tendered less what was applied: 50000 tendered for a bill of 20000 gives
// 30000. The label is "Tunai" only for the method "cash"; another method, such as "qris_1", is
// labelled "QRIS".
Payment oneDayPayment(const QString &method, double tendered, double applied)
{
    Payment payment(method, tendered, std::nullopt,
        method == QLatin1String("cash") ? QStringLiteral("Tunai") : QStringLiteral("QRIS"));
    payment.appliedAmount = applied;
    payment.changeAmount = tendered - applied;
    return payment;
}

// Builds a sale as paid at the moment it was created. A caller that needs another state changes
// the returned object before storing it.
Transaction oneDaySale(const QString &id, const QString &number, const QString &type, QList<TransactionItem> items,
    double grandTotal, QList<Payment> payments, const QDateTime &time)
{
    Transaction sale(
        id, id, number, type, kOneDayCashier, std::move(items), grandTotal, 0, grandTotal, std::move(payments));
    sale.deviceId = kOneDayDevice;
    sale.createdAt = time;
    sale.paidAt = time;
    // The shift is named by its 08:00 opening time as local ISO text, so the day's sales all fall
    // in one shift.
    sale.shiftId = IsoTime::toLocalIso(OneDayFixture::at(8));
    return sale;
}

// The line's total is worked out here, so 3 at 5000 gives 15000. The sale's grand total is passed
// separately and must be kept equal to the sum of its lines by hand.
TransactionItem oneDayLine(const QString &id, const QString &name, double quantity, double price)
{
    return TransactionItem(id, name, quantity, price, quantity * price);
}

void oneDayStore(TransactionDao &sales, const Transaction &sale)
{
    const Result<void> stored = sales.upsert(sale);
    QVERIFY2(stored, qPrintable(stored.errorMessage()));
}

// Builds the bill from the one sale, plans the refund against it and writes the plan. The text
// made from the sale's id, such as "one-day-d05", keeps the two refunds of the day apart.
void oneDayRefund(
    LocalDatabase &database, const Transaction &sale, QList<TransactionItem> lines, double total, const QDateTime &when)
{
    RefundProcessing::Request request { sale, QStringLiteral("Salah pesan"), QStringLiteral("Ani"), std::move(lines),
        total, kOneDayDevice, kOneDayCashier };
    const Result<RefundProcessing::Bill> bill = RefundProcessing::billFrom({ sale });
    QVERIFY2(bill, qPrintable(bill.errorMessage()));
    const Result<void> written = RefundStore(database).write(
        RefundProcessing::plan(request, *bill, when, QStringLiteral("one-day-") + sale.id, kOneDayDevice));
    QVERIFY2(written, qPrintable(written.errorMessage()));
}

void oneDayEntry(LocalDatabase &database, const QString &id, const QString &type, double amount, const QString &notes,
    const QDateTime &when)
{
    const Result<void> written = CashEntryStore(database).insertManual(
        { id, type, amount, notes, kOneDayCashier, IsoTime::toLocalIso(when), kOneDayDevice });
    QVERIFY2(written, qPrintable(written.errorMessage()));
}

} // namespace

// Local time follows the zone in force at the call, so seed and compare under the same zone.
QDateTime OneDayFixture::at(int hour, int minute)
{
    return QDateTime(kDay, QTime(hour, minute), Qt::LocalTime);
}

void OneDayFixture::seed(LocalDatabase &database)
{
    const QString dineIn = QStringLiteral("dine_in");
    const QString takeaway = QStringLiteral("takeaway");
    const QString cash = QStringLiteral("cash");
    const QString qris = QStringLiteral("qris_1");
    TransactionDao sales(database);

    oneDayStore(sales,
        oneDaySale(QStringLiteral("d01"), QStringLiteral("D-01"), dineIn,
            { oneDayLine(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 1, 20000) }, 20000,
            { oneDayPayment(cash, 50000, 20000) }, at(9)));
    oneDayStore(sales,
        oneDaySale(QStringLiteral("d02"), QStringLiteral("D-02"), takeaway,
            { oneDayLine(QStringLiteral("kopi"), QStringLiteral("Kopi Susu"), 2, 15000) }, 30000,
            { oneDayPayment(qris, 30000, 30000) }, at(9, 30)));

    // A bill paid in two parts: the part carries the bill's goods and grand
    // total, the rest one line worth what was left.
    Transaction part = oneDaySale(QStringLiteral("d03"), QStringLiteral("D-03"), dineIn,
        { oneDayLine(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 1, 20000),
            oneDayLine(QStringLiteral("teh"), QStringLiteral("Es Teh"), 3, 5000) },
        35000, { oneDayPayment(cash, 20000, 20000) }, at(10));
    // The payment covers 20000 of the 35000 grand total; the status marks the row as the first
    // part of a bill.
    part.status = QString(TransactionStatuses::Partial);
    oneDayStore(sales, part);
    // The line's id is the remainder prefix followed by "d03", which ties this row to the part
    // above. Its 15000 is the 35000 bill less the 20000 already paid.
    oneDayStore(sales,
        oneDaySale(QStringLiteral("d04"), QStringLiteral("D-04"), dineIn,
            { oneDayLine(QString(SaleTakings::kRemainderPrefix) + QStringLiteral("d03"),
                QStringLiteral("Sisa Pembayaran — D-03"), 1, 15000) },
            15000, { oneDayPayment(qris, 15000, 15000) }, at(10, 5)));

    // Kept in a variable because the refund is planned from the same sale. Returning 2 of 5 takes
    // 10000 off 25000 and leaves 15000.
    const Transaction partlyRefunded = oneDaySale(QStringLiteral("d05"), QStringLiteral("D-05"), takeaway,
        { oneDayLine(QStringLiteral("teh"), QStringLiteral("Es Teh"), 5, 5000) }, 25000,
        { oneDayPayment(cash, 25000, 25000) }, at(11));
    oneDayStore(sales, partlyRefunded);
    oneDayRefund(database, partlyRefunded, { oneDayLine(QStringLiteral("teh"), QStringLiteral("Es Teh"), 2, 5000) },
        10000, at(11, 30));

    const Transaction refunded = oneDaySale(QStringLiteral("d06"), QStringLiteral("D-06"), dineIn,
        { oneDayLine(QStringLiteral("roti"), QStringLiteral("Roti Bakar"), 1, 10000) }, 10000,
        { oneDayPayment(cash, 10000, 10000) }, at(12));
    oneDayStore(sales, refunded);
    oneDayRefund(database, refunded, { oneDayLine(QStringLiteral("roti"), QStringLiteral("Roti Bakar"), 1, 10000) },
        10000, at(12, 30));

    Transaction voided = oneDaySale(QStringLiteral("d07"), QStringLiteral("D-07"), dineIn,
        { oneDayLine(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 1, 12000) }, 12000,
        { oneDayPayment(cash, 12000, 12000) }, at(13));
    // The payment of 12000 and the paid time stay on the row, so only the status tells a reader to
    // leave it out of the takings.
    voided.status = QString(TransactionStatuses::Voided);
    oneDayStore(sales, voided);
    Transaction held = oneDaySale(QStringLiteral("d08"), QStringLiteral("D-08"), dineIn,
        { oneDayLine(QStringLiteral("kopi"), QStringLiteral("Kopi Susu"), 1, 18000) }, 18000, {}, at(13, 30));
    held.status = QString(TransactionStatuses::Unpaid);
    // The builder set a paid time, which an unpaid order must not have.
    held.paidAt.reset();
    oneDayStore(sales, held);

    // Manual entries come on top of the cash the sales applied: 20000, 20000, 25000 and 10000 for
    // d01, d03, d05 and d06, or 75000 before refunds.
    oneDayEntry(database, QStringLiteral("kas-in-1"), QStringLiteral("in"), 100000, QStringLiteral("Modal tambahan"),
        at(9, 15));
    oneDayEntry(
        database, QStringLiteral("kas-out-1"), QStringLiteral("out"), 15000, QStringLiteral("Beli es batu"), at(14));
    // Another till's entry as the cloud's cash history brings it.
    SeedSql::exec(database,
        "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, sync_status) "
        "VALUES ('dev2-out-1', 'out', 40000, 'Beli gas', 'Dewi', ?, 'synced')",
        { IsoTime::toLocalIso(at(14, 30)) });
}
