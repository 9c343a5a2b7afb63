#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_summary_cards.h"
#include "services/shifts/dashboard_loader.h"
#include "store/database/local_database.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "ui/widgets/bar_chart_view.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Wednesday 2025-01-08 14:30 local.
const QDateTime kBoardNow(QDate(2025, 1, 8), QTime(14, 30));
// The amount is the same for every sale and differs from the totals seeded below. The expected
// cash figures add up the sales' totals, so this amount must not leak into them.
const char *const kBoardCash = R"([{"method":"cash","amount":1000000,"methodLabel":"Tunai"}])";
const char *const kBoardQris = R"([{"method":"qris_1","amount":1000000,"methodLabel":"QRIS"}])";

// The id also serves as order id and order number, so a test can recognise a sale on screen by its
// id. Every sale holds two portions of the same product, whose price has no bearing on the total
// passed in.
void boardSale(LocalDatabase &db, const QString &id, const QString &createdAt, double total, const char *payments,
    const QString &status = QStringLiteral("completed"), const QString &type = QStringLiteral("dine_in"))
{
    SeedSql::exec(db,
        "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, status, grandTotal, payments, "
        "items, createdAt) VALUES (?, ?, ?, ?, 'Sari', ?, ?, ?, ?, ?)",
        { id, id, id, type, status, total, QString::fromUtf8(payments),
            QStringLiteral(R"([{"productName":"Nasi Goreng","quantity":2,"price":25000}])"), createdAt });
}

// A day of the sample outlet: sales through the morning and afternoon, one
// void, one held order, and sales on Monday and Tuesday.
void boardDay(LocalDatabase &db)
{
    // The first two sales fall on Monday and Tuesday and feed only the weekly chart, the overall
    // count and the recent rows. Today's completed sales are A-003, A-004, A-006 and A-007,
    // together 605000; the voided A-005 and the unpaid A-008 stay out of that sum.
    boardSale(db, "A-001", "2025-01-06T12:10:00.000", 850000, kBoardCash);
    boardSale(db, "A-002", "2025-01-07T19:40:00.000", 1250000, kBoardQris, "completed", "takeaway");
    boardSale(db, "A-003", "2025-01-08T08:15:00.000", 120000, kBoardCash);
    boardSale(db, "A-004", "2025-01-08T11:30:00.000", 95000, kBoardQris, "completed", "online");
    boardSale(db, "A-005", "2025-01-08T12:05:00.000", 60000, kBoardCash, "voided");
    boardSale(db, "A-006", "2025-01-08T13:45:00.000", 210000, kBoardCash, "completed", "takeaway");
    boardSale(db, "A-007", "2025-01-08T14:10:00.000", 180000, kBoardQris);
    boardSale(db, "A-008", "2025-01-08T14:20:00.000", 45000, kBoardCash, "unpaid", "lainnya");
}

// Visibility is judged up to root only, so a label in a hidden panel is skipped whether or not the
// window itself is on screen. A missing label and a hidden one both give an empty list.
QStringList boardTexts(QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(root))
            out << label->text();
    }
    return out;
}

// Counts widgets of any class by name, again leaving out those hidden somewhere below root.
int boardVisible(QWidget *root, const QString &name)
{
    int count = 0;
    for (QWidget *w : root->findChildren<QWidget *>(name))
        count += w->isVisibleTo(root) ? 1 : 0;
    return count;
}

// Each row of the recent panel as "<number>[ VOID][ struck][ faint][ print]".
QStringList recentRows(QWidget *root)
{
    // Rows are taken whether visible or not, so a leftover row that was merely hidden would still
    // turn up in the result.
    QStringList out;
    for (QWidget *row : root->findChildren<QWidget *>("recentRow")) {
        const auto *total = row->findChild<QLabel *>("rowTotal");
        QString line = row->findChild<QLabel *>("rowNumber")->text();
        if (boardVisible(row, "rowVoidChip"))
            line += " VOID";
        // The look is read back from the label's font and its role property. A row reused for
        // another sale that kept its old look is caught this way, as in "A-005 VOID struck faint"
        // turning into "A-005 print".
        if (total->font().strikeOut())
            line += " struck";
        if (total->property("qivRole").toString() == QLatin1String("faint"))
            line += " faint";
        if (boardVisible(row, "rowPrint"))
            line += " print";
        out << line;
    }
    return out;
}

} // namespace

