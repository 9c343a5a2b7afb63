#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/main_window.h"
#include "app/qiv_app.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "config/device_id_service.h"
#include "features/auth/login_screen.h"
#include "features/auth/opening_cash_step.h"
#include "features/auth/outlet_card.h"
#include "features/auth/server_address.h"
#include "features/pos/catalogue_pane.h"
#include "features/pos/payment/split_chooser_dialog.h"
#include "features/pos/payment/split_nominal_dialog.h"
#include "features/pos/payment_screen.h"
#include "features/pos/pos_screen.h"
#include "features/pos/saved_orders/saved_order_card.h"
#include "features/pos/saved_orders/saved_order_detail.h"
#include "features/pos/screens/saved_orders_screen.h"
#include "features/pos/widgets/catalogue_toolbar.h"
#include "features/pos/widgets/extras_selection_dialog.h"
#include "features/pos/widgets/order_type_dialog.h"
#include "features/pos/widgets/product_grid_view.h"
#include "features/pos/widgets/product_tile.h"
#include "features/settings/connection_type_dialog.h"
#include "features/settings/devices_page.h"
#include "features/settings/lan_pairing_dialog.h"
#include "features/settings/printer_role_dialog.h"
#include "features/settings/settings_screen.h"
#include "features/shell/main_shell.h"
#include "orders/order_provider.h"
#include "orders/refund_computation.h"
#include "orders/refund_processing.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "printing/printer_config.h"
#include "providers/auth_provider.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/closing_figures.h"
#include "services/shifts/drawer_figures.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/refund_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/demo_printer.h"
#include "support/fake_lan_printer.h"
#include "support/live_loop.h"
#include "support/memory_secret_store.h"
#include "support/printed_jobs.h"
#include "support/query_rows.h"
#include "support/sale_uploads.h"
#include "support/sample_outlet_cloud.h"
#include "support/screen_probe.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "ui/system_ui_mode.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/widget_fixture.h"
#include "utils/clock.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using ScreenProbe::find;
using ScreenProbe::tap;

namespace {

// "Kopi Tubruk" (its stock follows a recipe) and "Americano" (with options)
// are tapped, "Air Mineral" is scanned.
const QString kTapped[] = { QStringLiteral("p07"), QStringLiteral("p02") };
// Has to be one of kTapped as well; the tapping loop compares each id with it to know when the
// options dialog will come up.
const QString kWithOptions = QStringLiteral("p02");
const QString kScannedId = QStringLiteral("p13");
const QString kScannedCode = QStringLiteral("899100000013");
// Worked by hand from the sample outlet (PB1 10 % on the undiscounted
// subtotal, no service charge, cash rounded to Rp 100):
//   Kopi Tubruk 1 x 15,000                         = 15,000
//   Americano   1 x 22,000, "Gula normal" at Rp 0  = 22,000
//   Air Mineral 1 x  6,000                         =  6,000
//   subtotal 43,000; PB1 43,000 x 10 % = 4,300; total 47,300, already a
//   multiple of 100, so no rounding.
const std::pair<QString, double> kLineTotals[]
    = { { QStringLiteral("p07"), 15000 }, { QStringLiteral("p02"), 22000 }, { QStringLiteral("p13"), 6000 } };
// Fixed figures instead of sums taken from the till, so a wrong calculation cannot confirm itself.
// A change of price in the sample means working them out again, together with kLineTotals.
constexpr double kSubtotal = 43000;
constexpr double kTax = 4300;
constexpr double kGrandTotal = 47300;
// The held table's sale: one Kopi Tubruk, 15,000 + PB1 1,500 = 16,500, a
// multiple of 100.
constexpr double kHeldTableTotal = 16500;
// Kopi Tubruk's recipe takes 0.015 kg of "Biji Kopi Robusta" (5 kg in
// stock) and 0.01 kg of "Gula Pasir" (10 kg) per cup: one cup sold leaves
// 5 - 0.015 = 4.985 kg and 10 - 0.01 = 9.99 kg, each lowered once.
const QStringList kRecipeStockFallsOfOneCup = { QStringLiteral("rm-gula|10|9.99"), QStringLiteral("rm-kopi|5|4.985") };

// Fields are compared as JSON text, so a number sent as a string does not match and a failure
// prints both sides.
QString js(const OrderedJson &value)
{
    return JsonUtil::dumpString(value);
}

// The result of a task whose result type has no empty state, which
// QCoro::waitFor needs.
template <typename T> T wholeSaleAwait(QCoro::Task<T> task)
{
    // Filled by the inner coroutine and empty until then, which spares T a default state.
    std::optional<T> result;
    const auto keep = [&]() -> QCoro::Task<void> {
        T value = co_await std::move(task);
        result.emplace(std::move(value));
    };
    // Runs the event loop until the coroutine ends. The lambda has a name because its captures
    // live in the lambda object and not in the coroutine, so that object must last until the wait
    // is over.
    QCoro::waitFor(keep());
    return std::move(*result);
}

} // namespace

