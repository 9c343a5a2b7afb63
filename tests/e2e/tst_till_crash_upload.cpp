#include "app/app_context.h"
#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "models/payment.h"
#include "models/transaction.h"
#include "models/transaction_item.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/memory_secret_store.h"
#include "support/sale_uploads.h"
#include "support/sample_outlet_cloud.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "support/till_process.h"
#include "support/till_profile.h"
#include "ui/system_ui_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Serves as the row's id in the till's file and comes back as the upload's syncId, which ties the
// two together.
const QString kSaleId = QStringLiteral("crash-sale-1");

// Opens a connection of its own for each call, so it can look into the file while the till process
// has it open. Failures come back as marker texts instead of ending the test, so a polling caller
// can simply ask again.
QString storedSyncStatus(const QString &databaseFile, const QString &id)
{
    sql::Database database;
    if (!database.open(databaseFile))
        return QStringLiteral("<unreadable>");
    sql::Statement row = database.prepare("SELECT sync_status FROM transactions WHERE id = ?");
    row.bind(1, id);
    return row.step() == sql::Step::Row ? row.text(0) : QStringLiteral("<none>");
}

} // namespace

// The built till, killed with SIGKILL while a sale waits for its upload,
// uploads that sale once after it starts again.
class TestTillCrashUpload : public QObject
{
    Q_OBJECT

    QString m_binary;

private Q_SLOTS:
    // A skip raised here skips the test functions of the whole class, so a build folder without
    // the program does not count as a failure.
    void initTestCase()
    {
        // Built from the test binary's own folder, so the working directory the test is started
        // from does not matter.
        m_binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/qivpos");
        if (!QFileInfo::exists(m_binary))
            QSKIP("qivpos is not built in this folder");
    }

