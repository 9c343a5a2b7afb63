/*
 * Drives the payment page through whole sales and checks what the cashier sees, what the database
 * holds, what the printers receive and which links get opened. Before each test init() builds a
 * new rig, customer store and host window under a fixed clock, and cleanup() takes them down in
 * reverse. A test sets the members it needs, opens the page with an order, taps to the pay button
 * and polls for the success view, because storing may finish later than the tap. The page's
 * collaborators are mostly lambdas over the test object, so the same members steer its answers and
 * record its requests. The redeem rule is read while the page is opened, so it has to be set
 * before that.
 */
#include "features/pos/payment/payment_success_view.h"
#include "features/pos/payment/receipt_address_dialog.h"
#include "features/pos/payment_screen.h"
#include "orders/sale_reprint.h"
#include "store/database/local_database.h"
#include "store/sales/sale_customer_store.h"
#include "store/sql/database.h"
#include "support/fake_lan_printer.h"
#include "support/printed_jobs.h"
#include "support/printer_marker.h"
#include "support/refused_write.h"
#include "support/sale_completion_rig.h"
#include "support/screen_probe.h"
#include "support/test_registry.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/widget_fixture.h"
#include "utils/clock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// 12:30 on the day whose shift starts at 08:00 in collaborators(), so a sale stamped with this
// time falls inside the shift.
const QDateTime kScreenNow(QDate(2026, 12, 14), QTime(12, 30));

} // namespace

using ScreenProbe::find;
using ScreenProbe::tap;

