/*
 * Checks ReportSummaryScreen from its loading state to its finished figures, again on the seeded
 * March sales. The screen() helper builds and shows a screen, falling back to the real report
 * service when a test supplies no summary loader of its own. Tests then wait for the list to
 * become visible and read the KPI cards, best sellers and charts through small text helpers. One
 * test replaces the loader altogether to walk through spinner, error and retry. The clock and the
 * store are set up once and shared by the slots.
 */
#include "features/reports/report_kpi_card.h"
#include "features/reports/report_quick_filter.h"
#include "features/reports/report_summary_screen.h"
#include "services/reports/local_report_service.h"
#include "store/database/local_database.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QAction>
#include <QChartView>
#include <QCoroTimer>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

using SummaryOutcome = Result<QVariantMap>;

// Answers at once with the given outcome. The value is a parameter and so belongs to the
// coroutine's frame.
QCoro::Task<SummaryOutcome> summaryAnswer(SummaryOutcome outcome)
{
    co_return outcome;
}

// Holds the answer until the timer fires. The caller starts the timer before calling, so there is
// a timeout to wait for, and keeps it alive until then.
QCoro::Task<SummaryOutcome> summaryGated(QTimer *gate, QVariantMap result)
{
    co_await gate;
    co_return result;
}

// Gives one "label=value" text per card in child order, such as "Omzet=Rp 0", so a mismatch names
// the card concerned.
QStringList summaryKpis(QWidget *screen)
{
    QStringList shown;
    for (ReportKpiCard *card : screen->findChildren<ReportKpiCard *>())
        shown << card->label() + QLatin1Char('=') + card->value();
    return shown;
}

// Looks up the labels inside their own row, since the rows repeat the same object names. A row
// reads like "Ayam Bakar 3x Rp 95.000".
QStringList summaryBestSellers(QWidget *screen)
{
    QStringList rows;
    for (QWidget *row : screen->findChildren<QWidget *>("reportBestSellerRow"))
        rows << ScreenProbe::find<QLabel>(row, "reportBestSellerName")->text() + ' '
                + ScreenProbe::find<QLabel>(row, "reportBestSellerQty")->text() + ' '
                + ScreenProbe::find<QLabel>(row, "reportBestSellerRevenue")->text();
    return rows;
}

// False both for a widget that does not exist and for one that is hidden, itself or through a
// parent. A negated check therefore accepts either, and a positive one needs the screen to be
// shown.
bool summaryShows(QWidget *screen, const char *name)
{
    QWidget *widget = ScreenProbe::find(screen, name);
    return widget && widget->isVisible();
}

} // namespace

