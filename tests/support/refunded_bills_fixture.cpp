/*
 * Fills a database with three bills of one day and refunds part or all of each. Small helpers
 * build the payments, lines and sales, billsStore writes a sale, and billsRefund takes a stored
 * sale through RefundProcessing and RefundStore. The bills differ in what makes a refund hard to
 * attribute: one is split over cash and QRIS, one is split with a rounded cash rest, and one has
 * two lines of the same product. Each bill is stored in full before its refund, which looks the
 * bill up in the database.
 */
#include "support/refunded_bills_fixture.h"

#include "models/transaction.h"
#include "orders/refund_computation.h"
#include "orders/refund_processing.h"
#include "store/database/local_database.h"
#include "store/sales/refund_store.h"
#include "store/sales/sale_takings.h"
#include "store/sales/transaction_dao.h"
#include "utils/iso_time.h"

#include <QTest>

namespace {

const QString kBillsDevice = QStringLiteral("DEV1");
const QString kBillsCashier = QStringLiteral("Budi");

// The change is derived, so `applied` must not exceed `tendered`: 20,000 tendered with 16,000
// applied gives 4,000 back. Any method other than "cash" is labelled QRIS.
Payment billsPayment(const QString &method, double tendered, double applied)
{
    Payment payment(method, tendered, std::nullopt,
        method == QLatin1String("cash") ? QStringLiteral("Tunai") : QStringLiteral("QRIS"));
    payment.appliedAmount = applied;
    payment.changeAmount = tendered - applied;
    return payment;
}

// The grand total also fills the place of the lines' total, with 0 between them, so a rounded sale
// carries the rounded figure in both. One time serves as creation and payment.
Transaction billsSale(const QString &id, const QString &number, const QString &type, QList<TransactionItem> items,
    double grandTotal, QList<Payment> payments, const QDateTime &time, const QString &status)
{
    Transaction sale(
        id, id, number, type, kBillsCashier, std::move(items), grandTotal, 0, grandTotal, std::move(payments));
    sale.deviceId = kBillsDevice;
    sale.createdAt = time;
    sale.paidAt = time;
    sale.status = status;
    return sale;
}

TransactionItem billsLine(const QString &id, const QString &name, double quantity, double price)
{
    return TransactionItem(id, name, quantity, price, quantity * price);
}

// The line paying what `partId` left of its bill.
TransactionItem billsRest(const QString &partId, const QString &partNumber, double amount)
{
    // The prefix followed by the part's id links this line to the earlier row. With quantity 1,
    // price and line total both equal the amount left.
    return billsLine(
        QString(SaleTakings::kRemainderPrefix) + partId, QStringLiteral("Sisa Pembayaran — ") + partNumber, 1, amount);
}

void billsStore(LocalDatabase &database, const Transaction &sale)
{
    const Result<void> stored = TransactionDao(database).upsert(sale);
    QVERIFY2(stored, qPrintable(stored.errorMessage()));
}

// As the refund dialog and procedure do: the bill from the chosen row, the
// amount from the units of each of its lines.
void billsRefund(
    LocalDatabase &database, const Transaction &chosen, const QList<double> &quantities, const QDateTime &when)
{
    // Has to outlive `processing`, which is given its address.
    RefundStore store(database);
    const RefundProcessing processing({ &store });
    const Result<RefundProcessing::Bill> bill = processing.billOf(chosen);
    QVERIFY2(bill, qPrintable(bill.errorMessage()));
    // `quantities` is matched to these lines by position, so callers must list the units in this
    // order, with 0 for a line that is kept.
    const QList<TransactionItem> lines = RefundComputation::refundableLines(bill->sale);
    const RefundProcessing::Request request { bill->sale, QStringLiteral("Salah pesan"), QStringLiteral("Ani"),
        RefundComputation::refundLines(lines, quantities),
        RefundComputation::total(lines, quantities, bill->sale.grandTotal), kBillsDevice, kBillsCashier };
    // The key is built from the chosen row's id, so it differs between the refunds seeded here; a
    // second refund of the same row would repeat it.
    const Result<void> written
        = store.write(RefundProcessing::plan(request, *bill, when, QStringLiteral("bills-") + chosen.id, kBillsDevice));
    QVERIFY2(written, qPrintable(written.errorMessage()));
}

} // namespace

