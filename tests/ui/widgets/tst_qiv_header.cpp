/*
 * Tests the header bar with real collaborators over a scratch database, reading its labels and
 * chips by object name. init() opens the store and builds the services on it, and header() passes
 * plain pointers to them into a new bar. The tests then change a service's data or emit its
 * signals, as a sync or a printer would, and check what the bar shows. The bar owns none of the
 * services, so it is a local in each test and is gone before they are replaced.
 */
#include "config/preferences.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "services/connectivity_watcher.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/memory_secret_store.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/qiv_header.h"
#include "utils/clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestQivHeader : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // Held by value and declared before m_auth, which gets its address and so must not outlive it.
    MemorySecretStore m_secrets;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<SyncManagerService> m_sync;
    std::unique_ptr<MultiPrinterManager> m_printers;
    std::unique_ptr<ConnectivityWatcher> m_online;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<RolePermissions> m_permissions;

    // The caller owns the bar and must drop it before the services it points to. The default width
    // of 1024 is above the 640 limit, so tests get the full layout unless they ask for less.
    std::unique_ptr<QivHeader> header(int width = 1024)
    {
        QivHeader::Collaborators with;
        with.auth = m_auth.get();
        with.sync = m_sync.get();
        with.printers = m_printers.get();
        with.connectivity = m_online.get();
        with.outlet = m_outlet.get();
        auto bar = std::make_unique<QivHeader>(with, nullptr, QList<QWidget *> {});
        bar->resize(width, QivHeader::kHeight);
        bar->show();
        // The result is not checked, because QVERIFY returns without a value and cannot stand in a
        // function that returns one.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(bar.get());
        return bar;
    }

    QString text(const QivHeader &bar, const char *name) const
    {
        // A missing label gives a text naming it, so the comparison fails with a readable message
        // instead of a crash on null.
        auto *label = bar.findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }

    // Only the id differs between rows. The 'pending' status is what makes a row count for the
    // badge.
    void addPendingAttendance(const QString &id)
    {
        QVERIFY(m_store.db()
                    ->database()
                    ->prepare("INSERT INTO attendance (id, userId, userName, type, timestamp, sync_status) "
                              "VALUES (?, 'u', 'U', 'in', '2025-01-05T10:00:00Z', 'pending')")
                    .bindAll(id)
                    .exec()
                    .isOk());
    }

