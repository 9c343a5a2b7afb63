/*
 * Reads the components of one package from a scratch database and checks order, record fields and
 * odd values. The rows are written by raw SQL, which lets the test store text in number columns
 * and a component whose product does not exist. PackageItemStore must return all of them without
 * an error, leaving the judgement to its caller.
 */
#include "store/catalogue/package_item_store.h"
#include "store/database/local_database.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

// The components of a package as the selling screen prices them: read once
// into their record, odd stored values kept for the plan to judge.
class TestPackageItemStore : public QObject
{
    Q_OBJECT

private:
    ScratchStore m_store;

    void script(const char *sqlText)
    {
        const Result<void> done = m_store.db()->database()->execScript(sqlText);
        QVERIFY2(done, qPrintable(done.errorMessage()));
    }

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("package_items")); }
    void cleanup() { m_store.close(); }

    void componentsAreReadIntoTheirRecord()
    {
        // Both components have sortOrder 0 and i2 is inserted before i1, so only sorting by id
        // puts kopi ahead of teh. SQLite keeps text such as seribu or dua in a number column when
        // it cannot be converted.
        script("INSERT INTO products (id, categoryId, name, price, photoPath, isAvailable, createdAt) VALUES "
               "('paket', 'c1', 'Paket Hemat', 25000, NULL, 1, '2026-01-01T00:00:00.000'), "
               "('kopi', 'c1', 'Kopi', 18000, 'foto/kopi.jpg', 0, '2026-01-01T00:00:00.000'), "
               "('teh', 'c2', 'Teh', 'seribu', NULL, NULL, '2026-01-01T00:00:00.000');"
               "INSERT INTO product_package_items (id, packageProductId, componentProductId, quantity, sortOrder) "
               "VALUES ('i2', 'paket', 'teh', 'dua', 0), ('i1', 'paket', 'kopi', 2, 0);");
        // A product removed while the foreign keys were off leaves its component behind.
        QVERIFY(m_store.db()->database()->setForeignKeysEnabled(false));
        // The position -1 puts this orphan ahead of the two at 0.
        script("INSERT INTO product_package_items (id, packageProductId, componentProductId, quantity, sortOrder) "
               "VALUES ('i0', 'paket', 'hilang', 1, -1);");
        // SQLite does not recheck existing rows when enforcement comes back on, so the orphan
        // stays for the read.
        QVERIFY(m_store.db()->database()->setForeignKeysEnabled(true));

        const Result<QList<PackageComponentRecord>> read = PackageItemStore(*m_store.db()).components("paket");
        QVERIFY2(read, qPrintable(read.errorMessage()));
        const QList<PackageComponentRecord> &components = read.value();
        QCOMPARE(components.size(), 3);

        // By position, then by id.
        QCOMPARE(components.at(0).componentProductId, QString("hilang"));
        // The component is still listed, with its product id but an empty product.
        QVERIFY(!components.at(0).product);

        const PackageComponentRecord &kopi = components.at(1);
        QCOMPARE(kopi.componentProductId, QString("kopi"));
        QCOMPARE(kopi.quantity.toDouble(), 2.0);
        QVERIFY(kopi.product);
        QCOMPARE(kopi.product->id, QString("kopi"));
        QCOMPARE(kopi.product->name.value_or(QString()), QString("Kopi"));
        QCOMPARE(kopi.product->price.toDouble(), 18000.0);
        QCOMPARE(kopi.product->categoryId, QString("c1"));
        QCOMPARE(kopi.product->photoPath.value_or(QString()), QString("foto/kopi.jpg"));
        // Stored as 0, so unavailable, unlike the NULL of teh below.
        QVERIFY(!kopi.product->isAvailable);

        // Text where a number belongs stays text; an unknown availability is available.
        const PackageComponentRecord &teh = components.at(2);
        QCOMPARE(teh.quantity.toString(), QString("dua"));
        QVERIFY(teh.product);
        QCOMPARE(teh.product->price.toString(), QString("seribu"));
        QVERIFY(!teh.product->photoPath);
        QVERIFY(teh.product->isAvailable);

        // Kopi is a component but has none of its own: that is an empty list, not an error.
        const Result<QList<PackageComponentRecord>> none = PackageItemStore(*m_store.db()).components("kopi");
        QVERIFY(none && none->isEmpty());
    }
};

QIV_TEST_CLASS(TestPackageItemStore)
#include "tst_package_item_store.moc"
