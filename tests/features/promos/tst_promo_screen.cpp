/*
 * Tests the promo page with its form and product picker, from an empty list to saving, editing,
 * deleting and read-only use. Instead of a shared rig, the class opens a scratch database, a host
 * window and the role permissions itself, and hands the page callbacks for the user, the
 * questions, the date picker and the clock. Those callbacks read and fill the members below, so a
 * test steers the page by setting them. Most tests use real stored records and check the promos
 * table; one swaps in a fake to make a save fail.
 */
#include "features/promos/promo_form_dialog.h"
#include "features/promos/promo_product_picker_dialog.h"
#include "features/promos/promo_screen.h"
#include "providers/role_permissions.h"
#include "services/promos/stored_promo_records.h"
#include "store/database/local_database.h"
#include "support/fake_promo_records.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/widget_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

// The page's clock stands still at this moment. Ids and creation times derive from it, and it
// decides which promos are over: one that ended on 10 March 2026 is past, one that ends on 31
// March is not.
const QDateTime kPromoNow(QDate(2026, 3, 15), QTime(10, 0));

} // namespace

class TestPromoScreen : public QObject
{
    Q_OBJECT

private:
    // Opened by init() and closed last by cleanup(), because both the permissions and the stored
    // records work on its database.
    ScratchStore m_store;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RolePermissions> m_permissions;
    QPointer<PromoScreen> m_screen;
    // Read by the page through a callback at the time of each call, so it holds whoever signInAs()
    // set last.
    std::optional<User> m_user;
    // Collects each confirmation as title|message, in the order asked.
    QStringList m_questions;
    // Answers for the date picker, used up from the front. An empty list stands for a user who
    // cancels.
    QList<QDate> m_pickedDays;

    // Valid only between init() and cleanup(), while the store is open; the pointer is not
    // checked.
    LocalDatabase &database() { return *m_store.db(); }
    QStringList rows(const QByteArray &query) { return queryRows(*database().database(), query); }

    // Builds the page with all its collaborators supplied by this class. Without an argument it
    // gets records stored in the scratch database. The callbacks capture this object and the page
    // holds the permissions as a bare pointer, so the page must be gone before those members are.
    PromoScreen *makeScreen(std::shared_ptr<PromoRecords> records = nullptr)
    {
        delete m_screen;
        PromoScreen::Collaborators with;
        with.records = records ? std::move(records) : std::make_shared<StoredPromoRecords>(*m_store.db());
        with.signedInUser = [this] { return m_user; };
        with.permissions = m_permissions.get();
        // Each question is answered with yes, so a single click on delete goes all the way
        // through.
        with.confirm = [this](QWidget *, const QString &title, const QString &message) {
            m_questions << title + u'|' + message;
            return true;
        };
        // The suggested day and the limits are ignored; the next queued day is returned whatever
        // the page allows.
        with.pickDate = [this](QWidget *, const QDate &, const QDate &, const QDate &) -> std::optional<QDate> {
            if (m_pickedDays.isEmpty())
                return std::nullopt;
            return m_pickedDays.takeFirst();
        };
        with.now = [] { return kPromoNow; };
        m_screen = new PromoScreen(std::move(with), m_window.get());
        m_screen->setGeometry(m_window->rect());
        m_screen->show();
        return m_screen;
    }

    // Replaces the whole user; just the role differs between tests.
    void signInAs(const QString &role)
    {
        User user;
        user.id = u"u1"_s;
        user.name = u"Ani"_s;
        user.role = role;
        m_user = user;
    }

