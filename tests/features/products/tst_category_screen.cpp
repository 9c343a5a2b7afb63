/*
 * Works the category page through its own widgets and checks the result in the card labels, the
 * stored rows and the body of the upload request. Each test starts with a new rig holding three
 * categories, whose icons are a real one, an empty string and NULL, because the page treats the
 * last two differently. makeScreen() has to run before cards() or openForm(), which look inside
 * the current page.
 */
#include "catalogue_screen_rig.h"
#include "features/products/category_form_dialog.h"
#include "features/products/category_screen.h"
#include "features/products/icon_palette_dialog.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

// Expected wherever an icon is filled in: on the card of a NULL icon, in a new form, in a new
// category saved without one, and in the upload of an emptied one. A stored empty string still
// shows as empty on the card.
const QString kBox = u"\U0001F4E6"_s;

} // namespace

class TestCategoryScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CatalogueScreenRig> m_rig;
    // Turns null by itself if the window deletes the page first, so deleting it again does no
    // harm.
    QPointer<CategoryScreen> m_screen;

    CategoryScreen *makeScreen()
    {
        delete m_screen;
        m_screen = new CategoryScreen(m_rig->services(), &m_rig->window());
        m_screen->setGeometry(m_rig->window().rect());
        m_screen->show();
        return m_screen;
    }

    // Gives "icon|name" for each card in the order findChildren() meets them, so a NULL icon on
    // Zebra reads as the box followed by "|Zebra". Both labels must exist on every card, as they
    // are used unchecked.
    QStringList cards() const
    {
        QStringList shown;
        for (QWidget *card : m_screen->findChildren<QWidget *>(u"categoryCard"_s)) {
            shown << card->findChild<QLabel *>(u"categoryIcon"_s)->text() + u"|"_s
                    + card->findChild<QLabel *>(u"categoryName"_s)->text();
        }
        return shown;
    }

    // A negative index presses the add button; otherwise it is a position in the order of cards(),
    // so 0 is Minuman with the seeded rows. The form is looked up under the window, not the page,
    // and the result is null if none opened.
    CategoryFormDialog *openForm(int cardIndex)
    {
        if (cardIndex < 0) {
            QTest::mouseClick(m_screen->findChild<QPushButton *>(u"categoryAdd"_s), Qt::LeftButton);
        } else {
            QWidget *card = m_screen->findChildren<QWidget *>(u"categoryCard"_s).at(cardIndex);
            QTest::mouseClick(card->findChild<QPushButton *>(u"categoryEdit"_s), Qt::LeftButton);
        }
        return m_rig->window().findChild<CategoryFormDialog *>();
    }

    // Gives the first item of the upload at `index`, or an empty object when there were fewer
    // uploads, so the comparisons fail instead of reading past the list.
    QJsonObject uploadedItem(int index)
    {
        const QList<StandInCloud::Request> uploads = m_rig->cloud().requests("POST", u"/sync/upload"_s);
        if (index >= uploads.size())
            return {};
        return QJsonDocument::fromJson(uploads.at(index).body)["items"][0].toObject();
    }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<CatalogueScreenRig>();
        QVERIFY(m_rig->isReady());
        m_rig->cloud().setAnswer(
            "POST", u"/sync/upload"_s, StandInCloud::Answer::json(200, "{\"results\":[{\"status\":\"success\"}]}"));
        // One icon is an empty string and the other NULL, and the lower-case name is there to tell
        // binary order from alphabetical order.
        m_rig->exec("INSERT INTO categories (id, name, icon, createdAt) VALUES ('c2', 'apel', '', '2026-01-01'), "
                    "('c3', 'Zebra', NULL, '2026-01-01')");
    }
    void cleanup()
    {
        // The page holds callbacks into the rig, so it has to go first.
        delete m_screen;
        m_rig.reset();
    }

    void listsByBinaryNameOrder()
    {
        makeScreen();
        // Capitals come before small letters in binary order: M (0x4D), Z (0x5A), a (0x61).
        // Ignoring case would put apel first.
        QCOMPARE(cards(), (QStringList { u"\u2615|Minuman"_s, kBox + u"|Zebra"_s, u"|apel"_s }));
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(*m_screen, u"categories.png"_s);
    }

    // In the application's look (filled, padded buttons) the pencil still shows on the card.
    void editIconShowsInTheAppLook()
    {
        AppLookScope look;
        makeScreen();
        CatalogueScreenRig::settle();
        const QList<QPushButton *> edits = m_screen->findChildren<QPushButton *>(u"categoryEdit"_s);
        // With no buttons found, the loop below would pass without checking anything.
        QVERIFY(!edits.isEmpty());
        for (QPushButton *edit : edits)
            QVERIFY(ScreenProbe::iconStandsOut(edit, QivTheme::primary()));
        ScreenshotFolder(*this).save(*m_screen, u"categories_app_look.png"_s);
    }

    void newCategoryIsStoredAndSentOnce()
    {
        makeScreen();
        QPointer<CategoryFormDialog> form = openForm(-1);
        QVERIFY(form);
        QCOMPARE(form->findChild<QLabel *>(u"categoryFormTitle"_s)->text(), u"Tambah Kategori"_s);
        auto *name = form->findChild<QLineEdit *>(u"categoryName"_s);
        auto *icon = form->findChild<QLineEdit *>(u"categoryIcon"_s);
        QCOMPARE(icon->text(), kBox);
        // Spaces alone count as no name: the form must warn and stay open.
        name->setText(u"   "_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"categorySave"_s), Qt::LeftButton);
        QCOMPARE(m_rig->notice(), u"\u26A0\uFE0F Nama kategori wajib diisi!"_s);
        QVERIFY(form->isVisible());

        QTest::mouseClick(form->findChild<QPushButton *>(u"categoryPaletteButton"_s), Qt::LeftButton);
        QPointer<IconPaletteDialog> palette = m_rig->window().findChild<IconPaletteDialog *>();
        QVERIFY(palette);
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(m_rig->window(), u"icon_palette.png"_s);
        QTest::mouseClick(palette->findChild<QPushButton *>(u"paletteIcon8"_s), Qt::LeftButton);
        // The pointer clears once the dialog is destroyed, which may take a few turns of the event
        // loop.
        QTRY_VERIFY(!palette);
        QCOMPARE(icon->text(), u"\U0001F355"_s);
        QVERIFY(form->isVisible());
        // Emptying the icon after the pick shows that a new category saved without one is stored
        // with the box.
        icon->clear();
        name->setText(u"  Roti  "_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"categorySave"_s), Qt::LeftButton);
        QTRY_VERIFY(!form);
        // The id is "c_" plus the clock's milliseconds, worked out here because the value varies
        // with the time zone.
        const QString id = u"c_"_s + QString::number(CatalogueScreenRig::kNow.toMSecsSinceEpoch());
        // An underscore is a wildcard in LIKE, so without the escape the seeded c1, c2 and c3
        // would match as well.
        QCOMPARE(m_rig->rows("SELECT id, name, icon FROM categories WHERE id LIKE 'c\\_%' ESCAPE '\\' ORDER BY id"),
            QStringList { id + u"|Roti|"_s + kBox });
        QVERIFY(cards().contains(kBox + u"|Roti"_s));
        QTRY_COMPARE(m_rig->cloud().requestCount("POST", u"/sync/upload"_s), 1);
        const QJsonObject item = uploadedItem(0);
        QCOMPARE(item["type"].toString(), u"category"_s);
        QCOMPARE(item["id"].toString(), id);
        QCOMPARE(item["sync_id"].toString(), id);
        QCOMPARE(item["name"].toString(), u"Roti"_s);
        QCOMPARE(item["icon"].toString(), kBox);
        QVERIFY(item.contains(u"createdAt"_s));
    }

    void anEditKeepsAnEmptyIconButSendsTheBox()
    {
        // Takes the place of the success answer set in init(), so this upload is refused.
        m_rig->cloud().setAnswer("POST", u"/sync/upload"_s, StandInCloud::Answer::json(500, "{}"));
        makeScreen();
        QPointer<CategoryFormDialog> form = openForm(0);
        QCOMPARE(form->findChild<QLabel *>(u"categoryFormTitle"_s)->text(), u"Ubah Kategori"_s);
        QCOMPARE(form->findChild<QLineEdit *>(u"categoryName"_s)->text(), u"Minuman"_s);
        form->findChild<QLineEdit *>(u"categoryIcon"_s)->clear();
        QTest::mouseClick(form->findChild<QPushButton *>(u"categorySave"_s), Qt::LeftButton);
        QTRY_VERIFY(!form);
        // The edit stores the empty icon as it is and leaves createdAt at its seeded value.
        QCOMPARE(m_rig->rows("SELECT name, icon, createdAt FROM categories WHERE id = 'c1'"),
            QStringList { u"Minuman||2026-01-01T08:00:00.000"_s });
        QVERIFY(cards().contains(u"|Minuman"_s));
        // Waits for the answer rather than the request, because the queue check below concerns
        // what follows a refusal.
        QTRY_COMPARE(m_rig->cloud().answersSent("POST", u"/sync/upload"_s), 1);
        const QJsonObject item = uploadedItem(0);
        QCOMPARE(item["icon"].toString(), kBox);
        // Unlike the item for a new category, an edit is sent without its creation time.
        QVERIFY(!item.contains(u"createdAt"_s));
        // A refused upload leaves nothing behind to retry.
        QCOMPARE(m_rig->rows("SELECT count(*) FROM sync_queue"), QStringList { u"0"_s });
    }
};

QIV_TEST_CLASS(TestCategoryScreen)
#include "tst_category_screen.moc"
