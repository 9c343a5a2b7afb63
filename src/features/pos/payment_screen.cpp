#include "features/pos/payment_screen.h"

#include "features/pos/payment/cash_calc_dialog.h"
#include "features/pos/payment/custom_compliment_dialog.h"
#include "features/pos/payment/payment_icons.h"
#include "features/pos/payment/payment_success_view.h"
#include "features/pos/payment/payment_widgets.h"
#include "features/pos/payment/receipt_address_dialog.h"
#include "features/pos/payment/split_chooser_dialog.h"
#include "features/pos/payment/split_nominal_dialog.h"
#include "features/pos/payment/split_product_sheet.h"
#include "features/pos/payment/tx_commission_sheet.h"
#include "models/customer_name_rules.h"
#include "orders/drawer_cash_check.h"
#include "orders/order_provider.h"
#include "orders/order_sale_mapping.h"
#include "printing/multi_printer_manager.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keypad_card.h"
#include "ui/widgets/literal_text.h"
#include "ui/widgets/pin_numpad_dialog.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
constexpr int kNarrowDetailHeight = 400;
constexpr int kPayBarHeight = 54;
constexpr int kDrawerWarningMs = 5000;
constexpr int kMailFailureMs = 4000;
} // namespace

PaymentScreen::PaymentScreen(Order order, Collaborators collaborators, QWidget *parent)
    : QWidget(parent),
      m_with(std::move(collaborators)),
      m_model(std::move(order), m_with.roundingCash, m_with.roundingNoncash),
      m_summary(
          m_model, this, [this] { refresh(); }, [this] { openTxCommissionPicker(); })
{
    setObjectName(QStringLiteral("PaymentScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PaymentScreen { background: %1; }").arg(QivTheme::background().name()));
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
        m_header = m_with.makeHeader(back);
    } else {
        m_header = new QWidget;
        m_header->setObjectName(QStringLiteral("paymentPlainHeader"));
        m_header->setAttribute(Qt::WA_StyledBackground);
        m_header->setStyleSheet(
            QStringLiteral("#paymentPlainHeader { background: white; border-bottom: 1px solid %1; }")
                .arg(QivTheme::border().name()));
        m_header->setFixedHeight(48);
        auto *bar = new QHBoxLayout(m_header);
        bar->setContentsMargins(8, 4, 8, 4);
        back->setParent(m_header);
        bar->addWidget(back);
        bar->addStretch(1);
    }
    m_header->setParent(this);
    m_frame->addWidget(m_header);

    m_wide = width() > kWideAbove;
    refresh();

    // Started in this order, none awaited: the page is usable at once.
    loadPaymentMethods(QPointer<PaymentScreen>(this));
    loadPointData(QPointer<PaymentScreen>(this));
    loadTxCommissionGroup(QPointer<PaymentScreen>(this));
}

PaymentScreen::~PaymentScreen()
{
    // Leaving unpaid with a split amount set: nothing else would lift the
    // lock, and the other tills would keep the order locked.
    if (m_model.splitPayNowAmount() && !m_model.paymentSuccess() && m_with.orders)
        releaseSplitLockAfterLeaving(m_with.orders, m_model.order().id);
}

// --- loads ------------------------------------------------------------------------

QCoro::Task<void> PaymentScreen::loadPaymentMethods(QPointer<PaymentScreen> self)
{
    if (!self)
        co_return;
    const auto lookup = self->m_with.lookups.paymentMethods;
    std::optional<QList<PaymentModel::MethodRow>> rows = QList<PaymentModel::MethodRow>();
    if (lookup) {
        try {
            Result<QList<PaymentModel::MethodRow>> read = co_await lookup();
            if (read)
                rows = std::move(read).value();
            else {
                QIV_WARN("PaymentScreen") << "payment methods load error:" << read.errorMessage();
                rows.reset();
            }
        } catch (const std::exception &error) {
            QIV_WARN("PaymentScreen") << "payment methods load error:" << error.what();
            rows.reset();
        }
    }
    if (!self)
        co_return;
    self->m_model.applyPaymentMethods(rows);
    self->refresh();
}

QCoro::Task<void> PaymentScreen::loadPointData(QPointer<PaymentScreen> self)
{
    if (!self || !self->m_model.order().customerId)
        co_return;
    const PaymentLookups lookups = self->m_with.lookups;
    const Order order = self->m_model.order();
    QList<PaymentModel::RedeemRule> rules;
    int balance = 0;
    int earn = 0;
    try {
        if (lookups.redeemRules) {
            Result<QList<PaymentModel::RedeemRule>> read = co_await lookups.redeemRules();
            if (!read) {
                QIV_DEBUG("PaymentScreen") << "redeem rules load error:" << read.errorMessage();
                co_return;
            }
            rules = std::move(read).value();
        }
        if (lookups.customerPoints) {
            const Result<int> points = co_await lookups.customerPoints(*order.customerId);
            if (!points) {
                QIV_DEBUG("PaymentScreen") << "customer points load error:" << points.errorMessage();
                co_return;
            }
            balance = *points;
        }
    } catch (const std::exception &error) {
        QIV_DEBUG("PaymentScreen") << "point data load error:" << error.what();
        co_return;
    }
    if (lookups.earnPoints) {
        QList<PaymentLookups::EarnLine> lines;
        for (const OrderItem &line : order.items)
            lines.append({ line.product.id, line.quantity });
        try {
            earn = co_await lookups.earnPoints(lines, order.grandTotal(),
                OrderSaleMapping::carriesSplitRemainder(order) ? PaymentLookups::EarnScope::LaterPart
                                                               : PaymentLookups::EarnScope::WholeBill);
        } catch (const std::exception &error) {
            QIV_DEBUG("PaymentScreen") << "earn estimate error:" << error.what();
            earn = 0;
        }
    }
    if (!self)
        co_return;
    self->m_model.applyPointData(rules, balance, earn);
    self->refresh();
}

