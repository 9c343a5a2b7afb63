/*
 * Runs ReportScreen against a scratch store seeded with March 2026 sales and checks what its daily
 * and monthly tabs show. The screen gets its data through collaborators, so a test can pass the
 * fixture's reads through, hold them behind a gate, count them or make them fail. A typical test
 * builds the collaborators, shows the screen, waits for the spinner to go and then reads widgets
 * by object name. The store, the report service and the fixed clock are shared by the slots, so a
 * test that moves the clock has to put it back.
 */
#include "features/reports/report_screen.h"
#include "services/reports/local_report_service.h"
#include "store/database/local_database.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Holds a load back until the test opens it.
class ReportScreenGate : public QObject
{
    Q_OBJECT

public:
    // Wakes the loads already waiting on the signal. An emission is not remembered, so opening the
    // gate before a load has reached its co_await would leave that load waiting.
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// Answers with an empty report once the gate opens. A free function rather than a capturing
// lambda: the pointer is a parameter, so it is kept in the coroutine's own frame while it is
// suspended.
QCoro::Task<Result<DeviceSalesReport::Daily>> reportScreenHeldDay(ReportScreenGate *gate)
{
    co_await qCoro(gate, &ReportScreenGate::opened);
    co_return DeviceSalesReport::Daily {};
}

QCoro::Task<Result<DeviceSalesReport::Monthly>> reportScreenHeldMonth(ReportScreenGate *gate)
{
    co_await qCoro(gate, &ReportScreenGate::opened);
    co_return DeviceSalesReport::Monthly {};
}

// The fixture's own answer, read only once the gate opens.
template <typename Report>
QCoro::Task<Result<Report>> reportScreenAfterGate(
    ReportScreenGate *gate, std::function<QCoro::Task<Result<Report>>()> read)
{
    // `read` was taken by value, so it survives this wait even though the lambda that passed it
    // has long returned.
    co_await qCoro(gate, &ReportScreenGate::opened);
    co_return co_await read();
}

// Fails without suspending, so the error is there as soon as the screen looks at the task.
QCoro::Task<Result<DeviceSalesReport::Monthly>> reportScreenFailedMonth()
{
    co_return Error { QStringLiteral("disk I/O error") };
}

// Collects the tile texts in child order, so a test can compare the whole row at once or pick one
// tile by its position.
QStringList reportTileValues(const QWidget *page)
{
    QStringList values;
    for (const QLabel *label : page->findChildren<QLabel *>(QStringLiteral("reportTileValue")))
        values << label->text();
    return values;
}

// A missing label gives an empty string, which turns up as a failed comparison instead of a null
// dereference. Where several rows share the name, this reads the one that findChild reaches first.
QString reportText(const QWidget *page, const QString &name)
{
    const auto *label = page->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

} // namespace

class TestReportScreen : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // Created once the store is open, because it needs the database's path. The collaborators hold
    // it as a raw pointer, so it has to outlive the screens built on them.
    std::unique_ptr<LocalReportService> m_reports;
    std::optional<QDate> m_pickAnswer;

