#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/main_window.h"
#include "app/qiv_app.h"
#include "cloud/cloud_client.h"
#include "config/preferences.h"
#include "features/reports/reports_menu_screen.h"
#include "features/settings/qr_pairing_generate_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_screen_state.h"
#include "features/shell/main_shell.h"
#include "printing/multi_printer_manager.h"
#include "printing/printer_config.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "support/extras_seed.h"
#include "support/memory_secret_store.h"
#include "support/sample_catalogue.h"
#include "support/seed_sql.h"
#include "support/shift_fixture.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "ui/system_ui_mode.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace tst_shell_pages_in_app {

// Every text a page shows: labels, buttons, fields and the cells of its lists.
QStringList shownTexts(QWidget *page)
{
    QStringList texts;
    // isVisibleTo(page) asks whether the widget would show if the page did, so texts hidden inside
    // the page are left out without requiring the page itself to be on screen.
    const auto shown = [page](const QWidget *widget) { return widget->isVisibleTo(page); };
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (shown(label))
            texts << label->text();
    }
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (!shown(button))
            continue;
        texts << button->text();
        // A choice without words of its own (the font sizes) is told by its name.
        if (button->isCheckable() && button->isChecked())
            texts << button->objectName() + QStringLiteral(":checked");
    }
    for (QLineEdit *field : page->findChildren<QLineEdit *>()) {
        if (shown(field))
            texts << field->text();
    }
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        if (!model || !shown(view))
            continue;
        // Reads the top-level rows only, and at most the first 50 of them: a figure that sits in
        // row 51 or under a parent item is not reported, so seeded lists must stay short.
        for (int row = 0; row < std::min(model->rowCount(), 50); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->index(row, column).data().toString();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The newest shown child of that class: a page rebuilt in place leaves its newest widgets last.
QWidget *shownScreen(QWidget *root, const QString &className)
{
    QWidget *found = nullptr;
    // The loop does not stop at the first match: later matches overwrite earlier ones, so the last
    // one in child order wins. The class name must be equal, so a subclass of the expected screen
    // does not count. isVisible() also needs every ancestor to be shown, which is why the window
    // has to be open before this is used.
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (child->isVisible() && QString::fromLatin1(child->metaObject()->className()) == className)
            found = child;
    }
    return found;
}

bool shows(QWidget *page, const QString &text)
{
    // A figure matches as part of a single text: "Es Teh" is found in "Es Teh Manis", but a figure
    // split over two labels is not found. The comparison is case-sensitive.
    const QStringList texts = shownTexts(page);
    return std::any_of(texts.begin(), texts.end(), [&text](const QString &shown) { return shown.contains(text); });
}

} // namespace tst_shell_pages_in_app

using namespace tst_shell_pages_in_app;

