#include "cloud/cloud_client.h"
#include "features/tables/convert_free_table_dialog.h"
#include "features/tables/customer_picker_dialog.h"
#include "features/tables/new_table_order_dialog.h"
#include "features/tables/split_table_dialog.h"
#include "features/tables/table_actions_sheet.h"
#include "features/tables/table_card.h"
#include "features/tables/table_choice_dialog.h"
#include "features/tables/table_dialog_parts.h"
#include "features/tables/table_list_dialog.h"
#include "features/tables/table_screen.h"
#include "orders/floor_plan.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "services/connectivity_watcher.h"
#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/order_provider_collaborators.h"
#include "support/reply_watch.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_menu.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/supervisor_auth_dialog.h"
#include "utils/clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// The seeded table A1 is occupied since 10:55, so at this fixed noon it has been held for 65
// minutes, which the cards and the actions sheet show as "1j 5m".
const QDateTime kFloorNow(QDate(2026, 12, 14), QTime(12, 0));

// Builds an unpaid dine-in sale with one item line per quantity. For order "a", quantities 2 and 1
// at 28333.34 give lines of 56666.68 and 28333.34 and a total of 85000.02. The table id doubles as
// the table name.
Transaction floorSale(const QString &id, const QString &tableId, const QList<double> &quantities, double price,
    const QString &customer = QString())
{
    QList<TransactionItem> items;
    double total = 0;
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        const QString product = id + QStringLiteral("-p") + QString::number(i);
        TransactionItem item(
            product, QStringLiteral("Menu ") + QString::number(i + 1), quantities[i], price, price * quantities[i]);
        items.append(item);
        total += price * quantities[i];
    }
    Transaction sale(id, id, id + QStringLiteral("-no"), QStringLiteral("dine_in"), QStringLiteral("Ani"), items, total,
        0, total, {});
    sale.tableId = tableId;
    sale.tableName = tableId;
    // An empty customer is stored as "no name" rather than as an empty string, so the sale looks
    // like one where nobody was entered.
    sale.customerName = customer.isEmpty() ? std::nullopt : std::optional<QString>(customer);
    sale.status = QStringLiteral("unpaid");
    return sale;
}

} // namespace

