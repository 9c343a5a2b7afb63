#include "features/pos/pos_screen.h"
#include "features/pos/widgets/cart_line_card.h"
#include "features/pos/widgets/cart_panel.h"
#include "features/pos/widgets/delivery_service_picker.h"
#include "features/pos/widgets/edit_cart_item_dialog.h"
#include "features/pos/widgets/extras_option_tile.h"
#include "features/pos/widgets/extras_selection_dialog.h"
#include "features/pos/widgets/order_name_dialog.h"
#include "features/pos/widgets/order_type_dialog.h"
#include "features/pos/widgets/toast_widget.h"
#include "orders/order_voids.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "services/void_log_store.h"
#include "store/catalogue/extras_store.h"
#include "store/database/local_database.h"
#include "store/sales/active_order_store.h"
#include "store/sql/statement.h"
#include "support/extras_seed.h"
#include "support/query_rows.h"
#include "support/refused_write.h"
#include "support/sample_catalogue.h"
#include "support/test_registry.h"
#include "support/ui/pos_screen_rig.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/void_auth_dialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

// The selling screen's voids, order setup and line edit, over a scratch
// database and the stand-in cloud.
class TestPosScreenVoids : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosScreenRig> m_rig;
    // Handed to m_auth as a raw pointer, so it has to outlive it; the same holds for m_auth,
    // m_voids and m_voidLog towards the screen. cleanup() releases them in that order.
    std::unique_ptr<RolePermissions> m_permissions;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<OrderVoids> m_voids;
    std::unique_ptr<VoidLogStore> m_voidLog;
    // Answers for the PIN prompt, taken from the front, one per prompt. An empty list answers with
    // nullopt, as if no PIN had been entered.
    QList<std::optional<QString>> m_pins;
    // Counts how often the billing page hook ran, which is how the tests see that billing was
    // opened.
    int m_billingPages = 0;
    // What the commission lookup answers, whatever product is asked for. It is read when the
    // lookup runs, so a test sets it before it opens the edit dialog; unset means no group.
    std::optional<CommissionGroup> m_commission;

    sql::Database &db() { return m_rig->sql(); }
    StandInCloud &cloud() { return m_rig->cloud().cloud(); }

    // Opens the screen over the rig with this class's own collaborators added. Settings that
    // should hold from the start, such as the void approval switch or the emptied delivery
    // services, are put in place before this call. The hooks capture `this` and read the members
    // at call time, so PINs can still be queued afterwards.
    PosScreen &screen()
    {
        PosScreen::Collaborators with = m_rig->collaborators();
        with.auth = m_auth.get();
        with.cloud = &m_rig->cloud().api();
        with.cart.voids = m_voids.get();
        with.cart.voidLog = m_voidLog.get();
        // Shortened so that the test without delivery services need not sit through a full notice.
        with.orderSetup.noDeliveryNoticeDuration = 50ms;
        // Replaces the modal PIN prompt, which would otherwise wait for input in the middle of a
        // test.
        with.cart.askPin = [this](QWidget *, const QString &, const QString &, const QString &) {
            return m_pins.isEmpty() ? std::nullopt : m_pins.takeFirst();
        };
        with.cart.findCommissionGroup
            = [this](QString) -> QCoro::Task<std::optional<CommissionGroup>> { co_return m_commission; };
        // The page is an empty widget handed over to the caller; its content plays no part, just
        // the fact that it was asked for.
        with.orderSetup.buildBillingPage = [this]() -> QWidget * {
            ++m_billingPages;
            return new QWidget;
        };
        return m_rig->open(std::move(with), QSize(1024, 700), 200ms);
    }

    // The notice on show. Notices queue behind one another, so a test drops
    // the ones it has read before the next action.
    QString notice() const { return m_rig->shownSnack().value_or(QString()); }

    // Deleting the snack bar discards the notice on show together with those queued in it.
    // Deleting a null pointer does nothing, so it would also be harmless with no bar there.
    void clearNotices() const { delete QivSnackBar::forWindow(&m_rig->screen()); }

    // Carries the id, name and price alone, read from the seeded row. An unknown id gives a
    // default Product with an empty id instead of failing here, so a typo shows up later in the
    // test.
    Product catalogueProduct(const QString &id) const
    {
        const CatalogueRow row = m_rig->productRow(id);
        if (row.id.isEmpty())
            return {};
        Product product;
        product.id = id;
        product.name = row.source.value("name").toString();
        product.price = row.source.value("price").toDouble();
        return product;
    }

    // Reads the stock straight from the table, past any copy in memory. A missing product gives
    // -1, which cannot be mistaken for a sold-out 0. The id is pasted into the SQL text, so it
    // must be a plain one without quotes, like "teh".
    int stockOf(const QString &productId)
    {
        const QStringList rows = queryRows(db(), "SELECT stock FROM products WHERE id = '" + productId.toUtf8() + "'");
        return rows.isEmpty() ? -1 : rows.first().toInt();
    }

    // A held dine-in order on table T1, recalled into the cart: Es Teh x1
    // and, with `twoLines`, Kopi x3.
    Order recallHeldOrder(bool twoLines)
    {
        // The order has to pass through a real hold: that is what deducts stock and records the
        // lines as sent. From the seeded 10 and 20, Es Teh x1 leaves 9, and Kopi x3 leaves 17. The
        // order returned is a copy taken after the recall, so its ids and quantities stay put
        // while the cart changes.
        QCoro::waitFor(m_rig->orders().createOrder(
            QStringLiteral("dine_in"), std::nullopt, std::nullopt, QStringLiteral("T1"), QStringLiteral("Meja 1")));
        m_rig->orders().addItem(catalogueProduct("teh"));
        if (twoLines) {
            m_rig->orders().addItem(catalogueProduct("kopi"));
            // Index 1 is the Kopi line because Es Teh was added before it; tests rely on the same
            // order when they pick items.at(1).
            m_rig->orders().updateItemQuantity(m_rig->orders().currentOrder()->items.at(1).id, 3);
        }
        [[maybe_unused]] const bool held = QCoro::waitFor(m_rig->orders().holdOrder(QStringLiteral("Kasir")));
        // The scratch database starts without held orders, so the first one listed is the one just
        // held.
        const Order stored = m_rig->orders().holdOrders().constFirst();
        m_rig->orders().recallOrderDirect(stored);
        return *m_rig->orders().currentOrder();
    }

    // Looks among the employees the dialog offers, not in the users table, so someone without
    // authority is not found. No match gives a default User.
    static User employeeNamed(VoidAuthDialog *dialog, const QString &name)
    {
        for (const User &user : dialog->authorisedEmployees()) {
            if (user.name == name)
                return user;
        }
        return {};
    }

    // Typed as the cashier would; keys sent this fast would read as a
    // barcode scan on the selling screen.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->setText(text);
        // QLineEdit::setText() emits textChanged but not textEdited, which is reserved for typing
        // by the user. The signal is sent by hand, after the text is in place, so that a slot
        // reading the field sees the new value.
        Q_EMIT field->textEdited(text);
    }

    // The void dialog a swipe on that line's card asks for, once it is up;
    // null when the card or the dialog does not come.
    VoidAuthDialog *swipeToVoid(const QString &lineId)
    {
        // The card may not be laid out yet right after a recall, so the wait comes first. Without
        // it the swipe would be sent to a null widget.
        if (!QTest::qWaitFor([&] { return m_rig->cartCard(lineId) != nullptr; }))
            return nullptr;
        PosScreenRig::swipeLeft(m_rig->cartCard(lineId));
        VoidAuthDialog *dialog = nullptr;
        // The result of the wait is dropped because a timeout leaves `dialog` null, and that
        // already tells the caller. Callers check it with QVERIFY before they use it.
        [[maybe_unused]] const bool up
            = QTest::qWaitFor([&] { return (dialog = m_rig->shownDialog<VoidAuthDialog>()) != nullptr; });
        return dialog;
    }

    // Owner O verified with 1234, the reason chosen, confirmed.
    void authoriseAsOwner(VoidAuthDialog *dialog, const QString &reason)
    {
        // Assigning replaces whatever answers were left over, so the next prompt gets this PIN.
        m_pins = { QStringLiteral("1234") };
        dialog->selectAuthEmployee(employeeNamed(dialog, "O"));
        // Can be checked right after the selection because init() sets the PIN check delay to
        // zero. A failing QVERIFY returns from this helper alone; the calling test carries on and
        // fails at its next check.
        QVERIFY(dialog->pinVerified());
        dialog->chooseReason(reason);
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidConfirm"), Qt::LeftButton);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no test sees the
    // orders, stock or requests of another. The rig comes first, since the rest borrows its
    // database, stores and cloud.
    void init()
    {
        m_rig = std::make_unique<PosScreenRig>(QStringLiteral("posvoids"), QStringLiteral("token"));
        m_permissions = std::make_unique<RolePermissions>(m_rig->database());
        m_permissions->reload();
        // The three cover the cases of the authorisation dialog: an owner with a PIN, a manager
        // without one, and an admin whom the dialog is expected to leave out even though he has a
        // PIN.
        QVERIFY(db().execScript("INSERT INTO users (id, name, role, pin) VALUES ('o', 'O', 'owner', '1234'), "
                                "('m', 'M', 'manager', NULL), ('a', 'A', 'admin', '5555');"));
        AuthProvider::Collaborators auth;
        auth.secrets = &m_rig->cloud().secrets();
        auth.permissions = m_permissions.get();
        // No delays, so that sign-in and PIN checks add no waiting to a test and can be asserted
        // straight after the call.
        auth.signInDelay = 0ms;
        auth.pinCheckDelay = 0ms;
        m_auth = std::make_unique<AuthProvider>(m_rig->database(), m_rig->preferences(), std::move(auth));
        // The voids work on the same orders, database, stock and journal objects that the rig
        // gives the screen. That is why a void confirmed in a dialog can be read back from the
        // cart and from the tables. The pointers stay the rig's property.
        OrderVoids::Collaborators voids;
        voids.orders = &m_rig->orders();
        voids.database = &m_rig->database();
        voids.activeOrders = &m_rig->cloud().stores().activeOrders;
        voids.sales = &m_rig->engine().sales;
        voids.stock = &m_rig->engine().stock;
        voids.journal = &m_rig->engine().journal;
        voids.peerSync = &m_rig->peers();
        voids.cloud = &m_rig->cloud().api();
        voids.sync = &m_rig->engine().sync;
        m_voids = std::make_unique<OrderVoids>(voids);
        m_voidLog = std::make_unique<VoidLogStore>();
        // Qt Test uses one instance of the class for the whole run, so members a test has changed
        // keep their values until they are reset here.
        m_pins.clear();
        m_billingPages = 0;
        m_commission.reset();
        SampleCatalogue catalogue(m_rig->database());
        catalogue.category("c1", "Minuman");
        // The stock figures in the tests are counted from these numbers: 10 Es Teh at 15000 and 20
        // Kopi Susu at 18000. Changing a stock or a price here changes the expected stock, totals
        // and dialog texts further down.
        catalogue.product("teh", "c1", "Es Teh Manis", 15000, { { "stock", 10 }, { "trackingMode", "product" } });
        catalogue.product("kopi", "c1", "Kopi Susu", 18000, { { "stock", 20 }, { "trackingMode", "product" } });
        catalogue.deliveryService(1, "GoFood");
        catalogue.deliveryService(2, "GrabFood");
        // Added with `false`, and expected to be missing from the picker's list.
        catalogue.deliveryService(3, "ShopeeFood", false);
        // GrabFood sells Es Teh for 17000 against the normal 15000. GoFood gets no price, so
        // switching between the two shows overrides being set and dropped.
        catalogue.deliveryPrice(2, "teh", 17000);
        QVERIFY(db().execScript("INSERT INTO restaurant_tables (id, name, capacity) VALUES ('T1', 'Meja 1', 4), "
                                "('T2', 'Meja 2', 6);"));
    }

    void cleanup()
    {
        // The screen goes first because it holds raw pointers to the objects below. The log,
        // voids, auth and permissions follow, and the rig goes last, since it owns the database
        // and stores they were built on. Resetting the rig earlier would leave them with dangling
        // pointers.
        m_rig->dropScreen();
        m_voidLog.reset();
        m_voids.reset();
        m_auth.reset();
        m_permissions.reset();
        m_rig.reset();
    }

    // --- order type dialog -----------------------------------------------------

    void orderTypeDialogStartsOrders_data()
    {
        // The type is both the order type expected and the ending of the card's object name. An
        // expected name of "" stands for a customer name that is either missing or empty.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("customerName");
        QTest::newRow("takeaway, trimmed name") << "takeaway"
                                                << "  Budi  "
                                                << "Budi";
        QTest::newRow("takeaway, blank name") << "takeaway"
                                              << "   "
                                              << "";
        QTest::newRow("reservation") << "reservation"
                                     << ""
                                     << "";
    }
    void orderTypeDialogStartsOrders()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, customerName);
        PosScreen &pos = screen();
        // Starts with no order in the cart, so the order seen at the end must come from the
        // dialog. This is also why the wait below tests the pointer before it reads the type.
        m_rig->orders().clearCurrentOrder();
        PosScreenRig::orderSetupPane(pos).openOrderTypeDialog();
        OrderTypeDialog *dialog = m_rig->shownDialog<OrderTypeDialog>();
        QVERIFY(dialog);
        auto *start = dialog->findChild<QPushButton *>("orderTypeStart");
        // Nothing is chosen yet, so there is nothing to start; picking a card enables the button.
        QVERIFY(!start->isEnabled());
        QTest::mouseClick(dialog->findChild<QPushButton *>("orderTypeCard_" + type), Qt::LeftButton);
        QVERIFY(start->isEnabled());
        dialog->setNameText(name);
        QTest::mouseClick(start, Qt::LeftButton);
        // The order is created asynchronously after the click, and the dialog closes in its own
        // time, so both are awaited.
        QTRY_VERIFY(m_rig->orders().currentOrder() && m_rig->orders().currentOrder()->orderType == type);
        QCOMPARE(m_rig->orders().currentOrder()->customerName.value_or(QString()), customerName);
        QTRY_VERIFY(!m_rig->shownDialog<OrderTypeDialog>());
    }

    void tableChoiceAndClaimRefusal()
    {
        PosScreen &pos = screen();
        // The tables arrive some time after the screen opens. The dialog's table list is compared
        // without a wait below, so they have to be there before it is opened.
        QTRY_COMPARE(m_rig->orders().tables().size(), 2);
        PosScreenRig::orderSetupPane(pos).openOrderTypeDialog();
        OrderTypeDialog *dialog = m_rig->shownDialog<OrderTypeDialog>();
        auto *start = dialog->findChild<QPushButton *>("orderTypeStart");
        dialog->selectType("dine_in");
        // For dine-in the type alone is not enough: the start button waits for a table too.
        QVERIFY(!start->isEnabled());
        QCOMPARE(dialog->offeredTableIds(), QStringList({ "T1", "T2" }));
        dialog->selectTable("T2", "Meja 2");
        // Ten clicks on top of the first guest make 11. T2 is seeded with a capacity of 6, so this
        // also shows that the capacity does not cap the count.
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(dialog->findChild<QPushButton *>("orderTypeGuestPlus"), Qt::LeftButton);
        QCOMPARE(dialog->guestCount(), 11);
        // Another type forgets the table, not the guests.
        dialog->selectType("takeaway");
        dialog->selectType("dine_in");
        QVERIFY(!dialog->selectedTableId());
        QCOMPARE(dialog->guestCount(), 11);
        dialog->selectTable("T2", "Meja 2");

        // Answers the claim with a conflict, but holds the answer back. That keeps the dialog in
        // its creating state long enough to check the disabled button and the spinner, which an
        // immediate answer could end too soon.
        cloud().setAnswer(
            "POST", "/tables/T2/claim", StandInCloud::Answer::heldBack(409, R"({"message":"Meja dipakai Kasir 2"})"));
        const QString before = m_rig->orders().currentOrder()->id;
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(dialog->isCreating());
        QVERIFY(!start->isEnabled());
        QVERIFY(dialog->findChild<QWidget *>("orderTypeSpinner")->isVisibleTo(dialog));
        QTRY_COMPARE(cloud().heldAnswerCount(), 1);
        cloud().releaseHeldAnswers();
        QTRY_VERIFY(!dialog->isCreating());
        // The cloud's own message is shown as it came. After the refusal the dialog stays open
        // with T2 still chosen, and the cart keeps the order it had, so the cashier can pick
        // another table.
        QCOMPARE(notice(), QStringLiteral("Meja dipakai Kasir 2"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->selectedTableId().value_or(QString()), QStringLiteral("T2"));
        QCOMPARE(m_rig->orders().currentOrder()->id, before);

        // The picture is taken just when the screenshot scope is enabled, with the dialog still
        // open after the refusal; otherwise the test ends here.
        ScreenshotScope shots;
        if (shots.enabled())
            QVERIFY(shots.save(&m_rig->screen(), "order_type_dialog"));
    }

    void onlineAndBillingHandOver()
    {
        PosScreen &pos = screen();
        PosScreenRig::orderSetupPane(pos).openOrderTypeDialog();
        OrderTypeDialog *dialog = m_rig->shownDialog<OrderTypeDialog>();
        dialog->selectType("online");
        const QString before = m_rig->orders().currentOrder()->id;
        // For an online order the dialog creates nothing itself but hands over to the service
        // picker. The order id is compared once the picker is up, to show that the cart is
        // untouched until a service is chosen.
        dialog->createOrder();
        QTRY_VERIFY(m_rig->shownDialog<DeliveryServicePicker>());
        QCOMPARE(m_rig->orders().currentOrder()->id, before);
        // Dismisses the picker so that the second half starts from the plain selling screen.
        m_rig->shownDialog<DeliveryServicePicker>()->done(QDialog::Rejected);

        PosScreenRig::orderSetupPane(pos).openOrderTypeDialog();
        m_rig->shownDialog<OrderTypeDialog>()->selectType("billing");
        m_rig->shownDialog<OrderTypeDialog>()->createOrder();
        // Billing leaves the order dialog for its own page; the count of 1 shows the page was
        // built exactly once.
        QTRY_COMPARE(m_billingPages, 1);
    }

    // The cart header's menu offers "Reservasi", and "Billing" while the
    // billing module is on; each does what its card of the new-order dialog
    // does: a reservation keeps the cart's lines under the name given.
    void menuOffersReservationAndBilling()
    {
        PosScreen &pos = screen();
        // Asks the pane again on each call instead of keeping a list, so the switch of the billing
        // module below is seen without reopening the screen.
        const auto menuIds = [&pos] {
            QStringList ids;
            for (const OrderSetupPane::OrderType &entry : PosScreenRig::orderSetupPane(pos).orderTypeMenuEntries())
                ids << entry.id;
            return ids;
        };
        QVERIFY(menuIds().contains("reservation"));
        QVERIFY(!menuIds().contains("billing"));
        m_rig->engine().outlet.enableBillingModule = true;
        QCOMPARE(menuIds().constLast(), QStringLiteral("billing"));

        m_rig->orders().addItem(catalogueProduct("teh"));
        // The same id at the end proves that the reservation converts the order in the cart. A new
        // order would have another id and would lose the Es Teh line.
        const QString before = m_rig->orders().currentOrder()->id;
        PosScreenRig::orderSetupPane(pos).chooseOrderType("reservation");
        OrderTypeDialog *dialog = m_rig->shownDialog<OrderTypeDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedType(), std::optional<QString>("reservation"));
        dialog->setNameText("  Bu Rina ");
        dialog->createOrder();
        QTRY_COMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("reservation"));
        QCOMPARE(m_rig->orders().currentOrder()->id, before);
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        QCOMPARE(m_rig->orders().currentOrder()->customerName, std::optional<QString>("Bu Rina"));

        PosScreenRig::orderSetupPane(pos).chooseOrderType("billing");
        QTRY_COMPARE(m_billingPages, 1);
    }

    // --- order setup -------------------------------------------------------------

    void deliveryPickerNamesAndPrices()
    {
        PosScreen &pos = screen();
        m_rig->orders().addItem(catalogueProduct("teh"));
        PosScreenRig::orderSetupPane(pos).chooseOrderType("online");
        DeliveryServicePicker *picker = m_rig->shownDialog<DeliveryServicePicker>();
        QVERIFY(picker);
        // GoFood and GrabFood are offered; ShopeeFood, seeded as switched off, is not.
        QCOMPARE(picker->serviceNames(), QStringList({ "GoFood", "GrabFood" }));
        QVERIFY(!picker->findChild<QLineEdit *>("deliveryOrderer")->isVisibleTo(picker));
        // The argument is a position in the list just compared, not a service id: 1 is GrabFood,
        // whose id is 2.
        picker->chooseService(1);
        picker->ordererField()->setText("  X12 ");
        QTest::mouseClick(picker->findChild<QPushButton *>("deliveryCreate"), Qt::LeftButton);
        // The name is built from the service and the trimmed orderer: "GrabFood" and "  X12 " give
        // "GrabFood - X12".
        QTRY_COMPARE(
            m_rig->orders().currentOrder()->customerName.value_or(QString()), QStringLiteral("GrabFood - X12"));
        QCOMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("online"));
        // The line was added at 15000 before the service was chosen, so lines already in the cart
        // are repriced too.
        QCOMPARE(m_rig->orders().currentOrder()->items.constFirst().product.price, 17000.0);

        // A service without prices clears them; a blank field names the order after it.
        PosScreenRig::orderSetupPane(pos).chooseOrderType("online");
        m_rig->shownDialog<DeliveryServicePicker>()->chooseService(0);
        m_rig->shownDialog<DeliveryServicePicker>()->create();
        QTRY_COMPARE(m_rig->orders().currentOrder()->customerName.value_or(QString()), QStringLiteral("GoFood"));
        QVERIFY(!m_rig->orders().deliveryPriceOverrides());
    }

    void noDeliveryServiceStillGoesOnline()
    {
        // Emptied before the screen opens, so that no service can have been loaded from the table.
        QVERIFY(db().execScript("DELETE FROM delivery_services;"));
        PosScreen &pos = screen();
        PosScreenRig::orderSetupPane(pos).chooseOrderType("online");
        QVERIFY(!m_rig->shownDialog<DeliveryServicePicker>());
        // The notice is compared at once, while the change of type is awaited: it may follow the
        // notice instead of coming with it.
        QCOMPARE(notice(), QStringLiteral("Belum ada layanan ojek online. Tambahkan di dashboard."));
        QTRY_COMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("online"));
    }

    void nameDialogs()
    {
        PosScreen &pos = screen();
        // Choosing a customer turns the order into a member order with both an id and a name.
        // Skipping the name dialog later has to clear the two together; a leftover id would tie a
        // takeaway order to Ani.
        m_rig->orders().setCustomer(QStringLiteral("c1"), QStringLiteral("Ani"));
        QCOMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("member"));
        PosScreenRig::orderSetupPane(pos).chooseOrderType("takeaway");
        OrderNameDialog *dialog = m_rig->shownDialog<OrderNameDialog>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("orderNameSkip"), Qt::LeftButton);
        QTRY_COMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("takeaway"));
        QVERIFY(!m_rig->orders().currentOrder()->customerName);
        QVERIFY(!m_rig->orders().currentOrder()->customerId);

        PosScreenRig::orderSetupPane(pos).chooseOrderType("free_table");
        // Fetched again because this is a new dialog; the pointer from the takeaway round must not
        // be reused.
        dialog = m_rig->shownDialog<OrderNameDialog>();
        QCOMPARE(dialog->findChild<QLineEdit *>("orderNameField")->placeholderText(),
            QStringLiteral("cth: Nomor meja, nama tamu..."));
        dialog->field()->setText("  meja teras ");
        // Sends the signal that Enter would, so the name is accepted without a click on a button.
        // The stored name is trimmed.
        Q_EMIT dialog->field()->returnPressed();
        QTRY_COMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("free_table"));
        QCOMPARE(m_rig->orders().currentOrder()->customerName.value_or(QString()), QStringLiteral("meja teras"));
    }

    // --- whole-order void ------------------------------------------------------

    void neverHeldOrderIsDroppedAtOnce()
    {
        PosScreen &pos = screen();
        m_rig->orders().addItem(catalogueProduct("teh"));
        // A snapshot of the sales before the order is dropped. Comparing the whole list afterwards
        // shows that no sale was added or changed its status, as the order had not been recorded
        // as one.
        const QStringList sales = queryRows(db(), "SELECT id, status FROM transactions");
        const QString before = m_rig->orders().currentOrder()->id;
        PosScreenRig::cartPane(pos).clearCurrentOrder();
        // No authorisation is asked for: an order that has not been held has no sale to void and
        // no stock to return.
        QVERIFY(!m_rig->shownDialog<VoidAuthDialog>());
        QTRY_VERIFY(m_rig->orders().currentOrder() && m_rig->orders().currentOrder()->id != before);
        QVERIFY(m_rig->orders().currentOrder()->items.isEmpty());
        QCOMPARE(queryRows(db(), "SELECT id, status FROM transactions"), sales);
        // This message comes as a toast, not through the snack bar, so notice() would not find it.
        // It is looked for under the top-level window.
        const QList<ToastWidget *> toasts = m_rig->screen().window()->findChildren<ToastWidget *>();
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last()->message(), QStringLiteral("Order dihapus"));
    }

    void recalledOrderVoidedOnTheSpot()
    {
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(false);
        // The hold took one Es Teh from the 10 seeded.
        QCOMPARE(stockOf("teh"), 9);
        // Marks T1 as occupied by this very order, so that the release has a local row to change.
        // Without the row the check for "available|<null>" at the end would have nothing to read.
        QVERIFY(db().prepare("INSERT OR REPLACE INTO table_states (table_id, status, active_order_id) VALUES (?, ?, ?)")
                    .bindAll(QStringLiteral("T1"), QStringLiteral("occupied"), order.id)
                    .exec());
        PosScreenRig::cartPane(pos).clearCurrentOrder();
        VoidAuthDialog *dialog = m_rig->shownDialog<VoidAuthDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("voidAuthTitle")->text(), QStringLiteral("Otorisasi Hapus Semua Item"));
        QCOMPARE(dialog->findChild<QLabel *>("voidAuthDetail")->text(), QStringLiteral("1 item - Rp 15.000"));
        QStringList tiles;
        for (const User &user : dialog->authorisedEmployees())
            tiles << user.name;
        // Owners and managers, in the order of the employee list (by name).
        QCOMPARE(tiles, QStringList({ "M", "O" }));
        // M has no PIN, so the choice ends in a notice. It is cleared afterwards, or it would stay
        // in front of later ones.
        dialog->selectAuthEmployee(employeeNamed(dialog, "M"));
        QCOMPARE(notice(), QStringLiteral("Karyawan ini belum punya PIN. Hubungi administrator."));
        clearNotices();
        // A wrong PIN followed by the right one. One selection uses up both, which shows that a
        // wrong entry asks again instead of ending the authorisation.
        m_pins = { QStringLiteral("9999"), QStringLiteral("1234") };
        dialog->selectAuthEmployee(employeeNamed(dialog, "O"));
        QVERIFY(dialog->pinVerified());
        dialog->chooseReason("batal_pesan");
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidConfirm"), Qt::LeftButton);

        // The sale stores the readable reason "Batal Pesan" and the approver's name, not the key
        // "batal_pesan" passed to the dialog. queryRows() joins the columns with "|" and writes a
        // null as "<null>".
        QTRY_COMPARE(
            queryRows(db(),
                "SELECT status, voidReason, voidApprovedBy FROM transactions WHERE id = '" + order.id.toUtf8() + "'"),
            QStringList { "voided|Batal Pesan|O" });
        // The void gives the cart a new order instead of leaving it empty, and its type is
        // "lainnya", not the dine-in type of the old one.
        QTRY_VERIFY(m_rig->orders().currentOrder() && m_rig->orders().currentOrder()->id != order.id);
        QCOMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("lainnya"));
        // 9 after the hold plus the 1 voided gives the seeded 10 again.
        QCOMPARE(stockOf("teh"), 10);
        // Exactly one release and one void request: a repeat would mean that two paths both
        // reported the same void. The body carries the same label and name as the local sale.
        QTRY_COMPARE(cloud().requestCount("POST", "/tables/T1/release"), 1);
        QTRY_COMPARE(cloud().requestCount("POST", "/transactions/" + order.id + "/void"), 1);
        const QJsonObject sent
            = QJsonDocument::fromJson(cloud().requests("POST", "/transactions/" + order.id + "/void").first().body)
                  .object();
        QCOMPARE(sent.value("reason").toString(), QStringLiteral("Batal Pesan"));
        QCOMPARE(sent.value("approved_by").toString(), QStringLiteral("O"));
        QCOMPARE(queryRows(db(), "SELECT status, active_order_id FROM table_states WHERE table_id = 'T1'"),
            QStringList { "available|<null>" });
        QCOMPARE(m_voidLog->entries().size(), 1);
        // Reloading the held orders does not bring it back.
        QCoro::waitFor(m_rig->orders().loadHoldOrdersFromDb());
        QVERIFY(m_rig->orders().holdOrders().isEmpty());
    }

    void approvalRequestLocksTheOrder_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("offline") << false;
        QTest::newRow("accepted") << true;
    }
    void approvalRequestLocksTheOrder()
    {
        QFETCH(bool, online);
        // Set before the screen opens, as the approval mode of the void dialog depends on this
        // outlet setting.
        m_rig->engine().outlet.voidApprovalEnabled = true;
        m_rig->online().setOnline(online);
        cloud().setAnswer("POST", "/void-approvals", StandInCloud::Answer::json(201, R"({"message":"Terkirim"})"));
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(true);
        // The pending flag is read back from active_orders below, so the order needs a row there.
        // Its items are left as an empty list on purpose of the check that follows: the request
        // must carry the two lines of the cart, not what this row holds.
        ActiveOrderStore::Row row;
        row.id = order.id;
        row.items = QStringLiteral("[]");
        row.status = QStringLiteral("unpaid");
        row.deviceId = QString::fromLatin1(CloudFixture::kDeviceId);
        QVERIFY(ActiveOrderStore(db()).mirror(row));
        PosScreenRig::cartPane(pos).clearCurrentOrder();
        VoidAuthDialog *dialog = m_rig->shownDialog<VoidAuthDialog>();
        // The approval mode is used without any PIN; m_pins is empty throughout this test.
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidModeApproval"), Qt::LeftButton);
        dialog->chooseReason("menu_habis");
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidConfirm"), Qt::LeftButton);
        // Offline, the request is refused before anything is sent. The order stays unlocked, so
        // the cashier can still void it on the spot. The remaining checks belong to the accepted
        // case.
        if (!online) {
            QCOMPARE(notice(),
                QStringLiteral("Perlu koneksi internet untuk mengajukan approval void. Gunakan Void Otoritas jika "
                               "mendesak."));
            QCOMPARE(cloud().requestCount("POST", "/void-approvals"), 0);
            QVERIFY(!m_rig->orders().currentOrder()->voidApprovalPending);
            return;
        }
        QTRY_VERIFY(m_rig->orders().currentOrder()->voidApprovalPending);
        QTRY_COMPARE(notice(), QStringLiteral("Terkirim"));
        QCOMPARE(
            queryRows(db(), "SELECT voidApprovalPending FROM active_orders WHERE id = '" + order.id.toUtf8() + "'"),
            QStringList { "1" });
        const QJsonObject sent
            = QJsonDocument::fromJson(cloud().requests("POST", "/void-approvals").first().body).object();
        // Two lines are sent, not four pieces: Es Teh x1 and Kopi x3. Together they are the whole
        // order, hence the full refund.
        QCOMPARE(sent.value("items").toArray().size(), 2);
        QCOMPARE(sent.value("is_full_refund").toBool(), true);
        // The order is locked while the approval is pending, so this add leaves the cart at two
        // lines.
        m_rig->orders().addItem(catalogueProduct("teh"));
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 2);
        // Asking for approval voids nothing by itself; the sale stays unpaid.
        QCOMPARE(queryRows(db(), "SELECT status FROM transactions WHERE id = '" + order.id.toUtf8() + "'"),
            QStringList { "unpaid" });
    }

    // --- item void ---------------------------------------------------------------

    void swipedLineIsVoidedOnce()
    {
        // Needed for its effect, not its result: it opens the screen that shows the card to swipe.
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(true);
        QCOMPARE(stockOf("kopi"), 17);
        const QString kopi = order.items.at(1).id;
        VoidAuthDialog *dialog = swipeToVoid(kopi);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("voidAuthTitle")->text(), QStringLiteral("Void Item"));
        // The full quantity of the line is offered for the void: 3 x 18000 = 54000.
        QCOMPARE(
            dialog->findChild<QLabel *>("voidAuthDetail")->text(), QStringLiteral("Item: Kopi Susu × 3 = Rp 54.000"));
        authoriseAsOwner(dialog, "pelanggan_pergi");
        QTRY_COMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        // The cancel is a row of its own that points to the voided line through parentItemId. A
        // single row here also shows that one swipe was journalled once. The quantity is a real
        // number, hence "3.0".
        QCOMPARE(queryRows(db(), "SELECT parentItemId, qty FROM order_items WHERE status = 'cancelled'"),
            QStringList { kopi + "|3.0" });
        // 17 after the hold plus the 3 voided gives 20. The sale itself stays unpaid because Es
        // Teh is still on it.
        QCOMPARE(stockOf("kopi"), 20);
        QTRY_COMPARE(notice(), QStringLiteral("Item \"Kopi Susu\" di-void oleh O"));
        QCOMPARE(queryRows(db(), "SELECT status FROM transactions WHERE id = '" + order.id.toUtf8() + "'"),
            QStringList { "unpaid" });
        Q_UNUSED(pos);
    }

    void lastItemVoidEndsTheOrder()
    {
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(false);
        const QString teh = order.items.constFirst().id;
        VoidAuthDialog *dialog = swipeToVoid(teh);
        QVERIFY(dialog);
        authoriseAsOwner(dialog, "salah_input");
        // With no other line left, the item void becomes a void of the sale, with the reason
        // chosen for the item.
        QTRY_COMPARE(
            queryRows(db(), "SELECT status, voidReason FROM transactions WHERE id = '" + order.id.toUtf8() + "'"),
            QStringList { "voided|Salah Input" });
        QTRY_VERIFY(m_rig->orders().currentOrder() && m_rig->orders().currentOrder()->id != order.id);
        QCOMPARE(stockOf("teh"), 10);
        QTRY_COMPARE(cloud().requestCount("POST", "/tables/T1/release"), 1);
        // The notice names the order, not the item, and says that its last item went.
        QTRY_COMPARE(notice(), QStringLiteral("Order \"%1\" di-void oleh O (item terakhir)").arg(order.orderNumber));
        Q_UNUSED(pos);
    }

    // A sale that cannot be voided is not reported as voided: the order,
    // its sale and its stock stay as they were.
    void lastItemVoidFailureKeepsTheOrder()
    {
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(false);
        const QString teh = order.items.constFirst().id;
        VoidAuthDialog *dialog = swipeToVoid(teh);
        QVERIFY(dialog);
        // Makes the database refuse one write, the change of this order's status to voided. It is
        // armed after the recall and with the dialog already open, so what comes before runs as
        // usual.
        RefusedWrite refused(db(),
            "UPDATE OF status ON transactions WHEN NEW.id = '" + order.id.toUtf8() + "' AND NEW.status = 'voided'");
        QVERIFY(refused.armed());
        authoriseAsOwner(dialog, "salah_input");
        QTRY_COMPARE(notice(), QString::fromUtf8(OrderVoids::kVoidFailed));
        // Lifted once the failure has been reported; the checks below then read the state that the
        // failed void left.
        QVERIFY(refused.lift());
        QCOMPARE(m_rig->orders().currentOrder()->id, order.id);
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        QCOMPARE(queryRows(db(), "SELECT status FROM transactions WHERE id = '" + order.id.toUtf8() + "'"),
            QStringList { "unpaid" });
        // Still 9: the Es Teh is not returned to stock, and the cloud hears nothing of a void that
        // did not happen locally.
        QCOMPARE(stockOf("teh"), 9);
        QCOMPARE(cloud().requestCount("POST", "/transactions/" + order.id + "/void"), 0);
        Q_UNUSED(pos);
    }

    // A line missing from the journal is still voided, with a warning.
    void lineVoidWithoutJournalRowWarns()
    {
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(true);
        const QString kopi = order.items.at(1).id;
        // Removed from the journal after the recall, so the cart still shows the line while its
        // stored row is gone.
        QVERIFY(db().prepare("DELETE FROM order_items WHERE id = ?").bindAll(kopi).exec());
        VoidAuthDialog *dialog = swipeToVoid(kopi);
        QVERIFY(dialog);
        authoriseAsOwner(dialog, "salah_input");
        QTRY_COMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        // The success notice comes first, as the line did leave the cart.
        QTRY_COMPARE(notice(), QStringLiteral("Item \"Kopi Susu\" di-void oleh O"));
        // The warning waits behind it.
        QivSnackBar::forWindow(&m_rig->screen())->setDisplayDuration(400);
        QTRY_VERIFY(
            notice().startsWith(QStringLiteral("Void tercatat, tetapi stok dan riwayat item gagal diperbarui")));
        Q_UNUSED(pos);
    }

    // --- edit line ------------------------------------------------------------------

    void editDialogQuantities()
    {
        PosScreen &pos = screen();
        m_rig->orders().addItem(catalogueProduct("teh"));
        const OrderItem line = m_rig->orders().currentOrder()->items.constFirst();
        // The last argument tells whether the line was already sent; `false` leaves its quantity
        // free to go up as well as down.
        PosScreenRig::cartPane(pos).showEditCartItemDialog(line, false);
        EditCartItemDialog *dialog = m_rig->shownDialog<EditCartItemDialog>();
        QVERIFY(dialog);
        // The line stands at 1, and the minus button goes no lower; removing a line is not done
        // here.
        QVERIFY(!dialog->findChild<QPushButton *>("editLineMinus")->isEnabled());
        QLineEdit *field = dialog->quantityField();
        // A comma is read as the decimal sign: 2.5 x 15000 = 37500.
        typeInto(field, "2,5");
        QCOMPARE(dialog->workingQuantity(), 2.5);
        QCOMPARE(dialog->findChild<QLabel *>("editLineTotalBottom")->text(), QStringLiteral("Rp 37.500"));
        typeInto(field, "1500");
        // The working quantity is capped at 999, while the field keeps what was typed, so the text
        // does not change under the cashier's hands.
        QCOMPARE(dialog->workingQuantity(), 999.0);
        QCOMPARE(field->text(), QStringLiteral("1500"));
        // A letter for a digit is refused with its reason, and SIMPAN keeps
        // the dialog open rather than save the last quantity that read.
        auto *refusal = dialog->findChild<QLabel *>("editLineQuantityError");
        QVERIFY(refusal->isHidden());
        typeInto(field, "1O");
        QCOMPARE(
            refusal->text(), QStringLiteral("Jumlah \"1O\" bukan angka. Ketik angkanya saja, misalnya 2 atau 1,5."));
        QVERIFY(refusal->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>("editLineSave"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        // The cart still has the original 1. Neither the unreadable text nor the 999 accepted
        // earlier has reached it.
        QCOMPARE(m_rig->orders().currentOrder()->items.constFirst().quantity, 1.0);
        // A number that reads hides the refusal again, and the next save goes through with 4 and
        // the trimmed note.
        typeInto(field, "4");
        QVERIFY(refusal->isHidden());
        dialog->notesField()->setPlainText("  pisah es ");
        QTest::mouseClick(dialog->findChild<QPushButton *>("editLineSave"), Qt::LeftButton);
        QTRY_COMPARE(m_rig->orders().currentOrder()->items.constFirst().quantity, 4.0);
        QCOMPARE(
            m_rig->orders().currentOrder()->items.constFirst().notes.value_or(QString()), QStringLiteral("pisah es"));
    }

    void editDialogCommission()
    {
        CommissionGroup group;
        group.id = 7;
        group.name = QStringLiteral("Barista");
        group.type = QStringLiteral("per_product");
        group.commissionValueType = QStringLiteral("percentage");
        group.commissionValue = 10;
        group.isActive = true;
        CommissionGroupEmployee sari;
        sari.id = 1;
        sari.name = QStringLiteral("Sari");
        CommissionGroupEmployee tono;
        tono.id = 2;
        tono.name = QStringLiteral("Tono");
        group.employees = { sari, tono };
        // The lookup hook answers from this member, so it is filled before the dialog is opened.
        m_commission = group;
        PosScreen &pos = screen();
        m_rig->orders().addItem(catalogueProduct("teh"));
        const QString id = m_rig->orders().currentOrder()->items.constFirst().id;
        // A quantity other than 1 is needed to tell a commission per unit from one for the whole
        // line.
        m_rig->orders().updateItemQuantity(id, 3);
        // Stored figures that differ from the group's on purpose: fixed, with 1 as value and
        // amount. If saving merely kept them, the checks for 1500 and "percentage" below would
        // fail.
        m_rig->orders().setItemCommission(id, 7, QStringLiteral("Barista"), 2, QStringLiteral("Tono"), 1, 1, "fixed");
        PosScreenRig::cartPane(pos).showEditCartItemDialog(m_rig->orders().currentOrder()->items.constFirst(), false);
        EditCartItemDialog *dialog = m_rig->shownDialog<EditCartItemDialog>();
        // The group is looked up by a coroutine, so the commission part can appear after the
        // dialog does.
        QTRY_VERIFY(dialog->showsCommission());
        QCOMPARE(dialog->findChild<QPushButton *>("editLineEmployee")->text(), QStringLiteral("Tono"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("editLineSave"), Qt::LeftButton);
        // Recomputed from the group, for the unit price whatever the quantity.
        QTRY_COMPARE(m_rig->orders().currentOrder()->items.constFirst().commissionAmount.value_or(0), 1500.0);
        QCOMPARE(m_rig->orders().currentOrder()->items.constFirst().commissionValueType.value_or(QString()),
            QStringLiteral("percentage"));

        // Skipping the picker keeps the employee chosen before.
        int picks = 0;
        // Built directly so that the test can supply its own employee picker, which returns
        // nothing, as when it is skipped. `picks` is captured by reference and declared first, so
        // it outlives the dialog.
        EditCartItemDialog own(
            &m_rig->screen(), m_rig->orders().currentOrder()->items.constFirst(), false,
            [group](QString) -> QCoro::Task<std::optional<CommissionGroup>> { co_return group; }, {},
            [&picks](QWidget *, const QList<CommissionGroupEmployee> &, const QString &) {
                ++picks;
                return std::optional<CommissionGroupEmployee>();
            });
        QTRY_VERIFY(own.showsCommission());
        own.pickEmployee();
        // Shows that the picker really was asked; otherwise an unchanged Tono would prove nothing.
        QCOMPARE(picks, 1);
        QCOMPARE(own.chosenEmployee() ? own.chosenEmployee()->name : QString(), QStringLiteral("Tono"));
    }

    void sentLineLoweredThroughTheItemVoid()
    {
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(true);
        const OrderItem kopi = order.items.at(1);
        // `true` marks the line as sent, so its quantity may be lowered but not raised: plus is
        // disabled and a typed 5 is held at 3.
        PosScreenRig::cartPane(pos).showEditCartItemDialog(kopi, true);
        EditCartItemDialog *dialog = m_rig->shownDialog<EditCartItemDialog>();
        QVERIFY(!dialog->findChild<QPushButton *>("editLinePlus")->isEnabled());
        QVERIFY(dialog->findChild<QLabel *>("editLineSentNotice"));
        typeInto(dialog->quantityField(), "5");
        QCOMPARE(dialog->workingQuantity(), 3.0);
        // Going from 3 to 2 does not change the line at once. Saving opens the void dialog for the
        // difference, 1 x 18000.
        typeInto(dialog->quantityField(), "2");
        QTest::mouseClick(dialog->findChild<QPushButton *>("editLineSave"), Qt::LeftButton);
        VoidAuthDialog *voidDialog = nullptr;
        QTRY_VERIFY((voidDialog = m_rig->shownDialog<VoidAuthDialog>()));
        QCOMPARE(voidDialog->findChild<QLabel *>("voidAuthDetail")->text(),
            QStringLiteral("Item: Kopi Susu × 1 = Rp 18.000"));
        authoriseAsOwner(voidDialog, "salah_input");
        // The line stays in place with the rest, while the journal gets a cancel of 1.0 against
        // it. Stock goes from 17 to 18.
        QTRY_COMPARE(m_rig->orders().currentOrder()->items.at(1).quantity, 2.0);
        QCOMPARE(queryRows(db(), "SELECT parentItemId, qty FROM order_items WHERE status = 'cancelled'"),
            QStringList { kopi.id + "|1.0" });
        QCOMPARE(stockOf("kopi"), 18);
    }

    // New options on a sent line: the line is voided (its cancel journalled,
    // its stock back) and a new line of the current batch carries them,
    // which the next hold sends and deducts. The order's only line too: the
    // sale stays unpaid.
    void sentLineOptionsChangeThroughTheItemVoid()
    {
        // Seeded ahead of the screen and the order, so the product has an option group to choose
        // from when the dialog is built.
        SampleCatalogue(m_rig->database()).extraGroupLink("teh", "gula");
        ExtrasSeed seed(m_rig->database());
        seed.group("gula", "Gula", "multiple", false);
        seed.option("ekstra", "gula", "Gula Ekstra", 2000);
        PosScreen &pos = screen();
        const Order order = recallHeldOrder(false);
        const OrderItem sent = order.items.constFirst();
        QCOMPARE(stockOf("teh"), 9);
        // The product kept on the line comes from catalogueProduct(), which fills in no modifier
        // groups. They are added from the store here, or the dialog would have no tile to click.
        const Product withOptions = sent.product.copyWith(
            { .modifierGroups = ExtrasStore(m_rig->database()).modifierGroupsFor("teh").value() });
        PosScreenRig::cartPane(pos).showExtrasSelectionDialog(withOptions, sent);
        // Found by its object name, and looked up afresh for each use instead of being kept in a
        // variable.
        QTRY_VERIFY(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")
            && PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->isVisible());
        QTest::mouseClick(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->tile(0, 0),
            Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->saveButton(),
            Qt::LeftButton);
        VoidAuthDialog *voidDialog = nullptr;
        QTRY_VERIFY((voidDialog = m_rig->shownDialog<VoidAuthDialog>()));
        // Nothing changes before the void is authorised.
        QCOMPARE(m_rig->orders().currentOrder()->items.constFirst().id, sent.id);
        authoriseAsOwner(voidDialog, "salah_input");
        // The replacement has its own id, so a different first id means that the old line is gone
        // and the new one is in.
        QTRY_VERIFY(m_rig->orders().currentOrder()->items.constFirst().id != sent.id);
        const OrderItem added = m_rig->orders().currentOrder()->items.constFirst();
        QCOMPARE(m_rig->orders().currentOrder()->id, order.id);
        // The hold closed batch 1, so the replacement belongs to batch 2. With the 2000 option the
        // order comes to 15000 + 2000 = 17000.
        QCOMPARE(added.batchNumber, 2);
        QCOMPARE(added.modifiers.size(), 1);
        QCOMPARE(m_rig->orders().currentOrder()->grandTotal(), 17000.0);
        QCOMPARE(queryRows(db(), "SELECT parentItemId, qty FROM order_items WHERE status = 'cancelled'"),
            QStringList { sent.id + "|1.0" });
        QCOMPARE(queryRows(db(), "SELECT status FROM transactions WHERE id = '" + order.id.toUtf8() + "'"),
            QStringList { "unpaid" });
        // Back at 10: the voided piece is returned, and the new line is not deducted until it is
        // held.
        QCOMPARE(stockOf("teh"), 10);

        [[maybe_unused]] const bool held = QCoro::waitFor(m_rig->orders().holdOrder(QStringLiteral("Kasir")));
        // This hold sends the new line: 10 - 1 = 9. The query then finds it in the journal once,
        // uncancelled.
        QCOMPARE(stockOf("teh"), 9);
        QCOMPARE(
            queryRows(db(),
                "SELECT count(*) FROM order_items WHERE id = '" + added.id.toUtf8() + "' AND status != 'cancelled'"),
            QStringList { "1" });
    }

    void sentLineBelowOneKeepsItsQuantity()
    {
        // Tests the rules directly, without a screen. A sent line may not go up, and here it
        // cannot go down to 1 either, so both bounds meet at 0.5. A typed 3 and a step down both
        // end at 0.5.
        const CartRules::EditBounds bounds = CartRules::editQuantityBounds(0.5, true);
        QCOMPARE(bounds.lower, 0.5);
        QCOMPARE(bounds.upper, 0.5);
        QCOMPARE(CartRules::editTypedQuantity("3", bounds).value_or(-1), 0.5);
        QCOMPARE(CartRules::editStepped(0.5, -1, bounds), 0.5);
        // Zero is refused, not raised to the lower bound, and text that is no number is refused
        // too. In the checks above, -1 stands in for a refusal, so a missing value cannot pass as
        // a quantity.
        QVERIFY(!CartRules::editTypedQuantity("0", CartRules::editQuantityBounds(3, true)));
        QVERIFY(!CartRules::editTypedQuantity("x", CartRules::editQuantityBounds(3, false)));
    }
};

// The class declares Q_OBJECT in a .cpp file, so its .moc has to be included after the class;
// without it the meta-object, and with it the list of test slots, would be undefined at link time.
QIV_TEST_CLASS(TestPosScreenVoids)
#include "tst_pos_screen_voids.moc"
