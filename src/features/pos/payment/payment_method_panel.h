#pragma once

#include "orders/payment_lookups.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class PaymentModel;
class QWidget;

// Draws the method side of the payment page from the model: the method tabs
// and, under them, the cash tender (quick amounts and the keypad) or the
// outlet's own methods of the chosen non-cash kind. It loads those methods
// and a chosen method's fee itself. Taps change the model and then report
// through `changed`, after which the page draws itself again; it lives as
// long as the page that owns it.
class PaymentMethodPanel
{
public:
    struct Hooks
    {
        std::function<void()> changed;
        // The "Split Pembayaran" tab, which chooses no method.
        std::function<void()> openSplit;
        // The change box under a tender.
        std::function<QWidget *()> changeDisplay;
    };

    // The looks of the parts it draws, by objectName. It draws them afresh on
    // every refresh and has no widget of its own, so the page sets this once.
    static QString styleSheet();

    PaymentMethodPanel(PaymentModel &model, QWidget *context, PaymentLookups lookups, Hooks hooks);
    PaymentMethodPanel(const PaymentMethodPanel &) = delete;
    PaymentMethodPanel &operator=(const PaymentMethodPanel &) = delete;

    // Started once by the page, not awaited; the answer is applied only
    // while the page lives.
    QCoro::Task<void> loadMethods();

    QWidget *buildTabs();
    QWidget *buildDetail();

private:
    QWidget *buildCashDetail();
    QWidget *buildNonCashDetail(const QString &kind);
    void onTab(const QString &key);
    void onSubMethodSelected(const QString &id);
    void onQuickAmount(qint64 amount);
    void openCashCalculator();
    QCoro::Task<void> lookUpSubMethodFee(QString id, quint64 choice);

    PaymentModel &m_model;
    QWidget *m_context;
    PaymentLookups m_lookups;
    Hooks m_hooks;
};