QCoro::Task<void> PaymentScreen::loadTxCommissionGroup(QPointer<PaymentScreen> self)
{
    if (!self || !self->m_with.lookups.transactionCommissionGroup)
        co_return;
    const auto lookup = self->m_with.lookups.transactionCommissionGroup;
    std::optional<CommissionGroup> group;
    try {
        Result<std::optional<CommissionGroup>> read = co_await lookup();
        if (!read) {
            QIV_WARN("PaymentScreen") << "transaction commission group error:" << read.errorMessage();
            co_return;
        }
        group = std::move(read).value();
    } catch (const std::exception &error) {
        QIV_WARN("PaymentScreen") << "transaction commission group error:" << error.what();
        co_return;
    }
    if (!self || !group)
        co_return;
    self->m_model.applyTxCommissionGroup(group);
    self->refresh();
}

QCoro::Task<void> PaymentScreen::lookUpSubMethodFee(QPointer<PaymentScreen> self, QString id, quint64 choice)
{
    if (!self || !self->m_with.lookups.feePercent)
        co_return;
    const auto lookup = self->m_with.lookups.feePercent;
    double percent = 0;
    try {
        percent = co_await lookup(id);
    } catch (const std::exception &error) {
        QIV_DEBUG("PaymentScreen") << "fee lookup error:" << error.what();
        co_return;
    }
    if (!self || !(percent > 0))
        co_return;
    // Applied only while this very choice stands: a slow answer for a
    // method the cashier has since left must not show a fee on another.
    const double before = self->m_model.mdrFeeAmount();
    self->m_model.applySubMethodFee(choice, percent);
    if (self->m_model.mdrFeeAmount() != before)
        self->refresh();
}

QCoro::Task<void> PaymentScreen::runComplimentPinAuth(QPointer<PaymentScreen> self)
{
    bool retry = false;
    for (;;) {
        if (!self)
            co_return;
        const std::optional<QString> approverId = self->m_model.complimentAuthorizerId();
        if (!approverId)
            co_return;
        QString approverName;
        for (const User &user : self->approvers()) {
            if (user.id == *approverId)
                approverName = user.name;
        }
        const std::optional<QString> pin = showPinNumpadDialog(self, QStringLiteral("PIN Otorisasi"), approverName,
            retry ? QStringLiteral("PIN tidak valid, coba lagi") : QString());
        if (!pin || !self || !self->m_with.verifyPin)
            co_return;
        const auto verify = self->m_with.verifyPin;
        std::optional<User> approver;
        try {
            approver = co_await verify(*approverId, *pin);
        } catch (const std::exception &error) {
            QIV_WARN("PaymentScreen") << "compliment PIN check error:" << error.what();
        }
        if (!self)
            co_return;
        if (approver) {
            self->m_model.authorizeCompliment(approver->name);
            self->refresh();
            co_return;
        }
        retry = true;
    }
}

// --- actions ----------------------------------------------------------------------

bool PaymentScreen::handleBack()
{
    if (m_model.paymentSuccess())
        return false;
    // Leaving now would lift the split lock under a payment still being
    // written; the page closes once it is done or has failed.
    if (m_model.isProcessing())
        return true;
    if (m_with.close)
        m_with.close();
    return true;
}

void PaymentScreen::processPayment()
{
    if (m_model.isProcessing())
        return;
    if (!m_model.selectedMethod())
        return;
    runPayment(QPointer<PaymentScreen>(this));
}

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

QCoro::Task<void> PaymentScreen::runPayment(QPointer<PaymentScreen> self)
{
    if (!self || self->m_model.isProcessing())
        co_return;
    PaymentModel &model = self->m_model;
    model.setProcessing(true);
    self->refresh();

    // The tender must cover what is charged after rounding, or the change
    // would come out negative.
    if (!model.tenderCoversCharge()) {
        model.setProcessing(false);
        self->refresh();
        QivSnackBar::show(self, QStringLiteral("Uang yang dibayarkan kurang!"), QivDialogType::error);
        co_return;
    }

    std::optional<QString> approver;
    if (model.complimentDiscount() > 0) {
        if (model.complimentAuthorized() && model.complimentAuthorizedBy()) {
            approver = model.complimentAuthorizedBy();
        } else {
            std::optional<User> supervisor;
            if (self->m_with.askSupervisor)
                supervisor = self->m_with.askSupervisor(self, QStringLiteral("Otorisasi Compliment"),
                    QStringLiteral("Diperlukan PIN Supervisor / Manager untuk memberikan Compliment / Diskon"));
            if (!self)
                co_return;
            if (!supervisor) {
                self->m_model.setProcessing(false);
                self->refresh();
                co_return;
            }
            // The approval makes the compliment count in the amounts, not
            // only in the cashier's name.
            self->m_model.authorizeCompliment(supervisor->name);
            approver = supervisor->name;
        }
    }

    SaleCompletion *completion = self->m_with.completion;
    const SaleCompletion::Request request = self->completionRequest(approver);
    const SaleCompletion::Outcome outcome = co_await completion->complete(request);
    if (!self)
        co_return;
    if (!outcome.stored) {
        QIV_DEBUG("Payment") << "Error saving transaction: " + outcome.error;
        self->m_model.setProcessing(false);
        self->refresh();
        QivSnackBar::show(self, QStringLiteral("Gagal menyimpan transaksi. Coba lagi."), QivDialogType::error);
        co_return;
    }
    self->m_model.applyCompletion(outcome.completion);
    self->showSuccess();
}

void PaymentScreen::showSuccess()
{
    m_model.setProcessing(false);
    m_model.setPaymentSuccess(true);
    refresh();
    printReceipt(false);
    checkMinCashBalance();
}

void PaymentScreen::printReceipt(bool isManual)
{
    runPrint(QPointer<PaymentScreen>(this), isManual);
}

