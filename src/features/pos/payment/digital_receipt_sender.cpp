/*
 * Asks for a phone number or mail address, builds the receipt link and message from the sale, and
 * passes them to the hooks that open links. Both ways of sending share the prefill lookup and the
 * address dialog, and end in an error snack bar if nothing opened.
 */
#include "features/pos/payment/digital_receipt_sender.h"

#include "features/pos/payment/receipt_address_dialog.h"
#include "orders/payment_model.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {
constexpr int kMailFailureMs = 4000;
} // namespace

DigitalReceiptSender::DigitalReceiptSender(const PaymentModel &model, QWidget *context, Hooks hooks)
    : m_model(model), m_context(context), m_hooks(std::move(hooks))
{ }

void DigitalReceiptSender::sendByChat()
{
    // The address dialog runs its own event loop, in which the page can be destroyed. This local
    // pointer can still be tested afterwards without touching a member.
    const QPointer<QWidget> alive = m_context;
    const std::optional<QString> entered = askAddress(false, customerContact(false));
    if (!alive || !entered)
        return;
    const QString number = DigitalReceipt::normalizePhone(*entered);
    // The final transaction id is preferred; the order's own id fills in while there is none.
    const QString link
        = DigitalReceipt::receiptLink(m_hooks.receipts, m_model.finalTransactionId().value_or(m_model.order().id));
    const QString message = DigitalReceipt::chatMessage(
        m_model.finalOrderNumber().value_or(m_model.order().orderNumber), m_model.finalTotal(), link);
    if (DigitalReceipt::openFirst(
            DigitalReceipt::chatLinks(m_hooks.receipts, number, message), m_hooks.canOpenUrl, m_hooks.openUrl))
        return;
    // Tested again because the hooks have run since the last check.
    if (alive)
        QivSnackBar::show(m_context, QStringLiteral("Tidak dapat membuka WhatsApp. Pastikan WhatsApp terinstall."),
            QivDialogType::error);
}

void DigitalReceiptSender::sendByMail()
{
    const QPointer<QWidget> alive = m_context;
    const std::optional<QString> entered = askAddress(true, customerContact(true));
    if (!alive || !entered)
        return;
    const QString link
        = DigitalReceipt::receiptLink(m_hooks.receipts, m_model.finalTransactionId().value_or(m_model.order().id));
    const QUrl url = DigitalReceipt::mailLink(*entered, DigitalReceipt::mailSubject(m_model.order().orderNumber),
        DigitalReceipt::mailBody(
            m_model.finalOrderNumber().value_or(m_model.order().orderNumber), m_model.finalTotal(), link));
    // Without a canOpenUrl hook the link is simply tried; without an openUrl hook the attempt
    // counts as failed.
    if ((!m_hooks.canOpenUrl || m_hooks.canOpenUrl(url)) && m_hooks.openUrl && m_hooks.openUrl(url))
        return;
    QivSnackBar::show(
        m_context, QStringLiteral("Tidak dapat membuka aplikasi email."), QivDialogType::error, kMailFailureMs);
}

QString DigitalReceiptSender::customerContact(bool email) const
{
    const std::optional<QString> &customerId = m_model.order().customerId;
    // A sale without a customer, or without a lookup hook, just opens the dialog empty.
    if (!customerId || customerId->isEmpty() || !m_hooks.customerContact)
        return {};
    const std::optional<CustomerContacts::Contact> read = m_hooks.customerContact(*customerId);
    if (!read)
        return {};
    return email ? read->email : read->phone;
}

std::optional<QString> DigitalReceiptSender::askAddress(bool email, const QString &prefill)
{
    auto *dialog = new ReceiptAddressDialog(
        m_context, email ? ReceiptAddressDialog::Kind::Mail : ReceiptAddressDialog::Kind::Chat, prefill);
    const QPointer<ReceiptAddressDialog> guard = dialog;
    dialog->exec();
    // If the dialog was destroyed while it ran, this counts as a cancel and the pointer is not
    // used again.
    if (!guard)
        return std::nullopt;
    const std::optional<QString> answer = dialog->answer();
    delete dialog;
    return answer;
}
