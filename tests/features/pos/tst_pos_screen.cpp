/*
 * Drives a real PosScreen through Qt Test: the slots click, type, resize or emit sync signals,
 * then read the outcome from widgets, screen state and the order engine. init() builds a new rig
 * and seeds four products in three categories before a test runs, and cleanup() destroys the rig
 * with the screen it owns. screen() opens the till with the fixture's hooks: m_reloadOutlet is
 * copied at that moment, so it must be set earlier, while m_cameraCode is read at each scan. Key
 * timing runs on Clock, which the tests advance by hand, but Qt timers run in real time, so
 * delayed results are awaited with the QTRY_ macros.
 */
#include "features/pos/pos_screen.h"
#include "features/pos/widgets/bill_breakdown.h"
#include "features/pos/widgets/cart_header_actions.h"
#include "features/pos/widgets/cart_line_card.h"
#include "features/pos/widgets/cart_panel.h"
#include "features/pos/widgets/catalogue_toolbar.h"
#include "features/pos/widgets/category_grid_view.h"
#include "features/pos/widgets/category_products_sheet.h"
#include "features/pos/widgets/center_success_overlay.h"
#include "features/pos/widgets/order_action_bar.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "features/pos/widgets/product_card.h"
#include "features/pos/widgets/product_tile_error.h"
#include "features/pos/widgets/toast_widget.h"
#include "store/database/local_database.h"
#include "support/log_capture.h"
#include "support/refused_write.h"
#include "support/sample_catalogue.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "support/ui/pos_screen_rig.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_menu.h"
#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/screenshot_scope.h"
#include "utils/clock.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QCoro/QCoroTimer>

namespace tst_pos_screen {

// Each key press the watched fields receive, in the order they receive them.
class KeyOrder : public QObject
{
public:
    // One entry per press, written as objectName:text, so a watched field needs an object name to
    // be told apart from another.
    QStringList keys;

    // Returns false for whatever it sees, so the watched field still handles the key and the test
    // can compare its text afterwards.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key click also brings a release, which would count the key twice. The cast below is
        // valid only because the type has been checked here.
        if (event->type() == QEvent::KeyPress)
            keys << watched->objectName() + QLatin1Char(':') + static_cast<QKeyEvent *>(event)->text();
        return false;
    }
};

} // namespace tst_pos_screen

