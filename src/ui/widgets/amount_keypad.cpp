#include "ui/widgets/amount_keypad.h"

#include "ui/widgets/keypad_key.h"

#include <QGridLayout>
#include <QKeyEvent>

const QString AmountKeypad::kBackspace = QStringLiteral("⌫");
const QString AmountKeypad::kThousands = QStringLiteral("000");

namespace {
constexpr int kKeyGap = 8;
}

AmountKeypad::AmountKeypad(int keyHeight, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("amountKeypad"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kKeyGap);
    const QStringList labels = { "1", "2", "3", "4", "5", "6", "7", "8", "9", kThousands, "0", kBackspace };
    for (int i = 0; i < labels.size(); ++i) {
        const QString label = labels.at(i);
        const bool backspace = label == kBackspace;
        auto *button = new KeypadKey(backspace ? KeypadKey::Kind::Backspace : KeypadKey::Kind::Digit, label, this);
        button->setObjectName(backspace ? QStringLiteral("key_backspace") : QStringLiteral("key_") + label);
        button->setFixedHeight(keyHeight);
        connect(button, &QPushButton::clicked, this, [this, label] { Q_EMIT keyPressed(label); });
        grid->addWidget(button, i / 3, i % 3);
        m_keys.append(button);
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}

std::optional<QString> AmountKeypad::keyFor(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9)
        return QString(QChar(u'0' + (event.key() - Qt::Key_0)));
    if (event.key() == Qt::Key_Backspace)
        return kBackspace;
    return std::nullopt;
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

bool AmountKeypad::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        if (const std::optional<QString> pressed = keyFor(*press)) {
            Q_EMIT keyPressed(*pressed);
            return true;
        }
        if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) {
            Q_EMIT confirmRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
