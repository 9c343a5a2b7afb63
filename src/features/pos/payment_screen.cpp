/*
 * Runs the payment page of one order, from choosing a method to the success view. One model holds
 * the state; the panels change it and call refresh(), which discards the page body and builds a
 * new one from the model. The pay button leads to processPayment() and on to the coroutine
 * runPayment(), which checks the tender, gets approval for a compliment, stores the sale and then
 * calls showSuccess(). That switches the body, prints and checks the drawer cash. Services and
 * navigation come in through the collaborators, many of which may be left out.
 */
#include "features/pos/payment_screen.h"

#include "features/pos/payment/payment_success_view.h"
#include "features/pos/payment/payment_widgets.h"
#include "models/customer_name_rules.h"
#include "orders/payment_printing.h"
#include "printing/multi_printer_manager.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Above this width the summary and the payment side stand side by side.
constexpr int kSideBySideAbove = 700;
// The narrow layout is one long scrolling column with no height of its own to share out, so the
// method detail gets a fixed one.
constexpr int kNarrowDetailHeight = 400;
// Shared by the change box and the pay button, so that they line up in the bar.
constexpr int kPayBarHeight = 54;
constexpr int kDrawerWarningMs = 5000;
} // namespace

// Members are initialised in the order the class declares them: m_with has to precede m_model,
// which reads the rounding settings from it, and m_model has to precede the panels built on it.
// The callbacks capture this and are meant to run later, when the panels they name, such as
// m_split, exist.
PaymentScreen::PaymentScreen(Order order, Collaborators collaborators, QWidget *parent)
    : QWidget(parent),
      m_with(std::move(collaborators)),
      m_model(std::move(order), m_with.roundingCash, m_with.roundingNoncash),
      m_summary(m_model, this, m_with.lookups, [this] { refresh(); }),
      m_methods(m_model, this, m_with.lookups,
          { [this] { refresh(); }, [this] { m_split.openChooser(); },
              [this] { return m_summary.buildChangeDisplay(); } }),
      m_compliment(m_model, this, { [this] { refresh(); }, m_with.employees, m_with.verifyPin }),
      m_split(m_model, this,
          { [this] { refresh(); }, m_with.orders, m_with.splitProducts, [this] { return signedInName(); },
              m_with.replaceWith, m_with.close }),
      m_receipts(m_model, this, { m_with.customerContact, m_with.receipts, m_with.canOpenUrl, m_with.openUrl })
{
    setObjectName(QStringLiteral("PaymentScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QivTheme::css(QStringLiteral(
            "#PaymentScreen { background: @background; }"
            "#paymentPlainHeader { background: white; border-bottom: 1px solid @border; }"
            "#payBar { background: @surface; border-top: 1px solid @border; }"
            "#payBarChange { background: @subtleFill; border-radius: @radiusButton; }"
            "QPushButton#payButton { background: @primary; color: white; border: none; border-radius: @radiusCard; }"
            "QPushButton#payButton:disabled { background: @borderStrong; color: @surfaceMuted; }"))
        + PaymentSummaryPanel::styleSheet() + PaymentMethodPanel::styleSheet() + PaymentComplimentPanel::styleSheet()
        + PaymentSplitPanel::styleSheet());
    // Lets the page take keyboard focus, which keyPressEvent() needs to see Escape and the back
    // key. The back button below refuses focus so that it does not take it away.
    setFocusPolicy(Qt::StrongFocus);

    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);

    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setFocusPolicy(Qt::NoFocus);
    back->setCursor(Qt::PointingHandCursor);
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, QivTheme::textOnSurface(), 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setToolTip(QStringLiteral("Kembali"));
    connect(back, &QToolButton::clicked, this, [this] { handleBack(); });
    if (m_with.makeHeader) {
        // The factory receives the back button and has to place it in the header it returns; here
        // it is added to a layout only in the plain header.
        m_header = m_with.makeHeader(back);
    } else {
        m_header = new QWidget;
        m_header->setObjectName(QStringLiteral("paymentPlainHeader"));
        m_header->setAttribute(Qt::WA_StyledBackground);
        m_header->setFixedHeight(48);
        auto *bar = new QHBoxLayout(m_header);
        bar->setContentsMargins(8, 4, 8, 4);
        back->setParent(m_header);
        bar->addWidget(back);
        bar->addStretch(1);
    }
    m_header->setParent(this);
    m_frame->addWidget(m_header);

    // Has to be settled before the first refresh(), because buildBody() picks the layout by it.
    m_wide = width() > kSideBySideAbove;
    refresh();

    // Started in this order, none awaited: the page is usable at once.
    m_methods.loadMethods();
    m_summary.loadPointData();
    m_summary.loadTxCommissionGroup();
}

