/*
 * Exercises the receipt and fees settings page on a rig with its own database, preferences and
 * order state. Each test starts from a fresh rig whose settings table has its 'default' row,
 * prepares roles or settings first, and then builds the page through openPage(). Widgets are found
 * by object name, so renaming one in the page breaks these lookups. The checks then compare what
 * the page shows with what reached the order state, the preferences or the outlet data.
 */
#include "config/preferences.h"
#include "features/settings/receipt_and_fees_page.h"
#include "models/product.h"
#include "printing/outlet_info.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "support/ui/printing_settings_rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// QVERIFY inside a helper returns from the helper alone: a failed script marks the test as failed,
// but the calling test still runs on.
void receiptPageSql(PrintingSettingsRig &rig, const char *sql)
{
    QVERIFY(rig.database().database()->execScript(QByteArray(sql)).isOk());
}

QString receiptPageText(QWidget *page, const QString &name)
{
    auto *label = ScreenProbe::find<QLabel>(page, name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestReceiptAndFeesPage : public QObject
{
    Q_OBJECT

private:
    // The page is built from the rig's state, collaborators and window, so the rig has to outlive
    // it.
    std::unique_ptr<PrintingSettingsRig> m_rig;
    std::unique_ptr<ReceiptAndFeesPage> m_page;

    // Call it after signing in and preparing settings. Window and page are both shown because
    // isVisible() stays false for a widget whose ancestors are hidden.
    ReceiptAndFeesPage &openPage()
    {
        m_page = std::make_unique<ReceiptAndFeesPage>(m_rig->state(), m_rig->collaborators(), &m_rig->window());
        m_page->resize(700, 1400);
        m_rig->window().show();
        m_page->show();
        return *m_page;
    }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<PrintingSettingsRig>();
        QVERIFY(m_rig->isReady());
        // Without this row the later UPDATE statements would match nothing and still succeed,
        // leaving the tests to run on defaults. OR IGNORE keeps a row that already exists.
        receiptPageSql(*m_rig, "INSERT OR IGNORE INTO outlet_settings (id) VALUES ('default')");
    }
    void cleanup()
    {
        m_page.reset();
        m_rig.reset();
    }

    // Admin is expected to be refused just like cashier; of these four roles, owner and manager
    // may change the charges.
    void chargeSwitchesFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("may");
        QTest::newRow("cashier") << "cashier" << false;
        QTest::newRow("admin") << "admin" << false;
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("manager") << "manager" << true;
    }
    void chargeSwitchesFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, may);
        QVERIFY(m_rig->signInAs(role));
        // Turned on before the page opens, so that a locked switch is also shown to display the
        // real value: it must be checked for all four roles.
        m_rig->orders().setServiceChargeEnabled(true);
        ReceiptAndFeesPage &page = openPage();
        auto *tax = ScreenProbe::find<QCheckBox>(&page, "taxSwitch");
        auto *service = ScreenProbe::find<QCheckBox>(&page, "serviceChargeSwitch");
        QVERIFY(tax && service);
        QCOMPARE(tax->isEnabled(), may);
        QCOMPARE(service->isEnabled(), may);
        QVERIFY(service->isChecked());
        // The note must exist exactly when the switches are locked. For cashier `may` is false, so
        // the lookup has to find it.
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "chargesLockNote") != nullptr, !may);
    }

    void nobodySignedInMayNotChange()
    {
        ReceiptAndFeesPage &page = openPage();
        QVERIFY(!ScreenProbe::find<QCheckBox>(&page, "taxSwitch")->isEnabled());
        QCOMPARE(receiptPageText(&page, "chargesLockNote"), QStringLiteral("Hanya Owner/Manager yang dapat mengubah"));
    }

    void ownersTaxSwitchChangesTheOpenOrderUntilTheNextSettingsLoad()
    {
        // The order state does not see this UPDATE until loadSettingsFromDb() has run, and the
        // order is created after that, with the tax already on.
        receiptPageSql(*m_rig, "UPDATE outlet_settings SET taxPercentage = 10, taxName = 'PPN' WHERE id = 'default'");
        QCoro::waitFor(m_rig->orders().loadSettingsFromDb());
        QVERIFY(m_rig->signInAs("owner"));
        QCoro::waitFor(m_rig->orders().createOrder(QStringLiteral("lainnya")));
        Product rice;
        rice.id = QStringLiteral("p-1");
        rice.name = QStringLiteral("Nasi");
        rice.price = 20000;
        m_rig->orders().addItem(rice);
        // Kept for a plain "less than" later, so the test does not depend on how the total is
        // composed or rounded.
        const double taxed = m_rig->orders().currentOrder()->grandTotal();

        ReceiptAndFeesPage &page = openPage();
        auto *tax = ScreenProbe::find<QCheckBox>(&page, "taxSwitch");
        QCOMPARE(tax->parentWidget()->findChild<QLabel *>()->text(), QStringLiteral("PPN 10%"));
        QVERIFY(tax->isChecked());
        QCOMPARE(receiptPageText(&page, "previewFooter"), QStringLiteral("Harga sudah termasuk PPN 10%"));
        // click() does nothing on a disabled button, so this step relies on the owner being signed
        // in.
        tax->click();
        QVERIFY(!m_rig->orders().taxEnabled());
        QVERIFY(m_rig->orders().currentOrder()->grandTotal() < taxed);
        QVERIFY(!ScreenProbe::find<QCheckBox>(&page, "taxSwitch")->isChecked());

        // The row still holds 10 percent, so loading it turns the tax back on, and the page that
        // is already open must follow.
        QCoro::waitFor(m_rig->orders().loadSettingsFromDb());
        QVERIFY(m_rig->orders().taxEnabled());
        QVERIFY(ScreenProbe::find<QCheckBox>(&page, "taxSwitch")->isChecked());
    }

    // Width and dash count are separate columns because their ratio differs: 200 / 25 is 8 per
    // dash, 300 / 40 is 7.5.
    void paperSizeSetsWidthAndSeparators_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("dashes");
        QTest::newRow("58mm") << "58mm" << 200 << 25;
        QTest::newRow("80mm") << "80mm" << 300 << 40;
    }
    void paperSizeSetsWidthAndSeparators()
    {
        QFETCH(QString, paper);
        QFETCH(int, width);
        QFETCH(int, dashes);
        ReceiptAndFeesPage &page = openPage();
        auto *box = ScreenProbe::find<QComboBox>(&page, "paperSizeBox");
        QCOMPARE(box->count(), 2);
        box->setCurrentText(paper);
        // setCurrentText() does not emit textActivated, which Qt sends on a user's choice, so the
        // signal is raised by hand.
        Q_EMIT box->textActivated(paper);
        for (const char *name : { "receiptPreview", "kitchenPreview" }) {
            // Redrawn on a shown page, the previews show at once.
            QVERIFY(ScreenProbe::find<QFrame>(&page, name)->isVisible());
            QCOMPARE(ScreenProbe::find<QFrame>(&page, name)->width(), width);
        }
        const QList<QLabel *> separators = page.findChildren<QLabel *>("previewSeparator");
        // With no separators the loop below would check nothing and pass.
        QVERIFY(!separators.isEmpty());
        for (QLabel *line : separators)
            QCOMPARE(line->text(), QString(dashes, QLatin1Char('-')));
        ScreenshotFolder(*this).save(page, QStringLiteral("receipt_%1.png").arg(paper));
    }

    void footerSwitchIsStoredAndReachesTheHolder()
    {
        ReceiptAndFeesPage &page = openPage();
        QVERIFY(m_rig->outlet().showReceiptFooter);
        QVERIFY(ScreenProbe::find<QPlainTextEdit>(&page, "footerTextField"));
        ScreenProbe::find<QCheckBox>(&page, "showFooterSwitch")->click();
        QVERIFY(!ScreenProbe::find<QPlainTextEdit>(&page, "footerTextField"));
        QVERIFY(!ScreenProbe::find<QLabel>(&page, "previewFooter"));
        // Comparing with an optional tells a stored false from a key that was never written.
        QCOMPARE(m_rig->preferences().getBool(QStringLiteral("rcpt_showFooter")), std::optional<bool>(false));
        // The outlet data may change some event loop turns after the click, so this check polls
        // instead of reading once.
        QTRY_VERIFY(!m_rig->outlet().showReceiptFooter);
    }

    void outletRowFillsThePreview_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("empty name, NULL address")
            << "UPDATE outlet_settings SET namaOutlet = '', alamat = NULL WHERE id = 'default'"
            << "QIV Restaurant"
            << "";
        QTest::newRow("both set") << "UPDATE outlet_settings SET namaOutlet = 'Warung Sari', alamat = 'Jl. Mawar 1' "
                                     "WHERE id = 'default'"
                                  << "Warung Sari"
                                  << "Jl. Mawar 1";
    }
    void outletRowFillsThePreview()
    {
        QFETCH(QString, update);
        QFETCH(QString, name);
        QFETCH(QString, address);
        receiptPageSql(*m_rig, update.toUtf8().constData());
        ReceiptAndFeesPage &page = openPage();
        QCOMPARE(receiptPageText(&page, "previewOutletName"), name);
        QCOMPARE(receiptPageText(&page, "previewAddress"), address);
    }
};

QIV_TEST_CLASS(TestReceiptAndFeesPage)
#include "tst_receipt_and_fees_page.moc"
