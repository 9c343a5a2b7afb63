/*
 * Asks for the part of a bill to be paid now and answers it as an optional amount. The typed text
 * in m_text is the one source of state: value() turns it into a number, valid() checks that
 * against the total, and redraw() brings the labels and the process button in line with both. A
 * tap on the amount box opens the keypad, whose result comes back through setText(). process()
 * copies a valid value into m_answer and accepts; cancelling rejects and leaves the answer empty.
 */
#include "features/pos/payment/split_nominal_dialog.h"

#include "orders/payment_model.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SplitNominalDialog::SplitNominalDialog(QWidget *context, double total) : QivModalBarrier(context), m_total(total)
{
    setObjectName(QStringLiteral("splitNominalLayer"));
    setMaxCardWidth(420);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("splitNominal"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton#splitAmountBox { background: @inputFill; color: @textOnSurface;"
        " border: 1px solid @border; border-radius: @radiusButton; text-align: left; padding: 0 14px; }"
        "QPushButton#splitNominalCancel { background: transparent; color: @textSecondary; border: none;"
        " padding: 0 14px; font-weight: 600; }"
        "QPushButton#splitNominalProcess { background: @teal; color: white; border-radius: @radiusChip;"
        " padding: 0 18px; font-weight: 600; }"
        "QPushButton#splitNominalProcess:disabled { background: @borderStrong; color: @textSecondary; }")));
    QivTheme::applyShadow(card, QivTheme::shadowLg());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);

    auto *title = new QLabel(QStringLiteral("Split Nominal"), card);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    column->addWidget(title);
    auto *totalLine = new QLabel(QStringLiteral("Total tagihan: ") + CurrencyFormatter::format(m_total), card);
    totalLine->setObjectName(QStringLiteral("splitTotal"));
    QivTheme::setRole(totalLine, QivTheme::Role::Caption);
    column->addWidget(totalLine);
    auto *caption = new QLabel(QStringLiteral("Nominal dibayar sekarang"), card);
    caption->setFont(QivTheme::textFont(12, QFont::DemiBold));
    column->addWidget(caption);

    // A button rather than an input field: a tap opens the keypad, and its caption is written by
    // redraw().
    m_box = new QPushButton(card);
    m_box->setObjectName(QStringLiteral("splitAmountBox"));
    m_box->setCursor(Qt::PointingHandCursor);
    m_box->setMinimumHeight(52);
    m_box->setFont(QivTheme::textFont(18, QFont::Bold));
    connect(m_box, &QPushButton::clicked, this, [this] { openKeypad(); });
    column->addWidget(m_box);

    // The wording is fixed; redraw() just shows or hides it.
    m_error = new QLabel(QStringLiteral("Nominal harus lebih kecil dari total tagihan."), card);
    m_error->setObjectName(QStringLiteral("splitAmountError"));
    m_error->setWordWrap(true);
    QivTheme::setRole(m_error, QivTheme::Role::Error);
    column->addWidget(m_error);
    m_rest = new QLabel(card);
    m_rest->setObjectName(QStringLiteral("splitAmountRest"));
    m_rest->setWordWrap(true);
    QivTheme::setRole(m_rest, QivTheme::Role::Caption);
    column->addWidget(m_rest);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), card);
    cancel->setObjectName(QStringLiteral("splitNominalCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFlat(true);
    cancel->setMinimumHeight(40);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(cancel);
    m_process = new QPushButton(QStringLiteral("Proses"), card);
    m_process->setObjectName(QStringLiteral("splitNominalProcess"));
    m_process->setCursor(Qt::PointingHandCursor);
    m_process->setMinimumHeight(40);
    connect(m_process, &QPushButton::clicked, this, [this] { process(); });
    buttons->addWidget(m_process);
    column->addLayout(buttons);
    setCard(card);
    // Must come last, since it touches the box, both labels and the process button. It also sets
    // the starting state: a zero amount and no error.
    redraw();
}

// Worked out anew from the text on each call, so it cannot fall behind m_text.
double SplitNominalDialog::value() const
{
    return PaymentModel::keypadAmount(m_text);
}

bool SplitNominalDialog::valid() const
{
    return PaymentModel::splitAmountValid(value(), m_total);
}

void SplitNominalDialog::setText(const QString &text)
{
    m_text = text;
    redraw();
}

void SplitNominalDialog::process()
{
    // The disabled button already stops taps, but process() is public and can be called directly,
    // so the entry is checked here too.
    if (!valid())
        return;
    // Set before accept(), so the answer is there for whoever reacts to the closing.
    m_answer = value();
    accept();
}

void SplitNominalDialog::openKeypad()
{
    NumericKeypadOptions options;
    options.initialValue = m_text;
    options.pad = KeypadRules::Pad::Amount;
    // This dialog may be destroyed while the keypad is open. The pointer then turns null and the
    // result is dropped instead of being written into a dead object.
    const QPointer<SplitNominalDialog> self(this);
    const std::optional<QString> typed
        = showNumericKeypadDialog(this, QStringLiteral("Nominal Dibayar Sekarang"), options);
    // No result keeps the earlier entry; a result that holds an empty text is passed on and clears
    // it.
    if (self && typed)
        setText(*typed);
}

void SplitNominalDialog::redraw()
{
    const double v = value();
    m_box->setText(CurrencyFormatter::format(m_text.isEmpty() ? 0 : v));
    // With a total of 50000, typing 50000 shows the error, because nothing would be left over,
    // while 20000 does not and, if valid() agrees, leaves 30000 in the line below. An empty entry
    // shows no error, so the dialog does not open with a complaint.
    m_error->setVisible(!m_text.isEmpty() && v >= m_total);
    const bool ok = valid();
    m_rest->setVisible(ok);
    if (ok)
        m_rest->setText(QStringLiteral("Sisa ") + CurrencyFormatter::format(m_total - v)
            + QStringLiteral(" akan disimpan sbg order baru, dibayar belakangan."));
    m_process->setEnabled(ok);
}
