/*
 * Checks the inventory table for one fixed day by reading its labels back as text. Each test opens
 * a scratch database and a host window, optionally seeds rows, and only then builds the screen,
 * which has finished loading when its construction returns.
 */
#include "features/products/inventory_screen.h"
#include "support/database_stores.h"
#include "support/inventory_seed.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

} // namespace

class TestInventoryScreen : public QObject
{
    Q_OBJECT

private:
    // The test object is shared by all its tests, so init and cleanup open and close this store
    // around each one. The screen's records refer to its database, so it must stay open while a
    // screen exists.
    ScratchStore m_store;
    std::unique_ptr<QWidget> m_window;
    QPointer<InventoryScreen> m_screen;

    InventoryScreen *makeScreen()
    {
        delete m_screen;
        CatalogueServices with;
        with.records = std::make_shared<OwnedCatalogueRecords>(*m_store.db());
        // The clock is pinned to the seed's day, so the day's sales do not depend on when the test
        // runs.
        with.now = [] { return InventorySeed::kDay; };
        m_screen = new InventoryScreen(std::move(with), m_window.get());
        m_screen->setGeometry(m_window->rect());
        m_screen->show();
        return m_screen;
    }

    // Joins the eight cells of a row with bars. A missing label becomes an empty cell, so a row
    // without a mark reads as Air||ml.
    QStringList shownRows() const
    {
        QStringList shown;
        for (QWidget *row : m_screen->findChildren<QWidget *>(u"inventoryRow"_s)) {
            QStringList cells;
            for (const QString &name : { u"inventoryName"_s, u"inventoryMark"_s, u"inventoryUnit"_s, u"inventoryType"_s,
                     u"inventoryInitial"_s, u"inventoryIn"_s, u"inventorySold"_s, u"inventoryFinal"_s }) {
                auto *label = row->findChild<QLabel *>(name);
                cells << (label ? label->text() : QString());
            }
            shown << cells.join(u'|');
        }
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(u"inventory_screen"_s);
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_window->resize(1000, 600);
    }
    void cleanup()
    {
        delete m_screen;
        m_window.reset();
        m_store.close();
    }

    void tableOfTheDay()
    {
        InventorySeed::seed(*m_store.db());
        SeedSql::exec(*m_store.db(),
            "INSERT INTO raw_materials (id, name, unit, stock, cost, createdAt) VALUES "
            "('air', 'Air', 'ml', 5.5, 0, '2026-01-01'), ('es', 'Es', 'gr', -2, 0, '2026-01-01'), "
            "('garam', 'Garam', 'gr', 0.5, 0, '2026-01-01')");
        makeScreen();
        QVERIFY(!m_screen->isLoading());
        // Materials come first by name, then products, so Donat is last. The final amount is
        // initial plus in minus sold: 560 + 0 - 60 = 500 for Gula. Amounts of 0 or below are
        // marked HABIS, 0.5 and 4 RENDAH, and 5.5 gets no mark.
        QCOMPARE(shownRows(),
            (QStringList { u"Air||ml|Bahan Baku|5.5|0|0|5.5"_s, u"Es|HABIS|gr|Bahan Baku|-2|0|0|-2"_s,
                u"Garam|RENDAH|gr|Bahan Baku|0.5|0|0|0.5"_s, u"Gula||gr|Bahan Baku|560|0|60|500"_s,
                u"Susu|HABIS|ml|Bahan Baku|0|0|0|0"_s, u"Donat|RENDAH|Porsi|Produk|6|0|2|4"_s }));
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(*m_screen, u"inventory_table.png"_s);
    }

    // Nothing is seeded, so the empty notice must take the place of rows.
    void emptyTable()
    {
        makeScreen();
        QVERIFY(!m_screen->isLoading());
        QVERIFY(m_screen->findChild<QWidget *>(u"inventoryEmpty"_s)->isVisible());
        QVERIFY(m_screen->findChildren<QWidget *>(u"inventoryRow"_s).isEmpty());
    }
};

QIV_TEST_CLASS(TestInventoryScreen)
#include "tst_inventory_screen.moc"
