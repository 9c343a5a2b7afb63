#include "p2p/peer_reject_log.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace std::chrono_literals;

class TestPeerRejectLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A flood from more forged sources than the log keeps: the first 1,024
    // each get their line, and a new one gets none while every kept
    // sender's interval runs. Once the intervals passed, the kept senders
    // make room again.
    void fullTableWritesNoMoreLines_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("newSenderLogged");
        QTest::newRow("intervals running") << 60000 << 0 << false;
        QTest::newRow("intervals passed") << 50 << 100 << true;
    }
    void fullTableWritesNoMoreLines()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, waitMs);
        QFETCH(bool, newSenderLogged);
        PeerRejectLog rejectLog(QStringLiteral("P2PTest"), std::chrono::milliseconds(intervalMs));
        LogCapture log;
        int written = 0;
        for (int i = 0; i < 1024; ++i) {
            if (rejectLog.note(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250), QStringLiteral("x")))
                ++written;
        }
        QCOMPARE(written, 1024);
        QTest::qWait(waitMs);
        const bool first = rejectLog.note(QStringLiteral("10.9.9.9"), QStringLiteral("x"));
        // Taken in or not, the same sender gets no second line at once.
        const bool second = rejectLog.note(QStringLiteral("10.9.9.9"), QStringLiteral("x"));
        QCOMPARE(first, newSenderLogged);
        QCOMPARE(second, false);
        QCOMPARE(log.count(QStringLiteral("[P2PTest] Pesan dari 10.9.9.9 ditolak: x.")), newSenderLogged ? 1 : 0);
    }
};

QIV_TEST_CLASS(TestPeerRejectLog)
#include "tst_peer_reject_log.moc"
