/*
 * Lets the cashier pick a number of minutes in fixed steps and shows what they cost at the given
 * hourly rate. Both step buttons go through step(), which keeps m_minutes within the limits it
 * shares with the start sheet, and redraw() then rewrites the two labels from that one value. The
 * confirm button alone copies the value into the answer, so a caller reads answer() once the
 * dialog has finished.
 */
#include "features/billing/extend_dialog.h"

#include "features/billing/billing_formats.h"
#include "features/billing/billing_sheet_parts.h"
#include "features/billing/start_session_sheet.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ExtendDialog::ExtendDialog(QWidget *context, double hourlyRate) : QivModalBarrier(context), m_hourlyRate(hourlyRate)
{
    setObjectName(QStringLiteral("extendDialog"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("extendCard"));
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("Perpanjang Waktu"), card);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    column->addWidget(title);

    auto *stepper = new QHBoxLayout;
    m_minus = BillingSheetParts::stepButton(QStringLiteral("−"), QStringLiteral("minusButton"), card);
    m_plus = BillingSheetParts::stepButton(QStringLiteral("+"), QStringLiteral("plusButton"), card);
    m_minutesText = new QLabel(card);
    m_minutesText->setObjectName(QStringLiteral("minutesText"));
    m_minutesText->setAlignment(Qt::AlignCenter);
    m_minutesText->setFont(QivTheme::textFont(16, QFont::Bold));
    stepper->addWidget(m_minus);
    stepper->addWidget(m_minutesText, 1);
    stepper->addWidget(m_plus);
    column->addLayout(stepper);
    // Both buttons use the same step() and differ only in the sign, so the limits are enforced in
    // one place.
    connect(m_minus, &QPushButton::clicked, this, [this] { step(-StartSessionSheet::kStepMinutes); });
    connect(m_plus, &QPushButton::clicked, this, [this] { step(StartSessionSheet::kStepMinutes); });

    m_price = new QLabel(card);
    m_price->setObjectName(QStringLiteral("priceText"));
    m_price->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(m_price, QivTheme::Role::Accent);
    m_price->setFont(QivTheme::textFont(14, QFont::DemiBold));
    column->addWidget(m_price);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Batal"), card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("qivRole", QStringLiteral("outlined"));
    // With auto-default off on both action buttons, Enter does not pick one of them as the
    // dialog's default.
    m_cancel->setAutoDefault(false);
    m_cancel->setMinimumHeight(40);
    m_confirm = new QPushButton(QStringLiteral("Perpanjang"), card);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setAutoDefault(false);
    m_confirm->setMinimumHeight(40);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px;"
                                            " padding: 0 16px; font-weight: 600; }")
                                 .arg(QivTheme::primary().name()));
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The answer is stored before done(), because whoever waits for the dialog to finish reads it
    // right afterwards.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        m_answer = m_minutes;
        done(QDialog::Accepted);
    });

    setMaxCardWidth(360);
    setCard(card);
    // The labels were created without text; this first call fills them for the initial 60 minutes.
    redraw();
}

// A step that would pass a limit stops exactly on it, so further presses in that direction change
// nothing.
void ExtendDialog::step(int delta)
{
    m_minutes = std::clamp(m_minutes + delta, StartSessionSheet::kShortestMinutes, StartSessionSheet::kLongestMinutes);
    redraw();
}

void ExtendDialog::redraw()
{
    m_minutesText->setText(QStringLiteral("%1 menit").arg(m_minutes));
    // Dividing by 60.0 keeps the fraction of an hour: 90 minutes at a rate of 20000 give 1.5 *
    // 20000 = 30000, where whole-number division would give only 20000.
    m_price->setText(BillingFormats::money(m_minutes / 60.0 * m_hourlyRate));
}