class TestDashboardScreen : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // A member and not a local of board(), because the page keeps a raw pointer to it. The page
    // belongs to the test function and is gone before cleanup() releases the loader.
    std::unique_ptr<DashboardLoader> m_loader;
    QList<QString> m_reprinted;
    // Optional so that the zone starts and ends with the test class and not with the object. In
    // POSIX notation the sign counts hours west of Greenwich, so "WIB-7" is seven hours ahead of
    // UTC.
    std::optional<TimeZoneScope> m_zone;

    // Sales must be seeded before the call, since it returns after the first load. It gives null
    // if that load takes more than ten seconds, which is why callers check the pointer first.
    std::unique_ptr<DashboardScreen> board(int width = 1280, int height = 800)
    {
        m_loader = std::make_unique<DashboardLoader>(m_store.db()->filePath());
        DashboardScreen::Collaborators with;
        with.figures = m_loader.get();
        // Reports start and end within the click itself, so both notices are queued when the click
        // returns. The end is reported with false for A-007 and with true for other sales.
        with.reprint = [this](const Transaction &sale, DashboardScreen::ReprintNotices notices) {
            m_reprinted << sale.orderNumber;
            notices.printing();
            notices.finished(sale.orderNumber != QLatin1String("A-007"));
        };
        // Returns 3 to 5 January whatever range and bounds the page passes in.
        with.pickRange = [](QWidget *, QDate, QDate, DashboardScreen::Range) {
            return std::optional<DashboardScreen::Range>({ QDate(2025, 1, 3), QDate(2025, 1, 5) });
        };
        auto screen = std::make_unique<DashboardScreen>(std::move(with));
        screen->resize(width, height);
        screen->show();
        if (!QTest::qWaitFor([&] { return !screen->isLoading(); }, 10000))
            return nullptr;
        // Events posted by the finished load, such as layout requests, are handled before a test
        // reads positions or texts.
        QCoreApplication::processEvents();
        return screen;
    }

