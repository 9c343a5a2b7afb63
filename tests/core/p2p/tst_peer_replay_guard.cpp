#include "p2p/peer_replay_guard.h"
#include "support/test_registry.h"

#include <QTest>

using namespace std::chrono_literals;

class TestPeerReplayGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The master has taken two datagrams when others send `each` fresh ones
    // under `senders` ids, in a table of 64 with 16 to a sender. Its next
    // fresh datagram is always taken; its earlier ones stay refused as
    // replays unless so many senders share the table that each keeps fewer
    // than two.
    void floodsCrowdOutNoOneElse_data()
    {
        QTest::addColumn<int>("senders");
        QTest::addColumn<int>("each");
        QTest::addColumn<bool>("mastersKept");
        QTest::newRow("one sender far past its share") << 1 << 5000 << true;
        QTest::newRow("eight senders past theirs") << 8 << 100 << true;
        QTest::newRow("a hundred senders") << 100 << 3 << false;
    }
    void floodsCrowdOutNoOneElse()
    {
        QFETCH(int, senders);
        QFETCH(int, each);
        QFETCH(bool, mastersKept);
        PeerReplayGuard guard({ 64, 16, 60000ms });
        QVERIFY(guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("m1"), 0));
        QVERIFY(guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("m2"), 1));
        qint64 now = 2;
        for (int i = 0; i < each; ++i) {
            for (int s = 0; s < senders; ++s)
                QVERIFY(guard.firstSeen(QStringLiteral("k%1").arg(s), QStringLiteral("n%1").arg(i), now++));
        }
        QVERIFY(guard.size() <= 64);
        for (int s = 0; s < senders; ++s)
            QVERIFY(guard.sizeOf(QStringLiteral("k%1").arg(s)) <= 16);
        QCOMPARE(guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("m2"), now), !mastersKept);
        QVERIFY(guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("m3"), now));
        QVERIFY(!guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("m3"), now));
    }

    void replayIsRefusedUntilTheWindowEnds()
    {
        PeerReplayGuard guard({ 64, 16, 1000ms });
        QVERIFY(guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("n"), 0));
        QVERIFY(!guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("n"), 999));
        // Another sender's datagram with the same nonce is its own.
        QVERIFY(guard.firstSeen(QStringLiteral("bbb"), QStringLiteral("n"), 999));
        QVERIFY(guard.firstSeen(QStringLiteral("aaa"), QStringLiteral("n"), 1000));
        QCOMPARE(guard.sizeOf(QStringLiteral("aaa")), 1);
    }
};

QIV_TEST_CLASS(TestPeerReplayGuard)
#include "tst_peer_replay_guard.moc"
