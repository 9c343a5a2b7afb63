#include "config/preferences.h"
#include "printing/outlet_info.h"
#include "printing/print_formatter.h"
#include "providers/auth_provider.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/shift_store.h"
#include "store/sql/database.h"
#include "support/log_capture.h"
#include "support/query_rows.h"
#include "support/seed_sql.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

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
    void cleanup() { m_rig.close(); }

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
                 "Kas Akhir (Fisik)", "685.000", "Selisih (Kurang)", "-QRIS BCA", "8 trx", "Nasi Goreng" })
            QVERIFY2(bytes.contains(line), line);

        QCOMPARE(shiftRows(),
            QStringList { "Budi|2025-01-05T08:00:00.000|500000.0|690000.0|690000.0|685000.0|-5000.0|330000.0|"
                          "190000.0|130000.0|0.0|8|closed|0|pending|0|1|<null>|<null>" });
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

    // The row id depends on the till and the shift start only, and a second insert of it replaces the first.
    void retriedCloseReplacesItsRow()
    {
        m_rig.open();
        const QString id = ShiftClosing::shiftRowId("DEV1", "2025-01-05T08:00:00.000");
        QCOMPARE(ShiftClosing::shiftRowId("DEV1", "2025-01-05T08:00:00.000"), id);
        QVERIFY(ShiftClosing::shiftRowId("DEV2", "2025-01-05T08:00:00.000") != id);
        QVERIFY(ShiftClosing::shiftRowId("DEV1", "2025-01-06T08:00:00.000") != id);
        ShiftStore::ClosedShift row;
        row.id = id;
        row.cashierName = QStringLiteral("Budi");
        row.startTime = row.endTime = QStringLiteral("2025-01-05T08:00:00.000");
        QVERIFY(m_rig.shifts().insertClosed(row).isOk());
        row.actualCash = 5;
        QVERIFY(m_rig.shifts().insertClosed(row).isOk());
        QCOMPARE(shiftRows().size(), 1);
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
        QCOMPARE(in.transactionCount, 8);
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
