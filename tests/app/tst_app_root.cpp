#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/main_window.h"
#include "app/orientation_lock.h"
#include "app/qiv_app.h"
#include "app/qiv_application.h"
#include "config/preferences.h"
#include "printing/multi_printer_manager.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "services/permissions/role_permissions.h"
#include "services/settings/outlet_info.h"
#include "services/sync/api_sync_service.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "ui/system_ui_mode.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestAppRoot : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    MemorySecretStore m_secrets;

    QList<QVariantMap> errorLogs()
    {
        return *m_store.db()
                    ->database()
                    ->prepare("SELECT error_type, message, stack_trace, context FROM error_logs")
                    .fetchAllMaps();
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("r"));
        ApiSyncService::resetForTesting();
        ApiSyncService::setSecretStoreForTesting(&m_secrets);
    }
    void cleanup()
    {
        ErrorHooks::uninstallMessageHandler();
        // Entries still on their way to the error log belong to this test's file.
        QTest::qWait(50);
        ApiSyncService::resetForTesting();
        m_store.close();
    }

    void startupRunsInOrder()
    {
        m_store.prefs()->setBool("allow_portrait", false);
        m_store.prefs()->setDouble("app_font_scale", 1.3);
        OutletInfo outlet(*m_store.db(), *m_store.prefs());
        RolePermissions permissions(*m_store.db());
        SystemUiMode uiMode;
        uiMode.setEnabled(false);
        MultiPrinterManager printers(*m_store.db(), *m_store.prefs(), outlet);
        FontScaleProvider fontScale(*m_store.prefs());
        Result<void> started = Result<void>::failure("not run");
        {
            LogCapture log;
            started = QCoro::waitFor(
                AppStartup(*m_store.prefs(), printers, *m_store.db(), fontScale, outlet, permissions, uiMode).run());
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
            qsizetype from = 0;
            for (const QString &step : expected) {
                const auto found = std::find_if(
                    lines.begin() + from, lines.end(), [&step](const QString &line) { return line.startsWith(step); });
                QVERIFY2(found != lines.end(), qPrintable("missing or out of order: " + step));
                from = found - lines.begin() + 1;
            }
        }
        QVERIFY(started);
        QCOMPARE(OrientationLock::allowed(), Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation);
        QVERIFY(uiMode.isRequested());
        QCOMPARE(fontScale.scale(), 1.3);
    }

    void startupStopsWhenTheDatabaseCannotOpen()
    {
        // A folder where the file should be: SQLite cannot open it.
        QVERIFY(QDir(m_store.path()).mkpath("blocked.db"));
        LocalDatabase blocked(m_store.filePath("blocked.db"));
        LocalDatabase::setInstanceForTesting(&blocked);
        OutletInfo outlet(blocked, *m_store.prefs());
        RolePermissions permissions(blocked);
        SystemUiMode uiMode;
        uiMode.setEnabled(false);
        MultiPrinterManager printers(blocked, *m_store.prefs(), outlet);
        FontScaleProvider fontScale(*m_store.prefs());
        LogCapture log;
        const Result<void> started = QCoro::waitFor(
            AppStartup(*m_store.prefs(), printers, blocked, fontScale, outlet, permissions, uiMode).run());
        ErrorHooks::uninstallMessageHandler();
        LocalDatabase::setInstanceForTesting(m_store.db());
        QVERIFY(!started);
        QVERIFY(log.contains("[Startup] Printer manager could not start: "));
        QVERIFY(!log.contains("[API] Base URL"));
        QVERIFY(!log.contains("[Startup] Font scale"));
    }

    void criticalMessagesReachTheErrorLog()
    {
        QVERIFY(m_store.db()->database());
        ErrorHooks::installMessageHandler();
        qCritical() << "Kasir macet";
        qWarning() << "hanya peringatan";
        ErrorHooks::uninstallMessageHandler();
        QTRY_COMPARE(errorLogs().size(), 1);
        const QVariantMap entry = errorLogs().constFirst();
        QCOMPARE(entry.value("error_type").toString(), QStringLiteral("QtError"));
        QCOMPARE(entry.value("message").toString(), QStringLiteral("Kasir macet"));
        const OrderedJson context = OrderedJson::parse(entry.value("context").toString().toStdString());
        QCOMPARE(context["library"].get<std::string>(), std::string("default"));
        QVERIFY(context.contains("context"));
    }

    void exceptionsEscapingAnEventAreLoggedAndSwallowed()
    {
        QVERIFY(m_store.db()->database());
        QObject receiver;
        QEvent event(QEvent::User);
        const bool handled = QivApplication::deliverGuarded(
            &receiver, &event, []() -> bool { throw std::runtime_error("slot gagal"); });
        QVERIFY(!handled);
        QVERIFY(QivApplication::deliverGuarded(&receiver, &event, [] { return true; }));
        QTRY_COMPARE(errorLogs().size(), 1);
        const QVariantMap entry = errorLogs().constFirst();
        QCOMPARE(entry.value("error_type").toString(), QStringLiteral("UncaughtPlatformError"));
        QCOMPARE(entry.value("message").toString(), QStringLiteral("slot gagal"));
        QVERIFY(entry.value("stack_trace").toString().contains("QObject"));
    }

    void rootStartsOnSplashAndNavigates()
    {
        AppContext context;
        context.uiMode().setEnabled(false);
        QivApp root(context);
        root.run();
        QCOMPARE(root.window().windowTitle(), QStringLiteral("QIV POS"));
        QVERIFY(root.window().isVisible());
        AppNavigator &nav = root.navigator();
        QCOMPARE(nav.currentRoute(), QStringLiteral("/splash"));
        QVERIFY(!nav.canPop());
        QVERIFY(!nav.pop());

        for (const char *route : { "/owner_login", "/post_login_sync", "/main", "/login" }) {
            QVERIFY(nav.pushReplacementNamed(route));
            QCOMPARE(nav.currentRoute(), QString::fromLatin1(route));
            QCOMPARE(nav.depth(), 1);
            QVERIFY(nav.currentPage() != nullptr);
        }
        QVERIFY(nav.pushNamed("/login"));
        QCOMPARE(nav.depth(), 2);
        QPointer<QWidget> pushed = nav.currentPage();
        QVERIFY(nav.pop());
        QCOMPARE(nav.currentRoute(), QStringLiteral("/login"));
        QTRY_VERIFY(pushed.isNull()); // a popped page is released
        QVERIFY(!nav.pushNamed("/nowhere"));
        QCOMPARE(nav.currentRoute(), QStringLiteral("/login"));

        // The state holders are single, built on first use.
        QCOMPARE(&root.auth(), &root.auth());
        QCOMPARE(&root.appState(), &root.appState());
    }

    void textScaleReachesEveryScreen()
    {
        AppContext context;
        context.uiMode().setEnabled(false);
        FontScaleProvider &fontScale = context.fontScale();
        QivApp root(context);
        root.run();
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
        if (!QFileInfo::exists(binary))
            QSKIP("qivpos is not built in this folder");
        QTemporaryDir home;
        QProcess till;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("QT_LOGGING_RULES", "qiv.debug=true");
        till.setProcessEnvironment(env);
        till.setProcessChannelMode(QProcess::MergedChannels);
        // The cloud address stays unreachable by design: nothing at start-up calls it.
        till.start(binary, { "--windowed" });
        QVERIFY(till.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += till.readAll()).contains("[Startup] Font scale"), 30000);
        till.terminate(); // SIGTERM
        QVERIFY(till.waitForFinished(10000));
        output += till.readAll();
        QCOMPARE(till.exitStatus(), QProcess::NormalExit);
        QVERIFY2(till.exitCode() == 0, output.constData());
        QVERIFY(output.contains("Termination signal"));
    }
};

QIV_TEST_CLASS(TestAppRoot)
#include "tst_app_root.moc"
