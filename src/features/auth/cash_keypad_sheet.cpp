/*
 * A sheet with the amount on top and a keypad below that keeps no amount of its own. Each key goes
 * out through the key handler, and redraw() then fetches the resulting text through the cash text
 * function, shows it and tells the pad about a stray character. The two functions must therefore
 * work on the same text, and whatever they capture has to outlive the sheet.
 */
#include "features/auth/cash_keypad_sheet.h"

#include "services/shifts/opening_cash.h"
#include "ui/widgets/amount_keypad.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CashKeypadSheet::CashKeypadSheet(QWidget *context, KeyHandler onKey, CashText cashText)
    : QivModalBarrier(context), m_onKey(std::move(onKey)), m_cashText(std::move(cashText))
{
    setObjectName(QStringLiteral("cashKeypadSheet"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("cashSheetCard"));
    // Selected by object name so that the white fill and the round corners stay off the frames
    // inside the card, the handle and the amount box.
    card->setStyleSheet(QStringLiteral("QFrame#cashSheetCard { background: white; border-top-left-radius: 20px;"
                                       " border-top-right-radius: 20px; border-bottom-left-radius: 20px;"
                                       " border-bottom-right-radius: 20px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 10, 20, 18);
    column->setSpacing(12);

    auto *handle = new QFrame(card);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QivTheme::sheetHandleStyle());
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Kas Awal Custom"), card);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    titleRow->addWidget(title, 1);
    // Without a keyboard or a system back key the sheet needs its own way out;
    // like every other way of closing it, this keeps the amount typed.
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    close->setIconSize(QSize(20, 20));
    close->setFixedSize(40, 40);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("Tutup"));
    close->setStyleSheet(QivTheme::css(
        QStringLiteral("QToolButton { border: none; border-radius: @radiusSheet; background: @subtleFill; }")));
    // Rejected here and Accepted from the save button differ only in the result code; the amount
    // was already handed over key by key, so nothing is undone.
    connect(close, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto *box = new QFrame(card);
    box->setObjectName(QStringLiteral("sheetAmountBox"));
    box->setStyleSheet(QivTheme::css(
        QStringLiteral("QFrame#sheetAmountBox { background: @primaryTint; border-radius: @radiusCard; }")));
    auto *boxRow = new QHBoxLayout(box);
    auto *rp = new QLabel(QStringLiteral("Rp"), box);
    QivTheme::setRole(rp, QivTheme::Role::Caption);
    boxRow->addWidget(rp);
    m_display = new QLabel(box);
    m_display->setObjectName(QStringLiteral("sheetAmount"));
    m_display->setFont(QivTheme::textFont(24, QFont::Bold));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    boxRow->addWidget(m_display, 1);
    column->addWidget(box);

    // The till's one pad layout; a keyboard types on it too.
    m_pad = new AmountKeypad(52, card);
    m_pad->listenTo(this);
    // The order matters: the handler changes the text first, then redraw() reads it back. The
    // other way round the display would lag one key behind.
    connect(m_pad, &AmountKeypad::keyPressed, this, [this](const QString &key) {
        if (m_onKey)
            m_onKey(key);
        redraw();
    });
    connect(m_pad, &AmountKeypad::confirmRequested, this, [this] { done(QDialog::Accepted); });
    column->addWidget(m_pad);

    auto *save = new QPushButton(QStringLiteral("Simpan"), card);
    save->setObjectName(QStringLiteral("saveButton"));
    // Keeps a Qt dialog from picking this button for the Enter key; confirming from the pad has
    // its own signal above.
    save->setAutoDefault(false);
    save->setMinimumHeight(48);
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; }")
                            .arg(QivTheme::primary().name()));
    connect(save, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    column->addWidget(save);

    setMaxCardWidth(520);
    setCard(card);
    // Shows the amount that already exists before the first key. It has to come after the display
    // and the pad are created, since redraw() uses both.
    redraw();
}

QString CashKeypadSheet::displayedAmount() const
{
    return m_display->text();
}

QString CashKeypadSheet::refusal() const
{
    return m_pad->refusal();
}

// Also needed after the text has changed by another way than the pad. Without a cash text function
// the text counts as empty. The pad is told on every run: with no stray character it gets an empty
// string, so the reason for an earlier slip goes away once the slip is deleted.
void CashKeypadSheet::redraw()
{
    const QString text = m_cashText ? m_cashText() : QString();
    m_display->setText(OpeningCash::display(text));
    m_pad->refuse(KeypadRules::strayCharacter(text, KeypadRules::Pad::Amount).value_or(QString()));
}
