#pragma once

#include "models/commission_group.h"
#include "models/order.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The amounts and choices of one payment of one order, without any widget:
// the payment screen drives it and draws from it on every change. Every
// amount is recomputed from the fields on each read, so a late load (the
// methods, the points) can never leave a stale figure on screen.
class PaymentModel
{
public:
    // One of the outlet's own non-cash payment methods (a QRIS merchant, an
    // EDC terminal, an e-wallet or a bank account).
    struct SubMethod
    {
        QString id;
        QString name;
        QString type; // the kind after normalizePayType
        bool operator==(const SubMethod &) const = default;
    };

    // A row of payment_methods as read, before it is sorted into kinds.
    struct MethodRow
    {
        QString id; // empty when the row has none
        QString name;
        QString type;
    };

    struct RedeemRule
    {
        QString id;
        QString name;
        QString redeemType; // "payment_discount" or "free_product"
        int pointsRequired = 0;
        QString discountType; // "percent"; anything else is a fixed amount
        double discountValue = 0;
        bool operator==(const RedeemRule &) const = default;
    };

    // One distinct option of an order line, counted.
    struct ModifierRow
    {
        QString name;
        int count = 0;
        double price = 0; // of one choice
    };

    // Keys of the method tabs that pick a payment method.
    static constexpr QLatin1StringView kCash { "cash" };
    static constexpr QLatin1StringView kQris { "qris" };
    static constexpr QLatin1StringView kEdc { "edc" };
    static constexpr QLatin1StringView kEwallet { "ewallet" };
    static constexpr QLatin1StringView kTransfer { "transfer" };

    PaymentModel(Order order, qint64 roundingCash, qint64 roundingNoncash);

    const Order &order() const { return m_order; }

    // --- amounts ------------------------------------------------------------------
    qint64 effectiveRoundingStep() const;
    double effectiveGrandTotal() const;
    double amountDueNow() const;
    double paidAmount() const;
    double changeAmount() const;
    // Four whole amounts from the banknote ladder, ascending.
    QList<qint64> quickAmounts() const;
    static QList<qint64> quickAmountsFor(double amountDue);

    // --- tender ---------------------------------------------------------------------
    const QString &tenderText() const { return m_tenderText; }
    void setTenderText(const QString &digits) { m_tenderText = digits; }

    // --- methods and fees -----------------------------------------------------------
    const std::optional<QString> &selectedMethod() const { return m_selectedMethod; }
    const std::optional<QString> &selectedSubMethodId() const { return m_selectedSubMethodId; }
    double mdrFeeAmount() const { return m_mdrFeeAmount; }
    bool loadingMethods() const { return m_loadingMethods; }
    const QList<SubMethod> &paymentMethods() const { return m_paymentMethods; }
    // Kinds in the order of their first row.
    const QList<QPair<QString, QList<SubMethod>>> &methodsByType() const { return m_methodsByType; }
    QList<SubMethod> methodsOfKind(const QString &kind) const;

    static QString normalizePayType(const QString &type);
    // nullopt: the read failed, and no built-in entry is offered.
    void applyPaymentMethods(const std::optional<QList<MethodRow>> &rows);
    // A method tab other than compliment and split.
    void selectMethod(const QString &key);
    // Answers the choice's serial; a fee looked up for it is applied only
    // while that same choice stands (see applySubMethodFee).
    quint64 selectSubMethod(const QString &id);
    void applySubMethodFee(quint64 choice, double feePercent);
    QString resolveMethodLabel(const QString &key) const;

    // --- points ---------------------------------------------------------------------
    const QList<RedeemRule> &redeemRules() const { return m_redeemRules; }
    const std::optional<RedeemRule> &selectedRedeemRule() const { return m_selectedRedeemRule; }
    int redeemMultiplier() const { return m_redeemMultiplier; }
    int customerPoints() const { return m_customerPoints; }
    int pointsToEarn() const { return m_pointsToEarn; }
    // Keeps only the payment-discount rules.
    void applyPointData(const QList<RedeemRule> &rules, int customerPoints, int pointsToEarn);
    QList<RedeemRule> affordableRules() const;
    bool showsPointRedeem() const;
    void selectRedeemRule(const std::optional<RedeemRule> &rule);
    bool canDecreaseMultiplier() const;
    bool canIncreaseMultiplier() const;
    void decreaseMultiplier();
    void increaseMultiplier();
    int pointsToRedeem() const;
    double pointDiscountAmount() const;

