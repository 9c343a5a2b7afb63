/*
 * Runs the application root against scratch folders and in-memory secrets: the start-up sequence
 * and its failures, the error hooks, the navigator with its splash page, the table page, the text
 * scale, and finally the built program as a separate process. Two set-ups exist side by side. The
 * error hook tests use the store and cloud objects that init() creates for each test, while the
 * start-up and root tests build an AppContext of their own in a subfolder of the same store. The
 * message handler and the error log pointer are process-wide, so tests that run AppStartup
 * uninstall the handler themselves and cleanup() detaches the rest.
 */
#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/main_window.h"
#include "app/orientation_lock.h"
#include "app/qiv_app.h"
#include "app/qiv_application.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "cloud/table_guard.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "features/tables/customer_picker_dialog.h"
#include "features/tables/new_table_order_dialog.h"
#include "features/tables/table_screen.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "providers/role_permissions.h"
#include "services/error_log_service.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/database_stores.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "support/till_process.h"
#include "ui/system_ui_mode.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <stdexcept>

class TestAppRoot : public QObject
{
    Q_OBJECT

    // The cloud client and error log over the scratch store, as the app
    // context builds them (without touching the base address).
    struct Cloud
    {
        // Members are built in the order they are declared, not in the order of this list.
        // knownSecrets is absent from the list but is declared before client, so it exists when
        // client receives it; moving it below client would pass on an unbuilt object. In the same
        // way errorLog comes last because it needs both stores and client, and is therefore
        // destroyed first.
        Cloud(Preferences &preferences, LocalDatabase &database, SecretStore &secrets)
            : deviceIds(preferences),
              client(preferences, deviceIds, secrets, knownSecrets),
              stores(database),
              api(client, database, stores.cloud(), guard),
              errorLog(stores.errorLogs, client)
        { }
        DeviceIdService deviceIds;
        KnownSecrets knownSecrets;
        CloudClient client;
        TableGuard guard;
        DatabaseStores stores;
        ApiSyncService api;
        ErrorLogService errorLog;
    };

    // Owns the preferences and database that m_cloud refers to, so cleanup() resets m_cloud before
    // closing this store.
    ScratchStore m_store;
    MemorySecretStore m_secrets;
    std::unique_ptr<Cloud> m_cloud;

    // Reads every logged row as a map keyed by column name. The query has no ORDER BY, so the
    // tests first wait for exactly one row and then take the first.
    QList<QVariantMap> errorLogs()
    {
        return *m_store.db()
                    ->database()
                    ->prepare("SELECT error_type, message, stack_trace, context FROM error_logs")
                    .fetchAllMaps();
    }

