/*
 * Runs the billing session service against a scratch database with a pinned clock, so elapsed
 * time, amounts and timestamps come out as exact numbers. A test builds a service on the open
 * store, starts or seeds sessions, moves the clock by hand and reads the rows back through the
 * service. The clock is static state shared with other tests, so it is pinned before each test and
 * released after it. Time passes only when a test advances it.
 */
#include "billing/billing_session_service.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/billing_seed.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

namespace {

// Expected times below are offsets from this moment, for instance kStart.addSecs(61) for a session
// ended after 61 seconds.
const QDateTime kStart(QDate(2024, 8, 5), QTime(9, 0));

// Built in memory only: the tests that use it insert no product row first, so a session start must
// not depend on one being there.
BillingProductRecord billingProductRow(const QString &name, double rate)
{
    return { QStringLiteral("p-ps5"), name, rate, std::nullopt };
}

} // namespace

class TestBillingSessionService : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

    // Cashier, customer and unit u-1 are the same for each call, so a test that needs two units at
    // once has to call startSession itself.
    BillingSession started(
        BillingSessionService &service, const QString &mode, std::optional<qint64> duration, double rate = 12000)
    {
        Result<BillingSession> session = service.startSession(QStringLiteral("Sari"), QStringLiteral("Budi"), duration,
            mode, billingProductRow(QStringLiteral("PS5"), rate), BillingUnit { "u-1", "Meja 1" });
        // QVERIFY2 leaves the enclosing function with a bare return, which does not compile where
        // a BillingSession must be returned. The lambda takes that return; the failure is still
        // recorded, and the helper goes on to hand back an empty session.
        [&] { QVERIFY2(session.isOk(), qPrintable(session.errorMessage())); }();
        return session.valueOr({});
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so rows of
    // amountWhenPaid do not see one another's sessions.
    void init()
    {
        m_store.open(QStringLiteral("billing"));
        Clock::setFixed(kStart);
    }
    // Also called when a check has failed, so a failing test does not leave the pinned clock
    // behind.
    void cleanup()
    {
        Clock::reset();
        m_store.close();
    }

    // What a session costs when it is paid: open time by started minute,
    // a package at its booked length whatever time was used.
    void amountWhenPaid_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("elapsedSeconds");
        QTest::addColumn<double>("amount");
        // At 60000 an hour one minute costs 1000. Zero seconds start no minute, 59 and 60 seconds
        // are one minute, and the 61st second starts a second one, giving 2000.
        QTest::newRow("bebas 0 s") << "bebas" << qint64(0) << 60000.0 << 0 << 0.0;
        QTest::newRow("bebas 59 s") << "bebas" << qint64(0) << 60000.0 << 59 << 1000.0;
        QTest::newRow("bebas 60 s") << "bebas" << qint64(0) << 60000.0 << 60 << 1000.0;
        QTest::newRow("bebas 61 s") << "bebas" << qint64(0) << 60000.0 << 61 << 2000.0;
        // 5400 seconds are 1.5 hours, and 1.5 times 12000 is 18000, both when leaving early and
        // when staying past the end.
        QTest::newRow("paket 90 min after 10 min") << "paket" << qint64(5400) << 12000.0 << 600 << 18000.0;
        QTest::newRow("paket 90 min after 3 h") << "paket" << qint64(5400) << 12000.0 << 10800 << 18000.0;
        // The till's clock set back below the start: no time used, never a credit.
        QTest::newRow("bebas clock set back") << "bebas" << qint64(0) << 60000.0 << -300 << 0.0;
        QTest::newRow("paket clock set back") << "paket" << qint64(5400) << 12000.0 << -600 << 18000.0;
    }
    void amountWhenPaid()
    {
        QFETCH(QString, mode);
        QFETCH(qint64, duration);
        QFETCH(double, rate);
        QFETCH(int, elapsedSeconds);
        QFETCH(double, amount);
        BillingSessionService service(*m_store.db());
        const BillingSession session = started(service, mode, duration, rate);
        // The clock moves in milliseconds. A negative value turns it back, which is how the "clock
        // set back" rows put now before the start.
        Clock::advance(qint64(elapsedSeconds) * 1000);
        const Result<std::optional<BillingSession>> read = service.getSessionById(session.id);
        QVERIFY(read.isOk() && read->has_value());
        QCOMPARE(BillingSessionService::amountDue(**read), amount);
        // Elapsed time counts in milliseconds, 59 seconds being 59000, and stops at 0 when now
        // lies before the start.
        QCOMPARE((*read)->elapsedDuration().count(), std::max(0, elapsedSeconds) * 1000);
        // Only a package has a booked length to count down, and the remainder is in seconds: 5400
        // - 600 leaves 4800, while 5400 - 10800 is held at 0.
        if (mode == QLatin1String("paket"))
            QCOMPARE((*read)->remainingDuration().count(), std::max<qint64>(0, duration - std::max(0, elapsedSeconds)));
    }

    void startStoresTheRowAsGiven()
    {
        BillingSessionService service(*m_store.db());
        // Open time ignores a duration; a product row without name or rate gives "" and 0.
        BillingSeed(*m_store.db()).product(QStringLiteral("p-ps5"), QStringLiteral(""), std::nullopt);
        // The product is read through the service instead of being built by hand, so the null rate
        // passes through the same record type that startSession receives.
        const Result<QList<BillingProductRecord>> products = service.getBillingProducts();
        QVERIFY(products.isOk());
        QCOMPARE(products->size(), 1);
        // The 3600 is there to be ignored: the stored duration has to come back as null.
        Result<BillingSession> bebas = service.startSession(QStringLiteral("Sari"), std::nullopt, 3600,
            QStringLiteral("bebas"), products->first(), BillingUnit { "u-1", "Meja 1" });
        QVERIFY(bebas.isOk());
        const auto row = service.getSessionById(bebas->id);
        QVERIFY(row.isOk() && row->has_value());
        const BillingSession &stored = **row;
        QCOMPARE(stored.durationSeconds, std::nullopt);
        // QString equality treats a null and an empty string alike, so this holds for either.
        QCOMPARE(stored.productName, QString());
        QCOMPARE(stored.hourlyRate, 0.0);
        QCOMPARE(stored.productId, QStringLiteral("p-ps5"));
        QCOMPARE(stored.unitId, QStringLiteral("u-1"));
        QCOMPARE(stored.status, QStringLiteral("running"));
        QCOMPARE(stored.startedAt, kStart);
        QCOMPARE(stored.cashierName, std::optional<QString>(QStringLiteral("Sari")));
        QCOMPARE(stored.customerName, std::nullopt);
        QCOMPARE(stored.orderId, std::nullopt);

        // Unit u-1 still has the open session from above, and this second start on it is expected
        // to succeed too.
        const BillingSession paket = started(service, QStringLiteral("paket"), 5400);
        QCOMPARE(service.getSessionById(paket.id)->value().durationSeconds, std::optional<qint64>(5400));
    }

    // Follows one package through running, "habis", running again and "habis" again, with an open
    // session beside it as the case that must not change.
    void expiredPackageRunsAgainWhenExtended()
    {
        BillingSessionService service(*m_store.db());
        const BillingSession paket = started(service, QStringLiteral("paket"), 900);
        // Running sessions are looked up by unit, so the open session needs a unit of its own or
        // the two would share one key.
        const BillingSession bebas = [&] {
            BillingSeed(*m_store.db()).unit(QStringLiteral("u-2"), QStringLiteral("Meja 2"));
            Result<BillingSession> s = service.startSession(QStringLiteral("Sari"), std::nullopt, std::nullopt,
                QStringLiteral("bebas"), billingProductRow(QStringLiteral("PS5"), 12000), BillingUnit { "u-2", "" });
            return s.valueOr({});
        }();
        // 1000 seconds against 900 booked: the package is 100 seconds over.
        Clock::advance(1000 * 1000);

        for (const BillingSession &session : { paket, bebas })
            QVERIFY(service.markExpiredIfNeeded(session).isOk());
        auto running = service.getRunningSessionsByUnit();
        QVERIFY(running.isOk());
        // A package that has run out still holds its unit and stays in this map; ending the
        // session is what removes it.
        QCOMPARE(running->value("u-1").status, QStringLiteral("habis"));
        QCOMPARE(running->value("u-2").status, QStringLiteral("running")); // open time never runs out

        QVERIFY(service.extendSession(paket.id, 900, QStringLiteral("Dewi")).isOk());
        const BillingSession extended = service.getSessionById(paket.id)->value();
        QCOMPARE(extended.status, QStringLiteral("running"));
        // An extension is added to the booked length, not counted from now: 900 + 900 = 1800, less
        // the 1000 seconds used, leaves 800. The 100 seconds of overrun are thereby taken out of
        // the new time.
        QCOMPARE(extended.durationSeconds, std::optional<qint64>(1800));
        QCOMPARE(extended.remainingDuration().count(), 800);
        const auto extensions = service.getExtensions(paket.id);
        QVERIFY(extensions.isOk());
        QCOMPARE(extensions->size(), 1);
        QCOMPARE(extensions->first().extendedDurationSeconds, 900);
        QCOMPARE(extensions->first().cashierName, std::optional<QString>(QStringLiteral("Dewi")));
        QCOMPARE(extensions->first().extendedAt, kStart.addSecs(1000));
        // A new extension row is written without a transaction.
        QCOMPARE(queryRows(*m_store.db()->database(),
                     "SELECT count(*) FROM billing_session_extensions "
                     "WHERE transactionId IS NULL"),
            QStringList { "1" });

        // An overrun longer than the extension is "habis" again at the next look.
        QVERIFY(service.extendSession(paket.id, 60, QStringLiteral("Dewi")).isOk());
        // Now 3000 seconds after the start, against 900 + 900 + 60 = 1860 booked.
        Clock::advance(2000 * 1000);
        // The session is read again because the paket copy still holds the 900 seconds it started
        // with.
        QVERIFY(service.markExpiredIfNeeded(service.getSessionById(paket.id)->value()).isOk());
        QCOMPARE(service.getSessionById(paket.id)->value().status, QStringLiteral("habis"));
        QCOMPARE(service.getExtensions(paket.id)->size(), 2);
    }

    // An unknown id is reported as success, so a caller cannot tell from the result that nothing
    // was extended. What must hold is that no extension row is left without a session.
    void extendingAnUnknownSessionWritesNothing()
    {
        BillingSessionService service(*m_store.db());
        BillingSeed seed(*m_store.db());
        QVERIFY(service.extendSession(QStringLiteral("nobody"), 900, QStringLiteral("Sari")).isOk());
        QCOMPARE(seed.count("SELECT COUNT(*) FROM billing_session_extensions"), 0);
        QCOMPARE(seed.count("SELECT COUNT(*) FROM billing_sessions"), 0);
    }

    void endedSessionFreesItsUnit()
    {
        BillingSessionService service(*m_store.db());
        const BillingSession session = started(service, QStringLiteral("bebas"), std::nullopt);
        // The move changes the key under which the running session is found, from u-1 to u-9.
        QVERIFY(service.moveUnit(session.id, QStringLiteral("u-9")).isOk());
        QVERIFY(service.linkOrder(session.id, QStringLiteral("order-1")).isOk());
        QCOMPARE(service.getRunningSessionsByUnit()->keys(), QList<QString> { "u-9" });

        Clock::advance(61 * 1000);
        // The order given at the end replaces order-1. The amount matches the default rate: 12000
        // an hour is 200 a minute, and 61 seconds are two started minutes, so 400.
        QVERIFY(service.endSession(session.id, QStringLiteral("order-2"), 400).isOk());
        QVERIFY(service.getRunningSessionsByUnit()->isEmpty());
        const BillingSession ended = service.getSessionById(session.id)->value();
        QCOMPARE(ended.status, QStringLiteral("ended"));
        QCOMPARE(ended.endedAt, std::optional<QDateTime>(kStart.addSecs(61)));
        QCOMPARE(ended.orderId, std::optional<QString>(QStringLiteral("order-2")));
        QCOMPARE(ended.finalAmount, std::optional<double>(400));
        // An ended session is measured up to its end, not up to now.
        Clock::advance(3600 * 1000);
        // Measured up to now it would be 3661 seconds, 62 started minutes, or 12400.
        QCOMPARE(BillingSessionService::amountDue(ended), 400.0);
    }

    // One damaged row must not hide the state of every other unit.
    void unreadableSessionIsSkipped()
    {
        BillingSessionService service(*m_store.db());
        BillingSeed seed(*m_store.db());
        seed.session(QStringLiteral("s-good"), QStringLiteral("u-1"), kStart, 12000);
        seed.session(QStringLiteral("s-bad"), QStringLiteral("u-2"), kStart, 12000);
        // Written with plain SQL to put a text that is no time into the column.
        QVERIFY(m_store.db()
                    ->database()
                    ->prepare("UPDATE billing_sessions SET startedAt = 'kemarin' WHERE id = 's-bad'")
                    .exec()
                    .isOk());
        const auto running = service.getRunningSessionsByUnit();
        // The lookup as a whole still succeeds; the damaged row is merely absent from the map.
        QVERIFY(running.isOk());
        QCOMPARE(running->keys(), QList<QString> { "u-1" });
    }

    // Rows go in as b, a, c, which is neither name order nor id order, so only sorting by name
    // passes. The empty name sorts first.
    void unitsComeInNameOrder()
    {
        BillingSessionService service(*m_store.db());
        BillingSeed seed(*m_store.db());
        seed.unit(QStringLiteral("b"), QStringLiteral("PS 2"));
        seed.unit(QStringLiteral("a"), QStringLiteral("PS 1"));
        seed.unit(QStringLiteral("c"), QStringLiteral(""));
        const auto units = service.getUnits();
        QVERIFY(units.isOk());
        QCOMPARE(units->size(), 3);
        QCOMPARE(units->at(0).id, QStringLiteral("c"));
        QCOMPARE(units->at(1).name, QStringLiteral("PS 1"));
    }
};

QIV_TEST_CLASS(TestBillingSessionService)
#include "tst_billing_session_service.moc"