    // --- compliment -----------------------------------------------------------------
    bool showCompliment() const { return m_showCompliment; }
    void toggleCompliment() { m_showCompliment = !m_showCompliment; }
    const QString &complimentText() const { return m_complimentText; }
    void setComplimentText(const QString &digits) { m_complimentText = digits; }
    // `fraction` of the order's grand total, as a whole number.
    void applyComplimentPreset(double fraction);
    const std::optional<QString> &complimentAuthorizerId() const { return m_complimentAuthorizerId; }
    void setComplimentAuthorizerId(const std::optional<QString> &id) { m_complimentAuthorizerId = id; }
    bool complimentAuthorized() const { return m_complimentAuthorized; }
    const std::optional<QString> &complimentAuthorizedBy() const { return m_complimentAuthorizedBy; }
    void authorizeCompliment(const QString &approverName);
    void removeCompliment();
    double complimentDiscount() const;
    double complimentDeduction() const;
    bool complimentTabActive() const;
    // The amount of the custom dialog: a percentage of `grandTotal` or rupiah.
    static double customComplimentAmount(bool percentMode, double value, double grandTotal);

    // --- transaction commission ----------------------------------------------------
    const std::optional<CommissionGroup> &txCommissionGroup() const { return m_txCommissionGroup; }
    void applyTxCommissionGroup(const std::optional<CommissionGroup> &group) { m_txCommissionGroup = group; }
    std::optional<qint64> txCommissionGroupId() const { return m_txCommissionGroupId; }
    std::optional<qint64> txCommissionUserId() const { return m_txCommissionUserId; }
    const std::optional<QString> &txCommissionUserName() const { return m_txCommissionUserName; }
    const std::optional<QString> &txCommissionValueType() const { return m_txCommissionValueType; }
    std::optional<double> txCommissionValue() const { return m_txCommissionValue; }
    void chooseTxCommissionEmployee(const CommissionGroupEmployee &employee);
    void skipTxCommission();

    // --- split (set by the split chooser) --------------------------------------------
    const std::optional<double> &splitPayNowAmount() const { return m_splitPayNowAmount; }
    // Clears the sub-method and its fee, as any new amount due does.
    void setSplitPayNowAmount(const std::optional<double> &amount);
    // A split amount is paid with a method chosen afresh: method, sub-method,
    // fee and tender go. The amount is kept as typed; what is due of it is
    // rounded with the chosen method's step (amountDueNow).
    void applySplitAmount(double amount);
    // What may be paid now of a bill of `total`: above 0 and below the bill.
    static bool splitAmountValid(double amount, double total) { return amount > 0 && amount < total; }
    void setSplitLockBusy(bool busy) { m_splitLockBusy = busy; }

    // --- view state -----------------------------------------------------------------
    bool showDetails() const { return m_showDetails; }
    void toggleDetails() { m_showDetails = !m_showDetails; }
    bool isProcessing() const { return m_isProcessing; }
    void setProcessing(bool processing) { m_isProcessing = processing; }
    bool paymentSuccess() const { return m_paymentSuccess; }
    void setPaymentSuccess(bool success) { m_paymentSuccess = success; }

    // Filled by completion; what the success view shows.
    double finalTotal() const { return m_finalTotal; }
    double roundingAmount() const { return m_roundingAmount; }
    double finalPointDiscount() const { return m_finalPointDiscount; }
    double finalComplimentDeduction() const { return m_finalComplimentDeduction; }
    double finalMdrFee() const { return m_finalMdrFee; }
    double finalChange() const { return m_finalChange; }
    int pointsEarned() const { return m_pointsEarned; }
    const std::optional<QString> &finalOrderNumber() const { return m_finalOrderNumber; }
    const std::optional<QString> &finalTransactionId() const { return m_finalTransactionId; }
    double splitRemaining() const { return m_splitRemaining; }
    const QHash<QString, double> &splitProductQty() const { return m_splitProductQty; }
    bool splitLockBusy() const { return m_splitLockBusy; }

