#include "config/preferences.h"
#include "printing/outlet_info.h"
#include "printing/print_formatter.h"
#include "providers/auth_provider.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/shift_store.h"
#include "store/sql/database.h"
#include "store/sync/sync_queue_store.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/query_rows.h"
#include "support/seed_sql.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"
#include "utils/next_emission.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

namespace {

const QStringList kShiftPreferences { QStringLiteral("shiftStartTime"), QStringLiteral("initialCash"),
    QStringLiteral("shiftUserId"), QStringLiteral("pendingCloseShiftCash") };

} // namespace

class TestShiftClosing : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;

    ClosingFigures loaded()
    {
        std::optional<Result<ClosingFigures>> figures;
        QCoro::waitFor([&]() -> QCoro::Task<> { figures = co_await m_rig.closing().loadFigures(); }());
        if (!figures->isOk())
            qWarning() << figures->errorMessage();
        return figures->valueOr({});
    }

    Result<void> closeWith(std::optional<double> counted, ShiftClosing::PrintOptions print = {})
    {
        return QCoro::waitFor(m_rig.closing().close(loaded(), print, counted));
    }

    QByteArray printed()
    {
        QByteArray all;
        for (const QByteArray &job : m_rig.printer().jobs())
            all += job;
        return all + m_rig.printer().pendingBytes();
    }

    QStringList shiftRows()
    {
        return queryRows(*m_rig.database().database(),
            "SELECT cashierName, startTime, startingCash, endingCash, expectedCash, actualCash, difference, "
            "totalSales, totalCash, totalNonCash, totalDiscount, totalTransactions, status, synced, sync_status, "
            "retry_count, id = sync_id, device_id, serverId FROM shifts");
    }

