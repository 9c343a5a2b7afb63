/*
 * Checks the raw material page: what each role may see and do, and how adding, editing and
 * deleting change the stored rows. init() builds a new rig and adds a recipe that uses one
 * material; each test then sets the user if it needs one, builds the page and works on its cards
 * and form. Results are read back from the database, the rig's notices and its count of push
 * requests. Cards and forms are looked up again at each step, since they come and go while a test
 * runs.
 */
#include "catalogue_screen_rig.h"
#include "features/products/raw_material_form_dialog.h"
#include "features/products/raw_material_screen.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

} // namespace

class TestRawMaterialScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CatalogueScreenRig> m_rig;
    // Guarded, so it is null once the page is gone and deleting it twice does no harm.
    QPointer<RawMaterialScreen> m_screen;

    // Builds the page on the rig's services as they stand, so signInAs() and changes to the seed
    // rows come before this call.
    RawMaterialScreen *makeScreen()
    {
        delete m_screen;
        m_screen = new RawMaterialScreen(m_rig->services(), &m_rig->window());
        m_screen->setGeometry(m_rig->window().rect());
        m_screen->show();
        return m_screen;
    }

    // All cards share one object name, so the right one is told by its rawMaterialId property.
    // Null means that the material has no card, which the delete test uses as its proof of
    // removal. Do not keep the pointer across a save or delete; ask again.
    QWidget *card(const QString &id) const
    {
        for (QWidget *card : m_screen->findChildren<QWidget *>(u"rawMaterialCard"_s)) {
            if (card->property("rawMaterialId").toString() == id)
                return card;
        }
        return nullptr;
    }

    // Finds the dialog by type under the window and returns null once it has been destroyed. A
    // closed dialog may linger until events are handled, hence the QTRY_VERIFY(!form()) after a
    // save.
    RawMaterialFormDialog *form() const { return m_rig->window().findChild<RawMaterialFormDialog *>(); }
    // Usable only while a form is open, because form() is dereferenced unchecked.
    QLineEdit *formField(const char *name) const { return form()->findChild<QLineEdit *>(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Adds a product whose recipe uses susu. The materials themselves are not inserted here: the
    // tests count on the rig providing susu with a stock of 0 and gula with 500, both at a cost of
    // 100.
    void init()
    {
        m_rig = std::make_unique<CatalogueScreenRig>();
        QVERIFY(m_rig->isReady());
        m_rig->exec("INSERT INTO products (id, categoryId, name, price, trackingMode, createdAt) VALUES "
                    "('p1', 'c1', 'Kopi Susu', 18000, 'recipe', '2026-01-01')");
        m_rig->exec("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES "
                    "('prm_p1_susu', 'p1', 'susu', 10, 'ml')");
    }
    void cleanup()
    {
        delete m_screen;
        m_rig.reset();
    }

    // Editing follows the stock permission, while deleting needs the owner role as well. The third
    // row proves that the role alone is not enough: an owner without the permission sees the same
    // as a cashier.
    void whatEachRoleSees_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("canManageStock");
        QTest::addColumn<bool>("edits");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("owner") << u"owner"_s << true << true << true;
        QTest::newRow("manager") << u"manager"_s << true << true << false;
        QTest::newRow("Owner without the permission") << u"Owner"_s << false << false << false;
        QTest::newRow("cashier") << u"cashier"_s << false << false << false;
    }
    // Runs once for each row of the table, with init() and cleanup() around each run.
    void whatEachRoleSees()
    {
        QFETCH(QString, role);
        QFETCH(bool, canManageStock);
        QFETCH(bool, edits);
        QFETCH(bool, deletes);
        m_rig->signInAs(role, canManageStock);
        makeScreen();
        // The add button exists for each role and is merely hidden, whereas the buttons on a card
        // are not created at all, so those are tested for null.
        QCOMPARE(m_screen->findChild<QPushButton *>(u"rawMaterialAdd"_s)->isVisible(), edits);
        QWidget *susu = card(u"susu"_s);
        QVERIFY(susu);
        QCOMPARE(susu->findChild<QLabel *>(u"rawMaterialLine"_s)->text(), u"Stok: 0.0 ml \u2022 Modal: Rp 100"_s);
        QCOMPARE(susu->findChild<QPushButton *>(u"rawMaterialEdit"_s) != nullptr, edits);
        QCOMPARE(susu->findChild<QPushButton *>(u"rawMaterialDelete"_s) != nullptr, deletes);
        auto *stock = susu->findChild<QLabel *>(u"rawMaterialStockText"_s);
        // The plain stock text takes the place of the controls, so it exists only for those who
        // cannot edit.
        QCOMPARE(stock != nullptr, !edits);
        if (stock) {
            QCOMPARE(stock->text(), u"0.0 ml"_s);
            // Susu has 0.0 ml and is marked as out; gula, with stock left, is not.
            QVERIFY(stock->property("isOut").toBool());
            QVERIFY(!card(u"gula"_s)->findChild<QLabel *>(u"rawMaterialStockText"_s)->property("isOut").toBool());
        }
        CatalogueScreenRig::settle();
        // Spaces in the row name become underscores, as in
        // raw_materials_Owner_without_the_permission.png.
        ScreenshotFolder(*this).save(
            *m_screen, u"raw_materials_%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
    }

    void newMaterialIsStoredAndPushed()
    {
        m_rig->signInAs(u"manager"_s, true);
        makeScreen();
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"rawMaterialAdd"_s), Qt::LeftButton);
        QVERIFY(form());
        QCOMPARE(form()->findChild<QLabel *>(u"rawMaterialFormTitle"_s)->text(), u"Tambah Bahan Baku Baru"_s);
        // Stock can be typed for a new material; anEditKeepsTheStoredStock() checks that it is
        // locked later.
        QVERIFY(formField("rawMaterialStock")->isEnabled());
        // The blanks around the name are trimmed in the stored row, but the success notice quotes
        // the text as typed.
        formField("rawMaterialName")->setText(u" Kopi Biji "_s);
        // The unit is still empty, so this save must be refused with a notice and leave the form
        // open.
        QTest::mouseClick(form()->findChild<QPushButton *>(u"rawMaterialSave"_s), Qt::LeftButton);
        QCOMPARE(m_rig->notice(), u"\u26A0\uFE0F Satuan wajib diisi! (contoh: kg, gr, pcs)"_s);
        QVERIFY(form());
        formField("rawMaterialUnit")->setText(u"kg"_s);
        // A cost is rupiah: the dot groups thousands.
        formField("rawMaterialPrice")->setText(u"15.000"_s);
        // Unlike in the cost, the dot here is a decimal point: 7.5 is stored as 7.5.
        formField("rawMaterialStock")->setText(u"7.5"_s);
        form()->findChild<QCheckBox *>(u"rawMaterialTracking"_s)->setChecked(false);
        // Drops the earlier warning, so the notice checked below can only come from the second
        // save.
        m_rig->clearNotices();
        QTest::mouseClick(form()->findChild<QPushButton *>(u"rawMaterialSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!form());
        // The id is rm_ followed by the rig's fixed time in milliseconds, so it can be predicted.
        const QString id = u"rm_"_s + QString::number(CatalogueScreenRig::kNow.toMSecsSinceEpoch());
        // The one typed cost fills both cost and costPrice. An underscore is a wildcard in LIKE,
        // so it is escaped to match the literal rm_ prefix.
        QCOMPARE(m_rig->rows("SELECT id, name, unit, cost, costPrice, stock, isTrackingActive, sync_status, sync_id "
                             "FROM raw_materials WHERE id LIKE 'rm\\_%' ESCAPE '\\'"),
            QStringList { id + u"|Kopi Biji|kg|15000.0|15000.0|7.5|0|pending|"_s + id });
        // One push for two clicks on save: the refused attempt must not ask for one.
        QCOMPARE(m_rig->pushRequests, 1);
        QCOMPARE(m_rig->notice(), u"\u2705 Bahan \" Kopi Biji \" berhasil disimpan!"_s);
        QVERIFY(card(id));
    }

    void anEditKeepsTheStoredStock()
    {
        m_rig->signInAs(u"manager"_s, true);
        makeScreen();
        QTest::mouseClick(card(u"gula"_s)->findChild<QPushButton *>(u"rawMaterialEdit"_s), Qt::LeftButton);
        QVERIFY(form());
        QCOMPARE(formField("rawMaterialPrice")->text(), u"100.0"_s);
        QCOMPARE(formField("rawMaterialStock")->text(), u"500.0"_s);
        QVERIFY(!formField("rawMaterialStock")->isEnabled());
        QVERIFY(form()->findChild<QLabel *>(u"rawMaterialStockNote"_s));
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(m_rig->window(), u"raw_material_form_edit.png"_s);
        // Sales moved the stock while the form was open.
        m_rig->exec("UPDATE raw_materials SET stock = 420, sync_status = 'synced' WHERE id = 'gula'");
        // The form still shows 500.0, but saving must write the new name without that stale
        // figure: the row keeps 420 and goes from synced back to pending.
        formField("rawMaterialName")->setText(u"Gula Aren"_s);
        QTest::mouseClick(form()->findChild<QPushButton *>(u"rawMaterialSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!form());
        QCOMPARE(m_rig->rows("SELECT name, stock, sync_status, sync_id FROM raw_materials WHERE id = 'gula'"),
            QStringList { u"Gula Aren|420.0|pending|gula"_s });
    }

    void theOwnerDeletesWithItsRecipeLines()
    {
        m_rig->signInAs(u"owner"_s, true);
        makeScreen();
        // The first click is answered with no, so the question is recorded and the card stays.
        m_rig->confirmAnswer = false;
        QTest::mouseClick(card(u"susu"_s)->findChild<QPushButton *>(u"rawMaterialDelete"_s), Qt::LeftButton);
        QCOMPARE(m_rig->questions, QStringList { u"Hapus Bahan Baku?|Hapus \"Susu\" dari database?"_s });
        QVERIFY(card(u"susu"_s));
        m_rig->confirmAnswer = true;
        QTest::mouseClick(card(u"susu"_s)->findChild<QPushButton *>(u"rawMaterialDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(!card(u"susu"_s));
        // The recipe line added by init() was the one that used susu, so none may remain.
        QCOMPARE(m_rig->rows("SELECT count(*) FROM product_raw_materials"), QStringList { u"0"_s });
        // Unlike a save, a delete shows no notice and asks for no push.
        QCOMPARE(m_rig->notice(), QString());
        QCOMPARE(m_rig->pushRequests, 0);
    }

    void noMaterialsSaysSo()
    {
        // No user is signed in by this test, and the add button is expected to be hidden in that
        // state.
        m_rig->exec("DELETE FROM raw_materials");
        makeScreen();
        QVERIFY(m_screen->findChild<QLabel *>(u"rawMaterialEmpty"_s)->isVisible());
        QVERIFY(!m_screen->findChild<QPushButton *>(u"rawMaterialAdd"_s)->isVisible());
    }
};

QIV_TEST_CLASS(TestRawMaterialScreen)
#include "tst_raw_material_screen.moc"
