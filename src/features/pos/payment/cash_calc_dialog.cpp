#include "features/pos/payment/cash_calc_dialog.h"

#include "orders/payment_model.h"
#include "ui/widgets/amount_keypad.h"
#include "ui/widgets/keypad_card.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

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
    redraw();
}

void CashCalcDialog::pressKey(const QString &key)
{
    if (key == AmountKeypad::kBackspace) {
        pressBackspace();
        return;
    }
    // "000" after nothing or a lone zero adds no value; one that does not
    // fit is refused whole.
    if (key == AmountKeypad::kThousands) {
        if (m_text.isEmpty() || m_text == QLatin1String("0") || m_text.size() + key.size() > kMaxDigits)
            return;
        m_text.append(key);
        redraw();
        return;
    }
    if (key.size() == 1 && key.at(0).isDigit())
        pressDigit(key.at(0));
}

void CashCalcDialog::confirm()
{
    m_answer = m_text;
    done(Accepted);
}

void CashCalcDialog::pressDigit(QChar digit)
{
    if (m_text.size() >= kMaxDigits)
        return;
    // A lone zero is a placeholder, not a leading digit.
    if (m_text == QLatin1String("0"))
        m_text = digit;
    else
        m_text.append(digit);
    redraw();
}

void CashCalcDialog::pressBackspace()
{
    if (!m_text.isEmpty()) {
        m_text.chop(1);
        redraw();
    }
}

void CashCalcDialog::redraw()
{
    // Nothing typed reads as a faint 0 on every number pad.
    m_display->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg((m_text.isEmpty() ? QivTheme::textFaint() : QivTheme::textOnSurface()).name()));
    if (m_text.isEmpty()) {
        m_display->setText(QStringLiteral("0"));
        return;
    }
    m_display->setText(CurrencyFormatter::formatNumber(std::llround(PaymentModel::keypadAmount(m_text))));
}
