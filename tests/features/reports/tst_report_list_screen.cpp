/*
 * Tests the generic report list screen with two kinds of input: real report configurations over a
 * seeded database, and small made-up ones whose fetcher is a coroutine written for the case. Those
 * coroutines answer at once, fail, throw, or wait on a timer, which lets a test decide in which
 * order loads finish. The helpers find widgets by object name and report missing ones as plain
 * values, so that they can be polled. The seeded store is shared by the whole class and the tests
 * only read from it.
 */
#include "features/reports/report_bar_chart_card.h"
#include "features/reports/report_list_screen.h"
#include "features/reports/report_quick_filter.h"
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "store/database/local_database.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QCoroTimer>
#include <QLabel>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace {

using Outcome = Result<QVariantMap>;

// Takes the result by value, so the coroutine owns what it returns whatever becomes of the
// caller's copy.
QCoro::Task<Outcome> listReady(QVariantMap result)
{
    co_return result;
}

// A failure returned as a value, the counterpart of the one that throws.
QCoro::Task<Outcome> listFailed()
{
    co_return Outcome::failure(QStringLiteral("disk rusak"));
}

QCoro::Task<Outcome> listThrows()
{
    // Thrown inside a coroutine, this is stored in the task and comes out where the screen awaits
    // it, not where the fetcher is called. The co_return after it is never reached, but without it
    // the function would not be a coroutine.
    throw std::runtime_error("rusak");
    co_return QVariantMap();
}

// Answers when the test starts `gate` again with no delay.
QCoro::Task<Outcome> listGated(QTimer *gate, QVariantMap result)
{
    // Suspends until the timer's next timeout. QCoro does not wait on a timer that is not running,
    // so the gate must be started before it is passed in.
    co_await gate;
    co_return result;
}

// Rows are numbered from 1 with totals of 1000 each step: the third is "P3" with 3000.
QVariantList listRows(int count, const QString &prefix = QStringLiteral("P"))
{
    QVariantList rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantMap { { "name", prefix + QString::number(i) }, { "total", i * 1000.0 } };
    return rows;
}

// The smallest report the screen accepts here: one text and one number column over the rows under
// "items". The summary counts those same rows, so its text tells which result the screen is
// showing.
ReportConfig listConfig(ReportConfig::Fetcher fetcher, ReportChartType chart = ReportChartType::None)
{
    ReportConfig config;
    config.title = QStringLiteral("Uji");
    config.dataKey = QStringLiteral("items");
    // The last value of a column is its number flag; with true the cells are aligned to the right.
    config.columns = { { "Nama", [](const QVariantMap &row) { return row.value("name").toString(); }, false },
        { "Total", [](const QVariantMap &row) { return QString::number(row.value("total").toDouble()); }, true } };
    config.summaryBuilder = [](const QVariantMap &result) {
        return QStringLiteral("Baris: ") + QString::number(result.value("items").toList().size());
    };
    config.fetcher = std::move(fetcher);
    config.chartType = chart;
    config.chartLabelKey = QStringLiteral("name");
    config.chartValueKey = QStringLiteral("total");
    return config;
}

// The screen comes back already shown, since the helpers below rely on isVisible(), which is false
// for children of a hidden window.
std::unique_ptr<ReportListScreen> listScreen(
    const ReportConfig &config, ReportListScreen::Collaborators with = {}, QSize size = QSize(1280, 800))
{
    auto screen = std::make_unique<ReportListScreen>(config, std::move(with));
    screen->resize(size);
    screen->show();
    return screen;
}

// A missing spinner counts as not loaded, so a wait cannot pass because the widget was not found.
bool listLoaded(QWidget *screen)
{
    QWidget *spinner = ScreenProbe::find(screen, "reportSpinner");
    return spinner && !spinner->isVisible();
}

// Gives the rows of the current page, not of the whole result. A hidden or missing table gives -1,
// which keeps it apart from a visible table without rows.
int listTableRows(QWidget *screen)
{
    auto *table = ScreenProbe::find<QTableView>(screen, "reportTable");
    return table && table->isVisible() ? table->model()->rowCount() : -1;
}

QString listText(QWidget *screen, const char *name)
{
    auto *label = ScreenProbe::find<QLabel>(screen, name);
    return label ? label->text() : QString();
}

bool listShows(QWidget *screen, const char *name)
{
    QWidget *widget = ScreenProbe::find(screen, name);
    return widget && widget->isVisible();
}

