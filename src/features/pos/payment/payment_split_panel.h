#pragma once

#include "models/order.h"
#include "orders/split_product_choice.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class OrderProvider;
class PaymentModel;
class QWidget;
class SplitProductFlow;

// The split of the payment page: the chooser behind the "Split Pembayaran"
// tab, a part paid now (under the order's split lock, shown as a banner that
// lifts it again) and chosen lines moved to a new held bill. The amounts stay
// in the model; after each change it reports through `changed`, after which
// the page draws itself again. It lives as long as the page that owns it.
class PaymentSplitPanel
{
public:
    struct Hooks
    {
        std::function<void()> changed;
        // The order engine that holds the split lock; without it no part is set.
        OrderProvider *orders = nullptr;
        // Moves chosen lines to a new bill; without it nothing is split by product.
        SplitProductFlow *splitProducts = nullptr;
        // The signed-in cashier, read when lines are moved.
        std::function<std::optional<QString>()> cashierName;
        // A product split leaves a reduced order, paid on a page in place of
        // this one; with no line left the page closes.
        std::function<void(Order order)> replaceWith;
        std::function<void()> close;
    };

    // The looks of the parts it draws, by objectName. It draws them afresh on
    // every refresh and has no widget of its own, so the page sets this once.
    static QString styleSheet();

    PaymentSplitPanel(PaymentModel &model, QWidget *context, Hooks hooks);
    // Leaving unpaid with a part set: nothing else would lift the lock, and
    // the other tills would keep the order locked.
    ~PaymentSplitPanel();
    PaymentSplitPanel(const PaymentSplitPanel &) = delete;
    PaymentSplitPanel &operator=(const PaymentSplitPanel &) = delete;

    // "Split Pembayaran": by amount or by product.
    void openChooser();
    // The banner of a part set; nothing (no size) otherwise.
    QWidget *buildBanner();

private:
    void askAmount();
    void askProducts();
    QCoro::Task<void> lockForAmount(double amount);
    QCoro::Task<void> releaseLock();
    QCoro::Task<void> moveProducts(SplitProductChoice choice);
    static QCoro::Task<void> releaseLockAfterLeaving(OrderProvider *orders, QString orderId);

    PaymentModel &m_model;
    QWidget *m_context;
    Hooks m_hooks;
};
