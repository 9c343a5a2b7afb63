/*
 * One script fills a database with materials, products and three sales placed around kDay, so that
 * stock and usage for that day can be checked. The rows named by others, such as categories and
 * materials, are inserted before those that refer to them.
 */
#include "inventory_seed.h"

#include "store/database/local_database.h"

#include <QTest>

const QDateTime InventorySeed::kDay(QDate(2026, 3, 1), QTime(15, 0));

void InventorySeed::seed(LocalDatabase &database)
{
    // The sales differ in what puts them on 1 March. t1 was created on 28 February at 23:50 but
    // paid on 1 March; t2 was created on 1 March but is voided; t3 is completed, from the evening
    // before, with no payment time. By payment day only t1 counts: its 3 Kopi Susu at 20 gr each
    // use 60 gr of gula by recipe, before its extra.
    const Result<void> seeded = database.database()->execScript(
        "INSERT INTO raw_materials (id, name, unit, stock, cost, createdAt) VALUES "
        "('gula', 'Gula', 'gr', 500, 1, '2026-01-01T00:00:00.000'), "
        "('susu', 'Susu', 'ml', 0, 1, '2026-01-01T00:00:00.000');"
        "INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Menu', '2026-01-01T00:00:00.000');"
        "INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) VALUES "
        "('kopi', 'c1', 'Kopi Susu', 18000, 0, 'recipe', '2026-01-01T00:00:00.000'), "
        "('donat', 'c1', 'Donat', 8000, 4, 'product', '2026-01-01T00:00:00.000'), "
        "('teh', 'c1', 'Teh', 5000, 9, 'none', '2026-01-01T00:00:00.000');"
        "INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES "
        "('prm_kopi_gula', 'kopi', 'gula', 20, 'gr');"
        "INSERT INTO transactions (id, orderId, items, status, createdAt, paidAt) VALUES "
        "('t1', 'o1', '[{\"productName\":\"Kopi Susu\",\"quantity\":3,\"extras\":[{\"name\":\"Gula\",\"quantity\":1}]},"
        "{\"productName\":\"Donat\",\"quantity\":2},{\"productName\":\"Teh\",\"quantity\":1}]', 'completed', "
        "'2026-02-28T23:50:00.000', '2026-03-01T08:00:00.000'), "
        "('t2', 'o2', '[{\"productName\":\"Donat\",\"quantity\":5}]', 'voided', '2026-03-01T09:00:00.000', NULL), "
        "('t3', 'o3', '[{\"productName\":\"Kopi Susu\",\"quantity\":5}]', 'completed', "
        "'2026-02-28T20:00:00.000', NULL);");
    // On failure this macro records the error and returns from seed alone, so the calling test
    // goes on unless it checks for itself.
    QVERIFY2(seeded, qPrintable(seeded.errorMessage()));
}
