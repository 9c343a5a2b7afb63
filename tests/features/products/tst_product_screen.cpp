/*
 * Drives the product page in a window supplied by a test rig and checks its listing, filters,
 * deletes and adding. Before each test, init() builds a fresh rig, seeds three products and
 * prepares a picture cache; makeScreen() then puts a page on top of them. The tests act through
 * mouse clicks, typed keys and widgets found by object name, and compare the shown names with
 * database rows, recorded questions and notices. The page hangs on the rig's window and borrows
 * the cache, so cleanup() has to take it down first.
 */
#include "catalogue_screen_rig.h"
#include "features/products/product_card_delegate.h"
#include "features/products/product_form_dialog.h"
#include "features/products/product_screen.h"
#include "services/pos/product_image_cache.h"
#include "support/fake_catalogue_records.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

} // namespace

class TestProductScreen : public QObject
{
    Q_OBJECT

private:
    // Holds the window that is the page's parent and the documents folder the picture cache is
    // pointed at, so it is released last.
    std::unique_ptr<CatalogueScreenRig> m_rig;
    // Turns null when the page is destroyed, whether by a delete here or along with its parent
    // window, so deleting it again is harmless.
    QPointer<ProductScreen> m_screen;
    // The page receives this as a bare pointer, so the cache has to outlive the page.
    std::unique_ptr<ProductImageCache> m_images;
    QString m_photo;

    // Replaces any earlier page with one built on the rig's services plus the local picture cache.
    // Without an argument the rig's own records stay in place; a fake passed in takes over. Tests
    // read the list straight after this returns, so they count on the first load finishing inside
    // it.
    ProductScreen *makeScreen(std::shared_ptr<CatalogueRecords> records = nullptr)
    {
        delete m_screen;
        CatalogueServices services = m_rig->services();
        services.images = m_images.get();
        if (records)
            services.records = std::move(records);
        m_screen = new ProductScreen(services, &m_rig->window());
        m_screen->setGeometry(m_rig->window().rect());
        m_screen->show();
        return m_screen;
    }

    // Looked up afresh on each call, so it follows the page that makeScreen() built last. Callers
    // use the result without a null check.
    QListView *list() const { return m_screen->findChild<QListView *>(u"productList"_s); }

    // Returns the names in row order. A hidden list counts as empty even if its model still holds
    // rows, so an empty result means that the user sees no products.
    QStringList shownNames() const
    {
        QStringList names;
        if (!list()->isVisible())
            return names;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            names << list()->model()->index(row, 0).data().toString();
        return names;
    }

    // Picks a category as a user would. The label must match the whole entry, icon included,
    // because findText() compares exactly by default. If it is not found, QVERIFY2 leaves this
    // helper but not the calling test, which runs on and is still marked as failed.
    void chooseCategory(const QString &label)
    {
        auto *choice = m_screen->findChild<QComboBox *>(u"productCategoryFilter"_s);
        const int index = choice->findText(label);
        QVERIFY2(index >= 0, qPrintable(label));
        choice->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so it is sent by hand.
        Q_EMIT choice->activated(index);
    }

