/*
 * Copies an open order with changes and works out its money figures. Each figure is built on the
 * ones before it: lines give the subtotal, the discounts give the discounted amount, and tax and
 * service charge lead to the grand total. Nothing is cached, so a figure follows the current
 * fields at once, and each call walks the lines again.
 */
#include "models/order.h"
#include "utils/optional_util.h"

#include "models/line_total.h"
#include "models/order_constants.h"
#include "utils/clock.h"

#include <QSet>

#include <utility>

Order::Order(QString id, QString orderType, QList<OrderItem> items, QString orderNumber)
    : id(std::move(id)),
      orderType(std::move(orderType)),
      items(std::move(items)),
      createdAt(Clock::now()),
      orderNumber(std::move(orderNumber))
{ }

Order Order::copyWith(const Changes &changes) const
{
    Order copy = *this;
    replaceIfGiven(copy.items, changes.items);
    replaceIfGiven(copy.status, changes.status);
    replaceIfGiven(copy.orderNumber, changes.orderNumber);
    replaceIfGiven(copy.orderType, changes.orderType);
    replaceIfGiven(copy.tableId, changes.tableId);
    replaceIfGiven(copy.tableName, changes.tableName);
    replaceIfGiven(copy.customerId, changes.customerId);
    replaceIfGiven(copy.customerName, changes.customerName);
    // The field is optional but its change is a plain value, so an empty change keeps the old name
    // and cannot clear it. The same goes for guestCount.
    if (changes.cashierName)
        copy.cashierName = *changes.cashierName;
    if (changes.guestCount)
        copy.guestCount = *changes.guestCount;
    replaceIfGiven(copy.discountPercent, changes.discountPercent);
    replaceIfGiven(copy.discountAmount, changes.discountAmount);
    replaceIfGiven(copy.promoId, changes.promoId);
    replaceIfGiven(copy.promoName, changes.promoName);
    replaceIfGiven(copy.taxEnabled, changes.taxEnabled);
    replaceIfGiven(copy.serviceChargeEnabled, changes.serviceChargeEnabled);
    replaceIfGiven(copy.taxRate, changes.taxRate);
    replaceIfGiven(copy.serviceChargeRate, changes.serviceChargeRate);
    replaceIfGiven(copy.taxMode, changes.taxMode);
    replaceIfGiven(copy.taxName, changes.taxName);
    replaceIfGiven(copy.currentBatch, changes.currentBatch);
    replaceIfGiven(copy.wasRecalled, changes.wasRecalled);
    replaceIfGiven(copy.pendingFreeProductPoints, changes.pendingFreeProductPoints);
    replaceIfGiven(copy.pendingRedeemRuleId, changes.pendingRedeemRuleId);
    replaceIfGiven(copy.voidApprovalPending, changes.voidApprovalPending);
    replaceIfGiven(copy.splitPaymentPending, changes.splitPaymentPending);
    return copy;
}

double Order::subtotal() const
{
    double total = 0;
    for (const OrderItem &item : items)
        total += lineTotal(item);
    return total;
}

// The first share met for a package instance is the one that counts: three lines of one package,
// each carrying 5,000, take off 5,000 and not 15,000.
double Order::packageDiscountTotal() const
{
    double total = 0;
    QSet<QString> counted;
    for (const OrderItem &item : items) {
        // A line without a share neither adds nor marks its package as
        // counted, so a later line of that package that has one still adds.
        if (!item.packageInstanceId || !item.packageDiscountShare)
            continue;
        if (counted.contains(*item.packageInstanceId))
            continue;
        counted.insert(*item.packageInstanceId);
        total += *item.packageDiscountShare;
    }
    return total;
}

double Order::orderDiscount() const
{
    // The percentage replaces the fixed amount rather than adding to it. With a subtotal of
    // 200,000, 10 % and an amount of 5,000, the base is 20,000; a package discount of 3,000 then
    // makes it 23,000.
    const double base = discountPercent > 0 ? subtotal() * (discountPercent / 100) : discountAmount;
    return base + packageDiscountTotal();
}

// Goes below zero when the discounts exceed the subtotal: 50,000 less 60,000 gives -10,000, and
// tax or service charge based on it turns negative too.
double Order::afterDiscount() const
{
    return subtotal() - orderDiscount();
}

double Order::taxAmount() const
{
    // Written as a negated comparison so that a NaN rate also gives no tax.
    if (!taxEnabled || !(taxRate > 0))
        return 0;
    if (taxMode == TaxModes::Inclusive) {
        const double discounted = afterDiscount();
        // Takes out the tax already inside the price: 111,000 at 0.11 holds 111,000 - 100,000 =
        // 11,000.
        return discounted - discounted / (1 + taxRate);
    }
    if (taxMode == TaxModes::AfterDiscount)
        return afterDiscount() * taxRate;
    // The discount does not lower the tax here: 100,000 less 10,000 at 0.11 is still taxed 11,000,
    // where after_discount gives 9,900.
    return subtotal() * taxRate;
}

double Order::serviceChargeAmount() const
{
    if (!serviceChargeEnabled)
        return 0;
    return afterDiscount() * serviceChargeRate;
}

double Order::grandTotal() const
{
    // Inclusive prices already contain the tax, so it is not added again.
    if (taxEnabled && taxMode == TaxModes::Inclusive)
        return afterDiscount() + serviceChargeAmount();
    // With a subtotal of 100,000, a discount of 10,000, tax before discount at 0.11 and service at
    // 0.05: 90,000 + 11,000 + 4,500 = 105,500.
    return afterDiscount() + taxAmount() + serviceChargeAmount();
}

double Order::totalItems() const
{
    double total = 0;
    for (const OrderItem &item : items)
        total += item.quantity;
    return total;
}

// createdAt takes part, so two orders built from the same arguments at different moments are not
// equal, while an unchanged copy is.
bool Order::operator==(const Order &other) const = default;
