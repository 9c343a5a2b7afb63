/*
 * Takes a compliment as a percentage or a rupiah amount and hands it out in rupiah. The mode and
 * the value are the state behind the display: each setter changes one of them and calls redraw,
 * which derives the buttons, the value box, the converted amount and whether applying is possible.
 * The value is typed in a second dialog opened from the value box. The answer is set only by the
 * apply button, so cancelling leaves it empty.
 */
#include "features/pos/payment/custom_compliment_dialog.h"

#include "orders/payment_model.h"
#include "ui/widgets/keypad_card.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

CustomComplimentDialog::CustomComplimentDialog(QWidget *context, double grandTotal)
    : QivModalBarrier(context), m_grandTotal(grandTotal)
{
    setObjectName(QStringLiteral("customComplimentLayer"));
    setMaxCardWidth(380);
    const KeypadCard parts = KeypadCard::build(this, QStringLiteral("customComplimentCard"),
        QStringLiteral("Custom Kompliment"), false, std::nullopt, Qt::AlignLeft);
    QWidget *card = parts.card;
    // These rules match by object name, so the names given to the widgets below have to stay in
    // step with them.
    setStyleSheet(QivTheme::css(QStringLiteral(
        "#complimentModes { background: @subtleFill; border-radius: @radiusButton; }"
        "#complimentModes QPushButton { border: none; border-radius: @radiusChip; background: transparent;"
        " color: @textSecondary; font-weight: 600; }"
        "#complimentModes QPushButton:checked { background: white; color: @textOnSurface; }"
        "QPushButton#complimentValueBox { background: @surfaceMuted; border: 1px solid @border;"
        " border-radius: @radiusButton; text-align: right; padding: 8px 14px; color: @textOnSurface; }")));

    auto *modes = new QWidget(card);
    modes->setObjectName(QStringLiteral("complimentModes"));
    modes->setAttribute(Qt::WA_StyledBackground);
    modes->setFixedHeight(40);
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(3, 3, 3, 3);
    modeRow->setSpacing(3);
    m_percentButton = new QPushButton(QStringLiteral("Persen (%)"), modes);
    m_percentButton->setObjectName(QStringLiteral("percentMode"));
    m_rupiahButton = new QPushButton(QStringLiteral("Rupiah (Rp)"), modes);
    m_rupiahButton->setObjectName(QStringLiteral("rupiahMode"));
    for (QPushButton *button : { m_percentButton, m_rupiahButton }) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        modeRow->addWidget(button, 1);
    }
    // A click toggles a checkable button by itself, so clicking the active mode would uncheck it.
    // The redraw inside setPercentMode sets both buttons from the stored mode again, which keeps
    // exactly one checked.
    connect(m_percentButton, &QPushButton::clicked, this, [this] { setPercentMode(true); });
    connect(m_rupiahButton, &QPushButton::clicked, this, [this] { setPercentMode(false); });
    parts.column->addWidget(modes);

    m_valueBox = new QPushButton(card);
    m_valueBox->setObjectName(QStringLiteral("complimentValueBox"));
    m_valueBox->setCursor(Qt::PointingHandCursor);
    m_valueBox->setFocusPolicy(Qt::NoFocus);
    m_valueBox->setMinimumHeight(56);
    m_valueBox->setFont(QivTheme::textFont(20, QFont::Bold));
    connect(m_valueBox, &QPushButton::clicked, this, &CustomComplimentDialog::editValue);
    parts.column->addWidget(m_valueBox);

    m_equals = new QLabel(card);
    m_equals->setObjectName(QStringLiteral("complimentEquals"));
    QivTheme::setRole(m_equals, QivTheme::Role::Caption);
    m_equals->setAlignment(Qt::AlignRight);
    parts.column->addWidget(m_equals);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("qivRole", QStringLiteral("outlined"));
    m_apply = new QPushButton(QStringLiteral("Terapkan"), card);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    for (QPushButton *button : { cancel, m_apply }) {
        button->setMinimumHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // The same condition that disables the button in redraw. Written as a negation, it also
        // turns down a value that is not a number.
        if (!(m_value > 0))
            return;
        // Converted here, once, so the caller gets rupiah in either mode and need not know which
        // one was used.
        m_answer = PaymentModel::customComplimentAmount(m_percentMode, m_value, m_grandTotal);
        done(Accepted);
    });
    parts.column->addLayout(buttons);

    setCard(card);
    redraw();
}

void CustomComplimentDialog::setPercentMode(bool percent)
{
    // The number is kept when the mode changes: 50 entered as a percentage is then read as 50
    // rupiah.
    m_percentMode = percent;
    redraw();
}

void CustomComplimentDialog::setValue(double value)
{
    // Infinity and NaN become 0. A negative value is stored as it is, but like 0 it leaves the
    // apply button disabled.
    m_value = std::isfinite(value) ? value : 0;
    redraw();
}

void CustomComplimentDialog::editValue()
{
    NumericKeypadOptions options;
    // Three digits leave room for 100 percent, twelve for a rupiah amount.
    options.maxLength = m_percentMode ? 3 : 12;
    options.pad = KeypadRules::Pad::Amount;
    const std::optional<QString> typed = showNumericKeypadDialog(
        this, m_percentMode ? QStringLiteral("Persen Kompliment") : QStringLiteral("Nominal Kompliment"), options);
    // Cancelling the keypad keeps the earlier value; it does not reset it to 0.
    if (!typed)
        return;
    setValue(PaymentModel::keypadAmount(*typed));
}

void CustomComplimentDialog::redraw()
{
    m_percentButton->setChecked(m_percentMode);
    m_rupiahButton->setChecked(!m_percentMode);
    // Only %1 is a placeholder here; the second percent sign is printed, so a value text of 25
    // shows as 25%.
    m_valueBox->setText(m_percentMode ? QStringLiteral("%1%").arg(PaymentModel::wholeNumberText(m_value))
                                      : CurrencyFormatter::format(m_value));
    // A rupiah value needs no conversion line. The line uses the same conversion as the apply
    // button, so the amount shown is the one handed out.
    const bool showEquals = m_percentMode && m_value > 0;
    m_equals->setVisible(showEquals);
    if (showEquals)
        m_equals->setText(QStringLiteral("= ")
            + CurrencyFormatter::format(PaymentModel::customComplimentAmount(true, m_value, m_grandTotal)));
    m_apply->setEnabled(m_value > 0);
}
