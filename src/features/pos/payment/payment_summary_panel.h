#pragma once

#include "models/order_item.h"
#include "orders/payment_lookups.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class PaymentModel;
class QWidget;

// Draws the order side of the payment page from the model: the
// collapsible header, the order lines, the details bar with the breakdown
// (points and transaction commission included) and the change box. It loads
// the customer's points and the commission group itself. Taps change the
// model and then report through `changed`, after which the page draws
// itself again; it lives as long as the page that owns it.
class PaymentSummaryPanel
{
public:
    PaymentSummaryPanel(PaymentModel &model, QWidget *context, PaymentLookups lookups, std::function<void()> changed);
    PaymentSummaryPanel(const PaymentSummaryPanel &) = delete;
    PaymentSummaryPanel &operator=(const PaymentSummaryPanel &) = delete;

    // Started once by the page, not awaited; each answer is applied only
    // while the page lives.
    QCoro::Task<void> loadPointData();
    QCoro::Task<void> loadTxCommissionGroup();

    // The looks of the parts it draws, by objectName. It draws them afresh on
    // every refresh and has no widget of its own, so the page sets this once.
    static QString styleSheet();

    QWidget *buildLeftPanel();
    QWidget *buildNewTotalHeader();
    QWidget *buildChangeDisplay();

private:
    QWidget *headerInfoCell(const QString &label, const QString &value, bool isBold = false);
    QWidget *buildOrderLine(const OrderItem &line);
    QWidget *buildDetailsBar();
    QWidget *buildBreakdown();
    QWidget *buildPointRedeemSection();
    QWidget *buildTransactionCommissionSection();
    void openTxCommissionPicker();

    PaymentModel &m_model;
    QWidget *m_context;
    PaymentLookups m_lookups;
    std::function<void()> m_changed;
};
