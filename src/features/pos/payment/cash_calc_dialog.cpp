#include "features/pos/payment/cash_calc_dialog.h"

#include "ui/widgets/keypad_card.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kCashKeyHeight = 48;
constexpr int kCashKeyGap = 8;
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
    displayBox->setStyleSheet(QStringLiteral("#cashCalcDisplayBox { background: #F9FAFB; border: 1px solid #E5E7EB;"
                                             " border-radius: 10px; }"));
    auto *displayRow = new QHBoxLayout(displayBox);
    displayRow->setContentsMargins(14, 8, 14, 8);
    auto *currency = new QLabel(QStringLiteral("Rp"), displayBox);
    currency->setStyleSheet(QStringLiteral("color: %1;").arg(QivTheme::textSecondary().name()));
    currency->setFont(QivTheme::textFont(14, QFont::DemiBold));
    m_display = new QLabel(displayBox);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFont(QivTheme::textFont(24, QFont::Bold));
    displayRow->addWidget(currency);
    displayRow->addWidget(m_display, 1);
    displayBox->setMinimumHeight(60);
    parts.column->addWidget(displayBox);

    auto *keys = new QVBoxLayout;
    keys->setSpacing(kCashKeyGap);
    for (const char *rowDigits : { "789", "456", "123" }) {
        auto *row = new QHBoxLayout;
        row->setSpacing(kCashKeyGap);
        for (const char *d = rowDigits; *d; ++d) {
            const QChar digit = QLatin1Char(*d);
            auto *key = new KeypadKey(KeypadKey::Kind::Digit, QString(digit), card);
            key->setObjectName(QStringLiteral("key_%1").arg(digit));
            key->setFixedHeight(kCashKeyHeight);
            connect(key, &QPushButton::clicked, this, [this, digit] { pressDigit(digit); });
            row->addWidget(key, 1);
        }
        keys->addLayout(row);
    }
    auto *last = new QHBoxLayout;
    last->setSpacing(kCashKeyGap);
    auto *backspace = new KeypadKey(KeypadKey::Kind::Backspace, QStringLiteral("Hapus"), card);
    backspace->setObjectName(QStringLiteral("key_backspace"));
    auto *zero = new KeypadKey(KeypadKey::Kind::Digit, QStringLiteral("0"), card);
    zero->setObjectName(QStringLiteral("key_0"));
    auto *check = new KeypadKey(KeypadKey::Kind::Ok, QStringLiteral("OK"), card);
    check->setObjectName(QStringLiteral("key_ok"));
    for (QPushButton *key :
        { static_cast<QPushButton *>(backspace), static_cast<QPushButton *>(zero), static_cast<QPushButton *>(check) })
        key->setFixedHeight(kCashKeyHeight);
    connect(backspace, &QPushButton::clicked, this, &CashCalcDialog::pressBackspace);
    connect(zero, &QPushButton::clicked, this, [this] { pressDigit(QLatin1Char('0')); });
    connect(check, &QPushButton::clicked, this, [this] {
        m_answer = m_text;
        done(Accepted);
    });
    last->addWidget(backspace, 1);
    last->addWidget(zero, 2);
    last->addWidget(check, 1);
    keys->addLayout(last);
    parts.column->addLayout(keys);

    setCard(card);
    redraw();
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
    if (m_text.isEmpty()) {
        m_display->setText(QStringLiteral("0"));
        return;
    }
    bool ok = false;
    const double value = m_text.toDouble(&ok);
    m_display->setText(CurrencyFormatter::formatNumber(ok ? qint64(std::llround(value)) : 0));
}
