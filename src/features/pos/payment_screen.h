#pragma once

#include "features/pos/payment/payment_summary_panel.h"
#include "models/order.h"
#include "models/user.h"
#include "orders/customer_contacts.h"
#include "orders/digital_receipt.h"
#include "orders/drawer_cash_check.h"
#include "orders/payment_lookups.h"
#include "orders/payment_model.h"
#include "orders/payment_printing.h"
#include "orders/sale_completion.h"
#include "orders/split_product_choice.h"
#include "orders/split_product_flow.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MultiPrinterManager;
class OrderProvider;
class QBoxLayout;
class QLabel;
class QUrl;
class QVBoxLayout;

// The page on which one order is paid: the order summary, the method tabs
// with the cash tender or the outlet's own non-cash methods, points,
// compliment and transaction commission, and the pay bar. The amounts and
// choices live in PaymentModel; this page only draws them and turns taps
// into model changes, redrawing itself after each one.
class PaymentScreen : public QWidget
{
    Q_OBJECT

public:
    // Above this width the summary and the payment panel stand side by side.
    static constexpr int kWideAbove = 700;

    struct Collaborators
    {
        PaymentLookups lookups;
        // The outlet's employees, in the order the approver list shows them.
        std::function<QList<User>()> employees;
        // The employee with that id when they may authorise and the PIN is
        // theirs; none otherwise. Required for a compliment to be approved.
        std::function<QCoro::Task<std::optional<User>>(QString userId, QString pin)> verifyPin;
        qint64 roundingCash = 0;
        qint64 roundingNoncash = 0;
        // The page header around the given back button; a plain bar when not given.
        std::function<QWidget *(QWidget *leading)> makeHeader;
        // Leaves the page without a result.
        std::function<void()> close;

        // --- completion and what follows it ----------------------------------
        // Required to pay: the till's completion, and the order engine that
        // holds the split lock.
        SaleCompletion *completion = nullptr;
        OrderProvider *orders = nullptr;
        // Moves chosen lines to a new bill; without it nothing is split by product.
        SplitProductFlow *splitProducts = nullptr;
        // The signed-in cashier and the open shift, read when needed.
        struct Session
        {
            std::optional<QString> userName;
            std::optional<QDateTime> shiftStart;
            double initialCash = 0;
        };
        std::function<Session()> session;
        // The supervisor's approval of a compliment; none when refused or
        // cancelled. Required for a compliment not approved beforehand.
        std::function<std::optional<User>(QWidget *context, QString title, QString subtitle)> askSupervisor;
        MultiPrinterManager *printers = nullptr;
        // The outlet's minimum drawer cash; 0 means no check.
        std::function<double()> minCashBalance;
        // Customer contacts and the drawer-cash estimate; without them no
        // address is offered and no drawer warning shown.
        CustomerContacts::Lookup customerContact;
        DrawerCashCheck::Check drawerCash;
        DigitalReceipt::Settings receipts;
        // Whether a handler for the link exists, and opening it.
        std::function<bool(const QUrl &)> canOpenUrl;
        std::function<bool(const QUrl &)> openUrl;
        // "Transaksi Baru": completes the paid order and leaves for the first page.
        std::function<void(QString orderId)> finish;
        // A product split leaves a reduced order: its payment continues on a
        // new page in place of this one.
        std::function<void(Order order)> replaceWith;
    };

    PaymentScreen(Order order, Collaborators collaborators, QWidget *parent = nullptr);
    ~PaymentScreen() override;

    const PaymentModel &model() const { return m_model; }
    bool isWide() const { return m_wide; }

    // The system back action: closes the page only while it is unpaid and
    // no payment is being written (a part payment's rest is made in that
    // time). True when the page was closed or the press was taken.
    bool handleBack();

    // "Proses Bayar": stores the sale and shows the success view.
    void processPayment();
    // "Cetak Struk" (manual) and the print after payment.
    void printReceipt(bool isManual);
    // "Transaksi Baru".
    void finishSale();
    void showShareDialog();
    void showEmailDialog();
    // Drawer-cash warning after a payment.
    void checkMinCashBalance();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // --- loads (each applies its answer only while the page lives) -------------
    static QCoro::Task<void> loadPaymentMethods(QPointer<PaymentScreen> self);
    static QCoro::Task<void> loadPointData(QPointer<PaymentScreen> self);
    static QCoro::Task<void> loadTxCommissionGroup(QPointer<PaymentScreen> self);
    static QCoro::Task<void> lookUpSubMethodFee(QPointer<PaymentScreen> self, QString id, quint64 choice);
    static QCoro::Task<void> runComplimentPinAuth(QPointer<PaymentScreen> self);
    static QCoro::Task<void> runPayment(QPointer<PaymentScreen> self);
    static QCoro::Task<void> runPrint(QPointer<PaymentScreen> self, bool isManual);
    void showSuccess();
    QWidget *buildSuccessView();
    SaleCompletion::Request completionRequest(const std::optional<QString> &approver) const;
    QString customerContact(bool email) const;
    // The dialog of a digital receipt; the trimmed text, or none when cancelled.
    std::optional<QString> askReceiptAddress(bool email, const QString &prefill);

    // --- actions ---------------------------------------------------------------
    void onMethodTab(const QString &key);
    void onSubMethodSelected(const QString &id);
    void onQuickAmount(qint64 amount);
    void openCashCalculator();
    void openCustomCompliment();
    void onApproverChosen(const QString &userId);
    void openTxCommissionPicker();
    void showSplitChooser();
    void showSplitNominalDialog();
    void showSplitProductDialog();
    static QCoro::Task<void> runSplitLock(QPointer<PaymentScreen> self, double amount);
    static QCoro::Task<void> runSplitRelease(QPointer<PaymentScreen> self);
    static QCoro::Task<void> runSplitProduct(QPointer<PaymentScreen> self, SplitProductChoice choice);
    static QCoro::Task<void> releaseSplitLockAfterLeaving(OrderProvider *orders, QString orderId);
    QList<User> approvers() const;

    // --- drawing ---------------------------------------------------------------
    void refresh();
    QWidget *buildBody();
    QWidget *buildRightPanel();
    QWidget *buildMethodSelection();
    QWidget *buildMethodDetail();
    QWidget *buildCashDetail();
    QWidget *buildNonCashDetail(const QString &kind);
    QWidget *buildComplimentSection();
    QWidget *buildSplitPaymentSection();
    QWidget *buildComplimentDetail();
    QWidget *buildPayButton();
    void rememberScrollPositions();
    void restoreScrollPositions();

    Collaborators m_with;
    PaymentModel m_model;
    PaymentSummaryPanel m_summary;
    bool m_wide = false;
    QVBoxLayout *m_frame = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QHash<QString, int> m_scrollPositions;
};