// The fixture: a rig holding database, order engine and screen, plus two hooks a test can set to
// stand in for the outlet reload and the camera. The helpers read through the rig, so they follow
// whichever screen it currently holds.
class TestPosScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosScreenRig> m_rig;
    // Copied into the screen when screen() runs, so setting it later has no effect on a screen
    // already open. init() clears it, and a test that needs a slow load fills it.
    std::function<QCoro::Task<void>()> m_reloadOutlet;
    // What the next camera scan returns. The scan hook captures the fixture and not the value, so
    // a test may change this between scans of one open screen; an empty optional is a scan without
    // a code.
    std::optional<QString> m_cameraCode;

    // The reference belongs to the rig and dies with dropScreen() or a rig reset. The default
    // width of 1024 gives the wide layout with the cart column beside the catalogue; tests of the
    // narrow layout pass 700 or less, or resize afterwards.
    PosScreen &screen(int width = 1024, int height = 700, bool show = true)
    {
        PosScreen::Collaborators with = m_rig->collaborators();
        with.reloadOutlet = m_reloadOutlet;
        with.scanBarcode = [this](QWidget *) { return m_cameraCode; };
        if (!show)
            return m_rig->build(std::move(with), QSize(width, height));
        return m_rig->open(std::move(with), QSize(width, height));
    }

    // Position of a product among the rows the grid holds right now, the number ensureTile()
    // takes. It shifts with a search, a reload or another sort, so look it up again after each of
    // these; -1 means the product is not listed.
    int productIndex(const QString &id) const
    {
        const QList<CatalogueRow> rows = PosScreenRig::cataloguePane(m_rig->screen()).grid()->content().rows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id == id)
                return i;
        }
        return -1;
    }

    // Adds up the lines because one product can stand on several of them. No current order counts
    // as 0, the same as a product that is not in the cart, so a test that cares about the
    // difference must check currentOrder() itself.
    double cartQuantity(const QString &productId) const
    {
        double quantity = 0;
        if (m_rig->orders().currentOrder()) {
            for (const OrderItem &item : m_rig->orders().currentOrder()->items) {
                if (item.product.id == productId)
                    quantity += item.quantity;
            }
        }
        return quantity;
    }

    // A recalled order: batch 1 and 2 were sent, batch 3 is being added; the
    // two middle lines are one package.
    Order recalledCartOrder() const
    {
        // Lines are l0 to l4 with products p0 to p4 at 10,000 each. Only l0 has quantity 3, so a
        // minus on it lowers the quantity, while a minus on one of the others would take the line
        // away.
        QList<OrderItem> items;
        const int batches[] = { 1, 1, 2, 2, 3 };
        for (int i = 0; i < 5; ++i) {
            Product product;
            product.id = QStringLiteral("p%1").arg(i);
            product.name = QStringLiteral("Menu %1").arg(i);
            product.price = 10000;
            OrderItem line(QStringLiteral("l%1").arg(i), product, i == 0 ? 3 : 1);
            line.batchNumber = batches[i];
            line.batchCashierName = QStringLiteral("Budi");
            line.batchCreatedAt = QDateTime(QDate(2026, 12, 15), QTime(2, 5), Qt::UTC); // 09:05 at the outlet
            items << line;
        }
        // The shared instance id is what makes l2 and l3 one package. The header amount expected
        // in sentLinesNeedAVoid, 17.500, equals the two prices of 10,000 less 2,500 once, although
        // both lines carry the share.
        items[2].packageInstanceId = items[3].packageInstanceId = QStringLiteral("pk");
        items[2].packageLabel = items[3].packageLabel = QStringLiteral("Paket Hemat");
        items[2].packageDiscountShare = items[3].packageDiscountShare = 2500;
        Order order(QStringLiteral("o-recalled"), QStringLiteral("dine_in"), items, QStringLiteral("A-1"));
        // Recalled with batch 3 current: lines l0 to l3 come from earlier batches and count as
        // sent, so lowering them asks for a void, while l4 is still new and can be lowered freely.
        order.wasRecalled = true;
        order.currentBatch = 3;
        return order;
    }

    // Keys as they come from the keyboard, `gapMs` apart on the till's clock.
    void typeInto(QWidget *target, const QString &text, int gapMs)
    {
        // The clock moves before each key, so the first one also lies gapMs after whatever came
        // before it. The tests use 10 ms for a scanner and 150 ms for a person. Text must be
        // Latin-1, since toLatin1() turns other characters into 0.
        for (const QChar c : text) {
            Clock::advance(gapMs);
            QTest::keyClick(target, c.toLatin1());
        }
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so changes to the catalogue or the
    // order in one test never reach the next.
    void init()
    {
        m_rig = std::make_unique<PosScreenRig>(QStringLiteral("pos"));
        m_reloadOutlet = nullptr;
        m_cameraCode.reset();
        SampleCatalogue catalogue(m_rig->database());
        catalogue.category("c1", "Minuman");
        catalogue.category("c2", "Makanan");
        // Left without products on purpose: the category views must show it with a count of 0 and
        // an empty sheet.
        catalogue.category("c3", "Kosong");
        catalogue.product("teh", "c1", "Es Teh Manis", 15000, { { "sku", "8991234567890" } });
        // This code and the next product's differ only in case, which makes "DUP" or "dup" a code
        // that matches two products.
        catalogue.product("kopi", "c1", "Kopi Susu", 18000, { { "sku", "DUP" } });
        catalogue.product("roti", "c2", "Roti Bakar", 12000, { { "sku", "dup" } });
        // Unavailable but still part of the catalogue, which is why a full load counts four
        // products and not three.
        catalogue.product("habis", "c2", "Nasi Habis", 20000, { { "isAvailable", 0 } });
    }

    // Runs after a failed test too, so a check that returns early does not leave its screen open
    // for the next one.
    void cleanup() { m_rig.reset(); }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("cartWidth");
        QTest::addColumn<bool>("compact");
        // The rows sit on both sides of each limit: wide begins at 701, the cart grows from 300 to
        // 360 at 1001, and the header actions are compact up to 639. A cartWidth of 0 is only a
        // filler for narrow rows, where the width is not compared.
        QTest::newRow("700 is narrow") << 700 << false << 0 << false;
        QTest::newRow("701 is wide with 300") << 701 << true << 300 << false;
        QTest::newRow("1000 keeps 300") << 1000 << true << 300 << false;
        QTest::newRow("1001 gets 360") << 1001 << true << 360 << false;
        QTest::newRow("639 compacts the actions") << 639 << false << 0 << true;
        QTest::newRow("640 does not") << 640 << false << 0 << false;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, cartWidth);
        QFETCH(bool, compact);
        PosScreen &pos = screen(width);
        QCOMPARE(pos.isWideLayout(), wide);
        QCOMPARE(pos.findChild<CartPanel *>("posCartColumn")->isVisible(), wide);
        // In the narrow layout the column is hidden and its width means nothing, so it is compared
        // only when wide.
        if (wide)
            QCOMPARE(pos.findChild<CartPanel *>("posCartColumn")->width(), cartWidth);
        QCOMPARE(pos.findChild<CartHeaderActions *>("posHeaderCartActions")->isCompact(), compact);
        QCOMPARE(PosScreenRig::cataloguePane(pos).toolbar()->logo()->isVisible(), wide);
        QCOMPARE(PosScreenRig::cataloguePane(pos).toolbar()->categoryDropDown()->width(), wide ? 200 : 130);
        // The tile size has two controls, a row of segments and a single cycling button; these two
        // checks together make sure that exactly one of them shows at a given width.
        QCOMPARE(PosScreenRig::cataloguePane(pos).toolbar()->sizeSegments().constFirst()->isVisible(), wide);
        QCOMPARE(PosScreenRig::cataloguePane(pos).toolbar()->sizeCycleButton()->isVisible(), !wide);
    }

    // At 1366 x 768 with the application's look every order action shows
    // whole inside the header; the promo square has a drawn tag; the
    // order-type menu gives each type its own coloured mark on 48-px rows.
    void headerActionsShowWholeAndTheMenuHasMarks()
    {
        // Created before the screen so that the widgets are built and measured with the
        // application's look; font and padding decide whether the buttons fit.
        AppLookScope look;
        PosScreen &pos = screen(1366, 768);
        auto *header = pos.findChild<QWidget *>(QStringLiteral("qivHeader"));
        QVERIFY(header);
        CartHeaderActions *actions = pos.findChild<CartHeaderActions *>("posHeaderCartActions");
        for (QPushButton *button : { actions->promoButton(), actions->clearButton(), actions->orderTypeButton(),
                 actions->heldOrdersButton() }) {
            // A button's own position is relative to its direct parent, so it is mapped into
            // header coordinates before asking whether the header contains it whole.
            const QRect inHeader(button->mapTo(header, QPoint(0, 0)), button->size());
            QVERIFY2(header->rect().contains(inHeader),
                qPrintable(button->objectName()
                    + QStringLiteral(" at %1,%2 %3x%4")
                          .arg(inHeader.x())
                          .arg(inHeader.y())
                          .arg(inHeader.width())
                          .arg(inHeader.height())));
            QVERIFY(button->height() >= 36);
        }
        // With no text on the promo button the icon is all a cashier sees, so it must exist and
        // must not be wider than the button.
        QVERIFY(actions->promoButton()->text().isEmpty());
        QVERIFY(!actions->promoButton()->icon().isNull());
        QVERIFY(actions->promoButton()->iconSize().width() <= actions->promoButton()->width());
        ScreenshotFolder(*this).save(pos, QStringLiteral("header-1366.png"));

        PosScreenRig::orderSetupPane(pos).showOrderTypeMenu(actions->orderTypeButton());
        QivMenu *menu = pos.findChild<QivMenu *>(QStringLiteral("orderTypeMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // The expected colours come from orderTypesList(), keyed by the type id that each menu
        // action carries as its data. An action with an unknown id would look up a default colour,
        // which reads as black.
        QHash<QString, QColor> colours;
        for (const OrderSetupPane::OrderType &type : OrderSetupPane::orderTypesList())
            colours.insert(type.id, type.color);
        QStringList labels;
        for (QAction *action : menu->actions()) {
            labels << action->text();
            QPushButton *row = menu->rowOf(action);
            QVERIFY(row);
            QVERIFY(row->height() >= QivMenu::kRowHeight);
            const QImage mark = row->icon().pixmap(row->iconSize()).toImage();
            // The sample point is a share of the image size, not a fixed pixel, so it lands on the
            // same spot of the mark at another pixel ratio: in an image 72 pixels wide it is x =
            // 8, at half height.
            const QColor dot = mark.pixelColor(mark.width() * 4 / 36, mark.height() / 2);
            const QColor wanted = colours.value(action->data().toString());
            // Each channel may differ by up to 15, which leaves room for smoothing at the edge of
            // the drawn mark but still tells the type colours from one another in most palettes.
            QVERIFY2(qAbs(dot.red() - wanted.red()) < 16 && qAbs(dot.green() - wanted.green()) < 16
                    && qAbs(dot.blue() - wanted.blue()) < 16,
                qPrintable(action->text() + QStringLiteral(": ") + dot.name()));
        }
        // Checks presence only, so the menu may hold further types or another order without
        // failing here.
        for (const char *label : { "Lainnya", "Free Table", "Pelanggan", "Meja", "Bungkus", "Ojek Online" })
            QVERIFY2(labels.contains(QLatin1String(label)), label);
        ScreenshotFolder(*this).save(*menu, QStringLiteral("order-type-menu.png"));
        menu->close();
    }

    void oneAutomaticOrderHoweverManyBuilds()
    {
        // Built without being shown, so the test decides which resizes the screen sees before the
        // event loop runs.
        PosScreen &pos = screen(1024, 700, false);
        for (int width : { 800, 600, 1200 }) {
            // Sent straight to the screen and handled at once. The widths cross the 700 limit
            // twice, wide to narrow and back, so the layout switches while the first order is
            // still outstanding.
            QResizeEvent resize(QSize(width, 700), pos.size());
            QCoreApplication::sendEvent(&pos, &resize);
        }
        // No order exists yet at this point: the automatic one is created only once the event loop
        // runs, so the resizes above all happen before it.
        QVERIFY(!m_rig->orders().currentOrder());
        QTRY_VERIFY(m_rig->orders().currentOrder().has_value());
        // Gives a second request time to appear; without the wait the count could be read too
        // early and pass wrongly.
        QTest::qWait(20);
        QCOMPARE(pos.autoOrderRequests(), 1);
        QCOMPARE(m_rig->orders().currentOrder()->orderType, QString("lainnya"));
    }

    void floatingCartButtonInTheNarrowLayout()
    {
        // Opened wide, then narrowed: the wide parts must not hold the window wide.
        PosScreen &pos = screen(1280, 800);
        pos.resize(600, 800);
        // Qt does not let a window go below its minimum size, so a wide part that still demanded
        // room would show here as a width above 600.
        QCOMPARE(pos.width(), 600);
        QVERIFY(!pos.isWideLayout());
        // isHidden() looks at the button's own flag, whereas isVisible() would also be false when
        // a parent is not shown.
        QVERIFY(!!pos.findChild<QPushButton *>("floatingCartButton")->isHidden());
        Product teh;
        teh.id = "teh";
        teh.name = "Es Teh Manis";
        teh.price = 15000;
        m_rig->orders().addItem(teh);
        m_rig->orders().addItem(teh);
        // The same product was added twice, so the button counts 2 items and the total is 2 x
        // 15,000 = 30.000. The button appears only once there is something in the cart.
        QVERIFY(!pos.findChild<QPushButton *>("floatingCartButton")->isHidden());
        QCOMPARE(pos.findChild<QPushButton *>("floatingCartButton")->text(), QString("2 item • Rp 30.000"));
        QTest::mouseClick(pos.findChild<QPushButton *>("floatingCartButton"), Qt::LeftButton);
        QVERIFY(PosScreenRig::showsCartPage(pos));
        // Checked again because the cart page is another set of widgets that could widen the
        // window. The floating button leaves while the cart is open, since it only leads there.
        QCOMPARE(pos.width(), 600);
        QVERIFY(!!pos.findChild<QPushButton *>("floatingCartButton")->isHidden());
        QCOMPARE(pos.findChild<QLabel *>("cartViewPill")->text(), QString("2 item"));
        QTest::mouseClick(pos.findChild<QPushButton *>("cartViewBack"), Qt::LeftButton);
        QVERIFY(!PosScreenRig::showsCartPage(pos));
        QVERIFY(!pos.findChild<QPushButton *>("floatingCartButton")->isHidden());
    }

    // Each event restarts the wait, so a burst longer than the wait still
    // reloads once, after its last event. The wait is long here and the test
    // fires it, so a slow machine cannot fire it inside the burst.
    void aBurstOfSyncEventsReloadsOnce()
    {
        PosScreen::Collaborators with = m_rig->collaborators();
        // Ten minutes is far beyond the run of the test, so the timer can fire only where the test
        // restarts it with 0 below.
        with.syncDebounce = std::chrono::minutes(10);
        PosScreen &pos = m_rig->open(std::move(with), QSize(1024, 700));
        QTimer &reload = *pos.findChild<QTimer *>("syncReloadTimer");
        LogCapture logs;
        // loadGeneration counts loads started and loadsApplied() counts loads that reached the
        // catalogue. Comparing both with their starting values keeps the loads made while opening
        // the screen out of the result.
        const quint64 before = pos.state().loadGeneration;
        const int applied = PosScreenRig::cataloguePane(pos).loadsApplied();
        for (int i = 0; i < 10; ++i) {
            Q_EMIT m_rig->engine().sync.onSyncComplete();
            QVERIFY(reload.isActive());
            // The remaining time must fall while nothing happens, which shows that the timer is
            // really running between two events.
            const int remaining = reload.remainingTime();
            QTest::qWait(20);
            QVERIFY(reload.remainingTime() < remaining);
        }
        Q_EMIT m_rig->engine().sync.onSyncComplete();
        // Restarted by the last event: the full wait is ahead again.
        QVERIFY(reload.remainingTime() > int(std::chrono::milliseconds(std::chrono::minutes(10)).count()) - 5000);
        QCOMPARE(pos.state().loadGeneration, before);

        // Restarts the screen's own timer with no delay, so the reload goes through the same
        // connection as after a real wait, on the next pass of the event loop.
        reload.start(0);
        QTRY_COMPARE(PosScreenRig::cataloguePane(pos).loadsApplied(), applied + 1);
        // The timer must not repeat: one burst gives one load and one log line, and then nothing
        // until the next sync event.
        QVERIFY(!reload.isActive());
        QCOMPARE(pos.state().loadGeneration, before + 1);
        QCOMPARE(logs.count("[PosScreen] Sync completed. Reloading UI..."), 1);

        // Gone before its timer fired: nothing reloads.
        Q_EMIT m_rig->engine().sync.onSyncComplete();
        QVERIFY(reload.isActive());
        // The screen is destroyed while its reload is pending. A callback that outlived it would
        // add a second log line or touch a deleted screen once the events are processed.
        m_rig->dropScreen();
        QCoreApplication::processEvents();
        QCOMPARE(logs.count("[PosScreen] Sync completed. Reloading UI..."), 1);
    }

    void onlyTheNewestLoadApplies()
    {
        bool slowNext = false;
        // Set before screen(), which copies the hook. std::exchange clears the flag as it reads
        // it, so only the load started right after the flag is set sleeps; the load made while
        // opening the screen and the second one pass through at once.
        m_reloadOutlet = [&slowNext]() -> QCoro::Task<void> {
            // The first load waits longest, so it finishes after the second.
            if (std::exchange(slowNext, false))
                co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        };
        PosScreen &pos = screen();
        QCOMPARE(pos.state().dbProducts.size(), 4);
        const quint64 before = pos.state().loadGeneration;
        const int applied = PosScreenRig::cataloguePane(pos).loadsApplied();
        slowNext = true;
        // A QCoro task starts running when called, so this load takes its generation number now
        // and then sleeps in the hook. The task is kept so that the test can wait for its end
        // later.
        QCoro::Task<void> slow = pos.loadData();
        SampleCatalogue(m_rig->database()).product("baru", "c1", "Jus Baru", 9000);
        pos.loadData(); // started later, finishes first
        // Checked without waiting: the second load does not sleep, so it is through by the time
        // the call returns, with the four seeded products and "baru".
        QCOMPARE(pos.state().dbProducts.size(), 5);
        QCOMPARE(PosScreenRig::cataloguePane(pos).loadsApplied(), applied + 1);
        SampleCatalogue(m_rig->database()).product("lagi", "c1", "Jus Lagi", 9000);
        // The slow load reads the catalogue with "lagi" once it ends, and drops it.
        QCoro::waitFor(std::move(slow));
        // The database holds six products by now, but the late load finds a newer generation than
        // its own and leaves the five on screen.
        QCOMPARE(pos.state().dbProducts.size(), 5);
        QCOMPARE(PosScreenRig::cataloguePane(pos).loadsApplied(), applied + 1);
        // Both loads took a number although only one was applied; the number marks the start of a
        // load, not its success.
        QCOMPARE(pos.state().loadGeneration, before + 2);
    }

    void aFailedLoadChangesNothing()
    {
        PosScreen &pos = screen();
        LogCapture logs;
        // A fifth product makes a partial load visible: if the products were taken over before the
        // later read fails, the count would be 5 and not 4.
        SampleCatalogue(m_rig->database()).product("baru", "c1", "Jus Baru", 9000);
        // Dropping a table the load reads makes it fail partway, without touching the products
        // themselves.
        QVERIFY(m_rig->sql().execScript("DROP TABLE product_extra_groups").isOk());
        QCoro::waitFor(pos.loadData());
        QCOMPARE(pos.state().dbProducts.size(), 4);
        QCOMPARE(PosScreenRig::cataloguePane(pos).grid()->content().rows.size(), 4);
        QVERIFY(logs.contains("[PosScreen] Gagal memuat katalog: "));
    }

    void searchRebuildsTheCatalogueOnly()
    {
        PosScreen &pos = screen();
        QLineEdit *search = PosScreenRig::cataloguePane(pos).toolbar()->searchField();
        search->setFocus();
        const int builds = PosScreenRig::cataloguePane(pos).grid()->buildCount();
        // Keys sent this quickly may first be held back as a possible scan, so the query is
        // awaited and not compared at once.
        QTest::keyClicks(search, "TEH");
        QTRY_COMPARE(pos.state().searchQuery, QString("TEH"));
        // "TEH" finds only "Es Teh Manis", so the search ignores case and matches inside the name.
        // While a query is set the products show as rows, and clearing it brings the tiles back.
        QCOMPARE(PosScreenRig::cataloguePane(pos).grid()->content().rows.size(), 1);
        QVERIFY(PosScreenRig::cataloguePane(pos).grid()->content().asRows);
        QVERIFY(PosScreenRig::cataloguePane(pos).grid()->buildCount() > builds);
        QTest::mouseClick(PosScreenRig::cataloguePane(pos).toolbar()->clearButton(), Qt::LeftButton);
        QCOMPARE(pos.state().searchQuery, QString());
        QVERIFY(!PosScreenRig::cataloguePane(pos).grid()->content().asRows);

        // A new customer changes the order but not the cart's products: no rebuild.
        const int before = PosScreenRig::cataloguePane(pos).grid()->buildCount();
        // The build count is taken just before, so only this change can raise it.
        m_rig->orders().setCustomer(QString("cust_1"), QString("Ani"));
        QCOMPARE(PosScreenRig::cataloguePane(pos).grid()->buildCount(), before);
    }

    void scannerKeysAddTheProductAndPersonsKeysReachTheField()
    {
        PosScreen &pos = screen();
        QLineEdit *search = PosScreenRig::cataloguePane(pos).toolbar()->searchField();
        search->setFocus();
        // Thirteen digits 10 ms apart, closed by Return, are read as a scan: the product goes to
        // the cart and the field stays empty, because the digits must not remain as a search.
        typeInto(search, "8991234567890", 10);
        Clock::advance(10);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(cartQuantity("teh"), 1.0);
        QCOMPARE(search->text(), QString());

        // A full second on the till's clock separates the scan from the typing that follows, so
        // "kopi" is not taken as more of the same burst.
        Clock::advance(1000);
        typeInto(search, "kopi", 150);
        QCOMPARE(search->text(), QString("kopi"));
        QCOMPARE(pos.state().searchQuery, QString("kopi"));
        // The text matches a product, yet typing it only filters the catalogue; nothing is added
        // without a scan or a tap.
        QCOMPARE(cartQuantity("kopi"), 0.0);
    }

    // Keys typed fast into a dialog are the dialog's: no product is looked
    // up and the field gets every character (a path in a save dialog, a
    // code typed into a form).
    void dialogFieldsKeepFastTyping_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        // The digits are the code of "teh" in each row, so a scan wrongly taken from the dialog
        // would show up as a line in the cart.
        QTest::newRow("layer over the till") << "layer"
                                             << "8991234567890";
        QTest::newRow("modal window") << "window"
                                      << "8991234567890";
        QTest::newRow("save dialog") << "files"
                                     << "/tmp/laporan-8991234567890.csv";
    }
    void dialogFieldsKeepFastTyping()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        PosScreen &pos = screen();
        // Turns null when the dialog is deleted, which is how the end of the test sees that
        // closing it has really finished.
        QPointer<QDialog> dialog;
        QLineEdit *field = nullptr;
        if (kind == "layer") {
            auto *layer = new QivModalBarrier(&pos);
            auto *card = new QWidget;
            field = new QLineEdit(card);
            layer->setCard(card);
            dialog = layer;
        } else if (kind == "window") {
            dialog = new QDialog(&pos);
            field = new QLineEdit(dialog);
        } else {
            auto *files = new QFileDialog(&pos, QStringLiteral("Simpan Laporan"));
            // Only Qt's own dialog has a line edit that can be found by name and typed into; a
            // native one would leave field null.
            files->setOption(QFileDialog::DontUseNativeDialog);
            files->setAcceptMode(QFileDialog::AcceptSave);
            dialog = files;
            field = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        }
        QVERIFY(field);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, so the test can go on typing; exec() would block here until the
        // dialog closes.
        dialog->open();
        field->setFocus();
        Clock::advance(1000);
        typeInto(field, typed, 10);
        // Enter in a save dialog would save; the path alone shows the fault.
        if (kind != "files") {
            Clock::advance(10);
            QTest::keyClick(field, Qt::Key_Return);
        }
        QCOMPARE(field->text(), typed);
        // Lets a lookup that was queued by the keys run before the cart is read. The notice check
        // after it covers the other outcome, a lookup that found nothing.
        QCoreApplication::processEvents();
        QCOMPARE(cartQuantity("teh"), 0.0);
        QVERIFY(m_rig->windowChildren<PosSnackNotice>().isEmpty());
        dialog->close();
        QTRY_VERIFY(!dialog);

        // With the dialog gone the till reads scans again.
        QLineEdit *search = PosScreenRig::cataloguePane(pos).toolbar()->searchField();
        search->setFocus();
        Clock::advance(1000);
        typeInto(search, "8991234567890", 10);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(cartQuantity("teh"), 1.0);
    }

    // A first key might be the start of a scan, so it is held and the field stays empty. When no
    // further key arrives, a timer gives it back, which is why the first "a" is awaited.
    void heldKeysComeBackWhenNothingFollows()
    {
        PosScreen &pos = screen();
        QLineEdit *search = PosScreenRig::cataloguePane(pos).toolbar()->searchField();
        search->setFocus();
        Clock::advance(1000);
        QTest::keyClick(search, 'a');
        QCOMPARE(search->text(), QString());
        QTRY_COMPARE(search->text(), QString("a"));
        // A short Enter gives the key back too, and reaches the field.
        Clock::advance(1000);
        QTest::keyClick(search, 'b');
        // One character and Return are too short for a scan. The Return itself releases the "b",
        // so the text is compared at once, without waiting for the timer.
        Clock::advance(5);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(search->text(), QString("ab"));
    }

    // A key held back as a possible scan reaches its field before the first key typed into a dialog opened
    // meanwhile, not after it when the wait for a scan runs out.
    void heldKeysComeBackBeforeADialogsKeys()
    {
        PosScreen &pos = screen();
        QLineEdit *search = PosScreenRig::cataloguePane(pos).toolbar()->searchField();
        search->setFocus();
        Clock::advance(1000);
        QTest::keyClick(search, 'a');
        QCOMPARE(search->text(), QString());

        QPointer<QDialog> dialog = new QDialog(&pos);
        auto *field = new QLineEdit(dialog);
        // The name appears in the recorded entry, "dialogField:x", and tells it from the key of
        // the search field.
        field->setObjectName(QStringLiteral("dialogField"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        field->setFocus();
        tst_pos_screen::KeyOrder order;
        // Installed after "a" was pressed and held, so the entry for "a" is the key being given
        // back and not the original press.
        search->installEventFilter(&order);
        field->installEventFilter(&order);
        // Only 10 ms after "a", as close as keys of a scan, so the two could be taken for one
        // burst if the change of field were ignored.
        Clock::advance(10);
        QTest::keyClick(field, 'x');
        QTRY_COMPARE(order.keys.size(), 2);
        QCOMPARE(order.keys, QStringList({ search->objectName() + ":a", "dialogField:x" }));
        QCOMPARE(search->text(), QString("a"));
        QCOMPARE(field->text(), QString("x"));
        // The recorder is a local object while the search field lives on with the rig; the
        // dialog's field needs no such call because it is deleted with its dialog.
        search->removeEventFilter(&order);
        dialog->close();
        QTRY_VERIFY(!dialog);
    }

    void codesThatMatchNoneOrSeveralAreReported()
    {
        PosScreen &pos = screen();
        // The code belongs to two products when case is ignored. The till does not pick one of
        // them: it reports the code as not found and leaves the cart alone.
        pos.addProductFromBarcode("DUP");
        QList<PosSnackNotice *> notices = m_rig->windowChildren<PosSnackNotice>();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.constFirst()->message(), QString("Produk \"DUP\" tidak ditemukan"));
        QCOMPARE(cartQuantity("kopi") + cartQuantity("roti"), 0.0);

        // The camera leaves its code in the search; several matches show without a notice.
        m_cameraCode = "dup";
        QCoro::waitFor(pos.openBarcodeScanner());
        QCOMPARE(PosScreenRig::cataloguePane(pos).toolbar()->searchField()->text(), QString("dup"));
        QCOMPARE(PosScreenRig::cataloguePane(pos).grid()->content().rows.size(), 2);
        // Still the one notice from the typed code above, so the camera scan added none.
        QCOMPARE(m_rig->windowChildren<PosSnackNotice>().size(), 1);
        // No product has this code, so the camera does report it, with its own wording that names
        // the barcode.
        m_cameraCode = "0000";
        QCoro::waitFor(pos.openBarcodeScanner());
        notices = m_rig->windowChildren<PosSnackNotice>();
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.constLast()->message(), QString("Produk dengan barcode \"0000\" tidak ditemukan"));
        m_cameraCode = "8991234567890";
        QCoro::waitFor(pos.openBarcodeScanner());
        // Exactly one match goes straight into the cart, and the code stays in the search all the
        // same, unlike a scan by keys, which leaves the field empty.
        QTRY_COMPARE(cartQuantity("teh"), 1.0);
        QCOMPARE(pos.state().searchQuery, QString("8991234567890"));
    }

    void tapsOnCards()
    {
        PosScreen &pos = screen();
        // On a tile an unavailable product is refused with a toast and never reaches the cart; the
        // list at the end of this test behaves differently.
        QWidget *unavailable = PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("habis"));
        QVERIFY(qobject_cast<ProductCard *>(unavailable));
        QTest::mouseClick(unavailable, Qt::LeftButton);
        const QList<ToastWidget *> toasts = m_rig->windowChildren<ToastWidget>();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.constFirst()->message(), QString("Menu sedang habis (dinonaktifkan)"));
        QCOMPARE(toasts.constFirst()->icon(), ToastWidget::Icon::Info);
        QCOMPARE(cartQuantity("habis"), 0.0);

        // The tile is fetched anew for each click, because a change of the cart's products can
        // rebuild the grid and leave an earlier pointer dangling.
        QTest::mouseClick(PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("teh")), Qt::LeftButton);
        QTest::mouseClick(PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("teh")), Qt::LeftButton);
        QCOMPARE(cartQuantity("teh"), 2.0);
        auto *card
            = qobject_cast<ProductCard *>(PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("teh")));
        QCOMPARE(card->data().inCart, 2.0);

        // Held 600 ms: the quick menu, and the release is no tap.
        QWidget *held = PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("teh"));
        QTest::mousePress(held, Qt::LeftButton);
        // The button stays down while the event loop runs, which lets the long-press timer fire
        // before the release is sent.
        QTRY_COMPARE(pos.window()->findChildren<QWidget *>("productQuickMenuLayer").size(), 1);
        QTest::mouseRelease(held, Qt::LeftButton);
        QCOMPARE(cartQuantity("teh"), 2.0);
        const QList<QDialog *> menus = m_rig->windowChildren<QDialog>();
        QCOMPARE(menus.size(), 1);
        // Closes the quick menu so that it does not lie over the grid for the clicks that follow.
        menus.constFirst()->reject();

        // In the list a tap always goes to the product-tap flow.
        PosScreenRig::cataloguePane(pos).setGridSize("list");
        // The same product that the tile refused is added from the list, since availability is
        // checked by the tile's tap and not on this path.
        QTest::mouseClick(PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("habis")), Qt::LeftButton);
        QCOMPARE(cartQuantity("habis"), 1.0);
    }

    void aBrokenRowCostsOnlyItsTile()
    {
        // Stored before the screen opens, so the first load already has to cope with a price that
        // is text and not a number.
        SampleCatalogue(m_rig->database()).product("rusak", "c1", "Teh Rusak", 0, { { "price", "seribu" } });
        LogCapture logs;
        PosScreen &pos = screen();
        auto *error = qobject_cast<ProductTileError *>(
            PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("rusak")));
        // The row keeps its place in the grid and gets an error tile with the product's name; the
        // cause goes to the log with the id, and the neighbouring tiles are still ordinary cards.
        QVERIFY(error);
        QCOMPARE(error->shownText(), QString("Teh Rusak"));
        QVERIFY(logs.contains("[PosScreen] Gagal render kartu produk id=rusak: "));
        QVERIFY(qobject_cast<ProductCard *>(PosScreenRig::cataloguePane(pos).grid()->ensureTile(productIndex("teh"))));
    }

    void emptyStatesAndCategoryViews()
    {
        PosScreen &pos = screen();
        // A search without hits has its own state, separate from the one for a catalogue that
        // holds no products at all.
        PosScreenRig::cataloguePane(pos).setSearchQuery("zzz");
        QVERIFY(PosScreenRig::cataloguePane(pos).grid()->showsNotFound());
        PosScreenRig::cataloguePane(pos).setSearchQuery(QString());
        PosScreenRig::cataloguePane(pos).toggleCategoryGrid();
        QCOMPARE(PosScreenRig::cataloguePane(pos).categoryGrid()->cardCount(), 3);
        // By name: Kosong, Makanan, Minuman.
        QCOMPARE(PosScreenRig::cataloguePane(pos).categoryGrid()->card(0)->property("countText").toString(),
            QString("0 produk"));
        QCOMPARE(PosScreenRig::cataloguePane(pos).categoryGrid()->card(2)->property("countText").toString(),
            QString("2 produk"));
        // A category with no products still opens its sheet, which then says that there are none
        // and does not leave the tap without an answer.
        QTest::mouseClick(PosScreenRig::cataloguePane(pos).categoryGrid()->card(0), Qt::LeftButton);
        QVERIFY(PosScreenRig::cataloguePane(pos).sheet());
        QVERIFY(PosScreenRig::cataloguePane(pos).sheet()->showsNoProducts());
        QCOMPARE(PosScreenRig::cataloguePane(pos).sheet()->heightFraction(), 0.85);
        // Choosing another category while a sheet is open must leave one sheet showing the new
        // category: two products, "teh" and "kopi".
        QTest::mouseClick(PosScreenRig::cataloguePane(pos).categoryGrid()->card(2), Qt::LeftButton);
        QCOMPARE(PosScreenRig::cataloguePane(pos).sheet()->countText(), QString("2 produk"));
        QTest::mouseClick(PosScreenRig::cataloguePane(pos).sheet()->grid()->ensureTile(0), Qt::LeftButton);
        // Adding a product leaves the sheet open, so a cashier can tap several products in a row.
        QVERIFY(PosScreenRig::cataloguePane(pos).sheet());
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 1);
    }

    void emptyCatalogueOffersAReload()
    {
        // init() has already seeded products, so a new rig replaces that one. Resetting first
        // matters: assigning directly would build the second rig while the first still exists.
        m_rig.reset();
        m_rig = std::make_unique<PosScreenRig>(QStringLiteral("empty"));
        PosScreen &pos = screen();
        QVERIFY(PosScreenRig::cataloguePane(pos).grid()->showsEmptyCatalogue());
        // Written straight to the database, so the screen knows nothing of it until the button
        // starts a load.
        SampleCatalogue(m_rig->database()).product("teh", "c1", "Es Teh", 5000);
        QTest::mouseClick(
            PosScreenRig::cataloguePane(pos).grid()->findChild<QPushButton *>("reloadButton"), Qt::LeftButton);
        QTRY_COMPARE(pos.state().dbProducts.size(), 1);
        QVERIFY(!PosScreenRig::cataloguePane(pos).grid()->showsEmptyCatalogue());
    }

    void newLinesStepDownAndAway()
    {
        PosScreen &pos = screen();
        Product teh;
        teh.id = "teh";
        teh.name = "Es Teh Manis";
        teh.price = 15000;
        m_rig->orders().addItem(teh);
        // Tests address lines by their id because the card widgets may be rebuilt after a change;
        // cartCard(id) is asked again before each click for the same reason.
        const QString id = m_rig->orders().currentOrder()->items.constFirst().id;
        m_rig->orders().updateItemQuantity(id, 2.5);
        CartPanel *cart = pos.findChild<CartPanel *>("posCartColumn");
        QVERIFY(!cart->showsEmptyHint());
        CartLineCard *card = m_rig->cartCard(id);
        QVERIFY(card);
        QCOMPARE(card->quantityText(), QStringLiteral("2.5"));
        QCOMPARE(card->unitPriceText(), QStringLiteral("Satuan: Rp 15.000"));
        // The buttons step by a whole unit and keep the fraction: 2.5 becomes 1.5 and then 2.5
        // again.
        QTest::mouseClick(card->minusButton(), Qt::LeftButton);
        QCOMPARE(cartQuantity("teh"), 1.5);
        QTest::mouseClick(m_rig->cartCard(id)->plusButton(), Qt::LeftButton);
        QCOMPARE(cartQuantity("teh"), 2.5);
        m_rig->orders().updateItemQuantity(id, 1);
        // From 1 the minus removes the line and does not leave it at 0, and the panel goes back to
        // its empty hint.
        QTest::mouseClick(m_rig->cartCard(id)->minusButton(), Qt::LeftButton);
        QVERIFY(m_rig->orders().currentOrder()->items.isEmpty());
        QVERIFY(cart->showsEmptyHint());

        // A swipe removes a new line; a refused one (void approval pending) shows it again.
        m_rig->orders().addItem(teh);
        // From here the engine refuses to remove lines, so the swipe below is tried against an
        // order that is waiting for approval.
        m_rig->orders().markCurrentOrderVoidApprovalPending();
        QVERIFY(cart->showsVoidNotice());
        const QString second = m_rig->orders().currentOrder()->items.constFirst().id;
        PosScreenRig::swipeLeft(m_rig->cartCard(second));
        QCOMPARE(m_rig->orders().currentOrder()->items.size(), 1);
        // The card may be gone or hidden while the swipe plays out, so both its existence and its
        // visibility are awaited before its offset is read.
        QTRY_VERIFY(m_rig->cartCard(second) && m_rig->cartCard(second)->isVisible());
        QCOMPARE(m_rig->cartCard(second)->swipeOffset(), 0);
    }

    void sentLinesNeedAVoid()
    {
        PosScreen &pos = screen();
        m_rig->orders().setCurrentOrderForTesting(recalledCartOrder());
        // The order was put in place directly, so the signal is emitted by hand to make the panel
        // draw it.
        Q_EMIT m_rig->orders().changed();
        CartPanel *cart = pos.findChild<CartPanel *>("posCartColumn");
        // A separator opens each batch after the first, so three batches give two separators.
        QCOMPARE(cart->batchSeparatorTexts(),
            (QStringList { "Pesanan #2  |  Budi  |  09:05", "Pesanan #3  |  Budi  |  09:05" }));
        QCOMPARE(cart->packageHeaderTexts(), QStringList { "📦 Paket Hemat|Rp 17.500" });
        // A line inside a package shows no amount or unit price of its own; the package header
        // carries the price for both.
        QCOMPARE(m_rig->cartCard("l2")->amountText(), QString());
        QCOMPARE(m_rig->cartCard("l2")->unitPriceText(), QString());

        // Collects one label from each void dialog that is open. Both dialogs below stay open
        // together, so the lists hold two texts.
        const auto voidTexts = [&pos](const char *label) {
            QStringList texts;
            for (QDialog *dialog : pos.window()->findChildren<QDialog *>("voidAuthDialog"))
                texts << dialog->findChild<QLabel *>(label)->text();
            return texts;
        };
        // l0 has quantity 3, so its minus asks to lower it from 3.0 to 2.0; l1 has 1, so its minus
        // asks to delete the item. Opening a dialog alone changes nothing, as the quantities below
        // show.
        QTest::mouseClick(m_rig->cartCard("l0")->minusButton(), Qt::LeftButton);
        QTest::mouseClick(m_rig->cartCard("l1")->minusButton(), Qt::LeftButton);
        QCOMPARE(voidTexts("voidAuthTitle"), (QStringList { "Otorisasi Kurangi Qty", "Otorisasi Hapus Item" }));
        QCOMPARE(voidTexts("voidAuthDetail").constFirst(), QStringLiteral("Menu 0 (3.0 → 2.0)"));
        QCOMPARE(cartQuantity("p0"), 3.0);
        QCOMPARE(cartQuantity("p1"), 1.0);
        // Without the voids of the order engine the item void keeps the line.
        LogCapture logs;
        // A swipe on a sent line goes to the item void as well. It is refused here, so the line
        // keeps its quantity and the card slides back to 0.
        PosScreenRig::swipeLeft(m_rig->cartCard("l1"));
        QCOMPARE(logs.count("Voids not available; the line stays"), 1);
        QCOMPARE(cartQuantity("p1"), 1.0);
        QCOMPARE(m_rig->cartCard("l1")->swipeOffset(), 0);
        // Raising needs nothing; the new batch line lowers freely.
        QTest::mouseClick(m_rig->cartCard("l0")->plusButton(), Qt::LeftButton);
        QCOMPARE(cartQuantity("p0"), 4.0);
        // This line belongs to the current batch, so at quantity 1 a minus removes it at once,
        // with no dialog.
        QTest::mouseClick(m_rig->cartCard("l4")->minusButton(), Qt::LeftButton);
        QCOMPARE(cartQuantity("p4"), 0.0);
    }

    void breakdownAndFooter()
    {
        PosScreen &pos = screen();
        Product nasi;
        nasi.id = "nasi";
        nasi.name = "Nasi Goreng";
        nasi.price = 100000;
        Order order(QStringLiteral("o-promo"), QStringLiteral("lainnya"), { OrderItem(QStringLiteral("l1"), nasi, 1) },
            QStringLiteral("A-2"));
        order.promoId = QStringLiteral("pr");
        order.promoName = QStringLiteral("promo");
        // 10 percent of 100,000 is 10,000 off. The expected tax is 11,000, so it is taken from the
        // subtotal before the discount; on 90,000 it would be 9,900. The total is 100,000 - 10,000
        // + 11,000 = 101,000.
        order.discountPercent = 10;
        order.taxEnabled = true;
        order.taxRate = 0.11;
        m_rig->orders().setCurrentOrderForTesting(order);
        Q_EMIT m_rig->orders().changed();
        BillBreakdown *breakdown = pos.findChild<CartPanel *>("posCartColumn")->breakdown();
        QCOMPARE(breakdown->rowTexts(),
            (QStringList { "Rincian Tagihan|Rp 101.000", "Subtotal|Rp 100.000", "Diskon (promo)|-Rp 10.000",
                "Pajak (11%)|Rp 11.000", "Total Tagihan|Rp 101.000" }));
        // Folded, the breakdown keeps only its heading, which still shows the total.
        pos.toggleBillBreakdown();
        QCOMPARE(pos.findChild<CartPanel *>("posCartColumn")->breakdown()->rowTexts(),
            QStringList { "Rincian Tagihan|Rp 101.000" });
        QCOMPARE(pos.findChild<OrderActionBar *>("posOrderFooter")->totalText(), QStringLiteral("Rp 101.000"));
        QCOMPARE(pos.findChild<OrderActionBar *>("posOrderFooter")->countText(), QStringLiteral("1"));
        QVERIFY(pos.findChild<OrderActionBar *>("posOrderFooter")->showsShortcut());

        // Waiters only hold; without lines nothing is live.
        OrderActionBar bar(OrderActionBar::Kind::CartSummary);
        // With the first flag set the pay button is hidden altogether, while hold stays usable
        // because the order has a line.
        bar.setState(order, true, false);
        QVERIFY(bar.payButton()->isHidden());
        QVERIFY(bar.holdButton()->isEnabled());
        // An order without lines keeps its buttons disabled and shows a blank total, not a zero.
        bar.setState(Order(QStringLiteral("e"), QStringLiteral("lainnya"), {}, QString()), false, true);
        QVERIFY(!bar.holdButton()->isEnabled());
        QVERIFY(!bar.payButton()->isEnabled());
        QCOMPARE(bar.totalText(), QString());
        QCOMPARE(bar.holdButton()->height(), 56);
    }

    void holdParksTheOrder_data()
    {
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("stored") << false;
        QTest::newRow("store refuses") << true;
    }
    void holdParksTheOrder()
    {
        QFETCH(bool, storeFails);
        PosScreen &pos = screen(600, 800);
        Product teh;
        teh.id = "teh";
        teh.name = "Es Teh Manis";
        teh.price = 15000;
        m_rig->orders().addItem(teh);
        // Opens the cart page first, so that the test can see holding the order lead back to the
        // catalogue.
        pos.setShowMobileCart(true);
        QVERIFY(PosScreenRig::showsCartPage(pos));
        // Only this order's unpaid sale is refused; the screen's own loads
        // and pulls go on meanwhile.
        std::optional<RefusedWrite> refused;
        if (storeFails) {
            // The condition names this order's id, so other inserts into the same table still
            // succeed.
            refused.emplace(m_rig->sql(),
                "INSERT ON transactions WHEN NEW.id = '" + m_rig->orders().currentOrder()->id.toUtf8() + "'");
            QVERIFY(refused->armed());
        }
        QTest::mouseClick(pos.findChild<CartPanel *>("posCartView")->summary()->holdButton(), Qt::LeftButton);
        // The order is parked in both rows: a refused write changes the message to the cashier but
        // does not lose the order or keep it in the cart.
        QTRY_COMPARE(m_rig->orders().holdOrders().size(), 1);
        QTRY_VERIFY(m_rig->orders().currentOrder() && m_rig->orders().currentOrder()->items.isEmpty());
        QCOMPARE(m_rig->orders().currentOrder()->orderType, QStringLiteral("lainnya"));
        if (!storeFails)
            QCOMPARE(
                m_rig->orders().holdOrders().constFirst().cashierName.value_or(QString()), QStringLiteral("Kasir"));
        // Exactly one of the two messages shows: the success overlay when the sale was stored, the
        // snack notice when it was refused.
        QTRY_COMPARE(m_rig->windowChildren<CenterSuccessOverlay>().size(), storeFails ? 0 : 1);
        QTRY_COMPARE(m_rig->windowChildren<PosSnackNotice>().size(), storeFails ? 1 : 0);
        QVERIFY(!PosScreenRig::showsCartPage(pos));
        // Lifts the refusal before the next steps, and while the rig that owns the database is
        // still there.
        refused.reset();

        // An empty order is neither held nor paid.
        QCoro::waitFor(pos.holdCurrentOrder());
        // Still the one order from before, so holding an empty order added nothing to the list.
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);
        QCoro::waitFor(pos.showPaymentDialog());
        QStringList texts;
        for (const QLabel *label : m_rig->windowChildren<QLabel>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Order masih kosong")));
    }

    void screenshots()
    {
        ScreenshotScope scope;
        // Pictures are made only on request; an ordinary run reports this test as skipped.
        if (!scope.enabled())
            QSKIP("QIV_UI_SCREENSHOTS is not set");
        SampleCatalogue(m_rig->database()).fortyWithPictures(m_rig->picturePath("foto"));
        PosScreen &pos = screen(1280, 760);
        Product teh;
        teh.id = "p00";
        teh.name = "Es Teh Manis";
        teh.price = 8000;
        m_rig->orders().addItem(teh);
        m_rig->orders().addItem(teh);
        // Gives the pictures and the layout time to settle before the window is saved; the later
        // waits serve the same end.
        QTest::qWait(300);
        QVERIFY(scope.save(&pos, "pos_wide"));
        pos.resize(600, 900);
        QTest::qWait(300);
        QVERIFY(scope.save(&pos, "pos_narrow"));
        pos.resize(1280, 760);
        PosScreenRig::cataloguePane(pos).setGridSize("list");
        QTest::qWait(300);
        QVERIFY(scope.save(&pos, "pos_list"));
        PosScreenRig::cataloguePane(pos).setGridSize("small");
        PosScreenRig::cataloguePane(pos).toggleCategoryGrid();
        QTest::qWait(100);
        QVERIFY(scope.save(&pos, "pos_categories"));
        PosScreenRig::cataloguePane(pos).showCategoryProducts("cat1", "Makanan");
        ToastWidget::show(&pos, "Menu sedang habis (dinonaktifkan)", QColor::fromRgba(0xFFF59E0B));
        QTest::qWait(400);
        // Saves the whole window and not just the screen, because the sheet and the toast lie over
        // it.
        QVERIFY(scope.save(pos.window(), "pos_category_sheet"));
        PosScreenRig::cataloguePane(pos).toggleCategoryGrid();
        // Deleted at once, with no closing animation, so the sheet cannot cover the cart pictures
        // that follow.
        delete PosScreenRig::cataloguePane(pos).sheet();
        m_rig->orders().setCurrentOrderForTesting(recalledCartOrder());
        Q_EMIT m_rig->orders().changed();
        QTest::qWait(300);
        QVERIFY(scope.save(&pos, "pos_cart_wide"));
        pos.resize(600, 900);
        // In the narrow layout the cart has its own page, so it must be opened before the picture.
        pos.setShowMobileCart(true);
        QTest::qWait(300);
        QVERIFY(scope.save(&pos, "pos_cart_narrow"));
    }
};

// Hands the class to the test registry. The moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file, and it must come after the class.
QIV_TEST_CLASS(TestPosScreen)
#include "tst_pos_screen.moc"
