/*
 * Builds fixed sales in memory and writes them, with the rows around them, into a test database.
 * The builder functions return plain Transaction values, which the two seeding functions hand to
 * TransactionDao::upsert. Ids written out by hand tie the data together: the commission rows name
 * a sale by id and number, and the second part of the split bill carries the id of the first
 * inside its line. A changed id or amount therefore has to be followed through the other
 * functions.
 */
#include "support/refund_sales.h"

#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "support/seed_sql.h"

#include <QTest>

namespace RefundSales {

Transaction a0007()
{
    TransactionItem nasi(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 2, 25000, 50000);
    // Matches the "Rina" commission row that seed() inserts for this product: 5 percent of 50,000
    // is 2,500.
    nasi.commissionEmployee = QStringLiteral("Rina");
    Transaction sale(QStringLiteral("sale-a7"), QStringLiteral("sale-a7"), QStringLiteral("A-0007"),
        QStringLiteral("dine_in"), QStringLiteral("Kasir Ani"), { nasi }, 50000, 0, 50000,
        { Payment(QStringLiteral("cash"), 50000) });
    // The offset is fixed instead of taken from the machine's zone, so the sale stays the same
    // instant everywhere: 14:07 here is 07:07 UTC.
    sale.createdAt = QDateTime(QDate(2025, 1, 5), QTime(14, 7), Qt::OffsetFromUTC, 7 * 3600);
    sale.customerId = QStringLiteral("cust_r");
    sale.customerName = QStringLiteral("Sari");
    sale.pointsEarned = 10;
    return sale;
}

Transaction b0101()
{
    TransactionItem nasi(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 2, 20000, 40000);
    // Adds nothing to the 100,000 but shares the id "teh" with the line after it, so a lookup by
    // product id alone meets this one first.
    TransactionItem voided(QStringLiteral("teh"), QStringLiteral("Es Teh Batal"), 0, 5000, 0);
    TransactionItem teh(QStringLiteral("teh"), QStringLiteral("Es Teh"), 7, 5000, 35000);
    TransactionItem kopi(QString(), QStringLiteral("Kopi Susu"), 1, 25000, 25000);
    Transaction sale(QStringLiteral("sale-b1"), QStringLiteral("sale-b1"), QStringLiteral("B-0101"),
        QStringLiteral("takeaway"), QStringLiteral("Kasir Budi"), { nasi, voided, teh, kopi }, 100000, 15000, 110000,
        { Payment(QStringLiteral("cash"), 30000), Payment(QStringLiteral("qris_3"), 80000) });
    // Set apart from the constructor's totals, it closes the sum: 100,000 - 5,000 + 15,000 =
    // 110,000, which the two payments also add up to.
    sale.discount = 5000;
    sale.createdAt = QDateTime(QDate(2025, 1, 6), QTime(9, 30), Qt::OffsetFromUTC, 7 * 3600);
    return sale;
}

Transaction splitPart()
{
    TransactionItem nasi(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 1, 25000, 25000);
    TransactionItem teh(QStringLiteral("teh"), QStringLiteral("Es Teh"), 2, 5000, 10000);
    Payment cash(QStringLiteral("cash"), 50000);
    // What counts towards the bill is the applied amount, not the tender: 35,000 - 20,000 leaves
    // the 15,000 that splitRest() pays.
    cash.appliedAmount = 20000;
    cash.changeAmount = 30000;
    Transaction sale(QStringLiteral("sale-s1"), QStringLiteral("sale-s1"), QStringLiteral("S-0201"),
        QStringLiteral("dine_in"), QStringLiteral("Kasir Ani"), { nasi, teh }, 35000, 0, 35000, { cash });
    sale.status = QStringLiteral("partial");
    sale.createdAt = QDateTime(QDate(2025, 1, 6), QTime(12, 0), Qt::OffsetFromUTC, 7 * 3600);
    return sale;
}

Transaction splitRest()
{
    // The id ends in "sale-s1", the id of the sale from splitPart(), and has to change with it.
    TransactionItem rest(
        QStringLiteral("split-sisa-sale-s1"), QStringLiteral("Sisa Pembayaran — S-0201"), 1, 15000, 15000);
    Payment qris(QStringLiteral("qris_3"), 15000);
    qris.appliedAmount = 15000;
    Transaction sale(QStringLiteral("sale-s2"), QStringLiteral("sale-s2"), QStringLiteral("S-0202"),
        QStringLiteral("dine_in"), QStringLiteral("Kasir Ani"), { rest }, 15000, 0, 15000, { qris });
    sale.createdAt = QDateTime(QDate(2025, 1, 6), QTime(12, 5), Qt::OffsetFromUTC, 7 * 3600);
    return sale;
}

void seedSplitBill(LocalDatabase &database, const QString &restStatus)
{
    Transaction rest = splitRest();
    rest.status = restStatus;
    TransactionDao sales(database);
    for (const Transaction &sale : { splitPart(), rest }) {
        // On a failed write QVERIFY2 marks the test failed and returns from this function alone;
        // the second part is then not stored, and the caller runs on.
        const Result<void> stored = sales.upsert(sale);
        QVERIFY2(stored, qPrintable(stored.errorMessage()));
    }
}

void seed(LocalDatabase &database)
{
    SeedSql::exec(database, "INSERT INTO categories (id, name, createdAt) VALUES ('cm', 'Makanan', 'x')");
    SeedSql::exec(database,
        "INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) VALUES "
        "('nasi', 'cm', 'Nasi Goreng', 25000, 5, 'product', 'x'), ('teh', 'cm', 'Es Teh', 5000, 10, 'product', 'x'), "
        "('kopi', 'cm', 'Kopi Susu', 25000, 3, 'product', 'x')");
    SeedSql::exec(database,
        "INSERT INTO customers (id, name, points, sync_status) VALUES ('cust_r', 'Sari', 25, "
        "'synced')");
    // Rows 1 and 2 share one sale, one tied to a product and one with a NULL product; row 3 takes
    // B-0101's grand total of 110,000 as its base.
    SeedSql::exec(database,
        "INSERT INTO commission_records (user_id, order_number, product_id, employee_name, base_amount, "
        "commission_value_type, commission_value, amount, transaction_date, sync_status, status, order_id) VALUES "
        "(1, 'A-0007', 'nasi', 'Rina', 50000, 'percentage', 5, 2500, 'x', 'synced', 'active', 'sale-a7'), "
        "(2, 'A-0007', NULL, 'Dodi', 50000, 'fixed', 1000, 1000, 'x', 'synced', 'active', 'sale-a7'), "
        "(3, 'B-0101', NULL, 'Dodi', 110000, 'fixed', 1000, 1000, 'x', 'synced', 'active', 'sale-b1')");
    TransactionDao sales(database);
    for (const Transaction &sale : { a0007(), b0101() }) {
        const Result<void> stored = sales.upsert(sale);
        QVERIFY2(stored, qPrintable(stored.errorMessage()));
    }
}

} // namespace RefundSales