    // Null when no form is open, which is how the tests tell that a save was accepted.
    PromoFormDialog *form() const { return m_window->findChild<PromoFormDialog *>(); }
    // Gives the text of the current notice, or an empty string if the window has no notice bar or
    // the bar shows nothing.
    QString notice() const
    {
        QivSnackBar *notices = QivSnackBar::forWindow(m_window.get());
        return notices && notices->current() ? notices->current()->message : QString();
    }
    // Removes the bar with its messages, so that an old notice cannot satisfy the next comparison.
    // Deleting null is fine if there was none.
    void clearNotices() { delete QivSnackBar::forWindow(m_window.get()); }
    // Searches by the common button base class, so push buttons and other button kinds both work.
    // The click lands on the middle of the widget. A missing button ends this helper and fails the
    // test, but the test itself runs on.
    void click(QWidget *parent, const QString &name)
    {
        auto *button = parent->findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Cards share one object name and are told apart by their promoId property. A save may rebuild
    // the list, so look the card up again afterwards.
    QWidget *promoCard(const QString &id) const
    {
        for (QWidget *card : m_screen->findChildren<QWidget *>(u"promoCard"_s)) {
            if (card->property("promoId").toString() == id)
                return card;
        }
        return nullptr;
    }
    // Collects the texts of labels whose object name starts with promo. Tests compare the complete
    // list, so an extra or missing line on a card fails just as a wrong text does.
    static QStringList promoTexts(QWidget *card)
    {
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>()) {
            if (label->objectName().startsWith(u"promo"_s))
                texts << label->text();
        }
        return texts;
    }

private Q_SLOTS:
    // Runs before each test. The database must be open before the permissions are built on it. Of
    // the three products, p3 is unavailable and should not turn up in the picker. The default user
    // is a manager, who may edit promos.
    void init()
    {
        m_store.open(u"promo_screen"_s);
        m_permissions = std::make_unique<RolePermissions>(database());
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_window->resize(1000, 760);
        SeedSql::exec(database(),
            "INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Menu', '2026-01-01T00:00:00.000')");
        SeedSql::exec(database(),
            "INSERT INTO products (id, categoryId, name, price, isAvailable, isRawMaterial, createdAt) VALUES "
            "('p1', 'c1', 'Kopi', 18000, 1, 0, '2026-01-01'), ('p2', 'c1', 'Donat', 8000, 1, 0, '2026-01-01'), "
            "('p3', 'c1', 'Habis', 8000, 0, 0, '2026-01-01')");
        // One test object serves all the tests, so answers and questions left by the previous one
        // are dropped here.
        m_questions.clear();
        m_pickedDays.clear();
        signInAs(u"manager"_s);
    }
    void cleanup()
    {
        // Goes from user to used: page, window, permissions, and finally the store beneath them.
        delete m_screen;
        m_window.reset();
        m_permissions.reset();
        m_store.close();
    }

    void emptyTabs()
    {
        makeScreen();
        auto *tabs = m_screen->findChild<QTabBar *>(u"promoTabs"_s);
        QCOMPARE(tabs->tabText(0), u"Per Transaksi (0)"_s);
        QCOMPARE(tabs->tabText(1), u"Per Produk (0)"_s);
        // One empty message for each of the two tabs, including the one not in front.
        QCOMPARE(m_screen->findChildren<QWidget *>(u"promoEmpty"_s).size(), 2);
    }