private Q_SLOTS:
    void init()
    {
        // The order follows the dependencies: everything reads the open store, sync needs the
        // cloud fixture, printers need the outlet, and auth takes a pointer to the permissions.
        m_store.open(QStringLiteral("hdr"));
        m_permissions = std::make_unique<RolePermissions>(*m_store.db());
        m_permissions->reload(m_store.db()->database());
        m_outlet = std::make_unique<OutletInfo>(*m_store.db(), *m_store.prefs());
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
        m_sync = std::make_unique<SyncManagerService>(*m_store.db(), m_cloud->stores().sync(), m_cloud->api());
        m_printers = std::make_unique<MultiPrinterManager>(*m_store.db(), *m_store.prefs(), *m_outlet);
        m_online = std::make_unique<ConnectivityWatcher>(false);
        AuthProvider::Collaborators with;
        with.secrets = &m_secrets;
        with.permissions = m_permissions.get();
        m_auth = std::make_unique<AuthProvider>(*m_store.db(), *m_store.prefs(), std::move(with));
    }
    void cleanup()
    {
        m_auth.reset();
        m_online.reset();
        m_printers.reset();
        m_sync.reset();
        m_permissions = std::make_unique<RolePermissions>(*m_store.db());
        m_permissions->reload(m_store.db()->database());
        m_outlet = std::make_unique<OutletInfo>(*m_store.db(), *m_store.prefs());
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
        m_sync = std::make_unique<SyncManagerService>(*m_store.db(), m_cloud->stores().sync(), m_cloud->api());
        m_printers = std::make_unique<MultiPrinterManager>(*m_store.db(), *m_store.prefs(), *m_outlet);
        Clock::reset();
        m_store.close();
    }

    void compactBelow640_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // The two rows sit on either side of the limit: 640 itself already has the full layout.
        QTest::newRow("639") << 639 << true;
        QTest::newRow("640") << 640 << false;
    }
    void compactBelow640()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        auto bar = header(width);
        PrinterStatusMap statuses;
        // One connected printer is reported so that its chip is there in both layouts; with no
        // printer it would be hidden and the checks on it would say nothing.
        statuses.insert("p1", PrinterStatusInfo("p1", PrinterStatus::connected));
        // Emitted from outside in place of a real printer, and after the bar exists, since a
        // signal does not reach those who connect later.
        Q_EMIT m_printers->statusesChanged(statuses);
        QCOMPARE(bar->height(), QivHeader::kHeight);
        QCOMPARE(bar->isCompact(), compact);
        QCOMPARE(bar->findChild<QWidget *>("statusChip")->isVisible(), !compact);
        QVERIFY(bar->findChild<QWidget *>("printerChip")->isVisible());
        // The compact bar drops the words and keeps the chip, so the printer state can still be
        // seen.
        QCOMPARE(bar->findChild<QWidget *>("printerText")->isVisible(), !compact);
        // The narrow bar limits the outlet chip to 110 pixels; at 640 it may take up to 200.
        QVERIFY(bar->findChild<QWidget *>("outletChip")->width() <= (compact ? 110 : 200));
        ScreenshotFolder(*this).save(*bar, QStringLiteral("header-%1.png").arg(width));
    }

    void printerChipFollowsTheStatuses()
    {
        auto bar = header();
        auto *chip = bar->findChild<QWidget *>("printerChip");
        // No status has been reported yet, which counts as having no printer, not as a lost one.
        QVERIFY(!chip->isVisible());

        PrinterStatusMap statuses;
        for (const char *id : { "kasir", "dapur", "bar" })
            statuses.insert(id, PrinterStatusInfo(id, PrinterStatus::connected));
        Q_EMIT m_printers->statusesChanged(statuses);
        QVERIFY(chip->isVisible());
        QCOMPARE(text(*bar, "printerText"), QStringLiteral("OK"));
        QCOMPARE(chip->toolTip(), QStringLiteral("3 printer terhubung"));

        // Anything but connected counts as lost: one of three is still connecting, which gives "1
        // Putus". The map is the test's own, so the bar learns of the change only through the next
        // signal.
        statuses["dapur"].status = PrinterStatus::connecting;
        Q_EMIT m_printers->statusesChanged(statuses);
        QCOMPARE(text(*bar, "printerText"), QStringLiteral("1 Putus"));
        QCOMPARE(chip->toolTip(), QStringLiteral("1 printer terputus"));

        // An empty map takes the chip away again, so an earlier warning does not stay behind.
        Q_EMIT m_printers->statusesChanged({});
        QVERIFY(!chip->isVisible());
    }

    void clockOnlineAndUser()
    {
        // 10:05 UTC must read 17:05, seven hours ahead. The time is fixed before the bar is built,
        // so its first reading already uses it, and cleanup() sets the clock free again.
        Clock::setFixed(QDateTime(QDate(2025, 1, 5), QTime(10, 5), Qt::UTC));
        auto bar = header();
        QCOMPARE(text(*bar, "clockLabel"), QStringLiteral("17:05"));
        QCOMPARE(text(*bar, "onlineLabel"), QStringLiteral("Online"));
        // No test logs anyone in, so this is the name shown without a login.
        QCOMPARE(text(*bar, "userLabel"), QStringLiteral("ADMIN"));
        m_online->setOnline(false);
        QCOMPARE(text(*bar, "onlineLabel"), QStringLiteral("Offline"));
        QVERIFY(!bar->isOnline());
    }

    void pendingBadgeFollowsSyncEvents()
    {
        auto bar = header();
        auto *badge = bar->findChild<QPushButton *>("pendingBadge");
        QVERIFY(!badge->isVisible());
        for (int i = 0; i < 12; ++i)
            addPendingAttendance(QStringLiteral("a%1").arg(i));
        // No timer: the count changes only with a sync event.
        QCOMPARE(bar->pendingCount(), 0);
        // Stands in for a finished sync: the bar then counts the pending rows again, and the
        // twelve inserted above appear.
        Q_EMIT m_sync->onSyncComplete();
        QVERIFY(badge->isVisible());
        // Only the end is compared, so the badge may carry something in front of the number.
        QVERIFY(badge->text().endsWith(QStringLiteral("12")));
        // Has no WHERE, so all twelve rows leave the pending state; at a count of 0 the badge
        // hides instead of showing "0".
        QVERIFY(m_store.db()->database()->prepare("UPDATE attendance SET sync_status = 'synced'").exec().isOk());
        Q_EMIT m_sync->onSyncComplete();
        QVERIFY(!badge->isVisible());
    }

    void outletNameAndLogoFallBack()
    {
        // Removes itself and the logo at the end of the test. Being declared before the bar, it
        // outlives it.
        QTemporaryDir dir;
        const QString logoFile = dir.filePath(QStringLiteral("logo.png"));
        // A real image is written, since hasLogo() is meant to be true only for a file that can be
        // read.
        QImage logo(40, 40, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(logoFile));

        // Set before the bar is built, so this part needs no signal; the changes further down do.
        m_outlet->namaOutlet = QStringLiteral("Kopi Senja");
        m_outlet->logoPath = logoFile;
        auto bar = header();
        QCOMPARE(bar->outletName(), QStringLiteral("Kopi Senja"));
        QCOMPARE(bar->logoPath(), std::optional<QString>(logoFile));
        QVERIFY(bar->hasLogo());

        // As a settings pull leaves them.
        m_outlet->namaOutlet = QStringLiteral("  Warung Pagi ");
        // This file is never written: the path is set, but there is nothing to load.
        m_outlet->logoPath = dir.filePath(QStringLiteral("missing.png"));
        // The outlet's name and path are plain fields that announce nothing; the bar reads them
        // again when a sync completes. The spaces around the name are trimmed.
        Q_EMIT m_sync->onSyncComplete();
        QCOMPARE(bar->outletName(), QStringLiteral("Warung Pagi"));
        QVERIFY(!bar->hasLogo()); // an unreadable file shows the placeholder

        m_outlet->namaOutlet.clear();
        // With neither a name nor a path left, the bar falls back to the product's name.
        m_outlet->logoPath.reset();
        Q_EMIT m_sync->onSyncComplete();
        QCOMPARE(bar->outletName(), QStringLiteral("QIV POS"));
    }

    // With room to spare the chip shows the whole name; it is cut only when
    // the line is full, and compact it keeps to 110 pixels.
    void longOutletNameUsesTheFreeRoom()
    {
        const QString name = QStringLiteral("Warung Kopi Senja - Cabang Pantai Indah Kapuk");
        m_outlet->namaOutlet = name;
        auto wide = header(1366);
        // Delivers the posted layout requests, so the widths and the shortened name are final when
        // they are read.
        QCoreApplication::sendPostedEvents();
        auto *label = wide->findChild<QLabel *>("outletName");
        QCOMPARE(label->text(), name);
        // Wider than the 200 allowed at 640, which shows that the chip grows with the bar and has
        // no fixed limit in the full layout.
        QVERIFY(wide->findChild<QWidget *>("outletChip")->width() > 200);

        // Just above 640, so the full layout with its status chip has to fit while the name does
        // not.
        auto narrow = header(700);
        QCoreApplication::sendPostedEvents();
        const QString cut = narrow->findChild<QLabel *>("outletName")->text();
        // 0x2026 is the ellipsis. It is in the label's own text, so the name itself was shortened
        // and not only clipped when painted.
        QVERIFY2(cut.endsWith(QChar(0x2026)), qPrintable(cut));
        // Nothing pushed off the line: the status chip keeps its place inside the header.
        auto *status = narrow->findChild<QWidget *>("statusChip");
        QVERIFY(status->geometry().right() < narrow->width());

        // Below 640 the compact limit of 110 holds even for this long name.
        auto compact = header(600);
        QCoreApplication::sendPostedEvents();
        QVERIFY(compact->findChild<QWidget *>("outletChip")->width() <= 110);
    }
};

QIV_TEST_CLASS(TestQivHeader)
#include "tst_qiv_header.moc"