    // The bin has no widget of its own to look up, so its place is worked out from the row's
    // rectangle with the delegate's own binRect(). visualRect() gives viewport coordinates, which
    // is why the click goes to the viewport and not to the list.
    void clickRow(int row, bool onBin)
    {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        const QPoint at = onBin ? ProductCardDelegate::binRect(rect).center() : rect.center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    // Runs before each test. The creation dates fall from p1 to p3, which fixes the expected
    // order. The rows also cover awkward data: p1 has no availability value, p2 has no SKU or
    // tracking mode, and p3 names a category that is not inserted here.
    void init()
    {
        m_rig = std::make_unique<CatalogueScreenRig>();
        QVERIFY(m_rig->isReady());
        m_rig->exec("INSERT INTO categories (id, name, icon, createdAt) VALUES ('c2', 'Makanan', NULL, '2026-01-01')");
        m_photo = m_rig->documents() + u"/prod_1.jpg"_s;
        const QString &photo = m_photo;
        m_images = std::make_unique<ProductImageCache>(QStringList { m_rig->documents() }, nullptr);
        CatalogueScreenRig::writePicture(photo, QSize(140, 140));
        m_rig->exec("INSERT INTO products (id, categoryId, name, price, sku, trackingMode, isAvailable, photoPath, "
                    "createdAt) VALUES "
                    "('p1', 'c1', 'Kopi Susu', 18000, 'KS-1', 'recipe', NULL, ?, '2026-01-03'), "
                    "('p2', 'c2', 'Nasi Goreng', 25000, NULL, NULL, 0, NULL, '2026-01-02'), "
                    "('p3', 'gone', 'Kopi', 12000, 'K-1', 'none', 1, NULL, '2026-01-01')",
            { photo });
        // Gives p1 a recipe line, so that the delete test can check that the line goes together
        // with its product.
        m_rig->exec("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES "
                    "('prm_p1_gula', 'p1', 'gula', 5, 'gr')");
    }
    void cleanup()
    {
        // The order matters: first the page, then the cache it points to, then the rig whose
        // window was its parent.
        delete m_screen;
        m_images.reset();
        m_rig.reset();
    }

    void listsNewestFirstAndFilters()
    {
        makeScreen();
        QVERIFY(!m_screen->isLoading());
        QCOMPARE(shownNames(), (QStringList { u"Kopi Susu"_s, u"Nasi Goreng"_s, u"Kopi"_s }));
        // The photo comes through the shared picture loader, off the UI thread.
        QTRY_COMPARE(m_images->state(m_photo, QSize(ProductCardDelegate::kTile, ProductCardDelegate::kTile)),
            ProductImageCache::State::Ready);
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(*m_screen, u"product_list.png"_s);
        auto *search = m_screen->findChild<QLineEdit *>(u"productSearch"_s);
        QCOMPARE(search->placeholderText(), u"Cari produk..."_s);
        // The search ignores case: KOPI finds both Kopi Susu and Kopi, and drops Nasi Goreng.
        QTest::keyClicks(search, u"KOPI"_s);
        QCOMPARE(shownNames(), (QStringList { u"Kopi Susu"_s, u"Kopi"_s }));
        // The typed KOPI still applies, so both filters must match. Kopi passes the search but its
        // category is not Minuman, which leaves Kopi Susu.
        chooseCategory(u"\u2615 Minuman"_s);
        QCOMPARE(shownNames(), QStringList { u"Kopi Susu"_s });
        // A reload keeps both filters.
        m_rig->exec("INSERT INTO products (id, categoryId, name, price, createdAt) VALUES "
                    "('p4', 'c1', 'Kopi Tubruk', 9000, '2026-01-04')");
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"productRefresh"_s), Qt::LeftButton);
        QCOMPARE(shownNames(), (QStringList { u"Kopi Tubruk"_s, u"Kopi Susu"_s }));
        search->setText(u"teh"_s);
        QVERIFY(shownNames().isEmpty());
        QVERIFY(m_screen->findChild<QLabel *>(u"productEmpty"_s)->isVisible());
        search->clear();
        // Makanan was inserted with a NULL icon, and its entry is expected to carry the box
        // picture instead.
        chooseCategory(u"\U0001F4E6 Makanan"_s);
        QCOMPARE(shownNames(), QStringList { u"Nasi Goreng"_s });
        // With the search cleared and all categories chosen, the three seeded products and p4 add
        // up to 4.
        chooseCategory(u"Semua"_s);
        QCOMPARE(m_screen->visibleCount(), 4);
    }

    void emptyCatalogueSaysSo()
    {
        // Emptied before the page is built, so its very first load finds nothing.
        m_rig->exec("DELETE FROM products");
        makeScreen();
        QVERIFY(m_screen->findChild<QLabel *>(u"productEmpty"_s)->isVisible());
        QCOMPARE(m_screen->findChild<QLabel *>(u"productEmpty"_s)->text(), u"Produk tidak ditemukan"_s);
    }

    void onlyTheOwnerDeletes()
    {
        m_rig->signInAs(u"manager"_s, true);
        makeScreen();
        clickRow(0, true);
        // Where the owner's bin would be, a manager opens the form.
        QPointer<ProductFormDialog> form;
        QTRY_VERIFY((form = m_rig->window().findChild<ProductFormDialog *>()) != nullptr);
        QVERIFY(form->isEdit());
        QCOMPARE(form->product()->id, u"p1"_s);
        form->reject();
        // The dialog is destroyed some time after reject(), so this waits until the guarded
        // pointer turns null.
        QTRY_VERIFY(!form);
        QVERIFY(m_rig->questions.isEmpty());

        // The capital O is deliberate test data: the role counts as owner here just as the
        // lower-case one does in readsAndDeletesThroughTheRecords().
        m_rig->signInAs(u"Owner"_s, true);
        // The page was built for the manager, so it is loaded again after the user changes.
        m_screen->loadData();
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(*m_screen, u"product_list_owner.png"_s);
        // A refusal comes first: the question is asked and recorded as title|message, but all 3
        // products stay.
        m_rig->confirmAnswer = false;
        clickRow(0, true);
        QCOMPARE(m_rig->questions, QStringList { u"Hapus Produk|Yakin ingin menghapus Kopi Susu?"_s });
        QCOMPARE(m_rig->rows("SELECT count(*) FROM products"), QStringList { u"3"_s });
        m_rig->confirmAnswer = true;
        clickRow(0, true);
        QCOMPARE(shownNames(), (QStringList { u"Nasi Goreng"_s, u"Kopi"_s }));
        QCOMPARE(m_rig->rows("SELECT count(*) FROM product_raw_materials"), QStringList { u"0"_s });
        QCOMPARE(m_rig->notice(), u"Produk dihapus"_s);
        QCOMPARE(m_rig->noticeType(), std::optional(QivDialogType::error));
        // The delete stays local: no request has reached the cloud by now.
        QCOMPARE(m_rig->cloud().requests().size(), 0);
        QVERIFY(!m_rig->window().findChild<ProductFormDialog *>());
    }

    // The page knows the catalogue only through its records: a failed read
    // keeps the progress showing until a later load succeeds, and a delete
    // is handed to the records.
    void readsAndDeletesThroughTheRecords()
    {
        auto records = std::make_shared<FakeCatalogueRecords>();
        // Set before the page is built, so that the very first read fails.
        records->failure = u"disk I/O error"_s;
        makeScreen(records);
        QVERIFY(m_screen->isLoading());
        QVERIFY(m_screen->findChild<QWidget *>(u"productLoading"_s)->isVisible());

        records->failure.reset();
        ProductRecord tea;
        tea.id = u"t1"_s;
        tea.name = u"Teh Tarik"_s;
        tea.categoryId = u"c9"_s;
        tea.sku = u"TT-1"_s;
        tea.price = StoredNumber::fromValue(7000.0);
        records->productList = { tea };
        records->categoryList = { CategoryRecord { u"c9"_s, u"Teh"_s, std::nullopt } };
        m_rig->signInAs(u"owner"_s, true);
        m_screen->loadData();
        QVERIFY(!m_screen->isLoading());
        QCOMPARE(shownNames(), QStringList { u"Teh Tarik"_s });
        QVERIFY(m_screen->findChild<QComboBox *>(u"productCategoryFilter"_s)->findText(u"\U0001F4E6 Teh"_s) >= 0);
        clickRow(0, true);
        QCOMPARE(m_rig->questions, QStringList { u"Hapus Produk|Yakin ingin menghapus Teh Tarik?"_s });
        // The fake notes the call and its id, which shows that the page asked the records to
        // delete and did not go to the database itself.
        QCOMPARE(records->writes, QStringList { u"deleteProduct:t1"_s });
        QCOMPARE(m_rig->notice(), u"Produk dihapus"_s);
    }

    void addingReloadsTheList()
    {
        makeScreen();
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"productAdd"_s), Qt::LeftButton);
        QPointer<ProductFormDialog> form = m_rig->window().findChild<ProductFormDialog *>();
        QVERIFY(form && !form->isEdit());
        form->findChild<QLineEdit *>(u"productName"_s)->setText(u"Teh"_s);
        form->findChild<QLineEdit *>(u"productPrice"_s)->setText(u"5000"_s);
        // The upload is made to fail with a 500, yet the form must still close and the product
        // must appear in the list.
        m_rig->cloud().setAnswer("POST", u"/sync/upload"_s, StandInCloud::Answer::json(500, "{}"));
        QTest::mouseClick(form->findChild<QPushButton *>(u"productFormSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!form);
        // The newest product comes first, so the one just added heads the list.
        QCOMPARE(shownNames().constFirst(), u"Teh"_s);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QIV_TEST_CLASS(TestProductScreen)
#include "tst_product_screen.moc"
