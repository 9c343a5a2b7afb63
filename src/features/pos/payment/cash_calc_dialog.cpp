/*
 * Edits the received cash amount as text and hands it out only when it reads without a refusal.
 * Keys from the pad and from the public helpers meet in pressKey, which replaces the text and
 * redraws the display and the pad's message. The OK key and the pad's own request both end in
 * confirm, which either shows the reason on the pad or stores the answer and closes.
 */
#include "features/pos/payment/cash_calc_dialog.h"

#include "services/pos/keypad_rules.h"
#include "ui/widgets/amount_keypad.h"
#include "ui/widgets/keypad_card.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCashKeyHeight = 48;
} // namespace

CashCalcDialog::CashCalcDialog(QWidget *context, const QString &initialText)
    : QivModalBarrier(context), m_text(initialText)
{
    setObjectName(QStringLiteral("cashCalcLayer"));
    setMaxCardWidth(340);
    const KeypadCard parts = KeypadCard::build(
        this, QStringLiteral("cashCalcCard"), QStringLiteral("Input Nominal"), true, std::nullopt, Qt::AlignLeft);
    QWidget *card = parts.card;

    auto *displayBox = new QWidget(card);
    displayBox->setObjectName(QStringLiteral("cashCalcDisplayBox"));
    displayBox->setAttribute(Qt::WA_StyledBackground);
    displayBox->setStyleSheet(
        QivTheme::css(QStringLiteral("#cashCalcDisplayBox { background: @inputFill; border: 1px solid @border;"
                                     " border-radius: @radiusButton; }")));
    auto *displayRow = new QHBoxLayout(displayBox);
    displayRow->setContentsMargins(14, 8, 14, 8);
    auto *currency = new QLabel(QStringLiteral("Rp"), displayBox);
    QivTheme::setRole(currency, QivTheme::Role::Caption);
    currency->setFont(QivTheme::textFont(14, QFont::DemiBold));
    m_display = new QLabel(displayBox);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFont(QivTheme::textFont(24, QFont::Bold));
    displayRow->addWidget(currency);
    displayRow->addWidget(m_display, 1);
    displayBox->setMinimumHeight(60);
    parts.column->addWidget(displayBox);

    m_pad = new AmountKeypad(kCashKeyHeight, card);
    m_pad->listenTo(this);
    connect(m_pad, &AmountKeypad::keyPressed, this, &CashCalcDialog::pressKey);
    connect(m_pad, &AmountKeypad::confirmRequested, this, &CashCalcDialog::confirm);
    parts.column->addWidget(m_pad);
    auto *check = new KeypadKey(KeypadKey::Kind::Ok, QStringLiteral("OK"), card);
    check->setObjectName(QStringLiteral("key_ok"));
    check->setFixedHeight(kCashKeyHeight);
    connect(check, &QPushButton::clicked, this, &CashCalcDialog::confirm);
    parts.column->addWidget(check);

    setCard(card);
    // Runs last because it writes to both the display and the pad; a stray character in the
    // initial text is thus reported before a key is pressed.
    redraw();
}

void CashCalcDialog::pressKey(const QString &key)
{
    // The rules return the whole new text, so the old one is replaced and not patched.
    m_text = KeypadRules::tenderKey(m_text, key, kMaxDigits);
    redraw();
}

QString CashCalcDialog::refusal() const
{
    return m_pad->refusal();
}

void CashCalcDialog::confirm()
{
    // The tender is the figure the display shows, or the keypad says why not.
    if (const std::optional<QString> refused = KeypadRules::read(m_text).refusal) {
        // The dialog stays open with its text untouched and no answer set, so typing can go on.
        m_pad->refuse(*refused);
        return;
    }
    // Stored before closing, so whoever reacts to the dialog's end already finds it.
    m_answer = KeypadRules::answer(m_text);
    done(Accepted);
}

void CashCalcDialog::pressDigit(QChar digit)
{
    pressKey(QString(digit));
}

void CashCalcDialog::pressBackspace()
{
    pressKey(AmountKeypad::kBackspace);
}

void CashCalcDialog::redraw()
{
    // Nothing typed reads as a faint 0 on every number pad.
    m_display->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg((m_text.isEmpty() ? QivTheme::textFaint() : QivTheme::textOnSurface()).name()));
    m_display->setText(KeypadRules::shown(m_text));
    // Runs after each key, so a reason left by a refused OK is replaced: by the stray character's
    // message if there is one, otherwise by an empty text.
    m_pad->refuse(KeypadRules::strayCharacter(m_text, KeypadRules::Pad::Amount).value_or(QString()));
}
