#include "features/pos/saved_orders/held_receipt_dialog.h"
#include "features/pos/saved_orders/reprint_stations_dialog.h"
#include "features/pos/saved_orders/saved_order_card.h"
#include "features/pos/saved_orders/saved_order_detail.h"
#include "features/pos/saved_orders/saved_order_sheet.h"
#include "features/pos/screens/saved_orders_screen.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "services/connectivity_watcher.h"
#include "store/database/local_database.h"
#include "store/sales/sale_customer_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/fake_lan_printer.h"
#include "support/held_order_seed.h"
#include "support/log_capture.h"
#include "support/printed_jobs.h"
#include "support/refused_write.h"
#include "support/sale_completion_rig.h"
#include "support/screen_probe.h"
#include "support/test_registry.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/void_auth_dialog.h"
#include "ui/widgets/widget_fixture.h"
#include "utils/clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace HeldOrderSeed;
using ScreenProbe::find;
using ScreenProbe::tap;

namespace {

// Noon at the outlet (UTC+7), whatever zone the machine running the test is in.
const QDateTime kSavedNow(QDate(2026, 5, 6), QTime(12, 0), Qt::OffsetFromUTC, 7 * 3600);

// No offset is given, so Qt reads the time in the machine's own zone, while kSavedNow is pinned to
// UTC+7. The day is what matters to the range test: day 6 is the fixed clock's today, and days 3
// to 5 lie before it.
QDateTime mayAt(int day, int hour)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, 0));
}

} // namespace

// The held-orders page over a till's database with the stand-in cloud and
// printers on 127.0.0.1: list, filters, layouts, the nota and its actions.
class TestSavedOrdersScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;
    // The page is given plain pointers to this object and to the three below it, so they must
    // outlive every screen a test opens. Tests hold the screen in a local unique_ptr, which is
    // gone before cleanup() resets these.
    std::unique_ptr<SaleCustomerStore> m_saleCustomers;
    std::unique_ptr<RolePermissions> m_permissions;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<ConnectivityWatcher> m_online;
    QList<std::optional<QString>> m_pinAnswers;
    // Host of the page and of its dialogs and snack bar, which is why the helpers search from here
    // and not only from the screen.
    std::unique_ptr<QWidget> m_window;
    std::optional<SavedOrdersScreen::DateRange> m_pickedRange;
    // The first and last day the page offered to the date dialog on its latest call.
    SavedOrdersScreen::DateRange m_rangeBounds;
    // Pages handed to pushPage. They are created without a parent, so this list owns them until
    // cleanup() deletes them.
    QList<QWidget *> m_pushed;
    // Orders for which the page asked for a payment page, in order of asking.
    QList<Order> m_paid;
    // Links the page opened, kept in their percent-encoded form.
    QStringList m_opened;
    // URL schemes that count as having an installed application. The set starts empty, so a test
    // that expects a link to open must add the scheme first.
    QSet<QString> m_schemesWithHandler;
    // How many times the page asked to be closed.
    int m_closed = 0;

    LocalDatabase &database() { return m_rig->database(); }

    // Wires the page to the rig's real stores and services, and replaces each step that would
    // leave the page with a lambda. The lambdas capture this and read the members when they are
    // called, so a test may change m_pickedRange, m_pinAnswers or m_schemesWithHandler after
    // open() and the page meets the new value.
    SavedOrdersScreen::Collaborators collaborators()
    {
        SavedOrdersScreen::Collaborators with;
        with.orders = &m_rig->orders();
        with.loader = std::make_shared<SavedOrdersLoader>(database());
        with.customerContact = CustomerContacts::stored(m_saleCustomers.get());
        with.sync = &m_rig->parts().sync;
        with.printers = &m_rig->parts().printers;
        with.outlet = &m_rig->parts().outlet;
        with.auth = m_auth.get();
        with.connectivity = m_online.get();
        // Each prompt uses up one queued PIN. A second prompt that the test did not plan for
        // therefore counts as cancelled instead of reusing the first PIN.
        with.askPin = [this](QWidget *, const QString &, const QString &, const QString &) {
            return m_pinAnswers.isEmpty() ? std::nullopt : m_pinAnswers.takeFirst();
        };
        with.voids = &m_rig->heldOrderVoid();
        with.cloud = &m_rig->cloud().api();
        with.close = [this] { ++m_closed; };
        with.pushPage = [this](QWidget *page) { m_pushed.append(page); };
        // Records the order and returns an empty page in place of the payment screen. The page has
        // no parent; it is freed only because pushPage puts it in m_pushed.
        with.buildPaymentPage = [this](const Order &order) -> QWidget * {
            m_paid.append(order);
            return new QWidget;
        };
        // Base of the public receipt link: for the sale with id c, chatReceipt() expects this
        // origin followed by /n/c.
        with.receipts.publicOrigin = QStringLiteral("https://struk.contoh.id");
        with.canOpenUrl = [this](const QUrl &url) { return m_schemesWithHandler.contains(url.scheme()); };
        with.openUrl = [this](const QUrl &url) {
            // toEncoded keeps the percent escapes, so a test can check the link as it would be
            // sent and decode the message text itself.
            m_opened.append(QString::fromLatin1(url.toEncoded()));
            return true;
        };
        // Stores the bounds before answering, so they can be checked even when the dialog is
        // cancelled. The range currently chosen, the last argument, is ignored.
        with.pickDateRange = [this](QWidget *, QDate first, QDate last, SavedOrdersScreen::DateRange) {
            m_rangeBounds = { first, last };
            return m_pickedRange;
        };
        return with;
    }

    // Resizes the window and the screen to the same size before showing, since the width decides
    // between the wide and the narrow layout. The default of 1100 gives the wide one, where a
    // tapped card fills detail(). The window is the screen's Qt parent, but the returned pointer
    // owns it; deleting a child first is fine, as it then leaves its parent's list.
    std::unique_ptr<SavedOrdersScreen> open(int width = 1100, int height = 700)
    {
        m_window->resize(width, height);
        auto screen = std::make_unique<SavedOrdersScreen>(collaborators(), m_window.get());
        screen->setGeometry(0, 0, width, height);
        screen->show();
        // Runs one round of the event loop so that posted layout and show events are handled
        // before the test looks for widgets.
        QTest::qWait(0);
        return screen;
    }

    // Gives an empty string when the window has no snack bar or the bar shows nothing, so
    // QTRY_COMPARE can poll it while a notice is still on its way.
    QString notice() const
    {
        QivSnackBar *bar = QivSnackBar::forWindow(m_window.get());
        return bar && bar->current() ? bar->current()->message : QString();
    }

    // Collects the order ids in the order Qt lists the card widgets, which the tests compare with
    // newest first. isVisibleTo leaves out cards hidden inside the screen and does not depend on
    // the window itself being on display.
    static QStringList cardIds(SavedOrdersScreen *screen)
    {
        QStringList ids;
        for (SavedOrderCard *card : screen->findChildren<SavedOrderCard *>()) {
            if (card->isVisibleTo(screen))
                ids.append(card->orderId());
        }
        return ids;
    }

    // A missing label yields a text such as "<no cardTotal>", so the comparison fails with the
    // name in its message instead of the test crashing on a null pointer.
    static QString labelText(QWidget *root, const QString &name)
    {
        auto *label = find<QLabel>(root, name);
        return label ? label->text() : QStringLiteral("<no %1>").arg(name);
    }

    // Writes the user, makes the provider read the table again, then signs in with the PIN just
    // stored. waitFor runs an event loop until the coroutine has finished, so the session is in
    // place on return. Call it before open() when the page should be built for that role.
    void signInAs(const QString &role)
    {
        QVERIFY(database()
                    .database()
                    ->prepare("INSERT OR REPLACE INTO users (id, name, role, pin) VALUES (?, ?, ?, ?)")
                    .bindAll(QStringLiteral("u1"), QStringLiteral("Wati"), role, QStringLiteral("1234"))
                    .exec());
        m_auth->reloadUsers();
        User user;
        user.id = QStringLiteral("u1");
        user.name = QStringLiteral("Wati");
        user.role = role;
        user.pin = QStringLiteral("1234");
        QVERIFY(QCoro::waitFor(m_auth->loginSelectedUser(user, QStringLiteral("1234"))));
    }

    // Stores a held sale of one line, 2 x 10.000 = 20.000; tests expect its number to be "N-" plus
    // the id. QVERIFY in a helper leaves only the helper: the failure is recorded, but the calling
    // test runs on.
    void seedOne(const QString &id, const QDateTime &at = kSavedNow)
    {
        QVERIFY(store(database(), sale(id, at, { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000) }, 20000)));
    }

    // Adds one user for each of five roles, the manager without a PIN. Three of them may approve a
    // void, so the cashier and the waiter are there to be left out of the dialog.
    void addStaff()
    {
        QVERIFY(database().database()->execScript(
            "INSERT INTO users (id, name, role, pin) VALUES ('o', 'O', 'owner', '1234'), ('m', 'M', 'manager', NULL), "
            "('a', 'A', 'admin', '5555'), ('k', 'K', 'cashier', '7777'), ('w', 'W', 'waiter', '8888');"));
        m_auth->reloadUsers();
        // The wait covers a reload that finishes later. It needs exactly five users, so this
        // helper cannot follow signInAs(), whose u1 would make six.
        QTRY_COMPARE(m_auth->users().size(), 5);
    }

    // An unknown id gives a default User with an empty id instead of failing, so the ids passed
    // here must be those from addStaff().
    User staff(const QString &id) const
    {
        for (const User &user : m_auth->users()) {
            if (user.id == id)
                return user;
        }
        return {};
    }

    // Selects the card, presses void in the detail pane and waits for the dialog. It needs the
    // wide layout, because in the narrow one the nota opens in a sheet. The result is null if no
    // dialog turned up, which callers must check. The QPointer also turns null once the dialog is
    // deleted, and the approval test relies on that.
    QPointer<VoidAuthDialog> openVoidDialog(SavedOrdersScreen *screen, const QString &orderId)
    {
        tap(screen, QStringLiteral("orderCard_") + orderId);
        tap(screen->detail(), QStringLiteral("voidButton"));
        QPointer<VoidAuthDialog> dialog;
        // The condition assigns the dialog on each poll, so it keeps looking until one exists and
        // is visible. The result is dropped on purpose, since callers check the pointer.
        [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [&] { return (dialog = m_window->findChild<VoidAuthDialog *>()) && dialog->isVisible(); });
        return dialog;
    }

