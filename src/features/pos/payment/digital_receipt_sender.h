#pragma once

#include "orders/customer_contacts.h"
#include "orders/digital_receipt.h"

#include <QString>

#include <functional>
#include <optional>

class PaymentModel;
class QUrl;
class QWidget;

// Sends the paid sale's receipt as a link: asks for the number or the
// address (offering the customer's own), then opens the chat app or the mail
// program with the message, and says so when neither can be opened. It reads
// the sale from the model and lives as long as the page that owns it.
class DigitalReceiptSender
{
public:
    struct Hooks
    {
        // The customer's phone and mail; without it nothing is offered.
        CustomerContacts::Lookup customerContact;
        DigitalReceipt::Settings receipts;
        // Whether a handler for the link exists, and opening it.
        std::function<bool(const QUrl &)> canOpenUrl;
        std::function<bool(const QUrl &)> openUrl;
    };

    DigitalReceiptSender(const PaymentModel &model, QWidget *context, Hooks hooks);

    void sendByChat();
    void sendByMail();

private:
    QString customerContact(bool email) const;
    // The trimmed text, or none when cancelled.
    std::optional<QString> askAddress(bool email, const QString &prefill);

    const PaymentModel &m_model;
    QWidget *m_context;
    Hooks m_hooks;
};
