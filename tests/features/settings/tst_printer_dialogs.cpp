/*
 * Exercises the dialogs that add, pair and configure a printer, and compares what they show with
 * what the printer manager has stored afterwards. A rig made anew for each test supplies the
 * window, database and manager. Slow work is either awaited through the dialogs' own coroutines,
 * such as scan() and save(), or started by a click and then polled for. Network peers are fake
 * printers on loopback addresses, and with() supplies the scan addresses and new ids. Dialogs have
 * to be destroyed before cleanup() resets the rig they refer to.
 */
#include "features/settings/connection_type_dialog.h"
#include "features/settings/lan_pairing_dialog.h"
#include "features/settings/printer_config_dialog.h"
#include "features/settings/usb_pairing_dialog.h"
#include "printing/multi_printer_manager.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/fake_lan_printer.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "support/ui/printing_settings_rig.h"
#include "ui/widgets/app_look_scope.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Returns the host buttons' captions in child order and does not sort them, so the caller can
// check the order the dialog chose.
QStringList dialogsFoundHosts(QWidget *dialog)
{
    QStringList hosts;
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->objectName().startsWith(QLatin1String("foundHost_")))
            hosts.append(button->text());
    }
    return hosts;
}

// Builds an unsaved printer whose id and name come from the role: "bar" gives id "cfg-bar" and
// name "bar depan", which the dialog title and the delete question then show. With autoReconnect
// off it needs no real device.
PrinterConfig dialogsPrinter(const QString &role)
{
    PrinterConfig printer;
    printer.id = QStringLiteral("cfg-") + role;
    printer.name = role + QStringLiteral(" depan");
    printer.type = QStringLiteral("lan");
    printer.ipAddress = QStringLiteral("127.0.0.1");
    printer.port = 1;
    printer.role = role;
    printer.autoReconnect = false;
    return printer;
}

} // namespace

class TestPrinterDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrintingSettingsRig> m_rig;
    // Restarted by init(), so the first printer a test adds gets the id "new-1".
    int m_ids = 0;

    // Takes the rig's collaborators and replaces the two that would vary between runs. The address
    // list is captured by value, while the id source captures this, so a dialog must not outlive
    // the test object. By default there is no address to scan.
    PrintingSettingsCollaborators with(QList<QHostAddress> addresses = {})
    {
        PrintingSettingsCollaborators with = m_rig->collaborators();
        with.scanAddresses = [addresses] { return addresses; };
        with.newPrinterId = [this] { return QStringLiteral("new-%1").arg(++m_ids); };
        return with;
    }

    // The window is the dialog's parent, but the returned pointer deletes it first, at the end of
    // the test, and Qt then takes it off the window's child list. It is shown at once because
    // isVisible() checks need that.
    std::unique_ptr<LanPairingDialog> lanDialog(const QString &role, QList<QHostAddress> addresses = {})
    {
        auto dialog = std::make_unique<LanPairingDialog>(role, with(std::move(addresses)), &m_rig->window());
        dialog->show();
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<PrintingSettingsRig>();
        QVERIFY(m_rig->isReady());
        m_ids = 0;
    }
    void cleanup() { m_rig.reset(); }

    // The scan probes the whole /24 of the till's address on one port: on
    // 127.0.0.0/24 another test's listener on 127.0.0.1 with the same port
    // number would answer it, so this test has a /24 no other test uses.
    void scanListsFoundPrintersInNumericOrder()
    {
        // The second fake printer has to take the port of the first, because a scan tries one port
        // number. Expecting .9 before .120 rules out sorting by text, in which "120" comes before
        // "9", and .120 is started first so that start order does not give the answer away.
        FakeLanPrinter high;
        QVERIFY(high.start(QHostAddress(QStringLiteral("127.61.17.120"))));
        FakeLanPrinter low;
        QVERIFY(low.start(QHostAddress(QStringLiteral("127.61.17.9")), high.port()));
        // The .37 address names the subnet to probe; neither fake printer listens on it.
        auto dialog = lanDialog("kasir", { QHostAddress(QStringLiteral("127.61.17.37")) });
        dialog->findChild<QLineEdit *>("portField")->setText(QString::number(high.port()));
        QCoro::waitFor(dialog->scan());
        QCOMPARE(dialogsFoundHosts(dialog.get()), QStringList({ "127.61.17.9", "127.61.17.120" }));
        QVERIFY(!ScreenProbe::find<QLabel>(dialog.get(), "scanEmpty"));

        ScreenProbe::find<QPushButton>(dialog.get(), "foundHost_127.61.17.120")->click();
        QCOMPARE(dialog->findChild<QLineEdit *>("ipField")->text(), QStringLiteral("127.61.17.120"));
        QVERIFY(ScreenProbe::find<QPushButton>(dialog.get(), "foundHost_127.61.17.120")->property("chosen").toBool());
        QCoro::waitFor(dialog->test());
        QCOMPARE(dialog->findChild<QLabel *>("testResult")->text(), QStringLiteral("OK - Printer ditemukan!"));
        ScreenshotFolder(*this).save(*dialog, QStringLiteral("lan_dialog_scan.png"));
    }

    void scanWithoutIpv4SaysNothingWasFound()
    {
        // An IPv6 address has no /24 to walk, so the scan ends with the empty notice and gives the
        // button back.
        auto dialog = lanDialog("kasir", { QHostAddress(QStringLiteral("::1")) });
        QCoro::waitFor(dialog->scan());
        QCOMPARE(ScreenProbe::find<QLabel>(dialog.get(), "scanEmpty")->text(),
            QStringLiteral("Tidak ada printer ditemukan di jaringan ini"));
        QVERIFY(ScreenProbe::find<QPushButton>(dialog.get(), "scanButton")->isEnabled());
    }

    void testOfAnEmptyAddressFails()
    {
        auto dialog = lanDialog("kasir");
        // With no address typed, the test has to end in the error text rather than leave the
        // result blank.
        QCoro::waitFor(dialog->test());
        QCOMPARE(dialog->findChild<QLabel *>("testResult")->text(), QStringLiteral("ERROR - Tidak dapat terhubung"));
    }

    void saveStoresOnePrinterWithTheDefaultPort()
    {
        FakeLanPrinter printer;
        QVERIFY(printer.start());
        auto dialog = lanDialog("dapur");
        QSignalSpy saved(dialog.get(), &LanPairingDialog::saved);
        // Three inputs that save() has to repair: the empty name becomes the role plus " Printer",
        // the spaces around the address are trimmed, and the port "abc", not being a number,
        // becomes 9100.
        dialog->findChild<QLineEdit *>("nameField")->clear();
        dialog->findChild<QLineEdit *>("ipField")->setText(QStringLiteral(" 127.0.0.1 "));
        dialog->findChild<QLineEdit *>("portField")->setText(QStringLiteral("abc"));
        // Two presses before the first save has finished.
        auto first = dialog->save();
        // Called while the first save is pending, so it must notice that and add nothing: one
        // stored printer and one saved signal. Both tasks are awaited so that neither is still
        // running when the dialog is destroyed.
        auto second = dialog->save();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QTRY_COMPARE(saved.count(), 1);
        const QList<PrinterConfig> printers = m_rig->printers().allPrinters();
        QCOMPARE(printers.size(), 1);
        QCOMPARE(printers.first().name, QStringLiteral("dapur Printer"));
        QCOMPARE(printers.first().port, 9100);
        QCOMPARE(printers.first().ipAddress, std::optional<QString>("127.0.0.1"));
        QCOMPARE(saved.first().first().toString(), QStringLiteral("dapur Printer"));
        QVERIFY(!dialog->isVisible());
    }

    void saveWithoutAddressDoesNothing()
    {
        auto dialog = lanDialog("kasir");
        QCoro::waitFor(dialog->save());
        // A missing address stops the save without storing anything, and the dialog stays open so
        // that the address can still be typed.
        QVERIFY(m_rig->printers().allPrinters().isEmpty());
        QVERIFY(dialog->isVisible());
    }

    void failedStoreSaysSoAndKeepsTheDialog()
    {
        // Removing the table makes the store fail while the database itself stays open, which
        // leads save() to its error text.
        QVERIFY(m_rig->database().database()->execScript("DROP TABLE printers;").isOk());
        auto dialog = lanDialog("kasir");
        dialog->findChild<QLineEdit *>("ipField")->setText(QStringLiteral("127.0.0.1"));
        QCoro::waitFor(dialog->save());
        auto *error = dialog->findChild<QLabel *>("saveError");
        QVERIFY(error->isVisible());
        QVERIFY(error->text().startsWith(QStringLiteral("Gagal menyimpan printer: ")));
        QVERIFY(dialog->isVisible());
        QVERIFY(ScreenProbe::find<QPushButton>(dialog.get(), "saveButton")->isEnabled());
    }

    void usbListComesFromTheSpooler_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none installed") << QStringList();
        QTest::newRow("two installed") << QStringList { "EPSON_TM_T82", "Dapur_USB" };
    }
    void usbListComesFromTheSpooler()
    {
        QFETCH(QStringList, names);
        UsbPairingDialog dialog("kasir", names, with(), &m_rig->window());
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel *>("usbEmpty") != nullptr, names.isEmpty());
        if (names.isEmpty()) {
            // The local print queues, as this system has them.
            QCOMPARE(dialog.findChild<QLabel *>("usbEmpty")->text(),
                QStringLiteral("Tidak ada antrian cetak CUPS di komputer ini."));
            QCOMPARE(dialog.findChild<QLabel *>("usbHint")->text(),
                QStringLiteral("Tambahkan printernya dulu sebagai antrian cetak di pengaturan printer sistem (CUPS)."));
            return;
        }
        // Buttons are numbered from 0, so usbPrinter_1 is the second name, "Dapur_USB".
        QCOMPARE(dialog.findChild<QPushButton *>("usbPrinter_1")->text(), names[1]);
        QSignalSpy saved(&dialog, &UsbPairingDialog::saved);
        QCoro::waitFor(dialog.choose(names[1]));
        QCOMPARE(saved.count(), 1);
        const PrinterConfig stored = m_rig->printers().allPrinters().first();
        QCOMPARE(stored.type, QStringLiteral("usb"));
        // A USB printer has its print queue name stored in macAddress.
        QCOMPARE(stored.macAddress, std::optional<QString>(names[1]));
    }

    void configurationShowsTheRolesSections_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("chips");
        QTest::newRow("kasir") << "kasir" << false << false;
        QTest::newRow("checker") << "checker" << false << true;
        QTest::newRow("bar") << "bar" << true << true;
        QTest::newRow("dapur") << "dapur" << true << true;
    }
    void configurationShowsTheRolesSections()
    {
        QFETCH(QString, role);
        QFETCH(bool, header);
        QFETCH(bool, chips);
        PrinterConfigDialog dialog(dialogsPrinter(role), { "Makanan", "Minuman" }, m_rig->printers(), &m_rig->window());
        dialog.show();
        // The header field exists for each of these roles and is hidden where it does not apply,
        // so this asks isVisible(), which needs the dialog shown. The chips are looked up for
        // presence instead.
        QCOMPARE(dialog.findChild<QLineEdit *>("headerField")->isVisible(), header);
        QCOMPARE(ScreenProbe::find<QWidget>(&dialog, "categoryChips") != nullptr, chips);
        QCOMPARE(dialog.findChild<QLabel *>("configTitle")->text(), QStringLiteral("Konfigurasi: ") + role + " depan");
        // Paper and font sizes are two separate choices.
        QVERIFY(ScreenProbe::find<QAbstractButton>(&dialog, "option_58mm")->isChecked());
        QVERIFY(ScreenProbe::find<QAbstractButton>(&dialog, "option_normal")->isChecked());
        if (role == "dapur")
            ScreenshotFolder(*this).save(dialog, QStringLiteral("config_dapur.png"));
    }

    // The add flow names the local print queues as this system has them, and its steps are layers over
    // the window (frame and dimmed backdrop), not bare windows; a five-digit port shows whole.
    void addFlowDialogsInTheAppLook()
    {
        // Created before the dialogs so that it is destroyed after them and the look stays in
        // force for their whole life.
        AppLookScope look;
        m_rig->window().resize(1024, 768);
        m_rig->window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_rig->window()));
        ConnectionTypeDialog types(&m_rig->window());
        types.show();
        QVERIFY(!types.isWindow());
        QCOMPARE(types.geometry(), m_rig->window().rect());
        const QString usb = ScreenProbe::find<QPushButton>(&types, "usbOption")->text();
        QVERIFY2(usb.contains(QLatin1String("CUPS")) && !usb.contains(QLatin1String("Windows")), qPrintable(usb));
        for (const char *option : { "lanOption", "usbOption" }) {
            auto *tile = ScreenProbe::find<QPushButton>(&types, QLatin1String(option));
            QVERIFY2(tile->width() >= tile->sizeHint().width(), option);
        }
        ScreenshotFolder(*this).save(m_rig->window(), QStringLiteral("connection_type_1024.png"));
        types.reject();

        auto lan = lanDialog("kasir");
        QVERIFY(!lan->isWindow());
        auto *port = lan->findChild<QLineEdit *>("portField");
        port->setText(QStringLiteral("47318"));
        // Lets the pending layout run before the width is measured. The check below wants the
        // width of the five digits plus 28 pixels.
        QCoreApplication::processEvents();
        // The application's field padding (12 a side) and border (1 or 2 a side) around the digits.
        QVERIFY2(port->width() >= port->fontMetrics().horizontalAdvance(port->text()) + 2 * 12 + 2 * 2,
            qPrintable(QString::number(port->width())));
        ScreenshotFolder(*this).save(m_rig->window(), QStringLiteral("lan_dialog_1024.png"));
    }

    void categoryChipsFollowTheirRules_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("after");
        // The rows start with Semua selected, as dialogsPrinter() sets no categories. A name
        // switches Semua off, and taking the last name away switches it back on. Tapping Semua
        // while it is on leaves the list empty, and tapping it after names drops them.
        QTest::newRow("a name replaces Semua") << QStringList { "Minuman" } << QStringList { "Minuman" };
        QTest::newRow("deselecting the last name") << QStringList { "Minuman", "Minuman" } << QStringList { "Semua" };
        QTest::newRow("deselecting Semua") << QStringList { "Semua" } << QStringList();
        QTest::newRow("Semua after names") << QStringList { "Minuman", "Makanan", "Semua" } << QStringList { "Semua" };
    }
    void categoryChipsFollowTheirRules()
    {
        QFETCH(QStringList, taps);
        QFETCH(QStringList, after);
        PrinterConfigDialog dialog(
            dialogsPrinter("bar"), { "Makanan", "Minuman" }, m_rig->printers(), &m_rig->window());
        dialog.show();
        for (const QString &tap : taps)
            ScreenProbe::find<QPushButton>(&dialog, QStringLiteral("category_") + tap)->click();
        QCOMPARE(dialog.categories(), after);
        // The chips and categories() must agree, so each chip's checked state is compared with the
        // list too.
        for (const char *choice : { "Semua", "Makanan", "Minuman" })
            QCOMPARE(ScreenProbe::find<QPushButton>(&dialog, QStringLiteral("category_") + QLatin1String(choice))
                         ->isChecked(),
                after.contains(QLatin1String(choice)));
    }

    // A category named with "&" shows the "&", not an underlined shortcut letter.
    void categoryChipShowsAnAmpersand()
    {
        PrinterConfigDialog dialog(dialogsPrinter("dapur"), { "Roti & Kue" }, m_rig->printers(), &m_rig->window());
        dialog.show();
        auto *chip = ScreenProbe::find<QPushButton>(&dialog, "category_Roti & Kue");
        QVERIFY(chip);
        // In a Qt button text a single "&" marks a shortcut and "&&" draws one, so the caption is
        // compared as drawn and must carry no mnemonic.
        QCOMPARE(ScreenProbe::shownCaption(chip->text()), QStringLiteral("Roti & Kue"));
        QVERIFY(QKeySequence::mnemonic(chip->text()).isEmpty());
        chip->click();
        // The name comes back as given, not in a form escaped for drawing.
        QCOMPARE(dialog.categories(), QStringList { "Roti & Kue" });
        ScreenshotFolder(*this).save(dialog, QStringLiteral("config_ampersand.png"));
    }

    void configurationSavesThroughTheManager()
    {
        PrinterConfig printer = dialogsPrinter("dapur");
        // An old header is stored first so that blanking the field shows it being removed: three
        // spaces count as empty and are saved as no value.
        printer.customHeader = QStringLiteral("lama");
        QVERIFY(QCoro::waitFor(m_rig->printers().savePrinter(printer)).isOk());
        PrinterConfigDialog dialog(printer, { "Minuman" }, m_rig->printers(), &m_rig->window());
        dialog.show();
        // The printer starts at 1 copy, where minus is off; three presses of plus give the 4
        // compared below.
        QVERIFY(!ScreenProbe::find<QPushButton>(&dialog, "copiesMinus")->isEnabled());
        for (int i = 0; i < 3; ++i)
            ScreenProbe::find<QPushButton>(&dialog, "copiesPlus")->click();
        ScreenProbe::find<QPushButton>(&dialog, "category_Minuman")->click();
        dialog.findChild<QLineEdit *>("headerField")->setText(QStringLiteral("   "));
        QSignalSpy saved(&dialog, &PrinterConfigDialog::saved);
        QCoro::waitFor(dialog.save());
        QCOMPARE(saved.count(), 1);
        const PrinterConfig stored = m_rig->printers().allPrinters().first();
        QCOMPARE(stored.jumlahCetak, 4);
        QCOMPARE(stored.kategoriProduk, QStringList { "Minuman" });
        QCOMPARE(stored.customHeader, std::nullopt);
        // A field the user did not touch has to survive the save.
        QCOMPARE(stored.ipAddress, printer.ipAddress);
    }

    void deleteAsksFirst()
    {
        const PrinterConfig printer = dialogsPrinter("bar");
        // Stored first, so that there is a row for "No" to keep and "Yes" to remove.
        QVERIFY(QCoro::waitFor(m_rig->printers().savePrinter(printer)).isOk());
        PrinterConfigDialog dialog(printer, {}, m_rig->printers(), &m_rig->window());
        dialog.show();
        ScreenProbe::find<QPushButton>(&dialog, "deleteButton")->click();
        QCOMPARE(
            ScreenProbe::find<QLabel>(&dialog, "deleteQuestion")->text(), QStringLiteral("Hapus printer bar depan?"));
        ScreenProbe::find<QPushButton>(&dialog, "deleteNo")->click();
        QCOMPARE(m_rig->printers().allPrinters().size(), 1);
        QVERIFY(dialog.isVisible());

        QSignalSpy removed(&dialog, &PrinterConfigDialog::removed);
        ScreenProbe::find<QPushButton>(&dialog, "deleteButton")->click();
        ScreenProbe::find<QPushButton>(&dialog, "deleteYes")->click();
        // The click does not wait for the delete to finish, hence the polling; the store and the
        // closed dialog are checked after the signal.
        QTRY_COMPARE(removed.count(), 1);
        QVERIFY(m_rig->printers().allPrinters().isEmpty());
        QVERIFY(!dialog.isVisible());
    }
};

QIV_TEST_CLASS(TestPrinterDialogs)
#include "tst_printer_dialogs.moc"