QCoro::Task<void> PaymentScreen::runPrint(QPointer<PaymentScreen> self, bool isManual)
{
    if (!self)
        co_return;
    const QPointer<MultiPrinterManager> printers = self->m_with.printers;
    std::optional<QString> signedIn;
    if (self->m_with.session)
        signedIn = self->m_with.session().userName;
    const PaymentModel &model = self->m_model;
    const Order receipt = PaymentPrinting::receiptOrder(model.order(), signedIn);
    KasirPayment payment;
    payment.paymentMethod = model.selectedMethod().value_or(QStringLiteral("cash"));
    payment.paidAmount = model.finalTotal() + model.finalChange();
    payment.changeAmount = model.finalChange();
    payment.pointsBefore = model.customerPoints();
    payment.pointsEarned = model.pointsEarned();
    payment.pointsRedeemed = model.pointsToRedeem();
    payment.roundingAmount = model.roundingAmount();
    if (model.splitRemaining() > 0) {
        payment.paidNow = model.finalTotal();
        payment.remaining = model.splitRemaining();
    }
    const PaymentPrinting::ReceiptOutcome outcome
        = co_await PaymentPrinting::printReceipts(printers, receipt, payment, isManual);
    if (isManual) {
        // The stations already have their ticket from the first print.
        if (self) {
            const QivDialogType kind = outcome == PaymentPrinting::ReceiptOutcome::NoPrinter
                ? QivDialogType::warning
                : (outcome == PaymentPrinting::ReceiptOutcome::Printed ? QivDialogType::success : QivDialogType::error);
            QivSnackBar::show(self, PaymentPrinting::outcomeText(outcome), kind);
        }
        co_return;
    }
    co_await PaymentPrinting::printStations(printers, receipt);
}

void PaymentScreen::checkMinCashBalance()
{
    if (!m_with.minCashBalance || !m_with.drawerCash)
        return;
    DrawerCashCheck::Input input;
    input.threshold = m_with.minCashBalance();
    if (!(input.threshold > 0))
        return;
    if (m_with.session) {
        const Collaborators::Session session = m_with.session();
        input.cashierName = session.userName.value_or(QString());
        input.shiftStart = session.shiftStart;
        input.initialCash = session.initialCash;
    }
    input.now = Clock::now();
    const Result<std::optional<DrawerCashCheck::Warning>> checked = m_with.drawerCash(input);
    if (!checked) {
        QIV_DEBUG("Payment") << "Error checking min cash balance: " + checked.errorMessage();
        return;
    }
    if (const std::optional<DrawerCashCheck::Warning> &warning = checked.value())
        QivSnackBar::show(
            this, warning->text, warning->empty ? QivDialogType::error : QivDialogType::warning, kDrawerWarningMs);
}

void PaymentScreen::finishSale()
{
    const QString orderId = m_model.finalTransactionId().value_or(m_model.order().id);
    if (m_with.finish)
        m_with.finish(orderId);
}

QString PaymentScreen::customerContact(bool email) const
{
    const std::optional<QString> &customerId = m_model.order().customerId;
    if (!customerId || customerId->isEmpty() || !m_with.customerContact)
        return {};
    const std::optional<CustomerContacts::Contact> read = m_with.customerContact(*customerId);
    if (!read)
        return {};
    return email ? read->email : read->phone;
}

std::optional<QString> PaymentScreen::askReceiptAddress(bool email, const QString &prefill)
{
    auto *dialog = new ReceiptAddressDialog(
        this, email ? ReceiptAddressDialog::Kind::Mail : ReceiptAddressDialog::Kind::Chat, prefill);
    const QPointer<ReceiptAddressDialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return std::nullopt;
    const std::optional<QString> answer = dialog->answer();
    delete dialog;
    return answer;
}

void PaymentScreen::showShareDialog()
{
    const QPointer<PaymentScreen> self(this);
    const std::optional<QString> entered = askReceiptAddress(false, customerContact(false));
    if (!self || !entered)
        return;
    const QString number = DigitalReceipt::normalizePhone(*entered);
    const QString link
        = DigitalReceipt::receiptLink(m_with.receipts, m_model.finalTransactionId().value_or(m_model.order().id));
    const QString message = DigitalReceipt::chatMessage(
        m_model.finalOrderNumber().value_or(m_model.order().orderNumber), m_model.finalTotal(), link);
    if (DigitalReceipt::openFirst(
            DigitalReceipt::chatLinks(m_with.receipts, number, message), m_with.canOpenUrl, m_with.openUrl))
        return;
    if (self)
        QivSnackBar::show(
            this, QStringLiteral("Tidak dapat membuka WhatsApp. Pastikan WhatsApp terinstall."), QivDialogType::error);
}

void PaymentScreen::showEmailDialog()
{
    const QPointer<PaymentScreen> self(this);
    const std::optional<QString> entered = askReceiptAddress(true, customerContact(true));
    if (!self || !entered)
        return;
    const QString link
        = DigitalReceipt::receiptLink(m_with.receipts, m_model.finalTransactionId().value_or(m_model.order().id));
    const QUrl url = DigitalReceipt::mailLink(*entered, DigitalReceipt::mailSubject(m_model.order().orderNumber),
        DigitalReceipt::mailBody(
            m_model.finalOrderNumber().value_or(m_model.order().orderNumber), m_model.finalTotal(), link));
    if ((!m_with.canOpenUrl || m_with.canOpenUrl(url)) && m_with.openUrl && m_with.openUrl(url))
        return;
    QivSnackBar::show(
        this, QStringLiteral("Tidak dapat membuka aplikasi email."), QivDialogType::error, kMailFailureMs);
}

