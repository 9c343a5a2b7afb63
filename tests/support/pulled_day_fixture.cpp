/*
 * Fills a test database with one fixed trading day. `seed` writes the payment methods, then hands
 * a table of sales row by row to `writePulled`, and last adds a single cash entry through
 * CashEntryStore. The sales go in by plain SQL, so they keep exactly the shapes spelled out here,
 * gaps in their payments included. The device of a row alone decides whether it is stored as this
 * till's own sale or as a pulled one. Sale and cash entry times come from `at`, so they are local
 * times on kDay.
 */
#include "support/pulled_day_fixture.h"

#include "store/sales/cash_entry_store.h"
#include "support/seed_sql.h"
#include "utils/iso_time.h"

#include <QTest>

namespace {

// Plain data for one insert. The text members point at string literals, so the struct owns nothing
// and copies cheaply.
struct PulledRow
{
    // Stored three times, as id, orderId and sync_id, so a test can find the row by any of them.
    const char *id;
    const char *number;
    QDateTime time;
    // "DEV2", "DEV1" (written here, paid then) or none (a cloud row without a till).
    QVariant device;
    // Read as UTF-8, like items and payments, where one product name holds a dash outside Latin-1;
    // the other texts are read as Latin-1.
    const char *cashier;
    const char *status;
    // Written as subtotal and grandTotal alike. In the table below it equals the sum of the item
    // totals, e.g. 20000 + 15000 = 35000 for "p05".
    double grandTotal;
    const char *items;
    const char *payments;
};

void writePulled(LocalDatabase &database, const PulledRow &row)
{
    // An empty device differs from "DEV1", so a row without a till is stored as a pulled one too,
    // with a NULL device_id.
    const bool here = row.device == QVariant(QStringLiteral("DEV1"));
    // One text serves as createdAt and, on this till's rows, as paidAt, so the two are equal
    // there.
    const QString time = IsoTime::toLocalIso(row.time);
    // Pulled rows carry no paid time and are synced already; this till's own
    // are paid in its shift and wait for their upload.
    SeedSql::exec(database,
        "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
        "grandTotal, status, createdAt, paidAt, shiftId, device_id, sync_id, sync_status, synced) "
        "VALUES (?, ?, ?, 'dine_in', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { QString::fromLatin1(row.id), QString::fromLatin1(row.id), QString::fromLatin1(row.number),
            QString::fromUtf8(row.cashier), QString::fromUtf8(row.items), QString::fromUtf8(row.payments),
            row.grandTotal, row.grandTotal, QString::fromLatin1(row.status), time, here ? QVariant(time) : QVariant(),
            here ? QVariant(IsoTime::toLocalIso(PulledDayFixture::at(8))) : QVariant(), row.device,
            QString::fromLatin1(row.id), here ? QStringLiteral("pending") : QStringLiteral("synced"), here ? 0 : 1 });
}

} // namespace

QDateTime PulledDayFixture::at(int hour, int minute)
{
    return QDateTime(kDay, QTime(hour, minute), Qt::LocalTime);
}