// The payment page from "Proses Bayar" to "Transaksi Baru", over a till
// with the stand-in cloud and printers on 127.0.0.1.
class TestPaymentCompletionScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;
    // Built over the rig's database, and the page gets a raw pointer to it. It has to go after the
    // page and before the rig.
    std::unique_ptr<SaleCustomerStore> m_saleCustomers;
    // Parent of each page a test opens. The page is also held by a unique_ptr local to the test,
    // which must die first: a window deleted earlier would delete its child and leave that pointer
    // dangling.
    std::unique_ptr<QWidget> m_window;
    // Links that reached openUrl, in percent-encoded form and in the order they were opened.
    QStringList m_opened;
    // Titles of the supervisor requests, one entry for each time the page asked.
    QStringList m_asked;
    // URL schemes for which canOpenUrl says yes. While it is empty, no link of any kind can be
    // opened.
    QSet<QString> m_schemesWithHandler;
    // The order id passed to the finish callback; it stays empty until the page reports the
    // transaction as done.
    QString m_finishedId;
    // Read through a lambda each time the page asks, so a change also reaches a page that is
    // already open.
    double m_minCash = 0;
    // The customer's balance and the one rule that spends it, when a test offers points.
    std::optional<PaymentModel::RedeemRule> m_redeemRule;
    // The answer to the next supervisor request. Empty stands for a supervisor who declined.
    std::optional<User> m_supervisor;
    bool m_closed = false;

    // Wires the page to the rig and to this object's members. The lambdas capture this and look at
    // the members when called, while m_redeemRule is looked at here and now, so setting it after
    // open() has no effect.
    PaymentScreen::Collaborators collaborators()
    {
        PaymentScreen::Collaborators with;
        // A cash bill goes up to the next 100: 12,345 becomes 12,400, while 34,600 is a multiple
        // already and stays as it is.
        with.roundingCash = 100;
        with.completion = &m_rig->completion();
        with.orders = &m_rig->orders();
        with.splitProducts = &m_rig->splitProducts();
        // The name ends up in the stored cashierName. With an opening cash of 0 the drawer holds
        // just what the test sells, which the figure in drawerWarningAfterPayment() rests on.
        with.session = [] {
            PaymentScreen::Collaborators::Session session;
            session.userName = QStringLiteral("Sari");
            session.shiftStart = QDateTime(QDate(2026, 12, 14), QTime(8, 0));
            session.initialCash = 0;
            return session;
        };
        // Answers at once, without a dialog, and notes the title so that a test can tell that the
        // page asked, and how often.
        with.askSupervisor = [this](QWidget *, QString title, QString) {
            m_asked.append(title);
            return m_supervisor;
        };
        with.printers = &m_rig->parts().printers;
        with.minCashBalance = [this] { return m_minCash; };
        with.customerContact = CustomerContacts::stored(m_saleCustomers.get());
        with.drawerCash = DrawerCashCheck::over(&m_rig->database());
        // Turns up percent-encoded inside the chat link that chatReceiptFallsBackToTheWebLink()
        // checks.
        with.receipts.publicOrigin = QStringLiteral("https://struk.contoh.id");
        // Looks at the scheme alone. This is how a test plays a device that can open https but has
        // no app for the chat link.
        with.canOpenUrl = [this](const QUrl &url) { return m_schemesWithHandler.contains(url.scheme()); };
        // Reports success without opening anything. toEncoded() gives plain ASCII, so fromLatin1()
        // loses nothing and the tests can compare the exact escapes.
        with.openUrl = [this](const QUrl &url) {
            m_opened.append(QString::fromLatin1(url.toEncoded()));
            return true;
        };
        with.finish = [this](QString orderId) { m_finishedId = orderId; };
        with.close = [this] { m_closed = true; };
        if (m_redeemRule) {
            // The init-capture copies the rule into the lambda, so the page keeps its own rule
            // even if m_redeemRule is reset later.
            with.lookups.redeemRules
                = [rule = *m_redeemRule]() -> QCoro::Task<Result<QList<PaymentModel::RedeemRule>>> {
                co_return QList<PaymentModel::RedeemRule> { rule };
            };
            // 100 points for whichever customer is asked about, enough for a rule that costs 50.
            with.lookups.customerPoints = [](QString) -> QCoro::Task<Result<int>> { co_return 100; };
        }
        return with;
    }

    // Shows a page inside the host window and hands it to the caller, who must let it go before
    // cleanup() deletes the window.
    std::unique_ptr<PaymentScreen> open(Order order, int width = 1366, int height = 768)
    {
        m_window->resize(width, height);
        auto screen = std::make_unique<PaymentScreen>(std::move(order), collaborators(), m_window.get());
        // Makes the page a plain child of the host window instead of a window of its own. The call
        // also hides a widget, so show() has to come after it.
        screen->setWindowFlags(Qt::Widget);
        screen->setGeometry(0, 0, width, height);
        screen->show();
        // Lets the event loop run once, so that events posted by show() are handled before the
        // test looks for widgets.
        QTest::qWait(0);
        return screen;
    }

    // Reads the "amount" label inside a named row. A missing row gives "<no sumPaid>" or the like,
    // so a failed comparison names the row instead of crashing on a null pointer.
    static QString amountOf(QWidget *screen, const QString &row)
    {
        QWidget *box = find(screen, row);
        auto *amount = box ? box->findChild<QLabel *>(QStringLiteral("amount")) : nullptr;
        return amount ? amount->text() : QStringLiteral("<no %1>").arg(row);
    }

    // The message now on the snack bar, or an empty string when there is no bar or nothing on it.
    // Messages can come late, so the tests poll this with QTRY_COMPARE.
    static QString notice(QWidget *screen)
    {
        QivSnackBar *bar = QivSnackBar::forWindow(screen);
        return bar && bar->current() ? bar->current()->message : QString();
    }

    // 12,345: one line of 12,345.
    static Order smallOrder(const QString &id)
    {
        // The id and the number differ on purpose of the checks: for "s8" the number is "N-s8",
        // which shows in the mail subject, while the web link carries the bare id.
        return Order(id, QStringLiteral("lainnya"),
            { OrderItem(id + QStringLiteral("-l"),
                SaleCompletionRig::product(QStringLiteral("nasi"), 12345, QStringLiteral("Makanan")), 1) },
            QStringLiteral("N-") + id);
    }

    // The success view exists only once the payment went through, so its presence stands for
    // "paid" throughout these tests.
    static bool paid(QWidget *screen) { return find(screen, QStringLiteral("successView")) != nullptr; }

    // Neither stored nor waiting: the pay button reads "Proses Bayar" again.
    static bool idle(QWidget *screen)
    {
        // A page without the button counts as not idle, and so does one whose spinner still turns.
        auto *button = find<QPushButton>(screen, QStringLiteral("payButton"));
        return button && button->text() == QStringLiteral("Proses Bayar")
            && !find(screen, QStringLiteral("paySpinner"));
    }

    // "Kirim Struk", then the menu's entry.
    static void sendReceiptBy(QWidget *screen, const QString &entry)
    {
        // Triggers the menu's action directly, so the menu need not be open. An entry that isn't
        // there triggers nothing, and the caller's wait for its result then fails.
        auto *menu = find<QMenu>(screen, QStringLiteral("sendReceiptMenu"));
        // QVERIFY returns from this helper only; the calling test runs on with the failure
        // recorded.
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == entry)
                action->trigger();
        }
    }

    // Chooses cash, a quick amount and pays. The amount is the plain digits of a tile that the
    // page offers for this bill, such as "15000". It doesn't wait for the sale to be stored;
    // callers poll for the outcome.
    void payCash(PaymentScreen &screen, const QString &amount)
    {
        tap(&screen, QStringLiteral("methodTab_cash"));
        tap(&screen, QStringLiteral("quickAmount_") + amount);
        tap(&screen, QStringLiteral("payButton"));
    }