    // A till of its own in the scratch folder, keeping its token in memory.
    AppContext::Options tillOptions(const QString &name)
    {
        // Creates the data folder but no database in it. For "till" the result is the folder till/
        // with the preferences beside it in till.ini, so different names share no state within a
        // test.
        QDir(m_store.path()).mkpath(name);
        AppContext::Options options;
        options.dataFolder = m_store.filePath(name);
        options.preferencesFile = m_store.filePath(name + ".ini");
        options.secrets = std::make_unique<MemorySecretStore>();
        return options;
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("r"));
        // The secret store is a plain member that lives through all the tests of this class, so
        // what one test left in it is dropped here.
        m_secrets.m_values.clear();
        m_cloud = std::make_unique<Cloud>(*m_store.prefs(), *m_store.db(), m_secrets);
        // Comes last because the hooks keep a pointer to the error log, which exists only once
        // Cloud is built.
        ErrorHooks::setErrorLog(&m_cloud->errorLog);
    }
    void cleanup()
    {
        // Taken out before the wait below, so that messages logged during the wait are not added
        // to the error log.
        ErrorHooks::uninstallMessageHandler();
        // Entries still on their way to the error log belong to this test's file.
        QTest::qWait(50);
        // The hooks must let go of the error log before m_cloud.reset() destroys it; in the other
        // order they would hold a dangling pointer.
        ErrorHooks::setErrorLog(nullptr);
        m_cloud.reset();
        m_store.close();
    }

    // Sets the preferences before the run, so the orientation and font scale checked at the end
    // must come from AppStartup having applied them.
    void startupRunsInOrder()
    {
        AppContext context(tillOptions(QStringLiteral("till")));
        context.uiMode().setEnabled(false);
        context.preferences().setBool("allow_portrait", false);
        context.preferences().setDouble("app_font_scale", 1.3);
        // Declared outside the block so that it outlives the log capture, and begun as a failure
        // so that only a real run can turn it into a success.
        Result<void> started = Result<void>::failure("not run");
        {
            LogCapture log;
            started = QCoro::waitFor(AppStartup(context).run());
            ErrorHooks::uninstallMessageHandler(); // before the capture goes
            const QStringList expected {
                "[Startup] Error hooks installed",
                "[Startup] Orientation:",
                "[Startup] Immersive mode requested",
                "[MPM] Initialized with 0 printers",
                "[API] Base URL (default): ",
                "[Startup] Database ready",
                "[Startup] Outlet settings loaded",
                "[Startup] Role permissions loaded",
                "[Startup] Old error logs cleanup started",
                "[Startup] Font scale",
            };
            const QStringList lines = log.lines();
            // Index of the first line not yet used up. Each search begins there: a step found at
            // index 3 moves it to 4, so the next step must be at 4 or later. Other lines may stand
            // between the steps, but a step logged too early is not found and fails the test.
            qsizetype from = 0;
            for (const QString &step : expected) {
                const auto found = std::find_if(
                    lines.begin() + from, lines.end(), [&step](const QString &line) { return line.startsWith(step); });
                QVERIFY2(found != lines.end(), qPrintable("missing or out of order: " + step));
                from = found - lines.begin() + 1;
            }
        }
        QVERIFY(started);
        // With allow_portrait false just the two landscape directions remain, the normal one and
        // the inverted one.
        QCOMPARE(OrientationLock::allowed(), Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation);
        QVERIFY(context.uiMode().isRequested());
        QCOMPARE(context.fontScale().scale(), 1.3);
        QVERIFY(QFileInfo::exists(m_store.filePath("till/qiv_pos.db")));
    }

    // A close cut off by a crash is resolved before anything can upload: the row of the shift the till still
    // has open is taken back, the row of a shift that had ended goes up for upload.
    void startupResolvesInterruptedCloses()
    {
        AppContext context(tillOptions(QStringLiteral("closing")));
        context.uiMode().setEnabled(false);
        context.preferences().setString("shiftStartTime", "2026-03-01T08:00:00.000");
        // Both rows are stored as closed with sync_status 'closing'. They differ in their start
        // time: that of s-open equals the shiftStartTime preference set above, which marks it as
        // the shift the till still has open, while s-ended began a day earlier.
        QVERIFY(context.database()
                    .database()
                    ->execScript("INSERT INTO shifts (id, cashierName, startTime, endTime, status, synced, "
                                 "sync_status) VALUES ('s-open', 'Sari', '2026-03-01T08:00:00.000', "
                                 "'2026-03-01T17:00:00.000', 'closed', 0, 'closing'), ('s-ended', 'Sari', "
                                 "'2026-02-28T08:00:00.000', '2026-02-28T17:00:00.000', 'closed', 0, 'closing')")
                    .isOk());
        const Result<void> started = QCoro::waitFor(AppStartup(context).run());
        ErrorHooks::uninstallMessageHandler();
        QVERIFY(started);
        // Joins all rows into one text, so a single comparison shows both that s-open is gone and
        // that s-ended moved from 'closing' to 'pending'. A leftover row would add a second part
        // after a comma.
        sql::Statement rows
            = context.database().database()->prepare("SELECT group_concat(id || ':' || sync_status) FROM shifts");
        QCOMPARE(rows.step(), sql::Step::Row);
        QCOMPARE(rows.text(0), QStringLiteral("s-ended:pending"));
        // Taking the row back must not end the shift: the provider still reports a start time.
        QVERIFY(context.auth().shiftStartTime());
    }

    // A file a newer release stamped stops the start with the reason, before any screen opens.
    void startupStopsOnANewerFile()
    {
        AppContext::Options options = tillOptions(QStringLiteral("newer"));
        const QString file = options.dataFolder + QStringLiteral("/qiv_pos.db");
        {
            // The inner block destroys this database object before the context opens the same
            // file. It creates the file first, and then the stamp is raised to 90.
            LocalDatabase made(file);
            QVERIFY(made.database());
            QVERIFY(made.database()->execScript("PRAGMA user_version = 90").isOk());
        }
        AppContext context(std::move(options));
        context.uiMode().setEnabled(false);
        LogCapture log;
        const Result<void> started = QCoro::waitFor(AppStartup(context).run());
        ErrorHooks::uninstallMessageHandler();
        QVERIFY(!started);
        QCOMPARE(started.errorMessage(), LocalDatabase::newerFileText(90));
        QVERIFY(!log.contains("[Startup] Font scale"));
        // Opened through the plain SQL class and not through LocalDatabase, so that the check
        // reads the stamp as the refused start left it: still 90.
        sql::Database raw;
        QVERIFY(raw.open(file).isOk());
        sql::Statement version = raw.prepare("PRAGMA user_version");
        QCOMPARE(version.step(), sql::Step::Row);
        QCOMPARE(version.integer(0), 90);
    }

    void startupStopsWhenTheDatabaseCannotOpen()
    {
        // A folder where the file should be: SQLite cannot open it.
        QVERIFY(QDir(m_store.path()).mkpath("blocked/qiv_pos.db"));
        // The folder already exists from the mkpath above; making it again succeeds and leaves the
        // blocking subfolder in place.
        AppContext context(tillOptions(QStringLiteral("blocked")));
        context.uiMode().setEnabled(false);
        LogCapture log;
        const Result<void> started = QCoro::waitFor(AppStartup(context).run());
        ErrorHooks::uninstallMessageHandler();
        QVERIFY(!started);
        // The printer manager's failure is logged but does not end the start by itself. The
        // missing base URL line shows that the run stopped before that step, and the missing font
        // scale line that it did not go on to the end.
        QVERIFY(log.contains("[Startup] Printer manager could not start: "));
        QVERIFY(!log.contains("[API] Base URL"));
        QVERIFY(!log.contains("[Startup] Font scale"));
    }

    void criticalMessagesReachTheErrorLog()
    {
        // errorLogs() dereferences this pointer without a check, so a database that failed to open
        // must stop the test here.
        QVERIFY(m_store.db()->database());
        ErrorHooks::installMessageHandler();
        qCritical() << "Kasir macet";
        qWarning() << "hanya peringatan";
        ErrorHooks::uninstallMessageHandler();
        // The entry arrives after the message call has returned, hence the polling. One row for
        // two messages means that the critical one was stored and the warning was not.
        QTRY_COMPARE(errorLogs().size(), 1);
        const QVariantMap entry = errorLogs().constFirst();
        QCOMPARE(entry.value("error_type").toString(), QStringLiteral("QtError"));
        QCOMPARE(entry.value("message").toString(), QStringLiteral("Kasir macet"));
        // The context column holds JSON text. The message came from plain qCritical(), so its
        // library is Qt's unnamed category, "default".
        const OrderedJson context = OrderedJson::parse(entry.value("context").toString().toStdString());
        QCOMPARE(context["library"].get<std::string>(), std::string("default"));
        QVERIFY(context.contains("context"));
    }

    void exceptionsEscapingAnEventAreLoggedAndSwallowed()
    {
        QVERIFY(m_store.db()->database());
        QObject receiver;
        QEvent event(QEvent::User);
        // The callable stands for the delivery of the event. When it throws, deliverGuarded
        // catches the exception and reports the event as not handled; otherwise it passes on the
        // callable's own result, as the second call shows with true.
        const bool handled = QivApplication::deliverGuarded(
            &receiver, &event, []() -> bool { throw std::runtime_error("slot gagal"); });
        QVERIFY(!handled);
        QVERIFY(QivApplication::deliverGuarded(&receiver, &event, [] { return true; }));
        QTRY_COMPARE(errorLogs().size(), 1);
        const QVariantMap entry = errorLogs().constFirst();
        QCOMPARE(entry.value("error_type").toString(), QStringLiteral("UncaughtPlatformError"));
        QCOMPARE(entry.value("message").toString(), QStringLiteral("slot gagal"));
        // The receiver is a plain QObject, and its class name must appear in the stored trace so
        // that an entry can be tied to the object that failed.
        QVERIFY(entry.value("stack_trace").toString().contains("QObject"));
    }

    void rootStartsOnSplashAndNavigates()
    {
        AppContext context(tillOptions(QStringLiteral("till")));
        context.uiMode().setEnabled(false);
        QivApp root(context);
        root.run();
        QCOMPARE(root.window().windowTitle(), QStringLiteral("QIV POS"));
        QVERIFY(root.window().isVisible());
        AppNavigator &nav = root.navigator();
        QCOMPARE(nav.currentRoute(), QStringLiteral("/splash"));
        // The splash is the single page on the stack, and the last page cannot be popped.
        QVERIFY(!nav.canPop());
        QVERIFY(!nav.pop());

        // Replacing swaps the current page, so the depth stays at 1 however many routes follow.
        // The list ends with /login, which the steps below rely on.
        for (const char *route : { "/owner_login", "/post_login_sync", "/main", "/login" }) {
            QVERIFY(nav.pushReplacementNamed(route));
            QCOMPARE(nav.currentRoute(), QString::fromLatin1(route));
            QCOMPARE(nav.depth(), 1);
            QVERIFY(nav.currentPage() != nullptr);
        }
        // Pushes a second /login over the first. The route name is the same before and after the
        // pop, so the depth and the pointer to the pushed page are what tell the two apart.
        QVERIFY(nav.pushNamed("/login"));
        QCOMPARE(nav.depth(), 2);
        QPointer<QWidget> pushed = nav.currentPage();
        QVERIFY(nav.pop());
        QCOMPARE(nav.currentRoute(), QStringLiteral("/login"));
        QTRY_VERIFY(pushed.isNull()); // a popped page is released
        // An unknown route is refused with a false result and leaves the current page as it was.
        QVERIFY(!nav.pushNamed("/nowhere"));
        QCOMPARE(nav.currentRoute(), QStringLiteral("/login"));

        // The state holders are single, built on first use.
        QCOMPARE(&root.auth(), &root.auth());
        // Comparing addresses shows that repeated calls return the same object and not a new one.
        QCOMPARE(&root.appState(), &root.appState());
    }

    // The splash decides where to go after a delay. A splash replaced before
    // then (its deletion deferred until the loop runs) must not navigate when
    // its decision comes due in the same pass of the loop.
    void replacedSplashDoesNotNavigate()
    {
        AppContext context(tillOptions(QStringLiteral("till")));
        context.uiMode().setEnabled(false);
        QivApp root(context);
        root.run();
        AppNavigator &nav = root.navigator();
        QPointer<QWidget> splash = nav.currentPage();
        QVERIFY(nav.pushReplacementNamed("/login"));
        // Unlike QTest::qWait, msleep runs no events. The deferred deletion and the elapsed splash
        // delay therefore both wait until the loop turns again, which is the situation under test.
        QThread::msleep(3400); // the decision is due before the loop runs again
        QTRY_VERIFY(splash.isNull());
        // Gives a late navigation one more chance to happen before the route is checked.
        QCoreApplication::processEvents();
        QCOMPARE(nav.currentRoute(), QStringLiteral("/login"));
    }

    // The table page as the selling screen gets it from the root: "Pilih
    // Pelanggan" of a new table order lists the outlet's customers.
    void tablePageOfTheRootPicksCustomers()
    {
        AppContext context(tillOptions(QStringLiteral("till")));
        context.uiMode().setEnabled(false);
        QVERIFY(QCoro::waitFor(AppStartup(context).run()));
        ErrorHooks::uninstallMessageHandler();
        QVERIFY(context.database().database()->execScript(
            "INSERT INTO customers (id, name, phone) VALUES ('c1', 'Sari', '0812'), ('c2', 'Dedi', NULL);"));
        QivApp root(context);
        // The cast gives null if the root hands out some other kind of page. Declared after root,
        // the screen is destroyed before the root it was built from.
        std::unique_ptr<TableScreen> screen(qobject_cast<TableScreen *>(AppRoutes::tablePage(root)));
        QVERIFY(screen);
        screen->resize(1024, 700);
        screen->show();
        RestaurantTable table;
        table.id = QStringLiteral("A1");
        table.name = QStringLiteral("A1");
        screen->createNewOrder(table);
        NewTableOrderDialog *dialog = nullptr;
        // The condition is evaluated again on each poll, so dialog is assigned anew until the
        // dialog exists and is visible.
        QTRY_VERIFY((dialog = screen->findChild<NewTableOrderDialog *>()) && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>("pickCustomerButton"), Qt::LeftButton);
        QTRY_VERIFY(dialog->openPicker());
        // Both customers must be listed, including Dedi, whose phone is NULL.
        QCOMPARE(dialog->openPicker()->shown().size(), 2);
        // Closed from the inside out: the picker belongs to the order dialog, so it goes first.
        dialog->openPicker()->reject();
        dialog->reject();
    }

    void textScaleReachesEveryScreen()
    {
        AppContext context(tillOptions(QStringLiteral("till")));
        context.uiMode().setEnabled(false);
        FontScaleProvider &fontScale = context.fontScale();
        QivApp root(context);
        root.run();
        // Read before the scale changes, as the reference. The last comparison expects exactly
        // this size again at 1.0, so the scale must be applied to the base and not to the already
        // enlarged font: 1.3 followed by 1.0 gives the base, not 1.3 times it.
        const qreal base = QApplication::font().pointSizeF();
        fontScale.setScale(1.3);
        QCOMPARE(QApplication::font().pointSizeF(), base * 1.3);
        QCOMPARE(root.navigator().currentPage()->font().pointSizeF(), base * 1.3);
        fontScale.setScale(1.0);
        QCOMPARE(QApplication::font().pointSizeF(), base);
    }

    void tillStartsHeadlessAndClosesOnTerm()
    {
        const QString binary = QCoreApplication::applicationDirPath() + "/../bin/qivpos";
        // The program is a separate build target, so a build folder without it skips this test and
        // does not fail it.
        if (!QFileInfo::exists(binary))
            QSKIP("qivpos is not built in this folder");
        QTemporaryDir home;
        TillProcess run(home.path());
        run.environment().insert("QT_LOGGING_RULES", "qiv.debug=true");
        // The cloud address stays unreachable by design: nothing at start-up calls it.
        QVERIFY(run.start(binary));
        QByteArray output;
        // The collected output doubles as the failure message here and at the exit code.
        QVERIFY2(run.terminateOnceStarted(output), output.constData());
        const QProcess &till = run.process();
        QCOMPARE(till.exitStatus(), QProcess::NormalExit);
        QVERIFY2(till.exitCode() == 0, output.constData());
        // A process killed by the signal would not count as a normal exit. Exit code 0 together
        // with this line shows that the till took the signal itself and closed down in order.
        QVERIFY(output.contains("Termination signal"));
    }
};

QIV_TEST_CLASS(TestAppRoot)
#include "tst_app_root.moc"
