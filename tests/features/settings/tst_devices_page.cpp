/*
 * Exercises the printer settings page against a PrintingSettingsRig that is built anew for each
 * test. A test stores its printers and preferences first, then calls openPage() and reads the
 * cards by object name, with the printer id as suffix. Connection state reaches the cards in two
 * ways: through a real connection to a fake LAN printer, or through a statusesChanged signal
 * emitted by the test. Other tests cover the print delay steps, the category chips and the chain
 * of dialogs that adds a printer. The page uses the rig's state and window, so it has to be
 * destroyed before the rig.
 */
#include "config/preferences.h"
#include "features/settings/connection_type_dialog.h"
#include "features/settings/devices_page.h"
#include "features/settings/lan_pairing_dialog.h"
#include "features/settings/printer_config_dialog.h"
#include "features/settings/printer_role_dialog.h"
#include "printing/multi_printer_manager.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/fake_lan_printer.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "support/ui/printing_settings_rig.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Describes a printer on the local machine. With autoReconnect off, a card is expected to open as
// not connected and to change only when a test connects it or publishes a status. The name is
// derived from the id, so "p1" becomes "Printer p1", which the connection notice repeats.
PrinterConfig devicesLanPrinter(const QString &id, const QString &role, quint16 port)
{
    PrinterConfig printer;
    printer.id = id;
    printer.name = QStringLiteral("Printer ") + id;
    printer.type = QStringLiteral("lan");
    printer.ipAddress = QStringLiteral("127.0.0.1");
    printer.port = port;
    printer.role = role;
    printer.autoReconnect = false;
    return printer;
}

QString devicesStatus(QWidget *page, const QString &id)
{
    auto *label = ScreenProbe::find<QLabel>(page, QStringLiteral("printerStatus_") + id);
    return label ? label->property("statusText").toString() : QStringLiteral("<none>");
}

} // namespace

class TestDevicesPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrintingSettingsRig> m_rig;
    // Owned here although its parent is the rig's window. If the window went first, Qt would
    // delete the page as a child and this pointer would delete it a second time.
    std::unique_ptr<DevicesPage> m_page;

    // Call this after the printers and preferences are in place, since tests expect the first
    // drawing to show them. The window is shown too, because a child widget is visible only when
    // its ancestors are.
    DevicesPage &openPage()
    {
        m_page = std::make_unique<DevicesPage>(m_rig->state(), m_rig->collaborators(), &m_rig->window());
        m_page->resize(700, 900);
        m_rig->window().show();
        m_page->show();
        return *m_page;
    }

    void savePrinter(const PrinterConfig &printer)
    {
        // waitFor runs an event loop until the save has finished, so the printer is stored before
        // the caller opens the page.
        QVERIFY(QCoro::waitFor(m_rig->printers().savePrinter(printer)).isOk());
    }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<PrintingSettingsRig>();
        // When a check in init() fails, Qt Test skips the test function, so no test runs on a rig
        // that is not ready.
        QVERIFY(m_rig->isReady());
    }
    void cleanup()
    {
        // The page goes first, while the rig's window and state that it refers to still exist.
        m_page.reset();
        m_rig.reset();
    }

    void noPrintersShowsTheEmptyState()
    {
        DevicesPage &page = openPage();
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "devicesSummary")->text(),
            QStringLiteral("0 printer dikonfigurasi · 0 terhubung"));
        QVERIFY(ScreenProbe::find<QLabel>(&page, "devicesEmpty"));
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "delaysEmpty")->text(),
            QStringLiteral("Belum ada printer dikonfigurasi."));
        // Both buttons stay usable with no printers; adding one is the way out of the empty state.
        QVERIFY(ScreenProbe::find<QPushButton>(&page, "addPrinter")->isEnabled());
        QVERIFY(ScreenProbe::find<QPushButton>(&page, "refreshPrinters")->isEnabled());
    }

    void connectedLanPrinterShowsOnItsCard()
    {
        FakeLanPrinter fake;
        // The fake has to be started before the printer is saved, because its port goes into the
        // saved configuration.
        QVERIFY(fake.start());
        savePrinter(devicesLanPrinter("p1", "kasir", fake.port()));
        DevicesPage &page = openPage();
        QCOMPARE(devicesStatus(&page, "p1"), QStringLiteral("Tidak terhubung"));
        // The test print button exists only on a connected card: absent here, found after
        // connectPrinter() has finished.
        QVERIFY(!ScreenProbe::find<QToolButton>(&page, "testPrint_p1"));

        QCoro::waitFor(page.connectPrinter(QStringLiteral("p1")));
        QCOMPARE(devicesStatus(&page, "p1"), QStringLiteral("Terhubung"));
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "devicesSummary")->text(),
            QStringLiteral("1 printer dikonfigurasi · 1 terhubung"));
        QVERIFY(ScreenProbe::find<QToolButton>(&page, "testPrint_p1"));
        // The same button now disconnects, which shows in its tooltip.
        QCOMPARE(ScreenProbe::find<QToolButton>(&page, "connect_p1")->toolTip(), QStringLiteral("Putuskan"));
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "printerAddress_p1")->toolTip(),
            QStringLiteral("127.0.0.1:%1").arg(fake.port()));
        QCOMPARE(QivSnackBar::forWindow(&page)->current()->message, QStringLiteral("Printer p1 terhubung!"));
        // A kasir printer never shows its categories.
        QVERIFY(!ScreenProbe::find<QWidget>(&page, "printerCategories_p1"));
    }

    // No connection is attempted here. The four printers carry four different states, and their
    // ports 1 to 4 are merely distinct values.
    void everyPublishedStatusRedrawsTheCard()
    {
        savePrinter(devicesLanPrinter("ok", "dapur", 1));
        savePrinter(devicesLanPrinter("wait", "bar", 2));
        savePrinter(devicesLanPrinter("bad", "checker", 3));
        savePrinter(devicesLanPrinter("odd", "gudang", 4));
        DevicesPage &page = openPage();
        PrinterStatusMap statuses;
        statuses.insert("ok", PrinterStatusInfo("ok", PrinterStatus::connected));
        statuses.insert("wait", PrinterStatusInfo("wait", PrinterStatus::connecting));
        statuses.insert("bad", PrinterStatusInfo("bad", PrinterStatus::error, QStringLiteral("Gagal terhubung")));
        statuses.insert("odd", PrinterStatusInfo("odd", PrinterStatus::disconnected));
        // The checks below follow without polling, so the page must redraw its cards while the
        // signal is being emitted.
        Q_EMIT m_rig->printers().statusesChanged(statuses);

        QCOMPARE(devicesStatus(&page, "ok"), QStringLiteral("Terhubung"));
        QCOMPARE(devicesStatus(&page, "wait"), QStringLiteral("Menghubungkan..."));
        QCOMPARE(devicesStatus(&page, "bad"), QStringLiteral("Gagal terhubung"));
        QCOMPARE(devicesStatus(&page, "odd"), QStringLiteral("Tidak terhubung"));
        // While an attempt is under way the button is disabled, so a second one cannot be started
        // from the card.
        QVERIFY(!ScreenProbe::find<QToolButton>(&page, "connect_wait")->isEnabled());
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "roleBadge_odd")->text(), QStringLiteral("gudang"));
        // Just the connected printer counts: of the four, "wait" is still connecting and is left
        // out, which gives 4 configured and 1 connected.
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "devicesSummary")->text(),
            QStringLiteral("4 printer dikonfigurasi · 1 terhubung"));
        // A station printer shows its one "Semua" chip.
        QVERIFY(ScreenProbe::find<QWidget>(&page, "printerCategories_ok"));
        ScreenshotFolder(*this).save(page, QStringLiteral("devices.png"));
    }

    // An empty ownKey means the printer has no delay of its own. The rows cover a step onto each
    // end of the range, 29 to 30 and 1 to 0, and a printer that starts from the device-wide value.
    void delayStepsStayWithinTheRange_data()
    {
        QTest::addColumn<QString>("ownKey");
        QTest::addColumn<int>("deviceKey");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("shownBefore");
        QTest::addColumn<int>("stored");
        // -1: the key is absent.
        QTest::newRow("plus at 29") << "29" << -1 << "delayPlus_p1" << 29 << 30;
        // The printer has no own delay, so 5 is shown from the device-wide key. Pressing plus
        // stores 6 under the printer's own key and leaves the device-wide key at 5.
        QTest::newRow("device-wide 5") << "" << 5 << "delayPlus_p1" << 5 << 6;
        QTest::newRow("minus at 1") << "1" << -1 << "delayMinus_p1" << 1 << 0;
    }
    // Runs once per data row. The preferences are written before the page opens because
    // shownBefore is checked against its first drawing.
    void delayStepsStayWithinTheRange()
    {
        QFETCH(QString, ownKey);
        QFETCH(int, deviceKey);
        QFETCH(QString, button);
        QFETCH(int, shownBefore);
        QFETCH(int, stored);
        savePrinter(devicesLanPrinter("p1", "kasir", 1));
        Preferences &prefs = m_rig->preferences();
        if (!ownKey.isEmpty())
            prefs.setInt(QStringLiteral("print_delay_p1"), ownKey.toInt());
        if (deviceKey >= 0)
            prefs.setInt(QStringLiteral("print_delay_seconds"), deviceKey);
        DevicesPage &page = openPage();
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "delayValue_p1")->text(), QStringLiteral("%1 dtk").arg(shownBefore));

        ScreenProbe::find<QToolButton>(&page, button)->click();
        // Comparing optionals tells a stored 0 from an absent key: after "minus at 1" the key must
        // exist and hold 0.
        QCOMPARE(prefs.getInt(QStringLiteral("print_delay_p1")), std::optional<qint64>(stored));
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "delayValue_p1")->text(), QStringLiteral("%1 dtk").arg(stored));
        // At 30 plus is disabled and at 0 minus is disabled, so a click cannot leave the range. At
        // 6, the result of the device-wide row, both stay enabled.
        QCOMPARE(ScreenProbe::find<QToolButton>(&page, "delayPlus_p1")->isEnabled(), stored < 30);
        QCOMPARE(ScreenProbe::find<QToolButton>(&page, "delayMinus_p1")->isEnabled(), stored > 0);
        // The caption has its own wording for zero, while the value label next to it still reads
        // "0 dtk".
        QCOMPARE(ScreenProbe::find<QLabel>(&page, "delayCaption_p1")->text(),
            stored == 0 ? QStringLiteral("Tanpa jeda") : QStringLiteral("%1 dtk").arg(stored));
        if (deviceKey >= 0)
            QCOMPARE(prefs.getInt(QStringLiteral("print_delay_seconds")), std::optional<qint64>(deviceKey));
    }

    void refreshAnnouncesTheReconnect()
    {
        DevicesPage &page = openPage();
        // The rig has no saved printers in this test, so the notice must appear even when there is
        // nothing to reconnect.
        QCoro::waitFor(page.reconnectAll());
        const std::optional<QivSnackBar::Notice> notice = QivSnackBar::forWindow(&page)->current();
        QVERIFY(notice);
        QCOMPARE(notice->message, QStringLiteral("Menghubungkan ulang semua printer..."));
        QCOMPARE(notice->type, QivDialogType::confirm);
        QCOMPARE(notice->durationMs, 2000);
    }

    // A card's configuration offers "Semua", then the categories as the
    // table holds them, not sorted by name.
    void configurationOffersTheCategoriesInTableOrder()
    {
        // The rows go in as c2 Minuman, then c1 Makanan. Sorting by id or by name would put
        // Makanan first, so the expected order fails if either sort is applied.
        QVERIFY(m_rig->database().database()->execScript(
            "DELETE FROM categories; INSERT INTO categories (id, name, createdAt) VALUES "
            "('c2', 'Minuman', '2026-01-01T08:00:00'), ('c1', 'Makanan', '2026-01-01T08:00:00');"));
        savePrinter(devicesLanPrinter(QStringLiteral("d1"), QStringLiteral("dapur"), 9100));
        DevicesPage &page = openPage();
        ScreenProbe::tap(&page, QStringLiteral("configure_d1"));
        PrinterConfigDialog *dialog = nullptr;
        // The condition repeats the lookup on each poll and stores the result in dialog, because
        // the dialog may not exist yet just after the tap.
        QTRY_VERIFY((dialog = page.findChild<PrinterConfigDialog *>()) != nullptr && dialog->isVisible());
        QStringList chips;
        // The dialog has other buttons too; the object name prefix picks out the category chips.
        for (QPushButton *chip : dialog->findChildren<QPushButton *>()) {
            if (chip->objectName().startsWith(QLatin1String("category_")))
                chips << chip->text();
        }
        QCOMPARE(chips, QStringList({ "Semua", "Minuman", "Makanan" }));
        dialog->reject();
    }

    // Walks the steps in order: role, connection type, LAN pairing. The dialogs are searched from
    // the window and not from the page, because they are its children.
    void addFlowLeadsToTheLanDialogWithTheRolesName()
    {
        DevicesPage &page = openPage();
        ScreenProbe::find<QPushButton>(&page, "addPrinter")->click();
        // The add flow's steps lie over the whole window, dimmed behind their card.
        auto *roles = page.window()->findChild<PrinterRoleDialog *>();
        QVERIFY(roles);
        // The step must be an overlay inside the window, not a top-level window of its own, and
        // its geometry must fill the window's whole rectangle.
        QVERIFY(!roles->isWindow());
        QCOMPARE(roles->geometry(), page.window()->rect());
        auto *next = roles->findChild<QPushButton *>("nextButton");
        // The flow cannot go on until a role is chosen; the click on a role is what enables this
        // button.
        QVERIFY(!next->isEnabled());
        roles->findChild<QPushButton *>("role_label")->click();
        QVERIFY(next->isEnabled());
        next->click();
        QTRY_VERIFY(page.window()->findChild<ConnectionTypeDialog *>());
        page.window()->findChild<ConnectionTypeDialog *>()->findChild<QPushButton *>("lanOption")->click();
        QTRY_VERIFY(page.window()->findChild<LanPairingDialog *>());
        // The suggested name is built from the role picked two dialogs earlier, which shows that
        // the choice is carried through the whole flow.
        QCOMPARE(page.window()->findChild<LanPairingDialog *>()->findChild<QLineEdit *>("nameField")->text(),
            QStringLiteral("LABEL Printer"));
    }
};

QIV_TEST_CLASS(TestDevicesPage)
#include "tst_devices_page.moc"
