/*
 * Checks the sync progress card from fraction to screen: a fraction becomes a whole percent, a
 * state is set on a SyncProgressNotifier, and the overlay built on that notifier shows, hides or
 * relabels itself. The widget tests read the overlay right after setValue() without running the
 * event loop, so the update has to happen inside that call. Notifier, screen and overlay are
 * locals of each test, so no state passes from one to the next.
 */
#include "providers/sync_progress_notifier.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/sync_progress_overlay.h"

#include <QTest>

class TestSyncProgressOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("0.456") << 0.456 << 46;
        // 0.125 is exact in binary, so this is a true tie at 12.5: rounding half to even would
        // give 12, away from zero gives 13.
        QTest::newRow("0.125") << 0.125 << 13;
        // 14.4999... in binary: still a half.
        QTest::newRow("0.145") << 0.145 << 15;
        // 99.5 rounds up, so the number can read 100 before the progress has reached 1.0.
        QTest::newRow("0.995") << 0.995 << 100;
        QTest::newRow("1/3") << 1.0 / 3 << 33;
        QTest::newRow("2/3") << 2.0 / 3 << 67;
        QTest::newRow("0.444") << 0.444 << 44;
    }
    void percentRoundsHalfAwayFromZero()
    {
        QFETCH(double, fraction);
        QFETCH(int, percent);
        QCOMPARE(SyncProgressState::wholePercent(fraction), percent);
    }

    void cardFollowsTheProgress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("indeterminate");

        // At zero the card still has "0" as its percent text but counts as indeterminate.
        QTest::newRow("starting") << 0.0 << "Memuat bahan baku..." << false << "0" << true;
        QTest::newRow("under way") << 0.456 << "Memuat produk..." << false << "46" << false;
        QTest::newRow("no label") << 0.125 << "" << false << "13" << false;
        // An empty percent marks a row whose card must stay hidden: here because 1.0 ends the
        // sync, below because of the flag given to the constructor.
        QTest::newRow("done") << 1.0 << "Selesai" << false << "" << false;
        QTest::newRow("hidden") << 0.5 << "Memuat promo..." << true << "" << false;
    }
    void cardFollowsTheProgress()
    {
        QFETCH(double, progress);
        QFETCH(QString, label);
        QFETCH(bool, hidden);
        QFETCH(QString, percent);
        QFETCH(bool, indeterminate);

        SyncProgressNotifier notifier;
        QWidget screen;
        screen.resize(800, 600);
        // Declared after the screen and the notifier, so it is destroyed before both of them.
        SyncProgressIndicatorOverlay overlay(&screen, notifier, hidden);
        screen.show();
        QVERIFY(!overlay.isVisible());

        notifier.setValue(SyncProgressState::reported(label, progress));
        const bool shown = !percent.isEmpty();
        QCOMPARE(overlay.isVisible(), shown);
        QCOMPARE(overlay.percentText(), percent);
        if (!shown)
            return;
        QCOMPARE(overlay.isIndeterminate(), indeterminate);
        QCOMPARE(overlay.labelText(), label);
        QCOMPARE(overlay.geometry().left(), 16);
        // QRect::bottom() is top + height - 1, hence the + 1: on the 600 high screen the card ends
        // at 584, 16 above the edge.
        QCOMPARE(overlay.geometry().bottom() + 1, screen.height() - 16);

        screen.resize(1000, 700);
        // The card has to move with its parent: no new state is set between the resize and this
        // check.
        QCOMPARE(overlay.geometry().bottom() + 1, 700 - 16);
        if (QTest::currentDataTag() == QLatin1String("under way"))
            ScreenshotFolder(*this).save(screen, QStringLiteral("overlay.png"));

        notifier.setValue(SyncProgressState::idle());
        QVERIFY(!overlay.isVisible());
    }

    void hidingAndShowingFollowTheFlag()
    {
        SyncProgressNotifier notifier;
        QWidget screen;
        screen.resize(600, 400);
        SyncProgressIndicatorOverlay overlay(&screen, notifier);
        screen.show();
        notifier.setValue(SyncProgressState::reported(QStringLiteral("Memuat promo..."), 0.2));
        QVERIFY(overlay.isVisible());
        overlay.setOverlayHidden(true);
        QVERIFY(!overlay.isVisible());
        // No new value is set after hiding, so the 20 below shows that the overlay kept or re-read
        // the current state.
        overlay.setOverlayHidden(false);
        QVERIFY(overlay.isVisible());
        QCOMPARE(overlay.percentText(), QStringLiteral("20"));
    }
};

QIV_TEST_CLASS(TestSyncProgressOverlay)
#include "tst_sync_progress_overlay.moc"