QWidget *PaymentScreen::buildSuccessView()
{
    const Order &order = m_model.order();
    PaymentSuccessView::Figures figures;
    figures.orderNumber = m_model.finalOrderNumber().value_or(order.orderNumber);
    figures.when = Clock::now();
    figures.methodLabel = PaymentModel::successMethodLabel(m_model.selectedMethod());
    std::optional<QString> signedIn;
    if (m_with.session)
        signedIn = m_with.session().userName;
    figures.cashier = signedIn.value_or(order.cashierName.value_or(QString()));
    if (figures.cashier.isEmpty())
        figures.cashier = QStringLiteral("-");
    figures.customer = CustomerNameRules::shownName(order.customerName).value_or(QString());
    figures.subtotal = order.subtotal();
    figures.discount = order.orderDiscount();
    figures.tax = order.taxAmount();
    figures.serviceCharge = order.serviceChargeAmount();
    figures.rounding = m_model.roundingAmount();
    figures.totalBill = order.grandTotal() + m_model.roundingAmount();
    figures.paid = m_model.finalTotal();
    figures.change = m_model.finalChange();
    figures.remaining = m_model.splitRemaining();
    figures.pointsEarned = m_model.pointsEarned();
    PaymentSuccessView::Actions actions;
    actions.sendChat = [this] { QTimer::singleShot(0, this, &PaymentScreen::showShareDialog); };
    actions.sendMail = [this] { QTimer::singleShot(0, this, &PaymentScreen::showEmailDialog); };
    actions.print = [this] { printReceipt(true); };
    actions.newTransaction = [this] { QTimer::singleShot(0, this, &PaymentScreen::finishSale); };
    return new PaymentSuccessView(figures, std::move(actions));
}

void PaymentScreen::onMethodTab(const QString &key)
{
    if (key == QLatin1String("kompliment")) {
        m_model.toggleCompliment();
    } else if (key == QLatin1String("split")) {
        showSplitChooser();
        return;
    } else {
        m_model.selectMethod(key);
    }
    refresh();
}

void PaymentScreen::onSubMethodSelected(const QString &id)
{
    const quint64 choice = m_model.selectSubMethod(id);
    refresh();
    lookUpSubMethodFee(QPointer<PaymentScreen>(this), id, choice);
}

void PaymentScreen::onQuickAmount(qint64 amount)
{
    m_model.setTenderText(QString::number(amount));
    refresh();
}

void PaymentScreen::openCashCalculator()
{
    auto *dialog = new CashCalcDialog(this, m_model.tenderText());
    const QPointer<CashCalcDialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return;
    const std::optional<QString> answer = dialog->answer();
    delete dialog;
    if (!answer)
        return;
    m_model.setTenderText(*answer);
    refresh();
}

void PaymentScreen::openCustomCompliment()
{
    auto *dialog = new CustomComplimentDialog(this, m_model.order().grandTotal());
    const QPointer<CustomComplimentDialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return;
    const std::optional<double> amount = dialog->answer();
    delete dialog;
    if (!amount)
        return;
    m_model.setComplimentText(PaymentModel::wholeNumberText(*amount));
    refresh();
}

void PaymentScreen::onApproverChosen(const QString &userId)
{
    m_model.setComplimentAuthorizerId(userId);
    refresh();
    // Asked after the drop-down has closed, not from inside its signal.
    QTimer::singleShot(0, this, [this] { runComplimentPinAuth(QPointer<PaymentScreen>(this)); });
}

void PaymentScreen::openTxCommissionPicker()
{
    const std::optional<CommissionGroup> group = m_model.txCommissionGroup();
    if (!group)
        return;
    auto *sheet = new TxCommissionSheet(this, *group, m_model.txCommissionUserId());
    const QPointer<TxCommissionSheet> guard = sheet;
    sheet->exec();
    if (!guard)
        return;
    const TxCommissionSheet::Outcome outcome = sheet->outcome();
    const std::optional<CommissionGroupEmployee> chosen = sheet->chosen();
    delete sheet;
    if (outcome == TxCommissionSheet::Outcome::Chosen && chosen)
        m_model.chooseTxCommissionEmployee(*chosen);
    else if (outcome == TxCommissionSheet::Outcome::Skipped)
        m_model.skipTxCommission();
    else
        return;
    refresh();
}

void PaymentScreen::showSplitChooser()
{
    auto *chooser = new SplitChooserDialog(this);
    const QPointer<SplitChooserDialog> guard = chooser;
    chooser->exec();
    if (!guard)
        return;
    const SplitChooserDialog::Choice choice = chooser->choice();
    delete chooser;
    if (choice == SplitChooserDialog::Choice::Nominal)
        showSplitNominalDialog();
    else if (choice == SplitChooserDialog::Choice::Product)
        showSplitProductDialog();
}

void PaymentScreen::showSplitNominalDialog()
{
    auto *dialog = new SplitNominalDialog(this, m_model.effectiveGrandTotal());
    const QPointer<SplitNominalDialog> guard = dialog;
    dialog->exec();
    if (!guard)
        return;
    const std::optional<double> amount = dialog->answer();
    delete dialog;
    if (amount)
        runSplitLock(QPointer<PaymentScreen>(this), *amount);
}

void PaymentScreen::showSplitProductDialog()
{
    auto *sheet = new SplitProductSheet(this, m_model.order());
    const QPointer<SplitProductSheet> guard = sheet;
    sheet->exec();
    if (!guard)
        return;
    const bool accepted = sheet->result() == QDialog::Accepted;
    const SplitProductChoice choice = sheet->choice();
    delete sheet;
    if (!accepted || choice.isEmpty())
        return;
    const std::optional<bool> yes = QivDialog::show(this, QStringLiteral("Pisahkan Produk?"),
        QString::number(choice.count())
            + QStringLiteral(
                " produk akan dipisah jadi nota terpisah, dibayar belakangan. Sisa produk tetap di order ini."),
        QivDialogType::warning, QStringLiteral("Ya, Pisahkan"), QStringLiteral("Batal"));
    if (yes.value_or(false))
        runSplitProduct(QPointer<PaymentScreen>(this), choice);
}

QCoro::Task<void> PaymentScreen::runSplitLock(QPointer<PaymentScreen> self, double amount)
{
    if (!self || !self->m_with.orders)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    const QString orderId = self->m_model.order().id;
    self->m_model.setSplitLockBusy(true);
    self->refresh();
    co_await orders->setOrderSplitLock(orderId, true);
    if (!self) {
        // Closed meanwhile: nothing pays the part, so the lock goes again.
        co_await orders->setOrderSplitLock(orderId, false);
        co_return;
    }
    self->m_model.applySplitAmount(amount);
    self->m_model.setSplitLockBusy(false);
    self->refresh();
}

