/*
 * Drives the sale detail view, the refund dialog and the receipt sending through real widgets and
 * checks what they show, store and send. A test method gets its dialog from a lazily built
 * SaleDetailActions whose outward calls (URLs, reprints, reloads, PIN entry) are replaced by
 * lambdas that record into the fixture's fields. Tests that carry a refund through open a scratch
 * sales database first, because the actions object takes the refund pointer once, when it is
 * built. QTest runs init() and cleanup() around every test method and data row, so the recorded
 * lists and counters start empty each time. Results that arrive later are awaited with the QTRY
 * macros, while plain QCOMPARE marks what must already hold at that moment.
 */
#include "features/auth/auth_screen_fixture.h"
#include "features/transactions/receipt_send_sheet.h"
#include "features/transactions/refund_quantities_pane.h"
#include "features/transactions/sale_detail_actions.h"
#include "features/transactions/transaction_detail_dialog.h"
#include "orders/refund_processing.h"
#include "services/connectivity_watcher.h"
#include "store/sales/refund_store.h"
#include "support/cloud_fixture.h"
#include "support/optional_metatypes.h"
#include "support/query_rows.h"
#include "support/refund_sales.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/widget_fixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

class TestSaleDetailActions : public QObject
{
    Q_OBJECT

    AuthScreenFixture m_staff;
    // Stands in for the server: approvalRequest sets its answer here and afterwards reads back the
    // request it received.
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<ConnectivityWatcher> m_online;
    std::unique_ptr<QWidget> m_window;
    // Read through a callback whenever the actions ask for it, so a test may change it after
    // actions() has been built.
    QString m_taxName = QStringLiteral("Pajak");
    QList<Transaction> m_reprints;
    QList<QUrl> m_opened;
    // The answer to "can this URL be opened?"; set to false, it plays a device without a mail or
    // chat app.
    bool m_hasHandler = true;
    int m_reloads = 0;
    // Counts calls of the callback handed to RefundProcessing: one after a stored refund, and
    // still one after a refused repeat.
    int m_pushes = 0;
    // Answers for the PIN pad, used up from the front. An empty optional, or an exhausted list,
    // stands for the pad being closed without a PIN.
    QList<std::optional<QString>> m_pinAnswers;
    // One "title|subtitle|error" entry per opening of the pad, so both the number of prompts and
    // the error text shown on a retry can be checked.
    QStringList m_pinPrompts;
    // The sales' own database, for the refunds that run to the end.
    std::unique_ptr<ScratchStore> m_sales;
    // Refers to the database inside m_sales, and m_refunds points to this store in turn, so they
    // are built in that order and released in reverse.
    std::unique_ptr<RefundStore> m_refundStore;
    std::unique_ptr<RefundProcessing> m_refunds;
    std::unique_ptr<SaleDetailActions> m_actions;

    // Builds the object under test on first use and returns the same one for the rest of the test.
    // The pointers in the collaborators are read at that first call: m_refunds is null unless
    // openSalesDatabase() ran before it, and filling it later would not reach the actions.
    SaleDetailActions &actions()
    {
        if (!m_actions) {
            SaleDetailActions::Collaborators with;
            with.auth = m_staff.auth.get();
            with.outlet = m_staff.outlet.get();
            with.connectivity = m_online.get();
            with.cloud = &m_cloud->api();
            with.permissions = m_staff.permissions.get();
            with.refunds = m_refunds.get();
            with.taxName = [this] { return m_taxName; };
            // This host turns up again in sendsTheReceipt as the start of the expected chat link.
            with.receipts.chatShortHost = QStringLiteral("chat.contoh.id");
            with.canOpenUrl = [this](const QUrl &) { return m_hasHandler; };
            // Records the URL and reports success, so nothing leaves the test process.
            with.openUrl = [this](const QUrl &url) {
                m_opened << url;
                return true;
            };
            // The sale is taken by value: a coroutine parameter lives in the coroutine's own
            // frame, so it stays valid whatever the caller does with its copy.
            with.reprint = [this](Transaction sale) -> QCoro::Task<void> {
                m_reprints << sale;
                co_return;
            };
            with.reload = [this]() -> QCoro::Task<void> {
                ++m_reloads;
                co_return;
            };
            // Answers at once instead of opening a pad. With answers { "1111", nullopt } the first
            // prompt yields a PIN, the second counts as closed, and a third would also count as
            // closed because the list is then empty.
            with.askPin = [this](QWidget *, const QString &title, const QString &subtitle, const QString &error) {
                m_pinPrompts << title + QLatin1Char('|') + subtitle + QLatin1Char('|') + error;
                return m_pinAnswers.isEmpty() ? std::nullopt : m_pinAnswers.takeFirst();
            };
            m_actions = std::make_unique<SaleDetailActions>(m_window.get(), std::move(with));
        }
        return *m_actions;
    }

    // Signs in the user with this id and waits for the login coroutine to end. An id that matches
    // nobody leaves the session as it was without failing, and a failed QVERIFY returns from this
    // helper only, not from the test that called it.
    void signIn(const QString &id, const QString &pin)
    {
        for (const User &user : m_staff.auth->users()) {
            if (user.id == id)
                QVERIFY(QCoro::waitFor(m_staff.auth->loginSelectedUser(user, pin)));
        }
    }