// --- hand-over ---------------------------------------------------------------------

void PaymentScreen::handleBack()
{
    // Leaving now would lift the split lock under a payment still being
    // written; the page closes once it is done or has failed.
    if (m_model.paymentSuccess() || m_model.isProcessing())
        return;
    // Leaving is up to the owner; without this callback the back button does nothing.
    if (m_with.close)
        m_with.close();
}

// Entry point for the pay button. The task returned by runPayment() is not kept: the coroutine
// starts at once and carries on from the event loop after its first wait.
void PaymentScreen::processPayment()
{
    if (m_model.isProcessing())
        return;
    if (!m_model.selectedMethod())
        return;
    runPayment();
}

// Gathers what the sale needs besides the model. Without a session callback the cashier name and
// the shift start stay empty.
SaleCompletion::Request PaymentScreen::completionRequest(const std::optional<QString> &approver) const
{
    SaleCompletion::Request request { m_model, {}, {}, approver };
    if (m_with.session) {
        const Collaborators::Session session = m_with.session();
        request.signedInName = session.userName;
        request.shiftStart = session.shiftStart;
    }
    return request;
}

QCoro::Task<void> PaymentScreen::runPayment()
{
    // Guards against a second start. No wait lies between this test and setting the flag, so two
    // calls cannot both get past it.
    if (m_model.isProcessing())
        co_return;
    // The page may be destroyed while a prompt is open or the sale is being stored. After each
    // such point this pointer is tested before a member is touched.
    const QPointer<PaymentScreen> self(this);
    PaymentModel &model = m_model;
    // From here until the flag is cleared, handleBack() refuses to leave, and refresh() shows the
    // spinner in the pay button.
    model.setProcessing(true);
    refresh();

    // The tender must cover what is charged after rounding, or the change
    // would come out negative.
    if (!model.tenderCoversCharge()) {
        // Each way out that does not end in success has to clear the flag and refresh; otherwise
        // the page would stay locked with its spinner running.
        model.setProcessing(false);
        refresh();
        QivSnackBar::show(this, QStringLiteral("Uang yang dibayarkan kurang!"), QivDialogType::error);
        co_return;
    }

    std::optional<QString> approver;
    // A compliment needs the name of an approver. One approved earlier is reused without asking
    // again; otherwise a supervisor is asked for now.
    if (model.complimentDiscount() > 0) {
        if (model.complimentAuthorized() && model.complimentAuthorizedBy()) {
            approver = model.complimentAuthorizedBy();
        } else {
            // Stays empty if the prompt is cancelled or no prompt callback was given. In both
            // cases the payment stops below and nothing is stored.
            std::optional<User> supervisor;
            if (m_with.askSupervisor)
                supervisor = m_with.askSupervisor(this, QStringLiteral("Otorisasi Compliment"),
                    QStringLiteral("Diperlukan PIN Supervisor / Manager untuk memberikan Compliment / Diskon"));
            if (!self)
                co_return;
            if (!supervisor) {
                m_model.setProcessing(false);
                refresh();
                co_return;
            }
            // The approval makes the compliment count in the amounts, not
            // only in the cashier's name.
            m_model.authorizeCompliment(supervisor->name);
            approver = supervisor->name;
        }
    }

    SaleCompletion *completion = m_with.completion;
    // Built after the approval, so the request is made from a model in which the compliment is
    // already authorised.
    const SaleCompletion::Request request = completionRequest(approver);
    const SaleCompletion::Outcome outcome = co_await completion->complete(request);
    // The wait is over, but the page may be gone; in that case the result is left alone and
    // nothing is shown or printed.
    if (!self)
        co_return;
    // The technical error goes to the log and the cashier sees a general message. The page returns
    // to its state before the attempt, so the payment can be tried again.
    if (!outcome.stored) {
        QIV_DEBUG("Payment") << "Error saving transaction: " + outcome.error;
        m_model.setProcessing(false);
        refresh();
        QivSnackBar::show(this, QStringLiteral("Gagal menyimpan transaksi. Coba lagi."), QivDialogType::error);
        co_return;
    }
    // Has to come before showSuccess(), because the success view and the receipt read the final
    // number, total and change from the model.
    m_model.applyCompletion(outcome.completion);
    showSuccess();
}

