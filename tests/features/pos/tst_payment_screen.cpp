/*
 * Checks the payment page up to the moment of paying: its layouts, the order summary, tenders,
 * compliments, points, commission and the cash keypad. No test here stores a sale; collaborators()
 * leaves those parts unset and answers the page's lookups with fixed data instead. init() fills an
 * auth fixture with five users and waits until they are loaded, then a test opens the page, taps
 * widgets by name and reads labels back. Dialogs are answered by handlers that must be in place
 * before the tap that opens the dialog. Lookups are coroutines that may answer after that tap, so
 * results that depend on them are polled.
 */
#include "features/auth/auth_screen_fixture.h"
#include "features/pos/payment/cash_calc_dialog.h"
#include "features/pos/payment/custom_compliment_dialog.h"
#include "features/pos/payment/tx_commission_sheet.h"
#include "features/pos/payment_screen.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/pin_numpad_dialog.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/widget_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

namespace {

// Sets the three fields these orders need; the rest of the product keeps its defaults.
Product payProduct(const QString &id, const QString &name, double price)
{
    Product product;
    product.id = id;
    product.name = name;
    product.price = price;
    return product;
}

// Grand total 41,000: 40,100 of lines and 900 of options (450 on each of two plates), 4.5 pieces.
Order payOrder(std::optional<QString> customer = std::nullopt)
{
    // The option's price counts once for each plate: 450 on 2 plates is 900.
    const SelectedModifier cheese { QStringLiteral("m1"), QStringLiteral("Keju"), 450 };
    OrderItem rice(QStringLiteral("l1"), payProduct(QStringLiteral("p1"), QStringLiteral("Nasi Goreng Spesial"), 15000),
        2, std::nullopt, { cheese });
    // Shows up as the commission badge of this line, and is separate from the commission on the
    // whole transaction.
    rice.commissionUserName = QStringLiteral("Sari");
    OrderItem tea(QStringLiteral("l2"), payProduct(QStringLiteral("p2"), QStringLiteral("Es Teh Manis"), 5000), 1);
    // A broken quantity: 1.5 at 3,400 is 5,100. With 30,000 for the rice and 5,000 for the tea the
    // lines come to 40,100.
    OrderItem crackers(
        QStringLiteral("l3"), payProduct(QStringLiteral("p3"), QStringLiteral("Kerupuk Udang"), 3400), 1.5);
    Order order(
        QStringLiteral("o1"), QStringLiteral("dine_in"), { rice, tea, crackers }, QStringLiteral("20241215001-12"));
    order.customerId = std::move(customer);
    // Tests the order's field, because the parameter was moved from just above. The name is set
    // along with an id and stays empty for a walk-in.
    if (order.customerId)
        order.customerName = QStringLiteral("Budi");
    return order;
}

// 2,000 a sale for the one of two waiters who is chosen.
CommissionGroup waiterGroup()
{
    // A fixed value per transaction, so the 2,000 doesn't depend on the bill's total.
    CommissionGroup group;
    group.id = 7;
    group.name = QStringLiteral("Pelayan");
    group.type = QStringLiteral("per_transaction");
    group.commissionValueType = QStringLiteral("fixed");
    group.commissionValue = 2000;
    // The ids matter to the tests: the sheet names its buttons after them, so employee_5 is Eka.
    group.employees = { { 4, QStringLiteral("Dodi"), QStringLiteral("waiter") },
        { 5, QStringLiteral("Eka"), QStringLiteral("waiter") } };
    return group;
}

} // namespace

using ScreenProbe::find;
using ScreenProbe::tap;

// Runs the page inside a host window over fixed lookups and a real AuthProvider, which supplies
// the approvers and checks their PINs.
class TestPaymentScreen : public QObject
{
    Q_OBJECT

    AuthScreenFixture m_fixture;
    // Parent of the opened pages. Each page is owned by its test and has to be gone before
    // cleanup() deletes the window.
    std::unique_ptr<QWidget> m_window;
    // Set by the page's close callback, which is how backLeavesWhileUnpaid() sees that the page
    // asked to be left.
    bool m_closed = false;

