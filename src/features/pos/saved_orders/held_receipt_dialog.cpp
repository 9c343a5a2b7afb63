/*
 * Asks for the phone number a digital receipt goes to and keeps it as the dialog's answer; sending
 * the receipt is left to the caller. The constructor builds the card around one text controller,
 * which the keypad field edits and text() and setText() reach as well. The send button trims that
 * text, stores it and accepts, while cancelling rejects without storing. The answer is therefore
 * worth reading only after the dialog has closed, and an unset one means that no number was given.
 */
#include "features/pos/saved_orders/held_receipt_dialog.h"

#include "ui/widgets/numeric_keypad_field.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The controller is a child of the dialog, so it lives as long as the field and the accessors that
// use it.
HeldReceiptDialog::HeldReceiptDialog(QWidget *context, const QString &orderLine, const QString &phone)
    : QivModalBarrier(context), m_controller(new TextController(this))
{
    setObjectName(QStringLiteral("heldReceiptLayer"));
    setStyleSheet(QivTheme::css(QStringLiteral("#heldReceiptNote { font-size: @fontXs; color: @success; }"
                                               "QPushButton#heldReceiptSend { border: none;"
                                               " border-radius: @radiusButton; background: @success; color: white;"
                                               " padding: 0 18px; font-weight: 600; }")));
    setMaxCardWidth(420);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("heldReceiptCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Kirim Struk Digital"), card);
    title->setObjectName(QStringLiteral("heldReceiptTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    column->addWidget(title);
    auto *line = new QLabel(orderLine, card);
    line->setObjectName(QStringLiteral("heldReceiptOrder"));
    QivTheme::setRole(line, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    column->addWidget(line);

    // Filled before the field is built, so the field starts out with the known number.
    m_controller->setText(phone);
    NumericKeypadFieldOptions options;
    options.hint = QStringLiteral("08xxxxxxxxxx");
    options.prefixText = QStringLiteral("📞 ");
    options.maxLength = 15;
    auto *field = new NumericKeypadField(m_controller, QStringLiteral("No. WhatsApp pelanggan"), options, card);
    field->setObjectName(QStringLiteral("heldReceiptPhone"));
    column->addWidget(field);
    // The note follows the number passed in, not the field: it stays when the cashier types
    // another number, and setText() does not bring it up.
    if (!phone.isEmpty()) {
        auto *note = new QLabel(QStringLiteral("Nomor diambil dari data pelanggan."), card);
        note->setObjectName(QStringLiteral("heldReceiptNote"));
        column->addWidget(note);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card);
    cancel->setObjectName(QStringLiteral("heldReceiptCancel"));
    cancel->setMinimumHeight(40);
    QivTheme::setRole(cancel, QivTheme::Role::TextButton);
    connect(cancel, &QPushButton::clicked, this, &HeldReceiptDialog::reject);
    buttons->addWidget(cancel);
    auto *sendButton = new QPushButton(QStringLiteral("➤ Kirim"), card);
    sendButton->setObjectName(QStringLiteral("heldReceiptSend"));
    sendButton->setMinimumHeight(40);
    connect(sendButton, &QPushButton::clicked, this, &HeldReceiptDialog::send);
    buttons->addWidget(sendButton);
    column->addLayout(buttons);
    setCard(card);
}

QString HeldReceiptDialog::text() const
{
    return m_controller->text();
}

void HeldReceiptDialog::setText(const QString &text)
{
    m_controller->setText(text);
}

// Blanks alone count as empty: "  " trims to nothing, and the dialog stays open without an answer.
void HeldReceiptDialog::send()
{
    const QString trimmed = text().trimmed();
    if (trimmed.isEmpty())
        return;
    // Stored before accept(), so whatever reacts to the closing already finds the answer.
    m_answer = trimmed;
    accept();
}

// An empty name is treated like a missing one, so the line never ends in a bare separator.
QString HeldReceiptDialog::orderLine(const QString &orderNumber, const std::optional<QString> &customerName)
{
    QString line = QStringLiteral("Order ") + orderNumber;
    if (customerName && !customerName->isEmpty())
        line += QStringLiteral(" · ") + *customerName;
    return line;
}