    void perProductPromoIsSavedAndListed()
    {
        makeScreen();
        click(m_screen, u"promoAdd"_s);
        QVERIFY(form());
        QCOMPARE(form()->findChild<QLabel *>(u"promoFormTitle"_s)->text(), u"Tambah Promo Baru"_s);
        // Nothing is filled in yet. The form reports one problem per attempt: first the name, then
        // the missing product, then the value.
        click(form(), u"promoSave"_s);
        QCOMPARE(notice(), u"\u26a0\ufe0f Nama promo wajib diisi!"_s);
        form()->findChild<QLineEdit *>(u"promoName"_s)->setText(u" Diskon Pagi "_s);
        click(form(), u"promoScopeProduct"_s);
        QVERIFY(form()->findChildren<QWidget *>(u"promoProductChip"_s).isEmpty());
        clearNotices();
        click(form(), u"promoSave"_s);
        QCOMPARE(notice(), u"\u26a0\ufe0f Pilih minimal satu produk!"_s);

        click(form(), u"promoPickProducts"_s);
        auto *picker = m_window->findChild<PromoProductPickerDialog *>();
        QVERIFY(picker);
        const QList<QCheckBox *> ticks = picker->findChildren<QCheckBox *>(u"promoPickerProduct"_s);
        QCOMPARE(ticks.size(), 2); // the unavailable product is not offered
        ticks.at(1)->setChecked(true); // Kopi (p1), by name after Donat
        ticks.at(0)->setChecked(true); // Donat (p2)
        // The ids follow the order of ticking, not the order in the picker, where Donat comes
        // first. The draft is already up to date while the picker is still open.
        QCOMPARE(form()->draft().productIds, QStringList({ u"p1"_s, u"p2"_s }));
        click(picker, u"promoPickerClose"_s);
        QTRY_VERIFY(!m_window->findChild<PromoProductPickerDialog *>());

        // Zero, a negative number and text that is no number must all be refused alike. The notice
        // is cleared in each round, so each value has to raise its own.
        for (const QString &value : { u"0"_s, u"-5"_s, u"abc"_s }) {
            form()->findChild<QLineEdit *>(u"promoValue"_s)->setText(value);
            clearNotices();
            click(form(), u"promoSave"_s);
            QCOMPARE(notice(), u"\u26a0\ufe0f Nilai promo harus > 0!"_s);
        }
        QVERIFY(form());
        form()->findChild<QLineEdit *>(u"promoValue"_s)->setText(u"10"_s);
        form()->findChild<QLineEdit *>(u"promoMinimum"_s)->setText(u"3"_s);
        // One day is queued and just the end date is clicked, so the start date must still show
        // its placeholder.
        m_pickedDays = { QDate(2026, 3, 31) };
        click(form(), u"promoEndDate"_s);
        QCOMPARE(form()->findChild<QPushButton *>(u"promoEndDate"_s)->text(), u"31 Mar 2026"_s);
        QCOMPARE(form()->findChild<QPushButton *>(u"promoStartDate"_s)->text(), u"Pilih..."_s);
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(*form(), u"promo_form_per_product.png"_s);
        clearNotices();
        click(form(), u"promoSave"_s);
        QTRY_VERIFY(!form());
        QCOMPARE(notice(), u"\u2705 Promo \"Diskon Pagi\" berhasil disimpan"_s);

        // Same rule as the page's: promo_ plus the fixed time in milliseconds.
        const QString id = u"promo_"_s + QString::number(kPromoNow.toMSecsSinceEpoch());
        // The name is stored trimmed and the chosen products as a JSON list. No start date gives
        // NULL, while the end date is stored as 23:59:59, so that the last day counts in full.
        QCOMPARE(rows("SELECT id, name, description, type, scope, productId, value, minOrder, isActive, isAutomatic, "
                      "startDate IS NULL, endDate, createdAt FROM promos"),
            QStringList { id
                + u"|Diskon Pagi||percent|per_produk|[\"p1\",\"p2\"]|10.0|3.0|1|0|1|2026-03-31T23:59:59.000|"
                  "2026-03-15T10:00:00.000"_s });
        auto *tabs = m_screen->findChild<QTabBar *>(u"promoTabs"_s);
        QCOMPARE(tabs->tabText(1), u"Per Produk (1)"_s);
        tabs->setCurrentIndex(1);
        // The empty description and the open start leave their mark: no description line appears,
        // and the period begins with a dash.
        QCOMPARE(promoTexts(promoCard(id)),
            (QStringList { u"Diskon Pagi"_s, u"AKTIF"_s, u"Diskon: 10%"_s, u"Produk: 2 Produk"_s,
                u"Periode: - s/d 31 Mar 2026"_s, u"Min Qty: 3"_s }));
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(*m_screen, u"promo_tabs.png"_s);
        // In the application's look the pencil and the red bin still show on the card.
        AppLookScope look;
        // Lets the new look reach the widgets before their icons are examined.
        QCoreApplication::processEvents();
        QWidget *card = promoCard(id);
        QVERIFY(ScreenProbe::iconStandsOut(card->findChild<QPushButton *>(u"promoEdit"_s), QivTheme::primary()));
        QVERIFY(ScreenProbe::iconStandsOut(card->findChild<QPushButton *>(u"promoDelete"_s), QivTheme::danger()));
        ScreenshotFolder(*this).save(*m_screen, u"promo_tabs_app_look.png"_s);
    }