QCoro::Task<void> PaymentScreen::runSplitRelease(QPointer<PaymentScreen> self)
{
    if (!self || self->m_model.splitLockBusy() || !self->m_with.orders)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    self->m_model.setSplitLockBusy(true);
    self->refresh();
    co_await orders->setOrderSplitLock(self->m_model.order().id, false);
    if (!self)
        co_return;
    self->m_model.setSplitPayNowAmount(std::nullopt);
    self->m_model.setSplitLockBusy(false);
    self->refresh();
}

QCoro::Task<void> PaymentScreen::runSplitProduct(QPointer<PaymentScreen> self, SplitProductChoice choice)
{
    if (!self || !self->m_with.splitProducts)
        co_return;
    SplitProductFlow *flow = self->m_with.splitProducts;
    const Order order = self->m_model.order();
    QString cashier = QStringLiteral("Kasir");
    if (self->m_with.session) {
        if (const std::optional<QString> name = self->m_with.session().userName)
            cashier = *name;
    }
    self->m_model.setSplitLockBusy(true);
    self->refresh();
    const SplitProductFlow::Outcome outcome = co_await flow->run(order, choice, cashier);
    if (!self)
        co_return;
    self->m_model.setSplitLockBusy(false);
    if (outcome.failed || !outcome.newBill) {
        if (outcome.failed)
            QivSnackBar::show(self, QStringLiteral("Gagal memisahkan produk. Coba lagi."), QivDialogType::error);
        self->refresh();
        co_return;
    }
    QivSnackBar::show(self->window(),
        QStringLiteral("Produk dipisah ke nota ") + outcome.newBill->orderNumber
            + QStringLiteral(", dibayar belakangan dari Order Tersimpan."),
        QivDialogType::success);
    if (outcome.reduced && self->m_with.replaceWith)
        self->m_with.replaceWith(*outcome.reduced);
    else if (!outcome.reduced && self->m_with.close)
        self->m_with.close();
    else
        self->refresh();
}

QCoro::Task<void> PaymentScreen::releaseSplitLockAfterLeaving(OrderProvider *orders, QString orderId)
{
    co_await orders->setOrderSplitLock(orderId, false);
}

QList<User> PaymentScreen::approvers() const
{
    QList<User> list;
    if (!m_with.employees)
        return list;
    for (const User &user : m_with.employees()) {
        if (user.isOwnerOrManager() || user.role == UserRoles::Admin)
            list.append(user);
    }
    return list;
}

// --- frame ------------------------------------------------------------------------

void PaymentScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() > kWideAbove;
    if (wide != m_wide) {
        m_wide = wide;
        refresh();
    }
}

void PaymentScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        handleBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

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

void PaymentScreen::restoreScrollPositions()
{
    // The new areas only know their range once laid out, so the positions
    // are put back behind the layout pass as well as at once.
    const auto apply = [this] {
        if (!m_body)
            return;
        for (QScrollArea *scroll : m_body->findChildren<QScrollArea *>()) {
            // Its bars are otherwise left as they were for the size it was built with.
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(scroll, &relayout);
            const QString name = scroll->objectName();
            if (m_scrollPositions.contains(name + QStringLiteral("/v")))
                scroll->verticalScrollBar()->setValue(m_scrollPositions.value(name + QStringLiteral("/v")));
            if (m_scrollPositions.contains(name + QStringLiteral("/h")))
                scroll->horizontalScrollBar()->setValue(m_scrollPositions.value(name + QStringLiteral("/h")));
        }
    };
    apply();
    QTimer::singleShot(0, this, apply);
}

void PaymentScreen::refresh()
{
    rememberScrollPositions();
    if (m_body) {
        // The tapped control may still be inside its own click handler, so
        // the old body is only detached here and deleted by the event loop.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
    }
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
    rows->addWidget(m_summary.buildNewTotalHeader());
    rows->addWidget(buildMethodSelection());
    rows->addWidget(buildComplimentSection());
    rows->addWidget(buildSplitPaymentSection());
    auto *detailBox = new QWidget(column);
    detailBox->setObjectName(QStringLiteral("narrowDetailBox"));
    detailBox->setFixedHeight(kNarrowDetailHeight);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(buildMethodDetail());
    rows->addWidget(detailBox);
    rows->addWidget(buildPayButton());
    rows->addStretch(1);
    layout->addWidget(PaymentWidgets::scroll(column, QStringLiteral("narrowScroll"), body));
    return body;
}

// --- payment panel ------------------------------------------------------------------

QWidget *PaymentScreen::buildRightPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("paymentPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildMethodSelection());
    column->addWidget(buildComplimentSection());
    column->addWidget(buildSplitPaymentSection());
    column->addWidget(buildMethodDetail(), 1);
    column->addWidget(buildPayButton());
    return panel;
}