    // Fixed answers for each lookup, so the figures in the tests can be worked out by hand. A test
    // that needs other answers changes the returned copy before building its page.
    PaymentScreen::Collaborators collaborators()
    {
        PaymentScreen::Collaborators with;
        // Cash goes up to the next 1,000 and other methods aren't rounded: 41,000 stays put,
        // 20,500 in cash becomes 21,000, and 41,287 by QRIS is left alone.
        with.roundingCash = 1000;
        with.roundingNoncash = 0;
        // The third value of a row decides its tab: "QRIS" leads to qris, "Debit" to edc and
        // "gopay" to ewallet. No row is a transfer, so that tab must be missing.
        with.lookups.paymentMethods = []() -> QCoro::Task<Result<QList<PaymentModel::MethodRow>>> {
            co_return QList<PaymentModel::MethodRow> {
                { QStringLiteral("qris_bca"), QStringLiteral("QRIS BCA"), QStringLiteral("QRIS") },
                { QStringLiteral("edc_bri"), QStringLiteral("EDC BRI"), QStringLiteral("Debit") },
                { QStringLiteral("gopay"), QStringLiteral("GoPay"), QStringLiteral("gopay") },
            };
        };
        // Waits a millisecond before answering, so the page has to cope with a fee that arrives
        // after the method was chosen. 0.7 % of 41,000 is 287.
        with.lookups.feePercent = [](QString) -> QCoro::Task<double> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(1);
            co_await timer;
            co_return 0.7;
        };
        // 2,500 off for each 50 points. With the 120 points below, two steps are affordable and a
        // third, at 150, is not.
        with.lookups.redeemRules = []() -> QCoro::Task<Result<QList<PaymentModel::RedeemRule>>> {
            PaymentModel::RedeemRule rule;
            rule.name = QStringLiteral("Potongan 2.500");
            rule.redeemType = QStringLiteral("payment_discount");
            rule.pointsRequired = 50;
            rule.discountValue = 2500;
            co_return QList<PaymentModel::RedeemRule> { rule };
        };
        with.lookups.customerPoints = [](QString) -> QCoro::Task<Result<int>> { co_return 120; };
        // The same 12 points whatever the order holds; the test checks that the page shows the
        // answer, not how it is reckoned.
        with.lookups.earnPoints = [](QList<PaymentLookups::EarnLine>, double,
                                      PaymentLookups::EarnScope) -> QCoro::Task<int> { co_return 12; };
        with.lookups.transactionCommissionGroup = []() -> QCoro::Task<Result<std::optional<CommissionGroup>>> {
            co_return std::optional<CommissionGroup>(waiterGroup());
        };
        // The lambdas keep this raw pointer, so a page must not outlive the fixture that cleanup()
        // closes.
        AuthProvider *auth = m_fixture.auth.get();
        with.employees = [auth] { return auth->users(); };
        with.verifyPin = [auth](QString id, QString pin) { return auth->verifyPinForUser(id, pin); };
        with.close = [this] { m_closed = true; };
        return with;
    }

    // Shows a page inside the host window, by default 700 high and without a customer. The width
    // picks the layout; the caller owns the page.
    std::unique_ptr<PaymentScreen> open(int width, int height = 700, std::optional<QString> customer = std::nullopt)
    {
        auto screen = std::make_unique<PaymentScreen>(payOrder(std::move(customer)), collaborators(), m_window.get());
        // Turns the page into a child of the host window. This also hides it, which is why show()
        // comes later.
        screen->setWindowFlags(Qt::Widget);
        screen->setGeometry(0, 0, width, height);
        screen->show();
        // One round of the event loop, so that what show() posted is done before the first lookup
        // of a widget.
        QTest::qWait(0);
        return screen;
    }

    // Looks the button up anew on each call, so a test holds no pointer across a change of the
    // page.
    static QPushButton *payButton(QWidget *screen) { return find<QPushButton>(screen, QStringLiteral("payButton")); }

    // A missing label gives its name in the text, so a failed comparison says which one wasn't
    // found.
    static QString labelText(QWidget *screen, const QString &name)
    {
        auto *label = find<QLabel>(screen, name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }

    // The amount of a caption-and-amount row.
    static QString rowAmount(QWidget *screen, const QString &row)
    {
        QWidget *box = find(screen, row);
        auto *amount = box ? box->findChild<QLabel *>(QStringLiteral("amount")) : nullptr;
        return amount ? amount->text() : QStringLiteral("<no %1>").arg(row);
    }

    // Chooses the approver and answers the PIN pads with `pins` in turn.
    void approveWith(QWidget &screen, const QString &userName, QStringList pins, QStringList *seenErrors)
    {
        // The handler for the PIN pad is set up before the approver is chosen, because the choice
        // is what opens the pad. seenErrors must live until the last pad was answered.
        auto *approver = find<QComboBox>(&screen, QStringLiteral("complimentApprover"));
        QVERIFY(approver);
        // The entries read "Andi (Owner)", so the name is matched at the start only.
        const int index = approver->findText(userName, Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        answerPins(std::move(pins), seenErrors);
        approver->setCurrentIndex(index);
        // setCurrentIndex() doesn't emit activated(), which Qt keeps for a user's choice, so the
        // signal is sent by hand.
        Q_EMIT approver->activated(index);
    }

    // Answers one pad and sets itself up again with the remaining PINs. Each pad's error line is
    // noted before any key is pressed, so it tells how the previous PIN fared: for 9999 then 1111
    // the list is an empty string, then the message about the wrong PIN.
    static void answerPins(QStringList pins, QStringList *seenErrors)
    {
        // Ends the chain: after the last PIN no handler is left waiting that could catch a later
        // pad.
        if (pins.isEmpty())
            return;
        const QString pin = pins.takeFirst();
        ModalDriver::onNext<PinNumpadDialog>([pin, pins, seenErrors](PinNumpadDialog *dialog) {
            auto *error = dialog->findChild<QLabel *>(QStringLiteral("errorLabel"));
            // isVisibleTo() asks whether the label would show within the dialog, so the answer
            // holds even if the dialog itself isn't on screen yet.
            seenErrors->append(error && error->isVisibleTo(dialog) ? error->text() : QString());
            // Before the keys, because a wrong PIN may bring up the next pad while they are still
            // being pressed.
            answerPins(pins, seenErrors);
            pressKeys(dialog, pin);
        });
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.open();
        // Five users over the roles: owner, admin and manager may approve a compliment, while the
        // cashier and the waiter are there to be left out.
        QVERIFY(m_fixture.addUser("u1", "Andi", "owner", "1111"));
        QVERIFY(m_fixture.addUser("u2", "Citra", "cashier", "2222"));
        QVERIFY(m_fixture.addUser("u3", "Rina", "admin", "3333"));
        QVERIFY(m_fixture.addUser("u4", "Wawan", "waiter", "4444"));
        // The null value leaves Maya without a PIN, which approvedBeforeAnAmountShowsTheGrant()
        // relies on.
        QVERIFY(m_fixture.addUser("u5", "Maya", "manager", QVariant()));
        m_fixture.makeAuth();
        m_fixture.auth->reloadUsers();
        // Waits for the full list, as a page opened earlier could offer too few approvers.
        QTRY_COMPARE(m_fixture.auth->users().size(), 5);
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_window->resize(1366, 800);
        m_closed = false;
    }
    void cleanup()
    {
        // The window goes first, since what is in it may still use the fixture's AuthProvider.
        m_window.reset();
        m_fixture.close();
    }

    void wideAbove700_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The limit itself belongs to the narrow layout; 701 is the first wide width.
        QTest::newRow("700 is narrow") << 700 << false;
        QTest::newRow("701 is wide") << 701 << true;
    }
    void wideAbove700()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        auto screen = open(width);
        // The payment panel and the order lines belong to the wide layout and the detail box to
        // the narrow one, so each row checks what is there and what must not be.
        QCOMPARE(find(screen.get(), QStringLiteral("paymentPanel")) != nullptr, wide);
        QCOMPARE(find(screen.get(), QStringLiteral("orderLinesScroll")) != nullptr, wide);
        QCOMPARE(find(screen.get(), QStringLiteral("narrowDetailBox")) != nullptr, !wide);
        // Crosses the limit on the open page, from wide to 640 or from narrow to 1024, and then
        // expects the opposite set of widgets.
        screen->resize(wide ? 640 : 1024, 700);
        QTRY_COMPARE(find(screen.get(), QStringLiteral("paymentPanel")) != nullptr, !wide);
        QCOMPARE(find(screen.get(), QStringLiteral("narrowDetailBox")) != nullptr, wide);
    }

    void summaryShowsTheOrder()
    {
        auto screen = open(1200);
        QCOMPARE(find(screen.get(), QStringLiteral("orderNumberCell"))->findChild<QLabel *>("value")->text(),
            QStringLiteral("20241215001-12"));
        // The sum of the quantities, 2 + 1 + 1.5, not the number of lines, which is 3.
        QCOMPARE(find(screen.get(), QStringLiteral("itemCountCell"))->findChild<QLabel *>("value")->text(),
            QStringLiteral("4.5 item"));
        // Whole quantities show without decimals and 1.5 keeps its fraction; the chips come in the
        // order of the lines.
        QStringList chips;
        for (auto *chip : screen->findChildren<QLabel *>(QStringLiteral("quantityChip")))
            chips << chip->text();
        QCOMPARE(chips, (QStringList { "2x", "1x", "1.5x" }));
        QCOMPARE(labelText(screen.get(), QStringLiteral("modifierRow")), QStringLiteral("+ Keju"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("commissionBadge")), QStringLiteral("Sari"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("dueCaption")), QStringLiteral("Grand Total"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("detailsToggle")), QStringLiteral("Lihat Rincian"));
        // The subtotal and commission rows are looked for only after the breakdown has been
        // opened, and the caption turns over with it.
        tap(screen.get(), QStringLiteral("detailsBar"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("detailsToggle")), QStringLiteral("Sembunyikan Rincian"));
        QVERIFY(find(screen.get(), QStringLiteral("rowSubtotal")));
        // The section is there because the lookup returned a commission group.
        QCOMPARE(find(screen.get(), QStringLiteral("txCommissionSection")) != nullptr, true);
    }

    void payButtonFollowsMethodTenderAndSubMethod()
    {
        auto screen = open(1200);
        // No method is chosen yet, and that alone keeps the button disabled.
        QVERIFY(!payButton(screen.get())->isEnabled());

        tap(screen.get(), QStringLiteral("methodTab_cash"));
        QVERIFY(!payButton(screen.get())->isEnabled());
        QVERIFY2(!find(screen.get(), QStringLiteral("summaryShortfall")), "nothing is short before a tender");
        QVERIFY(!find(screen.get(), QStringLiteral("receivedRow")));
        QCOMPARE(labelText(screen.get(), QStringLiteral("cashTotal")), QStringLiteral("Total: Rp 41.000"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("dueAmount")), QStringLiteral("Rp 41.000"));
        // 50,000 for a bill of 41,000 enables the button and leaves 9,000 in change.
        tap(screen.get(), QStringLiteral("quickAmount_50000"));
        QVERIFY(payButton(screen.get())->isEnabled());
        QCOMPARE(labelText(screen.get(), QStringLiteral("payBarChangeAmount")), QStringLiteral("Rp 9.000"));
        QVERIFY(find<QPushButton>(screen.get(), QStringLiteral("quickAmount_50000"))->isChecked());
        QVERIFY(!find(screen.get(), QStringLiteral("summaryShortfall")));

        // A short tender through the keypad: the summary says what is missing.
        ModalDriver::onNext<CashCalcDialog>([](CashCalcDialog *dialog) {
            // The keypad starts from the 50,000 already tendered, so five backspaces clear its
            // five digits. The leading 0 typed next is dropped by the 4, which gives 40000.
            for (int i = 0; i < 5; ++i)
                dialog->pressBackspace();
            pressKeys(dialog, QStringLiteral("040000"));
            QCOMPARE(dialog->text(), QStringLiteral("40000"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("key_ok")), Qt::LeftButton);
        });
        tap(screen.get(), QStringLiteral("customAmountTile"));
        // 40,000 is 1,000 short. The tender is kept and shown, but the button goes back to
        // disabled.
        QTRY_COMPARE(rowAmount(screen.get(), QStringLiteral("receivedRow")), QStringLiteral("Rp 40.000"));
        QVERIFY(!payButton(screen.get())->isEnabled());
        QVERIFY(find(screen.get(), QStringLiteral("summaryShortfall")));
        QCOMPARE(find(screen.get(), QStringLiteral("summaryShortfall"))
                     ->findChild<QLabel *>(QStringLiteral("changeCaption"))
                     ->text(),
            QStringLiteral("Kurang"));
        // A short tender gives change of 0, not a negative amount; the shortfall has its own row.
        QCOMPARE(labelText(screen.get(), QStringLiteral("payBarChangeAmount")), QStringLiteral("Rp 0"));

        // Leaving cash drops the question of the tender: what is missing now is the sub-method, so
        // the button waits for that choice.
        tap(screen.get(), QStringLiteral("methodTab_qris"));
        QVERIFY(!payButton(screen.get())->isEnabled());
        tap(screen.get(), QStringLiteral("subMethod_qris_bca"));
        QVERIFY(payButton(screen.get())->isEnabled());
        // The code is shown in capitals, "qris_bca" as QRIS_BCA, and the amount here is the bill
        // before the fee.
        QCOMPARE(
            labelText(screen.get(), QStringLiteral("subMethodInfo")), QStringLiteral("QRIS via QRIS_BCA - Rp 41.000"));
        // The fee shows with the breakdown in the header: 0.7 % of 41,000.
        tap(screen.get(), QStringLiteral("totalHeader"));
        // Polled, because the fee lookup answers a millisecond late.
        QTRY_COMPARE(labelText(screen.get(), QStringLiteral("headerMdr")), QStringLiteral("+ MDR: Rp 287"));
        // 41,000 plus 287. Rounding is 0 for non-cash methods, so the odd 287 stays.
        QCOMPARE(find(screen.get(), QStringLiteral("totalCell"))->findChild<QLabel *>("value")->text(),
            QStringLiteral("Rp 41.287"));

        // One tab for each kind of method the lookup returned, and none for transfer, which it
        // didn't.
        QVERIFY(find(screen.get(), QStringLiteral("methodTab_edc")));
        QVERIFY(find(screen.get(), QStringLiteral("methodTab_ewallet")));
        QVERIFY(!find(screen.get(), QStringLiteral("methodTab_transfer")));
    }

    void complimentNeedsAnApproverPin()
    {
        auto screen = open(1200);
        // Cash stays the paying method while the compliment is set, so the amount due later
        // follows the cash rounding.
        tap(screen.get(), QStringLiteral("methodTab_cash"));
        tap(screen.get(), QStringLiteral("methodTab_kompliment"));
        auto *approver = find<QComboBox>(screen.get(), QStringLiteral("complimentApprover"));
        QVERIFY(approver);
        QStringList offered;
        for (int i = 0; i < approver->count(); ++i)
            offered << approver->itemText(i);
        // Citra and Wawan are missing because of their roles. The rest come by name, not in the
        // order they were added.
        QCOMPARE(offered, (QStringList { "Andi (Owner)", "Maya (Manager)", "Rina (Admin)" }));

        // Half of 41,000 is 20,500. The amount shows straight away, but paying is blocked until
        // someone approves it.
        tap(screen.get(), QStringLiteral("complimentPreset_50"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("complimentAmount")), QStringLiteral("Rp 20.500"));
        QVERIFY2(!payButton(screen.get())->isEnabled(), "an unapproved compliment blocks paying");

        QStringList errors;
        // The first PIN is wrong, so a second pad must open with the error on it; the right PIN
        // there ends the approval.
        approveWith(*screen, QStringLiteral("Andi"), { QStringLiteral("9999"), QStringLiteral("1111") }, &errors);
        QTRY_VERIFY(find(screen.get(), QStringLiteral("complimentSummary")));
        QCOMPARE(errors, (QStringList { QString(), QStringLiteral("PIN tidak valid, coba lagi") }));
        // The approver is named in the summary line.
        QCOMPARE(labelText(screen.get(), QStringLiteral("complimentSummaryText")),
            QStringLiteral("Kompliment -Rp 20.500 · oleh Andi"));
        // 41,000 less 20,500 leaves 20,500, which the cash step of 1,000 takes up to 21,000.
        QCOMPARE(labelText(screen.get(), QStringLiteral("dueAmount")), QStringLiteral("Rp 21.000"));

        // Removing takes the amount and the approval together, brings back the full bill and
        // leaves the panel closed.
        tap(screen.get(), QStringLiteral("complimentRemove"));
        QVERIFY(!find(screen.get(), QStringLiteral("complimentSummary")));
        QVERIFY(!find(screen.get(), QStringLiteral("complimentGranted")));
        QCOMPARE(labelText(screen.get(), QStringLiteral("dueAmount")), QStringLiteral("Rp 41.000"));
        QVERIFY(!find(screen.get(), QStringLiteral("complimentPanel")));
    }

    // The manager has no PIN of their own: the fallback PIN approves.
    void approvedBeforeAnAmountShowsTheGrant()
    {
        auto screen = open(1200);
        tap(screen.get(), QStringLiteral("methodTab_kompliment"));
        QStringList errors;
        approveWith(*screen, QStringLiteral("Maya"), { QStringLiteral("5283") }, &errors);
        // There is no amount yet, so the page shows the approval itself in place of a summary.
        QTRY_VERIFY(find(screen.get(), QStringLiteral("complimentGranted")));

        // Two dialogs, one inside the other: the keypad's handler is set up within the outer one,
        // before the click on the value box that opens it.
        ModalDriver::onNext<CustomComplimentDialog>([](CustomComplimentDialog *dialog) {
            // Nothing has been entered, so there is nothing to apply.
            QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("applyButton"))->isEnabled());
            // The percentage takes three digits at most.
            ModalDriver::onNext<NumericKeypadDialog>([](NumericKeypadDialog *keypad) {
                QCOMPARE(keypad->findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
                    QStringLiteral("Persen Kompliment"));
                // Four keys, of which the last is dropped at the limit of three digits. "010"
                // reads as 10, and 10 % of 41,000 is 4,100.
                pressKeys(keypad, QStringLiteral("0105"));
                QCOMPARE(keypad->text(), QStringLiteral("010"));
                QTest::mouseClick(keypad->findChild<QPushButton *>(QStringLiteral("key_ok")), Qt::LeftButton);
            });
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("complimentValueBox")), Qt::LeftButton);
            // Read straight after the click, which works because the keypad has been answered and
            // closed by the time the click returns.
            QCOMPARE(dialog->value(), 10.0);
            QCOMPARE(
                dialog->findChild<QPushButton *>(QStringLiteral("complimentValueBox"))->text(), QStringLiteral("10%"));
            QCOMPARE(
                dialog->findChild<QLabel *>(QStringLiteral("complimentEquals"))->text(), QStringLiteral("= Rp 4.100"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        });
        tap(screen.get(), QStringLiteral("complimentPreset_custom"));
        QTRY_VERIFY(find(screen.get(), QStringLiteral("complimentSummary")));
        // The earlier approval covers an amount chosen afterwards: no handler for a second PIN pad
        // is waiting, and none is needed.
        QCOMPARE(labelText(screen.get(), QStringLiteral("complimentSummaryText")),
            QStringLiteral("Kompliment -Rp 4.100 · oleh Maya"));
    }

    // The summary's commission picker over a model the test holds (the page
    // shows the group it loads in summaryShowsTheOrder): the chosen employee
    // brings the group's value, a skip clears the choice.
    void transactionCommissionChoice()
    {
        // Same order and rounding as the page, but the group is put in by hand and no lookup is
        // involved.
        PaymentModel model(payOrder(), 1000, 0);
        model.applyTxCommissionGroup(waiterGroup());
        QWidget host(m_window.get());
        host.setGeometry(0, 0, 600, 700);
        auto *column = new QVBoxLayout(&host);
        // Becomes null by itself once the old panel is deleted, so draw() can't touch a dead
        // widget.
        QPointer<QWidget> drawn;
        // Declared before the panel, whose callback refers to it, and filled in afterwards, since
        // its body needs the panel in turn. The callback must not run before that.
        std::function<void()> draw;
        PaymentSummaryPanel summary(model, &host, {}, [&draw] { draw(); });
        draw = [&] {
            // As the page does: the tapped part may still be in its handler.
            if (drawn) {
                // Without a parent the old panel is out of the host at once, so a lookup by name
                // finds the new one only. Deletion waits for the event loop, because the tapped
                // button may sit in this very panel.
                drawn->hide();
                drawn->setParent(nullptr);
                drawn->deleteLater();
            }
            drawn = summary.buildLeftPanel();
            column->addWidget(drawn);
        };
        draw();
        host.show();
        QWidget *screen = &host;
        tap(screen, QStringLiteral("detailsBar"));
        QCOMPARE(labelText(screen, QStringLiteral("txCommissionEmployee")), QStringLiteral("Belum dipilih"));
        QCOMPARE(find<QPushButton>(screen, QStringLiteral("txCommissionButton"))->text(), QStringLiteral("Pilih"));

        ModalDriver::onNext<TxCommissionSheet>([](TxCommissionSheet *sheet) {
            QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(),
                QStringLiteral("Pilih Karyawan — Pelayan"));
            // Choosing a name is the whole answer; the sheet needs no further confirmation.
            QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("employee_5")), Qt::LeftButton);
        });
        tap(screen, QStringLiteral("txCommissionButton"));
        QTRY_COMPARE(model.txCommissionUserId(), std::optional<qint64>(5));
        QCOMPARE(labelText(screen, QStringLiteral("txCommissionEmployee")), QStringLiteral("Eka"));
        // The caption goes from choosing to changing once someone is set, and goes with the name
        // beside it.
        QCOMPARE(find<QPushButton>(screen, QStringLiteral("txCommissionButton"))->text(), QStringLiteral("Ganti"));
        // The group's fixed 2,000, which the model gives only through the chosen employee.
        QCOMPARE(model.txCommissionValue(), std::optional<double>(2000));

        ModalDriver::onNext<TxCommissionSheet>([](TxCommissionSheet *sheet) {
            // The sheet opened again marks the earlier choice, so it gets the current employee and
            // not an empty state.
            QVERIFY(sheet->findChild<QPushButton *>(QStringLiteral("employee_5"))->findChild<QLabel *>("chosenMark"));
            QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("skipButton")), Qt::LeftButton);
        });
        tap(screen, QStringLiteral("txCommissionButton"));
        // Skipping is an answer of its own: it clears Eka instead of leaving the choice as it was.
        QTRY_VERIFY(!model.txCommissionUserId());
        QCOMPARE(labelText(screen, QStringLiteral("txCommissionEmployee")), QStringLiteral("Belum dipilih"));
    }

    void pointsForACustomer()
    {
        // With a customer id the page asks for points; the other tests that open it without one
        // have no such section to look at.
        auto screen = open(1200, 800, QStringLiteral("c1"));
        tap(screen.get(), QStringLiteral("detailsBar"));
        QCOMPARE(
            labelText(screen.get(), QStringLiteral("pointRedeemTitle")), QStringLiteral("Tukar Poin (120 tersedia)"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("pointsEarned")), QStringLiteral("+12 poin"));
        auto *rules = find<QComboBox>(screen.get(), QStringLiteral("pointRuleCombo"));
        // Entry 0 stands for not redeeming, so the first rule is at index 1.
        QCOMPARE(rules->itemText(0), QStringLiteral("Tidak tukar poin"));
        QCOMPARE(rules->itemText(1), QStringLiteral("Potongan 2.500 (50 poin)"));
        Q_EMIT rules->activated(1);
        // Choosing the rule sets one step of 50 points, and fewer than that can't be redeemed.
        QVERIFY(!find<QPushButton>(screen.get(), QStringLiteral("pointMinus"))->isEnabled());
        // The second step makes 100 points and doubles the saving to 5,000. A third would need 150
        // of the 120 available, so the button for more is disabled.
        tap(screen.get(), QStringLiteral("pointPlus"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("pointsToRedeem")), QStringLiteral("100"));
        QCOMPARE(labelText(screen.get(), QStringLiteral("pointSaving")), QStringLiteral("Hemat Rp 5.000"));
        QVERIFY(!find<QPushButton>(screen.get(), QStringLiteral("pointPlus"))->isEnabled());
        QVERIFY(find(screen.get(), QStringLiteral("rowPointDiscount")));
    }

    void cashKeypad()
    {
        // An empty start shows as "0" on the display, though nothing has been entered.
        CashCalcDialog dialog(m_window.get(), QString());
        auto *display = dialog.findChild<QLabel *>(QStringLiteral("display"));
        QCOMPARE(display->text(), QStringLiteral("0"));
        dialog.pressDigit(QLatin1Char('0'));
        QCOMPARE(dialog.text(), QStringLiteral("0"));
        // A lone zero is replaced by the next digit, not kept in front of it.
        dialog.pressDigit(QLatin1Char('5'));
        QCOMPARE(dialog.text(), QStringLiteral("5"));
        // Twelve nines after the 5 would make 13 digits. Eleven fit and the twelfth is ignored.
        for (int i = 0; i < 12; ++i)
            dialog.pressDigit(QLatin1Char('9'));
        QCOMPARE(dialog.text(), QStringLiteral("599999999999"));
        // The dots are for the display only; text() stays plain digits, so its length is the
        // number of digits.
        QCOMPARE(display->text(), QStringLiteral("599.999.999.999"));
        dialog.pressBackspace();
        QCOMPARE(dialog.text().size(), 11);

        // A tender handed in is carried on with: a digit is added to 50000 and doesn't replace it.
        CashCalcDialog fromTender(m_window.get(), QStringLiteral("50000"));
        fromTender.pressDigit(QLatin1Char('0'));
        QCOMPARE(fromTender.text(), QStringLiteral("500000"));

        // A keyboard's digits, Backspace and Enter work like the pad; "000"
        // adds nothing to a lone zero and is refused whole past 12 digits.
        CashCalcDialog typed(m_window.get(), QStringLiteral("0"));
        typed.show();
        // Key events are meant for a window on screen, so the test waits for it before typing.
        QVERIFY(QTest::qWaitForWindowExposed(&typed));
        QTest::mouseClick(typed.findChild<QPushButton *>(QStringLiteral("key_000")), Qt::LeftButton);
        QCOMPARE(typed.text(), QStringLiteral("0"));
        // "75" takes the place of the zero, Backspace leaves 7, and the 000 key makes 7000.
        QTest::keyClicks(&typed, "75");
        QTest::keyClick(&typed, Qt::Key_Backspace);
        QTest::mouseClick(typed.findChild<QPushButton *>(QStringLiteral("key_000")), Qt::LeftButton);
        QCOMPARE(typed.text(), QStringLiteral("7000"));
        // Four digits and eight more fill the limit of 12 exactly.
        QTest::keyClicks(&typed, "12345678");
        QCOMPARE(typed.text().size(), 12);
        QTest::keyClick(&typed, Qt::Key_Backspace);
        // With 11 digits there is room for one zero, but the key adds all three or none, so the
        // text stays as it was.
        typed.pressKey(QStringLiteral("000"));
        QCOMPARE(typed.text().size(), 11);
        QTest::keyClick(&typed, Qt::Key_Enter);
        QCOMPARE(typed.answer(), std::optional<QString>(QStringLiteral("70001234567")));

        // A letter typed for a zero shows in the tender with its reason, and
        // the check key hands nothing out until it is mended; "." groups as
        // on a rupiah field.
        CashCalcDialog slip(m_window.get(), QString());
        slip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slip));
        // The second character is the letter O, not a zero. It is kept as typed so that the
        // cashier can see the mistake.
        QTest::keyClicks(&slip, "5O.000");
        QCOMPARE(slip.findChild<QLabel *>(QStringLiteral("display"))->text(), QStringLiteral("5O.000"));
        QCOMPARE(slip.refusal(),
            QStringLiteral("\"O\" bukan angka. Nominal hanya berisi angka 0-9, titik dan koma, misalnya 20.000."));
        QTest::keyClick(&slip, Qt::Key_Enter);
        QVERIFY(!slip.answer());
        // Removes "O.000" one character at a time, the dot included, and leaves the 5 for the
        // correct ending.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&slip, Qt::Key_Backspace);
        QTest::keyClicks(&slip, "0.000");
        QCOMPARE(slip.findChild<QLabel *>(QStringLiteral("display"))->text(), QStringLiteral("50.000"));
        QCOMPARE(slip.refusal(), QString());
        QTest::keyClick(&slip, Qt::Key_Enter);
        // The answer has no dots: the display's 50.000 comes out as 50000.
        QCOMPARE(slip.answer(), std::optional<QString>(QStringLiteral("50000")));
    }

    // Loads that answer after the page has gone change nothing (and touch
    // nothing that is gone).
    void lateAnswersAfterClosing()
    {
        // Counts the lookups that have finished waiting. The poll below runs until it reaches
        // three, so this local is still there when the last one adds to it.
        int answered = 0;
        PaymentScreen::Collaborators with = collaborators();
        // A wait of 20 ms shared by the three lookups, long enough for the page to be destroyed
        // while they are pending.
        const auto later = [&answered]() -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(20);
            co_await timer;
            ++answered;
        };
        with.lookups.paymentMethods = [later]() -> QCoro::Task<Result<QList<PaymentModel::MethodRow>>> {
            co_await later();
            co_return QList<PaymentModel::MethodRow>();
        };
        with.lookups.customerPoints = [later](QString) -> QCoro::Task<Result<int>> {
            co_await later();
            co_return 50;
        };
        with.lookups.transactionCommissionGroup = [later]() -> QCoro::Task<Result<std::optional<CommissionGroup>>> {
            co_await later();
            co_return std::optional<CommissionGroup>();
        };
        // The customer id is there so that the points are looked up too; without it fewer than
        // three answers would be due.
        auto screen = std::make_unique<PaymentScreen>(payOrder(QStringLiteral("c1")), std::move(with), m_window.get());
        // Makes sure that the loads are still open when the page is destroyed; otherwise the test
        // would show nothing.
        QCOMPARE(answered, 0);
        screen.reset();
        QTRY_COMPARE(answered, 3);
        // Keeps the event loop going a little longer, so that anything the late answers set off
        // runs while the test can still notice it.
        QTest::qWait(30);
    }

    // The counterpart of the paid page in the completion tests, which the back key can't leave.
    void backLeavesWhileUnpaid()
    {
        auto screen = open(1200);
        tap(screen.get(), QStringLiteral("backButton"));
        QVERIFY(m_closed);
    }

    // A 1024-wide till with every kind of method: the tabs wrap instead of
    // running under a scroll bar, and "Split Pembayaran" shows whole.
    void methodTabsWrapOnANarrowTill()
    {
        AppLookScope look;
        m_window->resize(1024, 768);
        PaymentScreen::Collaborators with = collaborators();
        // Replaces the default rows with a list that adds a transfer, so that the strip has its
        // full set of seven tabs to fit in.
        with.lookups.paymentMethods = []() -> QCoro::Task<Result<QList<PaymentModel::MethodRow>>> {
            co_return QList<PaymentModel::MethodRow> {
                { QStringLiteral("bca"), QStringLiteral("Transfer BCA"), QStringLiteral("transfer") },
                { QStringLiteral("qris_bca"), QStringLiteral("QRIS BCA"), QStringLiteral("QRIS") },
                { QStringLiteral("edc_bri"), QStringLiteral("EDC BRI"), QStringLiteral("Debit") },
                { QStringLiteral("gopay"), QStringLiteral("GoPay"), QStringLiteral("gopay") },
            };
        };
        auto screen = std::make_unique<PaymentScreen>(payOrder(std::nullopt), std::move(with), m_window.get());
        screen->setWindowFlags(Qt::Widget);
        screen->setGeometry(0, 0, 1024, 768);
        screen->show();
        // This tab comes from the lookup and not from the page itself, so once it is there the
        // methods have been loaded.
        QTRY_VERIFY(find(screen.get(), QStringLiteral("methodTab_transfer")));
        // Carries out pending layout requests now, so the positions measured next are the final
        // ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *strip = find(screen.get(), QStringLiteral("methodTabs"));
        QVERIFY(strip);
        // Four keys come from the rows above; cash, kompliment and split are offered without a
        // row.
        const QStringList keys = { "cash", "transfer", "qris", "edc", "ewallet", "kompliment", "split" };
        for (const QString &key : keys) {
            QWidget *tab = find(screen.get(), QStringLiteral("methodTab_") + key);
            QVERIFY2(tab && tab->isVisible(), qPrintable(key));
            // The tab's rectangle in the strip's own coordinates, however deep it is nested, so it
            // can be compared with the strip's area.
            const QRect inStrip(tab->mapTo(strip, QPoint(0, 0)), tab->size());
            QVERIFY2(strip->rect().contains(inStrip),
                qPrintable(key
                    + QStringLiteral(" at %1..%2 of %3").arg(inStrip.left()).arg(inStrip.right()).arg(strip->width())));
            // A tab narrower than its size hint would cut its caption, even if it lies within the
            // strip.
            QVERIFY(tab->width() >= tab->sizeHint().width());
        }
        QVERIFY(!find(screen.get(), QStringLiteral("methodTabsScroll")));
        ScreenshotFolder(*this).save(*screen, QStringLiteral("payment-tabs-1024.png"));
    }

    void screenshots()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS is not set");
        for (const auto &[width, height, tag] :
            { std::tuple { ScreenshotScope::kWidth, ScreenshotScope::kHeight, "wide" },
                std::tuple { 600, 1000, "narrow" } }) {
            // The window gets the size of the page, because a child is clipped to its parent.
            m_window->resize(width, height);
            {
                // Each picture has a block of its own, so its page is destroyed before the next
                // one opens in the same window.
                auto screen = open(width, height);
                tap(screen.get(), QStringLiteral("methodTab_cash"));
                tap(screen.get(), QStringLiteral("quickAmount_50000"));
                tap(screen.get(), QStringLiteral("totalHeader"));
                QTest::qWait(20);
                QVERIFY(shots.save(screen.get(), QStringLiteral("payment_%1_cash").arg(tag)));
            }
            {
                auto screen = open(width, height, QStringLiteral("c1"));
                tap(screen.get(), QStringLiteral("methodTab_qris"));
                tap(screen.get(), QStringLiteral("subMethod_qris_bca"));
                tap(screen.get(), QStringLiteral("totalHeader"));
                // The fee arrives late, and the picture is to show the breakdown with it.
                QTRY_VERIFY(find(screen.get(), QStringLiteral("headerMdr")));
                QTest::qWait(20);
                QVERIFY(shots.save(screen.get(), QStringLiteral("payment_%1_qris").arg(tag)));
            }
            {
                auto screen = open(width, height);
                tap(screen.get(), QStringLiteral("methodTab_cash"));
                tap(screen.get(), QStringLiteral("methodTab_kompliment"));
                tap(screen.get(), QStringLiteral("complimentPreset_full"));
                QTest::qWait(20);
                // Taken before the approval, with the panel open and the full amount set.
                QVERIFY(shots.save(screen.get(), QStringLiteral("payment_%1_compliment_panel").arg(tag)));
                QStringList errors;
                approveWith(*screen, QStringLiteral("Andi"), { QStringLiteral("1111") }, &errors);
                // The summary appears once the PIN was accepted, so the second picture shows the
                // approved state.
                QTRY_VERIFY(find(screen.get(), QStringLiteral("complimentSummary")));
                tap(screen.get(), QStringLiteral("totalHeader"));
                QTest::qWait(20);
                QVERIFY(shots.save(screen.get(), QStringLiteral("payment_%1_compliment").arg(tag)));
            }
        }
    }
};

// Registers the class for the test runner; the moc output included below needs the full class
// above it.
QIV_TEST_CLASS(TestPaymentScreen)
#include "tst_payment_screen.moc"
