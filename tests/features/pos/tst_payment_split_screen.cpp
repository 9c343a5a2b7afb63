#include "features/pos/payment/cash_calc_dialog.h"
#include "features/pos/payment/split_chooser_dialog.h"
#include "features/pos/payment/split_nominal_dialog.h"
#include "features/pos/payment/split_product_sheet.h"
#include "features/pos/payment_screen.h"
#include "store/database/local_database.h"
#include "store/sales/sale_customer_store.h"
#include "store/sql/database.h"
#include "support/printed_jobs.h"
#include "support/sale_completion_rig.h"
#include "support/test_registry.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

// The split chooser of the payment page: a part paid now with the rest held,
// and chosen lines moved to a new held bill, over a till with the stand-in cloud.
class TestPaymentSplitScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;
    // Built over the rig's database and handed on as a raw pointer in collaborators(), so it is
    // created after the rig and destroyed before it.
    std::unique_ptr<SaleCustomerStore> m_saleCustomers;
    // Parent of the pages and dialogs under test. The tests own those as locals, so they are gone
    // before cleanup() destroys the window.
    std::unique_ptr<QWidget> m_window;
    // Filled by the replaceWith hook in place of real navigation. Empty means that the page was
    // not asked to show another order.
    std::optional<Order> m_replacedWith;
    // Set by the close hook, which deletes nothing: the page lives on after a close until the test
    // drops it.
    bool m_closed = false;

    // Needs init() to have run, since it passes pointers into the rig and the customer store. The
    // lambdas capture this object, so close and replaceWith leave their trace in m_closed and
    // m_replacedWith, while finish is ignored.
    PaymentScreen::Collaborators collaborators()
    {
        PaymentScreen::Collaborators with;
        // The cash step behind the amounts in these tests: a part of 33,333 is asked as 34,000 in
        // cash, and 20,350 as 21,000.
        with.roundingCash = 1000;
        with.completion = &m_rig->completion();
        with.orders = &m_rig->orders();
        with.splitProducts = &m_rig->splitProducts();
        with.session = [] {
            PaymentScreen::Collaborators::Session session;
            session.userName = QStringLiteral("Sari");
            return session;
        };
        with.printers = &m_rig->parts().printers;
        with.customerContact = CustomerContacts::stored(m_saleCustomers.get());
        with.drawerCash = DrawerCashCheck::over(&m_rig->database());
        with.close = [this] { m_closed = true; };
        with.replaceWith = [this](Order order) { m_replacedWith = std::move(order); };
        with.finish = [](QString) {};
        return with;
    }

    // What the page hands its split panel, with the test's own answers.
    PaymentSplitPanel::Hooks splitHooks()
    {
        PaymentSplitPanel::Hooks hooks;
        // Does nothing by default; failedSplitShowsTheNotice() swaps in a counter before it hands
        // the hooks to the panel.
        hooks.changed = [] {};
        hooks.orders = &m_rig->orders();
        hooks.splitProducts = &m_rig->splitProducts();
        hooks.cashierName = [] { return std::optional<QString>(QStringLiteral("Sari")); };
        hooks.replaceWith = [this](Order order) { m_replacedWith = std::move(order); };
        hooks.close = [this] { m_closed = true; };
        return hooks;
    }

    // The result is both a child of m_window and owned by the caller. The caller's pointer has to
    // go first, or the window would delete the page and the pointer would delete it again.
    std::unique_ptr<PaymentScreen> open(Order order)
    {
        m_window->resize(1366, 768);
        auto screen = std::make_unique<PaymentScreen>(std::move(order), collaborators(), m_window.get());
        // Makes the page an embedded child of the window whatever flags its constructor chose.
        // Changing the flags hides a widget, so show() has to come after this.
        screen->setWindowFlags(Qt::Widget);
        screen->setGeometry(0, 0, 1366, 768);
        screen->show();
        // Lets the events already queued by show() run before the test looks for widgets or
        // clicks.
        QTest::qWait(0);
        return screen;
    }

    // Searches the whole tree below the screen by object name and returns null when nothing
    // matches. Hidden widgets are found too, so a match proves that a widget exists, not that it
    // can be seen.
    template <typename W = QWidget> static W *find(QWidget *screen, const QString &name)
    {
        const QList<W *> all = screen->findChildren<W *>(name);
        // Among siblings the last match is normally the one added latest, so a rebuilt part is
        // preferred to an older one of the same name that still awaits deletion.
        return all.isEmpty() ? nullptr : all.last();
    }

    // A missing widget fails the test with its name, but QVERIFY2 returns from this helper alone:
    // the calling test goes on with its next line.
    static void tap(QWidget *screen, const QString &name)
    {
        QWidget *widget = find(screen, name);
        QVERIFY2(widget, qPrintable(name));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Yields a marker such as "<no dueAmount>" for a missing label, so a comparison fails with a
    // readable text instead of following a null pointer.
    static QString text(QWidget *screen, const QString &label)
    {
        auto *shown = find<QLabel>(screen, label);
        return shown ? shown->text() : QStringLiteral("<no %1>").arg(label);
    }

    // For rows whose value sits in a child label named "amount": the row is found first because
    // that name is shared between rows. A missing row or label gives the same kind of marker as
    // text().
    static QString rowAmount(QWidget *screen, const QString &row)
    {
        QWidget *box = find(screen, row);
        auto *amount = box ? box->findChild<QLabel *>(QStringLiteral("amount")) : nullptr;
        return amount ? amount->text() : QStringLiteral("<no %1>").arg(row);
    }

    // Goes by the success view being in the tree, so it can be polled with QTRY_VERIFY while the
    // payment is still running.
    static bool paid(QWidget *screen) { return find(screen, QStringLiteral("successView")) != nullptr; }

    // The smallest of the quick amounts: the first tile.
    static void tapFirstQuickAmount(QWidget *screen)
    {
        // Tile names carry their amount, as in "quickAmount_21000", so the pattern finds them
        // without the test knowing which sums are offered. The click relies on the tiles having
        // been created in rising order.
        const QList<QPushButton *> tiles
            = screen->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^quickAmount_")));
        QVERIFY(!tiles.isEmpty());
        QTest::mouseClick(tiles.first(), Qt::LeftButton);
    }

    // Returns the names of all checked tabs rather than one, so a comparison with a single name
    // also proves that no second tab stayed checked.
    static QStringList checkedMethodTabs(QWidget *screen)
    {
        QStringList checked;
        for (auto *tab : screen->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^methodTab_")))) {
            if (tab->isChecked())
                checked.append(tab->objectName());
        }
        return checked;
    }

    // The message now on show in the window's snack bar, or an empty string when there is no bar
    // or no message, which makes it fit for polling.
    static QString notice(QWidget *screen)
    {
        QivSnackBar *bar = QivSnackBar::forWindow(screen);
        return bar && bar->current() ? bar->current()->message : QString();
    }

    // Bodies of the lock requests received for one order. Setting and lifting use the same path
    // and differ in the body, "true" or "false", so the tests read the list by position: a set and
    // its lift make two entries.
    QList<QByteArray> lockBodies(const QString &orderId)
    {
        QList<QByteArray> bodies;
        for (const auto &request : m_rig->standIn().requests("POST", "/orders/" + orderId + "/split-lock"))
            bodies.append(request.body);
        return bodies;
    }

    // Through the chooser and the amount dialog; waits for the lock.
    void setSplitAmount(PaymentScreen &screen, const QString &typed)
    {
        // Both answers are armed before the tap, because the tab opens the chooser and the
        // chooser's answer in turn opens the amount dialog.
        ModalDriver::onNext<SplitChooserDialog>(
            [](SplitChooserDialog *chooser) { chooser->choose(SplitChooserDialog::Choice::Nominal); });
        ModalDriver::onNext<SplitNominalDialog>([typed](SplitNominalDialog *dialog) {
            dialog->setText(typed);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("splitNominalProcess")), Qt::LeftButton);
        });
        tap(&screen, QStringLiteral("methodTab_split"));
        // The banner does not have to be there when the tap returns, so the event loop is run
        // until it appears. As with tap(), a failure here ends this helper and not the test that
        // called it.
        QTRY_VERIFY(find(&screen, QStringLiteral("splitBanner")));
        // The lock is set: the banner's close may lift it again.
        QVERIFY(find<QToolButton>(&screen, QStringLiteral("splitBannerClose"))->isEnabled());
    }

