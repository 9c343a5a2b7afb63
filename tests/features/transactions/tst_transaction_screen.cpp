#include "features/transactions/history_row_delegate.h"
#include "features/transactions/history_table_model.h"
#include "features/transactions/transaction_screen.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "store/sales/shift_store.h"
#include "store/sales/transaction_dao.h"
#include "support/cloud_fixture.h"
#include "support/fake_lan_printer.h"
#include "support/screenshot_folder.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Wednesday 12 Mar 2025, 10:05; the shift opened at 08:00 with Rp 500.000.
const QDateTime kHistoryNow(QDate(2025, 3, 12), QTime(10, 5));
// The tests derive other shifts from this start: minus ten hours gives 22:00 on 11 March, plus two
// hours gives 10:00. Against kHistoryNow it is 125 minutes back, which the banner shows as "2j
// 5m".
const QDateTime kHistoryShiftStart(QDate(2025, 3, 12), QTime(8, 0));

// Builds a completed-looking sale with one item and one payment, both for the full total. Sales
// given the same orderId but different ids are the parts of a split payment. An empty shift puts
// the sale on the card of the unknown shift.
Transaction screenSale(const QString &id, const QString &orderId, const QString &number, const QTime &at, double total,
    const QString &method, const std::optional<QString> &shift)
{
    Transaction sale(id, orderId, number, QStringLiteral("dine_in"), QStringLiteral("Sari"),
        { TransactionItem(QStringLiteral("p1"), QStringLiteral("Kopi"), 1, total, total) }, total, 0, total,
        { Payment(method, total, std::nullopt, QStringLiteral("x")) });
    // Only the time varies, the day is that of the fixed clock. Rows are listed newest first, so
    // these times decide which row a test expects on top.
    sale.createdAt = QDateTime(kHistoryNow.date(), at);
    // Both times agree by default. A test that needs a sale made before the running shift but paid
    // during it overwrites paidAt afterwards.
    sale.paidAt = sale.createdAt;
    sale.shiftId = shift;
    return sale;
}