// One sale from the owner's sign-in to "Transaksi Baru", through the real
// screens of one till over the stand-in cloud's sample outlet and a receipt
// printer on 127.0.0.1.
class TestWholeSale : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // m_outlet is built over this cloud, so the cloud is created before it and released after it.
    std::unique_ptr<StandInCloud> m_cloud;
    std::unique_ptr<SampleOutletCloud> m_outlet;
    std::unique_ptr<FakeLanPrinter> m_printer;
    // The whole day prints on the stand-in's own printer, which lists what
    // it received at "/_standin/prints" as the demo does.
    std::unique_ptr<DemoPrinter> m_demoPrinter;
    // m_root is built over this context, so the window has to go first, both in cleanup and in a
    // restart.
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QivApp> m_root;

    // Usable from openTheWindow on; before that, and in the middle of a restart, there is no
    // m_root.
    AppNavigator &navigator() { return m_root->navigator(); }
    QString route() { return navigator().currentRoute(); }

    // Gives the first visible widget of the type below the main window, or null. Pages and dialogs
    // can exist while hidden, so finding one is not enough. Callers poll it, since a tap often
    // brings its screen up a little later.
    template <typename W> W *shown()
    {
        for (W *widget : m_root->window().findChildren<W *>()) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Returns null so that a failed wait can end its helper in one statement. Steps 1 to 6 belong
    // to the first sign-in and 7 to 10 to the way back after a restart.
    PosScreen *stoppedAt(int step)
    {
        qWarning() << "sign-in stopped at step" << step << "on" << route();
        return nullptr;
    }

    // Owner sign-in, outlet choice, the download, the cashier's PIN and the
    // opening cash: the selling screen with the sample catalogue.
    PosScreen *signInAndOpenTheShift()
    {
        if (!QTest::qWaitFor([&] { return route() == QLatin1String("/owner_login"); }, 15000))
            return stoppedAt(1);
        QWidget *owner = navigator().currentPage();
        find<QLineEdit>(owner, QStringLiteral("accountField"))->setText(m_outlet->email());
        find<QLineEdit>(owner, QStringLiteral("passwordField"))->setText(m_outlet->password());
        tap(owner, QStringLiteral("loginButton"));

        OutletCard *menteng = nullptr;
        // Polled until the card is there, and leaves the card in menteng as a side effect, so the
        // click below needs no second search.
        const auto outletShown = [&] {
            for (OutletCard *card : m_root->window().findChildren<OutletCard *>()) {
                if (card->name() == QLatin1String("Kopi Contoh Menteng") && card->isVisible())
                    menteng = card;
            }
            return menteng != nullptr;
        };
        if (!QTest::qWaitFor(outletShown, 15000))
            return stoppedAt(2);
        QTest::mouseClick(menteng, Qt::LeftButton);

        // The download, then the employee sign-in.
        if (!QTest::qWaitFor([&] { return route() == QLatin1String("/login"); }, 60000))
            return stoppedAt(3);
        auto *login = qobject_cast<LoginScreen *>(navigator().currentPage());
        // The dropdown is used once some employee is selected. That also makes it valid to
        // dereference selectedUser() in the next wait.
        if (!login || !QTest::qWaitFor([&] { return login->selectedUser().has_value(); }, 10000))
            return stoppedAt(4);
        auto *staff = find<QComboBox>(login, QStringLiteral("employeeDropdown"));
        const int sari = staff->findText(QStringLiteral("Sari Lestari"));
        // Setting the index from code does not emit activated, which is the signal for a user's
        // pick, so it is emitted by hand below.
        staff->setCurrentIndex(sari);
        Q_EMIT staff->activated(sari); // as a pick from the open list
        if (!QTest::qWaitFor([&] { return login->selectedUser()->id == QLatin1String("emp-cashier"); }, 5000))
            return stoppedAt(5);
        pressKeys(find(login, QStringLiteral("pinPad")), QStringLiteral("3333"));
        // The PIN has been accepted once the screen moves to the opening cash; tapping a chip
        // earlier would find the wrong step.
        if (!QTest::qWaitFor([&] { return login->step() == LoginScreen::FlowStep::cashInput; }, 10000))
            return stoppedAt(6);
        // The day test relies on this amount: it expects 200,000 as the opening cash at closing.
        QTest::mouseClick(find<QPushButton>(login->cashStep(), QStringLiteral("chip_200000")), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(login->cashStep(), QStringLiteral("openShiftButton")), Qt::LeftButton);

        PosScreen *pos = nullptr;
        const auto selling = [&] {
            pos = shown<PosScreen>();
            // The selling screen can be visible before its catalogue is filled. Forty rows mean
            // the products have arrived, so a later rowOf does not miss one that is still loading.
            return pos && productGridOf(*pos)->content().rows.size() >= 40;
        };
        return QTest::qWaitFor(selling, 60000) ? pos : nullptr;
    }

    // Once the page has settled (layout and entrance animations).
    void saveScreen(const ScreenshotScope &shots, const QString &name)
    {
        // Leaves before the wait, so runs without screenshots are not slowed down.
        if (!shots.enabled())
            return;
        QTest::qWait(400);
        // In a helper a failed QVERIFY returns from the helper alone: the test is marked as failed
        // but its caller carries on. The same holds for the other void helpers here.
        QVERIFY(shots.save(&m_root->window(), name));
    }

    static ProductGridView *productGridOf(PosScreen &pos)
    {
        // Both lookups are used without a null check, so pos has to be a fully built selling
        // screen.
        return pos.findChild<CataloguePane *>(QStringLiteral("cataloguePane"))->grid();
    }

    // The row within the grid's present content, or -1. A refreshed catalogue can move products,
    // so the row is looked up just before its tile is used.
    static int rowOf(PosScreen &pos, const QString &id)
    {
        const QList<CatalogueRow> rows = productGridOf(pos)->content().rows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id == id)
                return i;
        }
        return -1;
    }

    // One id per cart line, in cart order. No order and an order without lines both give an empty
    // list.
    QStringList cartProductIds()
    {
        QStringList ids;
        if (const std::optional<Order> &order = m_context->orders().currentOrder()) {
            for (const OrderItem &item : order->items)
                ids.append(item.product.id);
        }
        return ids;
    }

    // Two taps and a scan from the keyboard-wedge scanner.
    void sellThreeProducts(PosScreen &pos)
    {
        // The first tap of a sale asks for its order type: the cashier picks
        // "Takeaway", starts the order without a name and taps again.
        for (const QString &id : kTapped) {
            // Looked up again for each product, because the dialogs and downloads in between may
            // have changed the grid.
            const int row = rowOf(pos, id);
            QVERIFY2(row >= 0, qPrintable(id));
            QWidget *tile = productGridOf(pos)->ensureTile(row);
            QVERIFY(tile);
            productGridOf(pos)->scrollArea()->ensureWidgetVisible(tile);
            QTest::mouseClick(tile, Qt::LeftButton);
            // True after the first tap of a sale, which opened the dialog instead of adding the
            // product. That is why the tile is clicked a second time once the dialog has gone.
            if (!m_context->orders().currentOrder()) {
                OrderTypeDialog *dialog = nullptr;
                QVERIFY(QTest::qWaitFor([&] { return (dialog = shown<OrderTypeDialog>()) != nullptr; }, 5000));
                tap(dialog, QStringLiteral("orderTypeCard_takeaway"));
                tap(dialog, QStringLiteral("orderTypeStart"));
                QTRY_VERIFY(m_context->orders().currentOrder().has_value());
                QTRY_VERIFY(!shown<OrderTypeDialog>());
                QTest::mouseClick(tile, Qt::LeftButton);
            }
            // A product with options asks for them; its required sugar level
            // comes chosen, so "Simpan" adds the line. The tap arrives inside
            // the running event loop, as a person's does.
            if (id == kWithOptions) {
                // The line is not in the cart yet: it is added by saving this dialog, so the wait
                // for the cart comes after it.
                ExtrasSelectionDialog *extras = nullptr;
                QVERIFY(QTest::qWaitFor([&] { return (extras = shown<ExtrasSelectionDialog>()) != nullptr; }, 5000));
                QVERIFY2(LiveLoop::run([&] { tap(extras, QStringLiteral("extrasSave")); },
                             [&] { return cartProductIds().contains(id); }),
                    qPrintable(cartProductIds().join(u',')));
                QTRY_VERIFY(!shown<ExtrasSelectionDialog>());
            }
            QTRY_VERIFY2(cartProductIds().contains(id), qPrintable(cartProductIds().join(u',')));
        }
        // The scanner acts as a keyboard, so its keys land in whichever field has the focus; the
        // search field must hold it first.
        QLineEdit *search = pos.findChild<CatalogueToolbar *>("catalogueToolbar")->searchField();
        search->setFocus();
        // A scanner's keys come a few milliseconds apart, however busy the
        // machine running the test is.
        Clock::setFixed(Clock::now());
        // Twelve digits at 5 ms each put Return at 65 ms on the fixed clock, whatever the real
        // time taken. A wider gap could make the keys look like typing by hand.
        for (const QChar digit : kScannedCode) {
            Clock::advance(5);
            QTest::keyClick(search, digit.toLatin1());
        }
        Clock::advance(5);
        QTest::keyClick(search, Qt::Key_Return);
        // Time has to move again before the waits below, since other code may read the same clock.
        Clock::reset();
        // Compares the whole list, so a product added twice as a separate line, or in another
        // order, fails too.
        QTRY_VERIFY2(cartProductIds() == (QStringList { kTapped[0], kTapped[1], kScannedId }),
            qPrintable(cartProductIds().join(u',')));
        // An empty field shows that the code was taken as a scan and not left behind as a search
        // text.
        QCOMPARE(search->text(), QString());
    }

    // "Bayar", cash with change; answers the sale's id.
    QString payCash(PosScreen &pos, ScreenshotScope &shots)
    {
        // Read before the tap, while the order is surely still the current one. An empty string
        // stands for failure throughout this helper, so callers check the id before using it.
        const QString id = currentOrderId();
        tap(&pos, QStringLiteral("payOrderButton"));
        PaymentScreen *payment = nullptr;
        if (!QTest::qWaitFor([&] { return (payment = shown<PaymentScreen>()) != nullptr; }, 10000))
            return {};
        tap(payment, QStringLiteral("methodTab_cash"));
        // For the sale of 47,300 this leaves 2,700 change.
        tap(payment, QStringLiteral("quickAmount_50000"));
        saveScreen(shots, QStringLiteral("e2e_payment"));
        tap(payment, QStringLiteral("payButton"));
        // The id is handed out once the success view is there, so callers can read the stored sale
        // straight away. The generous limit also covers a payment made while the cloud does not
        // answer.
        if (!QTest::qWaitFor([&] { return paid(payment); }, 20000))
            return {};
        return id;
    }

    // The order the till sells now, which "Bayar" hands to the payment page.
    QString currentOrderId()
    {
        // Empty when nothing is being sold, which the paying helpers then pass on as their own
        // failure value.
        const std::optional<Order> &order = m_context->orders().currentOrder();
        return order ? order->id : QString();
    }

    // The success view appears inside the payment screen itself, so the pointer to that screen can
    // be polled from the tap on the pay button onward.
    static bool paid(QWidget *payment) { return find(payment, QStringLiteral("successView")) != nullptr; }

    // Finds the amount buttons by the start of their name, so a caller need not know which amounts
    // are offered for its bill. Null when there is none.
    static QPushButton *firstQuickAmount(QWidget *payment)
    {
        const QList<QPushButton *> tiles
            = payment->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^quickAmount_")));
        return tiles.isEmpty() ? nullptr : tiles.first();
    }

    // Answers an empty text when the cell or its label is missing, so a comparison fails instead
    // of the test crashing.
    static QString shownOrderNumber(QWidget *payment)
    {
        QWidget *cell = find(payment, QStringLiteral("orderNumberCell"));
        auto *value = cell ? cell->findChild<QLabel *>(QStringLiteral("value")) : nullptr;
        return value ? value->text() : QString();
    }

    QString storedColumn(const QString &id, const char *sqlText)
    {
        sql::Statement row = m_context->database().database()->prepare(sqlText);
        row.bindAll(id);
        return row.step() == sql::Step::Row ? row.text(0) : QStringLiteral("<none>");
    }

    // The upload carries the items and payments of the stored row.
    void compareWithStoredRow(const QString &id, const OrderedJson &uploaded)
    {
        // The row keeps its items and payments as JSON text with names such as productId, while
        // the upload says product_id, so the two cannot be compared whole and are matched field by
        // field.
        const Result<OrderedJson> items
            = JsonUtil::parse(storedColumn(id, "SELECT items FROM transactions WHERE id = ?"));
        const Result<OrderedJson> payments
            = JsonUtil::parse(storedColumn(id, "SELECT payments FROM transactions WHERE id = ?"));
        QVERIFY(items.isOk() && payments.isOk());
        // Equal sizes are checked first, because the loop uses one index for both arrays and
        // expects the lines in the same order.
        QCOMPARE(uploaded["items"].size(), items->size());
        for (size_t i = 0; i < items->size(); ++i) {
            const OrderedJson &line = (*items)[i];
            const OrderedJson &sent = uploaded["items"][i];
            QCOMPARE(js(sent["product_id"]), js(line["productId"]));
            QCOMPARE(js(sent["quantity"]), js(line["quantity"]));
            QCOMPARE(js(sent["unit_price"]), js(line["price"]));
            QCOMPARE(js(sent["total"]), js(line["total"]));
        }
        QCOMPARE(uploaded["payments"].size(), payments->size());
        // The sales compared here have a single payment, so the first entry covers them.
        QCOMPARE(js(uploaded["payments"][0]["method"]), js((*payments)[0]["method"]));
        QCOMPARE(js(uploaded["payments"][0]["amount"]), js((*payments)[0]["amount"]));
    }

    // The upload's figures against the ones worked by hand above.
    void compareWithHandWorkedSale(const OrderedJson &uploaded)
    {
        // Complements compareWithStoredRow, which would still pass if the till stored and sent the
        // same wrong figure.
        QCOMPARE(uploaded["items"].size(), std::size(kLineTotals));
        for (size_t i = 0; i < std::size(kLineTotals); ++i) {
            const OrderedJson &sent = uploaded["items"][i];
            QCOMPARE(QString::fromStdString(sent["product_id"].get<std::string>()), kLineTotals[i].first);
            QCOMPARE(sent["quantity"].get<double>(), 1.0);
            QCOMPARE(sent["total"].get<double>(), kLineTotals[i].second);
        }
        QCOMPARE(uploaded["subtotal"].get<double>(), kSubtotal);
        QCOMPARE(uploaded["tax"].get<double>(), kTax);
        // Zero still has to be sent as a number: get<double> throws on a null.
        QCOMPARE(uploaded["service_charge"].get<double>(), 0.0);
        QCOMPARE(uploaded["rounding_amount"].get<double>(), 0.0);
        QCOMPARE(uploaded["grand_total"].get<double>(), kGrandTotal);
    }

    // Records every fall of a raw material's stock in the till's file. The
    // stand-in cloud serves the sample's stock unchanged, so each pull puts
    // the figure back up; the falls are what the till itself wrote.
    void watchRecipeStock()
    {
        // Has to run after the download and before the first tap. With 5 kg in stock, 5 to 4.985
        // is recorded, while a pull that sets 4.985 back to 5 is a rise and is left out. The table
        // and trigger are ordinary ones, not temporary, so they stay in the file through
        // restartTill and a second fall after the restart would be seen too.
        QVERIFY(m_context->database()
                    .database()
                    ->execScript(
                        "CREATE TABLE IF NOT EXISTS test_stock_falls (material TEXT, from_stock REAL, to_stock REAL);"
                        "CREATE TRIGGER IF NOT EXISTS test_stock_fall AFTER UPDATE OF stock ON raw_materials "
                        "WHEN NEW.stock < OLD.stock BEGIN INSERT INTO test_stock_falls VALUES (NEW.id, "
                        "OLD.stock, NEW.stock); END;")
                    .isOk());
    }

    // Exactly one cup's recipe has left the raw materials, once.
    void compareRecipeStockAfterOneCup()
    {
        // printf with %g gives short texts such as 4.985 instead of the full digits of the stored
        // double. A second deduction would add a row and break the comparison. The three-product
        // sale expects the same rows, so the Americano and Air Mineral must add none.
        QCOMPARE(queryRows(*m_context->database().database(),
                     "SELECT material, printf('%g', from_stock), printf('%g', to_stock) FROM test_stock_falls ORDER BY "
                     "material, rowid"),
            kRecipeStockFallsOfOneCup);
    }

    void finishWithANewTransaction(ScreenshotScope &shots)
    {
        // Expects the success view in front, as payCash, payPartInCash and payHeldInCash leave it.
        PaymentScreen *payment = shown<PaymentScreen>();
        QVERIFY(payment);
        QCOMPARE(find<QLabel>(payment, QStringLiteral("successTitle"))->text(), QStringLiteral("Pembayaran Berhasil!"));
        saveScreen(shots, QStringLiteral("e2e_success"));
        tap(payment, QStringLiteral("newTransactionButton"));
        // The selling screen is looked up after the payment screen has gone, so that what is
        // checked is the page the next customer meets.
        QTRY_VERIFY(!shown<PaymentScreen>());
        PosScreen *pos = shown<PosScreen>();
        QVERIFY(pos);
        QCOMPARE(cartProductIds(), QStringList());
        QTRY_VERIFY(
            find(pos, QStringLiteral("cartEmptyHint")) && find(pos, QStringLiteral("cartEmptyHint"))->isVisible());
    }

    // The till's context over the files in m_dir, as a start of the program
    // builds it; the secrets stand for the system keychain, which outlives
    // the program.
    void startTill(const QHash<QString, QString> &keychain)
    {
        AppContext::Options options;
        // Both paths are the same for each start within a test, which is what lets a second start
        // find the first one's data.
        options.dataFolder = m_dir->filePath(QStringLiteral("till"));
        options.preferencesFile = m_dir->filePath(QStringLiteral("till.ini"));
        // Filled before the context takes it over, so a restarted till finds its secrets from the
        // very start.
        auto secrets = std::make_unique<MemorySecretStore>();
        secrets->m_values = keychain;
        options.secrets = std::move(secrets);
        m_context = std::make_unique<AppContext>(std::move(options));
        m_context->uiMode().setEnabled(false);
        // Set as the administrator's "Pengaturan Server" sets it, once: a new
        // address signs the owner out.
        if (keychain.isEmpty())
            QVERIFY(QCoro::waitFor(ServerAddress::apply(m_context->cloud(), m_cloud->baseUrl())).saved);
        // Short intervals let pushes and pulls happen within a test's waits. Watching the
        // connection is off, so the network of the machine running the tests plays no part. They
        // are set before AppStartup runs below.
        SyncManagerService::Intervals quick;
        quick.push = 300ms;
        quick.pull = 1000ms;
        quick.initialHistoryDelay = 300ms;
        quick.watchConnectivity = false;
        m_context->sync().setIntervalsForTesting(quick);
        QVERIFY(QCoro::waitFor(AppStartup(*m_context).run()).isOk());
        // After the startup, so that warnings and notes, such as those of stoppedAt, reach the
        // test's own output again.
        ErrorHooks::uninstallMessageHandler();
    }

    void openTheWindow()
    {
        m_root = std::make_unique<QivApp>(*m_context);
        // A fixed size gives the same layout on each machine and matches the size of the
        // screenshots.
        m_root->window().resize(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        m_root->run();
    }

    // The program quits and starts again over the same files.
    void restartTill()
    {
        // Copied before the context goes, because the context owns the store. The cast is valid
        // since startTill is what supplied this store.
        const QHash<QString, QString> keychain = static_cast<MemorySecretStore &>(m_context->secrets()).m_values;
        // The window works on the context, so it is closed first. From here on each widget pointer
        // a test still holds is dangling.
        m_root.reset();
        m_context.reset();
        // With secrets in the keychain startTill leaves the server address alone; applying it
        // again would sign the owner out.
        startTill(keychain);
        // A failed check inside startTill has returned from that function alone, so the failure is
        // asked for before a window is opened on a half-started till.
        if (!QTest::currentTestFailed())
            openTheWindow();
    }

    // After a restart the cashier's PIN, if asked, leads back to the
    // selling screen: the shift is still open.
    PosScreen *backToSelling()
    {
        PosScreen *pos = nullptr;
        // The same measure as at sign-in: visible, and with the catalogue filled.
        const auto selling = [&] {
            pos = shown<PosScreen>();
            return pos && productGridOf(*pos)->content().rows.size() >= 40;
        };
        // Accepts either page, since the till may come back signed in or may ask for the PIN.
        // Calling selling() also refreshes pos.
        const auto settled = [&] { return selling() || route() == QLatin1String("/login"); };
        if (!QTest::qWaitFor(settled, 30000))
            return stoppedAt(7);
        if (pos)
            return pos;
        auto *login = qobject_cast<LoginScreen *>(navigator().currentPage());
        if (!login || !QTest::qWaitFor([&] { return login->selectedUser().has_value(); }, 10000))
            return stoppedAt(8);
        auto *staff = find<QComboBox>(login, QStringLiteral("employeeDropdown"));
        const int sari = staff->findText(QStringLiteral("Sari Lestari"));
        staff->setCurrentIndex(sari);
        Q_EMIT staff->activated(sari);
        if (!QTest::qWaitFor([&] { return login->selectedUser()->id == QLatin1String("emp-cashier"); }, 5000))
            return stoppedAt(9);
        pressKeys(find(login, QStringLiteral("pinPad")), QStringLiteral("3333"));
        // Waits for the selling screen directly, with no opening cash in between. If the shift had
        // been lost in the restart, the till would stop at that step and this would time out.
        return QTest::qWaitFor(selling, 60000) ? pos : stoppedAt(10);
    }

    // Asks the till's list in memory, which the screens work with, and not the database. An
    // unknown id gives a marker text that no expected status equals.
    QString tableStatus(const QString &tableId)
    {
        for (const RestaurantTable &table : m_context->orders().tables()) {
            if (table.id == tableId)
                return table.status;
        }
        return QStringLiteral("<none>");
    }

    // Through the menu of the page in front (the selling screen's own, or
    // the shell header's), as a person gets elsewhere.
    void openFromTheDrawer(const QString &label)
    {
        // Pages differ in which of the two menu buttons they have, and hidden pages keep theirs,
        // so both names are accepted but the button must be visible.
        QAbstractButton *menu = nullptr;
        for (QAbstractButton *button : m_root->window().findChildren<QAbstractButton *>()) {
            const QString name = button->objectName();
            if ((name == QLatin1String("posMenuButton") || name == QLatin1String("headerMenu")) && button->isVisible())
                menu = button;
        }
        QVERIFY(menu);
        QTest::mouseClick(menu, Qt::LeftButton);
        QPushButton *entry = nullptr;
        // The entry may show up some time after the menu is tapped. The name prefix keeps out
        // other buttons that happen to carry the same label.
        const auto entryShown = [&] {
            for (QPushButton *button : m_root->window().findChildren<QPushButton *>()) {
                if (button->objectName().startsWith(QLatin1String("drawerItem_")) && button->isVisible()
                    && button->text().trimmed() == label)
                    entry = button;
            }
            return entry != nullptr;
        };
        QVERIFY2(QTest::qWaitFor(entryShown, 5000), qPrintable(label));
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    // Several buttons can share a name, as the table chips do, and some may be hidden; a plain
    // findChild could return one nobody can tap.
    QPushButton *visibleButton(QWidget *screen, const QString &name)
    {
        for (QPushButton *button : screen->findChildren<QPushButton *>(name)) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    }

    // A tap on a product tile; the first tap of a sale starts a takeaway
    // order first.
    void tapProduct(PosScreen &pos, const QString &id)
    {
        // Knows nothing of options, so it suits products whose tap adds them directly; for the
        // others see sellThreeProducts.
        const int row = rowOf(pos, id);
        QVERIFY2(row >= 0, qPrintable(id));
        QWidget *tile = productGridOf(pos)->ensureTile(row);
        QVERIFY(tile);
        productGridOf(pos)->scrollArea()->ensureWidgetVisible(tile);
        // Counted before the click so that the wait at the end can tell a new line from those
        // already there; zero when the sale has not begun.
        const qsizetype before
            = m_context->orders().currentOrder() ? m_context->orders().currentOrder()->items.size() : 0;
        QTest::mouseClick(tile, Qt::LeftButton);
        if (!m_context->orders().currentOrder()) {
            OrderTypeDialog *dialog = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (dialog = shown<OrderTypeDialog>()) != nullptr; }, 5000));
            tap(dialog, QStringLiteral("orderTypeCard_takeaway"));
            tap(dialog, QStringLiteral("orderTypeStart"));
            QTRY_VERIFY(m_context->orders().currentOrder().has_value());
            QTRY_VERIFY(!shown<OrderTypeDialog>());
            QTest::mouseClick(tile, Qt::LeftButton);
        }
        // A new product makes the list longer. A second tap on the same one raises its quantity
        // instead: the second "p08" leaves the number of lines as it was but brings the quantity
        // to 2, which the other half of the condition catches.
        QTRY_VERIFY(m_context->orders().currentOrder()
            && (m_context->orders().currentOrder()->items.size() > before
                || std::any_of(m_context->orders().currentOrder()->items.cbegin(),
                    m_context->orders().currentOrder()->items.cend(),
                    [&](const OrderItem &item) { return item.product.id == id && item.quantity > 1; })));
    }

    // "Bayar", then "Split" by amount: `now` paid in cash, the rest held as
    // an order of its own. Answers the paid part's sale id.
    QString payPartInCash(PosScreen &pos, double now)
    {
        // Taken first because this id stays with the part paid now; the rest gets an order with an
        // id of its own.
        const QString id = currentOrderId();
        tap(&pos, QStringLiteral("payOrderButton"));
        PaymentScreen *payment = nullptr;
        if (!QTest::qWaitFor([&] { return (payment = shown<PaymentScreen>()) != nullptr; }, 10000))
            return {};
        // Both handlers are registered before the tap on "Split", since the two dialogs it leads
        // to have to be answered as they appear.
        ModalDriver::onNext<SplitChooserDialog>(
            [](SplitChooserDialog *chooser) { chooser->choose(SplitChooserDialog::Choice::Nominal); });
        ModalDriver::onNext<SplitNominalDialog>([now](SplitNominalDialog *dialog) {
            // Goes through an integer because QString::number on a double keeps six digits and
            // writes 1,500,000 as "1.5e+06".
            dialog->setText(QString::number(qint64(now)));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("splitNominalProcess")), Qt::LeftButton);
        });
        tap(payment, QStringLiteral("methodTab_split"));
        if (!QTest::qWaitFor([&] { return find(payment, QStringLiteral("splitBanner")) != nullptr; }, 10000))
            return {};
        // Split is one of the method tabs itself, so cash has to be chosen again for the part
        // being paid.
        tap(payment, QStringLiteral("methodTab_cash"));
        QPushButton *smallest = firstQuickAmount(payment);
        if (!smallest)
            return {};
        QTest::mouseClick(smallest, Qt::LeftButton);
        tap(payment, QStringLiteral("payButton"));
        if (!QTest::qWaitFor([&] { return paid(payment); }, 20000))
            return {};
        return id;
    }

    // The held order paid in cash from the saved orders; answers its sale id.
    QString payHeldInCash(PosScreen &pos, const QString &id)
    {
        // Starts from the selling screen, so a payment finished before must already have been
        // closed with finishWithANewTransaction.
        QPushButton *heldOrders = visibleButton(&pos, QStringLiteral("headerHeldOrdersButton"));
        if (!heldOrders)
            return {};
        QTest::mouseClick(heldOrders, Qt::LeftButton);
        SavedOrdersScreen *saved = nullptr;
        QWidget *card = nullptr;
        // The second wait runs if the first succeeded, so saved is not null when the card is
        // searched for in it.
        if (!QTest::qWaitFor([&] { return (saved = shown<SavedOrdersScreen>()) != nullptr; }, 10000)
            || !QTest::qWaitFor(
                [&] { return (card = find(saved, QStringLiteral("orderCard_") + id)) != nullptr; }, 10000))
            return {};
        QTest::mouseClick(card, Qt::LeftButton);
        SavedOrderDetail *detail = nullptr;
        // Also compares the id, so a detail pane that still shows another order is not taken for
        // this one.
        if (!QTest::qWaitFor(
                [&] { return (detail = shown<SavedOrderDetail>()) != nullptr && detail->order().id == id; }, 10000))
            return {};
        // Kept before the tap, since the pane may not outlast it. Finding the same number on the
        // payment page shows that this order is being paid and not the one in the cart.
        const QString number = detail->order().orderNumber;
        tap(detail, QStringLiteral("payButton"));
        PaymentScreen *payment = nullptr;
        if (!QTest::qWaitFor([&] { return (payment = shown<PaymentScreen>()) != nullptr; }, 10000)
            || shownOrderNumber(payment) != number)
            return {};
        tap(payment, QStringLiteral("methodTab_cash"));
        QPushButton *smallest = firstQuickAmount(payment);
        if (!smallest)
            return {};
        QTest::mouseClick(smallest, Qt::LeftButton);
        tap(payment, QStringLiteral("payButton"));
        if (!QTest::qWaitFor([&] { return paid(payment); }, 20000))
            return {};
        return id;
    }

    // What the stand-in's printer page lists, read as a person's browser does.
    QString standInPrints()
    {
        // The manager is declared before the reply, so the reply is deleted first, as the manager
        // would otherwise delete it as its child.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/_standin/prints").arg(m_cloud->port())))));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return {};
        return QString::fromUtf8(reply->readAll());
    }

