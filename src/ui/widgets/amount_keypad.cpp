/*
 * Builds a four-row grid of keys under a hidden message line, and turns clicks and typed
 * characters into the same keyPressed signal. Clicks go straight to press(); typed keys arrive
 * through the event filter that listenTo() installs and are sorted by keyboardPress(). The pad
 * holds no amount: its owner applies each key and answers through refuse().
 */
#include "ui/widgets/amount_keypad.h"

#include "services/pos/keypad_rules.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

const QString AmountKeypad::kBackspace = KeypadRules::kBackspace.toString();
const QString AmountKeypad::kThousands = KeypadRules::kThousands.toString();

namespace {
constexpr int kKeyGap = 8;
}

AmountKeypad::AmountKeypad(int keyHeight, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("amountKeypad"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kKeyGap);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("keypadRefusal"));
    m_refusal->setWordWrap(true);
    QivTheme::setRole(m_refusal, QivTheme::Role::Error);
    m_refusal->hide();
    column->addWidget(m_refusal);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kKeyGap);
    // Laid out row by row: index 9 ("000") lands at row 3, column 0, and index 11 (backspace) at
    // row 3, column 2.
    const QStringList labels = { "1", "2", "3", "4", "5", "6", "7", "8", "9", kThousands, "0", kBackspace };
    for (int i = 0; i < labels.size(); ++i) {
        const QString label = labels.at(i);
        const bool backspace = label == kBackspace;
        auto *button = new KeypadKey(backspace ? KeypadKey::Kind::Backspace : KeypadKey::Kind::Digit, label, this);
        button->setObjectName(backspace ? QStringLiteral("key_backspace") : QStringLiteral("key_") + label);
        button->setFixedHeight(keyHeight);
        // The label is captured by value because the loop's own copy is gone by the time a key is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, label] { press(label); });
        grid->addWidget(button, i / 3, i % 3);
        m_keys.append(button);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
}

void AmountKeypad::listenTo(QWidget *target)
{
    target->installEventFilter(this);
}

QPushButton *AmountKeypad::key(const QString &label) const
{
    for (QPushButton *button : m_keys) {
        if (button->text() == label || button->accessibleName() == label)
            return button;
    }
    return nullptr;
}

void AmountKeypad::refuse(const QString &reason)
{
    m_refusal->setText(reason);
    m_refusal->setVisible(!reason.isEmpty());
}

QString AmountKeypad::refusal() const
{
    return m_refusal->text();
}

void AmountKeypad::press(const QString &key)
{
    // Cleared before the signal, so a reason that the owner sets while handling this key stays
    // visible.
    refuse(QString());
    Q_EMIT keyPressed(key);
}

bool AmountKeypad::keyboardPress(const QKeyEvent &event)
{
    // Shortcuts are the window's, not the pad's.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event.key() == Qt::Key_Backspace) {
        press(kBackspace);
        return true;
    }
    // Enter leaves any shown refusal in place and emits no key. Returning true keeps the event
    // from the target, so a dialog does not also click its default button.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        Q_EMIT confirmRequested();
        return true;
    }
    if (const std::optional<QString> key = KeypadRules::typedKey(event.text())) {
        press(*key);
        return true;
    }
    return false;
}

bool AmountKeypad::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the event here; a key the pad does not take goes on to the target as
    // usual.
    if (event->type() == QEvent::KeyPress && keyboardPress(*static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}