// Looks for a label first and then for a button of any kind, since the screen uses both for its
// texts.
QString screenText(QWidget *root, const QString &name)
{
    if (auto *label = root->findChild<QLabel *>(name))
        return label->text();
    if (auto *button = root->findChild<QAbstractButton *>(name))
        return button->text();
    // A widget that isn't there gives a text no test expects, so the comparison fails with a
    // readable message instead of a null pointer being followed.
    return QStringLiteral("<none>");
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so a test starts with a
// new database and no screen. The collaborators are owned here and handed to the screen as plain
// pointers or captured in callbacks, so they must live longer than the window.
class TestTransactionScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<MultiPrinterManager> m_printers;
    std::unique_ptr<CustomerStore> m_customers;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<SyncManagerService> m_sync;
    std::unique_ptr<ShiftStore> m_shifts;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its Qt child. Valid from openScreen() until cleanup() resets the
    // window.
    TransactionScreen *m_screen = nullptr;
    // Started once for the whole run and cleared before each test.
    FakeLanPrinter m_printer;
    // Sales the screen asked to open, in the order of the taps; the size tells whether a tap
    // opened something.
    QList<Transaction> m_opened;
    // One entry per question, as title, message and button text joined by a vertical bar.
    QStringList m_asked;
    // The answer the range picker gives next. Empty after init(), which returns no range to the
    // screen.
    std::optional<DateRangeDialog::Range> m_nextRange;
    // First and last day the screen last offered to the picker.
    std::optional<std::pair<QDate, QDate>> m_pickerBounds;

    // Belongs to the cloud fixture, so it may be used only between init() and cleanup().
    LocalDatabase &db() { return m_cloud->database(); }

    // A failed QVERIFY marks the test as failed but returns from this helper only; the calling
    // test runs on.
    void insert(const Transaction &sale) { QVERIFY(TransactionDao(db()).insert(sale).isOk()); }

    // The till of the tests: shift open since 08:00 (from the signed-in
    // state when `fromAuth`, else only as an "open" row pulled from the cloud).
    void openScreen(bool fromAuth = true)
    {
        // Written before AuthProvider is built on the same preferences, so the running shift is
        // already there whenever it reads them.
        Preferences &prefs = m_cloud->preferences();
        if (fromAuth) {
            prefs.setString(QStringLiteral("shiftStartTime"), IsoTime::toLocalIso(kHistoryShiftStart));
            prefs.setDouble(QStringLiteral("initialCash"), 500000);
        }
        // Comes first because both the printer manager and the auth provider are given this
        // object.
        m_outlet = std::make_unique<OutletInfo>(db(), prefs);
        m_printers = std::make_unique<MultiPrinterManager>(db(), prefs, *m_outlet);
        m_customers = std::make_unique<CustomerStore>(db());
        AuthProvider::Collaborators authWith;
        authWith.secrets = &m_cloud->secrets();
        authWith.outlet = m_outlet.get();
        // No artificial waits, so signing in and checking a PIN add no time to the run.
        authWith.signInDelay = 0ms;
        authWith.pinCheckDelay = 0ms;
        m_auth = std::make_unique<AuthProvider>(db(), prefs, std::move(authWith));
        m_sync = std::make_unique<SyncManagerService>(db(), m_cloud->stores().sync(), m_cloud->api());
        m_shifts = std::make_unique<ShiftStore>(db());

        TransactionScreen::Collaborators with;
        with.auth = m_auth.get();
        with.outlet = m_outlet.get();
        with.sync = m_sync.get();
        with.printers = m_printers.get();
        // Captures the bare pointer of the store. This holds because cleanup() destroys the window
        // before the customers.
        with.customerPoints = [customers = m_customers.get()](const QString &id) { return customers->points(id); };
        // Takes the path of the database file rather than the LocalDatabase object the inserts go
        // through. The rows of a load turn up later, which is why tests await reload() or use
        // QTRY_COMPARE after a sync event.
        with.readWindow = HistoryLoads::onWorker(db().filePath());
        // Asks the database at each call, so a shift row seeded before openScreen() is found
        // without any signed-in state.
        with.openShift = [this] { return m_shifts->newestOpen(); };
        with.downloadHistory = [this](QString from, QString to) {
            return m_cloud->api().syncTransactionsFromServer(std::move(from), std::move(to));
        };
        // Records the sale instead of opening a detail page, so the list stays in front and
        // further taps reach it.
        with.openDetail = [this](TransactionScreen &, const Transaction &sale) { m_opened.append(sale); };
        // Answers at once without a dialog, which would otherwise block the test. The range
        // currently chosen, passed as the last argument, is not looked at.
        with.pickRange = [this](QWidget *, QDate first, QDate last, DateRangeDialog::Range) {
            m_pickerBounds = std::make_pair(first, last);
            return m_nextRange;
        };
        // Answers yes at once and keeps the texts, so a test can check both that a question came
        // and what it said.
        with.ask = [this](QWidget *, const QString &title, const QString &message, QivDialogType, const QString &button,
                       const std::optional<QString> &) -> std::optional<bool> {
            m_asked << title + QLatin1Char('|') + message + QLatin1Char('|') + button;
            return true;
        };
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_screen = new TransactionScreen(std::move(with), m_window.get());
        // The window has no layout, so the screen does not follow its size. A test that resizes
        // one must resize the other as well.
        m_screen->resize(m_window->size());
        m_window->show();
        // Until the window is exposed, isVisible(), cell rectangles and mouse clicks can't be
        // relied on.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Runs the event loop until the load is done, so a test may read the first rows straight
        // away. With many shifts, further cards can still be on their way after this.
        QCoro::waitFor(m_screen->reload());
    }

    // Top to bottom, as laid out (a card made later sits where its shift belongs).
    template <typename W> QList<W *> inPlaceOrder(const QString &name)
    {
        // Lets pending layout work finish, otherwise a new card would still report an old
        // position.
        QCoreApplication::processEvents();
        QList<W *> found = m_screen->findChildren<W *>(name);
        // findChildren() does not go by position: the card of a shift opened later may be created
        // last and yet sit on top. Sorting by the y position within the screen gives the order a
        // user sees. Hidden widgets are in the list too, so the table of a folded card keeps its
        // place in it.
        std::stable_sort(found.begin(), found.end(),
            [this](W *a, W *b) { return a->mapTo(m_screen, QPoint()).y() < b->mapTo(m_screen, QPoint()).y(); });
        return found;
    }
    QList<QTableView *> tables() { return inPlaceOrder<QTableView>(QStringLiteral("shiftTable")); }

    // The row of `table` whose "No. Order" reads `number`; -1 when none.
    int rowOf(QTableView *table, const QString &number)
    {
        // Compares the whole displayed number. A folded split shows the number without the part's
        // ending, so "A-12" finds the split and "A-12-S2" finds a part of it, and that only once
        // the split is open.
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row, HistoryTableModel::Number).data().toString() == number)
                return row;
        }
        return -1;
    }

    // Clicks the middle of a cell, or of the part of it that inCell works out from the cell's
    // rectangle. Tests pass the delegate's own arrowRect, detailRect and printRect, so a click
    // follows the icon if the delegate moves it.
    void clickAt(QTableView *table, int row, int column, std::function<QRect(const QRect &)> inCell = {})
    {
        QCoreApplication::processEvents(); // new cards are shown and laid out on the next turn
        const QRect cell = table->visualRect(table->model()->index(row, column));
        const QPoint at = inCell ? inCell(cell).center() : cell.center();
        // visualRect() is in viewport coordinates and the view takes its mouse events there, so
        // the viewport is clicked and not the table.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    }

    void click(const QString &name)
    {
        auto *button = m_screen->findChild<QAbstractButton *>(name);
        // Stops before the null pointer is used and names the button that was not found.
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The message the snack bar shows at this moment; empty when the window has no bar or the bar
    // shows nothing.
    QString notice()
    {
        QivSnackBar *bar = QivSnackBar::forWindow(m_screen);
        return bar && bar->current() ? bar->current()->message : QString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_printer.start()); }

    void init()
    {
        // Set before anything else is made, so the fixture and the stores never see the real time.
        Clock::setFixed(kHistoryNow);
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        m_opened.clear();
        m_asked.clear();
        m_nextRange.reset();
        m_printer.clear();
    }

    // Takes things down in the reverse order of openScreen(): the window with its screen first, as
    // it refers to the rest, then the stores and services, and the fixture last because it owns
    // the database they use. Changing this order leaves pointers to destroyed objects.
    void cleanup()
    {
        m_window.reset();
        m_shifts.reset();
        m_sync.reset();
        m_auth.reset();
        m_customers.reset();
        m_printers.reset();
        m_outlet.reset();
        m_cloud.reset();
        Clock::reset();
    }

    // Two shifts and the unknown one, a split payment folded and opened,
    // totals by class, the banner of the running shift.
    void shiftsSplitRowsAndTotals()
    {
        const QString morning = IsoTime::toLocalIso(kHistoryShiftStart);
        // Ten hours before 08:00, that is 22:00 on the day before.
        const QString night = IsoTime::toLocalIso(kHistoryShiftStart.addSecs(-10 * 3600));
        // Part two of order o-12 is inserted before part one, so the grouping can't lean on parts
        // arriving in order.
        insert(screenSale("s2", "o-12", "A-12-S2", QTime(9, 40), 600000, "qris_7", morning));
        insert(screenSale("s1", "o-12", "A-12-S1", QTime(9, 30), 640000, "cash", morning));
        insert(screenSale("a13", "a13", "A-13", QTime(9, 0), 12400, "edc_3", morning));
        Transaction voided = screenSale("a14", "a14", "A-14", QTime(8, 30), 5000, "cash", morning);
        voided.status = QStringLiteral("voided");
        insert(voided);
        // Paid after the shift started, sold in the night shift.
        Transaction night1 = screenSale("n1", "n1", "N-01", QTime(1, 0), 950, "cash", night);
        // Made at 01:00, it gets into the default range by its payment at 08:10, as that range
        // starts with the running shift. Its shift id still puts it on the night card.
        night1.paidAt = QDateTime(kHistoryNow.date(), QTime(8, 10));
        insert(night1);
        insert(screenSale("c1", "c1", "C-01", QTime(9, 50), 20000, "transfer_bank", std::nullopt));
        openScreen();

        // Nothing follows the dash, since openScreen() stores a start time and the cash but no
        // cashier's name.
        QCOMPARE(screenText(m_screen, "bannerTitle"), QStringLiteral("Shift Aktif — "));
        // 08:00 to 10:05 is two hours and five minutes; the opening cash comes from the 500000 in
        // the preferences. Only the end of the line is compared.
        QVERIFY(screenText(m_screen, "bannerLine").endsWith(QStringLiteral(" · Berjalan 2j 5m · Modal: Rp 500.000")));
        QCOMPARE(screenText(m_screen, "bannerBadge"), QStringLiteral("2j 5m"));

        const QStringList titles = [this] {
            QStringList list;
            for (QToolButton *title : m_screen->findChildren<QToolButton *>(QStringLiteral("shiftTitle")))
                list << title->text();
            return list;
        }();
        QCOMPARE(titles.size(), 3);
        QVERIFY(titles[0].startsWith(QStringLiteral("Shift | ")));
        QVERIFY(titles[0].endsWith(QStringLiteral(" | Kasir: Sari")));
        // The unknown shift comes last although its sale at 09:50 is the newest of them all.
        QCOMPARE(titles[2], QStringLiteral("Shift Tidak Diketahui"));

        // Six sales were inserted, so both parts of the split are counted singly and the voided
        // sale is counted too.
        QVERIFY(screenText(m_screen, "summaryCount").contains(QStringLiteral("<b>6</b>")));
        // 640000 + 950 = 640950, rounded to 641 thousand. With the voided 5000 it would read 646,
        // so voided sales count as sales but not as money.
        QVERIFY(screenText(m_screen, "summaryCash").contains(QStringLiteral("<b>Rp 641rb</b>")));
        QVERIFY(screenText(m_screen, "summaryClass_QRIS").contains(QStringLiteral("<b>Rp 600rb</b>")));
        // 12400 rounds down to 12 thousand.
        QVERIFY(screenText(m_screen, "summaryClass_EDC").contains(QStringLiteral("<b>Rp 12rb</b>")));
        QVERIFY(screenText(m_screen, "summaryClass_Transfer").contains(QStringLiteral("<b>Rp 20rb</b>")));

        QTableView *morningTable = tables().at(0);
        // The split has a row of its own, numbered without "-S1" or "-S2".
        const int split = rowOf(morningTable, QStringLiteral("A-12"));
        QVERIFY(split >= 0);
        QAbstractItemModel *model = morningTable->model();
        QCOMPARE(model->index(split, HistoryTableModel::Items).data().toString(), QStringLiteral("Split Payment (2x)"));
        // The sum of its parts: 640000 + 600000.
        QCOMPARE(model->index(split, HistoryTableModel::Total).data().toString(), QStringLiteral("Rp 1.240.000"));
        QCOMPARE(model->index(split, HistoryTableModel::Payment).data().toString(), QStringLiteral("Multi"));
        // The folded split, A-13 and the voided A-14. Opening the split adds its two parts below
        // it, which makes five.
        QCOMPARE(model->rowCount(), 3);
        clickAt(morningTable, split, HistoryTableModel::Actions, &HistoryRowDelegate::arrowRect);
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(), 5);
        // The part paid at 09:40 stands directly under the split, above the one from 09:30.
        QCOMPARE(model->index(split + 1, HistoryTableModel::Number).data().toString(), QStringLiteral("A-12-S2"));
        QVERIFY(model->index(split + 1, HistoryTableModel::Time).data().toString().startsWith(QStringLiteral("↳")));

        // The opened split stays open after a reload.
        Q_EMIT m_sync->onSyncComplete();
        // The signal offers nothing to wait on, so a reload is awaited directly before the rows
        // are read.
        QCoro::waitFor(m_screen->reload());
        QCOMPARE(tables().at(0)->model()->rowCount(), 5);
        const int voidRow = rowOf(tables().at(0), QStringLiteral("A-14"));
        QCOMPARE(tables().at(0)->model()->index(voidRow, HistoryTableModel::Status).data().toString(),
            QStringLiteral("VOID"));

        ScreenshotFolder shots(*this);
        shots.save(*m_window, QStringLiteral("history_1280.png"));
        click(QStringLiteral("filterToggle"));
        shots.save(*m_window, QStringLiteral("history_filters_1280.png"));
        m_window->resize(800, 800);
        m_screen->resize(800, 800);
        QCoreApplication::processEvents();
        shots.save(*m_window, QStringLiteral("history_filters_800.png"));
    }

    // At 1024 x 768 in the application's look: order types and payment methods read as the rest of the
    // till names them, never as their keys, and no column title or order number is cut.
    void labelsAndWidthsInTheAppLook()
    {
        // Created before the screen so that the columns are measured with the fonts of this look.
        AppLookScope look;
        const QString morning = IsoTime::toLocalIso(kHistoryShiftStart);
        Transaction member = screenSale("m1", "m1", "QIV-20250312-00042", QTime(9, 0), 18000, "cash", morning);
        member.orderType = QStringLiteral("member");
        Transaction walkIn = screenSale("w1", "w1", "W-1", QTime(9, 10), 21000, "qris_pm_5", morning);
        walkIn.orderType = QStringLiteral("lainnya");
        // This payment carries a readable name, which the Payment column shows as it is. The next
        // sale carries only its key as a name, so the column falls back to "QRIS".
        walkIn.payments = { Payment(QStringLiteral("qris_pm_5"), 21000, std::nullopt, QStringLiteral("QRIS BCA")) };
        Transaction older = screenSale("d1", "d1", "D-1", QTime(9, 20), 9000, "qris_pm_6", morning);
        older.payments = { Payment(QStringLiteral("qris_pm_6"), 9000, std::nullopt, QStringLiteral("qris_pm_6")) };
        for (const Transaction &sale : { member, walkIn, older })
            insert(sale);
        openScreen();
        m_window->resize(1024, 768);
        m_screen->resize(1024, 768);
        QCoreApplication::processEvents();

        QTableView *table = tables().at(0);
        QAbstractItemModel *model = table->model();
        const auto cell = [&](const char *number, int column) {
            return model->index(rowOf(table, QLatin1String(number)), column).data().toString();
        };
        QCOMPARE(cell("QIV-20250312-00042", HistoryTableModel::Type), QStringLiteral("Pelanggan"));
        QCOMPARE(cell("W-1", HistoryTableModel::Type), QStringLiteral("Lainnya"));
        // This sale kept the "dine_in" that screenSale() gives by default.
        QCOMPARE(cell("D-1", HistoryTableModel::Type), QStringLiteral("Meja"));
        QCOMPARE(cell("W-1", HistoryTableModel::Payment), QStringLiteral("QRIS BCA"));
        QCOMPARE(cell("D-1", HistoryTableModel::Payment), QStringLiteral("QRIS"));

        // Measured in bold, the wider form of the header font. Each column must leave at least 16
        // pixels beyond its title. The loop ends before Actions, whose cells hold the arrow and
        // the icons.
        QFont bold = table->horizontalHeader()->font();
        bold.setBold(true);
        const QFontMetrics header(bold);
        for (int column = 0; column < HistoryTableModel::Actions; ++column) {
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(table->columnWidth(column) >= header.horizontalAdvance(title) + 16, qPrintable(title));
        }
        QVERIFY(table->columnWidth(HistoryTableModel::Number)
            >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("QIV-20250312-00042")) + 16);
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("history_app_look_1024.png"));
    }

    // A reload after sync events keeps the cards of the shifts still shown,
    // with their folds, and changes only their rows; a shift gone loses its
    // card, a new one gets a card in its place.
    void reloadKeepsCardsAndFolds()
    {
        const QString morning = IsoTime::toLocalIso(kHistoryShiftStart);
        const QString night = IsoTime::toLocalIso(kHistoryShiftStart.addSecs(-10 * 3600));
        insert(screenSale("m1", "m1", "M-01", QTime(9, 0), 1000, "cash", morning));
        Transaction late = screenSale("n1", "n1", "N-01", QTime(1, 0), 950, "cash", night);
        late.paidAt = QDateTime(kHistoryNow.date(), QTime(8, 10));
        insert(late);
        insert(screenSale("c1", "c1", "C-01", QTime(9, 50), 20000, "cash", std::nullopt));
        openScreen();
        const auto titles = [this] { return inPlaceOrder<QToolButton>(QStringLiteral("shiftTitle")); };
        QCOMPARE(titles().size(), 3);
        // Kept as a pointer: finding the same widget after the reload shows that the card was kept
        // and not rebuilt.
        QToolButton *nightTitle = titles().at(1);
        nightTitle->click();
        // Unchecked means folded.
        QVERIFY(!nightTitle->isChecked());
        QTableView *morningTable = tables().at(0);

        insert(screenSale("m2", "m2", "M-02", QTime(9, 55), 2000, "cash", morning));
        // This was the only sale without a shift, so the card of the unknown shift has nothing
        // left to show. Plain SQL leaves the screen unaware until the sync signal.
        QVERIFY(db().database()->execScript("DELETE FROM transactions WHERE id = 'c1'"));
        Q_EMIT m_sync->onSyncComplete();
        // The load started by the signal ends later, so the row count is polled. Once it is two,
        // the other changes of the same reload are checked without waiting.
        QTRY_COMPARE(tables().at(0)->model()->rowCount(), 2);
        QCOMPARE(tables().at(0), morningTable);
        // 09:55 is newer than 09:00, so the new sale takes the first row and M-01 moves down.
        QCOMPARE(rowOf(morningTable, QStringLiteral("M-02")), 0);
        QCOMPARE(titles().size(), 2);
        QCOMPARE(titles().at(1), nightTitle);
        QVERIFY(!nightTitle->isChecked());
        QVERIFY(!tables().at(1)->isVisible());
        // The sales' indexes moved: a tap still opens the sale it shows.
        clickAt(morningTable, rowOf(morningTable, QStringLiteral("M-01")), HistoryTableModel::Customer);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().id, QStringLiteral("m1"));

        // A shift opened since comes first, as a new card.
        const QString noon = IsoTime::toLocalIso(kHistoryShiftStart.addSecs(2 * 3600));
        // This shift starts at 10:00, two hours after the morning one, so its card goes on top
        // although it is created last.
        insert(screenSale("d1", "d1", "D-01", QTime(10, 1), 3000, "cash", noon));
        Q_EMIT m_sync->onSyncComplete();
        QTRY_COMPARE(titles().size(), 3);
        QCOMPARE(rowOf(tables().at(0), QStringLiteral("D-01")), 0);
        QCOMPARE(tables().at(1), morningTable);
        QCOMPARE(titles().at(2), nightTitle);
    }

    // Every cell of the table fits its column in the bold it may be drawn
    // in: a long name of narrow letters beside a shorter one of wide
    // letters, amounts of ten digits, the total of a split larger than
    // any of its parts, an opened part's time; also after a sync event
    // brings a wider sale into a card already shown.
    void widestTextOfEachColumnFits()
    {
        AppLookScope look;
        const QString morning = IsoTime::toLocalIso(kHistoryShiftStart);
        for (int i = 0; i < 9; ++i) {
            Transaction narrow = screenSale(QStringLiteral("i%1").arg(i), QStringLiteral("i%1").arg(i),
                QStringLiteral("I-%1").arg(i), QTime(8, 10 + i), 1000, "cash", morning);
            // Twenty-one characters plus 12 to 20 more, so up to 41, all narrow. The name in
            // capitals below has only 23 but wide ones, so a column sized by counting characters
            // would come out wrong.
            narrow.customerName = QStringLiteral("Ilii Fitri Lilik Iii ") + QString(i + 12, QLatin1Char('i'));
            insert(narrow);
        }
        Transaction wide = screenSale("w1", "w1", "QIV-20250312-00042", QTime(8, 30), 999999999, "qris_pm_9", morning);
        wide.customerName = QStringLiteral("WOWO MAMAM WAWAN WIWOKO");
        wide.cashierName = QStringLiteral("Wulan Maharani Wijayakusuma");
        wide.tableName = QStringLiteral("VIP Teras Belakang Lantai 2");
        wide.orderType = QStringLiteral("katering_kantor_mingguan");
        wide.payments = { Payment(
            QStringLiteral("qris_pm_9"), 999999999, std::nullopt, QStringLiteral("QRIS Bank Mandiri Wisma Muamalat")) };
        insert(wide);
        insert(screenSale("s1", "o-9", "B-9-S1", QTime(9, 0), 900000000, "cash", morning));
        insert(screenSale("s2", "o-9", "B-9-S2", QTime(9, 1), 900000000, "cash", morning));
        openScreen();

        // Goes through each row and each column before Actions and stops at the first text that
        // does not fit. The argument tells in the failure message which of the two passes it was.
        const auto checkFits = [this](const char *when) {
            QTableView *table = tables().at(0);
            QFont bold = table->font();
            bold.setBold(true);
            const QFontMetrics cell(bold);
            QAbstractItemModel *model = table->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < HistoryTableModel::Actions; ++column) {
                    const QString text = model->index(row, column).data().toString();
                    QVERIFY2(table->columnWidth(column) >= cell.horizontalAdvance(text) + 16,
                        qPrintable(QLatin1String(when) + QLatin1String(": ") + text));
                }
            }
        };
        QTableView *table = tables().at(0);
        const int split = rowOf(table, QStringLiteral("B-9"));
        QCOMPARE(table->model()->index(split, HistoryTableModel::Total).data().toString(),
            QStringLiteral("Rp 1.800.000.000"));
        // Opened before measuring, so the parts' times with their leading arrow are among the
        // texts checked.
        clickAt(table, split, HistoryTableModel::Actions, &HistoryRowDelegate::arrowRect);
        QCoreApplication::processEvents();
        QVERIFY(table->model()
                    ->index(split + 1, HistoryTableModel::Time)
                    .data()
                    .toString()
                    .startsWith(QStringLiteral("↳")));
        checkFits("opened");

        // Eleven digits and a longer name than before, so the Total and Customer columns have to
        // grow in a card that already has its widths.
        Transaction wider = screenSale("x1", "x1", "QIV-20250312-00043", QTime(9, 30), 12345678901.0, "cash", morning);
        wider.customerName = QStringLiteral("WOWO MAMAM WAWAN WIWOKO MUWARMAN");
        insert(wider);
        Q_EMIT m_sync->onSyncComplete();
        QTRY_COMPARE(rowOf(tables().at(0), QStringLiteral("QIV-20250312-00043")), 0);
        // The same table as before, so the widths were worked out again and not merely set on a
        // new card.
        QCOMPARE(tables().at(0), table);
        checkFits("after the sync event");
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("history_widest_texts_1280.png"));
    }

    // A sync event that brings a sale of one shift lays out that shift's
    // card only: the other cards keep their rows as they are, and a tap on
    // one still opens the sale it shows though the sales' indexes moved.
    void syncEventLaysOutOnlyTheShiftThatChanged()
    {
        const QString morning = IsoTime::toLocalIso(kHistoryShiftStart);
        const QString night = IsoTime::toLocalIso(kHistoryShiftStart.addSecs(-10 * 3600));
        insert(screenSale("m1", "m1", "M-01", QTime(9, 0), 1000, "cash", morning));
        Transaction late = screenSale("n1", "n1", "N-01", QTime(1, 0), 950, "cash", night);
        late.paidAt = QDateTime(kHistoryNow.date(), QTime(8, 10));
        insert(late);
        // Two parts of one order in the night shift, paid at 08:20 so that the default range
        // includes them. Folded, they make one row beside N-01.
        for (const auto &[id, number, at] :
            { std::tuple("n2", "N-02-S1", QTime(0, 30)), std::tuple("n3", "N-02-S2", QTime(0, 31)) }) {
            Transaction part = screenSale(id, "o-n2", number, at, 500, "cash", night);
            part.paidAt = QDateTime(kHistoryNow.date(), QTime(8, 20));
            insert(part);
        }
        openScreen();
        QCOMPARE(tables().size(), 2);
        QTableView *nightTable = tables().at(1);
        QAbstractItemModel *nightRows = nightTable->model();
        // The spies start after the first load, so they count only what later events cause. Reset,
        // layout change and row removal together show whether the night rows were disturbed.
        QSignalSpy nightReset(nightRows, &QAbstractItemModel::modelReset);
        QSignalSpy nightLayout(nightRows, &QAbstractItemModel::layoutChanged);
        QSignalSpy nightRemoved(nightRows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy morningReset(tables().at(0)->model(), &QAbstractItemModel::modelReset);

        // Newer than every sale shown, so every sale's index moves by one.
        insert(screenSale("m2", "m2", "M-02", QTime(9, 55), 2000, "cash", morning));
        Q_EMIT m_sync->onSyncComplete();
        QTRY_COMPARE(rowOf(tables().at(0), QStringLiteral("M-02")), 0);
        // Exactly one reset: the morning card is laid out once for the event.
        QCOMPARE(morningReset.size(), 1);
        QCOMPARE(nightReset.size(), 0);
        QCOMPARE(nightLayout.size(), 0);
        QCOMPARE(nightRemoved.size(), 0);
        QCOMPARE(tables().at(1), nightTable);
        clickAt(nightTable, rowOf(nightTable, QStringLiteral("N-01")), HistoryTableModel::Customer);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().id, QStringLiteral("n1"));

        // Opening a split lays out its own card only.
        clickAt(nightTable, rowOf(nightTable, QStringLiteral("N-02")), HistoryTableModel::Actions,
            &HistoryRowDelegate::arrowRect);
        // N-01, the split and its two parts.
        QTRY_COMPARE(nightRows->rowCount(), 4);
        QCOMPARE(morningReset.size(), 1);
        // A sale voided elsewhere reads anew in its row.
        QVERIFY(db().database()->execScript("UPDATE transactions SET status = 'voided' WHERE id = 'n1'"));
        Q_EMIT m_sync->onSyncComplete();
        QTRY_COMPARE(
            nightRows->index(rowOf(nightTable, QStringLiteral("N-01")), HistoryTableModel::Status).data().toString(),
            QStringLiteral("VOID"));
        // Neither opening the night split nor the voided night sale has reset the morning rows
        // since.
        QCOMPARE(morningReset.size(), 1);
    }

    // More shifts than a screen shows: their cards arrive over several
    // turns, each once and in shift order, also when a sync event reloads
    // the page before the last of them is made.
    void manyShiftsArriveInOrderAcrossAReload()
    {
        // One shift for each full hour, with its start as the shift id.
        const auto shiftAt
            = [](int hour) { return IsoTime::toLocalIso(QDateTime(kHistoryNow.date(), QTime(hour, 0))); };
        for (int hour = 0; hour < 10; ++hour) {
            for (int sale = 1; sale <= 3; ++sale) {
                const QString number = QStringLiteral("S%1-%2").arg(hour).arg(sale);
                // Sales at ten, twenty and thirty minutes past the hour, so number 3 is the newest
                // of its shift.
                insert(screenSale(number, number, number, QTime(hour, sale * 10), 1000, "cash", shiftAt(hour)));
            }
        }
        openScreen();
        // The wider range is needed for the shifts from 00:00 to 07:00, which began before the
        // running one.
        click(QStringLiteral("presetChip_3m")); // "today" starts at the running shift
        // Before the page has made every card: a sale of the oldest shift
        // and a shift opened since.
        insert(screenSale("late", "late", "S0-4", QTime(0, 50), 1000, "cash", shiftAt(0)));
        insert(screenSale("new", "new", "S10-1", QTime(10, 1), 1000, "cash", shiftAt(10)));
        Q_EMIT m_sync->onSyncComplete();

        // Ten shifts from the start and the one at 10:00. The titles are counted as well, so a
        // card made twice would show.
        QTRY_COMPARE(tables().size(), 11);
        QCoreApplication::processEvents();
        const QList<QTableView *> shown = tables();
        QCOMPARE(m_screen->findChildren<QToolButton *>(QStringLiteral("shiftTitle")).size(), 11);
        for (int card = 0; card < shown.size(); ++card) {
            // The newest shift is on top: card 0 is the one of 10:00 and card 10 the one of
            // midnight.
            const int hour = 10 - card;
            QAbstractItemModel *rows = shown.at(card)->model();
            // One sale in the newest shift, four in the oldest, which got S0-4 during the reload,
            // and three in the others. The first row is the latest sale, such as S5-3, or S0-4
            // from 00:50 at midnight's card.
            QCOMPARE(rows->rowCount(), hour == 10 ? 1 : hour == 0 ? 4 : 3);
            QCOMPARE(rows->index(0, HistoryTableModel::Number).data().toString(),
                hour == 0 ? QStringLiteral("S0-4") : QStringLiteral("S%1-%2").arg(hour).arg(hour == 10 ? 1 : 3));
        }
    }

    // A tap on a row opens the sale; its print icon reprints it as a copy.
    void rowOpensDetailAndPrintIconReprints()
    {
        insert(screenSale("a1", "a1", "A01-002", QTime(9, 0), 30000, "cash", IsoTime::toLocalIso(kHistoryShiftStart)));
        PrinterConfig printer;
        printer.id = QStringLiteral("k1");
        printer.name = QStringLiteral("Kasir");
        printer.type = QStringLiteral("lan");
        printer.ipAddress = QStringLiteral("127.0.0.1");
        // The port the fake printer listens on, at the loopback address, so the bytes go through a
        // real socket.
        printer.port = m_printer.port();
        printer.role = QStringLiteral("kasir");
        printer.autoReconnect = false;
        openScreen();
        // Has to follow openScreen(), which creates the printer manager.
        QVERIFY(QCoro::waitFor(m_printers->savePrinter(printer)).isOk());

        QTableView *table = tables().at(0);
        clickAt(table, 0, HistoryTableModel::Customer);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().orderNumber, QStringLiteral("A01-002"));
        clickAt(table, 0, HistoryTableModel::Actions, &HistoryRowDelegate::detailRect);
        QCOMPARE(m_opened.size(), 2);

        clickAt(table, 0, HistoryTableModel::Actions, &HistoryRowDelegate::printRect);
        // Read right after the click, so the notice must come up at once and not when printing is
        // done.
        QCOMPARE(notice(), QStringLiteral("Mencetak ulang struk..."));
        // The copy arrives over TCP in pieces: wait for its mark, not for
        // the first piece.
        const auto printed = [this] {
            // Joins what the printer received so far, job after job. It is called again on each
            // try below, as more may have come in.
            QByteArray bytes;
            for (const QByteArray &job : m_printer.jobs())
                bytes += job;
            return bytes;
        };
        QTRY_VERIFY(printed().contains("*** CETAK ULANG (COPY) ***"));
        // Still two: a tap on the print icon does not open the sale as well.
        QCOMPARE(m_opened.size(), 2);
    }

    // Presets, the badge, the date button and clearing the range; a sync
    // event under "today" brings the start back while the end stays cleared.
    void headerPresetsAndClearedRange()
    {
        insert(screenSale("a1", "a1", "A-1", QTime(9, 0), 1000, "cash", IsoTime::toLocalIso(kHistoryShiftStart)));
        Transaction older = screenSale("b1", "b1", "B-1", QTime(9, 0), 1000, "cash", std::nullopt);
        // Three days back is outside "today" but within seven days. Having no shift, it also gets
        // a card of its own, so the number of tables tells whether it is shown.
        older.createdAt = older.createdAt.addDays(-3);
        older.paidAt = older.createdAt;
        insert(older);
        openScreen();
        // The button reads like this for the default range of today too; the other text appears
        // once the range is cleared.
        QCOMPARE(screenText(m_screen, "dateButton"), QStringLiteral("Filter Aktif"));
        QCOMPARE(tables().size(), 1);

        click(QStringLiteral("filterToggle"));
        click(QStringLiteral("presetChip_7d"));
        auto *badge = m_screen->findChild<QLabel *>(QStringLiteral("filterBadge"));
        QCOMPARE(badge->text(), QStringLiteral("7H"));
        QVERIFY(badge->isVisible());
        QCOMPARE(tables().size(), 2);

        click(QStringLiteral("presetChip_today"));
        QVERIFY(!badge->isVisible());
        click(QStringLiteral("clearRangeButton"));
        QCOMPARE(screenText(m_screen, "dateButton"), QStringLiteral("Pilih Tanggal"));
        // A cleared range shows no sales at all, not the whole history.
        QVERIFY(tables().isEmpty());
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("emptyState"))->isVisible());

        Q_EMIT m_sync->onSyncComplete();
        QCoro::waitFor(m_screen->reload());
        QCOMPARE(tables().size(), 1);
        // The sale of today is back, yet the button still reads as if no range were chosen,
        // because the end is still missing.
        QCOMPARE(screenText(m_screen, "dateButton"), QStringLiteral("Pilih Tanggal"));

        // The search toggle tells a search is in force, also when closed.
        click(QStringLiteral("searchToggle"));
        auto *field = m_screen->findChild<QPlainTextEdit *>(QStringLiteral("searchField"));
        QVERIFY(field && field->isVisible());
        // Matches none of the sales, so an empty list shows that the search is applied while
        // typing.
        QTest::keyClicks(field, QStringLiteral("zzz"));
        QVERIFY(tables().isEmpty());
        click(QStringLiteral("searchToggle"));
        QVERIFY(screenText(m_screen, "searchToggle").startsWith(QStringLiteral("Pencarian aktif")));
    }

    void customRangeLimit()
    {
        openScreen();
        // Starts 89 days before today and is refused, while the range below starts 88 days before
        // and is accepted. The two pin down the limit to the day.
        m_nextRange = DateRangeDialog::Range { QDate(2024, 12, 13), QDate(2025, 3, 12) };
        click(QStringLiteral("dateButton"));
        // The picker reaches from 13 December to the day after today, so it offers a first day
        // that the screen then turns down.
        QCOMPARE(m_pickerBounds, std::make_optional(std::make_pair(QDate(2024, 12, 13), QDate(2025, 3, 13))));
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().startsWith(QStringLiteral("Rentang Terbatas|Data lebih dari 3 bulan")));
        QVERIFY(m_asked.first().endsWith(QStringLiteral("|Mengerti")));
        // The refused range is not applied. isHidden() looks at the badge's own state, whether or
        // not the filter panel around it is open.
        QVERIFY(m_screen->findChild<QLabel *>(QStringLiteral("filterBadge"))->isHidden());

        m_nextRange = DateRangeDialog::Range { QDate(2024, 12, 14), QDate(2025, 3, 12) };
        click(QStringLiteral("dateButton"));
        // No second question, so the range was taken without objection.
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("filterBadge"))->text(), QStringLiteral("Cstm"));
    }

    // The open shift of another till (a pulled "open" row) gives the banner.
    void bannerFromAnOpenShiftRow()
    {
        // Seeded before the screen opens. openScreen(false) leaves the preferences without a shift
        // start, so the banner can only come from this row.
        SeedSql::exec(db(),
            "INSERT INTO shifts (id, cashierName, startTime, endTime, startingCash, status) "
            "VALUES ('srv_1', 'Dewi', ?, '', 0, 'open')",
            { IsoTime::toLocalIso(kHistoryShiftStart) });
        openScreen(false);
        QCOMPARE(screenText(m_screen, "bannerTitle"), QStringLiteral("Shift Aktif — Dewi"));
        // The line ends after the elapsed time: with a starting cash of 0 there is no "Modal"
        // part.
        QVERIFY(screenText(m_screen, "bannerLine").endsWith(QStringLiteral(" · Berjalan 2j 5m")));
    }

    void totalsHiddenWhenNotAllowed()
    {
        openScreen();
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("summaryStrip"))->isVisible());
        // Changed on the very object the screen was given. The screen takes it up with the next
        // reload.
        m_outlet->showCashierTotals = false;
        Q_EMIT m_sync->onSyncComplete();
        QCoro::waitFor(m_screen->reload());
        QVERIFY(!m_screen->findChild<QWidget *>(QStringLiteral("summaryStrip"))->isVisible());
    }

    // The current range's days go to the cloud; the list is loaded again
    // before the notice tells how many sales came.
    void download_data()
    {
        // Qt Test pairs this with download() by name. The status and the number of sales make up
        // the server's answer, and the text is the notice expected for it.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("three new") << 200 << 3 << "3 transaksi baru diunduh & disimpan";
        QTest::newRow("nothing new") << 200 << 0 << "Data sudah lengkap, tidak ada transaksi baru";
        // The body is a valid empty list here too, so the failure text depends on the status and
        // not on the content.
        QTest::newRow("server error") << 500 << 0
                                      << "Gagal mengunduh dari server. Cek koneksi internet lalu coba lagi.";
    }
    void download()
    {
        QFETCH(int, status);
        QFETCH(int, rows);
        QFETCH(QString, text);
        m_cloud->signIn(QStringLiteral("tok"));
        QByteArray body = "{\"data\": [";
        for (int i = 1; i <= rows; ++i) {
            // The counter goes into the ids, the order number and the minute, so sale 2 is d2, D-2
            // at 09:02. The minute has a fixed leading zero, which is right for up to nine sales.
            // The first placeholder is the comma before each sale but the first.
            body += QStringLiteral(R"(%1{"id": "d%2", "order_id": "d%2", "order_number": "D-%2",
                "status": "completed", "grand_total": 1000, "created_at": "2025-03-12T09:0%2:00",
                "items": [], "payments": [{"method": "cash", "amount": 1000}]})")
                        .arg(i > 1 ? QStringLiteral(",") : QString())
                        .arg(i)
                        .toUtf8();
        }
        // One page in all, so a single request completes the download.
        body += "], \"last_page\": 1}";
        // Queued before the tap, so the answer is waiting when the request comes.
        m_cloud->cloud().enqueueAnswer("GET", "/transactions", StandInCloud::Answer::json(status, body));
        openScreen();
        click(QStringLiteral("downloadButton"));
        // The label changes with the click itself, before the server has answered.
        QCOMPARE(screenText(m_screen, "downloadButton"), QStringLiteral("Mengunduh..."));
        // A second tap while it runs asks nothing more.
        click(QStringLiteral("downloadButton"));
        // The notice comes last, so once it is there the label and the list below can be read
        // without waiting.
        QTRY_COMPARE(notice(), text);
        QCOMPARE(m_cloud->cloud().requestCount("GET", "/transactions"), 1);
        const QUrlQuery query(m_cloud->cloud().requests("GET", "/transactions").first().query);
        // Both days are the same, as the range is still the default one of today.
        QCOMPARE(query.queryItemValue("date_from"), QStringLiteral("2025-03-12"));
        QCOMPARE(query.queryItemValue("date_to"), QStringLiteral("2025-03-12"));
        QCOMPARE(query.queryItemValue("per_page"), QStringLiteral("500"));
        QCOMPARE(query.queryItemValue("page"), QStringLiteral("1"));
        QCOMPARE(screenText(m_screen, "downloadButton"), QStringLiteral("Download"));
        if (rows > 0) {
            // Downloaded sales carry no shift.
            const QList<QTableView *> shown = tables();
            // Sales without a shift share one card, so three downloaded sales are three rows in
            // one table.
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first()->model()->rowCount(), rows);
        }
    }
};

// Enters the class in the test registry. The moc file is included after it because a class with
// Q_OBJECT is defined in this .cpp and not in a header.
QIV_TEST_CLASS(TestTransactionScreen)
#include "tst_transaction_screen.moc"