    // What completion leaves for the success view and the printouts.
    struct Completion
    {
        double finalTotal = 0;
        double roundingAmount = 0;
        // What the payment took off the order's grand total and the fee it
        // added on top, as charged.
        double pointDiscount = 0;
        double complimentDeduction = 0;
        double mdrFee = 0;
        double finalChange = 0;
        int pointsEarned = 0;
        QString finalTransactionId;
        QString finalOrderNumber;
        double splitRemaining = 0;
    };
    void applyCompletion(const Completion &completion);

    // Cash is charged rounded up to the cash step, so a tender must cover
    // that, not the unrounded part of a split.
    double cashAmountCharged() const;
    // True for every method but cash; for cash, the tender reaches the
    // amount charged after rounding. The pay button and the payment both ask.
    bool tenderCoversCharge() const;
    // Up to the next multiple of `step`; unchanged for a step of 0 or less.
    static double roundUpToStep(double amount, qint64 step);

    // The five rules of the pay button.
    bool canPay() const;

    // --- texts ----------------------------------------------------------------------
    // A whole percentage of a fraction, fraction dropped, without the binary
    // error of the product (0.29 is 29, not 28).
    static int wholePercent(double fraction);
    // Rounded to a whole number, halves up, as plain digits.
    static QString wholeNumberText(double value);
    // The method as the success view names it: "Tunai", "QRIS",
    // "Transfer Bank", any other key in capitals, "-" for none.
    static QString successMethodLabel(const std::optional<QString> &method);
    // "2x", "1.5x".
    static QString quantityChip(double quantity);
    // A quantity as people write it: 3 for three, 1.5 for one and a half.
    static QString realText(double value);
    // What the page's keypads answer (the tender, the compliment, the split
    // amount) read as every rupiah field reads it (RupiahInput); nothing
    // typed, or text that is no amount, counts as 0.
    static double keypadAmount(const QString &text);
    // Distinct options in the order of first choice; the name and price of
    // the last choice of each.
    static QList<ModifierRow> modifierRows(const OrderItem &line);

private:
    void clearSubMethod();

    Order m_order;
    qint64 m_roundingCash = 0;
    qint64 m_roundingNoncash = 0;

    std::optional<QString> m_selectedMethod;
    std::optional<QString> m_selectedSubMethodId;
    quint64 m_subMethodChoice = 0;
    double m_mdrFeeAmount = 0;
    QString m_tenderText;
    bool m_isProcessing = false;
    bool m_paymentSuccess = false;
    bool m_showCompliment = false;
    bool m_complimentAuthorized = false;
    std::optional<QString> m_complimentAuthorizedBy;
    QString m_complimentText;
    std::optional<QString> m_complimentAuthorizerId;
    std::optional<double> m_splitPayNowAmount;
    QHash<QString, double> m_splitProductQty;
    bool m_splitLockBusy = false;
    bool m_showDetails = false;
    QList<SubMethod> m_paymentMethods;
    QList<QPair<QString, QList<SubMethod>>> m_methodsByType;
    bool m_loadingMethods = true;
    std::optional<CommissionGroup> m_txCommissionGroup;
    std::optional<qint64> m_txCommissionUserId;
    std::optional<QString> m_txCommissionUserName;
    std::optional<qint64> m_txCommissionGroupId;
    std::optional<QString> m_txCommissionValueType;
    std::optional<double> m_txCommissionValue;
    QList<RedeemRule> m_redeemRules;
    std::optional<RedeemRule> m_selectedRedeemRule;
    int m_redeemMultiplier = 1;
    int m_customerPoints = 0;
    int m_pointsToEarn = 0;
    // Filled by completion.
    double m_finalTotal = 0;
    double m_roundingAmount = 0;
    double m_finalPointDiscount = 0;
    double m_finalComplimentDeduction = 0;
    double m_finalMdrFee = 0;
    double m_finalChange = 0;
    int m_pointsEarned = 0;
    std::optional<QString> m_finalOrderNumber;
    std::optional<QString> m_finalTransactionId;
    double m_splitRemaining = 0;
};