QWidget *PaymentScreen::buildMethodSelection()
{
    struct Tab
    {
        QString key;
        QString label;
        PaymentIcons::Shape icon;
        QColor accent;
        bool active;
    };
    const std::optional<QString> &method = m_model.selectedMethod();
    QList<Tab> tabs;
    tabs.append({ QString(PaymentModel::kCash), QStringLiteral("Tunai"), PaymentIcons::Shape::Cash,
        PaymentWidgets::green(), method == PaymentModel::kCash });
    for (const QString &kind : { QString(PaymentModel::kTransfer), QString(PaymentModel::kQris),
             QString(PaymentModel::kEdc), QString(PaymentModel::kEwallet) }) {
        if (!m_model.methodsOfKind(kind).isEmpty())
            tabs.append({ kind, PaymentWidgets::kindLabel(kind), PaymentWidgets::kindIcon(kind),
                PaymentWidgets::green(), method == kind });
    }
    tabs.append({ QStringLiteral("kompliment"), QStringLiteral("Kompliment"), PaymentIcons::Shape::Gift,
        PaymentWidgets::grey(), m_model.complimentTabActive() });
    tabs.append({ QStringLiteral("split"), QStringLiteral("Split Pembayaran"), PaymentIcons::Shape::Split,
        PaymentWidgets::teal(), m_model.splitPayNowAmount().has_value() });

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("methodTabs"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#methodTabs { background: %1; }").arg(QivTheme::surface().name()));
    // Tabs that do not fit start a second row rather than hiding behind a
    // scroll bar: "Split Pembayaran" stays in reach on a narrow till.
    auto *row = new FlowLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    for (const Tab &tab : tabs) {
        const QColor color = tab.active ? tab.accent : PaymentWidgets::slate();
        auto *button = new QPushButton(PaymentIcons::icon(tab.icon, color), LiteralText::forButton(tab.label), strip);
        button->setObjectName(QStringLiteral("methodTab_") + tab.key);
        button->setCheckable(true);
        button->setChecked(tab.active);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(18, 18));
        button->setMinimumHeight(48);
        button->setFont(QivTheme::textFont(12, tab.active ? QFont::DemiBold : QFont::Normal));
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-bottom: 3px solid %1; background: transparent;"
                           " color: %2; font-weight: %3; padding: 4px 8px; }")
                .arg(tab.active ? tab.accent.name() : QStringLiteral("transparent"), color.name(),
                    tab.active ? QStringLiteral("600") : QStringLiteral("400")));
        const QString key = tab.key;
        connect(button, &QPushButton::clicked, this, [this, key] { onMethodTab(key); });
        row->addWidget(button);
    }

    auto *wrapper = new QWidget;
    auto *column = new QVBoxLayout(wrapper);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip);
    column->addWidget(PaymentWidgets::divider(wrapper));
    return wrapper;
}

QWidget *PaymentScreen::buildMethodDetail()
{
    const std::optional<QString> &method = m_model.selectedMethod();
    if (method == PaymentModel::kCash)
        return buildCashDetail();
    if (method
        && (*method == PaymentModel::kQris || *method == PaymentModel::kEdc || *method == PaymentModel::kEwallet
            || *method == PaymentModel::kTransfer))
        return PaymentWidgets::scroll(buildNonCashDetail(*method), QStringLiteral("nonCashScroll"), nullptr);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("noMethodChosen"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto *icon = new QLabel(empty);
    icon->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Touch, QivTheme::textFaint(), 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *hint = PaymentWidgets::label(
        QStringLiteral("Pilih metode pembayaran"), empty, 13, QFont::Medium, QivTheme::textSecondary());
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

QWidget *PaymentScreen::buildCashDetail()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cashDetail"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(PaymentWidgets::label(QStringLiteral("Pilih Nominal"), content, 14, QFont::Bold));
    auto *total = PaymentWidgets::label(QStringLiteral("Total: ") + CurrencyFormatter::format(m_model.amountDueNow()),
        content, 12, QFont::Medium, QivTheme::textSecondary());
    total->setObjectName(QStringLiteral("cashTotal"));
    column->addWidget(total);

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const QList<qint64> amounts = m_model.quickAmounts();
    const bool hasTender = !m_model.tenderText().isEmpty();
    int index = 0;
    for (qint64 amount : amounts) {
        const bool chosen = hasTender && m_model.paidAmount() == double(amount);
        auto *tile = new QPushButton(QStringLiteral("Rp %1rb").arg(amount / 1000), content);
        tile->setObjectName(QStringLiteral("quickAmount_%1").arg(amount));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFocusPolicy(Qt::NoFocus);
        tile->setCheckable(true);
        tile->setChecked(chosen);
        tile->setMinimumHeight(56);
        tile->setFont(QivTheme::textFont(14, QFont::Bold));
        tile->setStyleSheet(chosen
                ? QivTheme::css(
                    QStringLiteral("QPushButton { background: @successTint; border: 2px solid %1; border-radius: 10px;"
                                   " color: %1; }"))
                      .arg(PaymentWidgets::green().name())
                : QivTheme::css(QStringLiteral("QPushButton { background: white; border: 1px solid @border;"
                                               " border-radius: 10px; color: @textOnSurface; }")));
        connect(tile, &QPushButton::clicked, this, [this, amount] { onQuickAmount(amount); });
        grid->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    auto *custom = new QPushButton(content);
    custom->setObjectName(QStringLiteral("customAmountTile"));
    custom->setCursor(Qt::PointingHandCursor);
    custom->setFocusPolicy(Qt::NoFocus);
    custom->setMinimumHeight(56);
    custom->setStyleSheet(QivTheme::css(
        QStringLiteral("QPushButton { background: white; border: 1px solid @border; border-radius: 10px; }")));
    auto *customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(4, 6, 4, 6);
    customColumn->setSpacing(2);
    auto *tune = new QLabel(custom);
    tune->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Tune, QivTheme::primary(), 20));
    tune->setAlignment(Qt::AlignCenter);
    tune->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *word = PaymentWidgets::label(QStringLiteral("Custom"), custom, 12, QFont::DemiBold, QivTheme::primary());
    word->setAlignment(Qt::AlignCenter);
    word->setAttribute(Qt::WA_TransparentForMouseEvents);
    customColumn->addWidget(tune);
    customColumn->addWidget(word);
    connect(custom, &QPushButton::clicked, this,
        [this] { QTimer::singleShot(0, this, &PaymentScreen::openCashCalculator); });
    grid->addWidget(custom, index / 3, index % 3);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);

    if (hasTender) {
        auto *received = PaymentWidgets::row(content, QStringLiteral("Diterima"),
            CurrencyFormatter::format(m_model.paidAmount()), QivTheme::textOnSurface(), QStringLiteral("receivedRow"));
        column->addWidget(received);
        column->addWidget(m_summary.buildChangeDisplay());
    }
    column->addStretch(1);
    return PaymentWidgets::scroll(content, QStringLiteral("cashScroll"), nullptr);
}

