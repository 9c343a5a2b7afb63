/*
 * Checks the label and tone derived from a mode string together with a role string, and which
 * buttons a mode allows. Label and tone run from a table with one row per combination, while mode
 * texts and buttons are compared directly. Plain strings go in, so no device or network is set up.
 */
#include "services/settings/peer_sync_look.h"
#include "support/test_registry.h"

#include <QTest>

// QTest carries table cells as metatypes, so the enum is declared here for the Tone column and for
// the QFETCH that reads it back.
Q_DECLARE_METATYPE(PeerSyncLook::Tone)

class TestPeerSyncLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roleRows_data()
    {
        using Tone = PeerSyncLook::Tone;
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Tone>("tone");
        // Mode is judged before role: with "off", even a master gets the grey text instead of the
        // violet one.
        QTest::newRow("off wins over master") << "off"
                                              << "master"
                                              << "Fitur mati (diatur dari Dashboard)" << Tone::Grey;
        QTest::newRow("master") << "manual"
                                << "master"
                                << "Master (papan pengumuman)" << Tone::Violet;
        QTest::newRow("client in auto") << "auto"
                                        << "client"
                                        << "Client (tersambung ke Master)" << Tone::Green;
        QTest::newRow("electing") << "manual"
                                  << "electing"
                                  << "Mencari device lain..." << Tone::Amber;
        // With no role known yet the mode decides the text: "auto" waits for the internet to fail,
        // "manual" is still preparing.
        QTest::newRow("auto standing by") << "auto"
                                          << "unknown"
                                          << "Siaga — menunggu internet mati" << Tone::Grey;
        QTest::newRow("manual not started") << "manual"
                                            << "unknown"
                                            << "Menyiapkan..." << Tone::Grey;
        // An unrecognised mode takes the same branch as "manual" here, although modeLabel reads it
        // as "Nonaktif".
        QTest::newRow("unknown mode") << "always"
                                      << "unknown"
                                      << "Menyiapkan..." << Tone::Grey;
    }
    void roleRows()
    {
        QFETCH(QString, mode);
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(PeerSyncLook::Tone, tone);
        QCOMPARE(PeerSyncLook::roleLabel(mode, role), label);
        QCOMPARE(PeerSyncLook::roleTone(mode, role), tone);
    }

    void modesAndButtons()
    {
        QCOMPARE(PeerSyncLook::modeLabel("manual"), QStringLiteral("Manual — selalu aktif"));
        QCOMPARE(PeerSyncLook::modeLabel("auto"), QStringLiteral("Otomatis — aktif saat internet mati"));
        QCOMPARE(PeerSyncLook::modeLabel("always"), QStringLiteral("Nonaktif"));
        // An unknown mode reads "Nonaktif" and still offers the scan.
        QVERIFY(PeerSyncLook::showsButtons("always"));
        QVERIFY(!PeerSyncLook::showsButtons("off"));
        // The QR button needs both conditions, a mode other than "off" and the master role; the
        // next two lines break one each.
        QVERIFY(PeerSyncLook::showsQrButton("auto", "master"));
        QVERIFY(!PeerSyncLook::showsQrButton("off", "master"));
        QVERIFY(!PeerSyncLook::showsQrButton("manual", "client"));
    }
};

QIV_TEST_CLASS(TestPeerSyncLook)
#include "tst_peer_sync_look.moc"