private Q_SLOTS:
    // Gives each test a till, a cloud and a printer of its own, so no test sees another's sales.
    // Two tests need a different printer set-up and are picked out below by function name, so
    // renaming them means changing the names here too.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_cloud = std::make_unique<StandInCloud>();
        QVERIFY(m_cloud->start());
        Result<OrderedJson> sample = SampleOutletCloud::readSample(SampleOutletCloud::sourceSamplePath());
        QVERIFY2(sample.isOk(), qPrintable(sample.errorMessage()));
        m_outlet = std::make_unique<SampleOutletCloud>(*m_cloud, std::move(sample).value());
        QVERIFY(m_outlet->open(m_dir->filePath(QStringLiteral("uploads.db"))).isOk());
        m_printer = std::make_unique<FakeLanPrinter>();
        QVERIFY(m_printer->start());

        QDir(m_dir->path()).mkpath(QStringLiteral("till"));
        // No secrets yet: this is the till's first start, in which the server address is set.
        startTill({});
        // That test adds its printer through the settings, as a person does.
        if (QByteArrayView(QTest::currentTestFunction()) == "receiptPrinterAddedInTheSettings") {
            openTheWindow();
            return;
        }

        quint16 printerPort = m_printer->port();
        if (QByteArrayView(QTest::currentTestFunction()) == "dayWithASplitARefundAndAClosingPrintsEveryTicket") {
            m_demoPrinter = std::make_unique<DemoPrinter>();
            // Port 0 lets the system choose a free one, so the port is read after the start.
            QVERIFY(m_demoPrinter->start(0));
            printerPort = m_demoPrinter->port();
            DemoPrinter *printer = m_demoPrinter.get();
            // The page callback keeps a bare pointer to the printer and so must not outlive it;
            // cleanup takes the callback away first.
            m_outlet->setPrintsPage([printer] { return printer->renderAll(); });
        }
        PrinterConfig receipt;
        receipt.id = QStringLiteral("kasir1");
        receipt.name = QStringLiteral("Kasir");
        receipt.type = QStringLiteral("lan");
        receipt.ipAddress = QStringLiteral("127.0.0.1");
        receipt.port = printerPort;
        receipt.role = QStringLiteral("kasir");
        receipt.kategoriProduk = { QStringLiteral("Semua") };
        receipt.autoReconnect = false;
        // The tests tap no print button, so the receipts they wait for depend on this being on.
        receipt.autoPrintPayment = true;
        QVERIFY(QCoro::waitFor(m_context->printers().savePrinter(receipt)).isOk());
        openTheWindow();
    }
    // Takes things down against the order of their dependence: window, context, servers, and last
    // the folder that holds their files. The clock is reset too, in case a test ended while it was
    // fixed.
    void cleanup()
    {
        Clock::reset();
        m_root.reset();
        m_context.reset();
        m_printer.reset();
        if (m_outlet)
            m_outlet->setPrintsPage({});
        // By now the page callback that used this printer has been cleared.
        m_demoPrinter.reset();
        m_outlet.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void cashSaleFromSignInToTheNextCustomer()
    {
        ScreenshotScope shots;
        PosScreen *pos = signInAndOpenTheShift();
        QVERIFY2(pos, qPrintable(route()));
        // The sample's products come with their pictures, drawn on the tiles
        // in place of the initials.
        {
            // The row is kept because the failure message below names the picture's path from the
            // same row.
            const int row = rowOf(*pos, kTapped[0]);
            auto *tile = qobject_cast<ProductTile *>(productGridOf(*pos)->ensureTile(row));
            QVERIFY(tile);
            // Either outcome ends the wait, so a picture that cannot be loaded fails at once on
            // the next check instead of using up the ten seconds.
            QTRY_VERIFY_WITH_TIMEOUT(tile->showsPicture() || tile->pictureFailed(), 10000);
            QVERIFY2(tile->showsPicture(),
                qPrintable(productGridOf(*pos)->content().rows.at(row).photoPath.value_or("<none>")));
        }
        watchRecipeStock();
        sellThreeProducts(*pos);
        saveScreen(shots, QStringLiteral("e2e_selling"));
        const QString id = payCash(*pos, shots);
        QVERIFY(!id.isEmpty());
        // The amount is read from the stored row, so this checks the database before any upload is
        // looked at.
        QCOMPARE(storedColumn(id, "SELECT grandTotal FROM transactions WHERE id = ?").toDouble(), kGrandTotal);
        compareRecipeStockAfterOneCup();
        // Paid before the cloud's number came, the sale still has one.
        QVERIFY(!storedColumn(id, "SELECT orderNumber FROM transactions WHERE id = ?").isEmpty());

        // The receipt ends with the drawer kick of a cash sale.
        QTRY_COMPARE(printedJobs(*m_printer).size(), 1);
        QVERIFY(printedJobs(*m_printer).first().endsWith(QByteArray("\x1bp030", 5)));

        QTRY_COMPARE_WITH_TIMEOUT(m_outlet->uploads(QStringLiteral("transaction")).size(), 1, 20000);
        // Held as a copy, so uploads that come in later do not change what is compared.
        const SampleOutletCloud::Upload sale = m_outlet->uploads(QStringLiteral("transaction")).first();
        QCOMPARE(sale.syncId, id);
        QCOMPARE(sale.outletId, QStringLiteral("outlet-1"));
        compareWithStoredRow(id, sale.body);
        compareWithHandWorkedSale(sale.body);
        finishWithANewTransaction(shots);

        // Later pushes do not send it again.
        QCoro::waitFor(m_context->sync().triggerPushNow());
        // Counted twice over: by the requests that carried the sale, and by the outlet's own
        // count. A repeat that the outlet merely recognised would still show.
        QCOMPARE(SaleUploads::count(*m_cloud, id), 1);
        QCOMPARE(m_outlet->uploads(QStringLiteral("transaction")).first().timesReceived, 1);
    }

    void cashSaleWhileTheCloudIsAway()
    {
        ScreenshotScope shots;
        PosScreen *pos = signInAndOpenTheShift();
        QVERIFY2(pos, qPrintable(route()));
        watchRecipeStock();
        sellThreeProducts(*pos);

        // The away cloud's port is held without answers: each call waits its
        // time-out, which is cut short here so the retry after the return
        // comes within the test's patience. Only here: the stand-in answers on
        // the till's own thread, and on a loaded machine a live answer can
        // take longer than such a short limit.
        m_context->cloudClient().setTimeoutCap(3000ms);
        // Comes after the sign-in and the cart and before the payment, so just the paying has to
        // do without the cloud.
        m_cloud->refuseConnections();
        const QString id = payCash(*pos, shots);
        QVERIFY(!id.isEmpty());
        QTRY_COMPARE(printedJobs(*m_printer).size(), 1);
        // The sale is complete on the till alone; the upload is a later matter.
        QCOMPARE(storedColumn(id, "SELECT status FROM transactions WHERE id = ?"), QStringLiteral("completed"));
        finishWithANewTransaction(shots);
        // The badge counts the sales still to be uploaded. It is kept for later, when it has to
        // disappear after the upload.
        auto *pending = find<QPushButton>(&m_root->window(), QStringLiteral("pendingBadge"));
        QVERIFY(pending);
        QTRY_VERIFY(pending->isVisible());
        QCOMPARE(pending->text(), QStringLiteral("1"));
        // Confirms that the cloud really was out of reach while the sale was made, so the upload
        // below belongs to its return.
        QCOMPARE(m_outlet->uploads(QStringLiteral("transaction")).size(), 0);

        QVERIFY(m_cloud->resumeConnections());
        QTRY_COMPARE_WITH_TIMEOUT(m_outlet->uploads(QStringLiteral("transaction")).size(), 1, 30000);
        // Follows the arrival at the outlet, since the till can clear its badge no sooner than it
        // has handled the answer.
        QTRY_VERIFY_WITH_TIMEOUT(!pending->isVisible(), 20000);
        // One more push on purpose: had the retry left the sale marked as waiting, it would go up
        // a second time here.
        QCoro::waitFor(m_context->sync().triggerPushNow());
        QCOMPARE(SaleUploads::count(*m_cloud, id), 1);
        const SampleOutletCloud::Upload sale = m_outlet->uploads(QStringLiteral("transaction")).first();
        QCOMPARE(sale.syncId, id);
        QCOMPARE(sale.timesReceived, 1);
        compareWithStoredRow(id, sale.body);
        compareWithHandWorkedSale(sale.body);
        // Checked after the pulls and the extra push, to show that neither took the recipe out
        // again.
        compareRecipeStockAfterOneCup();
    }
    // The cashier adds the receipt printer in the running till: Pengaturan,
    // Perangkat, "Tambah Printer", Kasir, LAN, the printer's address,
    // "Simpan"; the next sale's receipt comes out of it.
    void receiptPrinterAddedInTheSettings()
    {
        PosScreen *pos = signInAndOpenTheShift();
        QVERIFY2(pos, qPrintable(route()));
        // init returns early for this test, so a receipt can come out later just because of the
        // steps below.
        QVERIFY(m_context->printers().allPrinters().isEmpty());

        openFromTheDrawer(QStringLiteral("Pengaturan"));
        SettingsScreen *settings = nullptr;
        QTRY_VERIFY((settings = shown<SettingsScreen>()) != nullptr);
        // Entries are named by position, so moving the devices entry in the settings list changes
        // this name.
        tap(settings, QStringLiteral("settingsEntry2"));
        DevicesPage *devices = nullptr;
        QTRY_VERIFY((devices = shown<DevicesPage>()) != nullptr);
        tap(devices, QStringLiteral("addPrinter"));
        PrinterRoleDialog *roles = nullptr;
        QTRY_VERIFY((roles = shown<PrinterRoleDialog>()) != nullptr);
        tap(roles, QStringLiteral("role_kasir"));
        tap(roles, QStringLiteral("nextButton"));
        ConnectionTypeDialog *types = nullptr;
        QTRY_VERIFY((types = shown<ConnectionTypeDialog>()) != nullptr);
        tap(types, QStringLiteral("lanOption"));
        LanPairingDialog *lan = nullptr;
        QTRY_VERIFY((lan = shown<LanPairingDialog>()) != nullptr);
        // Typed keys reach the dialog's window as the loop runs.
        auto *ip = find<QLineEdit>(lan, QStringLiteral("ipField"));
        // The keys go in one after another and the text is waited for, so saving does not run
        // ahead of the typing.
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(ip->text(), QStringLiteral("127.0.0.1"));
        auto *port = find<QLineEdit>(lan, QStringLiteral("portField"));
        // Typed keys are added to what a field already holds, so it is emptied first.
        port->clear();
        QTest::keyClicks(port, QString::number(m_printer->port()));
        QTRY_COMPARE(port->text(), QString::number(m_printer->port()));
        tap(lan, QStringLiteral("saveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown<LanPairingDialog>(), 10000);

        const QList<PrinterConfig> printers = m_context->printers().allPrinters();
        QCOMPARE(printers.size(), 1);
        const PrinterConfig &added = printers.first();
        // Nobody typed this name: the till gives it to a printer added with the cashier's role.
        QCOMPARE(added.name, QStringLiteral("KASIR Printer"));
        QCOMPARE(added.role, QStringLiteral("kasir"));
        QCOMPARE(added.ipAddress, std::optional<QString>(QStringLiteral("127.0.0.1")));
        QCOMPARE(added.port, int(m_printer->port()));
        // Came with the role too. If it were off, the sale below would print nothing and the wait
        // for its receipt would run out.
        QVERIFY(added.autoPrintPayment);
        // The status widget is searched for anew on each try, so it may be rebuilt while the
        // connection comes up.
        QTRY_COMPARE(find(devices, QStringLiteral("printerStatus_") + added.id)->property("statusText").toString(),
            QStringLiteral("Terhubung"));

        openFromTheDrawer(QStringLiteral("Kasir"));
        // The same object as before, which also shows that pos is still valid for the sale that
        // follows.
        QTRY_VERIFY(shown<PosScreen>() == pos);
        ScreenshotScope shots;
        sellThreeProducts(*pos);
        const QString id = payCash(*pos, shots);
        QVERIFY(!id.isEmpty());
        // The receipt of the cash sale, drawer kick last, at the printer
        // the settings added.
        QTRY_COMPARE_WITH_TIMEOUT(printedJobs(*m_printer).size(), 1, 10000);
        QVERIFY(printedJobs(*m_printer).first().endsWith(QByteArray("\x1bp030", 5)));
        finishWithANewTransaction(shots);
    }

    // A dine-in order held on a table outlives a restart of the till, is
    // recalled from the saved orders and paid once; the table is free again.
    void heldTableOrderPaidAfterARestart()
    {
        PosScreen *pos = signInAndOpenTheShift();
        QVERIFY2(pos, qPrintable(route()));
        watchRecipeStock();
        // Done by hand instead of with tapProduct, which would choose a takeaway order and so
        // leave out the table.
        const int row = rowOf(*pos, kTapped[0]);
        QVERIFY(row >= 0);
        QWidget *tile = productGridOf(*pos)->ensureTile(row);
        QVERIFY(tile);
        productGridOf(*pos)->scrollArea()->ensureWidgetVisible(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        OrderTypeDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (dialog = shown<OrderTypeDialog>()) != nullptr; }, 5000));
        tap(dialog, QStringLiteral("orderTypeCard_dine_in"));
        QPushButton *chip = nullptr;
        // Any visible table will do. Its id is read before the dialog closes, because the chip
        // goes with it.
        QTRY_VERIFY((chip = visibleButton(dialog, QStringLiteral("orderTypeTableChip"))) != nullptr);
        const QString tableId = chip->property("tableId").toString();
        QTest::mouseClick(chip, Qt::LeftButton);
        tap(dialog, QStringLiteral("orderTypeStart"));
        QTRY_VERIFY_WITH_TIMEOUT(m_context->orders().currentOrder()
                && m_context->orders().currentOrder()->tableId == std::optional<QString>(tableId),
            10000);
        QTRY_VERIFY(!shown<OrderTypeDialog>());
        // The first click just opened the dialog, so the cup is added by this one.
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(cartProductIds(), QStringList { kTapped[0] });
        // Noted before the hold, after which the order need not be the current one any more. The
        // same id must later name the card, the paid row and the upload.
        const QString id = m_context->orders().currentOrder()->id;

        QPushButton *hold = visibleButton(pos, QStringLiteral("holdOrderButton"));
        QVERIFY(hold);
        QTest::mouseClick(hold, Qt::LeftButton);
        // Held means stored: the order is already a row of the sales table, unpaid, which is what
        // lets it survive the restart.
        QTRY_COMPARE_WITH_TIMEOUT(
            storedColumn(id, "SELECT status FROM transactions WHERE id = ?"), QStringLiteral("unpaid"), 10000);
        QTRY_COMPARE(tableStatus(tableId), QStringLiteral("occupied"));
        QCOMPARE(storedColumn(id, "SELECT grandTotal FROM transactions WHERE id = ?").toDouble(), kHeldTableTotal);
        // The cup sent with the hold has taken its recipe already.
        compareRecipeStockAfterOneCup();

        restartTill();
        // Needed because a failed check inside restartTill ends that helper alone; without it the
        // test would go on without a window.
        QVERIFY(!QTest::currentTestFailed());
        // The old selling screen was deleted with its window, so pos is set again before it is
        // used.
        pos = backToSelling();
        QVERIFY2(pos, qPrintable(route()));
        // Shows that the table's state was stored as well and not just remembered by the running
        // till.
        QCOMPARE(tableStatus(tableId), QStringLiteral("occupied"));

        QPushButton *heldOrders = visibleButton(pos, QStringLiteral("headerHeldOrdersButton"));
        QVERIFY(heldOrders);
        QTest::mouseClick(heldOrders, Qt::LeftButton);
        SavedOrdersScreen *saved = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (saved = shown<SavedOrdersScreen>()) != nullptr; }, 10000));
        QWidget *card = nullptr;
        QTRY_VERIFY((card = find(saved, QStringLiteral("orderCard_") + id)) != nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        SavedOrderDetail *detail = nullptr;
        QTRY_VERIFY((detail = shown<SavedOrderDetail>()) != nullptr && detail->order().id == id);
        // Compared with the number on the payment page, to show that the recalled order is the one
        // being paid.
        const QString number = detail->order().orderNumber;
        QVERIFY(!number.isEmpty());
        tap(detail, QStringLiteral("payButton"));

        PaymentScreen *payment = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (payment = shown<PaymentScreen>()) != nullptr; }, 10000));
        QCOMPARE(shownOrderNumber(payment), number);
        tap(payment, QStringLiteral("methodTab_cash"));
        const QList<QPushButton *> amounts
            = payment->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^quickAmount_")));
        QVERIFY(!amounts.isEmpty());
        QTest::mouseClick(amounts.last(), Qt::LeftButton);
        tap(payment, QStringLiteral("payButton"));
        QTRY_VERIFY_WITH_TIMEOUT(paid(payment), 20000);

        // One row in all: paying completes the held row and does not add a second sale beside it.
        sql::Statement sales = m_context->database().database()->prepare("SELECT COUNT(*) FROM transactions");
        QVERIFY(sales.step() == sql::Step::Row);
        QCOMPARE(sales.text(0), QStringLiteral("1"));
        QCOMPARE(storedColumn(id, "SELECT status FROM transactions WHERE id = ?"), QStringLiteral("completed"));
        QCOMPARE(storedColumn(id, "SELECT grandTotal FROM transactions WHERE id = ?").toDouble(), kHeldTableTotal);
        // Paying takes nothing more from the raw materials.
        compareRecipeStockAfterOneCup();
        QTRY_COMPARE(tableStatus(tableId), QStringLiteral("available"));
        QTRY_COMPARE_WITH_TIMEOUT(m_outlet->uploads(QStringLiteral("transaction")).size(), 1, 20000);
        const OrderedJson uploaded = m_outlet->uploads(QStringLiteral("transaction")).first().body;
        // 15,000 for the cup, 15,000 x 10 % = 1,500 tax, 16,500 in total, as it was when the order
        // was held before the restart.
        QCOMPARE(uploaded["subtotal"].get<double>(), 15000.0);
        QCOMPARE(uploaded["tax"].get<double>(), 1500.0);
        QCOMPARE(uploaded["grand_total"].get<double>(), kHeldTableTotal);
        QCOMPARE(uploaded["items"].size(), size_t(1));
        QCOMPARE(uploaded["items"][0]["total"].get<double>(), 15000.0);
    }

    // A day of the first sample outlet (blind count at closing): a sale paid
    // in part by amount and its rest paid from the held orders, a sale with
    // the croissant's automatic discount partly refunded, and the closing
    // counted Rp 5.000 short. The stand-in's printer lists the rest's
    // receipt and the closing report; the drawer's counted entries add up to
    // the closing's cash in and out; the uploaded shift carries the
    // closing's figures.
    void dayWithASplitARefundAndAClosingPrintsEveryTicket()
    {
        PosScreen *pos = signInAndOpenTheShift();
        QVERIFY2(pos, qPrintable(route()));
        // The closing below hands over a counted amount, which belongs to an outlet that asks for
        // the count.
        QVERIFY(m_context->outlet().enableClosingCashCount);
        ScreenshotScope shots;
        // The tickets so far: one after the part payment, two after the rest, three after the
        // discounted sale, four after the closing. Each number is waited for before the next step,
        // so a missing ticket is noticed where it should have come out.
        const auto printed = [&] { return m_demoPrinter->tickets().size(); };

        // 47,300 (see above), 20,000 now and 27,300 held as the rest.
        sellThreeProducts(*pos);
        const QString partId = payPartInCash(*pos, 20000);
        QVERIFY(!partId.isEmpty());
        QCOMPARE(storedColumn(partId, "SELECT status FROM transactions WHERE id = ?"), QStringLiteral("partial"));
        // Needed at the very end, where the rest's receipt has to name the sale it belongs to.
        const QString partNumber = storedColumn(partId, "SELECT orderNumber FROM transactions WHERE id = ?");
        QTRY_COMPARE(m_context->orders().holdOrders().size(), 1);
        // A copy, because the held order leaves the list once it is paid while its id and total
        // are still used below.
        const Order rest = m_context->orders().holdOrders().first();
        // 47,300 - 20,000 = 27,300: the parts add up to the whole sale.
        QCOMPARE(rest.grandTotal(), 27300.0);
        QTRY_COMPARE(printed(), 1);
        finishWithANewTransaction(shots);
        const QString restId = payHeldInCash(*pos, rest.id);
        QCOMPARE(restId, rest.id);
        QCOMPARE(storedColumn(restId, "SELECT status FROM transactions WHERE id = ?"), QStringLiteral("completed"));
        QTRY_COMPARE(printed(), 2);
        finishWithANewTransaction(shots);

        // Croissant 24,000 less its automatic 4,000, two Es Teh Manis.
        tapProduct(*pos, QStringLiteral("p31"));
        // Tapped twice to get one line with quantity 2, so that refunding a single glass leaves
        // part of the line sold.
        tapProduct(*pos, QStringLiteral("p08"));
        tapProduct(*pos, QStringLiteral("p08"));
        const QString discountedId = payCash(*pos, shots);
        QVERIFY(!discountedId.isEmpty());
        QTRY_COMPARE(printed(), 3);
        finishWithANewTransaction(shots);

        // One Es Teh refunded, as the history's refund dialog does it.
        Result<std::optional<Transaction>> stored = m_context->sales().getById(discountedId);
        QVERIFY(stored.isOk() && stored->has_value());
        // Declared before refunds, which is given a pointer to it, so the store lasts longer.
        RefundStore refundStore(m_context->database());
        RefundProcessing::Collaborators refundWith { &refundStore, [this] { m_context->sync().triggerPushNow(); } };
        refundWith.deviceId = [this] { return m_context->deviceIds().getDeviceId(); };
        refundWith.cashierName = [] { return QStringLiteral("Sari Lestari"); };
        RefundProcessing refunds(std::move(refundWith));
        // The bill is asked for first, and the lines and the grand total below come from its sale
        // and not from the row read above.
        const Result<RefundProcessing::Bill> bill = refunds.billOf(**stored);
        QVERIFY2(bill.isOk(), qPrintable(bill.errorMessage()));
        // lines and quantities run side by side: the entry at an index is how much of that line is
        // given back.
        const QList<TransactionItem> lines = RefundComputation::refundableLines(bill->sale);
        QList<double> quantities;
        // One glass of the tea and zero of the rest. The zeros are needed to keep the two lists
        // the same length.
        for (const TransactionItem &line : lines)
            quantities.append(line.productId == std::optional<QString>(QStringLiteral("p08")) ? 1.0 : 0.0);
        // The total is worked out once and goes into the request, and the drawer and the closing
        // are then measured against it.
        const double refundTotal = RefundComputation::total(lines, quantities, bill->sale.grandTotal);
        QVERIFY(refundTotal > 0);
        RefundProcessing::Request request { bill->sale, QStringLiteral("Salah pesan"), QStringLiteral("Budi Santoso"),
            RefundComputation::refundLines(lines, quantities), refundTotal };
        // There is no history page to refresh here, so the callback is a coroutine that ends at
        // once.
        std::function<QCoro::Task<void>()> reload = []() -> QCoro::Task<void> { co_return; };
        // The result type cannot be empty, so the plain QCoro::waitFor will not do; see
        // wholeSaleAwait.
        const Result<RefundProcessing::Done> refunded
            = wholeSaleAwait(refunds.run(std::move(request), std::move(reload)));
        QVERIFY2(refunded.isOk(), qPrintable(refunded.errorMessage()));
        // Partial, because the croissant and one glass stay sold.
        QCOMPARE(storedColumn(discountedId, "SELECT status FROM transactions WHERE id = ?"),
            QStringLiteral("partial_refund"));

        // The drawer page's list: the refund's record is listed but not
        // counted, and the counted entries are what the closing takes out.
        CashDrawer &drawer = m_context->cashDrawer();
        const Result<QList<CashEntry>> entries = wholeSaleAwait(drawer.loadEntries(drawer.periodStart()));
        QVERIFY2(entries.isOk(), qPrintable(entries.errorMessage()));
        double countedIn = 0;
        double countedOut = 0;
        int notCounted = 0;
        // Adds the entries up by hand, using just the rule for each type, to have sums independent
        // of those of DrawerRules::movements and the closing.
        for (const CashEntry &entry : *entries) {
            switch (DrawerRules::effectOf(entry.type)) {
            case DrawerRules::EntryEffect::In:
                countedIn += entry.amount;
                break;
            case DrawerRules::EntryEffect::Out:
                countedOut += entry.amount;
                break;
            case DrawerRules::EntryEffect::NotCounted:
                ++notCounted;
                break;
            }
        }
        // The refund leaves two entries in the drawer's list: one that takes cash out and one that
        // merely records it. Counting both would take the money out twice.
        QCOMPARE(notCounted, 1);
        QCOMPARE(countedOut, refundTotal);
        // The page's own sums against the ones added up above; the closing's figures are held
        // against the same two numbers further down.
        const DrawerRules::CashMovements listed = DrawerRules::movements(*entries);
        QCOMPARE(listed.in, countedIn);
        QCOMPARE(listed.out, countedOut);

        // The closing: counted 5,000 short of what the drawer should hold.
        const Result<ClosingFigures> figures = wholeSaleAwait(m_context->shiftClosing().loadFigures());
        QVERIFY2(figures.isOk(), qPrintable(figures.errorMessage()));
        QCOMPARE(figures->cashIn, countedIn);
        QCOMPARE(figures->cashOut, countedOut);
        // The croissant's automatic discount has to reach the closing, although nobody entered it
        // by hand.
        QVERIFY(figures->totalDiscount > 0);
        const double opening = m_context->auth().initialCash();
        QCOMPARE(opening, 200000.0);
        const double expected = figures->expectedCash(opening);
        // Derived from the expected amount, so the shortage is 5,000 whatever the day's sales come
        // to.
        const double counted = expected - 5000;
        // Takes the figures just checked instead of loading them anew, so the report and the
        // upload can be compared with them.
        const Result<void> closed
            = wholeSaleAwait(m_context->shiftClosing().close(*figures, ShiftClosing::PrintOptions {}, counted));
        QVERIFY2(closed.isOk(), qPrintable(closed.errorMessage()));
        QTRY_COMPARE(printed(), 4);

        // Fetched after the fourth ticket has been counted, so the page already includes the
        // closing report.
        const QString prints = standInPrints();
        // The receipt of the rest points back to the part paid first, so the number comes from
        // that sale and not from the rest.
        const QString restLine = QStringLiteral("Sisa Pembayaran - ") + partNumber;
        QVERIFY2(prints.contains(restLine), qPrintable(prints));
        QVERIFY2(prints.contains(QStringLiteral("LAPORAN TUTUP KASIR")), qPrintable(prints));
        qInfo().noquote() << "day figures: rest" << rest.grandTotal() << "refund" << refundTotal << "cash in"
                          << countedIn << "cash out" << countedOut << "discount" << figures->totalDiscount << "expected"
                          << expected << "counted" << counted;

        // The shift goes up under a type of its own, apart from the sales, once the closing has
        // stored it.
        QTRY_COMPARE_WITH_TIMEOUT(m_outlet->uploads(QStringLiteral("shift")).size(), 1, 30000);
        const OrderedJson shift = m_outlet->uploads(QStringLiteral("shift")).first().body;
        qInfo().noquote() << "uploaded shift:" << QString::fromStdString(shift.dump());
        // Counted less expected, so a shortage is negative: had 300,000 been expected, 295,000
        // would have been counted and the difference would be -5,000.
        QCOMPARE(shift["difference"].get<double>(), -5000.0);
        QCOMPARE(shift["total_discount"].get<double>(), figures->totalDiscount);
        QCOMPARE(shift["expected_cash"].get<double>(), expected);
        QCOMPARE(shift["actual_cash"].get<double>(), counted);
    }
};

QIV_TEST_CLASS(TestWholeSale)
#include "tst_whole_sale.moc"
