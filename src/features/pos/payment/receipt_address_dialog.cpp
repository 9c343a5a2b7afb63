/*
 * Builds a modal card with a title, a hint, one input and two buttons, then holds the accepted
 * text for the caller. The kind passed to the constructor decides which input exists, and the text
 * accessors follow that same kind. Sending trims the input, stores it as the answer and accepts;
 * cancelling rejects and leaves the answer unset. An answer is therefore present only after a
 * successful send.
 */
#include "features/pos/payment/receipt_address_dialog.h"

#include "features/pos/payment/payment_widgets.h"
#include "ui/widgets/numeric_keypad_field.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReceiptAddressDialog::ReceiptAddressDialog(QWidget *context, Kind kind, const QString &prefill)
    : QivModalBarrier(context), m_kind(kind)
{
    setObjectName(QStringLiteral("receiptAddressLayer"));
    setMaxCardWidth(420);
    const bool chat = kind == Kind::Chat;
    // Created without a parent and filled first; setCard() at the end hands the finished card to
    // the barrier.
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("receiptAddressCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    // Set on the dialog so it reaches the widgets inside the card. The selectors match by object
    // name, so renaming the mail field or the send button means changing them here too.
    setStyleSheet(QivTheme::css(QStringLiteral(
        "QLineEdit#receiptMailField { border: 1px solid @border; border-radius: @radiusButton;"
        " padding: 0 10px; background: @surfaceMuted; }"
        "QPushButton#receiptAddressSend { border: none; border-radius: @radiusButton; background: @primary;"
        " color: white; padding: 0 18px; font-weight: 600; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto *title = PaymentWidgets::label(
        chat ? QStringLiteral("Kirim Struk via WA") : QStringLiteral("Kirim Struk via Email"), card, 15, QFont::Bold);
    title->setObjectName(QStringLiteral("receiptAddressTitle"));
    column->addWidget(title);
    // The hint tells the cashier whether the value was filled in or must be typed: a chat dialog
    // opened with "812345" says the number came from the customer's data, one opened with an empty
    // prefill asks for it.
    QString line;
    if (chat)
        line = prefill.isEmpty() ? QStringLiteral("Masukkan nomor telepon pelanggan:")
                                 : QStringLiteral("Nomor diambil dari data pelanggan:");
    else
        line = prefill.isEmpty() ? QStringLiteral("Masukkan alamat email pelanggan:")
                                 : QStringLiteral("Email diambil dari data pelanggan:");
    auto *hint = PaymentWidgets::label(line, card, 11, QFont::Normal, QivTheme::textSecondary());
    hint->setObjectName(QStringLiteral("receiptAddressLine"));
    column->addWidget(hint);

    // Exactly one of m_controller and m_mailEdit is set, chosen by kind; the other stays null.
    if (chat) {
        // Owned by the dialog rather than the card, and filled before the field is built on it.
        m_controller = new TextController(this);
        m_controller->setText(prefill);
        NumericKeypadFieldOptions options;
        options.hint = QStringLiteral("8123456789");
        // The prefix is passed only as a field option; nothing in this class adds it to the text
        // or to the answer.
        options.prefixText = QStringLiteral("+62 ");
        options.maxLength = 15;
        auto *field = new NumericKeypadField(m_controller, QStringLiteral("No. WA"), options, card);
        field->setObjectName(QStringLiteral("receiptPhoneField"));
        column->addWidget(field);
    } else {
        m_mailEdit = new QLineEdit(card);
        m_mailEdit->setObjectName(QStringLiteral("receiptMailField"));
        m_mailEdit->setText(prefill);
        m_mailEdit->setPlaceholderText(QStringLiteral("pelanggan@email.com"));
        // Only a hint to the input method about which keys to offer; it does not validate what is
        // entered.
        m_mailEdit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        m_mailEdit->setMinimumHeight(44);
        column->addWidget(m_mailEdit);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card);
    cancel->setObjectName(QStringLiteral("receiptAddressCancel"));
    cancel->setMinimumHeight(40);
    cancel->setCursor(Qt::PointingHandCursor);
    QivTheme::setRole(cancel, QivTheme::Role::TextButton);
    connect(cancel, &QPushButton::clicked, this, &ReceiptAddressDialog::reject);
    buttons->addWidget(cancel);
    auto *send = new QPushButton(QStringLiteral("Kirim"), card);
    send->setObjectName(QStringLiteral("receiptAddressSend"));
    send->setMinimumHeight(40);
    send->setCursor(Qt::PointingHandCursor);
    connect(send, &QPushButton::clicked, this, &ReceiptAddressDialog::send);
    buttons->addWidget(send);
    column->addLayout(buttons);
    setCard(card);
}

ReceiptAddressDialog::~ReceiptAddressDialog() = default;

QString ReceiptAddressDialog::text() const
{
    // Relies on m_kind matching the input the constructor built, since the other pointer is null.
    return m_kind == Kind::Chat ? m_controller->text() : m_mailEdit->text();
}

void ReceiptAddressDialog::setText(const QString &text)
{
    if (m_kind == Kind::Chat)
        m_controller->setText(text);
    else
        m_mailEdit->setText(text);
}

void ReceiptAddressDialog::send()
{
    const QString trimmed = text().trimmed();
    // Blank input, such as only spaces, returns before anything is stored, so the dialog stays
    // open and the answer stays unset.
    if (trimmed.isEmpty())
        return;
    // Stored before accept(), so code that reacts to the acceptance can already read it. Input of
    // " 812 " is stored as "812".
    m_answer = trimmed;
    accept();
}