QWidget *PaymentScreen::buildNonCashDetail(const QString &kind)
{
    const QColor accent = PaymentWidgets::kindAccent(kind);
    const QString label = PaymentWidgets::kindLabel(kind);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("nonCashDetail"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(PaymentWidgets::label(QStringLiteral("Pilih ") + label, content, 14, QFont::Bold));
    if (m_model.loadingMethods()) {
        auto *busy = new QProgressBar(content);
        busy->setObjectName(QStringLiteral("methodsLoading"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedHeight(4);
        column->addWidget(busy);
        column->addStretch(1);
        return content;
    }
    for (const PaymentModel::SubMethod &method : m_model.methodsOfKind(kind)) {
        const bool chosen = m_model.selectedSubMethodId() == method.id;
        auto *card = new QPushButton(content);
        card->setObjectName(QStringLiteral("subMethod_") + method.id);
        card->setCursor(Qt::PointingHandCursor);
        card->setFocusPolicy(Qt::NoFocus);
        card->setMinimumHeight(52);
        card->setStyleSheet(chosen
                ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 10px; }")
                      .arg(PaymentWidgets::rgba(accent, 8), accent.name())
                : QivTheme::css(QStringLiteral("QPushButton { background: @surfaceMuted; border: 1px solid @border;"
                                               " border-radius: 10px; }")));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(10);
        auto *icon = new QLabel(card);
        icon->setPixmap(
            PaymentIcons::pixmap(PaymentWidgets::kindIcon(kind), chosen ? accent : PaymentWidgets::slate(), 22));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        auto *name = PaymentWidgets::label(method.name, card, 12, chosen ? QFont::DemiBold : QFont::Medium,
            chosen ? accent : QivTheme::textOnSurface());
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name, 1);
        if (chosen) {
            auto *check = new QLabel(card);
            check->setPixmap(QivIcons::pixmap(QivIcons::Shape::CheckCircleFilled, accent, 20));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(check);
        }
        const QString id = method.id;
        connect(card, &QPushButton::clicked, this, [this, id] { onSubMethodSelected(id); });
        column->addWidget(card);
    }
    if (m_model.selectedSubMethodId()) {
        auto *info = PaymentWidgets::label(QStringLiteral("%1 via %2 - %3")
                                               .arg(label, m_model.selectedSubMethodId()->toUpper(),
                                                   CurrencyFormatter::format(m_model.order().grandTotal())),
            content, 11, QFont::Medium, accent);
        info->setObjectName(QStringLiteral("subMethodInfo"));
        info->setWordWrap(true);
        info->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 10px;")
                                .arg(accent.name(), PaymentWidgets::rgba(accent, 8)));
        column->addWidget(info);
    }
    column->addStretch(1);
    return content;
}

// --- compliment ---------------------------------------------------------------------

QWidget *PaymentScreen::buildSplitPaymentSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("splitPaymentSection"));
    if (!m_model.splitPayNowAmount()) {
        section->setFixedSize(0, 0);
        return section;
    }
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(12, 8, 12, 8);
    auto *box = new QWidget(section);
    box->setObjectName(QStringLiteral("splitBanner"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QivTheme::css(
        QStringLiteral("#splitBanner { background: @tealFill; border: 1px solid @tealBright; border-radius: 10px; }")));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    auto *icon = new QLabel(box);
    icon->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Split, PaymentWidgets::teal(), 20));
    row->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Split Nominal — bayar ")
            + CurrencyFormatter::format(*m_model.splitPayNowAmount()) + QStringLiteral(" sekarang"),
        box);
    text->setObjectName(QStringLiteral("splitBannerText"));
    text->setWordWrap(true);
    text->setFont(QivTheme::textFont(13, QFont::DemiBold));
    text->setStyleSheet(QivTheme::css(QStringLiteral("color: @tealDeep;")));
    row->addWidget(text, 1);
    auto *close = new QToolButton(box);
    close->setObjectName(QStringLiteral("splitBannerClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::tealDeep(), 18));
    close->setIconSize(QSize(18, 18));
    close->setEnabled(!m_model.splitLockBusy());
    connect(close, &QToolButton::clicked, this, [this] { runSplitRelease(QPointer<PaymentScreen>(this)); });
    row->addWidget(close);
    outer->addWidget(box);
    return section;
}

QWidget *PaymentScreen::buildComplimentSection()
{
    const double amount = m_model.complimentDiscount();
    if (m_model.complimentAuthorized() && amount > 0) {
        auto *summary = new QWidget;
        summary->setObjectName(QStringLiteral("complimentSummary"));
        auto *outer = new QVBoxLayout(summary);
        outer->setContentsMargins(12, 8, 12, 8);
        auto *box = new QWidget(summary);
        box->setObjectName(QStringLiteral("complimentSummaryBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(
            QivTheme::css(QStringLiteral("#complimentSummaryBox { background: @subtleFill; border-radius: 10px; }")));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 8, 8);
        auto *gift = new QLabel(box);
        gift->setPixmap(PaymentIcons::pixmap(PaymentIcons::Shape::Gift, PaymentWidgets::grey(), 18));
        row->addWidget(gift);
        auto *text = PaymentWidgets::label(
            QStringLiteral("Kompliment -%1 · oleh %2")
                .arg(CurrencyFormatter::format(amount), m_model.complimentAuthorizedBy().value_or(QStringLiteral("-"))),
            box, 12, QFont::DemiBold);
        text->setObjectName(QStringLiteral("complimentSummaryText"));
        row->addWidget(text, 1);
        auto *remove = new QToolButton(box);
        remove->setObjectName(QStringLiteral("complimentRemove"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 18));
        remove->setIconSize(QSize(18, 18));
        remove->setFixedSize(36, 36);
        connect(remove, &QToolButton::clicked, this, [this] {
            m_model.removeCompliment();
            refresh();
        });
        row->addWidget(remove);
        outer->addWidget(box);
        return summary;
    }
    if (m_model.showCompliment())
        return buildComplimentDetail();
    auto *none = new QWidget;
    none->setFixedHeight(0);
    return none;
}

QWidget *PaymentScreen::buildComplimentDetail()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("complimentPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QivTheme::css(QStringLiteral("#complimentPanel { background: white; border-bottom: 1px solid @border; }")));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addWidget(
        PaymentWidgets::label(QStringLiteral("Nominal Diskon"), panel, 10, QFont::Normal, QivTheme::textSecondary()));
    const double amount = m_model.complimentDiscount();
    auto *value = PaymentWidgets::label(
        amount > 0 ? CurrencyFormatter::format(amount) : QStringLiteral("Rp 0"), panel, 20, QFont::Bold);
    value->setObjectName(QStringLiteral("complimentAmount"));
    column->addWidget(value);

    auto *segments = new QWidget(panel);
    segments->setObjectName(QStringLiteral("complimentSegments"));
    segments->setAttribute(Qt::WA_StyledBackground);
    segments->setStyleSheet(
        QivTheme::css(QStringLiteral("#complimentSegments { border: 1px solid @border; border-radius: 8px; }"
                                     "QPushButton { border: none; background: transparent; font-weight: 600;"
                                     " color: @textStrong; }"
                                     "QPushButton:pressed { background: @subtleFill; }")));
    segments->setFixedHeight(40);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(1, 1, 1, 1);
    segmentRow->setSpacing(0);
    const QList<std::pair<QString, QString>> presets { { QStringLiteral("Full"),
                                                           QStringLiteral("complimentPreset_full") },
        { QStringLiteral("50%"), QStringLiteral("complimentPreset_50") },
        { QStringLiteral("25%"), QStringLiteral("complimentPreset_25") },
        { QStringLiteral("Custom"), QStringLiteral("complimentPreset_custom") } };
    const double fractions[] = { 1.0, 0.5, 0.25 };
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (i > 0)
            segmentRow->addWidget(PaymentWidgets::divider(segments, true));
        auto *segment = new QPushButton(presets.at(i).first, segments);
        segment->setObjectName(presets.at(i).second);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        if (i < 3) {
            const double fraction = fractions[i];
            connect(segment, &QPushButton::clicked, this, [this, fraction] {
                m_model.applyComplimentPreset(fraction);
                refresh();
            });
        } else {
            connect(segment, &QPushButton::clicked, this,
                [this] { QTimer::singleShot(0, this, &PaymentScreen::openCustomCompliment); });
        }
        segmentRow->addWidget(segment, 1);
    }
    column->addWidget(segments);

    if (m_model.complimentAuthorized()) {
        auto *granted = new QWidget(panel);
        granted->setObjectName(QStringLiteral("complimentGranted"));
        auto *row = new QHBoxLayout(granted);
        row->setContentsMargins(0, 4, 0, 0);
        auto *tick = new QLabel(granted);
        tick->setPixmap(QivIcons::pixmap(QivIcons::Shape::CheckCircleFilled, PaymentWidgets::green(), 18));
        row->addWidget(tick);
        row->addWidget(PaymentWidgets::label(QStringLiteral("Otorisasi diberikan"), granted, 12, QFont::DemiBold,
                           PaymentWidgets::green()),
            1);
        column->addWidget(granted);
        return panel;
    }
    column->addWidget(
        PaymentWidgets::label(QStringLiteral("Otorisasi oleh:"), panel, 10, QFont::Normal, QivTheme::textSecondary()));
    auto *approver = new QivComboBox(panel);
    approver->setObjectName(QStringLiteral("complimentApprover"));
    approver->setPlaceholderText(QStringLiteral("Pilih Owner/Manager"));
    int current = -1;
    for (const User &user : approvers()) {
        approver->addItem(QStringLiteral("%1 (%2)").arg(user.name, user.roleLabel()), user.id);
        if (m_model.complimentAuthorizerId() == user.id)
            current = approver->count() - 1;
    }
    approver->setCurrentIndex(current);
    connect(approver, &QComboBox::activated, this, [this, approver](int index) {
        if (index >= 0)
            onApproverChosen(approver->itemData(index).toString());
    });
    column->addWidget(approver);
    return panel;
}

