#pragma once

#include "features/pos/payment/digital_receipt_sender.h"
#include "features/pos/payment/payment_compliment_panel.h"
#include "features/pos/payment/payment_method_panel.h"
#include "features/pos/payment/payment_split_panel.h"
#include "features/pos/payment/payment_summary_panel.h"
#include "models/order.h"
#include "models/user.h"
#include "orders/customer_contacts.h"
#include "orders/digital_receipt.h"
#include "orders/drawer_cash_check.h"
#include "orders/payment_lookups.h"
#include "orders/payment_model.h"
#include "orders/sale_completion.h"
#include "orders/split_product_flow.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class MultiPrinterManager;
class OrderProvider;
class QUrl;
class QVBoxLayout;

// The page on which one order is paid. It lays out its parts, each drawn
// from the one PaymentModel that holds the amounts and choices: the order
// summary, the method tabs with the cash tender or the outlet's own non-cash
// methods, the compliment, the split and the pay bar. After any change the
// page draws itself again. It hands the payment over to the till's
// completion, then shows the success view with its printing and sending.
class PaymentScreen : public QWidget
{
    Q_OBJECT

public:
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The system back action: closes the page only while it is unpaid and
    // no payment is being written (a part payment's rest is made in that
    // time).
    void handleBack();

    // --- hand-over -----------------------------------------------------------------
    // "Proses Bayar": stores the sale and shows the success view.
    void processPayment();
    QCoro::Task<void> runPayment();
    SaleCompletion::Request completionRequest(const std::optional<QString> &approver) const;
    void showSuccess();
    // "Cetak Struk" (manual) and the print after payment.
    QCoro::Task<void> printReceipt(bool isManual);
    // Drawer-cash warning after a payment.
    void checkMinCashBalance();
    // "Transaksi Baru".
    void finishSale();
    std::optional<QString> signedInName() const;

    // --- layout --------------------------------------------------------------------
    void refresh();
    QWidget *buildBody();
    QWidget *buildRightPanel();
    QWidget *buildPayButton();
    QWidget *buildSuccessView();
    void rememberScrollPositions();
    void restoreScrollPositions();

    Collaborators m_with;
    PaymentModel m_model;
    PaymentSummaryPanel m_summary;
    PaymentMethodPanel m_methods;
    PaymentComplimentPanel m_compliment;
    PaymentSplitPanel m_split;
    DigitalReceiptSender m_receipts;
    bool m_wide = false;
    QVBoxLayout *m_frame = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QHash<QString, int> m_scrollPositions;
};