    void saleStoredBeforeAKillIsUploadedOnceAfterTheRestart()
    {
        // Declared first and so removed last, after the outlet that keeps its uploads.db inside
        // it.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        StandInCloud cloud;
        QVERIFY(cloud.start());
        Result<OrderedJson> sample = SampleOutletCloud::readSample(SampleOutletCloud::sourceSamplePath());
        QVERIFY2(sample.isOk(), qPrintable(sample.errorMessage()));
        SampleOutletCloud outlet(cloud, std::move(sample).value());
        QVERIFY(outlet.open(home.filePath(QStringLiteral("uploads.db"))).isOk());

        const TillProfile profile(home.path());
        QVERIFY(QDir().mkpath(profile.dataFolder()));
        QVERIFY(profile.presetServer(cloud.baseUrl()));
        {
            // This context exists in the inner block alone: it has to be gone before another
            // process opens the same database and preferences.
            AppContext::Options options;
            options.dataFolder = profile.dataFolder();
            options.preferencesFile = profile.preferencesFile();
            // These secrets vanish with the context, which is why the token is also stored in the
            // profile further down for the till process to find.
            options.secrets = std::make_unique<MemorySecretStore>();
            AppContext context(std::move(options));
            context.uiMode().setEnabled(false);
            QCoro::waitFor(context.cloud().loadBaseUrl());
            context.database().init();
            QVERIFY(QCoro::waitFor(context.cloud().login(outlet.email(), outlet.password())).has_value());
            const std::optional<QString> token = QCoro::waitFor(context.cloud().getToken());
            QVERIFY(token);
            QVERIFY(profile.storeToken(*token));
            AuthProvider &auth = context.auth();
            auth.selectOutlet(QStringLiteral("outlet-1"), QStringLiteral("Kopi Contoh Menteng"));
            QCoro::waitFor(context.cloud().fullSyncWithProgress({}));
            // The attendance history downloads beside the other steps; it
            // must end before the context does.
            QTRY_VERIFY(cloud.answersSent("GET", QStringLiteral("/attendance")) > 0);
            QTest::qWait(50);
            // The employees arrived with the sync just finished, so the list is read again before
            // the cashier is looked up.
            auth.reloadUsers();
            const auto cashier = std::find_if(auth.users().cbegin(), auth.users().cend(),
                [](const User &user) { return user.id == QLatin1String("emp-cashier"); });
            QVERIFY(cashier != auth.users().cend());
            QVERIFY(QCoro::waitFor(auth.loginSelectedUser(*cashier, QStringLiteral("3333"))));
            auth.openShift(200000);

            // 2 x 8,000 + 32,000 = 48,000, tax 4,800, total 52,800, paid exactly in cash. The
            // upload's figures are checked against these at the end.
            Transaction sale(kSaleId, kSaleId, QStringLiteral("MNT-0001"), QStringLiteral("take_away"),
                QStringLiteral("Sari Lestari"),
                { TransactionItem(QStringLiteral("p08"), QStringLiteral("Es Teh Manis"), 2, 8000, 16000),
                    TransactionItem(QStringLiteral("p15"), QStringLiteral("Nasi Goreng Spesial"), 1, 32000, 32000) },
                48000, 4800, 52800, { Payment(QStringLiteral("cash"), 52800) });
            QVERIFY(context.sales().insert(sale).isOk());
            // Another process reads this file next, so the settings are written out before the
            // context ends.
            context.preferences().sync();
        }
        const QString databaseFile = profile.dataFolder() + QStringLiteral("/qiv_pos.db");
        QCOMPARE(storedSyncStatus(databaseFile, kSaleId), QStringLiteral("pending"));
        cloud.reset(); // only what the till sends from here on counts

        const auto startTill = [&](TillProcess &till) {
            // No keychain: the token is read from the profile's own file.
            till.environment().insert(
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
            return till.start(m_binary);
        };

        // First run: killed once its sync engine has begun, before its
        // first push (the push timer runs seconds later).
        {
            TillProcess till(home.path());
            QVERIFY(startTill(till));
            // The outcome is kept and checked after the kill, so the process is stopped either way
            // and its output can go into the failure message.
            const bool syncing
                = QTest::qWaitFor([&] { return cloud.requestCount("GET", QStringLiteral("/sync/logs")) > 0; }, 60000);
            till.process().kill(); // SIGKILL
            QVERIFY(till.process().waitForFinished(20000));
            QVERIFY2(syncing, till.process().readAll().constData());
            // Tells a killed process from one that had already quit by itself, which would prove
            // nothing about a crash.
            QCOMPARE(till.process().exitStatus(), QProcess::CrashExit);
        }
        // Without this the second run could pass on a sale that had already gone up before the
        // kill.
        QCOMPARE(SaleUploads::count(cloud, kSaleId), 0);

        // Second run over the same files: the sale goes up, once.
        {
            TillProcess till(home.path());
            QVERIFY(startTill(till));
            const bool uploaded = QTest::qWaitFor(
                [&] {
                    return !outlet.uploads(QStringLiteral("transaction")).isEmpty()
                        && cloud.answersSent("POST", QStringLiteral("/sync/upload")) > 0;
                },
                60000);
            // Its answer settles the row before the till is asked to close.
            const bool settled = uploaded
                && QTest::qWaitFor(
                    [&] { return storedSyncStatus(databaseFile, kSaleId) == QLatin1String("synced"); }, 20000);
            // Asks the program to close, unlike the kill of the first run.
            till.process().terminate();
            QVERIFY(till.process().waitForFinished(20000));
            QVERIFY2(uploaded && settled, till.process().readAll().constData());
        }

        // The cloud was last reset before the first run, so this count spans both runs. It looks
        // at the requests, while timesReceived below is the outlet's own count for this sale.
        QCOMPARE(SaleUploads::count(cloud, kSaleId), 1);
        const QList<SampleOutletCloud::Upload> sales = outlet.uploads(QStringLiteral("transaction"));
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().syncId, kSaleId);
        QCOMPARE(sales.first().timesReceived, 1);
        QCOMPARE(sales.first().outletId, QStringLiteral("outlet-1"));
        const OrderedJson &body = sales.first().body;
        QCOMPARE(body["items"].size(), size_t(2));
        QCOMPARE(body["items"][0]["product_id"].get<std::string>(), std::string("p08"));
        QCOMPARE(body["items"][0]["quantity"].get<double>(), 2.0);
        QCOMPARE(body["payments"][0]["method"].get<std::string>(), std::string("cash"));
        QCOMPARE(body["grand_total"].get<double>(), 52800.0);
    }
};

QIV_TEST_CLASS(TestTillCrashUpload)
#include "tst_till_crash_upload.moc"
