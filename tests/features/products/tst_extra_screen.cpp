/*
 * Drives the master extras page as a user would and then checks the result twice, in the widgets
 * and in the database rows. Before each test a rig supplies window, services and database, and one
 * group with two options is seeded. The page is built only after the test has set its role and
 * rows. From there clicks go through the card, the group dialog and the option dialog, and SQL
 * read through the same rig shows what a save, a cancel or a failed write left behind. Closing
 * dialogs are awaited with QTRY macros, since they may outlive the click that closes them.
 */
#include "catalogue_screen_rig.h"
#include "features/products/extra_group_dialog.h"
#include "features/products/extra_option_dialog.h"
#include "features/products/extra_screen.h"
#include "store/catalogue/extras_store.h"
#include "store/database/local_database.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

} // namespace

class TestExtraScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CatalogueScreenRig> m_rig;
    // Guards against a double delete: the screen is a child of the rig's window, so whichever goes
    // first leaves this pointer null or the parent's child list shorter.
    QPointer<ExtraScreen> m_screen;

    // Replaces the screen of an earlier call. Sign in and arrange the rows before calling this, as
    // the tests here do, so the page is built on the state under test.
    ExtraScreen *makeScreen()
    {
        delete m_screen;
        m_screen = new ExtraScreen(m_rig->services(), &m_rig->window());
        m_screen->setGeometry(m_rig->window().rect());
        m_screen->show();
        return m_screen;
    }

    // Finds a card by its groupId property, because the cards share one object name. Returns null
    // for an unknown id, and several tests use the result unchecked. Call it again after the page
    // may have rebuilt its cards instead of keeping the pointer.
    QWidget *extraCard(const QString &id) const
    {
        for (QWidget *card : m_screen->findChildren<QWidget *>(u"extraCard"_s)) {
            if (card->property("groupId").toString() == id)
                return card;
        }
        return nullptr;
    }

    // The texts keep the order in which findChildren yields the labels, so a comparison with a
    // list checks order as well as content. Hidden labels are included.
    static QStringList extraTexts(QWidget *parent, const QString &objectName)
    {
        QStringList texts;
        for (QLabel *label : parent->findChildren<QLabel *>(objectName))
            texts << label->text();
        return texts;
    }

    // Null means that no such dialog exists, so these two lookups also serve as the open and
    // closed checks. They search anew on each call and never hand out a remembered pointer.
    ExtraGroupDialog *groupDialog() const { return m_rig->window().findChild<ExtraGroupDialog *>(); }
    ExtraOptionDialog *optionDialog() const { return m_rig->window().findChild<ExtraOptionDialog *>(); }

    // Needs an open group dialog. It does not wait for the option dialog to close, because some
    // callers expect a refusal that keeps it open. A failed QVERIFY here leaves only this helper,
    // and the calling test runs on.
    void typeOption(const QString &name, const QString &price)
    {
        QTest::mouseClick(groupDialog()->findChild<QPushButton *>(u"extraGroupAddOption"_s), Qt::LeftButton);
        QVERIFY(optionDialog());
        optionDialog()->findChild<QLineEdit *>(u"extraOptionName"_s)->setText(name);
        optionDialog()->findChild<QLineEdit *>(u"extraOptionPrice"_s)->setText(price);
        QTest::mouseClick(optionDialog()->findChild<QPushButton *>(u"extraOptionAdd"_s), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<CatalogueScreenRig>();
        QVERIFY(m_rig->isReady());
        m_rig->exec("INSERT INTO products (id, categoryId, name, price, createdAt) VALUES "
                    "('kopi', 'c1', 'Kopi', 18000, '2026-01-01'), ('teh', 'c1', 'Teh', 8000, '2026-01-01')");
        m_rig->exec("INSERT INTO extra_groups (id, name, selectionMode, isRequired, createdAt) VALUES "
                    "('eg_old', 'Suhu', 'multiple', 1, '2026-01-01T00:00:00.000')");
        // Panas is free and not available, Es costs 2500 and is available. The odd isAvailable
        // value of Panas shows later whether an edit preserves an option's own columns.
        m_rig->exec("INSERT INTO extras (id, groupId, name, price, isAvailable, createdAt) VALUES "
                    "('ex_panas', 'eg_old', 'Panas', 0, 0, '2026-01-01'), "
                    "('ex_es', 'eg_old', 'Es', 2500, 1, '2026-01-01')");
        // Kopi is linked twice, to the single option here and to the whole group below. An edit
        // treats the two links differently, so both are seeded.
        m_rig->exec("INSERT INTO product_extras (id, productId, extraId) VALUES ('pe_1', 'kopi', 'ex_panas')");
        m_rig->exec("INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES "
                    "('peg_1_kopi', 'kopi', 'eg_old')");
    }
    void cleanup()
    {
        // The screen goes before the rig, whose window and services it was built with.
        delete m_screen;
        m_rig.reset();
    }

    // The two spellings of owner show that letter case does not decide the right to delete.
    // Managers and cashiers still get the card and its edit button, but no delete button.
    void cardsAndWhoDeletes_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("owner") << u"owner"_s << true;
        QTest::newRow("Owner") << u"Owner"_s << true;
        QTest::newRow("manager") << u"manager"_s << false;
        QTest::newRow("cashier") << u"cashier"_s << false;
    }
    void cardsAndWhoDeletes()
    {
        QFETCH(QString, role);
        QFETCH(bool, deletes);
        m_rig->signInAs(role, true);
        makeScreen();
        QWidget *card = extraCard(u"eg_old"_s);
        QVERIFY(card);
        QCOMPARE(extraTexts(card, u"extraChip"_s), (QStringList { u"Banyak Pilihan"_s, u"Wajib"_s, u"2 opsi"_s }));
        // An unavailable option is still listed. A price of 0 adds no suffix, and other prices are
        // rounded to thousands: 2500 is 2.5 thousand and reads as 3rb.
        QCOMPARE(extraTexts(card, u"extraOptionChip"_s), (QStringList { u"Panas"_s, u"Es +Rp 3rb"_s }));
        QVERIFY(card->findChild<QPushButton *>(u"extraEdit"_s));
        QCOMPARE(card->findChild<QPushButton *>(u"extraDelete"_s) != nullptr, deletes);
        // The option chips exist from the start and are merely hidden, which is why their texts
        // could be read above before the card was expanded.
        auto *options = card->findChild<QWidget *>(u"extraOptions"_s);
        QVERIFY(!options->isVisible());
        QTest::mouseClick(card->findChild<QPushButton *>(u"extraExpand"_s), Qt::LeftButton);
        QVERIFY(options->isVisible());
        // Exact comparison lets just one of the four rows write the picture, so the rows do not
        // overwrite each other's file.
        if (role == u"owner"_s) {
            CatalogueScreenRig::settle();
            ScreenshotFolder(*this).save(*m_screen, u"extras_expanded.png"_s);
        }
    }

    // In the application's look the pencil and the red bin show on the card, not a filled square.
    void iconButtonsShowInTheAppLook()
    {
        // Set up before the screen is built and kept until the end of the test, so that building,
        // painting and pixel checks share one look.
        AppLookScope look;
        m_rig->signInAs(u"owner"_s, true);
        makeScreen();
        CatalogueScreenRig::settle();
        QWidget *card = extraCard(u"eg_old"_s);
        QVERIFY(card);
        QVERIFY(ScreenProbe::iconStandsOut(card->findChild<QPushButton *>(u"extraEdit"_s), QivTheme::primary()));
        QVERIFY(ScreenProbe::iconStandsOut(card->findChild<QPushButton *>(u"extraDelete"_s), QivTheme::danger()));
        // Not one pixel of the bin may be near the primary colour, which belongs to the pencil.
        // Finding red alone would not rule out a primary background behind it.
        QVERIFY(ScreenProbe::pixelsNear(
                    ScreenProbe::drawnArea(card->findChild<QPushButton *>(u"extraDelete"_s)), QivTheme::primary())
            == 0);
        ScreenshotFolder(*this).save(*m_screen, u"extras_app_look.png"_s);
    }

    // No groups at all: the page shows its empty state and must still offer the add button, or a
    // first group could not be made.
    void emptyPage()
    {
        m_rig->exec("DELETE FROM extra_groups");
        makeScreen();
        QVERIFY(m_screen->findChild<QWidget *>(u"extraEmpty"_s)->isVisible());
        QVERIFY(m_screen->findChild<QPushButton *>(u"extraAdd"_s)->isVisible());
    }

    void newGroupIsSavedAndOfferedWhenSelling()
    {
        m_rig->signInAs(u"owner"_s, true);
        makeScreen();
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"extraAdd"_s), Qt::LeftButton);
        QVERIFY(groupDialog());
        QCOMPARE(groupDialog()->findChild<QLabel *>(u"extraGroupTitle"_s)->text(), u"Tambah Master Ekstra"_s);
        // Saving without a name is refused with a notice, and the same dialog stays open for the
        // steps that follow.
        QTest::mouseClick(groupDialog()->findChild<QPushButton *>(u"extraGroupSave"_s), Qt::LeftButton);
        QCOMPARE(m_rig->notice(), u"Nama ekstra wajib diisi!"_s);
        QCOMPARE(m_rig->noticeType(), std::optional(QivDialogType::error));

        // The spaces around the name are deliberate: the row checked at the end holds it trimmed.
        groupDialog()->findChild<QLineEdit *>(u"extraGroupName"_s)->setText(u" Level Pedas "_s);
        groupDialog()->findChild<QComboBox *>(u"extraGroupMode"_s)->setCurrentIndex(1);
        groupDialog()->findChild<QivSwitch *>(u"extraGroupRequired"_s)->setChecked(true);
        // An empty name adds nothing and keeps the option dialog open.
        typeOption(QString(), u"1000"_s);
        QVERIFY(optionDialog());
        optionDialog()->done(QDialog::Rejected);
        // Wait until the old dialog is gone, otherwise the next lookup by type could return it in
        // place of the new one.
        QTRY_VERIFY(!optionDialog());
        // A dot groups thousands; a comma before three digits does not read and is refused, not stored as 0.
        typeOption(u"Level 1"_s, u"2.500"_s);
        QTRY_VERIFY(!optionDialog());
        // Cleared so that the notice compared next can only come from the refused price.
        m_rig->clearNotices();
        typeOption(u"Level 2"_s, u"2,500"_s);
        QCOMPARE(m_rig->notice(), u"\u26A0\uFE0F Harga tambahan harus berupa angka, misalnya 15.000!"_s);
        QCOMPARE(m_rig->noticeType(), std::optional(QivDialogType::error));
        QVERIFY(optionDialog());
        // An empty price is accepted and means 0, unlike the unreadable one: Level 2 is stored as
        // 0.0 and listed without a suffix.
        optionDialog()->findChild<QLineEdit *>(u"extraOptionPrice"_s)->clear();
        QTest::mouseClick(optionDialog()->findChild<QPushButton *>(u"extraOptionAdd"_s), Qt::LeftButton);
        QTRY_VERIFY(!optionDialog());
        QCOMPARE(
            extraTexts(groupDialog(), u"extraGroupOptionText"_s), (QStringList { u"Level 1 +Rp 3rb"_s, u"Level 2"_s }));
        // The ticks share an object name, so the product is picked by its productId property. Teh
        // has no extras in the seed, so what it offers later comes from this save alone.
        for (QCheckBox *tick : groupDialog()->findChildren<QCheckBox *>(u"extraGroupProduct"_s)) {
            if (tick->property("productId").toString() == u"teh"_s)
                tick->setChecked(true);
        }
        CatalogueScreenRig::settle();
        ScreenshotFolder(*this).save(*groupDialog(), u"extras_group_dialog.png"_s);
        m_rig->clearNotices();
        QTest::mouseClick(groupDialog()->findChild<QPushButton *>(u"extraGroupSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!groupDialog());
        QCOMPARE(m_rig->notice(), u"Master Ekstra berhasil disimpan!"_s);
        QCOMPARE(m_rig->noticeType(), std::optional(QivDialogType::confirm));

        // The id is built from the rig's fixed clock in milliseconds, which makes it predictable
        // here. The new group is expected first in the list, ahead of the seeded one.
        const QString id = u"eg_"_s + QString::number(CatalogueScreenRig::kNow.toMSecsSinceEpoch());
        QCOMPARE(m_screen->groupRows().first().id, id);
        QCOMPARE(
            m_rig->rows("SELECT name, selectionMode, isRequired FROM extra_groups WHERE id = '" + id.toLatin1() + "'"),
            QStringList { u"Level Pedas|multiple|1"_s });
        // Ordering by rowid compares the options in the order they were inserted, which must match
        // the order in the dialog.
        QCOMPARE(m_rig->rows("SELECT name, price FROM extras WHERE groupId = '" + id.toLatin1() + "' ORDER BY rowid"),
            (QStringList { u"Level 1|2500.0"_s, u"Level 2|0.0"_s }));

        // What the selling screen reads for Teh.
        const Result<QList<ModifierGroup>> offered = ExtrasStore(m_rig->database()).modifierGroupsFor(u"teh"_s);
        // Checked before the result is dereferenced in the lines below.
        QVERIFY(offered);
        QCOMPARE(offered->size(), 1);
        QCOMPARE(offered->first().name, u"Level Pedas"_s);
        QCOMPARE(offered->first().modifiers.size(), 2);
    }

    void cancelledEditChangesNothingAndSavedEditKeepsOptions()
    {
        m_rig->signInAs(u"manager"_s, true);
        makeScreen();
        QTest::mouseClick(extraCard(u"eg_old"_s)->findChild<QPushButton *>(u"extraEdit"_s), Qt::LeftButton);
        QVERIFY(groupDialog());
        QCOMPARE(groupDialog()->findChild<QLabel *>(u"extraGroupTitle"_s)->text(), u"Ubah Master Ekstra"_s);
        // Position 1 is Es, since the options are listed as Panas, Es. The removal lives in the
        // dialog until it is saved, so the cancel below leaves both rows in place.
        QTest::mouseClick(
            groupDialog()->findChildren<QPushButton *>(u"extraGroupOptionRemove"_s).at(1), Qt::LeftButton);
        QTRY_COMPARE(groupDialog()->findChildren<QLabel *>(u"extraGroupOptionText"_s).size(), 1);
        QTest::mouseClick(groupDialog()->findChild<QPushButton *>(u"extraGroupCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!groupDialog());
        QCOMPARE(m_rig->rows("SELECT count(*) FROM extras"), QStringList { u"2"_s });

        QTest::mouseClick(extraCard(u"eg_old"_s)->findChild<QPushButton *>(u"extraEdit"_s), Qt::LeftButton);
        QTest::mouseClick(
            groupDialog()->findChildren<QPushButton *>(u"extraGroupOptionRemove"_s).at(1), Qt::LeftButton);
        QTRY_COMPARE(groupDialog()->findChildren<QLabel *>(u"extraGroupOptionText"_s).size(), 1);
        // Unticking every product is meant to drop the link between Kopi and the group, which the
        // last check counts.
        for (QCheckBox *tick : groupDialog()->findChildren<QCheckBox *>(u"extraGroupProduct"_s))
            tick->setChecked(false);
        // The write fails halfway: nothing changes and the dialog stays.
        m_rig->database().database()->failStatementAt(3);
        QTest::mouseClick(groupDialog()->findChild<QPushButton *>(u"extraGroupSave"_s), Qt::LeftButton);
        m_rig->database().database()->failStatementAt(-1);
        QVERIFY(groupDialog());
        QVERIFY(m_rig->notice().startsWith(u"Gagal menyimpan: "_s));
        QCOMPARE(m_rig->rows("SELECT count(*) FROM extras"), QStringList { u"2"_s });
        QCOMPARE(m_rig->rows("SELECT count(*) FROM product_extra_groups"), QStringList { u"1"_s });

        // The dialog kept its edits through the failure, so a second press saves them without any
        // retyping.
        QTest::mouseClick(groupDialog()->findChild<QPushButton *>(u"extraGroupSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!groupDialog());
        // Panas keeps its id and its isAvailable of 0, so a save must not recreate kept options
        // with default values. Its direct link pe_1 survives too, while the group link is removed.
        QCOMPARE(m_rig->rows("SELECT id, isAvailable FROM extras"), QStringList { u"ex_panas|0"_s });
        QCOMPARE(m_rig->rows("SELECT id FROM product_extras"), QStringList { u"pe_1"_s });
        QCOMPARE(m_rig->rows("SELECT count(*) FROM product_extra_groups"), QStringList { u"0"_s });
    }

    void ownerDeletesAGroup()
    {
        m_rig->signInAs(u"owner"_s, true);
        makeScreen();
        QTest::mouseClick(extraCard(u"eg_old"_s)->findChild<QPushButton *>(u"extraDelete"_s), Qt::LeftButton);
        // The rig records a question as title and text joined by a bar. The deletion then goes
        // ahead without another click from the test.
        QCOMPARE(m_rig->questions,
            QStringList { u"Hapus Master Ekstra|Yakin ingin menghapus \"Suhu\"? Semua sub-ekstra yang terhubung juga "
                          u"akan dihapus."_s });
        QCOMPARE(m_rig->notice(), u"\"Suhu\" dihapus"_s);
        QCOMPARE(m_rig->noticeType(), std::optional(QivDialogType::error));
        // Counts cannot be negative, so a sum of 0 proves that all four tables are empty. The
        // products themselves must stay, as the next check shows.
        QCOMPARE(m_rig->rows("SELECT (SELECT count(*) FROM extra_groups) + (SELECT count(*) FROM extras) + "
                             "(SELECT count(*) FROM product_extras) + (SELECT count(*) FROM product_extra_groups)"),
            QStringList { u"0"_s });
        QCOMPARE(m_rig->rows("SELECT count(*) FROM products"), QStringList { u"2"_s });
        // The page refreshed itself after the deletion: no new screen was made.
        QVERIFY(m_screen->findChild<QWidget *>(u"extraEmpty"_s)->isVisible());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QIV_TEST_CLASS(TestExtraScreen)
#include "tst_extra_screen.moc"