// The flags are set before refresh(), which reads them to hide the header and build the success
// view. Printing is started but not awaited, so the cash check does not have to wait for a
// printer.
void PaymentScreen::showSuccess()
{
    m_model.setProcessing(false);
    m_model.setPaymentSuccess(true);
    refresh();
    printReceipt(false);
    checkMinCashBalance();
}

// Prints the receipt and, on the automatic run after a sale, the station tickets as well. Receipt
// and payment are built as local values before the first wait, so printing can go on even if the
// page is closed meanwhile.
QCoro::Task<void> PaymentScreen::printReceipt(bool isManual)
{
    const QPointer<PaymentScreen> self(this);
    const QPointer<MultiPrinterManager> printers = m_with.printers;
    const PaymentModel &model = m_model;
    const Order receipt = PaymentPrinting::receiptOrder(model.order(), signedInName(), model.finalOrderNumber());
    const KasirPayment payment = PaymentPrinting::receiptPayment(model);
    const PaymentPrinting::ReceiptOutcome outcome
        = co_await PaymentPrinting::printReceipts(printers, receipt, payment, isManual);
    if (isManual) {
        // The stations already have their ticket from the first print.
        if (self) {
            // A missing printer is a warning, a finished print a success, and whatever else comes
            // back an error. The automatic run shows no message of its own for the receipt.
            const QivDialogType kind = outcome == PaymentPrinting::ReceiptOutcome::NoPrinter
                ? QivDialogType::warning
                : (outcome == PaymentPrinting::ReceiptOutcome::Printed ? QivDialogType::success : QivDialogType::error);
            QivSnackBar::show(self, PaymentPrinting::outcomeText(outcome), kind);
        }
        co_return;
    }
    // Reached by the automatic run only. It uses nothing but local values, so it needs no test of
    // the page.
    co_await PaymentPrinting::printStations(printers, receipt);
}

// Warns the cashier when the drawer check has something to report. It runs after the sale is
// stored, so no result here can undo or hold up the payment.
void PaymentScreen::checkMinCashBalance()
{
    if (!m_with.minCashBalance || !m_with.drawerCash)
        return;
    DrawerCashCheck::Input input;
    input.threshold = m_with.minCashBalance();
    // A threshold of zero or less switches the check off.
    if (!(input.threshold > 0))
        return;
    // Without a session callback these fields keep their defaults, and the check still runs.
    if (m_with.session) {
        const Collaborators::Session session = m_with.session();
        input.cashierName = session.userName.value_or(QString());
        input.shiftStart = session.shiftStart;
        input.initialCash = session.initialCash;
    }
    input.now = Clock::now();
    const Result<std::optional<DrawerCashCheck::Warning>> checked = m_with.drawerCash(input);
    // A failed check is just logged; the sale went through, and the cashier cannot act on this
    // error.
    if (!checked) {
        QIV_DEBUG("Payment") << "Error checking min cash balance: " + checked.errorMessage();
        return;
    }
    // A successful check may still hold no warning, and then nothing is shown. An empty drawer
    // gets the stronger error style.
    if (const std::optional<DrawerCashCheck::Warning> &warning = checked.value())
        QivSnackBar::show(
            this, warning->text, warning->empty ? QivDialogType::error : QivDialogType::warning, kDrawerWarningMs);
}

// Reports the finished sale to the owner under its final transaction id, or under the order's own
// id if the model has none.
void PaymentScreen::finishSale()
{
    const QString orderId = m_model.finalTransactionId().value_or(m_model.order().id);
    if (m_with.finish)
        m_with.finish(orderId);
}

// Gives no name both without a session callback and when the session itself has none; callers
// choose their own fallback.
std::optional<QString> PaymentScreen::signedInName() const
{
    if (!m_with.session)
        return std::nullopt;
    return m_with.session().userName;
}