// The shell as the application root builds it: every page of the drawer and
// every settings entry is its real screen, and each shows what it loaded from
// the till's own data; none is an empty page or one that cannot open.
class TestShellPagesInApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Must be started before openShell(), which saves its base URL in the cloud client.
    StandInCloud m_cloud;
    // The root is built on a reference to this context, so the context has to outlive it. Members
    // are destroyed in reverse order of declaration, which keeps that rule even without
    // cleanupTestCase().
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QivApp> m_root;

    MainShell *shell()
    {
        // The navigator's current page may be the shell itself or a widget that contains it, so
        // both are tried. The result is null when neither holds, which openShell() checks once at
        // its end.
        QWidget *page = m_root->navigator().currentPage();
        auto *found = qobject_cast<MainShell *>(page);
        return found ? found : page->findChild<MainShell *>();
    }

    // The owner Ani on the shift of the sample day, still open at noon.
    void openShell()
    {
        // The clock is fixed before the context exists, so whatever reads it during construction
        // and startup already sees noon of the sample day. It stays fixed for all rows until
        // cleanupTestCase().
        Clock::setFixed(ShiftFixture::at(12));
        AppContext::Options options;
        options.dataFolder = m_dir->filePath(QStringLiteral("till"));
        options.preferencesFile = m_dir->filePath(QStringLiteral("till.ini"));
        options.secrets = std::make_unique<MemorySecretStore>();
        // The folder has to be made here, while options still holds its path: the next line moves
        // options into the context.
        QDir().mkpath(options.dataFolder);
        m_context = std::make_unique<AppContext>(std::move(options));
        m_context->uiMode().setEnabled(false);
        // The shift of the sample day, as a restart finds it stored.
        Preferences &prefs = m_context->preferences();
        prefs.setString(QStringLiteral("device_id_v3"), ShiftFixture::kDevice);
        // This scale is what the "Tampilan & Orientasi" row expects to find again as the checked
        // button fontChoice2.
        prefs.setDouble(QStringLiteral("app_font_scale"), 1.15);
        prefs.setString(QStringLiteral("shiftStartTime"), IsoTime::toLocalIso(ShiftFixture::shiftStart()));
        // Must be the id of the user who logs in below: after that login the shift's start time
        // has to be present.
        prefs.setString(QStringLiteral("shiftUserId"), QStringLiteral("ani"));
        prefs.setDouble(QStringLiteral("initialCash"), ShiftFixture::kOpeningCash);
        QVERIFY(QCoro::waitFor(AppStartup(*m_context).run()));
        ErrorHooks::uninstallMessageHandler();
        QCoro::waitFor(m_context->cloudClient().saveBaseUrl(m_cloud.baseUrl()));
        QCoro::waitFor(m_context->cloudClient().saveToken(QStringLiteral("tok-1")));
        prefs.setString(PreferenceKeys::SelectedOutletId, QStringLiteral("12"));
        prefs.setString(PreferenceKeys::SelectedOutletName, QStringLiteral("Outlet 12"));
        LocalDatabase &db = m_context->database();
        // The PIN 1234 is used for the login below, and Ani's e-mail is the figure of the "Logout
        // Akun" settings row. Sari's name is the figure for the employee list.
        SeedSql::exec(db,
            "INSERT INTO users (id, name, email, role, pin) VALUES ('ani', 'Ani', 'ani@toko.id', "
            "'owner', '1234'), ('sari', 'Sari', NULL, 'cashier', '5678')");
        ShiftFixture::seed(db);
        // What the reports and settings pages read besides the sales: points a member earned, a rounding, a
        // ticket still printing and the outlet's peer-sync mode.
        SeedSql::exec(db,
            "UPDATE transactions SET customerId = 'c-sari', customerName = 'Sari Dewi', pointsEarned = 12 "
            "WHERE id = 'T1'");
        // An UPDATE that matches no row changes nothing and is no SQL error, so these statements
        // must follow the seeding of the rows they name. The 500 set here is the whole sum the
        // rounding report is expected to show, "Total Pembulatan: Rp 500".
        SeedSql::exec(db, "UPDATE transactions SET roundingAmount = 500 WHERE id = 'T3'");
        // One job in progress gives the "1 antrian aktif" of the print queue page. Its printerId
        // is the id of the kitchen printer saved further down.
        SeedSql::exec(db,
            "INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) VALUES "
            "('job-1', 'dapur-1', 'kitchen', '{}', 0, 'processing', '2025-01-05T11:55:00.000')");
        SeedSql::exec(db, "UPDATE outlet_settings SET p2pSyncMode = 'auto' WHERE id = 'default'");
        // A closed shift that balances: 500000 starting cash + 345000 sales = 845000 counted, so
        // the difference is 0. Its sales are the "Rp 345.000" expected in the shift history, apart
        // from the 380.000 of the open shift's pages.
        SeedSql::exec(db,
            "INSERT INTO shifts (id, cashierName, startTime, endTime, status, totalSales, startingCash, actualCash, "
            "difference, totalTransactions) VALUES ('s-early', 'Sari', '2025-01-05T06:00:00.000', "
            "'2025-01-05T07:45:00.000', 'closed', 345000, 500000, 845000, 0, 7)");
        SeedSql::exec(db,
            "UPDATE outlet_settings SET namaOutlet = 'Kopi Ani', footer = 'Terima kasih, sampai jumpa' "
            "WHERE id = 'default'");
        SampleCatalogue catalogue(db);
        catalogue.category(QStringLiteral("c-minum"), QStringLiteral("Minuman Dingin"));
        catalogue.product(QStringLiteral("p-teh"), QStringLiteral("c-minum"), QStringLiteral("Es Teh Manis"), 5000);
        // This one material serves two rows, "Bahan Baku" and "Inventaris", which expect its name
        // on two different screens.
        catalogue.rawMaterial(QStringLiteral("Gula Aren"), 3);
        ExtrasSeed extras(db);
        extras.group(QStringLiteral("g-topping"), QStringLiteral("Topping Pilihan"), QStringLiteral("single"), false);
        extras.promo(QStringLiteral("pr-1"), QStringLiteral("Hemat Pagi"), QStringLiteral("nominal"), 2000, 0,
            QStringLiteral("per_transaksi"));
        SeedSql::exec(db,
            "INSERT INTO attendance (id, userId, userName, type, timestamp) VALUES "
            "('a1', 'sari', 'Sari', 'check_in', '2025-01-05T05:55:00.000')");
        PrinterConfig kitchen;
        kitchen.id = QStringLiteral("dapur-1");
        kitchen.name = QStringLiteral("Printer Dapur Utama");
        kitchen.type = QStringLiteral("lan");
        kitchen.ipAddress = QStringLiteral("127.0.0.1");
        kitchen.port = 9;
        kitchen.role = QStringLiteral("dapur");
        kitchen.kategoriProduk = { QStringLiteral("Semua") };
        // The printer is only there to be listed under its name, so reconnecting on its own is
        // switched off.
        kitchen.autoReconnect = false;
        QVERIFY(QCoro::waitFor(m_context->printers().savePrinter(kitchen)).isOk());
        // The commission report takes its figure from this answer, not from the database: 7500 is
        // shown as "Rp 7.500". The single summary row and the grand total agree.
        m_cloud.setAnswer("GET", "/reports/commission",
            StandInCloud::Answer::json(200,
                R"({"summary":[{"employee_id":1,"employee_name":"Sari","record_count":2,"total_commission":7500}],)"
                R"("detail":[],"grand_total":7500})"));
        m_cloud.setAnswer(
            "POST", "/pairing/create", StandInCloud::Answer::json(200, R"({"token":"pair-7","expires_in":120})"));

        // Built only after the data, printer and cloud answers are in place, so that pages created
        // from here on find them when they load.
        m_root = std::make_unique<QivApp>(*m_context);
        AuthProvider &auth = m_root->auth();
        auth.reloadUsers();
        // Held as a list of its own, so the iterator found below stays valid while the login runs,
        // even if the provider reloads its users meanwhile.
        const QList<User> users = auth.users();
        const auto ani = std::find_if(users.begin(), users.end(), [](const User &user) { return user.id == "ani"; });
        QVERIFY(ani != users.end());
        // waitFor() runs an event loop until the coroutine ends, so the login is complete before
        // the shift is checked and the main page pushed.
        QVERIFY(QCoro::waitFor(auth.loginSelectedUser(*ani, QStringLiteral("1234"))));
        QVERIFY(auth.shiftStartTime());
        QVERIFY(m_root->navigator().pushNamed(QStringLiteral("/main")));
        m_root->window().resize(1280, 800);
        // The window must really be shown: the searches for drawer entries, report tiles and
        // screens use isVisible(), which is false for everything in a hidden window.
        m_root->window().show();
        QVERIFY(shell());
    }

    // The drawer's entry of that label, tapped.
    void openFromDrawer(const QString &label)
    {
        // The label must equal the button's trimmed text, while the object name's prefix keeps out
        // other buttons with the same words, such as a report tile called "Kas Kasir".
        MainShell *main = shell();
        main->openDrawer();
        QAbstractButton *entry = nullptr;
        const auto entryShown = [&] {
            for (QAbstractButton *button : main->findChildren<QAbstractButton *>()) {
                if (button->objectName().startsWith(QLatin1String("drawerItem_")) && button->isVisible()
                    && button->text().trimmed() == label)
                    entry = button;
            }
            return entry != nullptr;
        };
        // qWaitFor() processes events while it repeats the search for up to five seconds, which
        // lets the drawer open and lay out its entries. The check also guards the click below from
        // a null entry.
        QVERIFY2(QTest::qWaitFor(entryShown, 5000), qPrintable(label));
        QTest::mouseClick(entry, Qt::LeftButton);
        // Returns only once the shell reports the tapped entry as selected, so callers may ask for
        // currentPage() straight away. value() yields a default item for an index out of range, so
        // that case fails the comparison instead of asserting.
        QTRY_COMPARE(main->navItems().value(main->selectedIndex()).label, label);
    }

