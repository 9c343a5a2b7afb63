#pragma once

#include "features/pos/payment/payment_summary_panel.h"
#include "models/order.h"
#include "models/user.h"
#include "orders/payment_lookups.h"
#include "orders/payment_model.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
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
    };

    PaymentScreen(Order order, Collaborators collaborators, QWidget *parent = nullptr);
    ~PaymentScreen() override;

    const PaymentModel &model() const { return m_model; }
    bool isWide() const { return m_wide; }

    // The system back action: closes the page only while it is unpaid.
    // True when the page was closed.
    bool handleBack();

    // Completes the sale. Not built yet: the pay button is wired to it so
    // the button's rules can be used and tested already.
    void processPayment();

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

    // --- actions ---------------------------------------------------------------
    void onMethodTab(const QString &key);
    void onSubMethodSelected(const QString &id);
    void onQuickAmount(qint64 amount);
    void openCashCalculator();
    void openCustomCompliment();
    void onApproverChosen(const QString &userId);
    void openTxCommissionPicker();
    void showSplitChooser();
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