    // Builds collaborators that read the seeded store through the real service. Tests replace
    // single members of the result to count, hold or fail one kind of load.
    ReportScreen::Collaborators overFixture()
    {
        ReportScreen::Collaborators with;
        const LocalReportService *reports = m_reports.get();
        with.loadDay = [reports](QDate day) { return reports->deviceDaily(day, {}); };
        with.loadMonth = [reports](QDate month, QDate today) { return reports->deviceMonthly(month, today); };
        with.pickDate = [this](QWidget *, QDate, QDate, QDate) { return m_pickAnswer; };
        return with;
    }
    // The fixture, with the first day or month load held back until `gate`
    // opens: the spinner is checked while its load is certainly running (the
    // fixture's read on its worker may otherwise end before the check).
    ReportScreen::Collaborators overFixtureHoldingFirst(ReportScreenGate *gate, bool day)
    {
        ReportScreen::Collaborators with = overFixture();
        // The flag is on the heap because the lambda's call operator is const and the lambda may
        // be copied; copies then share one memory of whether the first load has been held.
        auto held = std::make_shared<bool>(false);
        if (day) {
            // The init capture copies the fixture's loader before the assignment replaces it.
            // Reading with.loadDay inside the body would make the wrapper call itself.
            with.loadDay = [loadDay = with.loadDay, gate, held](QDate date) {
                // exchange gives false on the first call and true from then on. In the daily test
                // the load of 15 March waits at the gate, while the later one of 10 March goes
                // straight to the fixture.
                if (std::exchange(*held, true))
                    return loadDay(date);
                return reportScreenAfterGate<DeviceSalesReport::Daily>(gate, [loadDay, date] { return loadDay(date); });
            };
        } else {
            with.loadMonth = [loadMonth = with.loadMonth, gate, held](QDate month, QDate today) {
                if (std::exchange(*held, true))
                    return loadMonth(month, today);
                // Month and today are copied into the reader, since it runs after this call has
                // returned.
                return reportScreenAfterGate<DeviceSalesReport::Monthly>(
                    gate, [loadMonth, month, today] { return loadMonth(month, today); });
            };
        }
        return with;
    }
    // Walks three nested stacks: the outer one chooses spinner or content, the next one the tab,
    // and the tab's own stack its report, empty or error page. The result is null while the
    // spinner is up, and a load can change it, so tests ask again after each load.
    static QWidget *shownPage(ReportScreen &screen)
    {
        auto *content = screen.findChild<QStackedWidget *>(QStringLiteral("reportContent"));
        auto *pages = screen.findChild<QStackedWidget *>(QStringLiteral("reportPages"));
        if (content->currentIndex() == 0)
            return nullptr; // the spinner
        auto *tab = qobject_cast<QStackedWidget *>(pages->currentWidget());
        return tab->currentWidget();
    }
    static bool spinning(ReportScreen &screen)
    {
        return screen.findChild<QStackedWidget *>(QStringLiteral("reportContent"))->currentIndex() == 0;
    }
    // Needs a page on display, so wait until spinning() is false before calling. A failed QVERIFY
    // in here returns from this helper, not from the test that called it.
    template <typename Button> static void click(ReportScreen &screen, const QString &name)
    {
        auto *button = shownPage(screen)->findChild<Button *>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY(button->isEnabled());
        button->click();
    }

private Q_SLOTS:
    // The order matters: the store must be open before it can be seeded, and the service takes its
    // path from the open database.
    void initTestCase()
    {
        Clock::setFixed(ReportSalesSeed::kNow);
        m_store.open(QStringLiteral("device-report-screen"));
        ReportSalesSeed::seedMarch(*m_store.db());
        m_reports = std::make_unique<LocalReportService>(m_store.db()->filePath());
    }
    void cleanupTestCase()
    {
        // The service goes before the store whose file it reads.
        m_reports.reset();
        m_store.close();
        Clock::reset();
    }

    void dailyTabOfTheFixture()
    {
        ReportScreenGate gate;
        ReportScreen screen(overFixtureHoldingFirst(&gate, true));
        screen.resize(1000, 900);
        screen.show();
        QCoreApplication::processEvents();
        // Certain to hold, because the first day load cannot end before the gate opens.
        QVERIFY(spinning(screen));
        gate.open();
        QTRY_VERIFY(!spinning(screen));
        QWidget *page = shownPage(screen);
        QCOMPARE(page->objectName(), QStringLiteral("reportDailyScroll"));
        // Today has no sales: zeros, not the empty-state panel.
        QCOMPARE(page->findChild<QPushButton *>("reportDayLabel")->text(), QStringLiteral("Hari Ini — 15 Mar 2026"));
        // Today is the last day on offer, so there is no next day to step to.
        QVERIFY(!page->findChild<QToolButton *>("reportDayNext")->isEnabled());
        QCOMPARE(reportTileValues(page), QStringList({ "Rp 0", "0", "Rp 0", "0" }));
        QVERIFY(page->findChild<QLabel *>("reportHourlyEmpty"));
        QVERIFY(page->findChild<QLabel *>("reportTopProductsEmpty"));

        // Must be set before the click, which asks the picker for its answer.
        m_pickAnswer = QDate(2026, 3, 10);
        click<QPushButton>(screen, "reportDayLabel");
        QTRY_VERIFY(!spinning(screen));
        page = shownPage(screen);
        QCOMPARE(page->findChild<QPushButton *>("reportDayLabel")->text(), QStringLiteral("10 Mar 2026"));
        // The third tile is the average per sale: 146.600 over 2 sales is 73.300.
        QCOMPARE(reportTileValues(page), QStringList({ "Rp 146.600", "2", "Rp 73.300", "0" }));
        // The drawer of this till: the fixture's entries are another till's; its sales took 116.600 in cash.
        QCOMPARE(reportText(page, "reportCashOpening"), QStringLiteral("Rp 0"));
        QCOMPARE(reportText(page, "reportCashIn"), QStringLiteral("Rp 0"));
        QCOMPARE(reportText(page, "reportCashSales"), QStringLiteral("Rp 116.600"));
        QCOMPARE(reportText(page, "reportCashOut"), QStringLiteral("Rp 0"));
        // Agrees with the four figures above: 0 + 0 + 116.600 - 0.
        QCOMPARE(reportText(page, "reportCashExpected"), QStringLiteral("Rp 116.600"));
        QVERIFY(page->findChild<QWidget *>("reportHourlyChart"));
        QCOMPARE(reportText(page, "reportProductName"), QStringLiteral("Nasi Goreng"));
        ScreenshotFolder(*this).save(screen, QStringLiteral("daily-03-10.png"));

        click<QToolButton>(screen, "reportDayNext");
        QTRY_VERIFY(!spinning(screen));
        page = shownPage(screen);
        // One step on from 10 March is the 11th. value(3) gives an empty string if there are fewer
        // tiles, so the check fails instead of reading past the end.
        QCOMPARE(reportTileValues(page).value(3), QStringLiteral("1"));

        click<QToolButton>(screen, "reportDayRefresh");
        QTRY_VERIFY(!spinning(screen));
        // Refresh does more than reload the 11th: it brings the tab back to today.
        QVERIFY(shownPage(screen)->findChild<QPushButton *>("reportDayLabel")->text().startsWith("Hari Ini — "));
    }

