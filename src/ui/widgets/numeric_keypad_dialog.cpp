/*
 * Edits a number held in m_text and gives it out once it passes a check. Keys from the
 * AmountKeypad arrive in pressKey, which replaces m_text and redraws, while the OK key and the
 * pad's own confirm signal both lead to confirm. That method either shows a reason and stays open
 * or fills m_answer and closes. As nothing else sets m_answer, any other way of closing leaves it
 * without a value.
 */
#include "ui/widgets/numeric_keypad_dialog.h"

#include "ui/widgets/amount_keypad.h"
#include "ui/widgets/keypad_card.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kKeyHeight = 48;

} // namespace

NumericKeypadDialog::NumericKeypadDialog(QWidget *context, const QString &title, const NumericKeypadOptions &options)
    : QivModalBarrier(context), m_text(options.initialValue), m_maxLength(options.maxLength), m_pad(options.pad)
{
    setObjectName(QStringLiteral("numericKeypadLayer"));
    setBarrierDismissible(options.barrierDismissible);
    setMaxCardWidth(340);

    const KeypadCard parts = KeypadCard::build(this, QStringLiteral("numericKeypadCard"), title,
        options.barrierDismissible, options.subtitle, Qt::AlignLeft | Qt::AlignVCenter);
    QWidget *card = parts.card;
    QVBoxLayout *column = parts.column;

    m_display = new QLabel(card);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFont(QivTheme::textFont(22, QFont::Bold));
    m_display->setMinimumHeight(56);
    column->addWidget(m_display);

    m_keys = new AmountKeypad(kKeyHeight, card);
    m_keys->listenTo(this);
    connect(m_keys, &AmountKeypad::keyPressed, this, &NumericKeypadDialog::pressKey);
    connect(m_keys, &AmountKeypad::confirmRequested, this, &NumericKeypadDialog::confirm);
    column->addWidget(m_keys);
    auto *ok = new KeypadKey(KeypadKey::Kind::Ok, QStringLiteral("OK"), card);
    ok->setObjectName(QStringLiteral("key_ok"));
    ok->setFixedHeight(kKeyHeight);
    connect(ok, &QPushButton::clicked, this, &NumericKeypadDialog::confirm);
    column->addWidget(ok);

    setCard(card);
    // Has to follow the creation of the display and the pad, as it writes to both. An initial
    // value with a stray character is thus flagged before any key is pressed.
    redraw();
}

QString NumericKeypadDialog::refusal() const
{
    // The pad holds the message, so there is no second copy here to keep in step.
    return m_keys->refusal();
}

void NumericKeypadDialog::pressKey(const QString &key)
{
    m_text = KeypadRules::numberPadKey(m_text, key, m_maxLength);
    redraw();
}

void NumericKeypadDialog::confirm()
{
    // A text is handed out only as what it reads as; one that reads as
    // nothing stays on the pad with the reason.
    const std::optional<QString> refused = m_pad == KeypadRules::Pad::Amount
        ? KeypadRules::read(m_text).refusal
        : KeypadRules::strayCharacter(m_text, m_pad);
    if (refused) {
        m_keys->refuse(*refused);
        return;
    }
    // An amount is converted to its plain form, while other text goes out exactly as it stands in
    // m_text. The answer has to be set before done, since the caller reads it as soon as exec
    // returns.
    m_answer = m_pad == KeypadRules::Pad::Amount ? KeypadRules::answer(m_text) : m_text;
    done(Accepted);
}

void NumericKeypadDialog::redraw()
{
    // An empty string clears the line, so a reason left by a refused OK goes away with the next
    // key unless a stray character remains.
    m_keys->refuse(KeypadRules::strayCharacter(m_text, m_pad).value_or(QString()));
    // Nothing typed reads as a faint 0, as on every number pad of the till.
    m_display->setText(m_text.isEmpty() ? QStringLiteral("0") : m_text);
    // The colour depends on m_text and not on the shown text, so a typed 0 looks solid while the
    // placeholder 0 is faint.
    m_display->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px;"
                                            " padding: 8px 14px; color: %3; }")
                                 .arg(QivTheme::inputFill().name(), QivTheme::border().name(),
                                     (m_text.isEmpty() ? QivTheme::textFaint() : QivTheme::textOnSurface()).name()));
}

std::optional<QString> showNumericKeypadDialog(
    QWidget *context, const QString &title, const NumericKeypadOptions &options)
{
    // The dialog must be on the heap, because execForAnswer deletes it.
    return execForAnswer(new NumericKeypadDialog(context, title, options));
}
