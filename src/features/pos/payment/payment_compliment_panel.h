#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class PaymentModel;
class QWidget;

// Draws the compliment of the payment page from the model: the amount with
// its presets and the approver with the PIN, or, once approved, the line
// that names the approver. Taps change the model and then report through
// `changed`, after which the page draws itself again; it lives as long as
// the page that owns it.
class PaymentComplimentPanel
{
public:
    struct Hooks
    {
        std::function<void()> changed;
        // The outlet's employees, in the order the approver list shows them.
        std::function<QList<User>()> employees;
        // The employee with that id when they may authorise and the PIN is
        // theirs; none otherwise.
        std::function<QCoro::Task<std::optional<User>>(QString userId, QString pin)> verifyPin;
    };

    // The looks of the parts it draws, by objectName. It draws them afresh on
    // every refresh and has no widget of its own, so the page sets this once.
    static QString styleSheet();

    PaymentComplimentPanel(PaymentModel &model, QWidget *context, Hooks hooks);
    PaymentComplimentPanel(const PaymentComplimentPanel &) = delete;
    PaymentComplimentPanel &operator=(const PaymentComplimentPanel &) = delete;

    // Nothing (no height) while no compliment is open or approved.
    QWidget *build();

private:
    QWidget *buildDetail();
    void openCustomCompliment();
    void onApproverChosen(const QString &userId);
    QCoro::Task<void> askApproverPin();
    QList<User> approvers() const;

    PaymentModel &m_model;
    QWidget *m_context;
    Hooks m_hooks;
};
