/*
 * Checks the stock report of one day against a seeded database. Each test reads the lines through
 * OwnedCatalogueRecords, flattens them into text rows and compares whole tables, so order,
 * rounding and missing rows are tested together with the sums. The store is opened and seeded anew
 * before each test function; a test that needs more sales or receipts inserts them with plain SQL
 * and reads again. Units, low-stock marks and number formatting are checked on InventoryCounter
 * directly, without the database.
 */
#include "services/catalogue/inventory_counter.h"
#include "store/database/local_database.h"
#include "support/database_stores.h"
#include "support/inventory_seed.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// One line becomes name|type|unit|initial|received|sold|current, with the figures passed through
// formatNum. A failed comparison therefore shows the whole row, and the expected text depends on
// formatNum's rounding.
QString inventoryFigures(const InventoryCounter::Line &line)
{
    return QStringList { line.name, line.type, line.unit, InventoryCounter::formatNum(line.initialStock),
        InventoryCounter::formatNum(line.stockIn), InventoryCounter::formatNum(line.sold),
        InventoryCounter::formatNum(line.currentStock) }
        .join(QLatin1Char('|'));
}

QStringList inventoryTable(const QList<InventoryCounter::Line> &lines)
{
    QStringList table;
    for (const InventoryCounter::Line &line : lines)
        table << inventoryFigures(line);
    return table;
}

} // namespace

class TestInventoryCounter : public QObject
{
    Q_OBJECT

private:
    ScratchStore m_store;

    // The day to count is a parameter, so no test depends on the machine's clock. A failed read is
    // logged and becomes an empty list, which makes a table comparison fail with the reason in the
    // log.
    QList<InventoryCounter::Line> countedOn(const QDateTime &now)
    {
        Result<QList<InventoryCounter::Line>> lines = OwnedCatalogueRecords(*m_store.db()).inventoryLines(now);
        if (!lines)
            qWarning() << lines.errorMessage();
        return lines ? lines.value() : QList<InventoryCounter::Line> {};
    }

private Q_SLOTS:
    // QTest runs this before each test function, so rows inserted by one test do not reach the
    // sums of the next.
    void init()
    {
        m_store.open(QStringLiteral("inventory"));
        InventorySeed::seed(*m_store.db());
    }
    void cleanup() { m_store.close(); }

    void todaysSalesAndReceipts()
    {
        // Materials first, then products kept in stock on the product; the
        // recipe product and the untracked one get no line. Yesterday's sale
        // and the voided one count for nothing; extras are not counted.
        QCOMPARE(inventoryTable(countedOn(InventorySeed::kDay)),
            (QStringList {
                "Gula|Bahan Baku|gr|560|0|60|500", "Susu|Bahan Baku|ml|0|0|0|0", "Donat|Produk|Porsi|6|0|2|4" }));

        // Received today counts; yesterday's receipt does not.
        SeedSql::exec(*m_store.db(),
            "INSERT INTO stock_history (id, itemId, itemType, date, stockIn, createdAt) VALUES "
            "('h1', 'gula', 'raw_material', '2026-03-01', 100, '2026-03-01T07:00:00.000'), "
            "('h2', 'gula', 'raw_material', '2026-02-28', 40, '2026-02-28T07:00:00.000'), "
            "('h3', 'donat', 'product', '2026-03-01', 2.5, '2026-03-01T00:00:00.000')");
        // Current and sold stay as they were, and the initial figure is worked back from them:
        // current + sold - received. Gula gives 500 + 60 - 100 = 460, Donat 4 + 2 - 2.5 = 3.5.
        QCOMPARE(inventoryTable(countedOn(InventorySeed::kDay)),
            (QStringList {
                "Gula|Bahan Baku|gr|460|100|60|500", "Susu|Bahan Baku|ml|0|0|0|0", "Donat|Produk|Porsi|3.5|2.5|2|4" }));

        // The next day starts again from nothing sold.
        QCOMPARE(inventoryTable(countedOn(InventorySeed::kDay.addDays(1))).first(),
            QStringLiteral("Gula|Bahan Baku|gr|500|0|0|500"));
    }

    // The seed already sold 2 Donat. b1 adds 1 and stops at the entry 5, so its later 10 is lost;
    // b2 and b3 add nothing; in b4 the entry without a quantity adds nothing and the next adds
    // 0.5. Sold is 2 + 1 + 0.5 = 3.5, and the initial stock 4 + 3.5 = 7.5.
    void aBadSaleKeepsWhatItAddedAndTheNextGoesOn()
    {
        SeedSql::exec(*m_store.db(),
            "INSERT INTO transactions (id, orderId, items, status, createdAt) VALUES "
            "('b1', 'b1', "
            "'[{\"productName\":\"Donat\",\"quantity\":1},5,{\"productName\":\"Donat\",\"quantity\":10}]', "
            "'completed', '2026-03-01T10:00:00.000'), "
            "('b2', 'b2', 'bukan json', 'completed', '2026-03-01T10:01:00.000'), "
            "('b3', 'b3', '[{\"productName\":\"Donat\",\"quantity\":\"x\"}]', 'completed', '2026-03-01T10:02:00.000'), "
            "('b4', 'b4', '[{\"productName\":\"Donat\"},{\"productName\":\"Donat\",\"quantity\":0.5}]', 'completed', "
            "'2026-03-01T10:03:00.000')");
        QCOMPARE(
            inventoryTable(countedOn(InventorySeed::kDay)).last(), QStringLiteral("Donat|Produk|Porsi|7.5|0|3.5|4"));
    }

    void unitAndMarks()
    {
        InventorySource source;
        // The third field, the unit, is left unset; the report shows a dash for it.
        source.materials = { { QStringLiteral("m"), QStringLiteral("Garam"), std::nullopt, 1 } };
        QCOMPARE(InventoryCounter::lines(source).first().unit, QStringLiteral("-"));

        // Both edges are covered: 5 itself is still Low while 5.5 has no mark, and 0 and anything
        // negative tried here are Out, not Low.
        const QList<std::pair<double, InventoryCounter::Mark>> marks { { 5, InventoryCounter::Mark::Low },
            { 5.5, InventoryCounter::Mark::None }, { 0.5, InventoryCounter::Mark::Low },
            { 0, InventoryCounter::Mark::Out }, { -2, InventoryCounter::Mark::Out } };
        for (const auto &[stock, mark] : marks)
            QVERIFY2(InventoryCounter::mark(stock) == mark, qPrintable(QString::number(stock)));
        // Whole numbers lose their decimals, others round to one place (1.26 gives 1.3), and a
        // missing figure reads as 0.
        QCOMPARE(InventoryCounter::formatNum(12.0), QStringLiteral("12"));
        QCOMPARE(InventoryCounter::formatNum(1.26), QStringLiteral("1.3"));
        QCOMPARE(InventoryCounter::formatNum(-2.0), QStringLiteral("-2"));
        QCOMPARE(InventoryCounter::formatNum(std::nullopt), QStringLiteral("0"));
    }
};

QIV_TEST_CLASS(TestInventoryCounter)
#include "tst_inventory_counter.moc"
