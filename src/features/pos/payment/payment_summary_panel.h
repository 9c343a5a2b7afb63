#pragma once

#include "models/order_item.h"

#include <QString>

#include <functional>

class PaymentModel;
class QObject;
class QWidget;

// Draws the order side of the payment page from the model: the
// collapsible header, the order lines, the details bar with the breakdown
// (points and transaction commission included) and the change box. Taps
// change the model and then report through `changed`, after which the page
// draws itself again; it lives as long as the page that owns it.
class PaymentSummaryPanel
{
public:
    PaymentSummaryPanel(
        PaymentModel &model, QObject *context, std::function<void()> changed, std::function<void()> pickTxCommission);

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

    PaymentModel &m_model;
    QObject *m_context;
    std::function<void()> m_changed;
    std::function<void()> m_pickTxCommission;
};