// --- pay bar ------------------------------------------------------------------------

QWidget *PaymentScreen::buildPayButton()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("payBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#payBar { background: %1; border-top: 1px solid %2; }")
                           .arg(QivTheme::surface().name(), QivTheme::border().name()));
    QivSnackBar::keepClear(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    auto *changeBox = new QWidget(bar);
    changeBox->setObjectName(QStringLiteral("payBarChange"));
    changeBox->setAttribute(Qt::WA_StyledBackground);
    changeBox->setStyleSheet(
        QStringLiteral("#payBarChange { background: %1; border-radius: 10px; }").arg(QivTheme::subtleFill().name()));
    changeBox->setFixedHeight(kPayBarHeight);
    auto *changeColumn = new QVBoxLayout(changeBox);
    changeColumn->setContentsMargins(12, 4, 12, 4);
    changeColumn->setSpacing(0);
    changeColumn->addWidget(
        PaymentWidgets::label(QStringLiteral("Kembalian"), changeBox, 10, QFont::Normal, QivTheme::textSecondary()));
    const double change = m_model.paidAmount() - m_model.amountDueNow();
    auto *amount = PaymentWidgets::label(CurrencyFormatter::format(change > 0 ? change : 0), changeBox, 14, QFont::Bold,
        m_model.changeAmount() > 0 ? PaymentWidgets::green() : PaymentWidgets::grey());
    amount->setObjectName(QStringLiteral("payBarChangeAmount"));
    changeColumn->addWidget(amount);
    row->addWidget(changeBox, 1);

    const bool enabled = m_model.canPay();
    auto *button = new QPushButton(bar);
    button->setObjectName(QStringLiteral("payButton"));
    button->setFixedHeight(kPayBarHeight);
    button->setEnabled(enabled);
    button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    button->setFont(QivTheme::textFont(15, QFont::Bold));
    button->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
                                     "QPushButton:disabled { background: @borderStrong; color: @surfaceMuted; }"))
            .arg(QivTheme::primary().name()));
    if (m_model.isProcessing()) {
        auto *spinner = new QProgressBar(button);
        spinner->setObjectName(QStringLiteral("paySpinner"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(120, 6);
        auto *center = new QHBoxLayout(button);
        center->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        button->setText(QStringLiteral("Proses Bayar"));
    }
    connect(button, &QPushButton::clicked, this, &PaymentScreen::processPayment);
    row->addWidget(button, 2);
    return bar;
}