    void tilesFollowTheWidth()
    {
        ReportScreen screen(overFixture());
        // The column count depends on the grid's width, not the window's. A window of 631 still
        // leaves the grid under 600, which the check below confirms.
        screen.resize(599 + 32, 800);
        screen.show();
        QTRY_VERIFY(!spinning(screen));
        auto *grid = shownPage(screen)->findChild<QWidget *>("reportTileGrid");
        QTRY_VERIFY(grid->width() < 600);
        const QList<QWidget *> tiles = grid->findChildren<QWidget *>("reportTile", Qt::FindDirectChildrenOnly);
        QCOMPARE(tiles.size(), 4);
        // With two columns the third tile opens the second row.
        QCOMPARE(tiles[2]->y() > tiles[0]->y(), true); // two columns
        // Tiles are twice as wide as high. One pixel of slack covers odd widths: 291 wide and 145
        // high differ by 1.
        QVERIFY(qAbs(tiles[0]->width() - tiles[0]->height() * 2) <= 1);
        screen.resize(1000, 800);
        QTRY_VERIFY(grid->width() >= 600);
        // The same tile pointers are used after the resize, so this also relies on the tiles being
        // moved rather than rebuilt.
        QCOMPARE(tiles[3]->y(), tiles[0]->y()); // four columns
    }

    void monthlyTabOfTheFixture()
    {
        ReportScreenGate gate;
        // Here the month load is held and the day load is not, so the first wait passes without
        // opening the gate.
        ReportScreen screen(overFixtureHoldingFirst(&gate, false));
        screen.resize(1000, 900);
        screen.show();
        QTRY_VERIFY(!spinning(screen));
        screen.findChild<QTabBar *>("reportTabs")->setCurrentIndex(ReportScreen::kMonthlyTab);
        QCoreApplication::processEvents();
        QVERIFY(spinning(screen));
        gate.open();
        QTRY_VERIFY(!spinning(screen));
        QWidget *page = shownPage(screen);
        QCOMPARE(page->objectName(), QStringLiteral("reportMonthlyScroll"));
        QCOMPARE(page->findChild<QPushButton *>("reportMonthLabel")->text(), QStringLiteral("Maret 2026"));
        QVERIFY(!page->findChild<QToolButton *>("reportMonthNext")->isEnabled());
        // The average is per day elapsed, not per day of the month: 181.600 over the 15 days up to
        // 15 March is 12.107 rounded. The 10th is the best day, with 146.600 of the total.
        QCOMPARE(reportTileValues(page), QStringList({ "Rp 181.600", "3", "Rp 12.107", "Tgl 10" }));
        QVERIFY(page->findChild<QWidget *>("reportDailyRevenueChart"));
        QCOMPARE(reportText(page, "reportProductName"), QStringLiteral("Ayam Bakar"));
        QCOMPARE(reportText(page, "reportProductRevenue"), QStringLiteral("Rp 95.000"));
        ScreenshotFolder(*this).save(screen, QStringLiteral("monthly-march.png"));

        click<QToolButton>(screen, "reportMonthPrevious");
        QTRY_VERIFY(!spinning(screen));
        page = shownPage(screen);
        QCOMPARE(page->findChild<QPushButton *>("reportMonthLabel")->text(), QStringLiteral("Februari 2026"));
        QVERIFY(page->findChild<QLabel *>("reportDailyRevenueEmpty"));
        // A month without sales has no best day, so the tile shows a dash rather than a date.
        QCOMPARE(reportTileValues(page).value(3), QStringLiteral("-"));
        QVERIFY(page->findChild<QToolButton *>("reportMonthNext")->isEnabled());
    }