private Q_SLOTS:
    void cleanup()
    {
        m_rig.close();
        Clock::reset();
    }

    // Pending sales never reach the cloud: 15 recounts, then the report, the row, the push and the sign-out.
    void closeAfterABlindCount()
    {
        m_rig.open();
        QVERIFY(m_rig.addCashierPrinter());
        LogCapture log;
        const Result<void> closed = closeWith(685000);
        QVERIFY2(closed.isOk(), qPrintable(closed.errorMessage()));

        QCOMPARE(m_rig.pauses(), 15);
        QCOMPARE(m_rig.pushRequests(), 2); // before the wait, and after the row
        QTRY_VERIFY(printed().contains("Dicetak"));
        const QByteArray bytes = printed();
        for (const char *line : { "LAPORAN TUTUP KASIR", "Modal Awal", "Saldo Akhir", "690.000", "- Beli es",
                 "Kas Akhir (Fisik)", "685.000", "Selisih (Kurang)", "-QRIS BCA", "5 trx", "Nasi Goreng" })
            QVERIFY2(bytes.contains(line), line);

        // totalCash is the cash the sales took, as the report's "Tunai" and the screen's "Tunai (Bersih)".
        QCOMPARE(shiftRows(),
            QStringList { "Budi|2025-01-05T08:00:00.000|500000.0|690000.0|690000.0|685000.0|-5000.0|330000.0|"
                          "200000.0|130000.0|0.0|8|closed|0|pending|0|1|<null>|<null>" });
        for (const QString &key : kShiftPreferences)
            QVERIFY2(!m_rig.preferences().contains(key), qPrintable(key));
        QVERIFY(!m_rig.auth().shiftStartTime());
        QVERIFY(!m_rig.auth().currentUser());
        QVERIFY(!log.contains(QStringLiteral("[CloseShift] error")));
    }

    // Without a count the row holds the estimate, the report no counted lines; uploaded sales are not waited for.
    void closeWithoutCount()
    {
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        m_rig.auth().logoutUser();
        QVERIFY(m_rig.addCashierPrinter());
        QVERIFY(closeWith(std::nullopt).isOk());
        QCOMPARE(m_rig.pauses(), 0);
        QCOMPARE(m_rig.pushRequests(), 1);
        QTRY_VERIFY(printed().contains("Dicetak"));
        QVERIFY(!printed().contains("Kas Akhir (Fisik)"));
        QVERIFY(printed().contains("Kasir      : -"));
        QCOMPARE(shiftRows().value(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("Kasir"));
        QCOMPARE(shiftRows().value(0).section(QLatin1Char('|'), 5, 6), QStringLiteral("690000.0|0.0"));
    }

    // The wait ends as soon as the pending count reaches 0.
    void waitEndsWhenSalesAreUploaded()
    {
        m_rig.open();
        m_rig.onPause = [this](int pause) {
            if (pause == 2)
                ShiftFixture::markAllUploaded(m_rig.database());
        };
        QVERIFY(closeWith(std::nullopt).isOk());
        QCOMPARE(m_rig.pauses(), 2);
    }

    // Stock minus what unpaid and not yet uploaded sales still hold: 10 Susu with 3 in an unpaid sale prints 7.
    void stockReport()
    {
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        SeedSql::exec(m_rig.database(),
            "INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) VALUES "
            "('p-susu', 'c', 'Susu', 10000, 10, 'product', ''), ('p-menu', 'c', 'Paket', 10000, 50, 'none', '')");
        SeedSql::exec(m_rig.database(),
            "INSERT INTO raw_materials (id, name, stock, unit, createdAt) VALUES ('r-gula', 'Gula', 2.5, 'kg', '')");
        m_rig.outlet().autoPrintStockOnCloseShift = true;
        QVERIFY(m_rig.addCashierPrinter());
        QVERIFY(closeWith(std::nullopt, { .report = false }).isOk());
        QTRY_VERIFY(printed().contains("BAHAN BAKU"));
        const QByteArray bytes = printed();
        QVERIFY(bytes.contains("RINGKASAN STOK"));
        QVERIFY(!bytes.contains("LAPORAN TUTUP KASIR"));
        QVERIFY(!bytes.contains("Paket"));
        const int susu = bytes.indexOf("Susu");
        QVERIFY(susu >= 0);
        QVERIFY(bytes.mid(susu, 48).contains("7"));
        QVERIFY(!bytes.mid(susu, 48).contains("10"));
        QVERIFY(bytes.contains("2.50 kg"));
    }

    // A failing statement anywhere before the shift is cleared leaves it open and the cashier signed in; a
    // retry writes one row.
    void failedCloseKeepsTheShift()
    {
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        sql::Database &db = *m_rig.database().database();
        LogCapture log;
        int failures = 0;
        for (int statement = 0; statement < 20; ++statement) {
            const ClosingFigures figures = loaded();
            db.failStatementAt(statement);
            const Result<void> closed = QCoro::waitFor(m_rig.closing().close(figures, {}, 685000.0));
            db.failStatementAt(-1);
            if (closed.isOk())
                break;
            ++failures;
            QVERIFY(!closed.errorMessage().isEmpty());
            QVERIFY(m_rig.auth().shiftStartTime());
            QVERIFY(m_rig.auth().currentUser());
            QVERIFY(shiftRows().isEmpty());
        }
        QVERIFY(failures >= 2);
        QCOMPARE(log.count(QStringLiteral("[CloseShift] error: ")), failures);
        QCOMPARE(shiftRows().size(), 1);
        QVERIFY(!m_rig.auth().shiftStartTime());
    }

    // The till stops between storing the closing row and ending the shift (or right after ending it). Until the
    // restart the row is never due for upload; the restart takes it back while the shift is still open (a second
    // close then leaves one row, with its own figures), or releases it for upload when the shift had ended.
    void retriedCloseReplacesItsRow_data()
    {
        QTest::addColumn<bool>("shiftEnded");
        QTest::newRow("stopped before the shift ended") << false;
        QTest::newRow("stopped after the shift ended") << true;
    }
    void retriedCloseReplacesItsRow()
    {
        QFETCH(bool, shiftEnded);
        struct TillStopped
        {
        };
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        m_rig.onRowStored = [this, shiftEnded] {
            if (shiftEnded)
                m_rig.auth().closeShift();
            throw TillStopped {};
        };
        const ClosingFigures figures = loaded();
        bool stopped = false;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                (void)co_await m_rig.closing().close(figures, {}, 685000.0);
            } catch (const TillStopped &) {
                stopped = true;
            }
        }());
        QVERIFY(stopped);
        m_rig.onRowStored = nullptr;
        QCOMPARE(shiftRows().size(), 1);
        const Result<QList<QVariantMap>> due = SyncQueueStore(*m_rig.database().database())
                                                   .due(SyncQueueStore::Table::Shifts, true, ShiftFixture::at(23));
        QVERIFY(due.isOk());
        QVERIFY(due->isEmpty());

        m_rig.restart();
        if (shiftEnded) {
            QVERIFY(!m_rig.auth().shiftStartTime());
            QCOMPARE(shiftRows().value(0).section(QLatin1Char('|'), 5, 6), QStringLiteral("685000.0|-5000.0"));
            QCOMPARE(shiftRows().value(0).section(QLatin1Char('|'), 14, 14), QStringLiteral("pending"));
            return;
        }
        QVERIFY(m_rig.auth().shiftStartTime());
        QVERIFY(shiftRows().isEmpty());
        QVERIFY(closeWith(700000).isOk());
        QCOMPARE(shiftRows().size(), 1);
        QCOMPARE(shiftRows().value(0).section(QLatin1Char('|'), 5, 6), QStringLiteral("700000.0|10000.0"));
        QCOMPARE(shiftRows().value(0).section(QLatin1Char('|'), 14, 14), QStringLiteral("pending"));
        QVERIFY(!m_rig.auth().shiftStartTime());
    }

    // A shift closes once: a second call while the first runs (a double tap, the dialog and the page) and a late
    // one after it neither print again, nor store a second row, nor sign out whoever signed in meanwhile.
    void closesOnce()
    {
        m_rig.open();
        QVERIFY(m_rig.addCashierPrinter());
        const ClosingFigures figures = loaded();
        // The first close is held at its first wait for pending sales, after which none is pending.
        QTimer release;
        release.setSingleShot(true);
        int holds = 0;
        m_rig.onPause = [this](int) { ShiftFixture::markAllUploaded(m_rig.database()); };
        m_rig.hold = [&]() -> QCoro::Task<void> {
            if (++holds == 1)
                co_await nextEmission(&release, &QTimer::timeout);
        };
        std::optional<Result<void>> first;
        auto runFirst = [&]() -> QCoro::Task<> { first = co_await m_rig.closing().close(figures, {}, 685000.0); };
        QCoro::Task<> running = runFirst();
        QCOMPARE(holds, 1);
        QVERIFY(m_rig.closing().isClosing());
        const Result<void> second = QCoro::waitFor(m_rig.closing().close(figures, {}, 685000.0));
        QCOMPARE(second.errorMessage(), QStringLiteral("Penutupan kasir sedang berjalan"));
        QVERIFY(m_rig.auth().shiftStartTime());
        release.start(0);
        QCoro::waitFor(std::move(running));
        QVERIFY(first && first->isOk());
        QTRY_VERIFY(printed().contains("Dicetak"));

        const QList<User> users = m_rig.auth().users();
        const auto ani = std::find_if(users.begin(), users.end(), [](const User &user) { return user.id == "ani"; });
        QVERIFY(ani != users.end());
        QVERIFY(QCoro::waitFor(m_rig.auth().loginSelectedUser(*ani, QStringLiteral("9999"))));
        QCOMPARE(m_rig.auth().currentUser()->name, QStringLiteral("Ani"));
        const Result<void> late = QCoro::waitFor(m_rig.closing().close(figures, {}, 685000.0));
        QCOMPARE(late.errorMessage(), QStringLiteral("Shift ini sudah ditutup"));
        QVERIFY(m_rig.auth().currentUser());
        QCOMPARE(printed().count("LAPORAN TUTUP KASIR"), 1);
        QCOMPARE(shiftRows().size(), 1);
        QCOMPARE(m_rig.pushRequests(), 2); // before the wait, and after the row
    }

    // The till keeps running after a close: the next shift opened on it closes too, into a row of its own.
    void theNextShiftClosesToo()
    {
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        Clock::setFixed(ShiftFixture::at(16));
        QVERIFY(closeWith(685000).isOk());
        QVERIFY(!m_rig.auth().currentUser());

        const QList<User> users = m_rig.auth().users();
        const auto ani = std::find_if(users.begin(), users.end(), [](const User &user) { return user.id == "ani"; });
        QVERIFY(ani != users.end());
        QVERIFY(QCoro::waitFor(m_rig.auth().loginSelectedUser(*ani, QStringLiteral("9999"))));
        Clock::setFixed(ShiftFixture::at(17));
        m_rig.auth().openShift(200000);
        Clock::setFixed(ShiftFixture::at(21));
        const Result<void> next = closeWith(200000);
        QVERIFY2(next.isOk(), qPrintable(next.errorMessage()));
        QCOMPARE(shiftRows().size(), 2);
        QVERIFY(shiftRows().contains(QStringLiteral(
            "Ani|2025-01-05T17:00:00.000|200000.0|200000.0|200000.0|200000.0|0.0|0.0|0.0|0.0|0.0|0|closed|0|pending|0|"
            "1|<null>|<null>")));
        QVERIFY(!m_rig.auth().shiftStartTime());
        QVERIFY(!m_rig.auth().currentUser());
    }

    // The cloud gets the closing as counted and computed: the blind count's difference and the discounts the
    // counted sales gave (a voided and a held sale's discounts are not counted).
    void uploadCarriesTheClosing()
    {
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        SeedSql::exec(m_rig.database(),
            "UPDATE transactions SET discount = CASE id WHEN 'T1' THEN 15000 WHEN 'T2' THEN 6300 "
            "WHEN 'T5' THEN 5000 WHEN 'T6' THEN 2000 ELSE 0 END");
        QVERIFY(closeWith(685000).isOk());

        CloudFixture cloud(CloudFixture::over(&m_rig.preferences(), &m_rig.database()));
        QVERIFY(cloud.isReady());
        cloud.signIn(QStringLiteral("tok"));
        cloud.cloud().setAnswer("POST", "/shifts", StandInCloud::Answer::json(201, "{}"));
        SyncManagerService engine(m_rig.database(), cloud.stores().sync(), cloud.api());
        QCoro::waitFor(engine.triggerPushNow());
        const QList<StandInCloud::Request> uploads = cloud.cloud().requests("POST", "/shifts");
        QCOMPARE(uploads.size(), 1);
        const Result<OrderedJson> shift = JsonUtil::parse(uploads.first().body);
        QVERIFY(shift.isOk());
        QCOMPARE(QString::fromStdString((*shift)["actual_cash"].dump()), QStringLiteral("685000.0"));
        QCOMPARE(QString::fromStdString((*shift)["expected_cash"].dump()), QStringLiteral("690000.0"));
        QCOMPARE(QString::fromStdString((*shift)["difference"].dump()), QStringLiteral("-5000.0"));
        QCOMPARE(QString::fromStdString((*shift)["total_discount"].dump()), QStringLiteral("21300.0"));
        QCOMPARE(QString::fromStdString((*shift)["status"].dump()), QStringLiteral("\"closed\""));
    }

    // The print options decide what the report gets; the refunded list only when it has lines.
    void reportOptions_data()
    {
        QTest::addColumn<bool>("products");
        QTest::addColumn<bool>("withRefund");
        QTest::addColumn<bool>("soldGiven");
        QTest::addColumn<bool>("refundedGiven");
        QTest::newRow("products with a refund") << true << true << true << true;
        QTest::newRow("products without a refund") << true << false << true << false;
        QTest::newRow("no products") << false << true << false << false;
    }
    void reportOptions()
    {
        QFETCH(bool, products);
        QFETCH(bool, withRefund);
        QFETCH(bool, soldGiven);
        QFETCH(bool, refundedGiven);
        ClosingFigures figures;
        figures.totalTransactions = 8;
        figures.completedCount = 5;
        figures.unpaidCount = 1;
        figures.sales.cash = 200000;
        figures.sales.debit = 100000;
        figures.sales.qris = 30000;
        figures.productSales = { { QStringLiteral("Nasi Goreng"), 4, 145000, { { QStringLiteral("Telur"), 4 } } } };
        if (withRefund)
            figures.refundedProducts = { { QStringLiteral("Kopi"), 2, 40000, {} } };
        const ClosingReportInput in
            = ShiftClosing::reportInput(figures, { .products = products, .extras = true, .cashOutDetails = false },
                std::nullopt, 500000, QStringLiteral("Budi"), ShiftFixture::shiftStart(), ShiftFixture::at(17));
        QCOMPARE(in.soldProducts.has_value(), soldGiven);
        QCOMPARE(in.refundedProducts.has_value(), refundedGiven);
        QVERIFY(in.showExtras);
        QVERIFY(!in.showCashOutDetails);
        QVERIFY(!in.actualCash);
        // "Transaksi Selesai": the paid sales, not every row the closing selected.
        QCOMPARE(in.transactionCount, 5);
        QCOMPARE(in.unpaidCount, 1);
        QCOMPARE(in.cashSales, 200000.0);
        QCOMPARE(in.debit + in.credit + in.transfer + in.qris + in.other, 130000.0);
        if (soldGiven) {
            const QVariantMap first = in.soldProducts->value(0);
            QCOMPARE(first.value("name").toString(), QStringLiteral("Nasi Goreng"));
            QCOMPARE(first.value("extras").toList().value(0).toMap().value("qty").toLongLong(), 4);
        }
    }
};

QIV_TEST_CLASS(TestShiftClosing)
#include "tst_shift_closing.moc"