private Q_SLOTS:
    // One till for every row: the rows only move between its pages.
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_cloud.start());
        openShell();
    }

    void cleanupTestCase()
    {
        m_root.reset();
        m_context.reset();
        m_cloud.reset();
        m_dir.reset();
        Clock::reset();
    }

    void drawerPagesAreTheRealScreens_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("figure");
        QTest::newRow("Dashboard") << "Dashboard"
                                   << "DashboardScreen"
                                   << "Rp 380.000";
        // The total of the closed shift 's-early', so this row also shows that the history reads
        // more than the open shift.
        QTest::newRow("Riwayat Shift") << "Riwayat Shift"
                                       << "ShiftHistoryScreen"
                                       << "Rp 345.000";
        QTest::newRow("Transaksi") << "Transaksi"
                                   << "TransactionScreen"
                                   << "T7";
        QTest::newRow("Laporan") << "Laporan"
                                 << "ReportsMenuScreen"
                                 << "Rp 380.000";
        // On its "Ringkasan Kas" tab: the drawer's estimate, as the closing counts it: 500.000 opening +
        // 200.000 cash sales (the refunded T4 among them) + 50.000 in - 60.000 out (T4's refund among them).
        QTest::newRow("Kas Kasir") << "Kas Kasir"
                                   << "CashRegisterScreen"
                                   << "Rp 690.000";
        // No seeded value here: the text is the title of the last settings entry.
        QTest::newRow("Pengaturan") << "Pengaturan"
                                    << "SettingsScreen"
                                    << "Logout Akun";
    }
    void drawerPagesAreTheRealScreens()
    {
        QFETCH(QString, label);
        QFETCH(QString, screen);
        QFETCH(QString, figure);
        QVERIFY(m_root);
        openFromDrawer(label);
        QWidget *page = shell()->currentPage();
        QVERIFY(page);
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), screen);
        // Only a page with a tab bar of this name is switched, to its second tab; the others are
        // checked as they open.
        if (auto *tabs = page->findChild<QTabBar *>(QStringLiteral("drawerTabs")))
            tabs->setCurrentIndex(1);
        // The page may still be loading, so its texts are collected anew on each try. On failure
        // the message lists everything the page showed.
        QTRY_VERIFY2(shows(page, figure), qPrintable(shownTexts(page).join(" | ")));
    }

    void settingsEntriesAreTheRealScreens_data()
    {
        QTest::addColumn<int>("entry");
        // Five rows share entry 0 and differ by tab, 0 to 4. For the other entries -1 means that
        // no tab is chosen.
        QTest::addColumn<int>("tab"); // for the product entry
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("figure");
        QTest::newRow("Kategori") << 0 << 0 << "CategoryScreen"
                                  << "Minuman Dingin";
        QTest::newRow("Produk") << 0 << 1 << "ProductScreen"
                                << "Es Teh Manis";
        QTest::newRow("Bahan Baku") << 0 << 2 << "RawMaterialScreen"
                                    << "Gula Aren";
        QTest::newRow("Ekstra") << 0 << 3 << "ExtraScreen"
                                << "Topping Pilihan";
        QTest::newRow("Inventaris") << 0 << 4 << "InventoryScreen"
                                    << "Gula Aren";
        QTest::newRow("Tampilan Struk & Biaya") << 1 << -1 << "ReceiptAndFeesPage"
                                                << "Kopi Ani";
        QTest::newRow("Perangkat") << 2 << -1 << "DevicesPage"
                                   << "Printer Dapur Utama";
        QTest::newRow("Antrian Cetak") << 3 << -1 << "PrintQueuePage"
                                       << "1 antrian aktif";
        QTest::newRow("Info Outlet") << 4 << -1 << "OutletInfoPage"
                                     << "Terima kasih, sampai jumpa";
        QTest::newRow("Karyawan") << 5 << -1 << "EmployeeScreen"
                                  << "Sari";
        QTest::newRow("Promo & Diskon") << 6 << -1 << "PromoScreen"
                                        << "Hemat Pagi";
        QTest::newRow("Sinkronisasi Data") << 7 << -1 << "SyncDataPage"
                                           << "DEV1";
        // "Besar", the stored font size.
        QTest::newRow("Tampilan & Orientasi") << 8 << -1 << "DisplaySettingsPage"
                                              << "fontChoice2:checked";
        QTest::newRow("Sinkron Lokal (Waiter)") << 9 << -1 << "P2PSyncSettingsScreen"
                                                << "Mode: Otomatis";
        // The figure is the token the cloud hands for the code.
        QTest::newRow("Login Device Baru (QR)") << 10 << -1 << "QrPairingGenerateScreen"
                                                << "pair-7";
        QTest::newRow("Logout Akun") << 11 << -1 << "AccountPage"
                                     << "ani@toko.id";
    }
    void settingsEntriesAreTheRealScreens()
    {
        QFETCH(int, entry);
        QFETCH(int, tab);
        QFETCH(QString, screen);
        QFETCH(QString, figure);
        QVERIFY(m_root);
        openFromDrawer(QStringLiteral("Pengaturan"));
        auto *settings = qobject_cast<SettingsScreen *>(shell()->currentPage());
        QVERIFY(settings);
        // The entry is chosen below through the screen's state and not by a tap, so this check is
        // what shows that the logged-in user is offered it at all.
        QVERIFY(settings->visibleEntries().contains(entry));
        settings->state().chooseEntry(entry);
        // The tab belongs to the product entry, so it is chosen after that entry.
        if (tab >= 0)
            settings->state().chooseProductTab(tab);
        QWidget *page = nullptr;
        // The assignment is part of the polled expression: each try searches again, and page ends
        // up as the widget found by the successful one.
        QTRY_VERIFY((page = shownScreen(settings, screen)) != nullptr);
        QVERIFY(!shownScreen(settings, QStringLiteral("MissingServicesPage")));
        if (auto *pairing = qobject_cast<QrPairingGenerateScreen *>(page)) {
            QCoro::waitFor(pairing->generate());
            QCOMPARE(pairing->token(), std::optional<QString>(figure));
            return;
        }
        QTRY_VERIFY2(shows(page, figure), qPrintable(shownTexts(page).join(" | ")));
    }

    void reportsAreTheRealScreens_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("figure");
        // Many reports share this class, so for them the class name alone cannot tell that the
        // right one opened; the tile's key and the figure narrow it down.
        const QString list = QStringLiteral("ReportListScreen");
        QTest::newRow("Ringkasan Penjualan") << "main#0"
                                             << "ReportSummaryScreen"
                                             << "Rp 380.000";
        QTest::newRow("10 Laporan Teratas") << "main#1" << list << "Es Teh";
        QTest::newRow("Komisi") << "main#2"
                                << "CommissionReportScreen"
                                << "Rp 7.500";
        QTest::newRow("Void") << "main#3" << list << "T5";
        QTest::newRow("Kasir") << "main#4" << list << "Budi";
        QTest::newRow("Kas Kasir") << "main#5" << list << "Beli es";
        QTest::newRow("Produk Terjual") << "main#6" << list << "Nasi Goreng";
        QTest::newRow("Jenis Pembayaran") << "lainnya#0" << list << "QRIS BCA";
        // The quantity sold, 12 + 1 + 4 + 1.
        QTest::newRow("Per Kategori") << "lainnya#1" << list << "18";
        QTest::newRow("Jenis Order") << "lainnya#2" << list << "Rp 380.000";
        QTest::newRow("Laporan Harian") << "lainnya#3" << list << "Rp 380.000";
        QTest::newRow("Absensi") << "lainnya#4" << list << "Sari";
        // The 12 points are those openShell() writes to T1.
        QTest::newRow("Poin Loyalitas") << "lainnya#5" << list << "Diperoleh: 12";
        QTest::newRow("Pembulatan") << "lainnya#6" << list << "Total Pembulatan: Rp 500";
        QTest::newRow("Ekstra / Add-on") << "lainnya#7" << list << "Telur";
        QTest::newRow("Lap. Penjualan (Device Ini)") << "lainnya#8"
                                                     << "ReportScreen"
                                                     << "Rp 380.000";
    }
    void reportsAreTheRealScreens()
    {
        QFETCH(QString, key);
        QFETCH(QString, screen);
        QFETCH(QString, figure);
        QVERIFY(m_root);
        openFromDrawer(QStringLiteral("Laporan"));
        QWidget *reports = shell()->currentPage();
        QVERIFY(qobject_cast<ReportsMenuScreen *>(reports));
        if (key.startsWith(QLatin1String("lainnya"))) {
            auto *more = reports->findChild<QAbstractButton *>(QStringLiteral("reportsMoreGroup"));
            QVERIFY(more);
            // The button toggles and the shell is shared by all rows, so the group may still be
            // open from an earlier row; a second click would close it and hide the tiles.
            if (!more->isChecked())
                QTest::mouseClick(more, Qt::LeftButton);
        }
        QAbstractButton *tile = nullptr;
        const auto tileShown = [&] {
            // The tiles all carry the same object name, so the reportKey property picks the one
            // wanted, for example "lainnya#3". Requiring visibility makes the wait last until the
            // group has unfolded.
            for (QAbstractButton *button :
                reports->findChildren<QAbstractButton *>(QStringLiteral("reportsMenuTile"))) {
                if (button->isVisible() && button->property("reportKey").toString() == key)
                    tile = button;
            }
            return tile != nullptr;
        };
        QVERIFY2(QTest::qWaitFor(tileShown, 5000), qPrintable(key));
        QTest::mouseClick(tile, Qt::LeftButton);
        QWidget *page = nullptr;
        // The search starts at the reports page, so the report has to open inside it and not as a
        // separate page of the shell.
        QTRY_VERIFY((page = shownScreen(reports, screen)) != nullptr);
        QVERIFY(!shownScreen(reports, QStringLiteral("MissingServicesPage")));
        QTRY_VERIFY2(shows(page, figure), qPrintable(shownTexts(page).join(" | ")));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included after
// it, as the last line does.
QIV_TEST_CLASS(TestShellPagesInApp)
#include "tst_shell_pages_in_app.moc"