QWidget *PaymentScreen::buildSuccessView()
{
    const Order &order = m_model.order();
    PaymentSuccessView::Figures figures;
    // The number given on completion comes first; without one the order keeps showing its own.
    figures.orderNumber = m_model.finalOrderNumber().value_or(order.orderNumber);
    figures.when = Clock::now();
    figures.methodLabel = PaymentModel::successMethodLabel(m_model.selectedMethod());
    // The signed-in name is preferred, then the cashier stored on the order, then a dash. The
    // fallback applies to a missing name: one that is present but empty skips the order's cashier
    // and goes straight to the dash.
    figures.cashier = signedInName().value_or(order.cashierName.value_or(QString()));
    if (figures.cashier.isEmpty())
        figures.cashier = QStringLiteral("-");
    figures.customer = CustomerNameRules::shownName(order.customerName).value_or(QString());
    // Taken from the same function as the printed receipt, so the deductions, fee and rounding on
    // screen match the paper.
    const KasirPayment settled = PaymentPrinting::receiptPayment(m_model);
    figures.subtotal = order.subtotal();
    figures.discount = order.orderDiscount();
    figures.tax = order.taxAmount();
    figures.serviceCharge = order.serviceChargeAmount();
    figures.pointDiscount = settled.pointDiscount;
    figures.compliment = settled.complimentDeduction;
    figures.mdrFee = settled.mdrFee;
    figures.rounding = settled.roundingAmount;
    figures.totalBill = settled.settledTotal(order.grandTotal());
    figures.paid = m_model.finalTotal();
    figures.change = m_model.finalChange();
    figures.remaining = m_model.splitRemaining();
    figures.pointsEarned = m_model.pointsEarned();
    PaymentSuccessView::Actions actions;
    // Deferred by a zero timer so that the tapped button finishes its click before the work
    // starts. With this page as the context, the call is dropped if the page is destroyed first.
    actions.sendChat = [this] { QTimer::singleShot(0, this, [this] { m_receipts.sendByChat(); }); };
    actions.sendMail = [this] { QTimer::singleShot(0, this, [this] { m_receipts.sendByMail(); }); };
    // Called directly, since a reprint does not rebuild the page and the view with the button
    // stays in place.
    actions.print = [this] { printReceipt(true); };
    actions.newTransaction = [this] { QTimer::singleShot(0, this, &PaymentScreen::finishSale); };
    return new PaymentSuccessView(figures, std::move(actions));
}

// --- frame ------------------------------------------------------------------------

void PaymentScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() > kSideBySideAbove;
    // Rebuilding on each resize step would be wasteful, so it happens when the threshold is
    // crossed: 700 is still narrow, 701 is wide.
    if (wide != m_wide) {
        m_wide = wide;
        refresh();
    }
}

void PaymentScreen::keyPressEvent(QKeyEvent *event)
{
    // Key_Back is the back key on Android. The event is accepted even when handleBack() declines
    // to leave, so a parent does not act on it instead.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        handleBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Saves both bar positions under the area's object name, such as "narrowScroll/v", because the
// areas themselves are replaced by refresh(). Areas without a name are passed over, as they could
// not be found again.
void PaymentScreen::rememberScrollPositions()
{
    if (!m_body)
        return;
    for (QScrollArea *scroll : m_body->findChildren<QScrollArea *>()) {
        if (!scroll->objectName().isEmpty()) {
            m_scrollPositions.insert(scroll->objectName() + QStringLiteral("/v"), scroll->verticalScrollBar()->value());
            m_scrollPositions.insert(
                scroll->objectName() + QStringLiteral("/h"), scroll->horizontalScrollBar()->value());
        }
    }
}

// Puts the saved positions onto the areas with the same names in the new body. Names without a
// saved value keep their starting position.
void PaymentScreen::restoreScrollPositions()
{
    // The new areas only know their range once laid out, so the positions
    // are put back behind the layout pass as well as at once.
    const auto apply = [this] {
        // The second run comes later from the event loop, so it looks at whichever body is current
        // by then.
        if (!m_body)
            return;
        for (QScrollArea *scroll : m_body->findChildren<QScrollArea *>()) {
            // Its bars are otherwise left as they were for the size it was built with.
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(scroll, &relayout);
            const QString name = scroll->objectName();
            // A scroll bar clamps its value to its range: a saved 300 ends up as 0 while the range
            // is still empty, which is why one run is not enough.
            if (m_scrollPositions.contains(name + QStringLiteral("/v")))
                scroll->verticalScrollBar()->setValue(m_scrollPositions.value(name + QStringLiteral("/v")));
            if (m_scrollPositions.contains(name + QStringLiteral("/h")))
                scroll->horizontalScrollBar()->setValue(m_scrollPositions.value(name + QStringLiteral("/h")));
        }
    };
    apply();
    QTimer::singleShot(0, this, apply);
}

// The one way the page changes: model first, then refresh(). Pointers to widgets inside the body
// do not stay valid across this call, since a whole new body takes their place.
void PaymentScreen::refresh()
{
    // Has to run while the old body is still there to be read.
    rememberScrollPositions();
    if (m_body) {
        // The tapped control may still be inside its own click handler, so
        // the old body is only detached here and deleted by the event loop.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
    }
    // The success view goes without the header, which also takes the back button away once the
    // sale is done.
    m_header->setVisible(!m_model.paymentSuccess());
    m_body = buildBody();
    m_frame->addWidget(m_body, 1);
    // Lay the new body out before anything paints it.
    if (isVisible()) {
        m_frame->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    restoreScrollPositions();
}

// Builds one of three bodies from the model: the success view, two panels side by side, or a
// single scrolling column. It stores nothing itself; refresh() keeps the result.
QWidget *PaymentScreen::buildBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("paymentBody"));
    auto *layout = new QHBoxLayout(body);
    if (m_model.paymentSuccess()) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(buildSuccessView());
        return body;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_wide) {
        // The stretch factors split the width 4 to 6: of 1000 pixels the summary gets about 400
        // and the payment side 600, less the divider.
        layout->addWidget(m_summary.buildLeftPanel(), 4);
        layout->addWidget(PaymentWidgets::divider(body, true));
        layout->addWidget(buildRightPanel(), 6);
        return body;
    }
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("narrowColumn"));
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The same parts as in the wide payment side, led by a total header in place of the summary
    // panel. The pay bar scrolls along with the rest here.
    rows->addWidget(m_summary.buildNewTotalHeader());
    rows->addWidget(m_methods.buildTabs());
    rows->addWidget(m_compliment.build());
    rows->addWidget(m_split.buildBanner());
    auto *detailBox = new QWidget(column);
    detailBox->setObjectName(QStringLiteral("narrowDetailBox"));
    detailBox->setFixedHeight(kNarrowDetailHeight);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(m_methods.buildDetail());
    rows->addWidget(detailBox);
    rows->addWidget(buildPayButton());
    rows->addStretch(1);
    layout->addWidget(PaymentWidgets::scroll(column, QStringLiteral("narrowScroll"), body));
    return body;
}