private Q_SLOTS:
    void init()
    {
        // The test object is shared by all test functions, so each one gets a new rig, store and
        // window here, and the two recorded results are cleared. If a check in init() fails, Qt
        // Test does not run the test function.
        m_rig = std::make_unique<SaleCompletionRig>();
        QVERIFY(m_rig->isReady());
        m_saleCustomers = std::make_unique<SaleCustomerStore>(m_rig->database());
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_replacedWith.reset();
        m_closed = false;
    }
    void cleanup()
    {
        // Users go before what they use: the window with anything still in it, then the customer
        // store, then the rig that owns the database.
        m_window.reset();
        m_saleCustomers.reset();
        m_rig.reset();
    }

    // The bill is 100,000. An empty "rest" marks an amount that cannot be processed, and "refused"
    // tells whether the error is shown as well. Empty and zero input are therefore not accepted
    // but raise no error, while the whole bill or more does. At 99,999 the rest is 1, the smallest
    // that can still be held.
    void amountDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("rest");
        QTest::newRow("empty") << ""
                               << "Rp 0" << false << "";
        QTest::newRow("zero") << "0"
                              << "Rp 0" << false << "";
        QTest::newRow("whole bill") << "100000"
                                    << "Rp 100.000" << true << "";
        QTest::newRow("more") << "150000"
                              << "Rp 150.000" << true << "";
        QTest::newRow("one less") << "99999"
                                  << "Rp 99.999" << false
                                  << "Sisa Rp 1 akan disimpan sbg order baru, dibayar belakangan.";
    }
    void amountDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(bool, refused);
        SplitNominalDialog dialog(m_window.get(), 100000);
        dialog.setText(typed);
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("splitAmountBox"))->text(), box);
        // The test does not show the dialog, so isVisible() would be false for every child.
        // isHidden() still tells a label that was hidden on purpose from one that would appear
        // with the dialog.
        QCOMPARE(!dialog.findChild<QLabel *>(QStringLiteral("splitAmountError"))->isHidden(), refused);
        QFETCH(QString, rest);
        auto *restLine = dialog.findChild<QLabel *>(QStringLiteral("splitAmountRest"));
        QCOMPARE(!restLine->isHidden(), !rest.isEmpty());
        if (!rest.isEmpty())
            QCOMPARE(restLine->text(), rest);
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("splitNominalProcess"))->isEnabled(), !rest.isEmpty());
        // Called directly and not through the button, so the dialog itself has to withhold its
        // answer for an amount that left the button disabled.
        dialog.process();
        QCOMPARE(dialog.answer().has_value(), !rest.isEmpty());
    }

    // 33,333 of 100,000 on a table, paid in cash with a step of 1,000: the
    // part is due as typed until cash rounds it to 34,000, the sale is
    // "partial", the rest is held on the same table and the lock is set,
    // then lifted.
    void partPaymentHoldsTheRest()
    {
        Order order = SaleCompletionRig::order(QStringLiteral("p1"), 10, 0);
        order.tableId = QStringLiteral("t1");
        order.tableName = QStringLiteral("Meja 1");
        auto screen = open(order);
        // Cash is chosen before the split so that the checks below can show that setting an amount
        // drops the chosen method.
        tap(screen.get(), QStringLiteral("methodTab_cash"));
        setSplitAmount(*screen, QStringLiteral("33333"));
        QCOMPARE(text(screen.get(), QStringLiteral("dueCaption")), QStringLiteral("Bayar Sekarang"));
        QCOMPARE(text(screen.get(), QStringLiteral("dueAmount")), QStringLiteral("Rp 33.333"));
        // The split tab is now the one checked tab, and the page again asks for a method although
        // cash had been tapped.
        QVERIFY(checkedMethodTabs(screen.get()) == QStringList { QStringLiteral("methodTab_split") });
        QVERIFY(find(screen.get(), QStringLiteral("noMethodChosen")));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("splitBannerText"))->text(),
            QStringLiteral("Split Nominal — bayar Rp 33.333 sekarang"));

        tap(screen.get(), QStringLiteral("methodTab_cash"));
        // The tender went with the method: nothing received, no tile chosen.
        QVERIFY(!find(screen.get(), QStringLiteral("receivedRow")));
        for (auto *tile : screen->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^quickAmount_"))))
            QVERIFY2(!tile->isChecked(), qPrintable(tile->objectName()));
        // Choosing cash is what rounds the part: 33,333 goes up to the next 1,000, so the amount
        // due changes from the figure checked above.
        QCOMPARE(text(screen.get(), QStringLiteral("dueAmount")), QStringLiteral("Rp 34.000"));
        QCOMPARE(text(screen.get(), QStringLiteral("cashTotal")), QStringLiteral("Total: Rp 34.000"));
        tapFirstQuickAmount(screen.get());
        tap(screen.get(), QStringLiteral("payButton"));
        QTRY_VERIFY(paid(screen.get()));
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "p1"), QStringLiteral("partial"));
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);
        QCOMPARE(m_rig->orders().holdOrders().first().tableId, QStringLiteral("t1"));
        // The rest is taken from the rounded part: 100,000 - 34,000 = 66,000, not the 66,667 that
        // the typed amount would leave.
        QCOMPARE(m_rig->orders().holdOrders().first().grandTotal(), 66000.0);
        // The lifting request may arrive after the success view, so the count is awaited before
        // the second body is read; at(1) on a shorter list would be out of range.
        QTRY_COMPARE(lockBodies(QStringLiteral("p1")).size(), 2);
        QVERIFY(lockBodies(QStringLiteral("p1")).at(0).contains("true"));
        QVERIFY(lockBodies(QStringLiteral("p1")).at(1).contains("false"));
    }

    // While a part payment is written with the order for its rest, the page
    // cannot be left: back is taken but closes nothing, and the payment then
    // ends with the one rest held and the lock lifted once.
    void partPaymentCannotBeLeftWhileItIsWritten()
    {
        // The rest's order number is drawn first; its answer keeps the payment going.
        m_rig->standIn().setAnswer(
            "POST", "/transaction-sequences/generate", StandInCloud::Answer::heldBack(500, "{}"));
        auto screen = open(SaleCompletionRig::order(QStringLiteral("l1"), 10, 0));
        setSplitAmount(*screen, QStringLiteral("40000"));
        tap(screen.get(), QStringLiteral("methodTab_cash"));
        tapFirstQuickAmount(screen.get());
        tap(screen.get(), QStringLiteral("payButton"));
        QTRY_COMPARE(m_rig->standIn().heldAnswerCount(), 1);
        QVERIFY(find(screen.get(), QStringLiteral("paySpinner")));
        // Both ways out are tried, the button and the Escape key, and neither may reach the close
        // hook.
        tap(screen.get(), QStringLiteral("backButton"));
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        QVERIFY(!m_closed);

        // The released answer is a 500, yet the payment is expected to complete: failing to draw a
        // number from the cloud must not stop the sale.
        m_rig->standIn().releaseHeldAnswers();
        QTRY_VERIFY(paid(screen.get()));
        // Checked again after the payment, so that the earlier back is not merely postponed until
        // the writing is done.
        QVERIFY(!m_closed);
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "l1"), QStringLiteral("partial"));
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);
        // The rest is held as an order whose first item carries it as a price: 100,000 - 40,000 =
        // 60,000. The part is a multiple of 1,000, so cash rounding changes nothing.
        QCOMPARE(m_rig->orders().holdOrders().first().items.first().product.price, 60000.0);
        QTRY_COMPARE(lockBodies(QStringLiteral("l1")).size(), 2);
        QVERIFY(lockBodies(QStringLiteral("l1")).at(1).contains("false"));
    }

    // 20,350 of a 35,000 bill in cash with a step of 1,000: the page asks
    // for 21,000, a tender of exactly that gives no change, and the sale
    // charges what the page showed; the rest is 14,000, so the bill stays
    // 35,000. The typed 20,350 is not enough cash. The bill had no number
    // yet: its first part is numbered as it is stored, and so is its receipt.
    void cashPartChargesWhatThePageShows()
    {
        FakeLanPrinter receipt;
        QVERIFY(receipt.start());
        QVERIFY(m_rig->addPrinter(QStringLiteral("kasir1"), QStringLiteral("kasir"), receipt, true));
        // Three at 10,000 and one at 5,000 make the bill of 35,000.
        Order unnumbered = SaleCompletionRig::order(QStringLiteral("r1"), 3, 1);
        unnumbered.orderNumber.clear();
        auto screen = open(unnumbered);
        setSplitAmount(*screen, QStringLiteral("20350"));
        tap(screen.get(), QStringLiteral("methodTab_cash"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("dueAmount"))->text(), QStringLiteral("Rp 21.000"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("cashTotal"))->text(), QStringLiteral("Total: Rp 21.000"));

        // The keypad is filled digit by digit and confirmed with its own key, so the tender takes
        // the same path as one typed by a cashier.
        ModalDriver::onNext<CashCalcDialog>([](CashCalcDialog *keypad) {
            for (QChar digit : QStringLiteral("20350"))
                keypad->pressDigit(digit);
            QTest::mouseClick(keypad->findChild<QPushButton *>(QStringLiteral("key_ok")), Qt::LeftButton);
        });
        tap(screen.get(), QStringLiteral("customAmountTile"));
        QTRY_COMPARE(rowAmount(screen.get(), QStringLiteral("receivedRow")), QStringLiteral("Rp 20.350"));
        // The tender is measured against the rounded 21,000: 21,000 - 20,350 = 650 is short,
        // although the typed part is covered. Payment has to stay disabled.
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("changeCaption"))->text(), QStringLiteral("Kurang"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("changeAmount"))->text(), QStringLiteral("Rp 650"));
        QVERIFY(!find<QPushButton>(screen.get(), QStringLiteral("payButton"))->isEnabled());

        // The tile is looked up by its amount, so this also proves that the exact rounded sum is
        // among the quick amounts. It replaces the 20,350 entered before.
        tap(screen.get(), QStringLiteral("quickAmount_21000"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("changeCaption"))->text(), QStringLiteral("Kembalian"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("changeAmount"))->text(), QStringLiteral("Rp 0"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("payBarChangeAmount"))->text(), QStringLiteral("Rp 0"));
        QVERIFY(find<QPushButton>(screen.get(), QStringLiteral("payButton"))->isEnabled());
        tap(screen.get(), QStringLiteral("payButton"));
        QTRY_VERIFY(paid(screen.get()));

        QCOMPARE(rowAmount(screen.get(), QStringLiteral("sumPaid")), QStringLiteral("Rp 21.000"));
        QVERIFY2(!find(screen.get(), QStringLiteral("sumChange")), "no change is shown");
        QCOMPARE(rowAmount(screen.get(), QStringLiteral("sumRemaining")), QStringLiteral("Rp 14.000"));
        // The 650 added by cash counts as part of the payment and not as rounding, because the
        // held rest is smaller by the same 650.
        QCOMPARE(m_rig->number("SELECT roundingAmount FROM transactions WHERE id = ?", "r1"), 0.0);
        // The payments are stored as text, so the three figures are searched for as written, with
        // ".0". Amount and applied amount are both 21,000, which leaves no change.
        const QString payments = m_rig->text("SELECT payments FROM transactions WHERE id = ?", "r1");
        QVERIFY2(payments.contains(QLatin1String("\"amount\":21000.0"))
                && payments.contains(QLatin1String("\"applied_amount\":21000.0"))
                && payments.contains(QLatin1String("\"change_amount\":0.0")),
            qPrintable(payments));
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);
        QCOMPARE(m_rig->orders().holdOrders().first().grandTotal(), 14000.0);

        // The receipt does not read as a settled bill: the part paid and the rest owed follow the payment.
        QTRY_COMPARE(printedJobs(receipt).size(), 1);
        const QByteArray printed = printedJobs(receipt).first();
        // Cuts one printed line from the label up to the line break. A label that was not printed
        // gives an empty array, so the endsWith checks fail instead of matching another line.
        const auto lineWith = [&printed](const char *label) {
            const qsizetype at = printed.indexOf(label);
            return at < 0 ? QByteArray() : printed.mid(at, printed.indexOf('\n', at) - at);
        };
        QVERIFY2(lineWith("Dibayarkan").endsWith("Rp 21.000"), printed.constData());
        QVERIFY2(lineWith("Sisa Tagihan").endsWith("Rp 14.000"), printed.constData());
        QVERIFY(printed.indexOf("Bayar (CASH)") < printed.indexOf("Dibayarkan"));
        const QString number = m_rig->text("SELECT orderNumber FROM transactions WHERE id = ?", "r1");
        QVERIFY(!number.isEmpty() && number != QLatin1String("<none>"));
        QCOMPARE(QString::fromLatin1(lineWith("TRX  : ")), QStringLiteral("TRX  : ") + number);
    }

    // The banner's close lifts the lock and the amount; leaving the page
    // unpaid with an amount set lifts it too.
    void bannerCloseAndBackReleaseTheLock()
    {
        auto screen = open(SaleCompletionRig::order(QStringLiteral("b1"), 10, 0));
        setSplitAmount(*screen, QStringLiteral("40000"));
        tap(screen.get(), QStringLiteral("splitBannerClose"));
        QTRY_VERIFY(!find(screen.get(), QStringLiteral("splitBanner")));
        QCOMPARE(text(screen.get(), QStringLiteral("dueCaption")), QStringLiteral("Grand Total"));
        // The requests for this order add up over the test: set, lifted, set again, lifted again.
        // The counts 2, 3 and 4 below follow that sequence, and the bodies at positions 1 and 3
        // are the lifts.
        QTRY_COMPARE(lockBodies(QStringLiteral("b1")).size(), 2);
        QVERIFY(lockBodies(QStringLiteral("b1")).at(1).contains("false"));

        setSplitAmount(*screen, QStringLiteral("40000"));
        QTRY_COMPARE(lockBodies(QStringLiteral("b1")).size(), 3);
        tap(screen.get(), QStringLiteral("backButton"));
        QVERIFY(m_closed);
        screen.reset(); // the navigator deletes the page it pops
        QTRY_COMPARE(lockBodies(QStringLiteral("b1")).size(), 4);
        QVERIFY(lockBodies(QStringLiteral("b1")).at(3).contains("false"));
    }

    // 2 of 3 "nasi" to a new bill, through the split panel over a model the
    // test holds: the page is replaced by one for the reduced order, which
    // keeps the line's id with 1, and the panel is no longer busy.
    void productSplitReplacesThePage()
    {
        const Order order = SaleCompletionRig::order(QStringLiteral("s1"), 3, 1);
        // The panel works on the order in the store as well as on the model, so both start from
        // the same one.
        m_rig->orders().setCurrentOrderForTesting(order);
        PaymentModel model(order, 1000, 0);
        QWidget page(m_window.get());
        page.show();
        PaymentSplitPanel split(model, &page, splitHooks());
        ModalDriver::onNext<SplitChooserDialog>(
            [](SplitChooserDialog *chooser) { chooser->choose(SplitChooserDialog::Choice::Product); });
        // Declared outside the handlers, which write to it by reference, so the question can be
        // checked after its dialog has gone.
        QString asked;
        ModalDriver::onNext<SplitProductSheet>([&asked](SplitProductSheet *sheet) {
            // Two steps on one line select 2 of its 3. The button below still says (1), because it
            // counts lines and not units.
            sheet->increment(QStringLiteral("s1-nasi"));
            sheet->increment(QStringLiteral("s1-nasi"));
            auto *button = sheet->findChild<QPushButton *>(QStringLiteral("splitProductProcess"));
            QCOMPARE(button->text(), QStringLiteral("Proses Split Produk (1)"));
            // Only now: the chooser and the sheet are layers of the same kind.
            ModalDriver::onNext<QivModalBarrier>([&asked](QivModalBarrier *layer) {
                asked = layer->findChild<QLabel *>(QStringLiteral("messageLabel"))->text();
                QTest::mouseClick(layer->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
            });
            QTest::mouseClick(button, Qt::LeftButton);
        });
        split.openChooser();
        // The new order arrives through the hook once the split is stored; the checks below read
        // it only after this wait.
        QTRY_VERIFY(m_replacedWith.has_value());
        QVERIFY2(asked.contains(QStringLiteral(
                     "1 produk akan dipisah jadi nota terpisah, dibayar belakangan. Sisa produk tetap di order ini.")),
            qPrintable(asked));
        QCOMPARE(m_replacedWith->id, QStringLiteral("s1"));
        QCOMPARE(m_replacedWith->items.first().id, QStringLiteral("s1-nasi"));
        // 3 - 2 = 1 stays on the line, which keeps its id.
        QCOMPARE(m_replacedWith->items.first().quantity, 1.0);
        QVERIFY(!model.splitLockBusy());
        QVERIFY(notice(&page).startsWith(QStringLiteral("Produk dipisah ke nota ")));
        QCOMPARE(m_rig->orders().holdOrders().size(), 2);
    }

    // At least one unit has to stay on the bill. With 2 "nasi" and 1 "teh", ticking a line takes
    // its whole quantity, so ticking both would empty the order: the button is disabled and the
    // hint appears, though the label still counts 2. Taking one "nasi" back leaves 1 behind and
    // enables the button again.
    void everyLineWholeIsRefused()
    {
        SplitProductSheet sheet(m_window.get(), SaleCompletionRig::order(QStringLiteral("e1"), 2, 1));
        auto *button = sheet.findChild<QPushButton *>(QStringLiteral("splitProductProcess"));
        QVERIFY(!button->isEnabled());
        sheet.setTicked(QStringLiteral("e1-nasi"), true);
        QVERIFY(button->isEnabled());
        sheet.setTicked(QStringLiteral("e1-teh"), true);
        QCOMPARE(button->text(), QStringLiteral("Proses Split Produk (2)"));
        QVERIFY(!button->isEnabled());
        QVERIFY(!sheet.findChild<QLabel *>(QStringLiteral("splitProductHint"))->isHidden());
        sheet.decrement(QStringLiteral("e1-nasi"));
        QVERIFY(button->isEnabled());
    }

    // The same through the split panel, with the new bill refused by the store.
    void failedSplitShowsTheNotice()
    {
        const Order order = SaleCompletionRig::order(QStringLiteral("x1"), 3, 1);
        m_rig->orders().setCurrentOrderForTesting(order);
        // The trigger aborts the first insert into order_items, so the failure comes from the
        // database in the middle of storing the split and not from a stubbed result.
        QVERIFY(m_rig->database().database()->execScript(
            "CREATE TRIGGER refuse_journal BEFORE INSERT ON order_items BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
        PaymentModel model(order, 1000, 0);
        QWidget page(m_window.get());
        page.show();
        // Has to outlive the panel, whose hook counts into it by reference; being declared
        // earlier, it is destroyed later.
        int changes = 0;
        PaymentSplitPanel::Hooks hooks = splitHooks();
        hooks.changed = [&changes] { ++changes; };
        PaymentSplitPanel split(model, &page, std::move(hooks));
        ModalDriver::onNext<SplitChooserDialog>(
            [](SplitChooserDialog *chooser) { chooser->choose(SplitChooserDialog::Choice::Product); });
        ModalDriver::onNext<SplitProductSheet>([](SplitProductSheet *sheet) {
            sheet->increment(QStringLiteral("x1-nasi"));
            ModalDriver::onNext<QivModalBarrier>([](QivModalBarrier *layer) {
                QTest::mouseClick(layer->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
            });
            sheet->process();
        });
        split.openChooser();
        QTRY_COMPARE(notice(&page), QStringLiteral("Gagal memisahkan produk. Coba lagi."));
        QVERIFY(!m_replacedWith);
        QVERIFY(!m_closed);
        QVERIFY(!model.splitLockBusy());
        // Busy while the lines were moved, then drawn again without them moved.
        QCOMPARE(changes, 2);
        // Nothing of the refused split may remain: the model keeps its lines, no order is held,
        // the stock stays at 20 and the lock is lifted by a second request.
        QCOMPARE(model.order().items, order.items);
        QVERIFY(m_rig->orders().holdOrders().isEmpty());
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), 20.0);
        QTRY_COMPARE(lockBodies(QStringLiteral("x1")).size(), 2);
        QVERIFY(lockBodies(QStringLiteral("x1")).at(1).contains("false"));
    }

    // Saves pictures of the four split views and is skipped unless screenshots are enabled. Each
    // picture is taken inside the dialog's handler, while the dialog is open, and "saved" carries
    // the result out to be checked in the test itself. It is set back to false before each dialog,
    // so an earlier success cannot hide a later failure.
    void screenshots()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS is not set");
        Order order = SaleCompletionRig::order(QStringLiteral("v1"), 3, 2);
        auto screen = open(order);
        bool saved = false;
        ModalDriver::onNext<SplitChooserDialog>([&](SplitChooserDialog *chooser) {
            QTest::qWait(300);
            saved = shots.save(m_window.get(), QStringLiteral("split_chooser"));
            // Rejecting leaves the bill unsplit, so the same tab can open the chooser again for
            // the next picture.
            chooser->reject();
        });
        tap(screen.get(), QStringLiteral("methodTab_split"));
        QTRY_VERIFY(saved);
        saved = false;
        ModalDriver::onNext<SplitChooserDialog>(
            [](SplitChooserDialog *chooser) { chooser->choose(SplitChooserDialog::Choice::Nominal); });
        ModalDriver::onNext<SplitNominalDialog>([&](SplitNominalDialog *dialog) {
            // 20,000 is below the bill of 40,000, so process() is accepted and the banner for the
            // third picture appears.
            dialog->setText(QStringLiteral("20000"));
            QTest::qWait(300);
            saved = shots.save(m_window.get(), QStringLiteral("split_nominal"));
            dialog->process();
        });
        tap(screen.get(), QStringLiteral("methodTab_split"));
        QTRY_VERIFY(saved);
        QTRY_VERIFY(find(screen.get(), QStringLiteral("splitBanner")));
        QTest::qWait(50);
        QVERIFY(shots.save(m_window.get(), QStringLiteral("split_banner")));
        saved = false;
        ModalDriver::onNext<SplitChooserDialog>(
            [](SplitChooserDialog *chooser) { chooser->choose(SplitChooserDialog::Choice::Product); });
        ModalDriver::onNext<SplitProductSheet>([&](SplitProductSheet *sheet) {
            // One "nasi" of three and the whole "teh" line, which shows a partly and a fully
            // chosen line in one picture. The sheet is then rejected, so nothing is moved.
            sheet->increment(QStringLiteral("v1-nasi"));
            sheet->setTicked(QStringLiteral("v1-teh"), true);
            QTest::qWait(300);
            saved = shots.save(m_window.get(), QStringLiteral("split_product"));
            sheet->reject();
        });
        tap(screen.get(), QStringLiteral("methodTab_split"));
        QTRY_VERIFY(saved);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it; without that its meta-object code would be missing at link time.
QIV_TEST_CLASS(TestPaymentSplitScreen)
#include "tst_payment_split_screen.moc"
