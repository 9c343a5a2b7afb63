/*
 * Tests the outlet information form from the stored row to the screen and back. Most tests change
 * the row in a scratch database, build the page with makePage(), press its buttons and then read
 * the row again with row(). Saving also reloads the OutletInfo object, so the logo bitmap prepared
 * for printing can be checked after saveAndWait(). One test swaps the database for a fake whose
 * answer is held back, to see the page before its data arrives. The store, outlet info, window and
 * page are created in that order and destroyed in reverse.
 */
#include "features/settings/outlet_info_page.h"
#include "printing/outlet_info.h"
#include "services/settings/stored_outlet_settings.h"
#include "store/database/local_database.h"
#include "store/outlet/outlet_settings_store.h"
#include "support/fake_outlet_settings.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

QString outletPageField(QWidget *page, const char *name)
{
    auto *field = page->findChild<QLineEdit *>(QString::fromLatin1(name));
    return field ? field->text() : u"<none>"_s;
}

} // namespace

class TestOutletInfoPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchStore> m_store;
    std::unique_ptr<OutletInfo> m_outletInfo;
    std::unique_ptr<QWidget> m_window;
    // The window is the page's parent and may delete it. QPointer then turns null, so a later
    // delete of m_page does nothing instead of freeing the page twice.
    QPointer<OutletInfoPage> m_page;
    // The answer of the stubbed image picker. It is read when the picker runs, so a test may set
    // it at any moment before pressing the button; with no value, no file was picked.
    std::optional<QString> m_picked;

    QString documents() const { return m_store->filePath(u"documents"_s); }

    // Replaces an earlier page, so the window holds one at a time and a test can call this again
    // to show a changed row. The fixed time matters because the name of a copied logo is made from
    // it.
    OutletInfoPage *makePage()
    {
        delete m_page;
        OutletInfoPage::Collaborators with;
        with.settings = std::make_shared<StoredOutletSettings>(*m_store->db());
        with.reloadOutletInfo = [this] { return m_outletInfo->reload(); };
        with.pickImage = [this](QWidget *) { return m_picked; };
        with.documentsDir = documents();
        with.now = [] { return QDateTime(QDate(2026, 6, 1), QTime(12, 0)); };
        m_page = new OutletInfoPage(with, m_window.get());
        m_page->resize(560, 900);
        m_page->show();
        return m_page;
    }

    void press(const char *name)
    {
        auto *button = m_page->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Saves and waits for the notice that ends the save.
    void saveAndWait()
    {
        press("saveOutletInfoButton");
        // The notice may come some time after the press, so this polls. The bar is tested before
        // current() is called on it, since there may be no bar yet.
        QTRY_VERIFY(QivSnackBar::forWindow(m_page) && QivSnackBar::forWindow(m_page)->current());
        QCOMPARE(QivSnackBar::forWindow(m_page)->current()->message, u"Info outlet berhasil disimpan"_s);
    }

    // Gives one string per row with the columns joined by "|". The text goes straight into the
    // SELECT, so an expression such as "logoPath IS NULL" works as well as a column name.
    QStringList row(const QByteArray &columns)
    {
        return queryRows(
            *m_store->db()->database(), "SELECT " + columns + " FROM outlet_settings WHERE id = 'default'");
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<ScratchStore>();
        m_store->open(u"outlet_page"_s);
        // Holds on to the open store, so it is created after it and released before it in
        // cleanup().
        m_outletInfo = std::make_unique<OutletInfo>(*m_store->db(), *m_store->prefs());
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_picked.reset();
    }

    void cleanup()
    {
        delete m_page;
        m_window.reset();
        m_outletInfo.reset();
        m_store.reset();
    }

    void freshAndNullRowsShowTheDefaults()
    {
        makePage();
        QCOMPARE(outletPageField(m_page, "footerField"), u"Terima kasih atas kunjungan Anda!"_s);
        QCOMPARE(outletPageField(m_page, "tenantField"), u"TNT-001"_s);
        QCOMPARE(outletPageField(m_page, "outletIdField"), u"OUT-001"_s);
        QVERIFY(m_page->findChild<QLineEdit *>(u"namaField"_s)->isReadOnly());
        QVERIFY(!m_page->findChild<QPushButton *>(u"clearLogoButton"_s)->isVisible());
        ScreenshotFolder(*this).save(*m_page, u"outlet_info_fresh.png"_s);

        // Fields that are NULL must fall back to the same defaults as a fresh row. A new page is
        // built afterwards to read the changed row.
        SeedSql::exec(*m_store->db(),
            "UPDATE outlet_settings SET footer = NULL, tenantId = NULL, outletId = NULL WHERE id = 'default'");
        makePage();
        QCOMPARE(outletPageField(m_page, "footerField"), u"Terima kasih atas kunjungan Anda!"_s);
        QCOMPARE(outletPageField(m_page, "tenantField"), u"TNT-001"_s);
        QCOMPARE(outletPageField(m_page, "outletIdField"), u"OUT-001"_s);
    }

    // The row is awaited: a spinner until it comes, then the form; a page
    // closed meanwhile builds nothing.
    void formWaitsForTheRow()
    {
        // The fake is shared between the test and the page: held keeps the answer back until the
        // test calls release().
        const auto answer = std::make_shared<FakeOutletSettings>();
        answer->held = true;
        answer->stored = OutletInfoFields::fromRow(QVariantMap { { u"footer"_s, u"Sampai jumpa"_s } });
        // Only settings is filled in. That is enough because this test never saves or picks a
        // logo, the actions that use the other callbacks.
        OutletInfoPage::Collaborators with;
        with.settings = answer;
        m_page = new OutletInfoPage(with, m_window.get());
        m_page->show();
        QVERIFY(!m_page->isLoaded());
        QVERIFY(m_page->findChild<QWidget *>(u"outletInfoLoading"_s)->isVisible());
        answer->release();
        QTRY_VERIFY(m_page->isLoaded());
        // The spinner must be gone from the page's children, not merely hidden.
        QVERIFY(!m_page->findChild<QWidget *>(u"outletInfoLoading"_s));
        QVERIFY(m_page->findChild<QLineEdit *>(u"footerField"_s)->isVisible());
        QCOMPARE(outletPageField(m_page, "footerField"), u"Sampai jumpa"_s);
        // The fake row holds just a footer, so the tenant falls back to its default, as with a
        // NULL column.
        QCOMPARE(outletPageField(m_page, "tenantField"), u"TNT-001"_s);

        delete m_page;
        auto *closed = new OutletInfoPage(with, m_window.get());
        // Closed before its row is released. Releasing and running the event loop afterwards gives
        // a late answer the chance to touch the deleted page, which would show as a crash.
        delete closed;
        answer->release();
        QCoreApplication::processEvents();
    }

    void cloudLogoAddressIsSavedAsThePath()
    {
        // With no logoPath the page takes logo_url as its logo, and saving writes that address
        // into logoPath. The footer is an empty string, not NULL, so it must stay empty and not
        // get the default text.
        SeedSql::exec(*m_store->db(),
            "UPDATE outlet_settings SET logoPath = NULL, logo_url = 'https://cdn.test/l.png', footer = '' "
            "WHERE id = 'default'");
        makePage();
        QCOMPARE(m_page->logoPath(), std::optional<QString>(u"https://cdn.test/l.png"_s));
        QCOMPARE(outletPageField(m_page, "footerField"), QString());
        QVERIFY(m_page->findChild<QPushButton *>(u"clearLogoButton"_s)->isVisible());
        saveAndWait();
        QCOMPARE(row("logoPath, footer"), QStringList { u"https://cdn.test/l.png|"_s });
    }

    void pickedLogoIsSavedAndPrinted()
    {
        // The picture is 400 by 100. The bitmap for printing is expected at 200 by 50, half of
        // each side, which keeps the 4:1 shape.
        QImage picture(400, 100, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString picked = m_store->filePath(u"Logo.PNG"_s);
        QVERIFY(picture.save(picked, "PNG"));
        m_picked = picked;
        makePage();
        m_page->findChild<QLineEdit *>(u"footerField"_s)->setText(u"  Sampai jumpa lagi  "_s);

        press("pickLogoButton");
        // The expected name repeats the page's fixed time in milliseconds and keeps the upper-case
        // extension of the picked file. Both sides use the same local time, so the name matches in
        // any time zone.
        const QString copy = QDir(documents())
                                 .filePath(u"outlet_logo_%1.PNG"_s.arg(
                                     QDateTime(QDate(2026, 6, 1), QTime(12, 0)).toMSecsSinceEpoch()));
        QCOMPARE(m_page->logoPath(), std::optional<QString>(copy));
        QVERIFY(QFile::exists(copy));
        ScreenshotFolder(*this).save(*m_page, u"outlet_info_logo.png"_s);

        saveAndWait();
        // The spaces typed around the footer are trimmed on saving.
        QCOMPARE(row("logoPath, footer"), QStringList { copy + u"|Sampai jumpa lagi"_s });
        QCOMPARE(m_outletInfo->logoBitmap.size(), QSize(200, 50));
        QVERIFY(m_outletInfo->logoBitmap.isGrayscale());
    }

    void clearedLogoSavesNull()
    {
        SeedSql::exec(*m_store->db(), "UPDATE outlet_settings SET logoPath = '/gone/logo.png' WHERE id = 'default'");
        makePage();
        // A path to no file shows the storefront, yet may still be cleared.
        auto *clear = m_page->findChild<QPushButton *>(u"clearLogoButton"_s);
        QVERIFY(clear->isVisible());
        press("clearLogoButton");
        // The path is dropped from the page at once, but the stored row changes only with the save
        // that follows.
        QVERIFY(!m_page->logoPath());
        QVERIFY(!clear->isVisible());
        saveAndWait();
        // The column must hold a real NULL; an empty string would give 0 here.
        QCOMPARE(row("logoPath IS NULL"), QStringList { u"1"_s });
        QVERIFY(m_outletInfo->logoBitmap.isNull());
    }
};

QIV_TEST_CLASS(TestOutletInfoPage)
#include "tst_outlet_info_page.moc"