private Q_SLOTS:
    // A till that keeps the outlet's clock: the day's stored times are the
    // outlet's hours. (A till on another clock is covered with the tally.)
    void initTestCase() { m_zone.emplace("WIB-7"); }
    void cleanupTestCase() { m_zone.reset(); }
    void init()
    {
        Clock::setFixed(kBoardNow);
        m_store.open(QStringLiteral("board"));
        // A failed check in init() keeps Qt Test from running the test function, so no test works
        // on a store that did not open.
        QVERIFY(m_store.db()->database());
        m_reprinted.clear();
    }
    void cleanup()
    {
        // The loader works on the store's file and is released before the store closes.
        m_loader.reset();
        m_store.close();
        Clock::reset();
    }

    // The six summary cards stand in one row of six, two rows of three or three rows of two,
    // depending on the width left for the content.
    void arrangement_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("beside");
        QTest::newRow("1000 px") << 1000 << 6 << true;
        QTest::newRow("700 px") << 700 << 3 << false;
        QTest::newRow("500 px") << 500 << 2 << false;
    }
    void arrangement()
    {
        QFETCH(int, available);
        QFETCH(int, columns);
        QFETCH(bool, beside);
        boardDay(*m_store.db());
        // The page's margins and at most a scroll bar's width around the available width.
        auto screen = board(available + 40 + 16);
        QVERIFY(screen);
        QCOMPARE(screen->findChild<DashboardSummaryCards *>()->columns(), columns);
        const QWidget *weekly = screen->findChild<QWidget *>("weekly");
        const QWidget *top = screen->findChild<QWidget *>("topProducts");
        // y() is relative to the parent, so this comparison needs both panels in the same
        // container. Equal values mean side by side; otherwise the top products must lie below the
        // weekly panel.
        QCOMPARE(weekly->y() == top->y(), beside);
        QCOMPARE(top->y() > weekly->y(), !beside);
    }

    void dayFigures()
    {
        boardDay(*m_store.db());
        auto screen = board();
        QVERIFY(screen);
        // Sales are 120000 + 95000 + 210000 + 180000 = 605000 over 4 sales, an average of 151250.
        // The cash part is 120000 + 210000 = 330000.
        QCOMPARE(boardTexts(screen.get(), "cardValue"),
            (QStringList { "Rp 605.000", "4", "Rp 330.000", "0/0", "Rp 151.250", "1" }));
        QCOMPARE(boardTexts(screen.get(), "cardSubtitle").first(), QStringLiteral("4 transaksi hari ini"));
        // This count takes in every stored sale, with the voided, the unpaid and those of earlier
        // days.
        QCOMPARE(boardTexts(screen.get(), "cardSubtitle").at(1), QStringLiteral("8 total semua"));
        // The rest of the day's sales, 95000 + 180000 = 275000, shortened to thousands.
        QCOMPARE(boardTexts(screen.get(), "cardSubtitle").at(2), QStringLiteral("Non-tunai: Rp 275rb"));
        QCOMPARE(boardVisible(screen.get(), "cardArrow"), 5);

        // The current hour and today's weekday are the red bars.
        const auto *hourly = screen->findChild<BarChartView *>("hourlyChart");
        // Bar 8 is 14:00, so the bars start at 06:00 and the 18th is 23:00.
        QCOMPARE(hourly->model().bars.size(), 18);
        QStringList red;
        for (const auto &bar : hourly->model().bars) {
            if (bar.highlighted)
                red << bar.label;
        }
        QCOMPARE(red, QStringList { "14" });
        // Only A-007 counts for this hour; A-008 at 14:20 is unpaid and adds nothing.
        QCOMPARE(hourly->model().bars.at(8).tooltip, QStringLiteral("14:00\nRp 180rb"));
        // The highest hour is 13:00 with 210000, and a quarter of headroom puts the top of the
        // scale at 262500.
        QCOMPARE(hourly->model().top, 210000 * 1.25);
        const auto *weekly = screen->findChild<BarChartView *>("weeklyChart");
        // The week starts on Monday at index 0, so Wednesday is at 2 and Tuesday's 1250000 at 1.
        // The headroom here is 30 per cent, giving 1625000.
        QCOMPARE(weekly->model().bars.at(2).label, QStringLiteral("Rab"));
        QVERIFY(weekly->model().bars.at(2).highlighted);
        QCOMPARE(weekly->model().bars.at(1).value, 1250000.0);
        QCOMPARE(weekly->model().top, 1250000 * 1.3);

        QCOMPARE(boardTexts(screen.get(), "paymentLabel"), (QStringList { "Tunai", "QRIS" }));
        // 330000 of 605000 is 54.5 per cent, rounded to 55.
        QCOMPARE(boardTexts(screen.get(), "legendCash"), QStringList { "Tunai 55%" });
        // Four completed sales of today with two portions each make 8.
        QCOMPARE(boardTexts(screen.get(), "topProductQty"), QStringList { "8 terjual" });

        // Newest first: the held order has no age and no print button; "lainnya" is a reservation.
        QCOMPARE(boardTexts(screen.get(), "rowNumber").first(), QStringLiteral("A-008"));
        QCOMPARE(boardTexts(screen.get(), "rowSubtitle").first(), QStringLiteral("Sari \u2022 -"));
        QCOMPARE(boardTexts(screen.get(), "rowTypeChip").first(), QStringLiteral("Reservasi"));
        // A-007 was sold at 14:10 and the clock stands at 14:30.
        QCOMPARE(boardTexts(screen.get(), "rowSubtitle").at(1), QStringLiteral("Sari \u2022 20 menit lalu"));
        // Eight rows less the voided A-005 and the unpaid A-008.
        QCOMPARE(boardVisible(screen.get(), "rowPrint"), 6);
        const ScreenshotFolder pictures(*this);
        // The waits below are spent only when pictures are asked for.
        if (pictures.isWanted()) {
            // Nested layouts settle over several passes of the event loop.
            QTest::qWait(200);
            pictures.save(*screen, QStringLiteral("dashboard_1280.png"));
            screen->resize(600, 800);
            QTest::qWait(200);
            pictures.save(*screen, QStringLiteral("dashboard_600.png"));
        }
    }

    void allNonCashKeepsCashSliver()
    {
        boardSale(*m_store.db(), "Q-1", "2025-01-08T10:00:00.000", 90000, kBoardQris);
        auto screen = board();
        QVERIFY(screen);
        const auto *cash = screen->findChild<QFrame *>("splitCash");
        QVERIFY(cash && cash->isVisibleTo(screen.get()));
        // Cash keeps one part against 100 so that its piece of the bar does not vanish, while the
        // legend still gives the true share of 0%.
        QCOMPARE(cash->property("weight").toInt(), 1);
        QCOMPARE(screen->findChild<QFrame *>("splitNonCash")->property("weight").toInt(), 100);
        QCOMPARE(boardTexts(screen.get(), "legendCash"), QStringList { "Tunai 0%" });
        QCOMPARE(boardTexts(screen.get(), "legendNonCash"), QStringList { "Non-tunai 100%" });
    }

    // No sale at all: the sample sales stand in the recent panel, the figures are zeros.
    void emptyTill()
    {
        auto screen = board();
        QVERIFY(screen);
        QCOMPARE(boardTexts(screen.get(), "cardValue").first(), QStringLiteral("Rp 0"));
        QCOMPARE(boardVisible(screen.get(), "cardArrow"), 2);
        QCOMPARE(boardTexts(screen.get(), "paymentEmpty"), QStringList { "Belum ada transaksi hari ini" });
        QCOMPARE(boardTexts(screen.get(), "hourlyEmpty"), QStringList { "Belum ada data per jam" });
        QVERIFY(!screen->findChild<QWidget *>("hourlyChart")->isVisibleTo(screen.get()));
        QCOMPARE(boardTexts(screen.get(), "topEmpty"), QStringList { "Belum ada penjualan hari ini" });
        // With no sales the largest value is taken as 1, and the usual factor of 1.3 applies to
        // it, so the scale never has a height of zero here.
        QCOMPARE(screen->findChild<BarChartView *>("weeklyChart")->model().top, 1.3);

        // Five sample rows are shown, one of them voided: it is the one struck through and the one
        // without a print button.
        QCOMPARE(screen->findChildren<QWidget *>("recentRow").size(), 5);
        QCOMPARE(boardVisible(screen.get(), "rowPrint"), 4);
        QCOMPARE(boardVisible(screen.get(), "rowVoidChip"), 1);
        int struck = 0;
        for (QLabel *total : screen->findChildren<QLabel *>("rowTotal"))
            struck += total->font().strikeOut() ? 1 : 0;
        QCOMPARE(struck, 1);
        // The sample rows are for show and do not enter the count of sales.
        QCOMPARE(boardTexts(screen.get(), "cardSubtitle").at(1), QStringLiteral("0 total semua"));
    }

    // The page keeps its rows from one load to the next: a reload with
    // other figures leaves none of the old rows or looks behind.
    void reloadShowsOnlyNewFigures()
    {
        LocalDatabase &db = *m_store.db();
        boardDay(db);
        auto screen = board();
        QVERIFY(screen);
        QCOMPARE(recentRows(screen.get()),
            (QStringList { "A-008", "A-007 print", "A-006 print", "A-005 VOID struck faint", "A-004 print",
                "A-003 print", "A-002 print", "A-001 print" }));

        SeedSql::exec(db, "DELETE FROM transactions WHERE id IN ('A-002', 'A-003', 'A-004')");
        SeedSql::exec(db, "UPDATE transactions SET status = 'voided' WHERE id = 'A-007'");
        SeedSql::exec(db, "UPDATE transactions SET status = 'completed' WHERE id = 'A-005'");
        // The wait that follows rests on isRunning() being true as soon as requestLoad() returns;
        // were it still false, the checks would see the old figures.
        m_loader->requestLoad();
        QTRY_VERIFY_WITH_TIMEOUT(!m_loader->isRunning(), 10000);
        QCOMPARE(recentRows(screen.get()),
            (QStringList { "A-008", "A-007 VOID struck faint", "A-006 print", "A-005 print", "A-001 print" }));
        // A-005 now counts and A-007 no longer does: 60000 + 210000 = 270000. Both are cash, so
        // the QRIS row and the non-cash part of the bar must go.
        QCOMPARE(boardTexts(screen.get(), "cardValue").first(), QStringLiteral("Rp 270.000"));
        QCOMPARE(boardTexts(screen.get(), "paymentLabel"), QStringList { "Tunai" });
        // Counts hidden rows as well, so the QRIS row has to be removed and not just hidden.
        QCOMPARE(screen->findChildren<QWidget *>("paymentRow").size(), 1);
        QCOMPARE(boardVisible(screen.get(), "splitNonCash"), 0);
        QCOMPARE(boardTexts(screen.get(), "legendNonCash"), QStringList { "Non-tunai 0%" });

        // Only Monday's sale is left: today's panels fall back to their empty texts.
        SeedSql::exec(db, "DELETE FROM transactions WHERE createdAt >= '2025-01-07'");
        m_loader->requestLoad();
        QTRY_VERIFY_WITH_TIMEOUT(!m_loader->isRunning(), 10000);
        // The recent panel is not limited to today, so Monday's sale stays listed while today's
        // panels are empty. It survived the delete because its stamp sorts before the text
        // '2025-01-07'.
        QCOMPARE(recentRows(screen.get()), QStringList { "A-001 print" });
        QCOMPARE(boardTexts(screen.get(), "cardValue").first(), QStringLiteral("Rp 0"));
        QCOMPARE(boardTexts(screen.get(), "paymentEmpty"), QStringList { "Belum ada transaksi hari ini" });
        QCOMPARE(screen->findChildren<QWidget *>("paymentRow").size(), 0);
        QCOMPARE(boardVisible(screen.get(), "splitBar"), 0);
        QCOMPARE(boardTexts(screen.get(), "legendCash"), QStringList());
        QCOMPARE(boardTexts(screen.get(), "topEmpty"), QStringList { "Belum ada penjualan hari ini" });
        QCOMPARE(screen->findChildren<QWidget *>("topProductRow").size(), 0);
        QCOMPARE(boardTexts(screen.get(), "hourlyEmpty"), QStringList { "Belum ada data per jam" });
        QCOMPARE(boardVisible(screen.get(), "recentEmpty"), 0);
    }

    void failedFirstLoadShowsZeros()
    {
        // Points the loader at a database file that was not created, so the first load has to
        // fail.
        m_loader = std::make_unique<DashboardLoader>(m_store.filePath(QStringLiteral("missing.db")));
        DashboardScreen::Collaborators with;
        with.figures = m_loader.get();
        DashboardScreen screen(std::move(with));
        screen.show();
        // The page starts its first load by itself; the test makes no request. The logo stands in
        // while it runs, and a failed load must end that state too.
        QVERIFY(screen.isLoading());
        QVERIFY(screen.findChild<QWidget *>("dashboardLogo")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isLoading(), 10000);
        QCOMPARE(boardTexts(&screen, "cardValue").first(), QStringLiteral("Rp 0"));
    }

    void tenNewestWhenAllShown()
    {
        // One sale an hour from 00:00 to 14:00, all before the fixed 14:30. The two-digit padding
        // gives both valid times and names such as "N-05". Of the 15, the ten newest are N-14 down
        // to N-05.
        for (int i = 0; i < 15; ++i)
            boardSale(*m_store.db(), QStringLiteral("N-%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("2025-01-08T%1:00:00.000").arg(i, 2, 10, QLatin1Char('0')), 1000, kBoardCash);
        auto screen = board();
        QVERIFY(screen);
        const QStringList numbers = boardTexts(screen.get(), "rowNumber");
        QCOMPARE(numbers.size(), 10);
        QCOMPARE(numbers.first(), QStringLiteral("N-14"));
        QCOMPARE(numbers.last(), QStringLiteral("N-05"));
    }

    void rangeAndClear()
    {
        LocalDatabase &db = *m_store.db();
        // The four sales sit on the edges of 3 to 5 January: the first moment and the last second
        // belong to the range, while R-2, a millisecond before it, and R-6, at the next midnight,
        // do not.
        boardSale(db, "R-3", "2025-01-03T00:00:00.000", 1000, kBoardCash);
        boardSale(db, "R-5", "2025-01-05T23:59:59.000", 1000, kBoardCash);
        boardSale(db, "R-6", "2025-01-06T00:00:00.000", 1000, kBoardCash);
        boardSale(db, "R-2", "2025-01-02T23:59:59.999", 1000, kBoardCash);
        auto screen = board();
        QVERIFY(screen);
        auto *chip = screen->findChild<QPushButton *>("rangeChip");
        QCOMPARE(chip->text(), QStringLiteral("Semua"));
        QVERIFY(!screen->findChild<QPushButton *>("rangeClear")->isVisibleTo(screen.get()));
        QTest::mouseClick(chip, Qt::LeftButton);
        // The chip changes within the click, but the rows follow only after a new load, hence the
        // retrying comparison below.
        QCOMPARE(chip->text(), QStringLiteral("03 Jan - 05 Jan"));
        QTRY_COMPARE(boardTexts(screen.get(), "rowNumber"), (QStringList { "R-5", "R-3" }));
        QCOMPARE(screen->rangeEnd(), QDateTime(QDate(2025, 1, 5), QTime(23, 59, 59)));

        QTest::mouseClick(screen->findChild<QPushButton *>("rangeClear"), Qt::LeftButton);
        QCOMPARE(chip->text(), QStringLiteral("Semua"));
        QTRY_COMPARE(boardTexts(screen.get(), "rowNumber").size(), 4);
        // Clearing lifts the filter, yet rangeStart() keeps the first day of the range last
        // chosen.
        QCOMPARE(screen->rangeStart(), QDateTime(QDate(2025, 1, 3), QTime(0, 0)));
    }

    void reprintNotices()
    {
        boardDay(*m_store.db());
        auto screen = board();
        QVERIFY(screen);
        const auto rows = screen->findChildren<QWidget *>("recentRow");
        QPushButton *print = nullptr;
        // The button is found through the row's order number, so the test does not depend on the
        // position of A-007 in the list.
        for (QWidget *row : rows) {
            if (row->findChild<QLabel *>("rowNumber")->text() == QLatin1String("A-007"))
                print = row->findChild<QPushButton *>("rowPrint");
        }
        QVERIFY(print);
        QTest::mouseClick(print, Qt::LeftButton);
        QCOMPARE(m_reprinted, QList<QString> { "A-007" });
        QivSnackBar *notices = QivSnackBar::forWindow(screen.get());
        QVERIFY(notices);
        QCOMPARE(notices->current()->message, QStringLiteral("Mencetak nota A-007..."));
        // The start notice is violet, the dashboard's print colour.
        QVERIFY(notices->current()->fill == QivTheme::primary());
        QVERIFY(notices->current()->icon == QivIcons::Shape::Printer);
        // The start notice is on show and the one for the end waits behind it.
        QCOMPARE(notices->pendingCount(), 1);
        QTRY_VERIFY(notices->isVisible());
        ScreenshotFolder(*this).save(*screen, QStringLiteral("dashboard_reprint_notice.png"));
    }
};

QIV_TEST_CLASS(TestDashboardScreen)
#include "tst_dashboard_screen.moc"
