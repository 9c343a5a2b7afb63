#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_reports_api.h"
#include "cloud/transaction_sequence_service.h"
#include "config/preferences.h"
#include "models/payment.h"
#include "models/transaction.h"
#include "models/transaction_item.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/query_rows.h"
#include "support/sample_outlet_cloud.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

// The sample outlet the demo serves, read by the till's own download and
// pulls: every part of it must land in the till's tables, and what the till
// uploads must be kept once per record.
class TestSampleOutletCloud : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_fixture;
    // Built over the fixture's cloud, so it is declared after the fixture: members are destroyed
    // in reverse order, and the outlet goes before the cloud it was given.
    std::unique_ptr<SampleOutletCloud> m_outlet;

    // Gives one string per row with the columns joined by "|". Row order is part of the
    // comparison, so queries that return several rows need an ORDER BY. Real columns keep their
    // decimal, as in "20000.0", while integers and counts do not.
    QStringList rows(const QByteArray &query) { return queryRows(*m_fixture->database().database(), query); }

    // Blocks until the login coroutine finishes and reports whether it gave an answer. The email
    // always comes from the sample, so a test varies only the password.
    bool signIn(const QString &password)
    {
        return QCoro::waitFor(m_fixture->api().login(m_outlet->email(), password)).has_value();
    }