    void editKeepsItsRowAndFollowsTheScope()
    {
        // A row as it might come from elsewhere: isActive is NULL, the product is a bare id and
        // not a JSON list, p9 is not in the product table, and the end date lies before the fixed
        // clock.
        SeedSql::exec(database(),
            "INSERT INTO promos (id, name, description, type, value, minOrder, isActive, isAutomatic, scope, "
            "productId, "
            "startDate, endDate, createdAt) VALUES ('srv_1', 'Lama', 'dari cloud', 'percent', 12.75, 0, NULL, 1, "
            "'per_produk', 'p9', '2026-03-01T00:00:00.000', '2026-03-10T23:59:59.000', '2026-01-01T00:00:00.000')");
        makeScreen();
        QWidget *card = promoCard(u"srv_1"_s);
        QVERIFY(card);
        // The card rounds 12.75 to 13%, and shows the promo as ended because 10 March is before 15
        // March.
        QCOMPARE(promoTexts(card),
            (QStringList { u"Lama"_s, u"SELESAI"_s, u"Diskon: 13%"_s, u"Produk: Produk Spesifik"_s,
                u"Periode: 01 Mar 2026 s/d 10 Mar 2026"_s, u"dari cloud"_s }));
        QVERIFY(!card->property("current").toBool());

        click(card, u"promoEdit"_s);
        QVERIFY(form());
        QCOMPARE(form()->findChild<QLabel *>(u"promoFormTitle"_s)->text(), u"Ubah Promo"_s);
        // The bare id is read as a list of one. As p9 has no product row, its chip reads Unknown.
        QCOMPARE(form()->draft().productIds, QStringList { u"p9"_s });
        QCOMPARE(form()->findChild<QLabel *>(u"promoProductChipText"_s)->text(), u"Unknown"_s);
        // A NULL isActive counts as switched on.
        QVERIFY(form()->findChild<QivSwitch *>(u"promoActive"_s)->isChecked());
        // A radio takes presses on its mark and words only, not the whole row.
        form()->findChild<QRadioButton *>(u"promoTypeNominal"_s)->click();
        // The field holds the exact 12.75 and not the card's rounded 13, and changing the type
        // leaves it alone.
        QCOMPARE(form()->findChild<QLineEdit *>(u"promoValue"_s)->text(), u"12.75"_s);
        // Going to the other scope and back must not lose the chosen product.
        click(form(), u"promoScopeTransaction"_s);
        click(form(), u"promoScopeProduct"_s);
        QCOMPARE(form()->draft().productIds, QStringList { u"p9"_s });
        // This time the scope stays per transaction, so the save must store NULL for the product.
        click(form(), u"promoScopeTransaction"_s);
        click(form(), u"promoClearDates"_s);
        click(form(), u"promoSave"_s);
        QTRY_VERIFY(!form());
        // Still a single row with its old id, creation time and automatic flag, so the save
        // updated it in place. The NULL isActive has become 1, and both dates are gone.
        QCOMPARE(rows("SELECT id, type, scope, productId IS NULL, value, isActive, isAutomatic, startDate IS NULL, "
                      "endDate IS NULL, createdAt FROM promos"),
            QStringList { u"srv_1|nominal|per_transaksi|1|12.75|1|1|1|1|2026-01-01T00:00:00.000"_s });

        clearNotices();
        click(promoCard(u"srv_1"_s), u"promoDelete"_s);
        QCOMPARE(m_questions, QStringList { u"Hapus Promo|Hapus promo \"Lama\"?"_s });
        QCOMPARE(notice(), u"Promo dihapus"_s);
        QCOMPARE(rows("SELECT count(*) FROM promos"), QStringList { u"0"_s });
    }

    // A refused write keeps the form open with what was typed and says why;
    // the next save goes through.
    void aFailedSaveKeepsTheFormOpen()
    {
        auto records = std::make_shared<FakePromoRecords>();
        records->products = { ProductChoice { u"p1"_s, u"Kopi"_s } };
        makeScreen(records);
        click(m_screen, u"promoAdd"_s);
        QVERIFY(form());
        form()->findChild<QLineEdit *>(u"promoName"_s)->setText(u"Hemat"_s);
        form()->findChild<QLineEdit *>(u"promoValue"_s)->setText(u"10"_s);
        // Set once the page and form are open, so that it hits the save and not the loading.
        records->failure = u"database is locked"_s;
        clearNotices();
        click(form(), u"promoSave"_s);
        QVERIFY(form());
        QCOMPARE(notice(), u"Gagal menyimpan: database is locked"_s);
        QVERIFY(records->saved.isEmpty());

        records->failure.reset();
        // Nothing is typed again: the values checked below come from what the form kept.
        click(form(), u"promoSave"_s);
        QTRY_VERIFY(!form());
        QCOMPARE(records->saved.size(), 1);
        QCOMPARE(records->saved.constFirst().name, u"Hemat"_s);
        // The scope was not touched, so this is the form's default.
        QCOMPARE(records->saved.constFirst().scope, u"per_transaksi"_s);
    }

    void withoutTheDiscountPermissionTheListIsReadOnly()
    {
        SeedSql::exec(database(), "INSERT INTO role_permissions (role, posCanDiscount) VALUES ('cashier', 0)");
        // init() built the permissions before this row existed, so they have to be read again.
        m_permissions->reload();
        // Leaves out scope, minimum, active flag and dates. The card must still read as active,
        // and it shows no period or minimum line.
        SeedSql::exec(database(),
            "INSERT INTO promos (id, name, type, value, createdAt) VALUES ('a', 'Hemat', 'nominal', 15000, "
            "'2026-01-01T00:00:00.000')");
        signInAs(u"cashier"_s);
        makeScreen();
        // The add button exists but is hidden, while the edit and delete buttons are not created
        // on the card at all.
        QVERIFY(!m_screen->findChild<QPushButton *>(u"promoAdd"_s)->isVisible());
        QWidget *card = promoCard(u"a"_s);
        QVERIFY(card);
        QCOMPARE(promoTexts(card), (QStringList { u"Hemat"_s, u"AKTIF"_s, u"Diskon: Rp 15.000"_s }));
        QVERIFY(!card->findChild<QPushButton *>(u"promoEdit"_s));
        QVERIFY(!card->findChild<QPushButton *>(u"promoDelete"_s));
    }
};

QIV_TEST_CLASS(TestPromoScreen)
#include "tst_promo_screen.moc"