private Q_SLOTS:
    // Builds everything anew for each test and each data row, from the bottom up: clock, rig with
    // its database, stores and permissions, session, window. Later objects hold references or
    // pointers to earlier ones, so the order matters.
    void init()
    {
        // Set before anything else is built, so that everything reading the clock agrees that
        // today is 6 May 2026.
        Clock::setFixed(kSavedNow);
        m_rig = std::make_unique<SaleCompletionRig>();
        QVERIFY(m_rig->isReady());
        m_saleCustomers = std::make_unique<SaleCustomerStore>(m_rig->database());
        m_permissions = std::make_unique<RolePermissions>(database());
        m_permissions->reload();
        AuthProvider::Collaborators auth;
        auth.secrets = &m_rig->cloud().secrets();
        auth.permissions = m_permissions.get();
        // With zero delays, signing in and checking a PIN do not hold up the tests.
        auth.signInDelay = 0ms;
        auth.pinCheckDelay = 0ms;
        m_auth = std::make_unique<AuthProvider>(database(), m_rig->cloud().preferences(), std::move(auth));
        m_online = std::make_unique<ConnectivityWatcher>(false);
        m_pinAnswers.clear();
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_pickedRange.reset();
        m_pushed.clear();
        m_paid.clear();
        m_opened.clear();
        m_schemesWithHandler.clear();
        m_closed = 0;
    }
    // Takes things down in the reverse order of init(): widgets first, then the objects they point
    // to, and the rig with its database last, because the stores above were built on that
    // database.
    void cleanup()
    {
        qDeleteAll(m_pushed);
        m_pushed.clear();
        m_window.reset();
        m_online.reset();
        m_auth.reset();
        m_permissions.reset();
        m_saleCustomers.reset();
        m_rig.reset();
        // The fixed time is global, so it would otherwise stay in force for whatever runs next.
        Clock::reset();
    }

    // Today's orders at first; a range of 3 to 5 May lists that range; a
    // range without orders offers "Tampilkan Semua", which lists all.
    void rangeThenShowAll()
    {
        // One order a day from 3 to 6 May. With today fixed at the 6th only d shows at first. The
        // one at 22:00 on the 5th checks that the last day of a range counts up to its evening.
        seedOne(QStringLiteral("a"), mayAt(3, 8));
        seedOne(QStringLiteral("b"), mayAt(4, 13));
        seedOne(QStringLiteral("c"), mayAt(5, 22));
        seedOne(QStringLiteral("d"), mayAt(6, 9));
        auto screen = open();
        QCOMPARE(cardIds(screen.get()), QStringList({ "d" }));

        // Button text uses a single ampersand to mark a shortcut key, so a doubled one stands for
        // the "&" the user sees.
        QVERIFY(find<QPushButton>(screen.get(), QStringLiteral("filterToggle"))
                    ->text()
                    .endsWith("Buka Pencarian && Filter"));
        tap(screen.get(), QStringLiteral("filterToggle"));
        QVERIFY(find<QPushButton>(screen.get(), QStringLiteral("filterToggle"))
                    ->text()
                    .endsWith("Sembunyikan Pencarian && Filter"));
        QTest::qWait(10);
        m_pickedRange = SavedOrdersScreen::DateRange { QDate(2026, 5, 3), QDate(2026, 5, 5) };
        tap(screen.get(), QStringLiteral("dateRangeChip"));
        QCOMPARE(screen->dateChipText(), QStringLiteral("03 Mei - 05 Mei"));
        // The dialog may go from 1 January 2024 up to one day past the fixed today, 7 May 2026.
        QCOMPARE(m_rangeBounds, SavedOrdersScreen::DateRange(QDate(2024, 1, 1), QDate(2026, 5, 7)));
        QCOMPARE(cardIds(screen.get()), QStringList({ "c", "b", "a" }));

        // 1 and 2 May lie before the first seeded order, so the list becomes empty because of the
        // range, and the hint speaks of dates and not of the search.
        m_pickedRange = SavedOrdersScreen::DateRange { QDate(2026, 5, 1), QDate(2026, 5, 2) };
        tap(screen.get(), QStringLiteral("dateRangeChip"));
        QVERIFY(cardIds(screen.get()).isEmpty());
        QCOMPARE(labelText(screen.get(), QStringLiteral("emptyTitle")), QStringLiteral("Tidak ada order disimpan"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("emptyLine")),
            QStringLiteral("Coba filter dengan rentang tanggal lain"));
        tap(screen.get(), QStringLiteral("showAllButton"));
        // "Show all" drops the range entirely instead of going back to today, so d returns along
        // with the three older orders.
        QCOMPARE(cardIds(screen.get()), QStringList({ "d", "c", "b", "a" }));
        QCOMPARE(screen->dateChipText(), QStringLiteral("Semua Tanggal"));

        // A cancelled dialog changes nothing.
        m_pickedRange.reset();
        tap(screen.get(), QStringLiteral("dateRangeChip"));
        QCOMPARE(screen->dateChipText(), QStringLiteral("Semua Tanggal"));
    }

    // Number, customer or table, any case, without a reload; a search that
    // hides the chosen order empties the detail; hidden filters still filter.
    void searchFiltersTheLoadedList()
    {
        // Two orders match "A1" for different reasons: t by its table name, n by the lower-case
        // "a1" inside the customer name "Kak a1ya". x matches neither. The saving times are a
        // minute apart, so the newest-first order is fixed.
        Transaction byTable = sale(QStringLiteral("t"), kSavedNow, { line(QStringLiteral("nasi"), "Nasi", 1, 10000) });
        byTable.orderType = QStringLiteral("dine_in");
        byTable.tableName = QStringLiteral("A1");
        QVERIFY(store(database(), byTable));
        Transaction byName
            = sale(QStringLiteral("n"), kSavedNow.addSecs(60), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) });
        byName.customerName = QStringLiteral("Kak a1ya");
        QVERIFY(store(database(), byName));
        seedOne(QStringLiteral("x"), kSavedNow.addSecs(120));
        auto screen = open();
        QCOMPARE(cardIds(screen.get()).size(), 3);
        // Chooses the order that the search will hide, so that the emptied detail can be checked
        // afterwards.
        tap(screen.get(), QStringLiteral("orderCard_x"));
        QVERIFY(screen->detail());
        // Remembered to show that typing and toggling filter the orders already in memory: the
        // count must be the same at the end.
        const int loads = screen->reloadCount();

        tap(screen.get(), QStringLiteral("filterToggle"));
        QTest::keyClicks(find<QLineEdit>(screen.get(), QStringLiteral("searchField")), QStringLiteral("A1"));
        QCOMPARE(cardIds(screen.get()), QStringList({ "n", "t" }));
        QVERIFY(!screen->detail());
        QVERIFY(find(screen.get(), QStringLiteral("detailPlaceholder")));
        // The second tap folds the filter panel away; the query it holds must stay in force.
        tap(screen.get(), QStringLiteral("filterToggle"));
        QCOMPARE(cardIds(screen.get()), QStringList({ "n", "t" }));
        QCOMPARE(screen->reloadCount(), loads);

        // Sets the query directly, as the search field is folded away by now. The title for an
        // empty search differs from the one for an empty date range.
        screen->setSearchQuery(QStringLiteral("zzz"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("emptyTitle")), QStringLiteral("Pencarian tidak ditemukan"));
    }

    // 700 wide is the list alone; a card then opens its nota in a sheet.
    void narrowLayoutOpensSheet()
    {
        seedOne(QStringLiteral("s"));
        auto screen = open(700, 700);
        QVERIFY(!screen->isWideLayout());
        // The detail pane still exists in the narrow layout and is only hidden, so find() must
        // return it here.
        QVERIFY(!find(screen.get(), QStringLiteral("detailPane"))->isVisible());
        tap(screen.get(), QStringLiteral("orderCard_s"));
        QTRY_VERIFY(screen->sheet());
        QCOMPARE(screen->sheet()->heightFraction(), 0.85);
        QCOMPARE(screen->sheet()->detail()->order().id, QStringLiteral("s"));
        QCOMPARE(screen->sheet()->panel()->width(), 700);
        // A fraction below the lower limit is raised to it: 0.2 becomes 0.5.
        screen->sheet()->setHeightFraction(0.2);
        QCOMPARE(screen->sheet()->heightFraction(), 0.5);
        screen->sheet()->dismiss();
        QTRY_VERIFY(!screen->sheet());

        // Growing from 700 to 1000 switches to the wide layout, and a detail has to appear there
        // without another tap on the card, even though the sheet was dismissed.
        m_window->resize(1000, 700);
        screen->resize(1000, 700);
        QVERIFY(screen->isWideLayout());
        QTRY_VERIFY(screen->detail());
    }

    // Batches 1, 1, 2, 2, 3: headers before the third and fifth line,
    // dividers before the second and fourth; options and prices per unit.
    void notaShowsBatchesAndPrices()
    {
        // The last argument of line() is the batch. Widget names count lines from 0, so the
        // batches 1, 1, 2, 2, 3 give headers 2 and 4, where the batch changes, and dividers 1 and
        // 3, where it stays the same. The first line gets neither.
        TransactionItem second = line(QStringLiteral("nasi"), "Nasi", 2, 10000, 2);
        second.batchCashierName = QStringLiteral("Dedi");
        second.batchCreatedAt = QDateTime(QDate(2026, 5, 6), QTime(3, 5), Qt::UTC); // 10:05 at the outlet
        TransactionItem optioned = line(QStringLiteral("teh"), "Es Teh", 3, 10500, 1);
        // One option with a price and one without: the nota adds the price in brackets for the
        // first and shows only the name for the second.
        optioned.extras = QList<QVariantMap> { { { "id", "x1" }, { "name", "Jeruk" }, { "price", 1500 } },
            { { "id", "x2" }, { "name", "Es" }, { "price", 0 } } };
        optioned.notes = QStringLiteral("tanpa gula");
        QVERIFY(store(database(),
            sale(QStringLiteral("b"), kSavedNow,
                { line(QStringLiteral("nasi"), "Nasi", 1, 10000, 1), optioned, second,
                    line(QStringLiteral("teh"), "Teh", 1.5, 4000, 2),
                    line(QStringLiteral("nasi"), "Nasi", 1, 10000, 3) })));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_b"));
        SavedOrderDetail *detail = screen->detail();
        QVERIFY(detail);
        QVERIFY(!find(detail, QStringLiteral("batchHeader_1")));
        QCOMPARE(
            labelText(detail, QStringLiteral("batchHeader_2")), QStringLiteral("🧾 Pesanan #2  |  Dedi  |  10:05"));
        QVERIFY(!find(detail, QStringLiteral("batchHeader_3")));
        QVERIFY(find(detail, QStringLiteral("batchHeader_4")));
        QVERIFY(find(detail, QStringLiteral("lineDivider_1")));
        QVERIFY(find(detail, QStringLiteral("lineDivider_3")));
        QVERIFY(!find(detail, QStringLiteral("lineDivider_2")));
        QWidget *tea = find(detail, QStringLiteral("notaLine_1"));
        QCOMPARE(labelText(tea, QStringLiteral("lineOptions")), QStringLiteral("Jeruk (+Rp 1.500), Es"));
        QCOMPARE(labelText(tea, QStringLiteral("lineNotes")), QStringLiteral("Catatan: tanpa gula"));
        // The unit price includes the options: 10.500 + 1.500 + 0 = 12.000, and three of them make
        // the line total of 36.000.
        QCOMPARE(labelText(tea, QStringLiteral("linePrice")), QStringLiteral("Rp 12.000"));
        QCOMPARE(labelText(tea, QStringLiteral("lineTotal")), QStringLiteral("Rp 36.000"));
        // A fractional quantity keeps its decimals, while a whole one is shown as "2" and not
        // "2.0".
        QCOMPARE(
            labelText(find(detail, QStringLiteral("notaLine_3")), QStringLiteral("lineQty")), QStringLiteral("1.5"));
        QCOMPARE(labelText(find(detail, QStringLiteral("notaLine_2")), QStringLiteral("lineQty")), QStringLiteral("2"));
        QCOMPARE(labelText(detail, QStringLiteral("savedBadge")), QStringLiteral("🕐 Disimpan 12:00 WIB"));
    }

    // Lines all of quantity 0: the card and nota fall back on the stored figures.
    void storedFiguresWhenNothingIsLeft()
    {
        // Adding up the lines would give 0, since both quantities are 0. The stored total of 7.777
        // matches no sum of the prices, so seeing it proves where the figure came from.
        QVERIFY(store(database(),
            sale(QStringLiteral("z"), kSavedNow,
                { line(QStringLiteral("nasi"), "Nasi", 0, 10000), line(QStringLiteral("teh"), "Teh", 0, 5000) },
                7777)));
        auto screen = open();
        QWidget *card = find(screen.get(), QStringLiteral("orderCard_z"));
        QCOMPARE(labelText(card, QStringLiteral("cardTotal")), QStringLiteral("Rp 7.777"));
        // With no quantity to add up, the chip shows the number of stored lines, which is two.
        QCOMPARE(
            find<QLabel>(card, QStringLiteral("countChip"))->property("chipText").toString(), QStringLiteral("2 item"));
        tap(screen.get(), QStringLiteral("orderCard_z"));
        QVERIFY(find(screen->detail(), QStringLiteral("noItems")));
        QCOMPARE(labelText(screen->detail(), QStringLiteral("notaTotal")), QStringLiteral("Rp 7.777"));
    }

    // An empty table column means the order has no table name at all. The last row has a type the
    // card does not know, for which the label is the raw type string.
    void cardTypeLabels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("label");
        QTest::newRow("dine in with table") << "dine_in"
                                            << "A1"
                                            << "Meja - A1";
        QTest::newRow("dine in without") << "dine_in"
                                         << ""
                                         << "Dine In";
        QTest::newRow("free table") << "free_table"
                                    << ""
                                    << "Free Table";
        QTest::newRow("takeaway") << "takeaway"
                                  << ""
                                  << "Bungkus";
        QTest::newRow("online") << "online"
                                << ""
                                << "Online";
        QTest::newRow("member") << "member"
                                << ""
                                << "Pelanggan";
        QTest::newRow("billing") << "billing"
                                 << ""
                                 << "billing";
    }
    void cardTypeLabels()
    {
        QFETCH(QString, type);
        QFETCH(QString, table);
        Order order(QStringLiteral("o"), type, {}, QStringLiteral("N-1"));
        if (!table.isEmpty())
            order.tableName = table;
        // QTEST compares with the "label" column of the current data row.
        QTEST(SavedOrderCard::typeLabel(order), "label");
        // Unknown types share one fallback colour, so two different unknown names must give the
        // same one.
        if (type == QLatin1String("billing"))
            QCOMPARE(SavedOrderCard::typeColor(type), SavedOrderCard::typeColor(QStringLiteral("lainnya")));
    }

    // A waiter takes orders up but does not take payment.
    void waiterSeesOnlyAddOrder()
    {
        seedOne(QStringLiteral("w"));
        // Signed in before the page is opened, so the detail is built for the waiter's role.
        signInAs(QStringLiteral("waiter"));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_w"));
        QVERIFY(find(screen->detail(), QStringLiteral("addOrderButton")));
        QVERIFY(!find(screen->detail(), QStringLiteral("payButton")));
        QCOMPARE(screen->actingEmployee(), QStringLiteral("Wati"));
    }

    // "+ Order" makes the order the engine's open order with a new batch and
    // closes the page; "Proses Bayar" opens payment on the rebuilt order.
    void addOrderAndPay()
    {
        seedOne(QStringLiteral("p"));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_p"));
        // Payment is tried before "+ Order", because the check that it leaves the engine without
        // an open order would mean nothing once "+ Order" has set one.
        tap(screen->detail(), QStringLiteral("payButton"));
        QCOMPARE(m_paid.size(), 1);
        QCOMPARE(m_paid.first().id, QStringLiteral("p"));
        QCOMPARE(m_pushed.size(), 1);
        QVERIFY(!m_rig->orders().currentOrder());

        tap(screen->detail(), QStringLiteral("addOrderButton"));
        QCOMPARE(m_closed, 1);
        QVERIFY(m_rig->orders().currentOrder());
        QCOMPARE(m_rig->orders().currentOrder()->id, QStringLiteral("p"));
        // The seeded line belongs to the first batch, so items added from here on go into batch 2.
        QCOMPARE(m_rig->orders().currentOrder()->currentBatch, 2);
    }

    // A locked order still prints and sends; void, "+ Order" and payment
    // answer with the notice (the void-approval one when both locks are set).
    void lockedOrderRefusesChanges_data()
    {
        // Each row names the button to press; the order is seeded and locked afresh for every row.
        QTest::addColumn<QString>("control");
        QTest::newRow("void") << "voidButton";
        QTest::newRow("add") << "addOrderButton";
        QTest::newRow("pay") << "payButton";
    }
    void lockedOrderRefusesChanges()
    {
        QFETCH(QString, control);
        seedOne(QStringLiteral("k"));
        // Sets both lock flags, so the chip, the banner and the notice all have to choose, and the
        // void approval must win.
        QVERIFY(mirror(database(), "k", 1, 1));
        auto screen = open();
        QWidget *card = find(screen.get(), QStringLiteral("orderCard_k"));
        QCOMPARE(find<QLabel>(card, QStringLiteral("lockChip"))->property("chipText").toString(),
            QStringLiteral("Menunggu Approval Void"));
        tap(screen.get(), QStringLiteral("orderCard_k"));
        QCOMPARE(find<QPushButton>(screen->detail(), QStringLiteral("voidButton"))->text(), QStringLiteral("Terkunci"));
        QVERIFY(labelText(screen->detail(), QStringLiteral("lockBanner")).contains("menunggu Approval Void"));
        tap(screen->detail(), control);
        QTRY_COMPARE(
            notice(), QStringLiteral("Order ini sedang menunggu Approval Void dari owner, tidak bisa diubah."));
        // These checks hold for all three buttons: no payment page was built, the page was not
        // closed and the engine did not take up the order.
        QVERIFY(m_paid.isEmpty());
        QCOMPARE(m_closed, 0);
        QVERIFY(!m_rig->orders().currentOrder());
    }

    // Only the second lock flag is set here. Printing the bill does not change the order, so the
    // lock must not stop it: the notice reports success and exactly one job reaches the printer.
    void lockedOrderStillPrints()
    {
        seedOne(QStringLiteral("k"));
        QVERIFY(mirror(database(), "k", 0, 1));
        FakeLanPrinter cashier;
        QVERIFY(cashier.start());
        QVERIFY(m_rig->addPrinter(QStringLiteral("kasir1"), QStringLiteral("kasir"), cashier, false));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_k"));
        auto *menu = find<QMenu>(screen->detail(), QStringLiteral("printMenu"));
        QVERIFY(menu);
        menu->actions().first()->trigger();
        QTRY_COMPARE(notice(), QStringLiteral("Bill berhasil dicetak!"));
        // Polled, because the job travels over a network connection and may be complete only after
        // the notice.
        QTRY_COMPARE(printedJobs(cashier).size(), 1);
    }

    // No printer has been added to the rig, so the first menu entry, the bill, has nowhere to go
    // and must say so.
    void billWithoutCashierPrinter()
    {
        seedOne(QStringLiteral("q"));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_q"));
        find<QMenu>(screen->detail(), QStringLiteral("printMenu"))->actions().first()->trigger();
        QTRY_COMPARE(notice(), QStringLiteral("Printer Kasir belum dikonfigurasi."));
    }

    // Two kitchen printers and a bar printer, none reachable: three [COPY]
    // jobs and the amber notice with 3.
    void reprintToStations()
    {
        // One fake printer stands behind all three entries. It is started first and then told to
        // refuse, so every connection fails and the jobs land in the queue instead: two kitchen
        // jobs and one for the bar.
        FakeLanPrinter gone;
        QVERIFY(gone.start());
        gone.refuseConnections();
        QVERIFY(m_rig->addPrinter(QStringLiteral("dapur1"), QStringLiteral("dapur"), gone, true));
        QVERIFY(m_rig->addPrinter(QStringLiteral("dapur2"), QStringLiteral("dapur"), gone, true));
        QVERIFY(m_rig->addPrinter(QStringLiteral("bar1"), QStringLiteral("bar"), gone, true));
        QVERIFY(store(database(),
            sale(QStringLiteral("r"), kSavedNow,
                { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000),
                    line(QStringLiteral("teh"), "Es Teh", 1.5, 5000) })));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_r"));
        bool checked = false;
        // The handler has to be registered before the menu entry is triggered, because the dialog
        // is modal and the test gets control back only after it has closed.
        ModalDriver::onNext<ReprintStationsDialog>([&checked](ReprintStationsDialog *dialog) {
            QStringList titles;
            for (QivCheckBox *box : dialog->findChildren<QivCheckBox *>()) {
                if (box->objectName().startsWith("reprintLine_"))
                    titles.append(box->text());
            }
            QCOMPARE(titles, QStringList({ "2x Nasi Goreng", "1.5x Es Teh" }));
            QCOMPARE(find<QivCheckBox>(dialog, "reprintAll")->text(), QStringLiteral("Pilih Semua (2 item)"));
            QCOMPARE(dialog->printButton()->text(), QStringLiteral("Cetak Ulang (2)"));
            // Everything is ticked when the dialog opens, so the first toggle clears all lines and
            // disables the button, and the second ticks both again.
            dialog->toggleAll();
            QVERIFY(!dialog->printButton()->isEnabled());
            dialog->toggleAll();
            QCOMPARE(dialog->selected().size(), 2);
            // Set only after the checks above. A failed one returns from the lambda early and
            // leaves it false, and so does a dialog that never opened; the test then stops at
            // QVERIFY(checked).
            checked = true;
            dialog->doReprint();
        });
        find<QMenu>(screen->detail(), QStringLiteral("printMenu"))->actions().at(1)->trigger();
        QVERIFY(checked);
        QTRY_COMPARE(notice(), QStringLiteral("Printer tidak terhubung – 3 job masuk antrian cetak"));
        // The jobs must be stored in the queue table, not just counted in the notice. The rig
        // returns numbers as double, hence 3.0.
        QCOMPARE(m_rig->number("SELECT count(*) FROM print_queue WHERE type = ?", "order_add"), 3.0);
    }

    // The customer's number fills the field; the number is normalised, the
    // message carries the public link, and only a link with a handler opens.
    void chatReceipt()
    {
        Transaction withCustomer
            = sale(QStringLiteral("c"), kSavedNow, { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000) });
        withCustomer.customerId = QStringLiteral("cust_1");
        withCustomer.customerName = QStringLiteral("Budi");
        QVERIFY(store(database(), withCustomer));
        // Only https has a handler, so the page has to end up with the web link and not one of an
        // application's own scheme.
        m_schemesWithHandler = { QStringLiteral("https") };
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_c"));
        ModalDriver::onNext<HeldReceiptDialog>([](HeldReceiptDialog *dialog) {
            // The field shows the number as stored, with its dash and space; it is normalised only
            // on sending. 0812-3456 789 loses its separators to become 08123456789, and the
            // leading 0 is replaced by 62, giving 628123456789.
            QCOMPARE(dialog->text(), QStringLiteral("0812-3456 789"));
            QCOMPARE(find<QLabel>(dialog, "heldReceiptOrder")->text(), QStringLiteral("Order N-c · Budi"));
            QVERIFY(find(dialog, "heldReceiptNote"));
            dialog->send();
        });
        tap(screen->detail(), QStringLiteral("chatButton"));
        QTRY_COMPARE(m_opened.size(), 1);
        const QString link = m_opened.first();
        QVERIFY2(link.startsWith("https://wa.me/628123456789?text="), qPrintable(link));
        // Takes everything after the first "text=" and decodes it, so the message can be compared
        // as plain lines.
        const QString text = QUrl::fromPercentEncoding(link.section("text=", 1).toLatin1());
        QVERIFY(text.contains("Struk Pesanan: N-c\n"));
        QVERIFY(text.contains("2x Nasi Goreng  Rp 20.000\n"));
        QVERIFY(text.contains("Struk digital: https://struk.contoh.id/n/c\n"));

        // An empty field keeps the dialog open; with no handler at all, the notice.
        m_schemesWithHandler.clear();
        ModalDriver::onNext<HeldReceiptDialog>([](HeldReceiptDialog *dialog) {
            // Spaces alone count as empty, so the first send leaves the dialog open. The second,
            // with digits in the field, gets past that check and fails only because no scheme has
            // a handler now.
            dialog->setText(QStringLiteral("   "));
            dialog->send();
            QVERIFY(dialog->isVisible());
            dialog->setText(QStringLiteral("0812"));
            dialog->send();
        });
        tap(screen->detail(), QStringLiteral("chatButton"));
        QTRY_COMPARE(notice(), QStringLiteral("Tidak dapat membuka WhatsApp. Pastikan WhatsApp terinstall."));
        QCOMPARE(QivSnackBar::forWindow(m_window.get())->current()->durationMs, 4000);
        // Still the one link from the first half: without a handler nothing was opened.
        QCOMPARE(m_opened.size(), 1);
    }

    // Sync events reload; a load that fails keeps the list.
    void syncEventsReloadAndFailuresKeepTheList()
    {
        seedOne(QStringLiteral("e"));
        auto screen = open();
        QCOMPARE(cardIds(screen.get()), QStringList({ "e" }));
        // Stored while the page is already open, so f can appear only through a successful load.
        // Its absence after the failed reload shows that the old list was kept.
        seedOne(QStringLiteral("f"), kSavedNow.addSecs(60));
        LogCapture log;
        // Makes the next statement fail; -1 below switches this off again so that the sync reload
        // can succeed.
        database().database()->failStatementAt(0);
        screen->reloadOrders();
        database().database()->failStatementAt(-1);
        QCOMPARE(cardIds(screen.get()), QStringList({ "e" }));
        QVERIFY(log.contains(QStringLiteral("[SavedOrders] Error loading: ")));
        // A failed load must clear the loading flag as well, or the page would stay in its loading
        // state.
        QVERIFY(!screen->state().isLoading);
        const int loads = screen->reloadCount();
        // Emits the signal by hand in place of a real sync. The page must reload once, and within
        // the emit, as the count is compared straight away.
        Q_EMIT m_rig->parts().sync.onSyncComplete();
        QCOMPARE(screen->reloadCount(), loads + 1);
        QCOMPARE(cardIds(screen.get()), QStringList({ "f", "e" }));
    }

    // On the spot: the card goes, the selection clears, the notice names who allowed it.
    void voidNowRemovesTheCard()
    {
        // Prepares the cloud's answer to the void before the page sends it; the star stands for
        // any sale id.
        m_rig->standIn().setAnswer("POST", "/transactions/*/void", StandInCloud::Answer::json(200, "{}"));
        seedOne(QStringLiteral("v"));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_v"));
        // Calls the void directly, past the dialog, so this test covers only what the page does
        // once the approval has been given.
        QVERIFY(QCoro::waitFor(
            screen->voidOrderNow(*screen->chosenOrder(), QStringLiteral("Salah Input"), QStringLiteral("Owner"))));
        QVERIFY(cardIds(screen.get()).isEmpty());
        QVERIFY(!screen->state().selectedOrderId);
        QTRY_COMPARE(notice(), QStringLiteral("Order N-v di-void oleh Owner"));
        m_rig->settle();
    }

    void failedVoidWriteIsShown()
    {
        seedOne(QStringLiteral("v"));
        auto screen = open();
        tap(screen.get(), QStringLiteral("orderCard_v"));
        const Order order = *screen->chosenOrder();
        // Blocks just the one update that would set this sale to voided, so everything before it
        // still runs and the failure comes at the decisive write.
        RefusedWrite refused(
            *database().database(), "UPDATE OF status ON transactions WHEN NEW.id = 'v' AND NEW.status = 'voided'");
        // Makes sure the block is in place; without it the void would go through and the later
        // checks would fail for a misleading reason.
        QVERIFY(refused.armed());
        const bool voided = QCoro::waitFor(screen->voidOrderNow(order, QStringLiteral("x"), QStringLiteral("Owner")));
        // Lifted before the results are judged, so a failing check below does not leave the block
        // on the database.
        QVERIFY(refused.lift());
        QVERIFY(!voided);
        QTRY_COMPARE(notice(), QStringLiteral("Gagal menyimpan void order N-v. Coba lagi."));
        // The card must stay, because the sale is still held.
        QCOMPARE(cardIds(screen.get()), QStringList({ "v" }));
    }

    // Owners, managers and admins authorise; a PIN and a reason void the
    // held order: sale voided with reason and approver, table free here and
    // in table_states, released and voided in the cloud, pushed, and the
    // card gone. The sale is seeded without this till's journal, so no stock
    // of it was taken here and none comes back.
    void voidByPinThroughTheDialog()
    {
        addStaff();
        m_rig->standIn().setAnswer("POST", "/transactions/*/void", StandInCloud::Answer::json(200, "{}"));
        QVERIFY(database().database()->execScript(
            "INSERT INTO restaurant_tables (id, name, capacity, isActive) VALUES ('t1', 'A1', 4, 1);"
            "INSERT INTO table_states (table_id, table_name, status, active_order_id) VALUES "
            "('t1', 'A1', 'occupied', 'v1');"));
        Transaction row = sale(QStringLiteral("v1"), kSavedNow,
            { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000), line(QStringLiteral("teh"), "Es Teh", 1, 5000) });
        row.orderType = QStringLiteral("dine_in");
        row.tableId = QStringLiteral("t1");
        row.tableName = QStringLiteral("A1");
        QVERIFY(store(database(), row));
        // The table was inserted with plain SQL, so the engine must load it before it can set it
        // free.
        QCoro::waitFor(m_rig->orders().loadTablesFromDb());
        // Remembered so that the stock after the void can be compared with it: it must not rise.
        const double rice = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");
        auto screen = open();
        QPointer<VoidAuthDialog> dialog = openVoidDialog(screen.get(), QStringLiteral("v1"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("voidAuthTitle")->text(), QStringLiteral("Void Order"));
        // Three items from quantities 2 + 1, and 2 x 10.000 + 5.000 = 25.000.
        QCOMPARE(
            dialog->findChild<QLabel *>("voidAuthDetail")->text(), QStringLiteral("Order: N-v1 • 3 item - Rp 25.000"));
        QStringList tiles;
        for (QPushButton *tile : dialog->findChildren<QPushButton *>("voidEmployeeTile"))
            tiles << tile->text();
        // Only the admin, the manager and the owner get a tile, in order of name; K and W are
        // missing. The manager is offered even without a PIN.
        QCOMPARE(tiles, QStringList({ "A", "M", "O" }));
        QCOMPARE(
            dialog->findChildren<QPushButton *>("voidReasonChip").at(2)->text(), QStringLiteral("🏃 Pelanggan Pergi"));

        // Queued before the employee is picked, because picking one asks for the PIN at once. It
        // is the owner's PIN from addStaff().
        m_pinAnswers = { QStringLiteral("1234") };
        dialog->selectAuthEmployee(staff(QStringLiteral("o")));
        QVERIFY(dialog->pinVerified());
        // The dialog takes the key of the reason; the sale stores the readable text, "Batal
        // Pesan".
        dialog->chooseReason(QStringLiteral("batal_pesan"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidConfirm"), Qt::LeftButton);
        QTRY_VERIFY(cardIds(screen.get()).isEmpty());
        QTRY_COMPARE(notice(), QStringLiteral("Order N-v1 di-void oleh O"));
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "v1"), QStringLiteral("voided"));
        QCOMPARE(m_rig->text("SELECT voidReason FROM transactions WHERE id = ?", "v1"), QStringLiteral("Batal Pesan"));
        QCOMPARE(m_rig->text("SELECT voidApprovedBy FROM transactions WHERE id = ?", "v1"), QStringLiteral("O"));
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), rice);
        QCOMPARE(m_rig->text("SELECT status FROM table_states WHERE table_id = ?", "t1"), QStringLiteral("available"));
        QCOMPARE(m_rig->standIn().requestCount("POST", "/tables/t1/release"), 1);
        // The void and the upload are polled because they may reach the cloud after the notice is
        // shown, while the release of the table must already have arrived.
        QTRY_COMPARE(m_rig->standIn().requestCount("POST", "/transactions/v1/void"), 1);
        QTRY_VERIFY(m_rig->standIn().requestCount("POST", "/sync/upload") >= 1);
        QVERIFY(!screen->state().selectedOrderId);
        m_rig->settle();
    }

    // A request needs the network; an accepted one marks the order as
    // waiting, and the reload shows it locked while its sale stays unpaid.
    void approvalRequestMarksTheOrder()
    {
        addStaff();
        // Switched on before the page and its dialog are built, since the dialog is about to be
        // put into approval mode.
        m_rig->parts().outlet.voidApprovalEnabled = true;
        seedOne(QStringLiteral("r1"));
        // Creates the order's row in active_orders with both locks off. The request later sets
        // voidApprovalPending on that row, so it has to exist.
        QVERIFY(mirror(database(), "r1", 0, 0));
        m_online->setOnline(false);
        auto screen = open();
        QPointer<VoidAuthDialog> dialog = openVoidDialog(screen.get(), QStringLiteral("r1"));
        QVERIFY(dialog);
        dialog->setMode(VoidAuthMode::Approval);
        dialog->chooseReason(QStringLiteral("salah_input"));
        dialog->submitApproval();
        QTRY_COMPARE(notice(),
            QStringLiteral(
                "Perlu koneksi internet untuk mengajukan approval void. Gunakan Void Otoritas jika mendesak."));
        // The refusal must come before any request is sent, and the dialog stays open so that the
        // same reason can be submitted again below.
        QCOMPARE(m_rig->standIn().requestCount("POST", "/void-approvals"), 0);
        // Removes the bar with the offline notice, so the next notice read belongs to the second
        // attempt.
        delete QivSnackBar::forWindow(m_window.get());

        m_online->setOnline(true);
        // The text in the cloud's answer is what the notice shows, word for word.
        m_rig->standIn().setAnswer(
            "POST", "/void-approvals", StandInCloud::Answer::json(201, R"({"message":"Diajukan ke Owner"})"));
        const int loads = screen->reloadCount();
        dialog->submitApproval();
        QTRY_COMPARE(notice(), QStringLiteral("Diajukan ke Owner"));
        // The QPointer turns null when the dialog is deleted, which must happen once the request
        // is accepted.
        QTRY_VERIFY(!dialog);
        QCOMPARE(m_rig->number("SELECT voidApprovalPending FROM active_orders WHERE id = ?", "r1"), 1.0);
        QVERIFY(screen->reloadCount() > loads);
        QVERIFY(screen->chosenOrder()->voidApprovalPending);
        QVERIFY(find(find(screen.get(), QStringLiteral("orderCard_r1")), QStringLiteral("lockChip")));
        // Asking for approval only locks the order; the sale itself changes when the void is
        // granted, not before.
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "r1"), QStringLiteral("unpaid"));
    }

    // Saves pictures of the page in its main states and is skipped unless the environment asks for
    // them. Apart from a few guards it checks no content.
    void screenshots()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS is not set");
        TransactionItem optioned = line(QStringLiteral("teh"), "Es Teh Manis", 3, 5000, 1);
        optioned.extras = QList<QVariantMap> { { { "id", "x1" }, { "name", "Jeruk" }, { "price", 1500 } } };
        optioned.notes = QStringLiteral("tanpa gula");
        // The three orders are saved 60, 30 and 10 minutes before the fixed noon, so the list
        // order and the times shown are the same in every run.
        Transaction table = sale(QStringLiteral("t1"), kSavedNow.addSecs(-3600),
            { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000, 1), optioned,
                line(QStringLiteral("nasi"), "Nasi Goreng", 1, 10000, 2) });
        table.orderType = QStringLiteral("dine_in");
        table.tableName = QStringLiteral("A1");
        table.customerName = QStringLiteral("Budi");
        QVERIFY(store(database(), table));
        seedOne(QStringLiteral("locked"), kSavedNow.addSecs(-1800));
        QVERIFY(mirror(database(), "locked", 1, 0));
        Transaction online
            = sale(QStringLiteral("o"), kSavedNow.addSecs(-600), { line(QStringLiteral("teh"), "Es Teh", 4, 5000) });
        online.orderType = QStringLiteral("online");
        QVERIFY(store(database(), online));
        m_window->resize(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        {
            // The block destroys this screen before the next one is opened in the same window;
            // otherwise both would lie on top of each other.
            auto screen = open(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
            tap(screen.get(), QStringLiteral("filterToggle"));
            tap(screen.get(), QStringLiteral("orderCard_t1"));
            QTest::qWait(50);
            QVERIFY(shots.save(m_window.get(), QStringLiteral("saved_orders_wide")));
            tap(screen.get(), QStringLiteral("orderCard_locked"));
            QTest::qWait(50);
            QVERIFY(shots.save(m_window.get(), QStringLiteral("saved_orders_locked")));
        }
        // Needed only from here on: the void dialog lists these users as possible approvers.
        addStaff();
        {
            auto screen = open(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
            QPointer<VoidAuthDialog> dialog = openVoidDialog(screen.get(), QStringLiteral("t1"));
            QVERIFY(dialog);
            dialog->chooseReason(QStringLiteral("pelanggan_pergi"));
            QTest::qWait(300);
            QVERIFY(shots.save(m_window.get(), QStringLiteral("saved_orders_void_dialog")));
            // Closes the dialog without voiding, so order t1 is still there for the narrow
            // pictures.
            dialog->done(QDialog::Rejected);
        }
        m_window->resize(600, 900);
        {
            // At 600 wide the page shows only the list, so tapping the card opens the sheet
            // instead of the detail pane.
            auto screen = open(600, 900);
            QTest::qWait(50);
            QVERIFY(shots.save(m_window.get(), QStringLiteral("saved_orders_narrow")));
            tap(screen.get(), QStringLiteral("orderCard_t1"));
            QTest::qWait(50);
            QVERIFY(shots.save(m_window.get(), QStringLiteral("saved_orders_sheet")));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header; without it the meta-object code would be missing at link time.
QIV_TEST_CLASS(TestSavedOrdersScreen)
#include "tst_saved_orders_screen.moc"