// --- payment side -------------------------------------------------------------------

QWidget *PaymentScreen::buildRightPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("paymentPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_methods.buildTabs());
    column->addWidget(m_compliment.build());
    column->addWidget(m_split.buildBanner());
    // The detail takes the height the other parts leave, which keeps the pay bar at the bottom of
    // the panel.
    column->addWidget(m_methods.buildDetail(), 1);
    column->addWidget(buildPayButton());
    return panel;
}

// --- pay bar ------------------------------------------------------------------------

QWidget *PaymentScreen::buildPayButton()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("payBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    QivSnackBar::keepClear(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    auto *changeBox = new QWidget(bar);
    changeBox->setObjectName(QStringLiteral("payBarChange"));
    changeBox->setAttribute(Qt::WA_StyledBackground);
    changeBox->setFixedHeight(kPayBarHeight);
    auto *changeColumn = new QVBoxLayout(changeBox);
    changeColumn->setContentsMargins(12, 4, 12, 4);
    changeColumn->setSpacing(0);
    changeColumn->addWidget(
        PaymentWidgets::label(QStringLiteral("Kembalian"), changeBox, 10, QFont::Normal, QivTheme::textSecondary()));
    // The difference is negative while too little has been entered, and then zero is shown: 100000
    // paid on 85000 due gives 15000, while 50000 gives 0 rather than -35000.
    const double change = m_model.paidAmount() - m_model.amountDueNow();
    auto *amount = PaymentWidgets::label(CurrencyFormatter::format(change > 0 ? change : 0), changeBox, 14, QFont::Bold,
        m_model.changeAmount() > 0 ? PaymentWidgets::green() : PaymentWidgets::grey());
    amount->setObjectName(QStringLiteral("payBarChangeAmount"));
    changeColumn->addWidget(amount);
    row->addWidget(changeBox, 1);

    // Read once per build. The button follows later changes because the panels trigger a refresh,
    // which builds the bar anew.
    const bool enabled = m_model.canPay();
    auto *button = new QPushButton(bar);
    button->setObjectName(QStringLiteral("payButton"));
    button->setFixedHeight(kPayBarHeight);
    button->setEnabled(enabled);
    button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    button->setFont(QivTheme::textFont(15, QFont::Bold));
    if (m_model.isProcessing()) {
        auto *spinner = new QProgressBar(button);
        spinner->setObjectName(QStringLiteral("paySpinner"));
        // A range of 0 to 0 puts the progress bar into its busy animation, as the duration of
        // storing the sale is unknown. The button has no caption in this state.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(120, 6);
        auto *center = new QHBoxLayout(button);
        center->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        button->setText(QStringLiteral("Proses Bayar"));
    }
    // Connected again with each new button; the old connection ends when the old button is deleted
    // with its body.
    connect(button, &QPushButton::clicked, this, &PaymentScreen::processPayment);
    row->addWidget(button, 2);
    return bar;
}