QDateTime RefundedBillsFixture::at(int hour, int minute)
{
    // Wall-clock time in the machine's own zone, so the hour reads the same on any machine while
    // the instant differs.
    return QDateTime(kDay, QTime(hour, minute), Qt::LocalTime);
}

void RefundedBillsFixture::seed(LocalDatabase &database)
{
    const QString dineIn = QStringLiteral("dine_in");
    const QString cash = QStringLiteral("cash");
    const QString qris = QStringLiteral("qris_1");
    const QString partial = QString(TransactionStatuses::Partial);
    const QString completed = QString(TransactionStatuses::Completed);

    // The lines come to 25,000 + 2 x 5,000 = 35,000 and the cash covers 20,000, which leaves
    // 15,000 for B-11.
    const Transaction b01 = billsSale(QStringLiteral("b01"), QStringLiteral("B-01"), dineIn,
        { billsLine(QStringLiteral("nasi-goreng"), QStringLiteral("Nasi Goreng"), 1, 25000),
            billsLine(QStringLiteral("teh"), QStringLiteral("Es Teh"), 2, 5000) },
        35000, { billsPayment(cash, 20000, 20000) }, at(9), partial);
    billsStore(database, b01);
    billsStore(database,
        billsSale(QStringLiteral("b11"), QStringLiteral("B-11"), dineIn,
            { billsRest(QStringLiteral("b01"), QStringLiteral("B-01"), 15000) }, 15000,
            { billsPayment(qris, 15000, 15000) }, at(9, 5), completed));
    // Returns the Nasi Goreng and keeps both Es Teh. Its 25,000 is more than either payment of the
    // bill, 20,000 in cash or 15,000 by QRIS.
    billsRefund(database, b01, { 1, 0 }, at(10));

    const Transaction b02 = billsSale(QStringLiteral("b02"), QStringLiteral("B-02"), dineIn,
        { billsLine(QStringLiteral("ayam"), QStringLiteral("Ayam Bakar"), 1, 30600) }, 30600,
        { billsPayment(qris, 15000, 15000) }, at(11), partial);
    billsStore(database, b02);
    // The rest of 15.600 rounded up to the cash step: the row takes 16.000.
    Transaction b12 = billsSale(QStringLiteral("b12"), QStringLiteral("B-12"), dineIn,
        { billsRest(QStringLiteral("b02"), QStringLiteral("B-02"), 15600) }, 16000,
        { billsPayment(cash, 20000, 16000) }, at(11, 5), completed);
    // 16,000 - 15,600, the part of this row's total that no line explains. Together the two rows
    // take 31,000 for a bill of 30,600.
    b12.roundingAmount = 400;
    billsStore(database, b12);
    // Starts from the row holding the rest, where the refund of B-01 started from the first part.
    billsRefund(database, b12, { 1 }, at(12));

    // Built directly because billsLine would make the total 1 x 10,000; here the extra of 2,000
    // brings it to 12,000.
    TransactionItem withCheese(QStringLiteral("nasi"), QStringLiteral("Nasi"), 1, 10000, 12000);
    withCheese.extras = QList<QVariantMap> { { { QStringLiteral("id"), QStringLiteral("keju") },
        { QStringLiteral("name"), QStringLiteral("Keju") }, { QStringLiteral("price"), 2000.0 } } };
    const Transaction s03 = billsSale(QStringLiteral("s03"), QStringLiteral("S-03"), QStringLiteral("takeaway"),
        { withCheese, billsLine(QStringLiteral("nasi"), QStringLiteral("Nasi"), 1, 10000) }, 22000,
        { billsPayment(cash, 22000, 22000) }, at(13), completed);
    billsStore(database, s03);
    // Keeps the line with cheese and returns the plain one worth 10,000. Both have the same id and
    // name, so their position and extras tell them apart.
    billsRefund(database, s03, { 0, 1 }, at(13, 30));
}