// Triggers the preset's action directly, without opening the menu. A failed check in here ends
// this helper only; the calling test runs on, though it is marked as failed.
void listChoose(QWidget *screen, const QString &preset)
{
    auto *filter = ScreenProbe::find<ReportQuickFilter>(screen, "reportQuickFilter");
    QVERIFY(filter);
    QAction *entry = filter->menu()->findChild<QAction *>(QStringLiteral("reportPreset_") + preset);
    QVERIFY2(entry, qPrintable(preset));
    entry->trigger();
}

QString listFilterText(QWidget *screen)
{
    return ScreenProbe::find<ReportQuickFilter>(screen, "reportQuickFilter")->text();
}

bool listExportEnabled(QWidget *screen)
{
    return ScreenProbe::find<QToolButton>(screen, "reportExportButton")->isEnabled();
}

} // namespace

// Setup runs once for the class: each test builds its own screen, while the clock, the store and
// the report configurations stay the same throughout.
class TestReportListScreen : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    std::unique_ptr<LocalReportService> m_reports;
    std::unique_ptr<ReportConfigs> m_configs;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any screen is built, so that today and this month fall at the known place
        // relative to the seeded sales.
        Clock::setFixed(ReportSalesSeed::kNow);
        m_store.open(QStringLiteral("report-list"));
        ReportSalesSeed::seedMarch(*m_store.db());
        m_reports = std::make_unique<LocalReportService>(m_store.db()->filePath());
        m_configs = std::make_unique<ReportConfigs>(*m_reports);
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of setup, because the configurations were built on a
        // reference to the report service, and the service reads the store's file.
        m_configs.reset();
        m_reports.reset();
        m_store.close();
        Clock::reset();
    }

    void dailyReportOverTheMonth()
    {
        // The daily report opens on today's range, for which the seed has no sale.
        auto screen = listScreen(m_configs->daily());
        QCOMPARE(listFilterText(screen.get()), QStringLiteral("Filter Cepat: Hari Ini"));
        QTRY_VERIFY(listLoaded(screen.get()));
        // No sale today: the empty text, nothing to export, the band still there.
        QVERIFY(listShows(screen.get(), "reportEmpty"));
        QCOMPARE(listText(screen.get(), "reportEmpty"), QStringLiteral("Tidak ada data di periode ini"));
        QVERIFY(!listExportEnabled(screen.get()));
        QVERIFY(listShows(screen.get(), "reportSummaryBand"));
        QCOMPARE(listText(screen.get(), "reportSummaryBand"), QStringLiteral("Total Omzet: Rp 0"));

        listChoose(screen.get(), "thisMonth");
        QCOMPARE(listFilterText(screen.get()), QStringLiteral("Filter Cepat: Bulan Ini"));
        // The month has sales on two days, so there are two rows, and the chart's axis below has
        // the same two days.
        QTRY_COMPARE(listTableRows(screen.get()), 2);
        QCOMPARE(listText(screen.get(), "reportSummaryBand"), QStringLiteral("Total Omzet: Rp 181.600"));
        QVERIFY(listExportEnabled(screen.get()));
        QVERIFY(!listShows(screen.get(), "reportTruncatedNotice"));
        // The table comes first; the chart follows a turn later, and the veil goes when the fade ends.
        QTRY_VERIFY(ScreenProbe::find<QChartView>(screen.get(), "reportBarChart"));
        // The chart is looked up again after the veil is gone, so the checks run on the one that
        // stays.
        QTRY_VERIFY(!ScreenProbe::find(screen.get(), "reportFadeVeil"));
        auto *chart = ScreenProbe::find<QChartView>(screen.get(), "reportBarChart");
        QCOMPARE(chart->height(), ReportBarChartCard::kChartHeight);
        auto *axis = qobject_cast<QCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->categoriesLabels(), QStringList({ "10/03", "11/03" }));
        // Looked up inside the bar chart's card, so a title from elsewhere on the screen cannot
        // answer.
        QCOMPARE(listText(ScreenProbe::find(screen.get(), "reportBarChartCard"), "reportChartTitle"),
            QStringLiteral("Tren Laporan Harian"));
    }

    void rowsComeInPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstPage");
        QTest::addColumn<int>("secondPageRows");
        // 15 rows make a first page of 10 and a second of 5. With 4 rows there is one page, and
        // going forward must leave the same 4 rows in place.
        QTest::newRow("15 rows") << 15 << QString::fromUtf8("1\u201310 dari 15") << 5;
        QTest::newRow("4 rows") << 4 << QString::fromUtf8("1\u20134 dari 4") << 4;
    }
    void rowsComeInPages()
    {
        QFETCH(int, rows);
        QFETCH(QString, firstPage);
        QFETCH(int, secondPageRows);
        const QVariantMap result { { "items", listRows(rows) } };
        auto screen = listScreen(listConfig([result](QDate, QDate) { return listReady(result); }));
        QTRY_VERIFY(listLoaded(screen.get()));
        auto *table = ScreenProbe::find<QTableView>(screen.get(), "reportTable");
        QCOMPARE(table->model()->rowCount(), std::min(rows, 10));
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("P1"));
        // Masked before comparing, because the role also carries the vertical alignment.
        QCOMPARE(Qt::Alignment(table->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight,
            Qt::AlignRight);
        QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(listText(screen.get(), "reportTablePage"), firstPage);
        // Tapped in both cases; with 4 rows there is no next page to go to.
        ScreenProbe::tap(screen.get(), "reportTableNext");
        QCOMPARE(table->model()->rowCount(), secondPageRows);
        if (rows > 10)
            QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("P11"));
    }

    // Goes through both ways a fetch can go wrong. The first call gives rows, the second throws,
    // the third returns a failure and the fourth gives rows again; the user must see the same
    // error for both.
    void failureShowsOnlyTheErrorUntilRetried()
    {
        int calls = 0;
        const QVariantMap rows { { "items", listRows(3) } };
        auto screen = listScreen(listConfig([&calls, rows](QDate, QDate) {
            ++calls;
            if (calls == 2)
                return listThrows();
            return calls == 3 ? listFailed() : listReady(rows);
        }));
        // Qt matches window shortcuts only while the window is active, so F5 below could be lost
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QTRY_COMPARE(listTableRows(screen.get()), 3);

        // A failed refresh keeps the old rows but shows none of them.
        const auto showsOnlyTheError = [&screen] {
            QTRY_VERIFY(listShows(screen.get(), "reportErrorState"));
            QCOMPARE(
                listText(screen.get(), "reportErrorMessage"), QStringLiteral("Gagal memuat laporan dari data lokal."));
            QVERIFY(!listShows(screen.get(), "reportSummaryBand"));
            QVERIFY(!listShows(screen.get(), "reportTable"));
            QVERIFY(!listExportEnabled(screen.get()));
        };
        QTest::keyClick(screen.get(), Qt::Key_F5);
        // Waits for the fetch itself first, which proves that F5 asked for the data again.
        QTRY_COMPARE(calls, 2);
        showsOnlyTheError();
        ScreenProbe::tap(screen.get(), "reportErrorRetry");
        // The error panel of the second load may still be up, so the count is what shows that the
        // retry fetched again.
        QTRY_COMPARE(calls, 3);
        showsOnlyTheError();
        ScreenProbe::tap(screen.get(), "reportErrorRetry");
        QTRY_COMPARE(listTableRows(screen.get()), 3);
        // Each refresh or retry has cost exactly one fetch.
        QCOMPARE(calls, 4);
        QVERIFY(listExportEnabled(screen.get()));
        QCOMPARE(listText(screen.get(), "reportSummaryBand"), QStringLiteral("Baris: 3"));
    }

    // Loads are held on timers that the test fires in the order it wants, here the newer before
    // the older.
    void staleLoadsAreDropped()
    {
        QList<QTimer *> gates;
        const auto fetcher = [this, &gates](QDate from, QDate to) {
            auto *gate = new QTimer(this);
            gate->setSingleShot(true);
            // An hour is longer than the test lasts. The timer has to be running for the coroutine
            // to wait on it, and starting it again with 0 lets the answer through.
            gate->start(3600 * 1000);
            gates << gate;
            // Today's range gets 1 row, the month's 3.
            const QVariantMap result { { "items", listRows(from == to ? 1 : 3) } };
            return listGated(gate, result);
        };
        auto screen = listScreen(listConfig(fetcher));
        QTRY_COMPARE(gates.size(), 1);
        listChoose(screen.get(), "thisMonth");
        // Compared without waiting: choosing a preset has to call the fetcher before it returns.
        QCOMPARE(gates.size(), 2);
        QVERIFY(listShows(screen.get(), "reportSpinner"));
        QVERIFY(!listExportEnabled(screen.get()));

        // The month's answer comes first, so the 3 rows are on screen when today's single row
        // arrives late.
        gates[1]->start(0);
        QTRY_COMPARE(listTableRows(screen.get()), 3);
        bool oldAnswered = false;
        connect(gates[0], &QTimer::timeout, this, [&oldAnswered] { oldAnswered = true; });
        gates[0]->start(0);
        QTRY_VERIFY(oldAnswered);
        // One more pass over the events gives the old answer its chance to reach the table before
        // the rows are counted again.
        QCoreApplication::processEvents();
        QCOMPARE(listTableRows(screen.get()), 3);
        QCOMPARE(listFilterText(screen.get()), QStringLiteral("Filter Cepat: Bulan Ini"));

        // A screen closed before its answer: the answer changes nothing.
        auto closed = listScreen(listConfig(fetcher));
        QTRY_COMPARE(gates.size(), 3);
        // Destroyed while its fetch is still waiting, so the later answer finds no screen.
        closed.reset();
        bool lateAnswered = false;
        connect(gates[2], &QTimer::timeout, this, [&lateAnswered] { lateAnswered = true; });
        gates[2]->start(0);
        QTRY_VERIFY(lateAnswered);
        QCoreApplication::processEvents();
        // The gates are children of the test object, which lives on after this test, so they are
        // deleted here, once each has fired.
        qDeleteAll(gates);
    }

    void customRangeIsPickedFromThePicker()
    {
        QList<std::pair<QDate, QDate>> fetched;
        const auto fetcher = [&fetched](QDate from, QDate to) {
            fetched << std::pair(from, to);
            return listReady({ { "items", listRows(1) } });
        };
        // Empty at first, which is a picker closed without a choice. The picker captures it by
        // reference, so setting it later changes the next answer.
        std::optional<ReportLoadState::DateRange> answer;
        QList<QDate> asked;
        ReportListScreen::Collaborators with;
        with.pickDateRange = [&](QWidget *, QDate first, QDate last, ReportLoadState::DateRange current) {
            asked = { first, last, current.first, current.second };
            return answer;
        };
        auto screen = listScreen(listConfig(fetcher), with);
        QTRY_VERIFY(listLoaded(screen.get()));
        QCOMPARE(fetched.size(), 1);

        listChoose(screen.get(), "custom");
        const QDate today = ReportSalesSeed::kNow.date();
        // The picker is offered 2020-01-01 up to today, with today as both ends of the current
        // range.
        QCOMPARE(asked, QList<QDate>({ QDate(2020, 1, 1), today, today, today }));
        // Cancelling must neither fetch nor move the filter's label to the custom preset.
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(listFilterText(screen.get()), QStringLiteral("Filter Cepat: Hari Ini"));

        answer = std::pair(QDate(2026, 3, 3), QDate(2026, 3, 9));
        listChoose(screen.get(), "custom");
        QTRY_COMPARE(fetched.size(), 2);
        // The chosen days reach the fetcher unchanged, both ends included.
        QCOMPARE(fetched.last(), std::pair(QDate(2026, 3, 3), QDate(2026, 3, 9)));
        QCOMPARE(
            listFilterText(screen.get()), QString::fromUtf8("Filter Cepat: Kustom (2026-03-03 \u2014 2026-03-09)"));
    }

    void narrowWindowPutsTheControlsUnderTheTitle()
    {
        auto screen = listScreen(listConfig([](QDate, QDate) { return listReady({}); }));
        QWidget *title = ScreenProbe::find(screen.get(), "reportInlineTitle");
        QWidget *filter = ScreenProbe::find(screen.get(), "reportQuickFilter");
        QWidget *exporter = ScreenProbe::find(screen.get(), "reportExportButton");
        // Mapped to the screen's coordinates, because the title and the buttons need not share a
        // parent, and their own y values could not be compared.
        const auto top = [&screen](QWidget *widget) { return widget->mapTo(screen.get(), QPoint()).y(); };
        // The filter starts above the title's lower edge, so the two share a row.
        QVERIFY(top(filter) < top(title) + title->height());
        QVERIFY(qAbs(top(filter) - top(exporter)) < 4);
        QVERIFY(!ScreenProbe::find(screen.get(), "reportBack"));

        screen->resize(520, 800);
        QTRY_VERIFY(top(filter) >= top(title) + title->height());
        // A scroll area puts its content inside a viewport, hence three steps up: the content
        // widget, the viewport, then the scroll area itself.
        QCOMPARE(
            filter->parentWidget()->parentWidget()->parentWidget()->objectName(), QStringLiteral("reportHeaderScroll"));
        // Beside the title again at 560 after being below it at 520, so the layout must also
        // switch back when the window widens.
        screen->resize(560, 800);
        QTRY_VERIFY(top(filter) < top(title) + title->height());
    }

    // Twelve unsorted values go in, and the ring must show the largest eight in falling order.
    void donutShowsTheEightLargest()
    {
        QVariantList rows;
        // The eight largest are 400, 200, 150, 100, 50, 40, 30 and 30, which add up to 1000. The
        // first is therefore 40 %, and 10, 5, 1 and 0 are left out.
        for (double value : { 10.0, 400.0, 200.0, 5.0, 150.0, 100.0, 1.0, 50.0, 40.0, 0.0, 30.0, 30.0 })
            rows << QVariantMap { { "name", QStringLiteral("G%1").arg(rows.size() + 1) }, { "total", value } };
        const QVariantMap result { { "items", rows } };
        ReportListScreen::Collaborators with;
        // Having a close callback, even an empty one, is what gives the screen its back button.
        with.closePage = [] {};
        auto screen = listScreen(
            listConfig([result](QDate, QDate) { return listReady(result); }, ReportChartType::Donut), with);
        QTRY_VERIFY(ScreenProbe::find<QChartView>(screen.get(), "reportDonutChart"));
        QVERIFY(ScreenProbe::find(screen.get(), "reportBack"));
        auto *view = ScreenProbe::find<QChartView>(screen.get(), "reportDonutChart");
        auto *ring = qobject_cast<QPieSeries *>(view->chart()->series().value(0));
        QVERIFY(ring);
        QCOMPARE(ring->count(), 8);
        QCOMPARE(ring->slices()[0]->label(), QStringLiteral("40%"));
        QVERIFY(ring->slices()[0]->isLabelVisible());
        // 50 of the eight's 1,000 is 5 %: no caption.
        QCOMPARE(ring->slices()[4]->value(), 50.0);
        QVERIFY(!ring->slices()[4]->isLabelVisible());
        // The legend stops at six rows although the ring has eight slices.
        QCOMPARE(screen->findChildren<QWidget *>("reportDonutLegendRow").size(), 6);
        QCOMPARE(listText(ScreenProbe::find(screen.get(), "reportDonutChartCard"), "reportChartTitle"),
            QStringLiteral("Distribusi Uji"));
        // The limit of eight belongs to the chart alone: the table still pages through all twelve
        // rows, ten on the first page.
        QCOMPARE(listTableRows(screen.get()), 10);
    }

    // QIV_UI_SCREENSHOTS=<folder>: the list with a donut and with bars, wide
    // and narrow, and a capped result.
    void screenshots()
    {
        const ScreenshotFolder shots(*this);
        if (!shots.isWanted())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        // Waits until nothing moves: the load is over, the fade veil is gone and no chart has a
        // graphics effect left. A picture taken earlier could show a half-faded state.
        const auto settle = [](QWidget *screen) {
            QTRY_VERIFY(listLoaded(screen));
            QTRY_VERIFY(!ScreenProbe::find(screen, "reportFadeVeil"));
            for (QChartView *view : screen->findChildren<QChartView *>())
                QTRY_VERIFY(!view->chart()->graphicsEffect());
        };
        // The two widths give one picture with the controls beside the title and one with them
        // underneath.
        for (const QSize size : { QSize(1280, 800), QSize(520, 800) }) {
            const QString suffix = QStringLiteral("-%1.png").arg(size.width());
            auto donut = listScreen(m_configs->payments(), {}, size);
            // Settled once for today's range and again after the month is chosen, so the first
            // load is finished before the second begins.
            settle(donut.get());
            listChoose(donut.get(), "thisMonth");
            settle(donut.get());
            shots.save(*donut, "donut" + suffix);
            auto bars = listScreen(m_configs->daily(), {}, size);
            settle(bars.get());
            listChoose(bars.get(), "thisMonth");
            settle(bars.get());
            shots.save(*bars, "bars" + suffix);
        }
    }
};

QIV_TEST_CLASS(TestReportListScreen)
#include "tst_report_list_screen.moc"
