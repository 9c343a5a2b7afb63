#pragma once

#include "models/order_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The open order of the cart, or a held one. It is a value: the order engine
// replaces it by a changed copy (copyWith) on every change. The totals are
// recomputed from the lines on each call and are deliberately left unrounded
// and unclamped; rounding to a payment step happens at payment time, and a
// later rounding here would make the receipt disagree with the payment.
class Order
{
public:
    // Arguments of copyWith, one member per argument. Designated initializers
    // must follow declaration order, so keep the members in this order:
    //   order.copyWith({.items = lines, .status = OrderStatuses::Hold})
    // An empty outer optional means "not given" and keeps the field, so most
    // fields cannot be cleared this way (guestCount and cashierName keep
    // their value). The table, customer and promo members can also clear
    // their field: pass an empty inner value, {.tableId = std::optional<QString>{}}.
    // Beware that `= std::nullopt` empties the outer optional and keeps the field.
    // id, createdAt, cashierId, outletId, the per-transaction commission and
    // parentOrderId are always copied unchanged.
    struct Changes
    {
        std::optional<QList<OrderItem>> items;
        std::optional<QString> status;
        std::optional<QString> orderNumber;
        std::optional<QString> orderType;
        std::optional<std::optional<QString>> tableId;
        std::optional<std::optional<QString>> tableName;
        std::optional<std::optional<QString>> customerId;
        std::optional<std::optional<QString>> customerName;
        std::optional<QString> cashierName;
        std::optional<int> guestCount;
        std::optional<double> discountPercent;
        std::optional<double> discountAmount;
        std::optional<std::optional<QString>> promoId;
        std::optional<std::optional<QString>> promoName;
        std::optional<bool> taxEnabled;
        std::optional<bool> serviceChargeEnabled;
        std::optional<double> taxRate;
        std::optional<double> serviceChargeRate;
        std::optional<QString> taxMode;
        std::optional<QString> taxName;
        std::optional<int> currentBatch;
        std::optional<bool> wasRecalled;
        std::optional<int> pendingFreeProductPoints;
        std::optional<std::optional<QString>> pendingRedeemRuleId;
        std::optional<bool> voidApprovalPending;
        std::optional<bool> splitPaymentPending;
    };

    // createdAt starts as the current local time (Clock::now()).
    Order(QString id, QString orderType, QList<OrderItem> items, QString orderNumber);

    QString id; // the stored sale later uses the same id
    QString orderType; // an OrderTypes value
    std::optional<QString> tableId;
    std::optional<QString> tableName;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    QList<OrderItem> items; // in the order added
    QString status = QStringLiteral("pending"); // an OrderStatuses value
    QDateTime createdAt;
    std::optional<QString> cashierId;
    std::optional<QString> cashierName;
    std::optional<int> guestCount;
    double discountPercent = 0; // of the subtotal; wins over discountAmount when above 0
    double discountAmount = 0;
    std::optional<QString> promoId;
    std::optional<QString> promoName;
    bool taxEnabled = false;
    bool serviceChargeEnabled = false;
    double taxRate = 0.11; // a fraction: 0.11 is 11 %
    double serviceChargeRate = 0.05;
    QString taxMode = QStringLiteral("before_discount"); // a TaxModes value; unknown texts act as before_discount
    QString taxName = QStringLiteral("Pajak");
    QString orderNumber;
    bool wasRecalled = false;
    int currentBatch = 1; // each recall starts a new batch
    std::optional<QString> outletId;
    std::optional<qint64> txCommissionGroupId;
    std::optional<QString> txCommissionGroupName;
    std::optional<qint64> txCommissionUserId;
    std::optional<QString> txCommissionUserName;
    std::optional<QString> txCommissionValueType; // "percentage", anything else is a fixed amount
    std::optional<double> txCommissionValue;
    std::optional<QString> parentOrderId; // the order this one was joined to
    int pendingFreeProductPoints = 0;
    // A payment-discount point rule the cashier already chose from the cart:
    // the payment screen starts with it chosen. Held in memory only, like the
    // free-product points; a reloaded order has none.
    std::optional<QString> pendingRedeemRuleId;
    bool voidApprovalPending = false; // cart edits are refused while set
    bool splitPaymentPending = false;

    [[nodiscard]] Order copyWith(const Changes &changes) const;

    double subtotal() const;
    // A package's discount counts once, however many lines the package has.
    double packageDiscountTotal() const;
    double orderDiscount() const;
    double afterDiscount() const;
    double taxAmount() const;
    // Always on the discounted amount and never on tax, in every tax mode.
    double serviceChargeAmount() const;
    double grandTotal() const;
    double totalItems() const; // the sum of quantities, not the number of lines

    bool operator==(const Order &other) const;
};