private Q_SLOTS:
    // Qt Test runs this before every test function, so no rows, preferences or uploads carry over
    // from one test to the next. A failed check here keeps the test function itself from running.
    void init()
    {
        m_fixture = std::make_unique<CloudFixture>();
        QVERIFY(m_fixture->isReady());
        // Set before the first request, so an answer that never comes fails the test after seconds
        // instead of holding up the whole run.
        m_fixture->client().setTimeoutCap(std::chrono::milliseconds(5000));
        Result<OrderedJson> sample = SampleOutletCloud::readSample(SampleOutletCloud::sourceSamplePath());
        QVERIFY2(sample.isOk(), qPrintable(sample.errorMessage()));
        m_outlet = std::make_unique<SampleOutletCloud>(m_fixture->cloud(), std::move(sample).value());
        // The uploads live in a file under the fixture's path, not in the object, so a test can
        // drop the outlet and open a new one over the same records.
        QVERIFY(m_outlet->open(m_fixture->path(QStringLiteral("uploads.db"))).isOk());
    }
    void cleanup()
    {
        // The outlet was constructed with the fixture's cloud, so it has to go first.
        m_outlet.reset();
        m_fixture.reset();
        // The clock is shared by the whole process. Without this a time fixed by one test would
        // still hold in the next.
        Clock::reset();
    }

    void sampleReachesEveryTableOfTheTill()
    {
        QVERIFY(!signIn(QStringLiteral("salah")));
        QVERIFY(signIn(m_outlet->password()));
        QCOMPARE(QCoro::waitFor(m_fixture->api().getMyOutlets()).size(), 2);
        // The outlet must be chosen before the download. The second outlet is used here because
        // its settings, such as the billing module, differ from the first one's.
        m_fixture->preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("outlet-2"));
        QCoro::waitFor(m_fixture->api().fullSyncWithProgress({}));

        QCOMPARE(rows("SELECT namaOutlet FROM outlet_settings"), QStringList { "Kopi Contoh Dago" });
        // Sorting by pin fixes the order of the four roles, whatever order the download wrote them
        // in.
        QCOMPARE(rows("SELECT role, pin FROM users ORDER BY pin"),
            (QStringList { "owner|1111", "manager|2222", "cashier|3333", "waiter|4444" }));
        QCOMPARE(rows("SELECT count(*) FROM categories"), QStringList { "7" });
        // The seven distinct category ids among the products match the seven categories counted
        // above.
        QCOMPARE(rows("SELECT count(*), count(DISTINCT categoryId) FROM products"), QStringList { "42|7" });
        // Pictures come from the stand-in and are cached as files.
        QCOMPARE(rows("SELECT count(*) FROM products WHERE photoPath NOT LIKE 'http%'"), QStringList { "42" });
        // Every selling feature can be tried: a negotiable price (carried by
        // the sync engine's product pull, which follows the download), and
        // timed billing (its module on in this outlet) with two units.
        QVERIFY(QCoro::waitFor(m_fixture->api().incrementalPullProducts()) > 0);
        // The whole list is compared, not just the presence of p41, so a flag set by mistake on
        // another product fails too.
        QCOMPARE(rows("SELECT id FROM products WHERE isPriceNegotiable = 1"), QStringList { "p41" });
        QCOMPARE(rows("SELECT id, hourlyRate FROM products WHERE isBilling = 1"), QStringList { "p42|20000.0" });
        QCOMPARE(rows("SELECT name FROM billing_units ORDER BY name"), (QStringList { "PS 1", "PS 2" }));
        // Billing on and drawer count off: the first outlet has the drawer count on, so a download
        // that mixed up the two outlets' settings would show here.
        QCOMPARE(
            rows("SELECT enableBillingModule, enableClosingCashCount FROM outlet_settings"), QStringList { "1|0" });
        // Sorted by the methods' ids, not by type, which is why cash comes last.
        QCOMPARE(rows("SELECT type, mdrFeePercentage FROM payment_methods ORDER BY id"),
            (QStringList { "edc|2.0", "qris|0.0", "transfer|0.0", "cash|0.0" }));
        QCOMPARE(rows("SELECT zone, count(*) FROM restaurant_tables GROUP BY zone ORDER BY zone"),
            (QStringList { "Dalam|8", "Teras|4" }));
        QCOMPARE(rows("SELECT count(*) FROM product_extra_groups WHERE productId = 'p03'"), QStringList { "2" });
        QCOMPARE(rows("SELECT count(*) FROM raw_materials"), QStringList { "3" });
        QCOMPARE(rows("SELECT count(*) FROM customers"), QStringList { "3" });
        QCOMPARE(rows("SELECT count(*) FROM point_earn_rules"), QStringList { "1" });
        // "1 poin tiap Rp10.000": a point for every full 10,000 of the bill.
        const QList<QVariantMap> noLines;
        // 213000 / 10000 is 21.3, and the broken part is dropped, giving 21. The list of lines is
        // empty, so the points can come from the bill's total alone. The fallback of -1 keeps a
        // failed calculation from passing for a real number of points.
        QCOMPARE(m_fixture->api().calculateEarnPoints(noLines, 213000).valueOr(-1), qint64(21));
        // One rupiah short of the first full 10,000 earns 0, and the -1 fallback tells that zero
        // from an error.
        QCOMPARE(m_fixture->api().calculateEarnPoints(noLines, 9999).valueOr(-1), qint64(0));

        // The first pull brings what only the incremental pulls write:
        // package components, the promotions' automatic flag, and recipes
        // (the download writes products before the raw materials they use).
        SyncManagerService engine(m_fixture->database(), m_fixture->stores().sync(), m_fixture->api());
        // Runs after the full download on purpose: the rows checked next refer to products and raw
        // materials that must already be in the till's tables.
        QCoro::waitFor(engine.runPullCycle(true));
        // One package p39 holds two of p04.
        QCOMPARE(rows("SELECT componentProductId, quantity FROM product_package_items "
                      "WHERE packageProductId = 'p39'"),
            QStringList { "p04|2.0" });
        QCOMPARE(rows("SELECT id FROM promos WHERE isAutomatic = 1 ORDER BY id"),
            (QStringList { "promo-croissant", "promo-pagi" }));
        QCOMPARE(rows("SELECT rawMaterialId FROM product_raw_materials WHERE productId = 'p07' ORDER BY 1"),
            (QStringList { "rm-gula", "rm-kopi" }));
        // A later pull asks only for what changed since, and the catalogue stays.
        QCoro::waitFor(engine.runPullCycle(true));
        const QList<StandInCloud::Request> asked = m_fixture->cloud().requests("GET", QStringLiteral("/products"));
        QVERIFY(asked.last().query.startsWith(QLatin1String("updated_after=")));
        // The answer to a later pull may hold few products or none, and must not be taken for the
        // full list: rows it leaves out have to stay.
        QCOMPARE(rows("SELECT count(*) FROM products"), QStringList { "42" });
        QCOMPARE(rows("SELECT count(*) FROM billing_units"), QStringList { "2" });
    }

    // The first outlet closes its shifts with the blind count, so the demo
    // shows the closing as a counting outlet sees it.
    void firstOutletCountsTheDrawerBlind()
    {
        QVERIFY(signIn(m_outlet->password()));
        m_fixture->preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("outlet-1"));
        QCoro::waitFor(m_fixture->api().fullSyncWithProgress({}));
        // The flag is 1 here and 0 for the second outlet, so the value has to come from the
        // selected outlet and not from a default.
        QCOMPARE(rows("SELECT namaOutlet, enableClosingCashCount FROM outlet_settings"),
            QStringList { "Kopi Contoh Menteng|1" });
    }

    // Every number asked for is given, one after another for all the
    // tills of an outlet, each outlet on its own, and a restart of the
    // stand-in over the same file goes on where it stopped. The day on the
    // till's clock dates them, and a new day starts at 1 again.
    void orderNumbersAreAlwaysGivenInSequence()
    {
        QVERIFY(signIn(m_outlet->password()));
        // Ten seconds before midnight, so that a short step of the clock at the end of the test
        // crosses into the next day.
        Clock::setFixed(QDateTime(QDate(2025, 1, 5), QTime(23, 59, 50)));
        TransactionSequenceService sequences(m_fixture->client());
        // Only the outlet and the device vary between calls; the cashier stays the same, so a
        // difference in the numbers given cannot come from there.
        const auto ask = [&](const QString &outlet, int device) {
            return QCoro::waitFor(sequences.getNextSequence({ .outletId = outlet,
                .deviceId = QStringLiteral("dev-%1").arg(device),
                .deviceNumber = device,
                .cashierId = QStringLiteral("emp-cashier"),
                .cashierNumber = 3 }));
        };
        const QString today = QStringLiteral("250105");
        for (int call = 1; call <= 6; ++call) {
            // Odd calls come from device 7 and even ones from device 12. Two tills taking turns
            // must share one run of numbers, not each count from 1.
            const int device = call % 2 ? 7 : 12;
            const std::optional<TransactionSequence> given = ask(QStringLiteral("outlet-1"), device);
            QVERIFY2(given.has_value(), qPrintable(QString::number(call)));
            QCOMPARE(given->sequence, call);
            // The number is the day, the sequence padded to three digits, then the device: the
            // second call gives "250105002-12". The device is not padded.
            QCOMPARE(given->orderNumber,
                QStringLiteral("%1%2-%3").arg(today).arg(call, 3, 10, QLatin1Char('0')).arg(device));
            QCOMPARE(given->outletId, QStringLiteral("outlet-1"));
            QCOMPARE(given->deviceNumber, device);
            QCOMPARE(given->date, QStringLiteral("2025-01-05"));
        }
        // The first outlet has used six numbers by now, yet the second begins at 1.
        QCOMPARE(ask(QStringLiteral("outlet-2"), 7)->sequence, 1);

        // Dropped before the new one is made: assigning over the pointer would destroy the old
        // outlet only after the new one was already constructed on the same cloud.
        m_outlet.reset();
        Result<OrderedJson> sample = SampleOutletCloud::readSample(SampleOutletCloud::sourceSamplePath());
        QVERIFY(sample.isOk());
        m_outlet = std::make_unique<SampleOutletCloud>(m_fixture->cloud(), std::move(sample).value());
        // The same path as in init(), which is what lets the counters go on; another file would
        // start them again.
        QVERIFY(m_outlet->open(m_fixture->path(QStringLiteral("uploads.db"))).isOk());
        // Six numbers were given before the restart, so the seventh follows.
        QCOMPARE(ask(QStringLiteral("outlet-1"), 7)->sequence, 7);
        // The second outlet's own counter was kept as well: it had given one number, so this is 2.
        QCOMPARE(ask(QStringLiteral("outlet-2"), 7)->sequence, 2);

        // The step is in milliseconds: 23:59:50 plus 20 seconds is 00:00:10 on 6 January.
        Clock::advance(20 * 1000);
        const std::optional<TransactionSequence> nextDay = ask(QStringLiteral("outlet-1"), 7);
        QVERIFY(nextDay.has_value());
        // The day before ended at 7 for this outlet, and the new day starts again at 001.
        QCOMPARE(nextDay->orderNumber, QStringLiteral("250106001-7"));
        QCOMPARE(nextDay->date, QStringLiteral("2025-01-06"));
    }

    // The master's login QR: a token from "/pairing/create" signs another
    // till in once; a used or unknown token is refused.
    void loginQrTokenSignsInOnce()
    {
        // The pairing is created by a till that is already signed in, playing the master.
        QVERIFY(signIn(m_outlet->password()));
        const std::optional<OrderedJson> pairing = QCoro::waitFor(m_fixture->api().createPairing());
        QVERIFY(pairing.has_value());
        QCOMPARE((*pairing)["expires_in"].get<int>(), 600);
        const QString token = QString::fromStdString((*pairing)["token"].get<std::string>());
        QVERIFY(!token.isEmpty());

        // Signs the same client out, so it now stands for the other till and the redeeming has to
        // work with the pairing token alone.
        QCoro::waitFor(m_fixture->client().clearToken());
        const std::optional<OrderedJson> redeemed = QCoro::waitFor(m_fixture->api().redeemPairing(token));
        QVERIFY(redeemed.has_value());
        QCOMPARE((*redeemed)["outlets"].size(), size_t(2));
        // No token is saved by the test in between, so this passes only if redeeming also left the
        // client signed in.
        QCOMPARE(QCoro::waitFor(m_fixture->api().getMyOutlets()).size(), 2);
        // The same token a second time gives no answer; it was spent by the redeeming above.
        QVERIFY(!QCoro::waitFor(m_fixture->api().redeemPairing(token)).has_value());
        QVERIFY(!QCoro::waitFor(m_fixture->api().redeemPairing(QStringLiteral("tebakan"))).has_value());
    }

    // The commission report adds up the records the till uploaded for the
    // days asked; a record voided later (a refund) counts for nothing.
    void commissionReportAddsUpTheUploadedRecords()
    {
        QVERIFY(signIn(m_outlet->password()));
        m_fixture->preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("outlet-1"));
        // Three records fall on 5 March and one a minute before that day, at 23:59 on the 4th, to
        // test the edge of the range. The insert names no sync_status, so the upload has to pick
        // the rows up by the column's default.
        QVERIFY(m_fixture->database()
                    .database()
                    ->execScript(
                        "INSERT INTO commission_records (commission_group_id, user_id, order_number, product_id, "
                        "product_name, employee_name, base_amount, commission_value_type, commission_value, amount, "
                        "transaction_date, status) VALUES "
                        "(NULL, 3, 'A-1', 2, 'Americano', 'Sari Lestari', 22000, 'percentage', 5, 1100, "
                        "'2026-03-05T10:00:00', 'active'),"
                        "(NULL, 3, 'A-2', 7, 'Kopi Tubruk', 'Sari Lestari', 15000, 'fixed', 500, 500, "
                        "'2026-03-05T11:00:00', 'active'),"
                        "(NULL, 4, 'A-2', 7, 'Kopi Tubruk', 'Rudi', 15000, 'fixed', 700, 700, "
                        "'2026-03-05T11:00:00', 'active'),"
                        "(NULL, 3, 'A-0', 2, 'Americano', 'Sari Lestari', 22000, 'fixed', 900, 900, "
                        "'2026-03-04T23:59:00', 'active')")
                    .isOk());
        // All four are sent, whatever their day; the days are applied later by the report.
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingCommissionRecords()), 4);
        const auto report = [&](QDate from, QDate to) {
            return QCoro::waitFor(m_fixture->api().reports().commission(from, to, nullptr));
        };
        CloudReportsApi::CommissionAnswer answer = report(QDate(2026, 3, 5), QDate(2026, 3, 5));
        QCOMPARE(answer.statusCode, 200);
        QVERIFY(answer.report.has_value());
        // 1100 + 500 + 700 = 2300. The 900 of the evening before is left out.
        QCOMPARE(answer.report->grandTotal, 2300.0);
        QCOMPARE(answer.report->summary.size(), size_t(2));
        QCOMPARE(answer.report->summary[0]["employee_name"].get<std::string>(), std::string("Sari Lestari"));
        QCOMPARE(answer.report->summary[0]["record_count"].get<int>(), 2);
        // The summary has one line per employee: 1100 from A-1 and 500 from A-2 make 1600 over two
        // records. Rudi's 700 on the same order A-2 stays his own.
        QCOMPARE(answer.report->summary[0]["total_commission"].get<double>(), 1600.0);
        QCOMPARE(answer.report->summary[1]["total_commission"].get<double>(), 700.0);
        QCOMPARE(answer.report->detail.size(), size_t(3));
        QCOMPARE(answer.report->detail[0]["order_number"].get<std::string>(), std::string("A-1"));
        QCOMPARE(answer.report->detail[0]["commission_value_type"].get<std::string>(), std::string("percentage"));
        // Starting one day earlier brings in the 900: 2300 + 900 = 3200.
        QCOMPARE(report(QDate(2026, 3, 4), QDate(2026, 3, 5)).report->grandTotal, 3200.0);

        // Refunded: the same record comes again as void.
        QVERIFY(m_fixture->database()
                    .database()
                    ->execScript("UPDATE commission_records SET status = 'void', sync_status = 'pending' "
                                 "WHERE order_number = 'A-1'")
                    .isOk());
        // Only the record set back to pending is sent again; the other three stay as uploaded.
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingCommissionRecords()), 1);
        answer = report(QDate(2026, 3, 5), QDate(2026, 3, 5));
        // 2300 less the voided 1100. Had the void been kept as a new record beside the old one,
        // the total would still be 2300.
        QCOMPARE(answer.report->grandTotal, 1200.0);
        QCOMPARE(answer.report->detail.size(), size_t(2));
        // Days without records give an empty summary in a normal report.
        QCOMPARE(report(QDate(2026, 3, 6), QDate(2026, 3, 7)).report->summary.size(), size_t(0));
    }

    // The cloud keeps the stock the till's sales leave, so a recipe's stock
    // goes down in the demo: a paid sale, once uploaded, comes back from the
    // raw-material pull with its materials used; sent again it takes nothing
    // twice, refunded it gives them back; a material counted on the till is
    // kept as counted. A cycle over the same list updates no material.
    void rawMaterialStockFollowsTheTillsSales()
    {
        QVERIFY(signIn(m_outlet->password()));
        m_fixture->preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("outlet-1"));
        QCoro::waitFor(m_fixture->api().fullSyncWithProgress({}));
        SyncManagerService engine(m_fixture->database(), m_fixture->stores().sync(), m_fixture->api());
        QCoro::waitFor(engine.runPullCycle(true));
        // Rounded to six places because repeated adding and subtracting of fractions such as 0.02
        // leaves tiny binary remainders that would break the text comparison.
        const QByteArray stock = "SELECT id, round(stock, 6) FROM raw_materials ORDER BY id";
        QCOMPARE(rows(stock), (QStringList { "rm-gula|10.0", "rm-kopi|5.0", "rm-teh|2.0" }));
        {
            // Lives in its own block, so it captures the log of this one cycle and not of the
            // first pull, which did write materials.
            LogCapture logs;
            QCoro::waitFor(engine.runPullCycle(true));
            QCOMPARE(logs.count("bahan baku updated"), 0);
            QCOMPARE(logs.count(" rm=0 "), 1);
        }

        // Four Es Teh Manis (5 g of tea and 20 g of sugar each), taken from
        // the till's stock as it sells them.
        const auto exec
            = [&](const QByteArray &script) { return m_fixture->database().database()->execScript(script).isOk(); };
        TransactionDao sales(m_fixture->database());
        QVERIFY(sales
                    .insert(Transaction(QStringLiteral("tx-teh"), QStringLiteral("tx-teh"), QStringLiteral("A-1"),
                        QStringLiteral("take_away"), QStringLiteral("Sari"),
                        { TransactionItem(QStringLiteral("p08"), QStringLiteral("Es Teh Manis"), 4, 8000, 32000) },
                        32000, 0, 32000, { Payment(QStringLiteral("cash"), 32000) }))
                    .isOk());
        // Four glasses use 4 x 5 g = 20 g of tea and 4 x 20 g = 80 g of sugar, which the stock
        // holds as 0.02 and 0.08. The test takes them off by hand, standing in for the selling
        // itself.
        QVERIFY(exec("UPDATE raw_materials SET stock = stock - 0.02 WHERE id = 'rm-teh';"
                     "UPDATE raw_materials SET stock = stock - 0.08 WHERE id = 'rm-gula'"));
        // 10 - 0.08 = 9.92 and 2 - 0.02 = 1.98; coffee is not in the recipe and stays at 5.
        const QStringList sold { "rm-gula|9.92", "rm-kopi|5.0", "rm-teh|1.98" };
        // The sale is not uploaded yet, so the cloud cannot know of it. A pull at this point must
        // not put the old stock back.
        QCoro::waitFor(engine.runPullCycle(true));
        QCOMPARE(rows(stock), sold);
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingTransactions()), 1);
        QCoro::waitFor(engine.runPullCycle(true));
        // Now the cloud has taken the same materials on its side, so its figures agree with the
        // till's. Taking them off the till again would show 9.84 and 1.96.
        QCOMPARE(rows(stock), sold);
        // Marks the sale as unsent, so the next upload sends the same record a second time.
        QVERIFY(exec("UPDATE transactions SET sync_status = 'pending', synced = 0"));
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingTransactions()), 1);
        QCoro::waitFor(engine.runPullCycle(true));
        QCOMPARE(rows(stock), sold);

        // The till puts the materials back itself and sends the sale again as refunded. The cloud
        // has to give them back once too, or the pull would leave the two stocks apart.
        QVERIFY(exec("UPDATE transactions SET status = 'refunded', sync_status = 'pending', synced = 0;"
                     "UPDATE raw_materials SET stock = stock + 0.02 WHERE id = 'rm-teh';"
                     "UPDATE raw_materials SET stock = stock + 0.08 WHERE id = 'rm-gula'"));
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingTransactions()), 1);
        QCoro::waitFor(engine.runPullCycle(true));
        QCOMPARE(rows(stock), (QStringList { "rm-gula|10.0", "rm-kopi|5.0", "rm-teh|2.0" }));

        // A count sets the stock outright instead of moving it by an amount; pending marks it as
        // still to be sent.
        QVERIFY(exec("UPDATE raw_materials SET stock = 4.25, sync_status = 'pending' WHERE id = 'rm-kopi'"));
        // The push comes before the pull, so the cloud already holds the counted stock when it
        // answers.
        QCoro::waitFor(engine.runPushCycle(true, true));
        QCoro::waitFor(engine.runPullCycle(true));
        QCOMPARE(rows("SELECT round(stock, 6), sync_status FROM raw_materials WHERE id = 'rm-kopi'"),
            QStringList { "4.25|synced" });
    }

    void uploadsAreKeptOncePerRecordAndListed()
    {
        QVERIFY(signIn(m_outlet->password()));
        m_fixture->preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("outlet-1"));
        TransactionDao sales(m_fixture->database());
        Transaction sale(QStringLiteral("tx-1"), QStringLiteral("tx-1"), QStringLiteral("A-1"),
            QStringLiteral("take_away"), QStringLiteral("Sari"),
            { TransactionItem(QStringLiteral("p08"), QStringLiteral("Es Teh Manis"), 2, 8000, 16000) }, 16000, 0, 16000,
            { Payment(QStringLiteral("cash"), 16000) });
        QVERIFY(sales.insert(sale).isOk());
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingTransactions()), 1);
        // Sent again (as after a crash before the answer was stored): one sale.
        QVERIFY(m_fixture->database().database()->execScript(
            "UPDATE transactions SET sync_status = 'pending', synced = 0"));
        // The till counts the repeated sale as uploaded, so the cloud must accept a record it
        // already has and not refuse it.
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingTransactions()), 1);

        const QList<SampleOutletCloud::Upload> kept = m_outlet->uploads(QStringLiteral("transaction"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().syncId, QStringLiteral("tx-1"));
        QCOMPARE(kept.first().outletId, QStringLiteral("outlet-1"));
        // The repeat raises the count of the one kept record instead of adding another, so a
        // resend stays visible.
        QCOMPARE(kept.first().timesReceived, 2);
        QCOMPARE(kept.first().body["items"][0]["product_id"].get<std::string>(), std::string("p08"));

        // The same list for a person or a script, without signing in.
        QNetworkAccessManager network;
        // The request carries no Authorization header. The reply is declared after its manager and
        // so is deleted first, before the manager would delete it as its child.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(
            QStringLiteral("http://127.0.0.1:%1/_standin/uploads?kind=transaction").arg(m_fixture->cloud().port())))));
        // Keeps the event loop running while it waits; a plain blocking wait would leave the reply
        // unfinished.
        QTRY_VERIFY(reply->isFinished());
        const Result<OrderedJson> listed = JsonUtil::parse(reply->readAll());
        QVERIFY(listed.isOk());
        QCOMPARE((*listed)["uploads"].size(), size_t(1));
        QCOMPARE((*listed)["uploads"][0]["sync_id"].get<std::string>(), std::string("tx-1"));
        QCOMPARE((*listed)["uploads"][0]["times_received"].get<int>(), 2);
    }

    // A second till of the outlet, started beside the first against the
    // same stand-in, reads through its own pulls the sales and cash entries
    // the first one uploaded, with the keys the cloud knows nothing of.
    void secondTillPullsWhatTheFirstUploaded()
    {
        // Pins the present to the day of the latest sale below, so the age of the three sales does
        // not depend on the day the tests run.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime));
        QVERIFY(signIn(m_outlet->password()));
        m_fixture->preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("outlet-1"));
        TransactionDao sales(m_fixture->database());
        // Makes sales that differ only in id, number and day. The creation time is set afterwards,
        // replacing the one the sale was made with.
        const auto sale = [](const QString &id, const QString &number, const QDate &day) {
            Transaction made(id, id, number, QStringLiteral("take_away"), QStringLiteral("Sari"),
                { TransactionItem(QStringLiteral("p08"), QStringLiteral("Es Teh Manis"), 2, 8000, 16000) }, 16000, 0,
                16000, { Payment(QStringLiteral("cash"), 16000) });
            made.createdAt = QDateTime(day, QTime(9, 30), Qt::LocalTime);
            return made;
        };
        QVERIFY(sales.insert(sale(QStringLiteral("tx-1"), QStringLiteral("A-1"), QDate(2025, 3, 3))).isOk());
        Transaction refunded = sale(QStringLiteral("tx-2"), QStringLiteral("R-A-2"), QDate(2025, 3, 4));
        refunded.status = QStringLiteral("partial_refund");
        QVERIFY(sales.insert(refunded).isOk());
        QVERIFY(sales.insert(sale(QStringLiteral("tx-3"), QStringLiteral("A-3"), QDate(2025, 3, 5))).isOk());
        QCOMPARE(QCoro::waitFor(m_fixture->api().uploadPendingTransactions()), 3);
        // Posted as raw JSON instead of being read from the till's tables, so it can carry a key
        // such as shift_ref, which is looked for again at the end.
        OrderedJson entry = OrderedJson::parse(R"({"sync_id": "ce-1", "type": "refund", "amount": 8000,
            "notes": "REFUND PARSIAL: R-A-2 | Alasan: Salah pesan | Disetujui: Ani | Bayar: Tunai",
            "cashier_name": "Sari", "created_at": "2025-03-04T10:00:00.000", "sale_id": "tx-2",
            "refund_items": [{"productId": "p08", "productName": "Es Teh Manis", "quantity": 1, "price": 8000}],
            "shift_ref": "s-9"})");
        QCOMPARE(QCoro::waitFor(m_fixture->api().postCashEntry(entry)).statusCode, 201);

        CloudFixture second;
        QVERIFY(second.isReady());
        // The second fixture has its own database and preferences, and has to be pointed at the
        // first one's cloud for the two tills to share records.
        QCoro::waitFor(second.client().saveBaseUrl(m_fixture->cloud().baseUrl()));
        // Takes the account's token straight from the sample, so no login request is needed.
        second.signIn(QString::fromStdString(m_outlet->sample()["account"]["token"].get<std::string>()));
        second.preferences().setString(PreferenceKeys::SelectedOutletId, QStringLiteral("outlet-1"));
        QCOMPARE(QCoro::waitFor(second.api().syncTransactionsFromServer()), 3);
        QCOMPARE(QCoro::waitFor(second.api().syncCashRegisterEntriesFromServer()), 1);
        // The partial refund must arrive with its status; a pull that stored every sale as
        // completed would fail on tx-2.
        QCOMPARE(
            queryRows(*second.database().database(), "SELECT id, orderNumber, status FROM transactions ORDER BY id"),
            (QStringList { "tx-1|A-1|completed", "tx-2|R-A-2|partial_refund", "tx-3|A-3|completed" }));
        // Reads inside the stored refund_items, to show that the nested list arrived as JSON and
        // not just the flat columns.
        QCOMPARE(queryRows(*second.database().database(),
                     "SELECT id, type, amount, sale_id, json_extract(refund_items, '$[0].quantity') "
                     "FROM cash_register_entries"),
            QStringList { "ce-1|refund|8000.0|tx-2|1" });

        // As a cloud lists them: newest first, by page and by day, each
        // record under the cloud's id beside the till's, every key kept,
        // and nothing of one outlet shown to another.
        const auto listed = [this](const QString &path, const QString &outlet) {
            // Asks over plain HTTP, past the till's client, so that paging, day filters and the
            // outlet header can be chosen freely for each call.
            QNetworkRequest request(
                QUrl(QStringLiteral("http://127.0.0.1:%1/api%2").arg(m_fixture->cloud().port()).arg(path)));
            request.setRawHeader("Authorization",
                "Bearer " + QByteArray::fromStdString(m_outlet->sample()["account"]["token"].get<std::string>()));
            request.setRawHeader("X-Outlet-Id", outlet.toUtf8());
            QNetworkAccessManager network;
            std::unique_ptr<QNetworkReply> reply(network.get(request));
            // QVERIFY and QTRY_VERIFY return without a value, so they cannot be used in a lambda
            // that returns JSON; the wait is checked by hand instead.
            if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }))
                return OrderedJson();
            const Result<OrderedJson> answer = JsonUtil::parse(reply->readAll());
            return answer ? *answer : OrderedJson();
        };
        // Keeps the order of the answer, so the comparisons below also check the sorting. A record
        // without a sync id shows up as an empty string instead of being skipped.
        const auto syncIds = [](const OrderedJson &answer) {
            QStringList ids;
            for (const OrderedJson &record : answer.value("data", OrderedJson::array()))
                ids << QString::fromStdString(record.value("sync_id", std::string()));
            return ids;
        };
        // Three sales at two per page: the newest two come first, and 3 / 2 rounded up makes 2 the
        // last page.
        const OrderedJson page = listed(QStringLiteral("/transactions?per_page=2&page=1"), QStringLiteral("outlet-1"));
        QCOMPARE(syncIds(page), (QStringList { "tx-3", "tx-2" }));
        QCOMPARE(page.value("last_page", 0), 2);
        // The cloud's own id is an integer, apart from the till's text id, which travels as
        // sync_id.
        QVERIFY(page["data"][0]["id"].is_number_integer());
        QCOMPARE(syncIds(listed(QStringLiteral("/transactions?per_page=2&page=2"), QStringLiteral("outlet-1"))),
            QStringList { "tx-1" });
        // Both ends of the range count: with the same day for each, the sale of 4 March at 09:30
        // is still found.
        QCOMPARE(syncIds(listed(QStringLiteral("/transactions?date_from=2025-03-04&date_to=2025-03-04"),
                     QStringLiteral("outlet-1"))),
            QStringList { "tx-2" });
        // The same account and token, but another outlet in the header: the list must be empty.
        QCOMPARE(syncIds(listed(QStringLiteral("/transactions"), QStringLiteral("outlet-2"))), QStringList());
        const OrderedJson entries
            = listed(QStringLiteral("/cash-register?date_from=2025-03-01"), QStringLiteral("outlet-1"));
        QCOMPARE(syncIds(entries), QStringList { "ce-1" });
        QCOMPARE(entries["data"][0].value("shift_ref", std::string()), std::string("s-9"));
        // The entry was created on 4 March, one day before the range begins.
        QCOMPARE(syncIds(listed(QStringLiteral("/cash-register?date_from=2025-03-05"), QStringLiteral("outlet-1"))),
            QStringList());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it: it defines
// the meta-object through which Qt Test finds the private slots to run.
QIV_TEST_CLASS(TestSampleOutletCloud)
#include "tst_sample_outlet_cloud.moc"
