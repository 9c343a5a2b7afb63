#include "cloud/rate_limiter.h"
#include "store/sync/sync_retry_policy.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QTest>

class TestSyncRetryRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void backoffDuration_data()
    {
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("seconds");
        QTest::newRow("never failed") << 0 << 5;
        QTest::newRow("one") << 1 << 10;
        QTest::newRow("two") << 2 << 20;
        QTest::newRow("three") << 3 << 40;
        QTest::newRow("four caps") << 4 << 60;
        QTest::newRow("many caps") << 30 << 60;
        QTest::newRow("negative as none") << -3 << 5;
    }
    void backoffDuration()
    {
        QFETCH(int, tries);
        QFETCH(int, seconds);
        QCOMPARE(SyncRetryPolicy::backoffDuration(tries).count(), seconds);
    }

    void isDue_data()
    {
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("secondsAgo"); // -1: never failed
        QTest::addColumn<bool>("due");
        QTest::newRow("never failed") << 0 << -1 << true;
        QTest::newRow("2 tries, 19 s ago waits") << 2 << 19 << false;
        QTest::newRow("2 tries, 20 s ago waits (strictly after)") << 2 << 20 << false;
        QTest::newRow("2 tries, 21 s ago goes") << 2 << 21 << true;
        QTest::newRow("4 tries, 59 s waits") << 4 << 59 << false;
        QTest::newRow("4 tries, 61 s goes") << 4 << 61 << true;
    }
    void isDue()
    {
        QFETCH(int, tries);
        QFETCH(int, secondsAgo);
        QFETCH(bool, due);
        const QDateTime now(QDate(2026, 3, 1), QTime(10, 0, 0));
        const QString last = secondsAgo < 0 ? QString() : IsoTime::toLocalIso(now.addSecs(-secondsAgo));
        QCOMPARE(SyncRetryPolicy::isDue(tries, last, now), due);
    }

    void unreadableRetryTimeDoesNotHoldRowBack()
    {
        QVERIFY(SyncRetryPolicy::isDue(3, QStringLiteral("kemarin"), QDateTime::currentDateTime()));
    }

    void statusAfterFailure_data()
    {
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("status");
        QTest::newRow("first failure") << 0 << "pending";
        QTest::newRow("fourth failure") << 3 << "pending";
        QTest::newRow("fifth failure") << 4 << "failed";
        QTest::newRow("forced after failed") << 5 << "failed";
    }
    void statusAfterFailure()
    {
        QFETCH(int, tries);
        QFETCH(QString, status);
        QCOMPARE(SyncRetryPolicy::statusAfterFailure(tries), status);
    }

    void rateLimiterRefusesThe151stWithinAMinute()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
        RateLimiter limiter;
        for (int i = 0; i < 150; ++i)
            QVERIFY(limiter.tryConsume());
        QVERIFY(!limiter.tryConsume());
        Clock::advance(59999);
        QVERIFY(!limiter.tryConsume());
        Clock::advance(1);
        // Refilled all at once, not in proportion to the time passed.
        QVERIFY(limiter.tryConsume());
        QCOMPARE(limiter.tokens(), 149);
    }
};

QIV_TEST_CLASS(TestSyncRetryRules)
#include "tst_sync_retry_rules.moc"
