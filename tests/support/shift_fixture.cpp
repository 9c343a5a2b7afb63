/*
 * Fills a database with one fixed day of sales and cash drawer entries, so that tests can compare
 * shift figures with known totals. Every time comes from a helper that pins the date, and is
 * turned into ISO text before it is stored. Seeding writes two literal tables of rows with fixed
 * ids, sales first and then cash entries. Marking sales as uploaded changes only rows already
 * there, so it comes after seeding.
 */
#include "support/shift_fixture.h"

#include "support/seed_sql.h"
#include "utils/iso_time.h"

#include <QVariantList>

namespace {

struct FixtureSale
{
    const char *id;
    const char *status;
    double grandTotal;
    QVariant methodType;
    const char *payments;
    const char *items;
    // Converted to text only in the INSERT. paidAt arrives already converted, since an unpaid sale
    // needs an empty value there.
    QDateTime createdAt;
    QVariant paidAt;
    QVariant device;
};

QVariant fixtureIso(const QDateTime &time)
{
    return IsoTime::toLocalIso(time);
}

} // namespace

QDateTime ShiftFixture::shiftStart()
{
    return at(8, 0);
}

QDateTime ShiftFixture::at(int hour, int minute)
{
    // Local time keeps 08:00 at 08:00 in whatever zone the tests run. Qt replaces an invalid time
    // with midnight, so at(24) gives 00:00 of this same day, not of the next.
    return QDateTime(QDate(2025, 1, 5), QTime(hour, minute), Qt::LocalTime);
}

