/*
 * Drives the billing unit grid from card taps to stored rows: opening the sheets, starting,
 * paying, extending and moving sessions, and reading the results back from the database, the order
 * provider and the cards. init() builds a fresh cloud fixture, order provider and session service
 * for each test and fixes the clock at 09:00, so elapsed times and prices come out exact. Tests
 * seed units, products and sessions first, then call openGrid(), because the grid shows what its
 * last load found. Failures are produced by database triggers that refuse one kind of write, and
 * are judged by the notice shown and by what stayed unchanged.
 */
#include "billing/billing_session_service.h"
#include "features/billing/billing_formats.h"
#include "features/billing/billing_unit_card.h"
#include "features/billing/billing_unit_grid_screen.h"
#include "features/billing/extend_dialog.h"
#include "features/billing/move_unit_dialog.h"
#include "features/billing/occupied_unit_sheet.h"
#include "features/billing/start_session_sheet.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/billing_seed.h"
#include "support/cloud_fixture.h"
#include "support/order_provider_collaborators.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// At the outlet (UTC+7), whatever zone the machine running the test is in.
const QDateTime kNow(QDate(2024, 8, 5), QTime(9, 0), Qt::OffsetFromUTC, 7 * 3600);

// Promo source without any rules, so the prices checked in the tests come from hourly rate and
// time alone.
QCoro::Task<Result<QList<PromoRule>>> gridNoRules()
{
    co_return Result<QList<PromoRule>>(QList<PromoRule> {});
}

// Gives an empty string both when the window has no snack bar and when none is showing, so
// comparing with a text fails cleanly instead of following a null pointer.
QString noticeOf(QWidget *screen)
{
    QivSnackBar *area = QivSnackBar::forWindow(screen);
    return area && area->current() ? area->current()->message : QString();
}

} // namespace

class TestBillingUnitGridScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    // The members from here to the grid build on one another: the parts take the cloud and this
    // peer, the order provider takes its collaborators from the parts, and the grid holds plain
    // pointers to provider and sessions.
    std::unique_ptr<LocalSyncService> m_peer;
    std::unique_ptr<OrderEngineParts> m_parts;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<BillingSessionService> m_sessions;
    std::unique_ptr<BillingUnitGridScreen> m_grid;
    // Counts the grid's requests to close the page. Tests use it as the sign that a payment or an
    // added order went through, and 0 as the sign that the cashier stayed on the grid.
    int m_closed = 0;

    // Usable only between init() and cleanup(), as it dereferences m_cloud.
    LocalDatabase &local() { return m_cloud->database(); }
    BillingSeed seed() { return BillingSeed(local()); }

    // Builds and shows a new grid. A second call in one test destroys the earlier grid, so
    // references, cards and sheets taken from it are dead afterwards. The default interval of 60s
    // keeps the reload timer out of the way of tests that call load() themselves.
    BillingUnitGridScreen &openGrid(std::chrono::milliseconds reload = 60s)
    {
        BillingUnitGridScreen::Collaborators with;
        with.sessions = m_sessions.get();
        with.orders = m_orders.get();
        with.cashierName = [] { return QStringLiteral("Sari"); };
        with.closePage = [this] { ++m_closed; };
        with.reloadInterval = reload;
        m_grid = std::make_unique<BillingUnitGridScreen>(std::move(with));
        m_grid->resize(900, 620);
        m_grid->show();
        // QVERIFY contains a plain return, which does not compile in a function returning a
        // reference; the lambda gives it a void function to leave. A failure is recorded, but
        // openGrid() still goes on and returns the grid.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_grid.get())); }();
        return *m_grid;
    }

    // A missing card fails the test but leaves only this helper, so the caller goes on and has to
    // check the sheet it gets.
    void tap(const QString &unitId)
    {
        BillingUnitCard *card = m_grid->card(unitId);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
    }

    OccupiedUnitSheet *occupiedSheetOf(const QString &unitId)
    {
        tap(unitId);
        return m_grid->occupiedSheet();
    }

    // Reads the session afresh through the service instead of from the grid's copy. A failed read
    // and an unknown id both end as a default BillingSession, so a comparison with a real status
    // or unit then fails.
    BillingSession storedSession(const QString &id)
    {
        return m_sessions->getSessionById(id).valueOr({}).value_or(BillingSession {});
    }

    // One write refused by the database, whatever else runs meanwhile.
    bool refuse(const char *name, const QString &event)
    {
        // The event text is placed straight into the SQL, so it can name a table, a column or a
        // WHEN condition, as in "UPDATE OF unitId ON billing_sessions". ABORT makes the matching
        // statement fail and undoes its own changes, while other writes go through.
        return local()
            .database()
            ->execScript(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 BEGIN SELECT RAISE(ABORT, 'ditolak uji'); END")
                             .arg(QLatin1String(name), event)
                             .toUtf8())
            .isOk();
    }
    // Needs the same name that was given to refuse(); afterwards the same click can be repeated
    // and is expected to succeed.
    bool allow(const char *name) { return local().database()->execScript("DROP TRIGGER " + QByteArray(name)).isOk(); }

    // Screens look as on a till only under the application's theme.
    QString m_sheet;
    QPalette m_palette;
    QFont m_font;
    // Remembers whether the theme was applied, so that cleanupTestCase() restores the saved look
    // only if initTestCase() really saved one.
    bool m_themed = false;

    // Sheets grow to their content once their layout has run.
    static void settle(QivModalBarrier *sheet)
    {
        // Guards the dereference in the next line. On failure only this helper returns, not the
        // test that called it.
        QVERIFY(sheet && sheet->card());
        QTRY_VERIFY(sheet->card()->height() >= sheet->card()->sizeHint().height());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_themed = ScreenshotFolder(*this).isWanted();
        if (!m_themed)
            return;
        // The look belongs to the whole application, which other test classes in the same process
        // would share, so it is saved before the theme replaces it.
        m_sheet = qApp->styleSheet();
        m_palette = QApplication::palette();
        m_font = QApplication::font();
        QivTheme::apply(*qApp, QivTheme::lightTheme());
    }
    void cleanupTestCase()
    {
        if (!m_themed)
            return;
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

    void init()
    {
        // Fixed before anything else is built, so that no object of the test sees the machine's
        // real time.
        Clock::setFixed(kNow);
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        // The cloud hands out no sequence in these tests; orders have to come about without one.
        m_cloud->cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::json(500, "{}"));
        QVERIFY2(local().database(), qPrintable(local().lastError()));
        m_peer = std::make_unique<LocalSyncService>();
        m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
        OrderProvider::Collaborators with = m_parts->collaborators();
        with.promoSource = [] { return gridNoRules(); };
        // Keeps the provider from starting by itself, so that its init() can be run and awaited
        // below and is finished before the first test step.
        with.startImmediately = false;
        m_orders = std::make_unique<OrderProvider>(with);
        QCoro::waitFor(m_orders->init());
        m_sessions = std::make_unique<BillingSessionService>(local());
        m_closed = 0;
    }

    // Takes the objects down in the reverse order of init(): the grid goes first because it points
    // to the sessions and orders, and the cloud fixture with the database goes last because the
    // others work on it.
    void cleanup()
    {
        m_grid.reset();
        m_sessions.reset();
        m_orders.reset();
        m_parts.reset();
        m_peer.reset();
        m_cloud.reset();
        Clock::reset();
    }

    // The texts are made here, while the table is filled, and formats() only compares them. Qt
    // Test runs this function before init(), so the rows must not use the fixture or rely on the
    // fixed clock.
    void formats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("duration 0") << BillingFormats::duration(0) << "0m 0d";
        // 307 seconds are 5 * 60 + 7. From one hour on the seconds are dropped, as the rows for
        // 3599 and 3720 show on either side of that limit.
        QTest::newRow("duration 307") << BillingFormats::duration(307) << "5m 7d";
        QTest::newRow("duration 3599") << BillingFormats::duration(3599) << "59m 59d";
        QTest::newRow("duration 3720") << BillingFormats::duration(3720) << "1j 2m";
        QTest::newRow("duration 36000") << BillingFormats::duration(36000) << "10j 0m";
        // 02:05:59 UTC is 09:05:59 at UTC+7; the seconds are cut off, not rounded up to 09:06.
        QTest::newRow("time at the outlet")
            << BillingFormats::time(QDateTime(QDate(2024, 8, 5), QTime(2, 5, 59), Qt::UTC)) << "09:05";
        // Three forms: below an hour in minutes, whole hours in "Jam", and a mix in the short
        // form, so 90 becomes 1j 30m.
        QTest::newRow("minutes 45") << BillingFormats::minutes(45) << "45 Menit";
        QTest::newRow("minutes 120") << BillingFormats::minutes(120) << "2 Jam";
        QTest::newRow("minutes 90") << BillingFormats::minutes(90) << "1j 30m";
        QTest::newRow("money") << BillingFormats::money(18000) << "Rp18000";
        // Exactly half a rupiah goes up, 2000.5 to 2001, while the 0.2 in the next row is dropped.
        QTest::newRow("money half up") << BillingFormats::money(2000.5) << "Rp2001";
        QTest::newRow("money no separators") << BillingFormats::money(1250000.2) << "Rp1250000";
    }
    void formats()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void gridShowsEveryState()
    {
        seed().unit("u-a", "PS 1");
        seed().unit("u-b", "PS 2");
        seed().unit("u-c", "PS 3");
        seed().unit("u-d", "Ruang Karaoke VIP Lantai Dua Paling Ujung");
        // Started 1000 seconds ago with 900 booked, so it is 100 seconds over: the card must say
        // expired and show zero instead of a negative time.
        seed().session("s-b", "u-b", kNow.addSecs(-1000), 12000, 900);
        // No booked length makes this open time, and the card counts up: 307 seconds are 5m 7d.
        seed().session("s-c", "u-c", kNow.addSecs(-307), 12000);
        // A package counts down: 3780 booked less 60 gone leaves 3720 seconds, shown as 1j 2m.
        seed().session("s-d", "u-d", kNow.addSecs(-60), 12000, 3780);
        BillingUnitGridScreen &grid = openGrid();
        QVERIFY(!grid.isLoading());

        const QList<std::tuple<QString, QString, QString, BillingUnitCard::State>> expected = {
            { "u-a", "Kosong", "", BillingUnitCard::State::Free },
            { "u-b", "Waktu Habis", "0m 0d", BillingUnitCard::State::Expired },
            { "u-c", "Main Bebas", "5m 7d", BillingUnitCard::State::OpenTime },
            { "u-d", "Paket Waktu", "1j 2m", BillingUnitCard::State::Package },
        };
        for (const auto &[unit, status, time, state] : expected) {
            BillingUnitCard *card = grid.card(unit);
            QVERIFY(card);
            QCOMPARE(card->statusText(), status);
            QCOMPARE(card->timeText(), time);
            QCOMPARE(card->state(), state);
        }
        // The load wrote what the card showed.
        QCOMPARE(storedSession("s-b").status, QStringLiteral("habis"));
        QCOMPARE(storedSession("s-d").status, QStringLiteral("running"));
        // Three to a row, a little wider than high.
        QTRY_COMPARE(grid.card("u-d")->geometry().top(), grid.card("u-a")->geometry().bottom() + 1 + 12);
        // The third card ends at the right margin of 16 pixels: in a grid 900 wide the last column
        // is 899, so the edge is due at 883, give or take 2 for rounding.
        QTRY_VERIFY(qAbs(grid.card("u-c")->geometry().right() - (grid.width() - 1 - 16)) <= 2);
        const QRect first = grid.card("u-a")->geometry();
        // QRect::right() is the last column inside the card, so 1 is added before the gap of 12.
        QCOMPARE(grid.card("u-c")->geometry().left(), grid.card("u-b")->geometry().right() + 1 + 12);
        // The width is 1.1 times the height; the tolerance absorbs rounding to whole pixels.
        QVERIFY(qAbs(first.width() - first.height() * 1.1) < 2);
        // The long name does not fit its card and has to end in an ellipsis.
        QVERIFY(grid.card("u-d")->nameText().endsWith(QChar(0x2026)));
        ScreenshotFolder(*this).save(grid, "grid_states.png");

        // Times move with the clock at the next redraw.
        Clock::advance(60 * 1000);
        // One minute later the open session goes from 307 to 367 seconds, 6m 7d, and the package
        // from 3720 to 3660 left, 1j 1m. The same load moves one up and the other down.
        grid.load(true);
        QCOMPARE(grid.card("u-c")->timeText(), QStringLiteral("6m 7d"));
        QCOMPARE(grid.card("u-d")->timeText(), QStringLiteral("1j 1m"));
    }

    void emptyGridAndMissingProducts()
    {
        BillingUnitGridScreen &grid = openGrid();
        QVERIFY(grid.isEmptyShown());
        QVERIFY(grid.findChild<QLabel *>("emptyTitle")->isVisible());
        QCOMPARE(grid.findChild<QLabel *>("emptyHint")->text(),
            QStringLiteral("Daftarkan unit dari Dashboard > Unit Billing"));
        ScreenshotFolder(*this).save(grid, "grid_empty.png");

        seed().unit("u-a", "PS 1");
        // Neither product may be offered: each has one of its last two flags set to false, and a
        // product needs both. A tap on the free unit must therefore give the notice and no sheet.
        seed().product("p-off", "PS5 Lama", 10000, std::nullopt, true, false);
        seed().product("p-food", "Es Teh", std::nullopt, std::nullopt, false, true);
        grid.load();
        QVERIFY(!grid.isEmptyShown());
        tap("u-a");
        QVERIFY(!grid.startSheet());
        QCOMPARE(noticeOf(&grid),
            QStringLiteral("Belum ada Produk Billing. Buat dulu dari Dashboard > Produk (toggle \"Produk Billing\")."));
    }

    void startSheetPackageStepper()
    {
        seed().unit("u-a", "PS 1");
        seed().product("p-ps5", "PS5 Reguler", 12000, 10);
        seed().product("p-vip", "PS5 VIP", 20000);
        BillingUnitGridScreen &grid = openGrid();
        tap("u-a");
        StartSessionSheet *sheet = grid.startSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>("sheetTitle")->text(), QStringLiteral("Mulai Sesi — PS 1"));
        // Both seeded products are listed, and the first is the one selected at the start, which
        // the 10 minute default below relies on.
        QCOMPARE(sheet->productBox()->count(), 2);
        QCOMPARE(sheet->productBox()->itemText(0), QStringLiteral("PS5 Reguler — Rp12000/jam"));
        QCOMPARE(sheet->mode(), QStringLiteral("bebas"));
        QVERIFY(!sheet->durationSection()->isVisible());

        QTest::mouseClick(sheet->packageTile(), Qt::LeftButton);
        QVERIFY(sheet->durationSection()->isVisible());
        // The product's default of 10 minutes is taken as it is.
        QCOMPARE(sheet->durationMinutes(), 10);
        // 10 minutes at 12000 an hour are 12000 * 10 / 60 = 2000.
        QCOMPARE(sheet->quickStartButton()->text(), QStringLiteral("Cepat: 10 Menit — Rp2000"));
        QCOMPARE(sheet->durationCaption()->text(), QStringLiteral("Atau atur durasi lain:"));
        // The buttons move in steps of 15 minutes, here from 10 to 25.
        QTest::mouseClick(sheet->plusButton(), Qt::LeftButton);
        QCOMPARE(sheet->durationMinutes(), 25);
        // 25 less 15 would be 10, but the stepper does not go below 15, even though the product's
        // own default of 10 was accepted.
        QTest::mouseClick(sheet->minusButton(), Qt::LeftButton);
        QCOMPARE(sheet->durationMinutes(), 15);
        QTest::mouseClick(sheet->minusButton(), Qt::LeftButton);
        QCOMPARE(sheet->durationMinutes(), 15);
        QCOMPARE(sheet->stepperLabel()->text(), QStringLiteral("15 Menit — Rp3000"));
        settle(sheet);
        ScreenshotFolder(*this).save(grid, "start_sheet_package.png");

        // A product without a default keeps the duration and offers no quick start.
        sheet->productBox()->setCurrentIndex(1);
        QVERIFY(!sheet->quickStartButton()->isVisible());
        QCOMPARE(sheet->durationCaption()->text(), QStringLiteral("Durasi (menit)"));
        QCOMPARE(sheet->durationMinutes(), 15);
        // From 15 minutes, 100 steps of 15 would reach 1515; the stepper stops at one day, 1440
        // minutes. At 20000 an hour that costs 24 * 20000 = 480000.
        for (int i = 0; i < 100; ++i)
            QTest::mouseClick(sheet->plusButton(), Qt::LeftButton);
        QCOMPARE(sheet->durationMinutes(), 1440);
        QCOMPARE(sheet->stepperLabel()->text(), QStringLiteral("24 Jam — Rp480000"));

        // The blanks around the name must be gone in the stored session, which is checked below as
        // "Budi".
        sheet->customerField()->setText(QStringLiteral("  Budi "));
        QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
        // The sheet closes only after a successful start, so its absence tells that the session is
        // stored and the grid can be asked for it.
        QTRY_VERIFY(!grid.startSheet());
        const BillingSession started = grid.occupied().value("u-a");
        QCOMPARE(started.mode, QStringLiteral("paket"));
        QCOMPARE(started.durationSeconds, std::optional<qint64>(1440 * 60));
        QCOMPARE(started.productId, QStringLiteral("p-vip"));
        QCOMPARE(started.hourlyRate, 20000.0);
        QCOMPARE(started.customerName, std::optional<QString>(QStringLiteral("Budi")));
        QCOMPARE(started.cashierName, std::optional<QString>(QStringLiteral("Sari")));
        QCOMPARE(grid.card("u-a")->statusText(), QStringLiteral("Paket Waktu"));
    }

    void openTimeStartsWithoutDurationAndFailedWriteKeepsSheet()
    {
        seed().unit("u-a", "PS 1");
        // The default of 90 minutes is there to show that open time ignores it: the started
        // session must have no duration.
        seed().product("p-ps5", "PS5 Reguler", 12000, 90);
        BillingUnitGridScreen &grid = openGrid();
        tap("u-a");
        StartSessionSheet *sheet = grid.startSheet();
        settle(sheet);
        ScreenshotFolder(*this).save(grid, "start_sheet_open_time.png");

        // Only the insert of the session is refused, so the failure comes after the click and not
        // while the sheet is opened.
        QVERIFY(refuse("refuse_start", "INSERT ON billing_sessions"));
        QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
        QCOMPARE(noticeOf(&grid), QStringLiteral("Sesi gagal dimulai. Coba lagi."));
        // The sheet must remain and accept another click, or the cashier would have to enter
        // everything again.
        QVERIFY(grid.startSheet());
        QVERIFY(!sheet->isBusy());
        QVERIFY(sheet->startButton()->isEnabled());
        QVERIFY(grid.occupied().isEmpty());
        QVERIFY(allow("refuse_start"));

        QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
        QTRY_VERIFY(!grid.startSheet());
        QCOMPARE(grid.occupied().value("u-a").durationSeconds, std::nullopt);
        // An empty customer field is stored as no name at all, not as an empty text.
        QCOMPARE(grid.occupied().value("u-a").customerName, std::nullopt);
        QCOMPARE(grid.card("u-a")->statusText(), QStringLiteral("Main Bebas"));
    }

    void payOpenTimeAddsTheLineAndEnds()
    {
        seed().unit("u-a", "PS 1");
        // 61 seconds at 60000 an hour, which is 1000 a minute. Every minute begun counts in full,
        // so the bill is 2 * 1000 = 2000, not the 1017 of the exact time.
        seed().session("s-1", "u-a", kNow.addSecs(-61), 60000);
        openGrid();
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QVERIFY(sheet);
        QCOMPARE(sheet->titleText(), QStringLiteral("PS 1 — PS5 Reguler"));
        // The start was at 08:58:59, and the clock time shows no seconds. The estimate already has
        // the full second minute in it, so it equals what is charged below.
        const QList<QPair<QString, QString>> rows
            = { { "Mulai", "08:58" }, { "Sudah berjalan", "1m 1d" }, { "Estimasi Tagihan", "Rp2000" } };
        QCOMPARE(sheet->infoRows(), rows);
        // Open time has no end that could be moved, so there is no button for extending it.
        QVERIFY(!sheet->extendButton());
        settle(sheet);
        ScreenshotFolder(*this).save(*m_grid, "occupied_sheet_open_time.png");

        QTest::mouseClick(sheet->payButton(), Qt::LeftButton);
        // The page closes at the end of a successful payment, so from here on both the order and
        // the session can be read in their final state.
        QTRY_COMPARE(m_closed, 1);
        const std::optional<Order> &order = m_orders->currentOrder();
        QVERIFY(order);
        QCOMPARE(order->orderType, QStringLiteral("billing"));
        QCOMPARE(order->tableId, std::optional<QString>(QStringLiteral("u-a")));
        QCOMPARE(order->items.size(), 1);
        const OrderItem &line = order->items.first();
        QCOMPARE(line.product.name, QStringLiteral("PS5 Reguler (PS 1)"));
        QCOMPARE(line.product.price, 2000.0);
        QCOMPARE(line.product.categoryName, std::optional<QString>(QStringLiteral("Billing")));
        // The id of the line carries the session id, which ties the charge to s-1 rather than to a
        // product of the catalogue.
        QVERIFY(line.product.id.startsWith(QStringLiteral("billing-s-1-")));
        QCOMPARE(line.quantity, 1.0);
        const BillingSession ended = storedSession("s-1");
        QCOMPARE(ended.status, QStringLiteral("ended"));
        // The session keeps the charged amount and the order's id, and both must agree with the
        // line in the order.
        QCOMPARE(ended.finalAmount, std::optional<double>(2000));
        QCOMPARE(ended.orderId, std::optional<QString>(order->id));
    }

    // While the order waits for a void approval the engine adds no line, so
    // ending the session would give its time away.
    void payWhileVoidApprovalPendingKeepsTheSession()
    {
        seed().unit("u-a", "PS 1");
        seed().session("s-1", "u-a", kNow.addSecs(-61), 60000);
        // The order exists before the grid opens and is linked to the session next, so that
        // "Bayar" has to take this order and cannot get around the pending approval with a new
        // one.
        QCoro::waitFor(m_orders->createOrder(
            QStringLiteral("billing"), std::nullopt, std::nullopt, QStringLiteral("u-a"), QStringLiteral("PS 1")));
        QVERIFY(m_sessions->linkOrder("s-1", m_orders->currentOrder()->id).isOk());
        m_orders->markCurrentOrderVoidApprovalPending();
        openGrid();
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QVERIFY(sheet);

        QTest::mouseClick(sheet->payButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(noticeOf(m_grid.get()),
            QStringLiteral("Tagihan waktu belum bisa ditambahkan: order sedang menunggu persetujuan void. Sesi tetap "
                           "berjalan."));
        // Both sides must be untouched: no line in the order and a session that still runs, so the
        // time can be charged later.
        QVERIFY(m_orders->currentOrder()->items.isEmpty());
        QCOMPARE(storedSession("s-1").status, QStringLiteral("running"));
        QCOMPARE(m_closed, 0);
        QVERIFY(m_grid->occupiedSheet());
        QVERIFY(sheet->payButton()->isEnabled());
    }

    // The session cannot be ended: the time line goes again, so a second
    // "Bayar" charges the time once, and the session keeps running.
    void payWhenTheSessionCannotEnd()
    {
        seed().unit("u-a", "PS 1");
        seed().session("s-1", "u-a", kNow.addSecs(-61), 60000);
        // The condition lets other updates of the session through, such as linking the order. Only
        // the last step of the payment fails, when the time line has already been added.
        QVERIFY(refuse("refuse_end", "UPDATE ON billing_sessions WHEN NEW.status = 'ended'"));
        openGrid();
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QVERIFY(sheet);

        QTest::mouseClick(sheet->payButton(), Qt::LeftButton);
        QTRY_COMPARE(noticeOf(m_grid.get()), QStringLiteral("Sesi gagal diakhiri. Coba lagi."));
        QVERIFY(!sheet->isBusy());
        QVERIFY(m_orders->currentOrder());
        // The order itself may stay; only the time line has to be taken out again.
        QVERIFY(m_orders->currentOrder()->items.isEmpty());
        QCOMPARE(storedSession("s-1").status, QStringLiteral("running"));
        QCOMPARE(m_closed, 0);
        QVERIFY(sheet->payButton()->isEnabled());

        QVERIFY(allow("refuse_end"));
        QTest::mouseClick(sheet->payButton(), Qt::LeftButton);
        QTRY_COMPARE(m_closed, 1);
        // One line after two clicks shows that the first attempt left nothing behind. The clock
        // stands still, so the price is again 2000.
        QCOMPARE(m_orders->currentOrder()->items.size(), 1);
        QCOMPARE(m_orders->currentOrder()->items.first().product.price, 2000.0);
        QCOMPARE(storedSession("s-1").status, QStringLiteral("ended"));
    }

    // The order cannot be tied to the session: neither button leaves the
    // grid, nothing is charged and the session runs on.
    void orderSetupFailureKeepsTheSession_data()
    {
        QTest::addColumn<bool>("pay");
        QTest::newRow("Bayar") << true;
        QTest::newRow("Tambah Order") << false;
    }
    void orderSetupFailureKeepsTheSession()
    {
        QFETCH(bool, pay);
        seed().unit("u-a", "PS 1");
        seed().session("s-1", "u-a", kNow.addSecs(-61), 60000);
        // The trigger fires only on updates that set orderId, so the session can still be read and
        // shown, and the failure comes at the link.
        QVERIFY(refuse("refuse_link", "UPDATE OF orderId ON billing_sessions"));
        openGrid();
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QVERIFY(sheet);
        QTest::mouseClick(pay ? sheet->payButton() : sheet->addOrderButton(), Qt::LeftButton);
        QTRY_COMPARE(noticeOf(m_grid.get()), QStringLiteral("Order unit gagal disiapkan. Coba lagi."));
        QVERIFY(!sheet->isBusy());
        QCOMPARE(m_closed, 0);
        // Two outcomes are accepted: no order at all, or one without lines. In neither case is
        // anything charged.
        QVERIFY(!m_orders->currentOrder() || m_orders->currentOrder()->items.isEmpty());
        const BillingSession kept = storedSession("s-1");
        QCOMPARE(kept.status, QStringLiteral("running"));
        QCOMPARE(kept.orderId, std::nullopt);
    }

    // A refused extension or move changes nothing and leaves the sheet usable.
    void extendAndMoveFailuresKeepTheSession()
    {
        seed().unit("u-a", "PS 1");
        seed().unit("u-b", "PS 2");
        seed().session("s-1", "u-a", kNow.addSecs(-600), 12000, 3600);
        // Both refusals can stand from the beginning because they concern different writes: a row
        // in the extensions table and the unitId column of the session.
        QVERIFY(refuse("refuse_extension", "INSERT ON billing_session_extensions"));
        QVERIFY(refuse("refuse_move", "UPDATE OF unitId ON billing_sessions"));
        openGrid();
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QVERIFY(sheet);

        QTest::mouseClick(sheet->extendButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->extendDialog() && sheet->extendDialog()->isVisible());
        QTest::mouseClick(sheet->extendDialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(noticeOf(m_grid.get()), QStringLiteral("Perpanjangan gagal disimpan. Coba lagi."));
        QVERIFY(!sheet->isBusy());
        // The refused insert goes to another table than the duration, so an unchanged 3600 shows
        // that the session is not lengthened without its extension row.
        QCOMPARE(storedSession("s-1").durationSeconds, std::optional<qint64>(3600));
        QVERIFY(m_sessions->getExtensions("s-1")->isEmpty());

        QTest::mouseClick(sheet->moveButton(), Qt::LeftButton);
        QVERIFY(sheet->moveDialog());
        // PS 2 is the only other unit and it is free, so the first entry exists and the refusal
        // comes from the write.
        QTest::mouseClick(sheet->moveDialog()->entries().first(), Qt::LeftButton);
        QTRY_COMPARE(noticeOf(m_grid.get()), QStringLiteral("Pindah unit gagal disimpan. Coba lagi."));
        QVERIFY(!sheet->isBusy());
        QCOMPARE(storedSession("s-1").unitId, QStringLiteral("u-a"));
        QVERIFY(m_grid->occupiedSheet());
        QVERIFY(sheet->moveButton()->isEnabled() && sheet->extendButton()->isEnabled());
    }

    // The till's clock set back below a session's start: no time has run,
    // the package keeps its booked length, and "Bayar" charges nothing rather
    // than a credit.
    void clockSetBackChargesNoCredit()
    {
        seed().unit("u-a", "PS 1");
        seed().unit("u-b", "PS 2");
        // The start lies 300 seconds ahead of the clock. Counted as it stands, that would be -5
        // minutes at 1000 each, a credit of 5000; it has to count as zero.
        seed().session("s-1", "u-a", kNow.addSecs(300), 60000);
        // Without the same limit this package would show 3600 + 600 seconds, 1j 10m, which is more
        // than was booked.
        seed().session("s-2", "u-b", kNow.addSecs(600), 12000, 3600);
        openGrid();
        QCOMPARE(m_grid->card("u-a")->timeText(), QStringLiteral("0m 0d"));
        QCOMPARE(m_grid->card("u-b")->timeText(), QStringLiteral("1j 0m"));
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QVERIFY(sheet);
        QTest::mouseClick(sheet->payButton(), Qt::LeftButton);
        QTRY_COMPARE(m_closed, 1);
        // The line is still added, at a price of 0, and the session ends as usual.
        QCOMPARE(m_orders->currentOrder()->items.size(), 1);
        QCOMPARE(m_orders->currentOrder()->items.first().product.price, 0.0);
        QCOMPARE(storedSession("s-1").finalAmount, std::optional<double>(0));
    }

    void addOrderTwiceReusesTheOrder()
    {
        seed().unit("u-a", "PS 1");
        seed().session("s-1", "u-a", kNow.addSecs(-300), 12000);
        openGrid();
        QTest::mouseClick(occupiedSheetOf("u-a")->addOrderButton(), Qt::LeftButton);
        QTRY_COMPARE(m_closed, 1);
        const QString orderId = m_orders->currentOrder()->id;
        // The link is stored with the first click. It is what leads the second click back to the
        // same order.
        QCOMPARE(storedSession("s-1").orderId, std::optional<QString>(orderId));
        QVERIFY(m_orders->currentOrder()->items.isEmpty());

        m_grid->load();
        // The first sheet has to be gone before the next tap, or the test would press the button
        // of the old one.
        QTRY_VERIFY(!m_grid->occupiedSheet());
        QTest::mouseClick(occupiedSheetOf("u-a")->addOrderButton(), Qt::LeftButton);
        QTRY_COMPARE(m_closed, 2);
        QCOMPARE(m_orders->currentOrder()->id, orderId);
    }

    void packageSheetAndExtension()
    {
        seed().unit("u-a", "PS 1");
        // Started at 08:10 with 45 minutes booked, so it ended at 08:55 and is 300 seconds over at
        // 09:00.
        seed().session("s-1", "u-a", kNow.addSecs(-3000), 12000, 2700);
        // Written directly to the table, so the session's own duration stays at 2700. The row
        // serves only the list in the sheet: 930 seconds are 15.5 minutes and appear as 16.
        QVERIFY(local()
                    .database()
                    ->prepare("INSERT INTO billing_session_extensions (id, sessionId, extendedDurationSeconds, "
                              "extendedAt, cashierName) VALUES ('e-1', 's-1', 930, ?, 'Sari')")
                    .bindAll(IsoTime::toLocalIso(kNow.addSecs(-3300)))
                    .exec()
                    .isOk());
        openGrid();
        QCOMPARE(m_grid->card("u-a")->statusText(), QStringLiteral("Waktu Habis"));
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QVERIFY(sheet);
        // The end is the start plus the stored duration, and the package price is 12000 * 45 / 60
        // = 9000.
        const QList<QPair<QString, QString>> rows = { { "Mulai", "08:10" }, { "Estimasi Selesai", "08:55" },
            { "Sisa Waktu", "HABIS" }, { "Harga Paket", "Rp9000" } };
        QCOMPARE(sheet->infoRows(), rows);
        QCOMPARE(sheet->extensionLines(), QStringList { "+ 16 menit pukul 08:05" });
        settle(sheet);
        ScreenshotFolder(*this).save(*m_grid, "occupied_sheet_package.png");

        QTest::mouseClick(sheet->extendButton(), Qt::LeftButton);
        ExtendDialog *dialog = sheet->extendDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->minutesLabel()->text(), QStringLiteral("60 menit"));
        QCOMPARE(dialog->priceLabel()->text(), QStringLiteral("Rp12000"));
        // The dialog starts at 60 and goes down in steps of 15; the fourth and fifth click must
        // not take it below 15.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(dialog->minusButton(), Qt::LeftButton);
        QCOMPARE(dialog->minutes(), 15);
        // Back to 30 minutes, half an hour at 12000, hence 6000.
        QTest::mouseClick(dialog->plusButton(), Qt::LeftButton);
        QCOMPARE(dialog->priceLabel()->text(), QStringLiteral("Rp6000"));
        settle(dialog);
        ScreenshotFolder(*this).save(*m_grid, "extend_dialog.png");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_grid->occupiedSheet());
        const BillingSession extended = storedSession("s-1");
        // The 30 minutes are added to the booked length, not counted from now: 2700 + 1800 = 4500,
        // less the 3000 already gone, leaves 1500 seconds, the 25m 0d on the card. The expired
        // session is running again.
        QCOMPARE(extended.durationSeconds, std::optional<qint64>(2700 + 1800));
        QCOMPARE(extended.status, QStringLiteral("running"));
        QCOMPARE(m_grid->card("u-a")->statusText(), QStringLiteral("Paket Waktu"));
        QCOMPARE(m_grid->card("u-a")->timeText(), QStringLiteral("25m 0d"));

        // "Batal" adds nothing.
        sheet = occupiedSheetOf("u-a");
        QTest::mouseClick(sheet->extendButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->extendDialog() && sheet->extendDialog()->isVisible());
        QTest::mouseClick(sheet->extendDialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->extendDialog());
        // The two are the seeded row and the extension confirmed above; the cancelled dialog added
        // none.
        QCOMPARE(m_sessions->getExtensions("s-1")->size(), 2);
    }

    void moveUnit()
    {
        seed().unit("u-a", "PS 1");
        seed().unit("u-b", "PS 2");
        seed().unit("u-c", "PS 3");
        // All three units are occupied, so there is nowhere to move to and the first click may
        // only bring the notice.
        seed().session("s-1", "u-a", kNow.addSecs(-60), 12000);
        seed().session("s-2", "u-b", kNow.addSecs(-60), 12000);
        seed().session("s-3", "u-c", kNow.addSecs(-60), 12000);
        openGrid();
        OccupiedUnitSheet *sheet = occupiedSheetOf("u-a");
        QTest::mouseClick(sheet->moveButton(), Qt::LeftButton);
        QCOMPARE(noticeOf(m_grid.get()), QStringLiteral("Tidak ada Unit kosong lain."));
        QVERIFY(!sheet->moveDialog());
        QVERIFY(sheet->moveButton()->isEnabled());
        sheet->done(QDialog::Rejected);
        QTRY_VERIFY(!m_grid->occupiedSheet());

        // Frees u-c behind the grid's back, without an order and with nothing to pay. The load
        // that follows brings the grid up to date, as its timer would take 60 seconds.
        QVERIFY(m_sessions->endSession("s-3", std::nullopt, 0).isOk());
        m_grid->load();
        sheet = occupiedSheetOf("u-a");
        QTest::mouseClick(sheet->moveButton(), Qt::LeftButton);
        MoveUnitDialog *dialog = sheet->moveDialog();
        QVERIFY(dialog);
        // Only PS 3 may be listed: PS 2 is occupied, and PS 1 is the unit the session is already
        // on.
        QCOMPARE(dialog->entries().size(), 1);
        QCOMPARE(dialog->entries().first()->text(), QStringLiteral("PS 3"));
        QTest::mouseClick(dialog->entries().first(), Qt::LeftButton);
        QTRY_VERIFY(!m_grid->occupiedSheet());
        // The session keeps its id and changes its unit, so the old card becomes free and the new
        // one shows the same open time.
        QCOMPARE(storedSession("s-1").unitId, QStringLiteral("u-c"));
        QCOMPARE(m_grid->card("u-a")->statusText(), QStringLiteral("Kosong"));
        QCOMPARE(m_grid->card("u-c")->statusText(), QStringLiteral("Main Bebas"));
    }

    void reloadsWhileShownAndOnPull()
    {
        BillingUnitGridScreen &grid = openGrid(20ms);
        QVERIFY(grid.isReloadTimerActive());
        // Seeded after the grid is open and without a call to load(), so only the timer can bring
        // the card up.
        seed().unit("u-a", "PS 1");
        QTRY_VERIFY(grid.card("u-a"));
        grid.hide();
        // A hidden grid must not go on reading the database; showing it again starts the timer
        // anew.
        QVERIFY(!grid.isReloadTimerActive());
        grid.show();
        QVERIFY(grid.isReloadTimerActive());

        // A pull from the top reloads at once and opens no sheet.
        BillingUnitGridScreen &pulled = openGrid(60s);
        // The second openGrid() has destroyed the first screen, so `grid` must not be used from
        // here on. With 60 seconds between reloads, only the pull can make u-b appear.
        seed().unit("u-b", "PS 2");
        QVERIFY(!pulled.card("u-b"));
        BillingUnitCard *card = pulled.card("u-a");
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 10));
        // The release is built by hand 5 pixels beyond the pull distance and sent straight to the
        // pressed card, whether or not that point still lies within it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 10 + BillingUnitGridScreen::kPullDistance + 5),
            card->mapToGlobal(QPointF(20, 10 + BillingUnitGridScreen::kPullDistance + 5)), Qt::LeftButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(card, &release);
        // Checked without waiting, as the reload has to be done by the time the release has been
        // handled.
        QVERIFY(pulled.card("u-b"));
        // Press and release on the same free card would otherwise count as a tap, so the pull has
        // to take precedence over it.
        QVERIFY(!pulled.startSheet());
    }
};

QIV_TEST_CLASS(TestBillingUnitGridScreen)
#include "tst_billing_unit_grid_screen.moc"