    void backFromJanuaryIsDecemberOfTheYearBefore()
    {
        // In January a step back has to change the year too, not just the month number.
        Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        // Declared before the screen, because the loader writes to it by reference for as long as
        // the screen may load.
        QList<QDate> asked;
        ReportScreen::Collaborators with = overFixture();
        const LocalReportService *reports = m_reports.get();
        with.loadMonth = [reports, &asked](QDate month, QDate today) {
            asked << month;
            return reports->deviceMonthly(month, today);
        };
        ReportScreen screen(std::move(with));
        screen.show();
        screen.findChild<QTabBar *>("reportTabs")->setCurrentIndex(ReportScreen::kMonthlyTab);
        QTRY_VERIFY(!spinning(screen));
        click<QToolButton>(screen, "reportMonthPrevious");
        QTRY_VERIFY(!spinning(screen));
        QCOMPARE(
            shownPage(screen)->findChild<QPushButton *>("reportMonthLabel")->text(), QStringLiteral("Desember 2025"));
        // Months are asked for by their first day. Exactly two entries also show that the daily
        // tab asked for no month and that the step back loaded once.
        QCOMPARE(asked, QList<QDate>({ QDate(2026, 1, 1), QDate(2025, 12, 1) }));
        // Later slots expect the March date again.
        Clock::setFixed(ReportSalesSeed::kNow);
    }

    // A failed month must not be retried by itself: one load for the visit, one for the retry
    // button and one for coming back to the tab make three.
    void failingMonthRunsOncePerVisit()
    {
        int monthLoads = 0;
        ReportScreen::Collaborators with = overFixture();
        with.loadMonth = [&monthLoads](QDate, QDate) {
            ++monthLoads;
            return reportScreenFailedMonth();
        };
        ReportScreen screen(std::move(with));
        screen.show();
        QTRY_VERIFY(!spinning(screen));
        auto *tabs = screen.findChild<QTabBar *>("reportTabs");
        tabs->setCurrentIndex(ReportScreen::kMonthlyTab);
        QTRY_VERIFY(!spinning(screen));
        QCOMPARE(shownPage(screen)->objectName(), QStringLiteral("reportMonthlyError"));
        // Layout, painting and pending events get their chance here; a load started from one of
        // them would push the count past 1.
        screen.resize(800, 600);
        screen.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(monthLoads, 1);
        click<QPushButton>(screen, "reportMonthlyRetry");
        QTRY_VERIFY(!spinning(screen));
        QCOMPARE(monthLoads, 2);
        tabs->setCurrentIndex(ReportScreen::kDailyTab);
        QTRY_VERIFY(!spinning(screen));
        tabs->setCurrentIndex(ReportScreen::kMonthlyTab);
        QTRY_VERIFY(!spinning(screen));
        QCOMPARE(monthLoads, 3);
    }

    void eachTabKeepsItsOwnSpinner()
    {
        // The gates are declared before the screen, so they are destroyed after it and the held
        // loads do not outlast them.
        ReportScreenGate dayGate;
        ReportScreenGate monthGate;
        ReportScreen::Collaborators with;
        with.loadDay = [&dayGate](QDate) { return reportScreenHeldDay(&dayGate); };
        with.loadMonth = [&monthGate](QDate, QDate) { return reportScreenHeldMonth(&monthGate); };
        ReportScreen screen(std::move(with));
        screen.show();
        QVERIFY(spinning(screen));
        // Starts the month load while the day load is still held, so both are running at once.
        screen.findChild<QTabBar *>("reportTabs")->setCurrentIndex(ReportScreen::kMonthlyTab);
        dayGate.open();
        QCoreApplication::processEvents();
        // The daily load ended; the monthly one still runs.
        QVERIFY(spinning(screen));
        monthGate.open();
        QTRY_VERIFY(!spinning(screen));
        QCOMPARE(shownPage(screen)->objectName(), QStringLiteral("reportMonthlyScroll"));
    }

    // With no earlier report to fall back on, a failed day shows the daily tab's empty panel,
    // unlike the monthly tab, which has an error page.
    void failedFirstDayKeepsTheEmptyPanel()
    {
        ReportScreen::Collaborators with = overFixture();
        // The lambda is itself a coroutine. It captures nothing, so its frame does not depend on
        // the closure staying alive.
        with.loadDay = [](QDate) -> QCoro::Task<Result<DeviceSalesReport::Daily>> {
            co_return Error { QStringLiteral("no database") };
        };
        ReportScreen screen(std::move(with));
        screen.show();
        QTRY_VERIFY(!spinning(screen));
        QCOMPARE(shownPage(screen)->objectName(), QStringLiteral("reportDailyEmpty"));
    }
};

QIV_TEST_CLASS(TestReportScreen)
#include "tst_report_screen.moc"