class TestReportSummaryScreen : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    std::unique_ptr<LocalReportService> m_reports;

    // The caller owns the screen and must let it go before cleanupTestCase, because the default
    // loader reaches m_reports through this object each time it runs.
    std::unique_ptr<ReportSummaryScreen> screen(ReportSummaryScreen::Collaborators with, int width = 1280)
    {
        if (!with.summary)
            with.summary = [this](QDate from, QDate to) { return m_reports->summary(from, to); };
        auto made = std::make_unique<ReportSummaryScreen>(std::move(with));
        made->resize(width, 900);
        made->show();
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setFixed(ReportSalesSeed::kNow);
        m_store.open(QStringLiteral("report-summary"));
        ReportSalesSeed::seedMarch(*m_store.db());
        // Comes last because it needs the path of the open database.
        m_reports = std::make_unique<LocalReportService>(m_store.db()->filePath());
    }
    void cleanupTestCase()
    {
        m_reports.reset();
        m_store.close();
        Clock::reset();
    }

    void figuresOfTheMonth()
    {
        ReportSummaryScreen::Collaborators with;
        // Stands in for the date dialog and returns the seeded month without waiting for a user.
        with.pickDateRange = [](QWidget *, QDate, QDate, ReportLoadState::DateRange) {
            return std::optional(std::pair(ReportSalesSeed::kFrom, ReportSalesSeed::kTo));
        };
        auto made = screen(with);
        QTRY_VERIFY(summaryShows(made.get(), "reportSummaryList"));
        // Today holds no sale: zeros, empty charts and no best seller.
        auto *filter = ScreenProbe::find<ReportQuickFilter>(made.get(), "reportQuickFilter");
        QCOMPARE(filter->text(), QStringLiteral("Filter Cepat: Hari Ini"));
        QCOMPARE(summaryKpis(made.get()).first(), QStringLiteral("Omzet=Rp 0"));
        QVERIFY(summaryShows(made.get(), "reportBestSellersEmpty"));
        // One for the bar chart and one for the donut chart.
        QCOMPARE(made->findChildren<QWidget *>("reportChartEmpty").size(), 2);

        // The custom preset asks the picker above for a range and then loads it; the old figures
        // may still be there for a moment, hence the retrying comparison.
        filter->menu()->findChild<QAction *>("reportPreset_custom")->trigger();
        QTRY_COMPARE(summaryKpis(made.get()).first(), QStringLiteral("Omzet=Rp 181.600"));
        // The figures hang together: 181.600 over 3 sales is 60.533 rounded, and 116.600 in cash
        // plus 65.000 otherwise gives the revenue again.
        QCOMPARE(summaryKpis(made.get()),
            QStringList({ "Omzet=Rp 181.600", "Transaksi=3", "Rata2/Tx=Rp 60.533", "Diskon=Rp 5.000",
                "Tunai=Rp 116.600", "Non-Tunai=Rp 65.000", "Void=1", "Refund=1" }));
        QCOMPARE(summaryBestSellers(made.get()).first(), QStringLiteral("Ayam Bakar 3x Rp 95.000"));
        // The filter is looked up anew, so the check does not depend on the earlier widget having
        // survived the reload.
        QCOMPARE(ScreenProbe::find<ReportQuickFilter>(made.get(), "reportQuickFilter")->text(),
            QString::fromUtf8("Filter Cepat: Kustom (2026-03-01 \u2014 2026-03-31)"));
        QVERIFY(ScreenProbe::find<QChartView>(made.get(), "reportBarChart"));
        QVERIFY(ScreenProbe::find<QChartView>(made.get(), "reportDonutChart"));
        QVERIFY(!summaryShows(made.get(), "reportTruncatedNotice"));

        const ScreenshotFolder shots(*this);
        // The chart carries a graphics effect while it fades in. Waiting for its removal keeps a
        // half-faded chart out of the screenshot.
        QTRY_VERIFY(!ScreenProbe::find<QChartView>(made.get(), "reportDonutChart")->chart()->graphicsEffect());
        shots.save(*made, "summary.png");
    }

    // The two widths sit on either side of the breakpoint: 600 still has three columns, 601 has
    // four.
    void kpiColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("600") << 600 << 3;
        QTest::newRow("601") << 601 << 4;
    }
    void kpiColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        auto made = screen({}, width);
        QTRY_VERIFY(summaryShows(made.get(), "reportSummaryList"));
        const QList<ReportKpiCard *> cards = made->findChildren<ReportKpiCard *>();
        QCOMPARE(cards.size(), 8);
        // Counts the cards level with the first one. Eight cards make rows of 3, 3 and 2 at the
        // narrow width and two rows of 4 at the wide one.
        const auto firstRow = [&cards] {
            int count = 0;
            for (ReportKpiCard *card : cards)
                count += card->y() == cards.first()->y() ? 1 : 0;
            return count;
        };
        QTRY_COMPARE(firstRow(), columns);
        // Cards are one and a half times as wide as high, for instance 150 by 100; two pixels are
        // allowed for rounding.
        QVERIFY(qAbs(cards.first()->width() - cards.first()->height() * 1.5) <= 2.0);
    }

    void onlyOneOfSpinnerErrorOrList()
    {
        int calls = 0;
        // Declared ahead of the screen so that it outlives the load waiting on it.
        QTimer gate;
        gate.setSingleShot(true);
        ReportSummaryScreen::Collaborators with;
        with.summary = [&calls, &gate](QDate, QDate) {
            ++calls;
            if (calls == 1) {
                // An hour is far longer than the test runs, so the first load stays pending until
                // the test restarts the timer with 0.
                gate.start(3600 * 1000);
                // The list stands where the second answer below has a map, which makes this a
                // successful result of an unusable shape.
                const QVariantMap shapeless { { "kpi", QVariantList { 1 } } };
                return summaryGated(&gate, shapeless);
            }
            return summaryAnswer(QVariantMap { { "kpi", QVariantMap { { "revenue", 5000.0 } } } });
        };
        auto made = screen(with);
        // The key press below has to reach an active window; otherwise an unchanged call count
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(made.get()));
        QTRY_COMPARE(calls, 1);
        // While it loads: the spinner alone, so no filter and no second load.
        QVERIFY(summaryShows(made.get(), "reportSpinner"));
        QVERIFY(!summaryShows(made.get(), "reportQuickFilter"));
        QTest::keyClick(made.get(), Qt::Key_F5);
        QCOMPARE(calls, 1);

        // A result of the wrong shape is a failed load.
        gate.start(0);
        QTRY_VERIFY(summaryShows(made.get(), "reportErrorState"));
        QCOMPARE(ScreenProbe::find<QLabel>(made.get(), "reportErrorMessage")->text(),
            QStringLiteral("Gagal memuat laporan dari data lokal."));
        QVERIFY(!summaryShows(made.get(), "reportSpinner"));
        QVERIFY(!summaryShows(made.get(), "reportSummaryList"));

        ScreenProbe::tap(made.get(), "reportErrorRetry");
        QTRY_VERIFY(summaryShows(made.get(), "reportSummaryList"));
        // The retry button led to exactly one more load.
        QCOMPARE(calls, 2);
        QVERIFY(!summaryShows(made.get(), "reportErrorState"));
        // The second answer holds revenue alone; a figure missing from the map is shown as 0.
        QCOMPARE(summaryKpis(made.get()).at(1), QStringLiteral("Transaksi=0"));
    }
};

QIV_TEST_CLASS(TestReportSummaryScreen)
#include "tst_report_summary_screen.moc"
