/*
 * Fills a test database with sales whose report figures are known in advance. Sales built as
 * Transaction objects go through TransactionDao, while categories, products, cash entries and
 * customers are written as plain SQL. seedMarch() writes a small varied month, and seedDays()
 * writes bulk rows with one prepared statement inside one transaction. Failures are raised with
 * QFAIL, so these functions have to run inside a Qt test.
 */
#include "support/report_sales_seed.h"

#include "models/transaction.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/seed_sql.h"
#include "utils/iso_time.h"

#include <QTest>

namespace {

QDateTime seedAt(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// The line's id is "p-" plus the name, so it shares only the name with products p1 to p3 stored by
// seedMarch(). The line total is fixed here as quantity times price; extras added afterwards do
// not change it.
TransactionItem seedLine(const QString &name, double quantity, double price)
{
    return TransactionItem(QStringLiteral("p-") + name, name, quantity, price, quantity * price);
}

Transaction seedSale(const QString &id, const QString &cashier, const QString &type, QList<TransactionItem> items,
    double total, QList<Payment> payments)
{
    // The caller's total is taken as it stands and is not summed from the lines. T2's lines come
    // to 85,000, and the 80,000 passed for it already has its 5,000 discount taken off.
    Transaction sale(
        id, id, QStringLiteral("A-") + id, type, cashier, std::move(items), total, 0, total, std::move(payments));
    return sale;
}

} // namespace

namespace ReportSalesSeed {

void insert(LocalDatabase &database, const Transaction &sale)
{
    const Result<void> done = TransactionDao(database).insert(sale);
    // QFAIL marks the test as failed and returns from this function only, so seedMarch() goes on
    // to its next sale.
    if (!done)
        QFAIL(qPrintable(done.errorMessage()));
}

// The single line has quantity 1 and the whole total as its price, so line, payment and sale
// agree. An empty `paid` leaves the sale without a payment time, as for T4 and T6.
Transaction plainSale(
    const QString &id, const QString &status, const QDateTime &created, std::optional<QDateTime> paid, double total)
{
    Transaction sale = seedSale(id, QStringLiteral("Kasir"), QStringLiteral("dine_in"),
        { seedLine(QStringLiteral("Nasi Goreng"), 1, total) }, total, { Payment(QStringLiteral("cash"), total) });
    sale.status = status;
    sale.createdAt = created;
    sale.paidAt = paid;
    return sale;
}

void seedMarch(LocalDatabase &database)
{
    const QString now = IsoTime::toLocalIso(kNow);
    SeedSql::exec(database,
        "INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Makanan', ?), ('c2', 'Minuman', ?)", { now, now });
    SeedSql::exec(database,
        "INSERT INTO products (id, categoryId, name, price, createdAt) VALUES ('p1', 'c1', 'Nasi Goreng', 25000, ?), "
        "('p2', 'c1', 'Ayam Bakar', 30000, ?), ('p3', 'c2', 'Es Teh', 5000, ?)",
        { now, now, now });

    // Telur is attached after seedLine() has set the line total, so that total stays at 2 x 25,000
    // = 50,000.
    TransactionItem friedRice = seedLine(QStringLiteral("Nasi Goreng"), 2, 25000);
    friedRice.extras = QList<QVariantMap> { { { QStringLiteral("name"), QStringLiteral("Telur") },
        { QStringLiteral("quantity"), 1 }, { QStringLiteral("price"), 5000 } } };
    Transaction t1 = seedSale(QStringLiteral("T1"), QStringLiteral("Kasir Pagi"), QStringLiteral("dine_in"),
        { friedRice, seedLine(QStringLiteral("Es Teh"), 2, 5000) }, 66600, { Payment(QStringLiteral("cash"), 66600) });
    t1.createdAt = seedAt(10, 9, 15);
    t1.paidAt = seedAt(10, 9, 20);
    t1.pointsEarned = 6;
    t1.customerName = QStringLiteral("Member 01");
    insert(database, t1);

    Transaction t2 = seedSale(QStringLiteral("T2"), QStringLiteral("Kasir Pagi"), QStringLiteral("takeaway"),
        { seedLine(QStringLiteral("Nasi Goreng"), 1, 25000), seedLine(QStringLiteral("Ayam Bakar"), 2, 30000) }, 80000,
        { Payment(QStringLiteral("cash"), 50000), Payment(QStringLiteral("qris_7"), 30000) });
    t2.createdAt = seedAt(10, 12, 0);
    t2.paidAt = seedAt(10, 12, 5);
    t2.discount = 5000;
    t2.mdrAmount = 210;
    t2.pointsRedeemed = 2;
    insert(database, t2);

    Transaction t3 = seedSale(QStringLiteral("T3"), QString(), QString(),
        { seedLine(QStringLiteral("Ayam Bakar"), 1, 35000) }, 35000, { Payment(QStringLiteral("edc_3"), 35000) });
    t3.createdAt = seedAt(11, 19, 30);
    t3.paidAt = seedAt(11, 19, 31);
    t3.roundingAmount = 200;
    t3.mdrAmount = 450;
    insert(database, t3);
    // Makes the column a real NULL, whatever the insert stored for the empty order type, so
    // reports meet a row without one.
    SeedSql::exec(database, "UPDATE transactions SET orderType = NULL WHERE id = 'T3'");

    insert(database, plainSale(QStringLiteral("T4"), QStringLiteral("voided"), seedAt(11, 10, 0), {}, 25000));
    insert(database,
        plainSale(QStringLiteral("T5"), QStringLiteral("refunded"), seedAt(12, 9, 0), seedAt(12, 9, 1), 10000));
    insert(database, plainSale(QStringLiteral("T6"), QStringLiteral("unpaid"), seedAt(12, 11, 0), {}, 40000));

    SeedSql::exec(database,
        "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt) VALUES "
        "('k1', 'in', 200000, 'Modal awal', 'Kasir Pagi', '2026-03-10T08:00:00.000'), "
        "('k2', 'out', 20000, 'Beli es', 'Kasir Pagi', '2026-03-10T15:00:00.000'), "
        "('k3', 'refund', 10000, 'Refund A-T5', NULL, '2026-03-12T09:01:00.000')");
    SeedSql::exec(
        database, "INSERT INTO customers (id, name, points) VALUES ('m1', 'Member 01', 40), ('m2', 'Member 02', 10)");
}

void seedDays(LocalDatabase &database, const QDate &first, int days, int perDay)
{
    sql::Database &db = *database.database();
    sql::Transaction batch(db);
    // Numbered parameters let three values fill six columns: ?1 is id, orderId and orderNumber, ?2
    // is grandTotal, ?3 is createdAt and paidAt.
    sql::Statement statement = db.prepare(
        "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
        "grandTotal, status, createdAt, paidAt, sync_status) VALUES (?1, ?1, ?1, 'dine_in', 'Kasir', "
        "'[{\"productId\":\"p1\",\"productName\":\"Nasi Goreng\",\"quantity\":1,\"price\":10000,\"total\":10000}]', "
        "'[{\"method\":\"cash\",\"amount\":10000,\"methodLabel\":\"Tunai\"}]', 10000, ?2, 'completed', ?3, ?3, "
        "'synced')");
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        for (int i = 0; i < perDay; ++i) {
            // Sales are one minute apart from 08:00. QTime wraps at midnight, so from the 961st
            // sale of a day the times start again at 00:00 of the same date.
            const QDateTime at(day, QTime(8, 0).addSecs(i * 60));
            const QString id = QStringLiteral("Y%1-%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(i);
            // Totals vary so a sum over the wrong rows shows.
            statement.bindAll(id, double(10000 + d * 7 + i), IsoTime::toLocalIso(at));
            if (Result<void> done = statement.exec(); !done)
                QFAIL(qPrintable(done.errorMessage()));
            // SQLite takes new bindings only on a statement that has been reset, so this must come
            // before the next bindAll().
            statement.reset();
        }
    }
    if (Result<void> committed = batch.commit(); !committed)
        QFAIL(qPrintable(committed.errorMessage()));
}

} // namespace ReportSalesSeed