    // Text of the snack bar now showing, or an empty string when the window has no bar or the bar
    // has no current message. Comparing with an exact text therefore also proves that a notice is
    // up.
    QString notice() const
    {
        QivSnackBar *area = QivSnackBar::forWindow(m_window.get());
        return area && area->current() ? area->current()->message : QString();
    }
    // Removes the whole bar, so the next notice() can only report a message raised afterwards.
    // Deleting a null pointer does nothing, so it may be called with no bar present.
    void clearNotices() const { delete QivSnackBar::forWindow(m_window.get()); }

    // Opens the detail view and lets events run until it is visible. The wait's result is dropped
    // on purpose of the return value: callers test the QPointer, which turns null by itself once
    // the dialog is deleted.
    QPointer<TransactionDetailDialog> openDetail(const Transaction &sale)
    {
        QPointer<TransactionDetailDialog> dialog = actions().showDetail(sale);
        [[maybe_unused]] const bool shown = QTest::qWaitFor([&] { return dialog && dialog->isVisible(); });
        return dialog;
    }

    // Same wait as openDetail. Where a refund is refused at once, the test calls showRefundDialog
    // directly instead, since this helper would sit out the whole timeout for a dialog that does
    // not come.
    QPointer<VoidAuthDialog> openRefund(const Transaction &sale)
    {
        QPointer<VoidAuthDialog> dialog = actions().showRefundDialog(sale);
        [[maybe_unused]] const bool shown = QTest::qWaitFor([&] { return dialog && dialog->isVisible(); });
        return dialog;
    }

    // Lists which of the four action buttons exist. The names come out in the order of this array
    // and not in screen order, so a comparison checks presence, not layout.
    static QStringList cellsOf(QWidget *dialog)
    {
        QStringList names;
        for (const char *name : { "detailSend", "detailPrint", "detailRefund", "detailCloseAction" }) {
            if (dialog->findChild<QPushButton *>(name))
                names << QString::fromLatin1(name);
        }
        return names;
    }

    static QString valueOf(QWidget *dialog, const char *rowName)
    {
        auto *row = dialog->findChild<QWidget *>(rowName);
        return row ? row->findChild<QLabel *>("detailValue")->text() : QStringLiteral("<none>");
    }

    // Each line of the refund pane scrolls into the pane's view, whole, inside
    // the dialog's card and above the "Total Refund" row, which stays drawn
    // below the lines.
    static void expectEveryRefundLineReachable(VoidAuthDialog *dialog)
    {
        auto *lines = dialog->findChild<QScrollArea *>("refundLinesScroll");
        auto *total = dialog->findChild<QLabel *>("refundTotal");
        QVERIFY(lines && total);
        QWidget *card = dialog->card();
        // Both rectangles are converted to the card's coordinates, because the viewport and the
        // total label have different parents and their own positions could not be compared.
        const QRect view(lines->viewport()->mapTo(card, QPoint(0, 0)), lines->viewport()->size());
        const QRect totalRow(total->mapTo(card, QPoint(0, 0)), total->size());
        QVERIFY2(card->rect().contains(totalRow),
            qPrintable(QStringLiteral("\"Total Refund\" at y %1, card %2 high").arg(totalRow.y()).arg(card->height())));
        // QRect::bottom() is the last row of pixels inside the rectangle, so a strict "less than"
        // lets the two areas touch but not share a pixel.
        QVERIFY2(view.bottom() < totalRow.top(),
            qPrintable(
                QStringLiteral("lines drawn to y %1, \"Total Refund\" at %2").arg(view.bottom()).arg(totalRow.top())));
        QVERIFY2(card->rect().contains(view), qPrintable(QStringLiteral("the lines' view leaves the card")));
        const QList<QWidget *> rows = dialog->findChildren<QWidget *>("refundLine");
        QVERIFY(!rows.isEmpty());
        for (int i = 0; i < rows.size(); ++i) {
            // Scrolling comes before measuring: the position is mapped into the viewport
            // afterwards, so the check sees where the line ended up. With margins of 0 the line
            // has to fit by its own size alone.
            lines->ensureWidgetVisible(rows[i], 0, 0);
            const QRect row(rows[i]->mapTo(lines->viewport(), QPoint(0, 0)), rows[i]->size());
            QVERIFY2(row.height() > 0 && lines->viewport()->rect().contains(row),
                qPrintable(QStringLiteral("line %1 at y %2..%3, view %4 high")
                               .arg(i + 1)
                               .arg(row.top())
                               .arg(row.bottom())
                               .arg(lines->viewport()->height())));
        }
        // Scrolls back to the first line, so that a screenshot taken later by the caller shows the
        // list from its top.
        lines->ensureWidgetVisible(rows.first(), 0, 0);
    }