void ShiftFixture::seed(LocalDatabase &database)
{
    // An invalid QVariant marks a column without a value. T2 passes a null QString instead, which
    // is a valid QVariant around a null string, so both forms are covered.
    const QVariant none;
    const QVariant dev1 = kDevice;
    // The cash figure of 200.000 is T1 75.000 (the total, not the 100.000 handed over), T2 50.000,
    // T4 40.000, T8 10.000 and T9 25.000. So a refunded sale still counts as taken, and a
    // completed sale with empty payments counts as cash. T2 holds its extras as a JSON string
    // where T1 has an array.
    const FixtureSale sales[] = {
        { "T1", "completed", 75000, none, R"([{"method":"cash","amount":100000,"methodLabel":"Tunai"}])",
            R"([{"productId":"p-teh","productName":"Es Teh","quantity":2,"price":5000},)"
            R"({"productId":"p-nasi","productName":"Nasi Goreng","quantity":2,"price":32500,)"
            R"("extras":[{"id":"x1","name":"Telur"}]}])",
            at(8, 30), fixtureIso(at(8, 35)), dev1 },
        { "T2", "completed", 80000, QString(),
            R"([{"method":"cash","amount":50000,"methodLabel":"Tunai"},)"
            R"({"method":"qris_3","amount":30000,"methodLabel":"QRIS BCA"}])",
            R"([{"productId":"p-nasi","productName":"Nasi Goreng","quantity":2,"price":40000,)"
            R"("extras":"[{\"id\":\"x1\",\"name\":\"Telur\"}]"}])",
            at(9, 0), fixtureIso(at(9, 5)), dev1 },
        { "T3", "completed", 100000, QStringLiteral("debit"), R"([{"method":"edc_2","amount":100000}])",
            R"([{"productId":"p-steak","productName":"Steak","quantity":1,"price":100000}])", at(9, 30),
            fixtureIso(at(9, 32)), dev1 },
        { "T4", "refunded", 40000, none, R"([{"method":"cash","amount":40000,"methodLabel":"Tunai"}])",
            R"([{"productId":"p-kopi","productName":"Kopi","quantity":2,"price":20000}])", at(9, 40),
            fixtureIso(at(9, 41)), dev1 },
        { "T5", "voided", 60000, none, R"([{"method":"cash","amount":60000}])",
            R"([{"productId":"p-kopi","productName":"Kopi","quantity":3,"price":20000}])", at(9, 50),
            fixtureIso(at(9, 51)), dev1 },
        { "T6", "unpaid", 30000, none, "[]",
            R"([{"productId":"p-susu","productName":"Susu","quantity":3,"price":10000}])", at(10, 0), none, dev1 },
        { "T7", "completed", 90000, none, R"([{"method":"cash","amount":90000}])",
            R"([{"productId":"p-teh","productName":"Es Teh","quantity":9,"price":10000}])", at(10, 10),
            fixtureIso(at(10, 11)), QStringLiteral("DEV2") },
        { "T8", "completed", 10000, none, "[]",
            R"([{"productId":"p-teh","productName":"Es Teh","quantity":1,"price":10000}])", at(10, 20),
            fixtureIso(at(10, 21)), none },
        { "T9", "completed", 25000, none, R"([{"method":"cash","amount":25000,"methodLabel":"Tunai"}])",
            R"([{"productId":"p-kopi","productName":"Kopi","quantity":1,"price":25000}])", at(7, 0),
            fixtureIso(at(10, 30)), dev1 },
    };
    for (const FixtureSale &sale : sales) {
        // sync_status and synced are not named here, so new rows take the column defaults.
        SeedSql::exec(database,
            "INSERT INTO transactions (id, orderId, orderNumber, cashierName, status, grandTotal, paymentMethodType, "
            "payments, items, createdAt, paidAt, device_id) VALUES (?, ?, ?, 'Budi', ?, ?, ?, ?, ?, ?, ?, ?)",
            { QString::fromLatin1(sale.id), QStringLiteral("o-") + QString::fromLatin1(sale.id),
                QString::fromLatin1(sale.id), QString::fromLatin1(sale.status), sale.grandTotal, sale.methodType,
                QString::fromUtf8(sale.payments), QString::fromUtf8(sale.items), fixtureIso(sale.createdAt),
                sale.paidAt, sale.device });
    }
    const QVariant kopiBack = QStringLiteral(R"([{"productName":"Kopi","quantity":2,"price":20000}])");
    // Drawer cash is 500.000 + 200.000 + 50.000 - 60.000 = 690.000, where 60.000 is E2 plus E4.
    // The refund E3 is not taken off again, because E4 already carries the same 40.000.
    const struct
    {
        const char *id;
        const char *type;
        double amount;
        const char *notes;
        QDateTime at;
        QVariant device;
        QVariant refundItems;
        const char *cashier = "Budi";
    } entries[] = {
        { "E1", "in", 50000, "Tambah receh", at(8, 10), dev1, none },
        { "E2", "out", 20000, "Beli es", at(9, 10), dev1, none },
        { "E3", "refund", 40000, "Refund T4", at(9, 45), dev1, kopiBack },
        { "E4", "out", 40000, "Refund T4", at(9, 45), dev1, none },
        // Before the shift: not counted.
        { "E0", "out", 99000, "Kemarin", at(7, 30), dev1, none },
        // Another till's cash out, pulled from the cloud: not this drawer's.
        { "E5", "out", 15000, "Kasir 2 beli gas", at(9, 20), none, none, "Dewi" },
    };
    for (const auto &entry : entries) {
        SeedSql::exec(database,
            "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, device_id, "
            "refund_items) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { QString::fromLatin1(entry.id), QString::fromLatin1(entry.type), entry.amount,
                QString::fromUtf8(entry.notes), QString::fromLatin1(entry.cashier), fixtureIso(entry.at), entry.device,
                entry.refundItems });
    }
}

void ShiftFixture::markAllUploaded(LocalDatabase &database)
{
    // There is no WHERE clause, so every transaction in the table changes, not just the seeded
    // ones. Cash entries keep their state.
    SeedSql::exec(database, "UPDATE transactions SET sync_status = 'synced', synced = 1");
}