void PulledDayFixture::seed(LocalDatabase &database)
{
    // The payments below name these methods by type and id joined with an underscore: "qris" and
    // "pm-qris" give "qris_pm-qris", "edc" and "5" give "edc_5". Changing an id here means
    // changing those keys as well.
    for (const auto &[id, name, type] :
        { std::tuple { "pm-qris", "QRIS BCA", "qris" }, std::tuple { "3", "QRIS BRI", "qris" },
            std::tuple { "5", "EDC BRI", "edc" }, std::tuple { "7", "Transfer BCA", "transfer" } })
        SeedSql::exec(database, "INSERT INTO payment_methods (id, name, type) VALUES (?, ?, ?)",
            { QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(type) });

    const QVariant here(QStringLiteral("DEV1"));
    const QVariant other(QStringLiteral("DEV2"));
    // Listed in time order, which is also the order of insertion. The payment amounts need not
    // match the totals: "p05" stores a tender of 50000 on a bill of 35000, and only its rest of
    // 15000 in "p05-s2" shows that the part came to 20000.
    const PulledRow rows[] = {
        { "t01", "T-01", at(9), here, "Budi", "completed", 20000,
            R"([{"productId":"nasi","productName":"Nasi Goreng","quantity":1,"price":20000,"total":20000}])",
            R"([{"method":"cash","amount":50000,"reference":null,"methodLabel":"Tunai","applied_amount":20000,)"
            R"("change_amount":30000}])" },
        { "t02", "T-02", at(9, 30), here, "Budi", "completed", 30000,
            R"([{"productId":"kopi","productName":"Kopi Susu","quantity":2,"price":15000,"total":30000}])",
            R"([{"method":"qris_pm-qris","amount":30000,"reference":null,"methodLabel":"QRIS BCA",)"
            R"("applied_amount":30000,"change_amount":0}])" },
        { "p01", "P-01", at(10), other, "Dewi", "completed", 25500,
            R"([{"productId":"ayam","productName":"Ayam Bakar","quantity":1,"price":25500,"total":25500}])",
            R"([{"method":"edc_5","amount":0,"reference":"","methodLabel":"edc_5"}])" },
        { "p02", "P-02", at(10, 30), other, "Dewi", "completed", 10000,
            R"([{"productId":"roti","productName":"Roti Bakar","quantity":1,"price":10000,"total":10000}])",
            R"([{"method":"transfer_7","amount":0,"reference":"","methodLabel":"transfer_7"}])" },
        { "p03", "P-03", at(11), other, "Dewi", "completed", 15000,
            R"([{"productId":"teh","productName":"Es Teh","quantity":3,"price":5000,"total":15000}])",
            R"([{"method":"cash","amount":20000,"reference":"","methodLabel":"cash","change_amount":5000}])" },
        { "p04", "P-04", at(11, 30), other, "Dewi", "completed", 12000,
            R"([{"productId":"kopi","productName":"Kopi Susu","quantity":1,"price":12000,"total":12000}])",
            R"([{"method":"qris_pm-qris","amount":12000,"reference":"","methodLabel":"qris_pm-qris"}])" },
        { "p05", "P-05", at(12), other, "Dewi", "partial", 35000,
            R"([{"productId":"nasi","productName":"Nasi Goreng","quantity":1,"price":20000,"total":20000},)"
            R"({"productId":"teh","productName":"Es Teh","quantity":3,"price":5000,"total":15000}])",
            R"([{"method":"cash","amount":50000,"reference":"","methodLabel":"cash"}])" },
        { "p05-s2", "P-05-S2", at(12, 10), other, "Dewi", "completed", 15000,
            R"([{"productId":"split-sisa-p05","productName":"Sisa Pembayaran — P-05","quantity":1,"price":15000,)"
            R"("total":15000}])",
            R"([{"method":"qris_3","amount":15000,"reference":"","methodLabel":"qris_3"}])" },
        { "p07", "P-07", at(13), other, "Dewi", "partial", 40000,
            R"([{"productId":"kopi","productName":"Kopi Susu","quantity":2,"price":15000,"total":30000},)"
            R"({"productId":"roti","productName":"Roti Bakar","quantity":1,"price":10000,"total":10000}])",
            R"([{"method":"cash","amount":50000,"reference":"","methodLabel":"cash","applied_amount":"abc",)"
            R"("change_amount":25000}])" },
        { "p08", "P-08", at(13, 30), QVariant(), "Budi", "completed", 8000,
            R"([{"productId":"pisang","productName":"Pisang Goreng","quantity":1,"price":8000,"total":8000}])",
            R"([{"method":"edc_5","amount":0,"reference":"","methodLabel":"edc_5"}])" },
    };
    for (const PulledRow &row : rows)
        writePulled(database, row);

    // Unlike the sales, this entry goes through the store. Its amount is not whole rupiah, so sums
    // that include it carry a fraction.
    const Result<void> written = CashEntryStore(database).insertManual({ QStringLiteral("old-refund-out"),
        QStringLiteral("out"), 5714.2857, QStringLiteral("Pengeluaran Kas – Refund R-T-00"), QStringLiteral("Budi"),
        IsoTime::toLocalIso(at(14)), QStringLiteral("DEV1") });
    // On failure QVERIFY2 marks the running test as failed and returns from `seed` only; the
    // calling test function carries on.
    QVERIFY2(written, qPrintable(written.errorMessage()));
}