    // Seeds a scratch database and stacks the refund store and the refund processing on it. Call
    // it before the first openDetail(), openRefund() or actions() of a test, as the actions keep
    // whatever m_refunds holds when they are built.
    void openSalesDatabase()
    {
        m_sales = std::make_unique<ScratchStore>();
        m_sales->open(QStringLiteral("sales"));
        RefundSales::seed(*m_sales->db());
        m_refundStore = std::make_unique<RefundStore>(*m_sales->db());
        m_refunds = std::make_unique<RefundProcessing>(
            RefundProcessing::Collaborators { m_refundStore.get(), [this] { ++m_pushes; } });
    }

private Q_SLOTS:
    // Runs before every test method and every data row. The staff are added before makeAuth(), and
    // the QTRY waits until all six are listed, because the sign-in and the authoriser lists draw
    // on that list.
    void init()
    {
        m_staff.open();
        // This PIN is stored with spaces around it, while the role test signs the same user in
        // with 1234 and no spaces.
        QVERIFY(m_staff.addUser("o", "Ola", "owner", " 1234 "));
        // A null PIN: otoritasRunsTheRefund uses this manager to reach the fallback PIN.
        QVERIFY(m_staff.addUser("m", "Mira", "manager", QVariant()));
        QVERIFY(m_staff.addUser("a", "Adi", "admin", "5555"));
        // A numeric id on purpose: approvalRequest expects it to arrive as the integer 42 in
        // target_user_id.
        QVERIFY(m_staff.addUser("42", "Oki", "owner", "4242"));
        QVERIFY(m_staff.addUser("k", "Kiki", "cashier", "7777"));
        QVERIFY(m_staff.addUser("w", "Wawan", "waiter", "8888"));
        m_staff.makeAuth();
        QTRY_COMPARE(m_staff.auth->users().size(), 6);
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        m_cloud->signIn(QStringLiteral("token"));
        m_online = std::make_unique<ConnectivityWatcher>(false);
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_window->resize(1000, 760);
        m_taxName = QStringLiteral("Pajak");
        m_reprints.clear();
        m_opened.clear();
        m_hasHandler = true;
        m_reloads = 0;
        m_pushes = 0;
        m_pinAnswers.clear();
        m_pinPrompts.clear();
    }

    // Releases users before what they use: the actions hold pointers to the window, the refunds,
    // the watcher and the cloud, the refunds point to the store, and the store refers to the
    // database. Another order would leave pointers to freed objects while destructors run.
    void cleanup()
    {
        m_actions.reset();
        m_window.reset();
        m_refunds.reset();
        m_refundStore.reset();
        m_sales.reset();
        m_online.reset();
        m_cloud.reset();
        m_staff.close();
    }