private Q_SLOTS:
    void init()
    {
        // Set before the rig and the page are built, so whatever reads the clock while being built
        // already gets the fixed time.
        Clock::setFixed(kScreenNow);
        m_rig = std::make_unique<SaleCompletionRig>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs on a
        // half-built rig.
        QVERIFY(m_rig->isReady());
        m_saleCustomers = std::make_unique<SaleCustomerStore>(m_rig->database());
        m_window = showHostWindow();
        QVERIFY(m_window);
        // One object serves all tests and data rows, so records left by one would be counted in
        // the next.
        m_opened.clear();
        m_asked.clear();
        m_schemesWithHandler.clear();
        m_finishedId.clear();
        m_minCash = 0;
        m_redeemRule.reset();
        m_supervisor.reset();
        m_closed = false;
    }
    void cleanup()
    {
        // Users go before what they use: the window, then the store over the database, then the
        // rig that owns the database. The clock is released last.
        m_window.reset();
        m_saleCustomers.reset();
        m_rig.reset();
        Clock::reset();
    }

    // Cash 15,000 for 12,345 with a step of 100: the success view shows the
    // figures, the receipt ends with the drawer kick, the kitchen gets its ticket.
    void cashPaymentShowsSuccessAndPrints()
    {
        FakeLanPrinter receipt;
        FakeLanPrinter kitchen;
        QVERIFY(receipt.start() && kitchen.start());
        QVERIFY(m_rig->addPrinter(QStringLiteral("kasir1"), QStringLiteral("kasir"), receipt, true));
        QVERIFY(m_rig->addPrinter(QStringLiteral("dapur1"), QStringLiteral("dapur"), kitchen, true));
        auto screen = open(smallOrder(QStringLiteral("s1")));
        payCash(*screen, QStringLiteral("15000"));
        QTRY_VERIFY(paid(screen.get()));
        QVERIFY(find(screen.get(), QStringLiteral("successView")));
        QCOMPARE(
            find<QLabel>(screen.get(), QStringLiteral("successTitle"))->text(), QStringLiteral("Pembayaran Berhasil!"));
        // 12,345 rounded up to a multiple of 100 is 12,400, which makes 55 of rounding; 15,000
        // less 12,400 leaves 2,600 in change.
        QCOMPARE(amountOf(screen.get(), QStringLiteral("sumRounding")), QStringLiteral("Rp 55"));
        QCOMPARE(amountOf(screen.get(), QStringLiteral("sumPaid")), QStringLiteral("Rp 12.400"));
        QCOMPARE(amountOf(screen.get(), QStringLiteral("sumChange")), QStringLiteral("Rp 2.600"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("sumTotalBill"))->text(), QStringLiteral("Rp 12.400"));
        // The sale is paid in full and smallOrder() sets no customer, so neither row may be there,
        // not even an empty one.
        QVERIFY(!find(screen.get(), QStringLiteral("sumRemaining")));
        QVERIFY(!find(screen.get(), QStringLiteral("detailCustomer")));
        QCOMPARE(
            find(screen.get(), QStringLiteral("detailMethod"))->findChild<QLabel *>(QStringLiteral("value"))->text(),
            QStringLiteral("Tunai"));
        // Nobody pressed print yet, so this job comes from the payment itself. It may arrive later
        // than the success view, hence the polling.
        QTRY_COMPARE(printedJobs(receipt).size(), 1);
        // The five bytes are ESC, "p", "0", "3" and "0", the pulse that opens the drawer.
        // endsWith() also checks that no text follows it.
        QVERIFY(printedJobs(receipt).first().endsWith(QByteArray("\x1bp030", 5)));
        QVERIFY(!printedJobs(receipt).first().contains("Sisa Tagihan"));
        QTRY_COMPARE(printedJobs(kitchen).size(), 1);
        // A paid page is not left by the back key.
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        // Escape may neither call the close callback nor take the success view away.
        QVERIFY(!m_closed);
        QVERIFY(paid(screen.get()));

        // A manual print: the receipt again, not the kitchen ticket.
        tap(screen.get(), QStringLiteral("printReceiptButton"));
        QTRY_COMPARE(printedJobs(receipt).size(), 2);
        QTRY_COMPARE(notice(screen.get()), QStringLiteral("Struk berhasil dicetak."));
        // A marker job sent after the manual print. Once it has arrived, the two jobs are the
        // first kitchen ticket and the marker, so the manual print added none. Counting without it
        // could miss a ticket still on its way.
        QVERIFY(printMarkerTicket(m_rig->parts().printers, QStringLiteral("dapur1"), kitchen));
        QCOMPARE(printedJobs(kitchen).size(), 2);

        // Only this button hands the order id to the finish callback, and the id must be that of
        // the order the page was opened with.
        tap(screen.get(), QStringLiteral("newTransactionButton"));
        QTRY_COMPARE(m_finishedId, QStringLiteral("s1"));
    }

    // A split-off table order carries only its note as a name: the success
    // view shows no customer; beside a real name only the name shows.
    void tableNotesStayOutOfTheCustomerName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // empty: no customer row
        // The whole text is one bracketed note, so no name is left and the row must be missing
        // rather than blank.
        QTest::newRow("note only") << "[Pisah dari A5]"
                                   << "";
        // Two notes after a real name: both go, along with the spaces before them, and "Budi"
        // remains.
        QTest::newRow("name and notes") << "Budi [Pindah dari A1] [Gabung dengan B2]"
                                        << "Budi";
    }
    void tableNotesStayOutOfTheCustomerName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Order order = smallOrder(QStringLiteral("s8"));
        order.customerName = stored;
        auto screen = open(order);
        payCash(*screen, QStringLiteral("15000"));
        QTRY_VERIFY(paid(screen.get()));
        QWidget *row = find(screen.get(), QStringLiteral("detailCustomer"));
        // Compares presence with expectation in both directions: a row that shouldn't be there
        // fails as well as one that is missing. The text is read only when a row exists, which the
        // check below guards.
        QCOMPARE(row != nullptr, !shown.isEmpty());
        if (row)
            QCOMPARE(row->findChild<QLabel *>(QStringLiteral("value"))->text(), shown);
    }

    // Checks both barriers to paying without a tender: the disabled button, and the payment's own
    // refusal behind it.
    void tooLittleCashIsRefused()
    {
        auto screen = open(smallOrder(QStringLiteral("s2")));
        tap(screen.get(), QStringLiteral("methodTab_cash"));
        // The button is greyed out without a tender; a press that reaches the
        // page anyway is refused by the payment itself.
        auto *pay = find<QPushButton>(screen.get(), QStringLiteral("payButton"));
        QVERIFY(!pay->isEnabled());
        // Qt ignores a click on a disabled button, so the signal is emitted by hand to get past
        // the first barrier.
        Q_EMIT pay->clicked();
        QTRY_COMPARE(notice(screen.get()), QStringLiteral("Uang yang dibayarkan kurang!"));
        QVERIFY(!paid(screen.get()));
        QVERIFY(idle(screen.get()));
        // No row with this id: the refusal comes before anything is written.
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "s2"), "<none>");
    }

    // A store that fails keeps the page with its inputs; pressing again stores.
    void failingStoreKeepsThePageForARetry()
    {
        auto screen = open(smallOrder(QStringLiteral("s3")));
        // Turns down the insert of sale s3 and no other. It is set up after the page has opened
        // and before paying, so just the store step fails.
        RefusedWrite refused(*m_rig->database().database(), "INSERT ON transactions WHEN NEW.id = 's3'");
        QVERIFY(refused.armed());
        payCash(*screen, QStringLiteral("15000"));
        QTRY_COMPARE(notice(screen.get()), QStringLiteral("Gagal menyimpan transaksi. Coba lagi."));
        // The table has to take writes again before the second press, or the retry would fail the
        // same way.
        QVERIFY(refused.lift());
        QVERIFY(!paid(screen.get()));
        QVERIFY(idle(screen.get()));
        // The tender is still there after the failure, in the row and on the checked tile, and the
        // pay button is enabled without any new input.
        QCOMPARE(amountOf(screen.get(), QStringLiteral("receivedRow")), QStringLiteral("Rp 15.000"));
        QVERIFY(find<QPushButton>(screen.get(), QStringLiteral("quickAmount_15000"))->isChecked());
        QVERIFY(find<QPushButton>(screen.get(), QStringLiteral("payButton"))->isEnabled());
        // The retry is one press, with no method or amount entered again.
        tap(screen.get(), QStringLiteral("payButton"));
        QTRY_VERIFY(paid(screen.get()));
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "s3"), "completed");
    }

    // A compliment not yet approved asks a supervisor; refusing stores
    // nothing; approving makes the compliment count and names the approver.
    // The amount is set in the panel, which is then closed: an open panel
    // with an amount but no approval keeps the button greyed out.
    void complimentApprovalAtPayment()
    {
        Order order = smallOrder(QStringLiteral("s4"));
        auto screen = open(order);
        // The cash tender goes in before the compliment, so later the button depends on the
        // compliment alone.
        tap(screen.get(), QStringLiteral("methodTab_cash"));
        tap(screen.get(), QStringLiteral("quickAmount_15000"));
        tap(screen.get(), QStringLiteral("methodTab_kompliment"));
        tap(screen.get(), QStringLiteral("complimentPreset_full"));
        QVERIFY(!find<QPushButton>(screen.get(), QStringLiteral("payButton"))->isEnabled());
        // A second tap on the same tab closes the panel but keeps the amount, which moves the
        // approval question to the moment of paying.
        tap(screen.get(), QStringLiteral("methodTab_kompliment"));
        QVERIFY(find<QPushButton>(screen.get(), QStringLiteral("payButton"))->isEnabled());
        tap(screen.get(), QStringLiteral("payButton"));
        // m_supervisor is still empty, so the request counts as declined. The comparison also
        // shows that it was asked exactly once.
        QTRY_COMPARE(m_asked, QStringList { QStringLiteral("Otorisasi Compliment") });
        // Waits until the page has taken in the refusal; a press during the spinner wouldn't start
        // a new payment attempt in a known state.
        QTRY_VERIFY(idle(screen.get()));
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "s4"), "<none>");

        User andi;
        andi.id = QStringLiteral("u1");
        andi.name = QStringLiteral("Andi");
        andi.role = QStringLiteral("owner");
        // The callback reads this member when it is called, so the page that is already open gets
        // Andi on its next request.
        m_supervisor = andi;
        tap(screen.get(), QStringLiteral("payButton"));
        QTRY_VERIFY(paid(screen.get()));
        QCOMPARE(m_rig->text("SELECT cashierName FROM transactions WHERE id = ?", "s4"), "Sari (ACC: Andi)");
        // The full compliment is 12,345 of 12,345, so the sale is stored with a total of 0 and the
        // amount given away in its discount field.
        QCOMPARE(m_rig->number("SELECT grandTotal FROM transactions WHERE id = ?", "s4"), 0.0);
        QCOMPARE(m_rig->number("SELECT discount FROM transactions WHERE id = ?", "s4"), 12345.0);
        // The bill shown is what was charged, the compliment a row of its own.
        QCOMPARE(amountOf(screen.get(), QStringLiteral("sumCompliment")), QStringLiteral("-Rp 12.345"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("sumTotalBill"))->text(), QStringLiteral("Rp 0"));
    }

    // 2 x 18,000 with PB1 10 %, 50 points for 5,000 off, cash 35,000: the
    // till charges 34,600. The success view, the receipt and its copy from
    // the stored sale each show the points as a row and 34,600 as the total.
    void pointsPaymentAddsUpOnEveryPrint()
    {
        PaymentModel::RedeemRule rule;
        rule.name = QStringLiteral("Potongan 5.000");
        rule.redeemType = QStringLiteral("payment_discount");
        rule.pointsRequired = 50;
        rule.discountValue = 5000;
        // Has to come before open(), which is when collaborators() decides whether the page gets a
        // rule and points at all.
        m_redeemRule = rule;
        FakeLanPrinter printer;
        QVERIFY(printer.start());
        QVERIFY(m_rig->addPrinter(QStringLiteral("kasir1"), QStringLiteral("kasir"), printer, true));
        Order order(QStringLiteral("d1"), QStringLiteral("member"),
            { OrderItem(QStringLiteral("d1-l"),
                SaleCompletionRig::product(QStringLiteral("nasi"), 18000, QStringLiteral("Makanan")), 2) },
            QStringLiteral("N-d1"));
        order.customerId = QStringLiteral("cust_1");
        order.customerName = QStringLiteral("Dewi");
        // The tax is taken on the whole 36,000, giving 3,600, and the points come off afterwards:
        // 39,600 less 5,000 is 34,600. Taking the points off first would give 31,000 plus 3,100,
        // or 34,100.
        order.taxEnabled = true;
        order.taxRate = 0.1;
        order.taxName = QStringLiteral("PB1");
        auto screen = open(order);
        tap(screen.get(), QStringLiteral("detailsBar"));
        auto *rules = find<QComboBox>(screen.get(), QStringLiteral("pointRuleCombo"));
        // Two entries mean that the loaded rule has joined the entry for not using points.
        // Choosing before that would pick an index that isn't there.
        QTRY_VERIFY(rules && rules->count() == 2);
        // QComboBox emits activated() for a user's choice and not for an index set by code, so the
        // test sends the signal itself.
        Q_EMIT rules->activated(1);
        payCash(*screen, QStringLiteral("35000"));
        QTRY_VERIFY(paid(screen.get()));
        QCOMPARE(m_rig->number("SELECT grandTotal FROM transactions WHERE id = ?", "d1"), 34600.0);

        QCOMPARE(amountOf(screen.get(), QStringLiteral("sumPointDiscount")), QStringLiteral("-Rp 5.000"));
        QCOMPARE(find<QLabel>(screen.get(), QStringLiteral("sumTotalBill"))->text(), QStringLiteral("Rp 34.600"));
        QCOMPARE(amountOf(screen.get(), QStringLiteral("sumPaid")), QStringLiteral("Rp 34.600"));
        QCOMPARE(amountOf(screen.get(), QStringLiteral("sumChange")), QStringLiteral("Rp 400"));

        // Cuts the text from the first match of the label to the end of its line and shrinks the
        // padding between caption and amount to one space. A label that isn't printed gives an
        // empty array, which fails the comparison.
        const auto lineWith = [](const QByteArray &printed, const char *label) {
            const qsizetype at = printed.indexOf(label);
            return at < 0 ? QByteArray() : printed.mid(at, printed.indexOf('\n', at) - at).simplified();
        };
        QTRY_COMPARE(printedJobs(printer).size(), 1);
        const QByteArray receipt = printedJobs(printer).first();
        QCOMPARE(lineWith(receipt, "Diskon Poin:"), QByteArray("Diskon Poin: -Rp 5.000"));
        QCOMPARE(lineWith(receipt, "GRAND TOTAL"), QByteArray("GRAND TOTAL Rp 34.600"));
        // The receipt shows the 35,000 handed over, not the 34,600 charged; the 400 between them
        // is the change on the next line.
        QCOMPARE(lineWith(receipt, "Bayar (CASH):"), QByteArray("Bayar (CASH): Rp 35.000"));
        QCOMPARE(lineWith(receipt, "Kembali:"), QByteArray("Kembali: Rp 400"));

        // The copy is printed from what the database gives back, so a points discount lost in
        // storing would show here.
        const std::optional<Transaction> stored = m_rig->parts().sales.getById(QStringLiteral("d1")).value();
        QVERIFY(stored);
        // The customer had 100 points and spent 50, so 50 is the balance after the sale.
        const SaleReprint::Balance balance = [](const QString &) -> Result<int> { return 50; };
        // waitFor() runs the event loop until the coroutine is done, which lets a plain test
        // function use its result.
        QCOMPARE(QCoro::waitFor(SaleReprint::run(m_rig->parts().printers, balance, *stored, {})),
            SaleReprint::Outcome::Printed);
        QTRY_COMPARE(printedJobs(printer).size(), 2);
        const QByteArray copy = printedJobs(printer).last();
        // The discount must come back from the store as points; printed as a compliment it would
        // name the wrong reason.
        QVERIFY2(!copy.contains("Kompliment"), copy.constData());
        QCOMPARE(lineWith(copy, "Diskon Poin"), QByteArray("Diskon Poin -Rp 5.000"));
        QCOMPARE(lineWith(copy, "TOTAL"), QByteArray("TOTAL Rp 34.600"));
    }

    // This test adds no printer. The payment goes through all the same, and the manual print is
    // what reports the missing one.
    void noCashierPrinterOnManualPrint()
    {
        auto screen = open(smallOrder(QStringLiteral("s5")));
        payCash(*screen, QStringLiteral("15000"));
        QTRY_VERIFY(paid(screen.get()));
        tap(screen.get(), QStringLiteral("printReceiptButton"));
        QTRY_COMPARE(notice(screen.get()), QStringLiteral("Tidak ada printer kasir yang terpasang."));
    }

    // The warning counts 50,000 less the 12,400 charged, which is 37,600. Neither the unrounded
    // 12,345 nor the 15,000 handed over would give that figure.
    void drawerWarningAfterPayment()
    {
        m_minCash = 50000;
        auto screen = open(smallOrder(QStringLiteral("s6")));
        payCash(*screen, QStringLiteral("15000"));
        QTRY_VERIFY(paid(screen.get()));
        // The sale itself counts 12,400 into the drawer.
        QTRY_COMPARE(notice(screen.get()), QStringLiteral("Saldo kas mendekati minimum. Kurang Rp 37.600"));
        QivSnackBar *bar = QivSnackBar::forWindow(screen.get());
        // The matched message above shows that the bar has a current entry, so it can be read here
        // without a null check.
        QCOMPARE(bar->current()->durationMs, 5000);
        QCOMPARE(bar->current()->type, QivDialogType::warning);
    }

    // The chat app has no handler here: the short web link is opened, the
    // app link is never counted as opened.
    void chatReceiptFallsBackToTheWebLink()
    {
        Order order = smallOrder(QStringLiteral("s7"));
        // The order has the customer's id and name but no phone number; the number offered later
        // comes through customerContact.
        order.customerId = QStringLiteral("cust_1");
        order.customerName = QStringLiteral("Budi");
        auto screen = open(order);
        payCash(*screen, QStringLiteral("15000"));
        QTRY_VERIFY(paid(screen.get()));
        QVERIFY(find(screen.get(), QStringLiteral("detailCustomer")));
        tap(screen.get(), QStringLiteral("sendReceiptButton"));
        auto *menu = find<QMenu>(screen.get(), QStringLiteral("sendReceiptMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        for (QAction *action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries, (QStringList { QStringLiteral("WhatsApp"), QStringLiteral("Email") }));
        menu->close();
        // Web links can be opened from here on, while the chat app's own scheme still has no
        // handler.
        m_schemesWithHandler = { QStringLiteral("https") };
        QString line;
        QString prefill;
        // Set up before the menu entry is triggered, because the dialog needs someone to answer
        // it. The values are copied out and compared later, since a failed check in a lambda would
        // return from the lambda only.
        ModalDriver::onNext<ReceiptAddressDialog>([&line, &prefill](ReceiptAddressDialog *dialog) {
            line = dialog->findChild<QLabel *>(QStringLiteral("receiptAddressLine"))->text();
            prefill = dialog->text();
            dialog->send();
        });
        sendReceiptBy(screen.get(), QStringLiteral("WhatsApp"));
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(line, QStringLiteral("Nomor diambil dari data pelanggan:"));
        QCOMPARE(prefill, QStringLiteral("0812-3456 789"));
        // "0812-3456 789" loses its dash and space, and the leading 0 becomes the country code 62,
        // giving 628123456789.
        QVERIFY2(m_opened.first().startsWith(QStringLiteral("https://wa.me/628123456789?text=")),
            qPrintable(m_opened.first()));
        // The receipt link sits inside the text parameter, so its slashes are escaped as %2F. It
        // ends in the order's id, s7, not its number.
        QVERIFY(m_opened.first().contains(QStringLiteral("struk.contoh.id%2Fn%2Fs7")));

        // Now not even https has a handler. The record is emptied too, so that the last check
        // speaks for this attempt alone.
        m_schemesWithHandler.clear();
        m_opened.clear();
        // Tells that the dialog still came up: the failure is reported after sending, not by
        // leaving the question out.
        bool asked = false;
        ModalDriver::onNext<ReceiptAddressDialog>([&asked](ReceiptAddressDialog *dialog) {
            asked = true;
            dialog->send();
        });
        sendReceiptBy(screen.get(), QStringLiteral("WhatsApp"));
        QTRY_COMPARE(
            notice(screen.get()), QStringLiteral("Tidak dapat membuka WhatsApp. Pastikan WhatsApp terinstall."));
        QVERIFY(asked);
        QVERIFY(m_opened.isEmpty());
    }

    void mailReceipt()
    {
        auto screen = open(smallOrder(QStringLiteral("s8")));
        payCash(*screen, QStringLiteral("15000"));
        QTRY_VERIFY(paid(screen.get()));
        m_schemesWithHandler = { QStringLiteral("mailto") };
        QString line;
        bool stayedOpen = false;
        ModalDriver::onNext<ReceiptAddressDialog>([&line, &stayedOpen](ReceiptAddressDialog *dialog) {
            line = dialog->findChild<QLabel *>(QStringLiteral("receiptAddressLine"))->text();
            // Blanks alone count as no address: send() must leave the dialog open, which is noted
            // right after the call.
            dialog->setText(QStringLiteral("   "));
            dialog->send();
            stayedOpen = dialog->isVisible();
            // The spaces around the address must be gone in the link, which is compared from its
            // first character.
            dialog->setText(QStringLiteral(" budi@contoh.id "));
            dialog->send();
        });
        sendReceiptBy(screen.get(), QStringLiteral("Email"));
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(line, QStringLiteral("Masukkan alamat email pelanggan:"));
        QVERIFY(stayedOpen);
        // %23 is "#", so the subject reads "Struk Pembayaran #N-s8" and uses the order's number. A
        // bare "#" would end the query there.
        QVERIFY2(m_opened.first().startsWith(
                     QStringLiteral("mailto:budi@contoh.id?subject=Struk%20Pembayaran%20%23N-s8&body=Halo")),
            qPrintable(m_opened.first()));
    }

    void successWideAbove640_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two widths sit on either side of the limit: 640 itself is still stacked, and one
        // pixel more is wide.
        QTest::newRow("640 is stacked") << 640 << false;
        QTest::newRow("641 is side by side") << 641 << true;
    }
    void successWideAbove640()
    {
        QFETCH(int, width);
        auto screen = open(smallOrder(QStringLiteral("w")), width, 900);
        payCash(*screen, QStringLiteral("15000"));
        QTRY_VERIFY(paid(screen.get()));
        auto *view = find<PaymentSuccessView>(screen.get(), QStringLiteral("successView"));
        QVERIFY(view);
        QFETCH(bool, wide);
        // Polled, as the view may settle its layout only after it has been shown and sized.
        QTRY_COMPARE(view->isWide(), wide);
    }

    void screenshots()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS is not set");
        // Both sizes run within one test and so share one database; the tag in the order id keeps
        // the two sales apart.
        for (const auto &[width, height, tag] :
            { std::tuple { ScreenshotScope::kWidth, ScreenshotScope::kHeight, "wide" },
                std::tuple { 600, 1000, "stacked" } }) {
            Order order = SaleCompletionRig::order(QStringLiteral("shot_") + QString::fromLatin1(tag), 2, 1);
            order.customerId = QStringLiteral("cust_1");
            order.customerName = QStringLiteral("Budi Santoso");
            order.discountAmount = 2500;
            order.taxEnabled = true;
            order.taxRate = 0.11;
            auto screen = open(order, width, height);
            payCash(*screen, QStringLiteral("50000"));
            QTRY_VERIFY(paid(screen.get()));
            // Gives the event loop a second after the success view appears, so the picture shows
            // the page at rest.
            QTest::qWait(1000);
            QVERIFY(shots.save(screen.get(), QStringLiteral("payment_success_%1").arg(tag)));
        }
    }
};

// Registers the class for the test runner. Q_OBJECT stands in a .cpp file here, so the moc output
// has to be included after the class.
QIV_TEST_CLASS(TestPaymentCompletionScreen)
#include "tst_payment_completion_screen.moc"
