/*
 * Checks the local sync settings page against real peer sync objects that run in the same process.
 * Each till gets its own loopback address and database file, while tills in one test share ports
 * and key so that they can find each other. The page gets its scanner as a callback, which returns
 * whatever the test has put in m_scanned. Labels are mostly polled, because loading, electing a
 * master and connecting take time. The tests go from mode "off" through "auto" to "manual", where
 * one till becomes master and a second one joins it as client.
 */
#include "features/settings/p2p_sync_settings_screen.h"
#include "support/peer_till.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/barcode_image_decoder.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The one key given to each till made here. Its encoded form is also part of the pairing codes
// that the tests build and expect.
const QByteArray kPageKey = QByteArray(32, '\x33');

} // namespace

class TestP2PSyncSettingsScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PeerTill::Ports m_ports;
    // Not reset in init(), so no two tills of a run share a database file: the first gets
    // page1.db, the next page2.db, and so on.
    int m_files = 0;
    // No value stands for a scanner that was closed without reading a code.
    std::optional<QString> m_scanned;
    int m_scans = 0;

    // Mode and key are set before the till is handed out, so a page opened on it finds both in
    // place.
    std::unique_ptr<PeerTill> till(const QString &id, const QString &address, const QString &mode)
    {
        auto made = std::make_unique<PeerTill>(
            id, address, m_ports, m_dir.filePath(QStringLiteral("page%1.db").arg(++m_files)));
        made->setMode(mode);
        made->setKey(kPageKey);
        return made;
    }
    // The page keeps a pointer into the till, so the till must live longer. The tests declare the
    // till first, and locals are destroyed in reverse order.
    std::unique_ptr<P2PSyncSettingsScreen> page(PeerTill &peer)
    {
        P2PSyncSettingsScreen::Collaborators with;
        with.peerSync = &peer.sync;
        with.scan = [this](QWidget *) {
            ++m_scans;
            return m_scanned;
        };
        auto made = std::make_unique<P2PSyncSettingsScreen>(with);
        made->resize(520, 420);
        made->show();
        return made;
    }
    // A missing label reads as empty text, so a polling comparison keeps waiting until the label
    // appears.
    static QString text(QWidget &screen, const char *name)
    {
        auto *label = screen.findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // Asks about visibility relative to the screen, whether or not its window is on show. A widget
    // that does not exist counts as not shown, so a negative check passes for it too.
    static bool shown(QWidget &screen, const char *name)
    {
        auto *widget = screen.findChild<QWidget *>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(&screen);
    }

private Q_SLOTS:
    void init()
    {
        m_ports = PeerTill::freePorts();
        m_scanned.reset();
        m_scans = 0;
    }

    void offShowsNoButtons()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("off"));
        auto screen = page(*a);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(text(*screen, "p2pModeLabel"), QStringLiteral("Mode: Nonaktif"));
        QCOMPARE(text(*screen, "p2pRoleLabel"), QStringLiteral("Fitur mati (diatur dari Dashboard)"));
        QVERIFY(screen->findChild<QLabel *>("p2pRoleDot")->styleSheet().contains(QStringLiteral("#9ca3af")));
        QVERIFY(!shown(*screen, "p2pButtons"));
        QVERIFY(!shown(*screen, "p2pPeers"));
        // Even with the mode off, loading the page must leave the sync object initialised.
        QVERIFY(a->sync.isInitialised());
    }

    void autoWithAConnectionStandsBy()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("auto"));
        auto screen = page(*a);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(text(*screen, "p2pModeLabel"), QStringLiteral("Mode: Otomatis — aktif saat internet mati"));
        QCOMPARE(text(*screen, "p2pRoleLabel"), QStringLiteral("Siaga — menunggu internet mati"));
        QVERIFY(shown(*screen, "p2pScanButton"));
        // There is no code to show because this till is not a master; scanning is still offered.
        QVERIFY(!shown(*screen, "p2pShowQrButton"));
        // Scanning while peer sync is stopped says so; closing the scanner says nothing.
        m_scanned = QStringLiteral(R"({"p2pMaster":true,"deviceId":"bbb","ip":"127.0.0.3","key":"%1"})")
                        .arg(PeerOutletKey::encode(kPageKey));
        QTest::mouseClick(screen->findChild<QPushButton *>("p2pScanButton"), Qt::LeftButton);
        QivSnackBar *notices = nullptr;
        QTRY_VERIFY((notices = QivSnackBar::forWindow(screen.get())) && notices->current());
        QCOMPARE(notices->current()->message, QStringLiteral("Aktifkan dulu toggle Sinkron Lokal sebelum pairing."));
        QCOMPARE(notices->current()->type, QivDialogType::error);
        m_scanned.reset();
        QTest::mouseClick(screen->findChild<QPushButton *>("p2pScanButton"), Qt::LeftButton);
        // Two calls prove that the second click did open the scanner. The first notice may still
        // be on screen, so the queue is checked for a new one rather than current().
        QCOMPARE(m_scans, 2);
        QCOMPARE(notices->pendingCount(), 0);
    }

    // A lone till in "manual": electing, then master with its pairing code;
    // a second till becomes its client.
    void manualTillBecomesMasterAndShowsItsCode()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("manual"));
        auto screen = page(*a);
        // This passing state has to be seen before the till becomes master, so it is polled
        // straight after the page opens.
        QTRY_COMPARE(text(*screen, "p2pRoleLabel"), QStringLiteral("Mencari device lain..."));
        QVERIFY(!shown(*screen, "p2pShowQrButton"));
        QTRY_COMPARE(text(*screen, "p2pRoleLabel"), QStringLiteral("Master (papan pengumuman)"));
        QCOMPARE(text(*screen, "p2pModeLabel"), QStringLiteral("Mode: Manual — selalu aktif"));
        QVERIFY(screen->findChild<QLabel *>("p2pRoleDot")->styleSheet().contains(QStringLiteral("#7c3aed")));
        QVERIFY(shown(*screen, "p2pShowQrButton"));
        QVERIFY(shown(*screen, "p2pScanButton"));
        ScreenshotFolder(*this).save(*screen, QStringLiteral("p2p_master.png"));

        QTest::mouseClick(screen->findChild<QPushButton *>("p2pShowQrButton"), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog *>("p2pQrDialog")) && dialog->isVisible());
        QCOMPARE(text(*dialog, "p2pQrTitle"), QStringLiteral("QR Pairing (Master)"));
        // Compared as exact text, so the order of the fields and the absence of spaces are part of
        // what is tested.
        const QString expected = QStringLiteral(R"({"p2pMaster":true,"deviceId":"aaa","ip":"127.0.0.2","key":"%1"})")
                                     .arg(PeerOutletKey::encode(kPageKey));
        // Decodes the picture that the dialog displays, which proves that the drawn code can be
        // read and not just that the right text was passed in.
        QCOMPARE(BarcodeImageDecoder::decode(dialog->findChild<QLabel *>("p2pQrImage")->pixmap().toImage()),
            QStringList { expected });
        ScreenshotFolder(*this).save(*dialog, QStringLiteral("p2p_qr_dialog.png"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("p2pQrClose"), Qt::LeftButton);
        // Accepts a dialog that was deleted or one that was only hidden. The pointer is used only
        // if the lookup still finds a dialog, so a deleted one is never touched.
        QTRY_VERIFY(!screen->findChild<QDialog *>("p2pQrDialog") || !dialog->isVisible());

        // Started after the first till has become master, so it has a master to join. The first
        // till must stay alive for the rest of the test.
        auto b = till(QStringLiteral("bbb"), QStringLiteral("127.0.0.3"), QStringLiteral("manual"));
        auto clientPage = page(*b);
        QTRY_COMPARE(text(*clientPage, "p2pRoleLabel"), QStringLiteral("Client (tersambung ke Master)"));
        QVERIFY(!shown(*clientPage, "p2pShowQrButton"));
        // Polled separately from the label, so the test does not rely on both changing at the same
        // moment.
        QTRY_VERIFY(b->client.isOpen());
        ScreenshotFolder(*this).save(*clientPage, QStringLiteral("p2p_client.png"));

        // A code that is not a pairing code is refused on red.
        m_scanned = QStringLiteral(R"({"p2pMaster":false})");
        QTest::mouseClick(clientPage->findChild<QPushButton *>("p2pScanButton"), Qt::LeftButton);
        QivSnackBar *notices = nullptr;
        QTRY_VERIFY((notices = QivSnackBar::forWindow(clientPage.get())) && notices->current());
        QCOMPARE(notices->current()->message, QStringLiteral("QR ini bukan QR pairing Master."));
        // Shortens the display time so that the success notice does not wait long behind the
        // refusal; the polling below gives up after five seconds by default.
        notices->setDisplayDuration(100);
        // Its master's own code pairs it (again) on green.
        m_scanned = expected;
        QTest::mouseClick(clientPage->findChild<QPushButton *>("p2pScanButton"), Qt::LeftButton);
        QTRY_COMPARE(notices->current()->message, QStringLiteral("Berhasil pairing ke Master."));
        QCOMPARE(notices->current()->type, QivDialogType::success);
    }
};

QIV_TEST_CLASS(TestP2PSyncSettingsScreen)
#include "tst_p2p_sync_settings_screen.moc"