    // Varies one sale by status and signed-in role. The role matters for "completed": a cashier
    // gets the refund button, a waiter or nobody does not. The "refunded" and "unpaid" rows sign
    // in an owner to show that the status withholds the button even from that role.
    void actionsFollowStatusAndRole_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("cells");
        const QStringList all { "detailSend", "detailPrint", "detailRefund", "detailCloseAction" };
        const QStringList noRefund { "detailSend", "detailPrint", "detailCloseAction" };
        const QStringList lookOnly { "detailSend", "detailCloseAction" };
        QTest::newRow("cashier") << "k"
                                 << "completed" << all;
        QTest::newRow("waiter") << "w"
                                << "completed" << noRefund;
        QTest::newRow("nobody signed in") << ""
                                          << "completed" << noRefund;
        // A part of a split bill can be refunded but offers no print button, the one row where
        // refund appears without print.
        QTest::newRow("a part of a bill paid in parts")
            << "k"
            << "partial" << QStringList { "detailSend", "detailRefund", "detailCloseAction" };
        QTest::newRow("voided") << "k"
                                << "voided" << lookOnly;
        QTest::newRow("partial refund") << "k"
                                        << "partial_refund" << lookOnly;
        QTest::newRow("refunded") << "o"
                                  << "refunded" << lookOnly;
        QTest::newRow("unpaid") << "o"
                                << "unpaid" << lookOnly;
    }
    void actionsFollowStatusAndRole()
    {
        QFETCH(QString, signedIn);
        QFETCH(QString, status);
        QFETCH(QStringList, cells);
        if (!signedIn.isEmpty())
            signIn(signedIn, QStringLiteral("%1").arg(signedIn == "o" ? 1234 : signedIn == "w" ? 8888 : 7777));
        Transaction sale = RefundSales::a0007();
        sale.status = status;
        QPointer<TransactionDetailDialog> dialog = openDetail(sale);
        QVERIFY(dialog);
        QCOMPARE(cellsOf(dialog), cells);
        // Each box belongs to exactly one status. "partial_refund" therefore shows neither,
        // although it offers the same reduced buttons as "voided" and "refunded".
        QCOMPARE(bool(dialog->findChild<QWidget *>("detailVoidBox")), status == "voided");
        QCOMPARE(bool(dialog->findChild<QWidget *>("detailRefundBox")), status == "refunded");
    }

    // Checks the rows against a sale changed for the purpose: half a unit, an employee on one line
    // and no table name. A second sale with status "voided" then covers the reason text and the
    // rows left out when there is no discount or tax.
    void rowsOfTheSale()
    {
        m_taxName = QStringLiteral("PB1");
        Transaction sale = RefundSales::b0101();
        // A fraction, to show that quantities are not rounded to whole units, while whole ones
        // print without decimals: "0.5x" next to "7x".
        sale.items[0].quantity = 0.5;
        sale.items[0].commissionEmployee = QStringLiteral("Rina");
        sale.tableName = QString();
        QPointer<TransactionDetailDialog> dialog = openDetail(sale);
        m_taxName = QStringLiteral("PPN"); // a later change does not reach an open view
        QCOMPARE(valueOf(dialog, "detailRowTipe"), QStringLiteral("Bungkus"));
        QCOMPARE(valueOf(dialog, "detailRowMeja"), QString());
        QCOMPARE(valueOf(dialog, "detailRowPelanggan"), QStringLiteral("<none>"));
        QCOMPARE(valueOf(dialog, "detailRowWaktu"), QStringLiteral("06 Jan 2025, 09:30"));
        QCOMPARE(valueOf(dialog, "detailRowDiskon"), QStringLiteral("-Rp 5.000"));
        QCOMPARE(dialog->findChild<QWidget *>("detailRowTax")->findChild<QLabel *>("detailLabel")->text(),
            QStringLiteral("PB1"));
        QCOMPARE(valueOf(dialog, "detailRowService"), QStringLiteral("<none>"));
        QStringList quantities;
        for (QLabel *label : dialog->findChildren<QLabel *>("detailItemQuantity"))
            quantities << label->text();
        QCOMPARE(quantities, QStringList({ "0.5x", "7x", "1x" })); // the line of 0 is left out
        QCOMPARE(dialog->findChildren<QLabel *>("detailItemEmployee").size(), 1);
        QCOMPARE(dialog->findChildren<QWidget *>("detailPayment").size(), 2);

        Transaction voided = RefundSales::a0007();
        voided.status = QStringLiteral("voided");
        voided.voidReason = QStringLiteral("Salah Input");
        // Closes the first view before the second opens, so the two do not stand in the window
        // together.
        dialog->done(0);
        QPointer<TransactionDetailDialog> second = openDetail(voided);
        QCOMPARE(second->findChild<QLabel *>("detailVoidReason")->text(), QStringLiteral("Alasan: Salah Input"));
        QVERIFY(!second->findChild<QLabel *>("detailVoidApprover"));
        QCOMPARE(valueOf(second, "detailRowDiskon"), QStringLiteral("<none>"));
        QCOMPARE(valueOf(second, "detailRowTax"), QStringLiteral("<none>"));
    }

    // The options chosen on a line show under it, and a cash tender shows the change handed back
    // (as kept with the payment, or for an older row what was tendered beyond the total).
    void optionsAndChangeShow_data()
    {
        QTest::addColumn<std::optional<double>>("kept");
        QTest::addColumn<QString>("change");
        QTest::newRow("kept with the payment") << std::optional<double>(14000.0) << "Rp 14.000";
        QTest::newRow("older row") << std::optional<double>() << "Rp 14.000";
        QTest::newRow("exact tender") << std::optional<double>(0.0) << "<none>";
    }
    void optionsAndChangeShow()
    {
        // An empty optional differs from one holding 0.0: empty means no change was kept and it
        // has to be worked out, 0.0 means it is known that nothing was handed back.
        QFETCH(std::optional<double>, kept);
        QFETCH(QString, change);
        // The unit price is 28,000 and the line total 36,000, the difference being the 8,000 extra
        // shot. The other option costs nothing and must still be listed.
        TransactionItem cappuccino(QStringLiteral("cap"), QStringLiteral("Cappuccino"), 1, 28000, 36000);
        cappuccino.extras = QList<QVariantMap> { { { "id", "g1" }, { "name", "Sedikit gula" }, { "price", 0.0 } },
            { { "id", "s1" }, { "name", "Extra shot" }, { "price", 8000.0 } } };
        // Comparing an empty optional with 0.0 gives false, so the "older row" case also tenders
        // 50,000. With a total of 36,000 the change is 50,000 - 36,000 = 14,000, the same figure
        // the first case keeps explicitly. Only the exact tender pays 36,000 and shows no change
        // row.
        Payment cash(QStringLiteral("cash"), kept == 0.0 ? 36000 : 50000);
        cash.changeAmount = kept;
        Transaction sale(QStringLiteral("sale-c1"), QStringLiteral("sale-c1"), QStringLiteral("C-0001"),
            QStringLiteral("takeaway"), QStringLiteral("Kasir Ani"), { cappuccino }, 36000, 0, 36000, { cash });
        QPointer<TransactionDetailDialog> dialog = openDetail(sale);
        QVERIFY(dialog);
        auto *options = dialog->findChild<QLabel *>("detailItemOptions");
        QVERIFY(options);
        QCOMPARE(options->text(), QStringLiteral("Sedikit gula, Extra shot"));
        QCOMPARE(valueOf(dialog, "detailChange"), change);
        QCOMPARE(dialog->findChild<QLabel *>("detailItemQuantity")->text(), QStringLiteral("1x"));
    }

    // Known types have fixed labels and an empty type reads "Order". Anything else gets a capital
    // first letter with the rest untouched, hence "billing_Unit" becomes "Billing_Unit" with its
    // inner capital and underscore.
    void typeLabels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("free table") << "free_table"
                                    << "Free Table";
        QTest::newRow("dine in") << "dine_in"
                                 << "Meja";
        QTest::newRow("a customer chosen") << "member"
                                           << "Pelanggan";
        QTest::newRow("delivery") << "online"
                                  << "Ojek Online";
        QTest::newRow("takeaway") << "takeaway"
                                  << "Bungkus";
        QTest::newRow("reservation") << "reservation"
                                     << "Reservasi";
        QTest::newRow("empty") << ""
                               << "Order";
        QTest::newRow("other") << "lainnya"
                               << "Lainnya";
        QTest::newRow("kept after the first") << "billing_Unit"
                                              << "Billing_Unit";
    }
    void typeLabels()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QCOMPARE(TransactionDetailDialog::typeLabel(type), label);
    }

    // Waits for the QPointer to turn null, so it proves that the detail view was deleted and not
    // merely hidden. The reprint and the refund dialog are then checked without waiting: both must
    // be there by the time the detail is gone.
    void printAndRefundCloseTheDetailFirst()
    {
        signIn("k", "7777");
        QPointer<TransactionDetailDialog> dialog = openDetail(RefundSales::a0007());
        QTest::mouseClick(dialog->findChild<QPushButton *>("detailPrint"), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(m_reprints.size(), 1);
        QCOMPARE(m_reprints.first().orderNumber, QStringLiteral("A-0007"));

        dialog = openDetail(RefundSales::a0007());
        QTest::mouseClick(dialog->findChild<QPushButton *>("detailRefund"), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        auto *refund = m_window->findChild<VoidAuthDialog *>("voidAuthDialog");
        QVERIFY(refund);
        QCOMPARE(refund->findChild<QLabel *>("voidAuthTitle")->text(), QStringLiteral("Refund Transaksi"));
        QCOMPARE(refund->findChild<QLabel *>("voidAuthSubtitle")->text(), QStringLiteral("A-0007"));
    }

    // Goes through both channels, first without an app to open the link and then with one. Without
    // one there is a notice, no URL is recorded, and the detail stays open so another channel can
    // be tried.
    void sendsTheReceipt()
    {
        QPointer<TransactionDetailDialog> dialog = openDetail(RefundSales::a0007());
        QTest::mouseClick(dialog->findChild<QPushButton *>("detailSend"), Qt::LeftButton);
        auto *sheet = m_window->findChild<ReceiptSendSheet *>("receiptSendSheet");
        QVERIFY(sheet);
        QCOMPARE(
            sheet->findChild<QLabel *>("sendWhatsAppSubtitle")->text(), QStringLiteral("Kirim ringkasan struk via WA"));
        m_hasHandler = false;
        QTest::mouseClick(sheet->findChild<QPushButton *>("sendEmail"), Qt::LeftButton);
        QCOMPARE(notice(), QStringLiteral("Tidak ada aplikasi email tersedia"));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(dialog && dialog->isVisible());
        // Without this, the mail notice could still be the current one when the chat notice is
        // checked.
        clearNotices();
        actions().sendWhatsApp(dialog->sale());
        QCOMPARE(notice(), QStringLiteral("Tidak dapat membuka WhatsApp"));

        m_hasHandler = true;
        actions().sendEmail(dialog->sale());
        actions().sendWhatsApp(dialog->sale());
        QCOMPARE(m_opened.size(), 2);
        // Compares the encoded form, because the receipt text has to survive inside a query:
        // spaces must be %20 and each "=" must be %3D. Only the beginning is compared, so the body
        // of the receipt may change freely.
        QVERIFY(m_opened.at(0).toEncoded().startsWith("mailto:?subject=Struk%20Transaksi%20A-0007&body=%3D%3D%3D"));
        QVERIFY(m_opened.at(1).toEncoded().startsWith("https://chat.contoh.id/?text=%3D%3D%3D%20STRUK"));
    }

    // Either row of a bill paid in parts opens the refund of the whole bill;
    // a part whose rest is still owed says so and opens nothing.
    void aPartOpensTheRefundOfItsBill()
    {
        openSalesDatabase();
        // The split bill goes into the database before the dialog opens. The dialog is handed just
        // one part, yet must show both lines and the full 35,000.
        RefundSales::seedSplitBill(*m_sales->db());
        QPointer<VoidAuthDialog> dialog = openRefund(RefundSales::splitRest());
        QVERIFY(dialog);
        QCOMPARE(dialog->findChildren<QWidget *>("refundLine").size(), 2);
        QCOMPARE(dialog->findChild<QLabel *>("refundTotal")->text(), QStringLiteral("Rp 35.000"));
        // 20,000 was paid in cash, 15,000 by QRIS: how each part goes back, the cash in whole rupiah.
        auto *paidBack = dialog->findChild<QLabel *>("refundPaidBack");
        QVERIFY(paidBack);
        QCOMPARE(paidBack->text(), QStringLiteral("Dikembalikan: Tunai Rp 20.000 + QRIS Rp 15.000"));
        dialog->findChild<RefundQuantitiesPane *>("refundQuantities")->setQuantity(1, 0);
        QCOMPARE(paidBack->text(), QStringLiteral("Dikembalikan: Tunai Rp 14.286 + QRIS Rp 10.714"));
        QVERIFY(paidBack->isVisibleTo(dialog));
        dialog->close();

        // Seeds the bill into the same database once more, now with "unpaid". This time the other
        // part is passed in, and the refusal comes as a null dialog plus a notice.
        RefundSales::seedSplitBill(*m_sales->db(), QStringLiteral("unpaid"));
        QVERIFY(!actions().showRefundDialog(RefundSales::splitPart()));
        QCOMPARE(notice(), QStringLiteral("❌ Gagal memproses refund: sisa pembayaran belum lunas"));
    }

    // The dialog starts with everything selected, so plus is disabled on the first line until
    // something is taken off. No database is opened here: the lines and the total come from the
    // sale passed in.
    void refundQuantitiesAndTotal()
    {
        QPointer<VoidAuthDialog> dialog = openRefund(RefundSales::b0101());
        auto *pane = dialog->findChild<RefundQuantitiesPane *>("refundQuantities");
        auto *total = dialog->findChild<QLabel *>("refundTotal");
        auto *confirm = dialog->findChild<QPushButton *>("voidConfirm");
        QCOMPARE(dialog->findChildren<QWidget *>("refundLine").size(), 3);
        QCOMPARE(total->text(), QStringLiteral("Rp 110.000"));
        QCOMPARE(confirm->text(), QStringLiteral("Proses Refund"));
        auto minus = dialog->findChildren<QToolButton *>("refundLineMinus");
        auto plus = dialog->findChildren<QToolButton *>("refundLinePlus");
        QVERIFY(!plus.at(0)->isEnabled());
        QTest::mouseClick(minus.at(0), Qt::LeftButton);
        pane->setQuantity(1, 0);
        pane->setQuantity(2, 0);
        QCOMPARE(total->text(), QStringLiteral("Rp 22.000"));
        QCOMPARE(dialog->findChildren<QLabel *>("refundLineQuantity").at(0)->text(), QStringLiteral("1"));
        QVERIFY(plus.at(0)->isEnabled());
        QTest::mouseClick(minus.at(0), Qt::LeftButton);
        QCOMPARE(total->text(), QStringLiteral("Rp 0"));
        QVERIFY(!minus.at(0)->isEnabled());
        QVERIFY(!confirm->isEnabled());
        // Set before the dialog is opened again, since this second part needs the approval mode.
        m_staff.outlet->voidApprovalEnabled = true;
        dialog->done(0);
        dialog = openRefund(RefundSales::b0101());
        dialog->findChild<RefundQuantitiesPane *>("refundQuantities")->setQuantity(0, 0);
        dialog->setMode(VoidAuthMode::Approval);
        dialog->findChild<RefundQuantitiesPane *>("refundQuantities")->setQuantity(1, 0);
        dialog->findChild<RefundQuantitiesPane *>("refundQuantities")->setQuantity(2, 0);
        QCOMPARE(dialog->findChild<QPushButton *>("voidConfirm")->text(), QStringLiteral("Ajukan Approval Void"));
        QVERIFY(!dialog->findChild<QPushButton *>("voidConfirm")->isEnabled());
    }

    void authorisersAndReason()
    {
        // Owners, managers and admins (by name); cashiers and waiters are not offered.
        QPointer<VoidAuthDialog> dialog = openRefund(RefundSales::a0007());
        QStringList names;
        for (const User &user : dialog->authorisedEmployees())
            names << user.name;
        // Sorted by name and not in the order init() added them, and without the cashier and the
        // waiter.
        QCOMPARE(names, QStringList({ "Adi", "Mira", "Oki", "Ola" }));
        QStringList chips;
        for (QPushButton *chip : dialog->findChildren<QPushButton *>("voidReasonChip"))
            chips << chip->text();
        QCOMPARE(chips, QStringList({ "✏️ Salah Order", "😡 Komplain", "🍱 Produk Rusak", "📝 Lainnya" }));
        // Choosing a reason also writes its label into the note, so the note reads "Komplain"
        // while the reason's key is "komplain".
        dialog->chooseReason("komplain");
        QCOMPARE(dialog->note(), QStringLiteral("Komplain"));
        // A note of blanks counts as no note, so reasonText() falls back to the chosen key. A real
        // note wins over the key and is trimmed.
        dialog->setNote(QStringLiteral("  "));
        QCOMPARE(dialog->reasonText(), QStringLiteral("komplain"));
        dialog->setNote(QStringLiteral(" kuah dingin "));
        QCOMPARE(dialog->reasonText(), QStringLiteral("kuah dingin"));
        // With the setting off there is no mode switch.
        QVERIFY(!dialog->findChild<QWidget *>("voidModeSwitch")->isVisibleTo(dialog));
    }

    // Follows one refund from its first missing input to the stored row, then tries the same sale
    // again. The checks come in a fixed order: an authoriser first, then a reason, and only then
    // the PIN pad.
    void otoritasRunsTheRefund()
    {
        openSalesDatabase();
        QPointer<VoidAuthDialog> dialog = openRefund(RefundSales::a0007());
        auto *confirm = dialog->findChild<QPushButton *>("voidConfirm");
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(notice(), QStringLiteral("⚠️ Pilih karyawan otorisasi terlebih dahulu"));
        clearNotices();
        QPushButton *mira = nullptr;
        // The tile is found by its text, so the test does not depend on where the manager stands
        // in the sorted list.
        for (QPushButton *tile : dialog->findChildren<QPushButton *>("voidEmployeeTile")) {
            if (tile->text() == "Mira")
                mira = tile;
        }
        QTest::mouseClick(mira, Qt::LeftButton);
        // Tapping a tile only selects; the PIN is asked for on confirm.
        QVERIFY(m_pinPrompts.isEmpty());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(notice(), QStringLiteral("⚠️ Alasan refund wajib diisi"));
        clearNotices();
        dialog->chooseReason("komplain");

        // Mira has no PIN: the fallback PIN. A wrong one asks again; closing the pad keeps the dialog.
        m_pinAnswers = { QStringLiteral("1111"), std::nullopt };
        // One click leads to two prompts: the wrong PIN brings the pad back with an error in its
        // third field, and the empty answer then ends the attempt. The confirm button must become
        // enabled again for another try with the same inputs.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(m_pinPrompts.size(), 2);
        QCOMPARE(m_pinPrompts, QStringList({ "PIN Otorisasi|Mira|", "PIN Otorisasi|Mira|PIN salah, coba lagi" }));
        QTRY_VERIFY(confirm->isEnabled());
        QVERIFY(dialog);
        // Replaces the used-up answers; with an empty list the next prompt would count as closed
        // and the dialog would stay.
        m_pinAnswers = { QStringLiteral("5283") };
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(notice(), QStringLiteral("✅ Refund R-A-0007 berhasil (Rp 50.000)"));
        // Exactly one reload and one push per successful refund. The repeat below must leave both
        // counters at 1.
        QCOMPARE(m_reloads, 1);
        QCOMPARE(m_pushes, 1);
        QCOMPARE(queryRows(*m_sales->db()->database(),
                     "SELECT status, orderNumber, voidReason, voidApprovedBy FROM transactions WHERE id = 'sale-a7'"),
            QStringList { "refunded|R-A-0007|REFUND: Komplain|Mira" });

        // The same loaded sale again: refused, nothing reloaded.
        clearNotices();
        // A fresh copy of the sale still carries its status from before the refund, so the dialog
        // opens as usual. The refusal therefore has to come from the state in the database, after
        // a valid authoriser, reason and PIN.
        dialog = openRefund(RefundSales::a0007());
        // The first tile is the admin, first by name, whose own PIN is the 5555 queued below.
        QTest::mouseClick(dialog->findChildren<QPushButton *>("voidEmployeeTile").first(), Qt::LeftButton);
        dialog->chooseReason("salah_order");
        m_pinAnswers = { QStringLiteral("5555") };
        QTest::mouseClick(dialog->findChild<QPushButton *>("voidConfirm"), Qt::LeftButton);
        QTRY_COMPARE(notice(), QStringLiteral("❌ Gagal memproses refund: transaksi sudah direfund"));
        QCOMPARE(m_reloads, 1);
        QCOMPARE(m_pushes, 1);
    }

    // "offline" carries a 201 answer as well, although no request is made: should one slip
    // through, the test would show success instead of the connection notice.
    void approvalRequest_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << true << 201 << QByteArray("{}")
                                  << QStringLiteral("✅ Diajukan, menunggu persetujuan Owner.");
        QTest::newRow("refused") << true << 500 << QByteArray("{}")
                                 << QStringLiteral("❌ Gagal mengajukan approval (HTTP 500).");
        QTest::newRow("offline") << false << 201 << QByteArray("{}")
                                 << QStringLiteral(
                                        "⚠️ Perlu koneksi internet untuk mengajukan approval void. Gunakan "
                                        "\"Void Otoritas\" jika tidak ada internet.");
    }
    void approvalRequest()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_online->setOnline(online);
        m_staff.outlet->voidApprovalEnabled = true;
        // The answer is set before the click, because the request goes out as soon as the inputs
        // are complete.
        m_cloud->cloud().setAnswer("POST", "/void-approvals", StandInCloud::Answer::json(status, body));
        QPointer<VoidAuthDialog> dialog = openRefund(RefundSales::b0101());
        // Reduces one line to 1 unit, which makes the request a partial one: is_full_refund must
        // be false and that item's quantity 1.
        dialog->findChild<RefundQuantitiesPane *>("refundQuantities")->setQuantity(0, 1);
        dialog->setMode(VoidAuthMode::Approval);
        auto *send = dialog->findChild<QPushButton *>("voidConfirm");
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(notice(), QStringLiteral("⚠️ Alasan pengajuan wajib diisi"));
        clearNotices();
        dialog->chooseReason("produk_rusak");
        auto *target = dialog->findChild<QComboBox *>("voidTarget");
        QVERIFY(target->isVisibleTo(dialog));
        QStringList targets;
        for (int i = 0; i < target->count(); ++i)
            targets << target->itemText(i);
        // Narrower than the list of authorisers: owners and admins can be addressed, the manager
        // cannot. The entry for everyone comes first, which shifts the people by one.
        QCOMPARE(targets, QStringList({ "Semua Owner/Admin", "Adi (Admin)", "Oki (Owner)", "Ola (Owner)" }));
        // Index 2 is the second person listed, the owner with id "42", expected in the request as
        // the number 42.
        target->setCurrentIndex(2);
        QTest::mouseClick(send, Qt::LeftButton);
        // Offline the notice is up right after the click, with no waiting, and the request count
        // of 0 shows that nothing was sent.
        if (!online) {
            QCOMPARE(notice(), message);
            QCOMPARE(m_cloud->cloud().requestCount("POST", "/void-approvals"), 0);
            return;
        }
        // The button is off while the answer is pending, so a second click cannot file the same
        // request twice.
        QVERIFY(!send->isEnabled());
        QTRY_COMPARE(notice(), message);
        const QJsonObject sent
            = QJsonDocument::fromJson(m_cloud->cloud().requests("POST", "/void-approvals").first().body).object();
        QCOMPARE(sent.value("request_type").toString(), QStringLiteral("refund"));
        QCOMPARE(sent.value("sync_id").toString(), QStringLiteral("sale-b1"));
        QCOMPARE(sent.value("is_full_refund").toBool(), false);
        QCOMPARE(sent.value("reason").toString(), QStringLiteral("Produk Rusak"));
        // Nobody is signed in during this test, and the request still names a requester.
        QCOMPARE(sent.value("requested_by").toString(), QStringLiteral("Kasir"));
        QCOMPARE(sent.value("target_user_id").toInt(), 42);
        const QJsonArray items = sent.value("items").toArray();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).toObject().value("quantity").toDouble(), 1.0);
        // The third line has no product id and is sent with an empty one instead of being dropped.
        QCOMPARE(items.at(2).toObject().value("product_id").toString(), QString());
        // Accepted: the dialog closes; refused: it stays with its inputs.
        QTRY_COMPARE(bool(dialog), status != 201);
    }

    // A sale of twelve lines on a short screen, the mode switch on: every
    // line can be scrolled into the lines pane and none is drawn under
    // "Total Refund"; three authorisers are in sight without scrolling (one
    // lone tile under the lines read as a name already chosen), and none is
    // marked until tapped.
    void refundKeepsItsAuthorisersInSight_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void refundKeepsItsAuthorisersInSight()
    {
        QFETCH(QSize, window);
        AppLookScope look;
        m_window->resize(window);
        m_staff.outlet->voidApprovalEnabled = true;
        Transaction sale = RefundSales::b0101();
        // Nine lines on top of the three refundable ones of the seeded sale make the twelve
        // checked below, enough to need scrolling at both window sizes.
        for (const char *name : { "Mie Ayam", "Roti Bakar", "Jus Alpukat", "Pisang Goreng", "Soto Betawi", "Es Jeruk",
                 "Bakso Urat", "Kerupuk", "Teh Tarik" })
            sale.items.append(TransactionItem(QStringLiteral("x"), QString::fromLatin1(name), 1, 10000, 10000));
        QPointer<VoidAuthDialog> dialog = openRefund(sale);
        QVERIFY(dialog);
        // Lets pending layout work finish before geometry is measured; mapped positions could
        // otherwise be out of date.
        QTest::qWait(50);
        QCOMPARE(dialog->findChildren<QWidget *>("refundLine").size(), 12);
        expectEveryRefundLineReachable(dialog);
        auto *scroll = dialog->findChild<QScrollArea *>("voidAuthScroll");
        const QList<QPushButton *> tiles = dialog->findChildren<QPushButton *>("voidEmployeeTile");
        QCOMPARE(tiles.size(), 4);
        // Three of the four tiles have to be fully visible with the scroll area untouched; the
        // fourth may need scrolling.
        for (int i = 0; i < 3; ++i) {
            const QRect inView(tiles[i]->mapTo(scroll->viewport(), QPoint(0, 0)), tiles[i]->size());
            QVERIFY2(scroll->viewport()->rect().contains(inView),
                qPrintable(QStringLiteral("tile %1 at %2, view %3 high")
                               .arg(i)
                               .arg(inView.y())
                               .arg(scroll->viewport()->height())));
        }
        QVERIFY(dialog->card()->geometry().bottom() <= m_window->height());
        // All drawn alike until a tap marks one.
        QVERIFY(!dialog->selectedEmployeeId());
        // Tiles that all share one style sheet mean that none looks selected, which goes with the
        // empty selectedEmployeeId() above.
        for (QPushButton *tile : tiles)
            QCOMPARE(tile->styleSheet(), tiles[0]->styleSheet());
        // Taken before the tap, so the picture shows the untouched state with the lines scrolled
        // to the top.
        ScreenshotFolder(*this).save(
            *m_window, QStringLiteral("refund_%1x%2.png").arg(window.width()).arg(window.height()));
        // Taps the second tile instead of the first, so a selection that simply falls to the first
        // entry would be noticed. Tile order must match authorisedEmployees(), and only the tapped
        // tile may change its style.
        QTest::mouseClick(tiles[1], Qt::LeftButton);
        QCOMPARE(dialog->selectedEmployeeId(), std::optional<QString>(dialog->authorisedEmployees().at(1).id));
        QVERIFY(tiles[1]->styleSheet() != tiles[0]->styleSheet());
        QCOMPARE(tiles[2]->styleSheet(), tiles[0]->styleSheet());
    }

    // Produces pictures for looking at and is skipped unless screenshots are switched on. The
    // short waits let the dialogs settle and paint before each picture is taken.
    void looksRight()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        m_window->resize(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        signIn("k", "7777");
        m_taxName = QStringLiteral("PB1");
        Transaction sale = RefundSales::b0101();
        sale.customerName = QStringLiteral("Sari");
        sale.items[0].commissionEmployee = QStringLiteral("Rina");
        QPointer<TransactionDetailDialog> detail = openDetail(sale);
        QTest::qWait(50);
        QVERIFY(shots.save(m_window.get(), "transaction_detail"));
        // The detail is closed before the refund opens, so it does not appear in the next two
        // pictures.
        detail->done(0);
        m_staff.outlet->voidApprovalEnabled = true;
        QPointer<VoidAuthDialog> dialog = openRefund(sale);
        dialog->findChild<RefundQuantitiesPane *>("refundQuantities")->setQuantity(1, 3);
        dialog->chooseReason("komplain");
        QTest::qWait(50);
        QVERIFY(shots.save(m_window.get(), "refund_otoritas"));
        dialog->setMode(VoidAuthMode::Approval);
        QTest::qWait(50);
        QVERIFY(shots.save(m_window.get(), "refund_approval"));
    }
};

// The class has Q_OBJECT and lives in a .cpp, so the moc output is included right after it;
// without that include the meta-object would be undefined at link time. QTest finds the test
// methods through that meta-object as private slots, which is why the helpers above sit outside
// the slots section.
QIV_TEST_CLASS(TestSaleDetailActions)
#include "tst_sale_detail_actions.moc"