// The members are declared in the order in which they depend on each other. C++ destroys them in
// reverse, so even without cleanup() the screen would go before the services whose raw pointers it
// holds.
class TestTableScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<LocalSyncService> m_peer;
    std::unique_ptr<OrderEngineParts> m_parts;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<RolePermissions> m_permissions;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<CustomerStore> m_customers;
    std::unique_ptr<ConnectivityWatcher> m_online;
    std::unique_ptr<TableScreen> m_screen;
    // Counts the calls of returnToPos. Tests read it to tell a flow that left the screen (1) from
    // one that stayed on it (0).
    int m_returned = 0;

    // Dereferences the database pointer without a check; init() verifies it before the first use.
    sql::Database &db() { return *m_cloud->database().database(); }
    StandInCloud &cloud() { return m_cloud->cloud(); }

    // A1 (Indoor) holds order "a" for 65 minutes, B2 (INDOOR) is held by
    // another till, C3 (empty zone) and D4 (Teras) are free, R5 is reserved.
    void seedFloor()
    {
        // B2 points at order "remote", for which no sale is stored; that gap is what makes it a
        // table of another till. "Indoor" and "INDOOR" differ in case on purpose, so that the zone
        // chips have something to fold together.
        QVERIFY(db().execScript(
            "INSERT INTO restaurant_tables (id, name, capacity, zone) VALUES ('A1', 'A1', 4, 'Indoor'), "
            "('B2', 'B2', 2, 'INDOOR'), ('C3', 'C3', 6, ''), ('D4', 'D4', 4, 'Teras'), ('R5', 'R5', 8, 'Teras');"
            "INSERT INTO table_states (table_id, status, active_order_id, guest_count, occupied_since) VALUES "
            "('A1', 'occupied', 'a', 2, '2026-12-14T10:55:00.000'), ('B2', 'occupied', 'remote', 3, NULL), "
            "('C3', 'available', NULL, 0, NULL), ('D4', 'available', NULL, 0, NULL), "
            "('R5', 'reserved', NULL, 0, NULL);"));
        QVERIFY(m_parts->sales.upsert(floorSale("a", "A1", { 2, 1 }, 28333.34, "Budi")));
    }

    // Stores the user, lets the auth provider reload its list, then runs the real PIN login and
    // waits for it. The row has to be there before the reload. An existing row with the same id is
    // replaced. A failed QVERIFY leaves this helper only, so the calling test goes on after it.
    void signInAs(const QString &id, const QString &name, const QString &role, const QString &pin)
    {
        QVERIFY(db().prepare("INSERT OR REPLACE INTO users (id, name, role, pin) VALUES (?, ?, ?, ?)")
                    .bindAll(id, name, role, pin)
                    .exec());
        m_auth->reloadUsers();
        User user;
        user.id = id;
        user.name = name;
        user.role = role;
        user.pin = pin;
        QVERIFY(QCoro::waitFor(m_auth->loginSelectedUser(user, pin)));
    }

    // Copies the database into the order provider and then shows the screen. Rows that a test
    // changes with SQL must therefore be written before this call, or the cards will not reflect
    // them. A second call replaces the earlier screen, and pointers to its cards and dialogs die
    // with it.
    TableScreen &openScreen(int width = 900)
    {
        QCoro::waitFor(m_orders->loadTablesFromDb());
        QCoro::waitFor(m_orders->loadHoldOrdersFromDb());
        TableScreen::Collaborators with;
        with.orders = m_orders.get();
        with.cloud = &m_cloud->api();
        with.auth = m_auth.get();
        with.permissions = m_permissions.get();
        CustomerStore *customers = m_customers.get();
        // The lambda holds a raw pointer to the customer store, so the store has to outlive the
        // screen. cleanup() keeps to that by resetting the screen first.
        with.customerPickerRows = [customers](int limit) { return customers->pickerRows(limit); };
        with.header.auth = m_auth.get();
        with.header.sync = &m_parts->sync;
        with.header.printers = &m_parts->printers;
        with.header.connectivity = m_online.get();
        with.header.outlet = &m_parts->outlet;
        with.returnToPos = [this] { ++m_returned; };
        m_screen = std::make_unique<TableScreen>(with, true);
        m_screen->resize(width, 680);
        m_screen->show();
        // QVERIFY returns without a value when it fails, which does not compile in a function that
        // returns a reference. The lambda gives it a void function to return from. A failure is
        // still recorded, but openScreen() carries on and returns the screen.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_screen.get())); }();
        return *m_screen;
    }

    // Polls for up to five seconds, because dialogs may open only after the event loop has run.
    // The result is null on a timeout, so callers must check it before use. findChild() gives the
    // first match: while an older dialog of the same type still exists, that one may be returned
    // instead of the new one.
    template <typename Dialog> Dialog *waitForDialog()
    {
        Dialog *found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = m_screen->findChild<Dialog *>();
                return found && found->isVisible();
            },
            5000);
        // On a timeout "found" may still point at a dialog that exists but is hidden, so the
        // outcome of the wait decides and not the pointer.
        return shown ? found : nullptr;
    }

    // Gives an empty string both when the window has no snack bar area and when nothing is being
    // shown, so comparing with QString() means "no notice".
    QString notice() const
    {
        QivSnackBar *area = QivSnackBar::forWindow(m_screen.get());
        return area && area->current() ? area->current()->message : QString();
    }

    // Keeps the order in which the screen lists its cards, so the comparisons check sorting as
    // well as filtering.
    QStringList cardNames() const
    {
        QStringList names;
        for (const TableCard *card : m_screen->cards())
            names.append(card->nameText());
        return names;
    }

    QStringList tableStates()
    {
        // A NULL becomes "-", which keeps it apart from an empty text, and sorting by id makes two
        // snapshots comparable. A1 reads "A1:occupied:a:2:2026-12-14T10:55:00.000" after seeding,
        // and B2 reads "B2:occupied:remote:3:-".
        sql::Statement rows = db().prepare("SELECT table_id, status, IFNULL(active_order_id, '-'), "
                                           "IFNULL(guest_count, '-'), IFNULL(occupied_since, '-') FROM table_states "
                                           "ORDER BY table_id");
        QStringList out;
        while (rows.step() == sql::Step::Row)
            out.append(
                rows.text(0) + ':' + rows.text(1) + ':' + rows.text(2) + ':' + rows.text(3) + ':' + rows.text(4));
        return out;
    }

    // The floor as the cards show it. The guest count is left out: every
    // reload of the held orders clears it in memory (the stored row keeps
    // it, and tableStates() compares that).
    QStringList floorShown() const
    {
        QStringList out;
        for (const RestaurantTable &table : m_orders->tables())
            out.append(table.id + ':' + table.status + ':' + table.activeOrderId.value_or("-") + ':'
                + (table.occupiedSince ? table.occupiedSince->toString(Qt::ISODateWithMs) : QStringLiteral("-")));
        return out;
    }

    QStringList salesRows()
    {
        // The fields are id, table, status, void reason, approver and the length of the stored
        // items. Tests cut single fields out by position, so a new column belongs at the end or
        // those positions must move too.
        sql::Statement rows = db().prepare("SELECT id, IFNULL(tableId, '-'), status, IFNULL(voidReason, '-'), "
                                           "IFNULL(voidApprovedBy, '-'), length(items) FROM transactions ORDER BY id");
        QStringList out;
        while (rows.step() == sql::Step::Row)
            out.append(rows.text(0) + ':' + rows.text(1) + ':' + rows.text(2) + ':' + rows.text(3) + ':' + rows.text(4)
                + ':' + rows.text(5));
        return out;
    }

    // Returns a copy of the table as it is in memory now. It does not follow later changes, so
    // tests call this again after an action. An unknown id gives a default-constructed table and
    // no test failure here.
    RestaurantTable tableOf(const QString &id) const
    {
        for (const RestaurantTable &table : m_orders->tables()) {
            if (table.id == id)
                return table;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before anything is built, so that no service can pick up the real
        // time while it starts.
        Clock::setFixed(kFloorNow);
        m_returned = 0;
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        // Keeps a hanging request shorter than the five seconds that the QTRY macros wait by
        // default, so a flow can reach its own error handling before the test gives up.
        m_cloud->client().setTimeoutCap(2000ms);
        // A default answer for requests to this path. The last test relies on the path as well: it
        // counts the requests there to show that no new order was begun.
        cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::json(500, "{}"));
        QVERIFY(m_cloud->database().database());
        m_peer = std::make_unique<LocalSyncService>();
        m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
        OrderProvider::Collaborators with = m_parts->collaborators();
        // Start-up is left to the explicit init() call below, which is awaited. The seeding then
        // follows a finished start instead of racing with it.
        with.startImmediately = false;
        m_orders = std::make_unique<OrderProvider>(with);
        m_permissions = std::make_unique<RolePermissions>(m_cloud->database());
        m_permissions->reload();
        AuthProvider::Collaborators auth;
        auth.secrets = &m_cloud->secrets();
        auth.permissions = m_permissions.get();
        // Zero delays let the PIN login and the supervisor dialog answer without slowing the tests
        // down.
        auth.signInDelay = 0ms;
        auth.pinCheckDelay = 0ms;
        m_auth = std::make_unique<AuthProvider>(m_cloud->database(), m_cloud->preferences(), std::move(auth));
        m_customers = std::make_unique<CustomerStore>(m_cloud->database());
        m_online = std::make_unique<ConnectivityWatcher>(false);
        QCoro::waitFor(m_orders->init());
        // Seeding needs the open database and the sales store in m_parts, so it comes last. The
        // provider has already started by then and learns of these rows when openScreen() reloads.
        seedFloor();
    }

    // Resets in the exact reverse of the member order, since later objects hold pointers or
    // references to earlier ones. The fixed clock is process-wide state and would otherwise carry
    // over into whatever runs next.
    void cleanup()
    {
        m_screen.reset();
        m_online.reset();
        m_customers.reset();
        m_auth.reset();
        m_permissions.reset();
        m_orders.reset();
        m_parts.reset();
        m_peer.reset();
        m_cloud.reset();
        Clock::reset();
    }

    // --- floor plan -------------------------------------------------------------------

    void zonesSearchAndSummary()
    {
        // None of these three tables has a row in table_states, and such tables count as free: C3,
        // D4 and these make the five under "Kosong". The zone "zona a1" is there to show that a
        // search for "a1" does not look at zones.
        QVERIFY(db().execScript("INSERT INTO restaurant_tables (id, name, zone) VALUES ('a10', 'a10', 'Teras'), "
                                "('M1', 'Meja A1', 'Teras'), ('Z', 'Z9', 'zona a1');"));
        TableScreen &screen = openScreen();
        // "Semua" leads, the zones follow in upper case and sorted, and an empty zone gets the
        // label "TANPA ZONA". "Indoor" and "INDOOR" share one chip.
        QCOMPARE(screen.zoneChipLabels(), QStringList({ "Semua", "INDOOR", "TANPA ZONA", "TERAS", "ZONA A1" }));
        QCOMPARE(screen.summaryText(), QStringLiteral("Kosong : 5  |  Terisi : 2  |  Reservasi : 1"));

        // The name alone is searched, in any case and untrimmed.
        screen.searchField()->setText("a1");
        QCOMPARE(cardNames(), QStringList({ "A1", "A10", "MEJA A1" }));
        // The leading space is part of the search text, so a name must contain " a1": "Meja A1"
        // does, "A1" and "a10" do not.
        screen.searchField()->setText(" a1");
        QCOMPARE(cardNames(), QStringList({ "MEJA A1" }));

        // Zone and search text are applied together, so the old text has to go before the chip is
        // tested by itself.
        screen.searchField()->setText("");
        QTest::mouseClick(screen.zoneChip("INDOOR"), Qt::LeftButton);
        QCOMPARE(cardNames(), QStringList({ "A1", "B2" }));
        QVERIFY(screen.zoneChip("INDOOR")->isChecked());
        screen.searchField()->setText("b");
        QCOMPARE(cardNames(), QStringList({ "B2" }));
        screen.searchField()->setText("x");
        QVERIFY(screen.showsEmptyState());
        // The summary counts the whole floor. It stays the same although zone and search together
        // leave no card to show.
        QCOMPARE(screen.summaryText(), QStringLiteral("Kosong : 5  |  Terisi : 2  |  Reservasi : 1"));

        QTest::mouseClick(screen.summaryBar(), Qt::LeftButton);
        QCOMPARE(screen.summaryText(), QStringLiteral("Ringkasan meja"));
        QCOMPARE(screen.findChild<QLabel *>("summaryLabel")->text(), QStringLiteral("Ringkasan meja"));
    }

    void filterRowByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoLines");
        // The switch to a single line happens at 600 pixels, and 600 itself already belongs to the
        // wide layout.
        QTest::newRow("599") << 599 << true;
        QTest::newRow("600") << 600 << false;
    }
    void filterRowByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, twoLines);
        TableScreen &screen = openScreen(width);
        QCOMPARE(screen.filterIsTwoLines(), twoLines);
        QLineEdit *search = screen.searchField();
        if (twoLines) {
            QVERIFY(search->y() > screen.menuButton()->y());
            QVERIFY(search->width() > 400);
        } else {
            // On one line the field and the button may differ in height, so their vertical centres
            // are compared and not their top edges.
            QCOMPARE(search->y() + search->height() / 2, screen.menuButton()->y() + screen.menuButton()->height() / 2);
            QCOMPARE(search->width(), TableScreen::kSearchWidth);
        }
        ScreenshotFolder(*this).save(screen, QStringLiteral("floor-%1.png").arg(width));
    }

    void cardsShowOrderStatusAndTime()
    {
        TableScreen &screen = openScreen();
        const TableCard *a1 = screen.card("A1");
        QCOMPARE(a1->statusText(), "TERISI");
        QCOMPARE(a1->customerText(), "Budi");
        // The order total of 85000.02 is shortened to thousands: 85000.02 / 1000 gives 85, shown
        // as "85rb".
        QCOMPARE(a1->amountText(), "Rp 85rb");
        QCOMPARE(a1->timeText(), "1j 5m");
        QVERIFY(a1->hasTicker());
        // The time text changes once a minute. Redrawing every 30000 ms keeps it at most about
        // half a minute behind.
        QCOMPARE(a1->ticker()->interval(), 30000);
        // Held by another till: no amount, no guest.
        const TableCard *b2 = screen.card("B2");
        // The amount and guest come from the sale stored on this till, and for order "remote"
        // there is none. The card leaves both empty rather than showing a zero.
        QCOMPARE(b2->amountText(), QString());
        QCOMPARE(b2->customerText(), QString());
        QCOMPARE(screen.card("C3")->statusText(), "KOSONG");
        QVERIFY(!screen.card("C3")->hasTicker());
        QCOMPARE(screen.card("R5")->statusText(), "RESERVASI");
        QVERIFY(screen.card("A1")->width() <= TableCard::kMaxWidth);
        QCOMPARE(screen.card("A1")->height(), TableCard::kMaxHeight);

        // The ticker redraws the time; a card that turns free drops it.
        Clock::advance(60 * 1000);
        // Restarting the timer with 1 ms makes it fire almost at once, so the test need not wait
        // 30 seconds. The clock has moved on by one minute, so 65 becomes 66 minutes, or "1j 6m".
        screen.card("A1")->ticker()->start(1);
        QTRY_COMPARE(screen.card("A1")->findChild<QLabel *>("timeLabel")->text(), "1j 6m");
        TableCard *card = screen.card("A1");
        // The same card object takes on another table's data here. It must drop its timer for a
        // free table and be able to create it again when an occupied one comes back.
        card->setTable(tableOf("C3"), std::nullopt, std::nullopt);
        QVERIFY(!card->hasTicker());
        card->setTable(tableOf("A1"), std::nullopt, std::nullopt);
        QVERIFY(card->hasTicker());
    }

    void occupiedTime_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("65") << 65 << "1j 5m";
        QTest::newRow("61") << 61 << "1j 1m";
        // Hours are written even when they are zero and minutes are not padded: 59 gives "0j 59m"
        // and 61 gives "1j 1m".
        QTest::newRow("59") << 59 << "0j 59m";
        QTest::newRow("42") << 42 << "0j 42m";
    }
    void occupiedTime()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(FloorPlan::occupiedTimeText(std::chrono::minutes(minutes)), text);
        // A table without a known start has no time text at all, not "0j 0m".
        QCOMPARE(FloorPlan::occupiedTimeText(std::nullopt), QString());
    }

    // --- new order ----------------------------------------------------------------------

    void newOrderRefusedShowsTheCloudsMessage()
    {
        // Signing in to the cloud is separate from signing in a till user. It comes first in the
        // tests that expect a claim request to be sent.
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/C3/claim", Answer::json(409, R"({"message":"Dipakai Kasir 2"})"));
        TableScreen &screen = openScreen();
        QTest::mouseClick(screen.card("C3"), Qt::LeftButton);
        auto *dialog = waitForDialog<NewTableOrderDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("titleLabel")->text(), QStringLiteral("Pesanan Baru — C3"));
        QVERIFY(dialog->nameField()->placeholderText().endsWith("(opsional)"));
        ScreenshotFolder(*this).save(screen, QStringLiteral("new-order.png"));
        QTest::mouseClick(dialog->startButton(), Qt::LeftButton);

        // This wait covers the round trip to the cloud. Once the refusal is on screen the flow is
        // over, so the checks below can look at the state directly.
        QTRY_COMPARE(notice(), QStringLiteral("Dipakai Kasir 2"));
        QVERIFY(!m_orders->currentOrder());
        QCOMPARE(m_returned, 0);
        QCOMPARE(tableOf("C3").status, "available");
        const OrderedJson body
            = OrderedJson::parse(cloud().requests("POST", "/tables/C3/claim").first().body.toStdString());
        QVERIFY(body["order_type"] == "dine_in");
        QVERIFY(body["allow_join"] == true);
        // No till user is signed in during this test, so the claim carries the general name
        // "Kasir".
        QVERIFY(body["user_name"] == "Kasir");
    }

    void newOrderWithPickedCustomerStarts()
    {
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/C3/claim", Answer::json(201, R"({"message":"ok"})"));
        // The rows cover a usual customer, one with an empty name and one without a phone number.
        // The lower-case "adi" serves the search that ignores case.
        QVERIFY(db().execScript("INSERT INTO customers (id, name, phone) VALUES ('c1', 'Sari', '0812345'), "
                                "('c2', '', '0899'), ('c3', 'adi', NULL);"));
        TableScreen &screen = openScreen();
        screen.tapTable(tableOf("C3"));
        auto *dialog = waitForDialog<NewTableOrderDialog>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("pickCustomerButton"), Qt::LeftButton);
        CustomerPickerDialog *picker = nullptr;
        // The picker opens after the click has been handled, so its pointer is fetched again until
        // it is set. The inner parentheses keep the assignment a single expression inside the
        // macro.
        QTRY_VERIFY((picker = dialog->openPicker()) != nullptr);
        QCOMPARE(picker->shown().size(), 3);
        ScreenshotFolder(*this).save(screen, QStringLiteral("customer-picker.png"));
        QCOMPARE(picker->findChildren<QLabel *>("nameLabel").first()->text(), "-"); // nameless rows sort first
        QCOMPARE(picker->findChildren<QLabel *>("avatarLabel").first()->text(), "?");
        // Digits are matched against the phone number: "0812" is in 0812345 but not in 0899, and
        // the customer without a number is passed over.
        picker->searchField()->setText("0812");
        QCOMPARE(picker->shown().size(), 1);
        picker->searchField()->setText("ADI");
        QCOMPARE(picker->shown().size(), 1);
        picker->searchField()->setText("zz");
        QVERIFY(picker->findChild<QLabel *>("emptyLabel")->isVisible());
        QCOMPARE(picker->findChild<QLabel *>("emptyLabel")->text(), "Tidak ada pelanggan");
        picker->searchField()->setText("sar");
        // The index counts within the filtered rows. With "sar" typed, row 0 is Sari; in the full
        // list it would be the nameless customer.
        picker->choose(0);
        QTRY_VERIFY(dialog->showsCustomerChosen());
        QCOMPARE(dialog->nameField()->text(), "Sari");
        // Editing the name after picking keeps the link to the customer. The order ends up with id
        // "c1" and the typed name, trimmed to "Sari Dewi".
        dialog->nameField()->setText("  Sari Dewi ");
        QTest::mouseClick(dialog->startButton(), Qt::LeftButton);

        // Returning to the till is the last step looked at here, so the current order is read
        // after it and not before, when it might still be empty.
        QTRY_COMPARE(m_returned, 1);
        QVERIFY(!screen.isShown());
        const Order &open = *m_orders->currentOrder();
        QCOMPARE(open.orderType, "dine_in");
        QCOMPARE(open.tableId, std::optional<QString>("C3"));
        QVERIFY(open.items.isEmpty());
        QCOMPARE(open.customerId, std::optional<QString>("c1"));
        QCOMPARE(open.customerName, std::optional<QString>("Sari Dewi"));
        QCOMPARE(tableOf("C3").status, "occupied");
    }

    void pickerOffersTheFirst200CustomersByName()
    {
        // The customers are inserted from 204 down to 0, so an ascending list can come from
        // sorting alone. The numbers are padded to three digits because names sort as text, where
        // "Tamu 10" would come before "Tamu 2".
        for (int i = 204; i >= 0; --i) {
            QVERIFY(
                db().prepare("INSERT INTO customers (id, name, phone) VALUES (?, ?, NULL)")
                    .bindAll(QStringLiteral("c%1").arg(i), QStringLiteral("Tamu %1").arg(i, 3, 10, QLatin1Char('0')))
                    .exec());
        }
        TableScreen &screen = openScreen();
        screen.tapTable(tableOf("C3"));
        auto *dialog = waitForDialog<NewTableOrderDialog>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("pickCustomerButton"), Qt::LeftButton);
        CustomerPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = dialog->openPicker()) != nullptr);
        QCOMPARE(picker->shown().size(), 200);
        QCOMPARE(picker->shown().first().name, "Tamu 000");
        // The search works on the 200 rows already handed to the picker and does not go back to
        // the database. "tamu 20" would match 200 to 204, while "Tamu 020" does not contain it.
        picker->searchField()->setText("tamu 20");
        QCOMPARE(picker->shown().size(), 0); // 200 to 204 were never offered
        QTest::mouseClick(picker->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
        // Closing the picker without a choice must leave the order dialog open and untouched.
        QTRY_VERIFY(!dialog->openPicker());
        QVERIFY(!dialog->showsCustomerChosen());
        QVERIFY(dialog->nameField()->text().isEmpty());
    }

    // --- actions sheet and picker ---------------------------------------------------------

    void actionsSheetOffersJoinOnlyForAnotherTillsTable_data()
    {
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<bool>("join");
        QTest::addColumn<QString>("subtitle");
        // Joining makes sense where another till runs the order. A1 has its order stored here, and
        // R5 is reserved with no order, so neither offers it. B2 and R5 have no start time and
        // show a dash in its place.
        QTest::newRow("held here") << "A1" << false << QStringLiteral("Terisi • 1j 5m");
        QTest::newRow("held by another till") << "B2" << true << QStringLiteral("Terisi • -");
        QTest::newRow("reserved") << "R5" << false << QStringLiteral("Terisi • -");
    }
    void actionsSheetOffersJoinOnlyForAnotherTillsTable()
    {
        QFETCH(QString, tableId);
        QFETCH(bool, join);
        QFETCH(QString, subtitle);
        TableScreen &screen = openScreen();
        QTest::mouseClick(screen.card(tableId), Qt::LeftButton);
        auto *sheet = waitForDialog<TableActionsSheet>();
        QVERIFY(sheet);
        // tile() gives null for an action that is not on the sheet, so the pointer itself says
        // whether joining is offered.
        QCOMPARE(sheet->tile(TableActionsSheet::Action::Join) != nullptr, join);
        QCOMPARE(sheet->subtitleText(), subtitle);
        for (auto action : { TableActionsSheet::Action::Open, TableActionsSheet::Action::Move,
                 TableActionsSheet::Action::Merge, TableActionsSheet::Action::Clear })
            QVERIFY(sheet->tile(action));
        if (tableId == QLatin1String("B2"))
            ScreenshotFolder(*this).save(screen, QStringLiteral("actions-sheet.png"));
        // "Buka Pesanan" recalls the held order and leaves.
        QTest::mouseClick(sheet->tile(TableActionsSheet::Action::Open), Qt::LeftButton);
        QTRY_COMPARE(m_returned, 1);
        // All three rows go back to the till, but only A1 has a held order on this device to
        // recall. B2 and R5 leave without a current order.
        QCOMPARE(m_orders->currentOrder().has_value(), tableId == QLatin1String("A1"));
    }

    void menuPickerListsOccupiedTablesOfEveryZone()
    {
        TableScreen &screen = openScreen();
        QStringList labels;
        for (QAction *action : screen.actionMenu()->actions())
            labels.append(action->text());
        QCOMPARE(labels, QStringList({ "Pindah Meja", "Gabung Meja", "Pisah Meja", "Kosongkan Meja" }));
        // Touch-sized rows; the clearing one stays red under a finger too.
        auto *menu = qobject_cast<QivMenu *>(screen.actionMenu());
        QVERIFY(menu);
        // Checks the widgets that draw the rows, because the action objects carry no size of their
        // own.
        for (QAction *action : menu->actions())
            QVERIFY(menu->rowOf(action)->minimumHeight() >= QivMenu::kRowHeight);
        const QString clearStyle = menu->rowOf(menu->actions().constLast())->styleSheet();
        QVERIFY(clearStyle.contains(TableDialogParts::kOccupied.name(), Qt::CaseInsensitive));
        QVERIFY(!clearStyle.contains(QivTheme::primary().name(), Qt::CaseInsensitive));
        // TERAS contains neither A1 nor B2. That both are offered below shows that the picker
        // ignores the zone chosen on the screen.
        screen.selectZone("TERAS");
        // Index 2 is "Pisah Meja" in the order checked above, so a new menu entry in front of it
        // would trigger a different action here.
        screen.actionMenu()->actions()[2]->trigger();
        auto *picker = waitForDialog<TableListDialog>();
        QVERIFY(picker);
        QCOMPARE(picker->title(), QStringLiteral("Pilih meja yang akan dipisah"));
        QStringList offered;
        for (const RestaurantTable &table : picker->offered())
            offered.append(table.id);
        // The reserved table R5 is left out, as this picker works on occupied tables.
        QCOMPARE(offered, QStringList({ "A1", "B2" }));
        QTest::mouseClick(picker->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(!m_screen->findChild<TableListDialog *>());
    }

    // A picker shows only whole rows: never half a table at its bottom edge.
    void pickersShowWholeRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        // A row is 52 high with a gap of 2, and the last row needs no gap: n rows take n * 54 - 2.
        // Three rows take 160. Of twelve, six take 322 and a seventh would make 376, past the
        // limit of 340. With no rows there is still space for one.
        QTest::newRow("few rows: all of them") << 3 << 3 * 54 - 2;
        QTest::newRow("many rows: as many whole ones as fit in 340") << 12 << 6 * 54 - 2;
        QTest::newRow("none: room for one") << 0 << 52;
    }
    void pickersShowWholeRows()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        QCOMPARE(TableDialogParts::wholeRowsHeight(52, 2, rows, 340), height);
    }

    void menuPickerTitleAndFollowUp_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("next");
        QTest::newRow("pindah") << "pindah"
                                << "Pilih meja sumber (pindah dari)"
                                << "Pindahkan A1 ke:";
        QTest::newRow("gabung") << "gabung"
                                << "Pilih meja sumber (gabung dari)"
                                << "Gabung A1 ke:";
        QTest::newRow("kosongkan") << "kosongkan"
                                   << "Pilih meja yang ingin dikosongkan"
                                   << "Kosongkan A1?";
    }
    void menuPickerTitleAndFollowUp()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(QString, next);
        TableScreen &screen = openScreen();
        screen.showSelectTableForAction(action);
        auto *picker = waitForDialog<TableListDialog>();
        QVERIFY(picker);
        QCOMPARE(picker->title(), title);
        QTest::mouseClick(picker->rowFor("A1"), Qt::LeftButton);
        QTRY_VERIFY(!picker->isVisible());
        // Clearing goes on with a question, while moving and merging go on with a second list for
        // the destination. The two kinds of dialog are therefore awaited in different ways.
        if (action == QLatin1String("kosongkan")) {
            auto *question = waitForDialog<TableChoiceDialog>();
            QVERIFY(question);
            QCOMPARE(question->title(), next);
        } else {
            // The second list has the same type as the first, which may not be deleted yet. The
            // newest child comes last, so that one is read instead of using waitForDialog().
            QTRY_VERIFY(screen.findChildren<TableListDialog *>().constLast()->title() == next);
        }
    }

    void menuWithoutOccupiedTablesSaysSo()
    {
        // Has no WHERE clause, so the reserved table becomes free too and nothing is left to pick
        // from.
        QVERIFY(db().execScript("UPDATE table_states SET status = 'available', active_order_id = NULL;"));
        TableScreen &screen = openScreen();
        screen.showSelectTableForAction("kosongkan");
        // Compared without waiting: with nothing to offer, the screen posts its notice before the
        // call returns.
        QCOMPARE(notice(), QStringLiteral("Tidak ada meja yang terisi"));
        QVERIFY(!screen.findChild<TableListDialog *>());
        QCOMPARE(QivSnackBar::forWindow(&screen)->current()->durationMs, TableScreen::kNoticeMs);
    }

    // --- move and merge -------------------------------------------------------------------

    void moveRefusedKeepsEverythingOnTheSource()
    {
        m_cloud->signIn("tok");
        // The answers let the source be released, refuse the destination and let the source be
        // claimed again, so the till can take A1 back after the failed move.
        cloud().setAnswer("POST", "/tables/A1/release", Answer::json(200, "{}"));
        cloud().setAnswer("POST", "/tables/C3/claim", Answer::json(409, R"({"message":"Dipakai"})"));
        cloud().setAnswer("POST", "/tables/A1/claim", Answer::json(200, "{}"));
        TableScreen &screen = openScreen();
        // Four snapshots cover memory and disk: held orders, tables in memory, stored table states
        // and stored sales. They are taken after openScreen(), since that is what loads the first
        // two.
        const QList<Order> heldBefore = m_orders->holdOrders();
        const QStringList floorBefore = floorShown();
        const QStringList statesBefore = tableStates();
        const QStringList salesBefore = salesRows();
        // The spy has to exist before the move starts, or a sync that finishes early would go
        // unnoticed and the wait below would time out.
        QSignalSpy synced(&m_parts->sync, &SyncManagerService::onSyncComplete);

        screen.showMoveTableDialog(tableOf("A1"));
        auto *dialog = waitForDialog<TableListDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Pindahkan A1 ke:"));
        ScreenshotFolder(*this).save(screen, QStringLiteral("move.png"));
        QCOMPARE(dialog->rowFor("C3")->findChild<QLabel *>("subtitleLabel")->text(), QStringLiteral("Kapasitas 6"));
        QVERIFY(!dialog->rowFor("R5")); // reserved tables are never offered
        QTest::mouseClick(dialog->rowFor("C3"), Qt::LeftButton);

        QTRY_COMPARE(notice(),
            QStringLiteral("Gagal pindah meja — kemungkinan meja tujuan baru saja dipakai perangkat "
                           "lain. Pesanan tetap di A1."));
        // The refusal pulls what the cloud holds; the floor reloads after it.
        QTRY_VERIFY(synced.count() > 0);
        // Compared after the sync and not right after the notice, so that a reload that lost or
        // doubled the order would be caught as well.
        QCOMPARE(m_orders->holdOrders(), heldBefore);
        QCOMPARE(floorShown(), floorBefore);
        QCOMPARE(tableStates(), statesBefore);
        QCOMPARE(salesRows(), salesBefore);
    }

    void mergeOfflineStillReportsTheMerge()
    {
        // With connections refused the merge has to work from local data alone.
        cloud().refuseConnections();
        // Gives B2 an order that is stored on this till, so that there is something here to merge
        // A1 into.
        QVERIFY(m_parts->sales.upsert(floorSale("b", "B2", { 1 }, 5000)));
        TableScreen &screen = openScreen();
        screen.showMergeTableDialog(tableOf("A1"));
        auto *dialog = waitForDialog<TableListDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Gabung A1 ke:"));
        // The source is occupied as well, but a table cannot be merged into itself and must be
        // missing from its own list.
        QVERIFY(!dialog->rowFor("A1"));
        QTest::mouseClick(dialog->rowFor("B2"), Qt::LeftButton);
        QTRY_COMPARE(notice(), QStringLiteral("Pesanan A1 digabung ke B2"));
        QCOMPARE(tableOf("A1").status, "available");
    }

    // --- split ------------------------------------------------------------------------------

    void splitChoice_data()
    {
        QTest::addColumn<double>("lineQuantity");
        QTest::addColumn<QString>("taps");
        QTest::addColumn<double>("chosen");
        QTest::newRow("check sets 1") << 1.0 << "c" << 1.0;
        QTest::newRow("plus stops at a whole line") << 1.0 << "c+" << 1.0;
        QTest::newRow("minus from 1 clears") << 1.0 << "c-" << 0.0;
        // The check mark picks one unit, plus makes it two, and the second check clears the line
        // whatever the count: 1, 2, 0.
        QTest::newRow("check twice clears") << 3.0 << "c+c" << 0.0;
        // Plus is allowed while the choice is still below the line. With 2.5 the steps are 1, 2
        // and then 3, because 2 is less than 2.5, so the choice may end above the real quantity.
        QTest::newRow("plus past a part") << 2.5 << "c++" << 3.0;
        QTest::newRow("plus on nothing chosen") << 3.0 << "+" << 1.0;
    }
    void splitChoice()
    {
        QFETCH(double, lineQuantity);
        QFETCH(QString, taps);
        QFETCH(double, chosen);
        OrderItem line(QStringLiteral("l1"), Product(), lineQuantity);
        SplitChoice choice({ line });
        // The letters replay the taps in order: "c" is the check box, "+" and "-" are the buttons
        // beside it.
        for (const QChar tap : taps) {
            if (tap == 'c')
                choice.toggle("l1");
            else if (tap == '+')
                choice.increase("l1");
            else
                choice.decrease("l1");
        }
        QCOMPARE(choice.chosen("l1"), chosen);
        // The choice holds a single line here, so the source becomes empty as soon as the chosen
        // amount reaches or passes it. For 2.5 a choice of 3 counts as everything.
        QCOMPARE(choice.willEmptySource(), chosen >= lineQuantity);
    }

    void splitOfEverythingAsksAndBackKeepsChoices()
    {
        TableScreen &screen = openScreen();
        screen.showSplitTableDialog(tableOf("A1"));
        auto *dialog = waitForDialog<SplitTableDialog>();
        QVERIFY(dialog);
        // Order "a" is the one sale stored on this till, so it is the first held order. Its lines
        // have the quantities 2 and 1.
        const Order order = m_orders->holdOrders().first();
        const QString first = order.items[0].id;
        const QString second = order.items[1].id;
        QCOMPARE(dialog->title(), QStringLiteral("Pisah Meja — A1"));
        QCOMPARE(dialog->quantityLabel(first)->text(), "x2");
        QVERIFY(!dialog->nextButton()->isEnabled());

        // One check and one plus take both units of the first line, and one check takes the single
        // unit of the second. Everything is chosen, which is what brings up the question.
        QTest::mouseClick(dialog->checkBox(first), Qt::LeftButton);
        QTest::mouseClick(dialog->plusButton(first), Qt::LeftButton);
        QTest::mouseClick(dialog->checkBox(second), Qt::LeftButton);
        QVERIFY(dialog->nextButton()->isEnabled());
        ScreenshotFolder(*this).save(screen, QStringLiteral("split.png"));
        QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        TableChoiceDialog *question = nullptr;
        QTRY_VERIFY((question = dialog->emptyingQuestion()) != nullptr);
        QCOMPARE(question->title(), QStringLiteral("Meja Akan Kosong"));
        QCOMPARE(question->message(),
            QStringLiteral("Semua pesanan akan dipindah ke meja lain.\nA1 akan dikosongkan. Lanjutkan?"));
        QTest::mouseClick(question->button("cancel"), Qt::LeftButton);
        // Cancelling goes back to the choice of items and not out of the whole dialog, so the step
        // must still be 0.
        QTRY_VERIFY(!dialog->emptyingQuestion());
        QCOMPARE(dialog->step(), 0);

        QTest::mouseClick(dialog->minusButton(first), Qt::LeftButton);
        QTest::mouseClick(dialog->nextButton(), Qt::LeftButton); // one unit stays: no question
        QTRY_COMPARE(dialog->step(), 1);
        QCOMPARE(dialog->title(), QStringLiteral("Pilih Meja Tujuan"));
        QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
        QCOMPARE(dialog->step(), 0);
        // The plain number is the amount chosen and no longer the "x2" of the untouched line. Both
        // lines still show what was picked before going forward and back.
        QCOMPARE(dialog->quantityLabel(first)->text(), "1");
        QCOMPARE(dialog->quantityLabel(second)->text(), "1");
    }

    void splitRefusedLeavesTheSource()
    {
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/C3/claim", Answer::json(409, R"({"message":"Dipakai"})"));
        TableScreen &screen = openScreen();
        const QList<Order> heldBefore = m_orders->holdOrders();
        const QStringList salesBefore = salesRows();
        screen.showSplitTableDialog(tableOf("A1"));
        auto *dialog = waitForDialog<SplitTableDialog>();
        QVERIFY(dialog);
        // Picks the second line alone, so the first stays on A1. The source is not emptied, no
        // question comes up and the dialog goes straight to the destinations.
        QTest::mouseClick(dialog->checkBox(heldBefore.first().items[1].id), Qt::LeftButton);
        QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->step(), 1);
        QTest::mouseClick(dialog->destinationButton("C3"), Qt::LeftButton);
        QTRY_COMPARE(notice(), QStringLiteral("Gagal memisah pesanan"));
        // The held order and the stored sales must match the state before the split. A line moved
        // ahead of the claim's answer would show up in one of them.
        QCOMPARE(m_orders->holdOrders(), heldBefore);
        QCOMPARE(salesRows(), salesBefore);
        QCOMPARE(tableOf("C3").status, "available");
    }

    void missingPiecesAreNamed_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        // B2 is occupied, but its order is not stored on this till, so there are no lines to
        // split.
        QTest::newRow("split without a held order") << "split B2"
                                                    << ""
                                                    << "Tidak ada order di B2.";
        QTest::newRow("split without a free table")
            << "split A1"
            << "UPDATE table_states SET status = 'reserved' WHERE status = 'available';"
            << "Tidak ada meja kosong untuk tujuan pisah.";
        QTest::newRow("move without a free table")
            << "move A1"
            << "UPDATE table_states SET status = 'reserved' WHERE status = 'available';"
            << "Tidak ada meja kosong.";
        // Freeing B2 leaves A1 as the only occupied table, and the source does not count as a
        // destination.
        QTest::newRow("merge with the source the only occupied")
            << "merge A1"
            << "UPDATE table_states SET status = 'available' WHERE table_id = 'B2';"
            << "Tidak ada meja lain yang terisi.";
        QTest::newRow("join without a running order") << "join C3"
                                                      << ""
                                                      << "Tidak ada order aktif di meja ini.";
    }
    void missingPiecesAreNamed()
    {
        QFETCH(QString, flow);
        QFETCH(QString, sql);
        QFETCH(QString, text);
        // Runs before openScreen() so that the changed states are loaded. Rows with an empty
        // statement use the seeded floor as it is.
        if (!sql.isEmpty())
            QVERIFY(db().execScript(sql.toUtf8()));
        TableScreen &screen = openScreen();
        // Takes what follows the first space, so "split B2" gives the table id "B2". The first
        // word picks the call below.
        const RestaurantTable table = tableOf(flow.section(' ', 1));
        if (flow.startsWith("split"))
            screen.showSplitTableDialog(table);
        else if (flow.startsWith("move"))
            screen.showMoveTableDialog(table);
        else if (flow.startsWith("merge"))
            screen.showMergeTableDialog(table);
        else
            screen.joinTableOrder(table);
        QCOMPARE(notice(), text);
        // No modal layer may be left: the missing piece has to be found before a dialog is put up,
        // not after.
        QVERIFY(!screen.findChild<QivModalBarrier *>());
    }

    // --- clear, convert, join ---------------------------------------------------------------

    void cancellingOrdersByACashierNeedsASupervisor()
    {
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/A1/release", Answer::json(200, "{}"));
        signInAs("u-dedi", "Dedi", "cashier", "2222");
        QVERIFY(db().execScript("INSERT INTO users (id, name, role, pin) VALUES ('u-andi', 'Andi', 'owner', '1111');"));
        // The owner is added after signInAs() has reloaded the users, so a second reload is needed
        // before the PIN 1111 can be matched.
        m_auth->reloadUsers();
        TableScreen &screen = openScreen();
        screen.clearTable(tableOf("A1"));
        auto *question = waitForDialog<TableChoiceDialog>();
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Kosongkan A1?"));
        ScreenshotFolder(*this).save(screen, QStringLiteral("clear.png"));
        QVERIFY(
            question->message().startsWith("Meja ini masih ada pesanan aktif. Pilih tindakan:\n\n•  Pindah ke Free"));
        QTest::mouseClick(question->button("cancel_order"), Qt::LeftButton);

        auto *supervisor = waitForDialog<SupervisorAuthDialog>();

        QVERIFY(supervisor);
        // Field 2 of the row is the status. It must still be unpaid while the supervisor dialog
        // waits, as a void written this early would remain after a refusal.
        QCOMPARE(salesRows().first().section(':', 2, 2), "unpaid"); // nothing voided before the PIN
        supervisor->findChild<QLineEdit *>("pinField")->setText("1111");
        QTest::mouseClick(supervisor->findChild<QPushButton *>("authoriseButton"), Qt::LeftButton);

        QTRY_COMPARE(notice(), QStringLiteral("A1 berhasil dikosongkan (pesanan dibatalkan)"));
        // The approver is Andi, to whom the PIN belongs, and not Dedi, who is signed in. The
        // voided sale keeps its table. The item length is copied from the actual row because its
        // value does not matter here.
        QCOMPARE(
            salesRows(), QStringList { "a:A1:voided:Meja dikosongkan:Andi:" + salesRows().first().section(':', 5) });
        QCOMPARE(tableOf("A1").status, "available");
        QVERIFY(m_orders->holdOrders().isEmpty());
        // The release is waited for separately, since the notice does not prove that the request
        // has reached the cloud.
        QTRY_COMPARE(cloud().requestCount("POST", "/tables/A1/release"), 1);
        const OrderedJson release
            = OrderedJson::parse(cloud().requests("POST", "/tables/A1/release").first().body.toStdString());
        QVERIFY(release["complete_orders"] == true);
    }

    void supervisorRefusalVoidsNothing()
    {
        signInAs("u-dedi", "Dedi", "cashier", "2222");
        TableScreen &screen = openScreen();
        screen.clearTable(tableOf("R5"));
        auto *question = waitForDialog<TableChoiceDialog>();
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Reset Status R5?"));
        QTest::mouseClick(question->button("reset"), Qt::LeftButton);
        auto *supervisor = waitForDialog<SupervisorAuthDialog>();
        QVERIFY(supervisor);
        supervisor->reject();
        // Waits until the dialog is gone, so the refusal has been handled before the table and the
        // notice are checked.
        QTRY_VERIFY(!screen.findChild<SupervisorAuthDialog *>());
        // The reservation is still there and no notice appears: refusing simply ends the flow.
        QCOMPARE(tableOf("R5").status, "reserved");
        QCOMPARE(notice(), QString());
    }

    void ownerResetsWithoutBeingAsked()
    {
        signInAs("u-andi", "Andi", "owner", "1111");
        TableScreen &screen = openScreen();
        screen.clearTable(tableOf("R5"));
        auto *question = waitForDialog<TableChoiceDialog>();
        QVERIFY(question);
        QTest::mouseClick(question->button("reset"), Qt::LeftButton);
        QTRY_COMPARE(notice(), QStringLiteral("R5 berhasil dikosongkan"));
        // Checked after the success notice. By then the flow is over, so a supervisor dialog can
        // no longer be on its way.
        QVERIFY(!screen.findChild<SupervisorAuthDialog *>());
        QCOMPARE(tableOf("R5").status, "available");
    }

    void conversionNamesTheTable()
    {
        TableScreen &screen = openScreen();
        screen.clearTable(tableOf("A1"));
        auto *question = waitForDialog<TableChoiceDialog>();
        QVERIFY(question);
        QTest::mouseClick(question->button("free_table"), Qt::LeftButton);
        auto *dialog = waitForDialog<ConvertFreeTableDialog>();
        QVERIFY(dialog);
        ScreenshotFolder(*this).save(screen, QStringLiteral("convert.png"));
        // The note starts out as the table's name. The test leaves it unchanged, and it comes back
        // in brackets at the end of the customer name.
        QCOMPARE(dialog->noteField()->text(), "A1");
        QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
        QTRY_COMPARE(notice(), QStringLiteral("A1 dikosongkan — 1 pesanan dipindah ke Free Table"));
        // The order is still held after the conversion. It has changed its type and no longer
        // keeps A1 occupied.
        const Order &converted = m_orders->holdOrders().first();
        QCOMPARE(converted.orderType, "free_table");
        QVERIFY(converted.customerName->endsWith("Dipindah dari meja [A1]"));
        QCOMPARE(tableOf("A1").status, "available");
    }

    void joinLinksTheSubOrderToTheRunningOrder_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("parent");
        QTest::newRow("cloud names the running order")
            << QByteArray(R"({"message":"joined","is_join":true,"active_order_id":"cloud-run"})") << "cloud-run";
        // Without an id in the answer, the parent falls back to the active order that the local
        // table row names, which is "remote" for B2.
        QTest::newRow("cloud names none") << QByteArray(R"({"message":"joined","is_join":true})") << "remote";
    }
    void joinLinksTheSubOrderToTheRunningOrder()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, parent);
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/B2/claim", Answer::json(200, answer));
        TableScreen &screen = openScreen();
        screen.joinTableOrder(tableOf("B2"));
        QTRY_COMPARE(m_returned, 1);
        const OrderedJson claim
            = OrderedJson::parse(cloud().requests("POST", "/tables/B2/claim").first().body.toStdString());
        // The id of the sub-order is built from the local order id in both rows, even where the
        // cloud names "cloud-run". It has to be: it is sent with the claim, before the answer is
        // known.
        QVERIFY(QRegularExpression(QStringLiteral("^remote-join-\\d{13}$"))
                    .match(QString::fromStdString(claim["order_id"].get<std::string>()))
                    .hasMatch());
        QVERIFY(claim["allow_join"] == true);
        const Order &open = *m_orders->currentOrder();
        // The parent is the id from the cloud when there is one, and otherwise the local one.
        QCOMPARE(open.parentOrderId, std::optional<QString>(parent));
        QCOMPARE(open.customerName, std::optional<QString>("[Bergabung dari Kasir]"));

        // The link survives a reload from the stored sale.
        m_orders->clearCurrentOrder();
        // The current order is cleared and the held ones are read from the database again, so the
        // parent found below can only come from what was stored.
        QCoro::waitFor(m_orders->loadHoldOrdersFromDb());
        const std::optional<Order> reloaded = FloorPlan::heldOrderOnTable("B2", m_orders->holdOrders());
        QVERIFY(reloaded);
        QCOMPARE(reloaded->parentOrderId, std::optional<QString>(parent));
    }

    void joinRefusedShowsTheMessage()
    {
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/B2/claim", Answer::json(409, R"({"message":"Meja dikunci"})"));
        TableScreen &screen = openScreen();
        screen.joinTableOrder(tableOf("B2"));
        QTRY_COMPARE(notice(), QStringLiteral("Meja dikunci"));
        // A refused claim keeps the user on the floor plan and starts no order.
        QCOMPARE(m_returned, 0);
        QVERIFY(!m_orders->currentOrder());
    }

    void leavingDuringTheClaimCreatesNoSubOrder()
    {
        m_cloud->signIn("tok");
        // The cloud keeps this answer back until releaseHeldAnswers(), which leaves a fixed gap in
        // which the user can go away.
        cloud().setAnswer("POST", "/tables/B2/claim", Answer::heldBack(200, R"({"active_order_id":"x"})"));
        TableScreen &screen = openScreen();
        screen.joinTableOrder(tableOf("B2"));
        // Waits until the claim has reached the cloud. Leaving earlier would test a flow that had
        // not sent anything yet.
        QTRY_COMPARE(cloud().heldAnswerCount(), 1);
        QTest::mouseClick(screen.backButton(), Qt::LeftButton);
        QCOMPARE(m_returned, 1);
        const qsizetype heldBefore = m_orders->holdOrders().size();
        // The watch has to be in place before the answer is let go, or it could miss the reply it
        // is meant to count.
        ReplyWatch replies(m_cloud->client().networkAccessManager());
        // Earlier answers are subtracted, so only those sent from here on are matched with
        // released replies.
        const int answeredBefore = cloud().answersSent();
        cloud().releaseHeldAnswers();
        QTRY_COMPARE(cloud().answersSent("POST", "/tables/B2/claim"), 1);
        // The waiting flow has taken in the claim's answer (and any other
        // answer sent meanwhile) once the replies are let go.
        QTRY_VERIFY(replies.released() >= cloud().answersSent() - answeredBefore);
        // The claim succeeded, but the screen had already been left. No order may be added,
        // neither held nor current, and no sequence number may be requested for one.
        QCOMPARE(m_orders->holdOrders().size(), heldBefore);
        QVERIFY(!m_orders->currentOrder());
        QCOMPARE(cloud().requestCount("POST", "/transaction-sequences/generate"), 0);
    }
};

QIV_TEST_CLASS(TestTableScreen)
#include "tst_table_screen.moc"
