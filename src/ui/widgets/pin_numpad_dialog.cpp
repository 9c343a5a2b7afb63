/*
 * Puts a PinNumpadInput on a modal card and closes with the PIN it reports. The text being typed
 * lives in a controller that belongs to the dialog and goes with it. There is no confirm key: the
 * pad's completion callback alone fills m_answer.
 */
#include "ui/widgets/pin_numpad_dialog.h"

#include "ui/widgets/keypad_card.h"
#include "ui/widgets/pin_numpad_input.h"
#include "ui/widgets/text_controller.h"

#include <QVBoxLayout>

namespace {
constexpr int kPinLength = 4;
}

PinNumpadDialog::PinNumpadDialog(
    QWidget *context, const QString &title, const QString &subtitle, const QString &errorText)
    : QivModalBarrier(context), m_controller(new TextController(this))
{
    setObjectName(QStringLiteral("pinNumpadLayer"));
    setMaxCardWidth(340);

    // An empty subtitle is passed as no value, so the card adds no blank label.
    const KeypadCard parts = KeypadCard::build(this, QStringLiteral("pinNumpadCard"), title, true,
        subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle), Qt::AlignCenter);
    QWidget *card = parts.card;

    m_pad = new PinNumpadInput(
        m_controller, kPinLength, errorText,
        [this](const QString &pin) {
            // Stored before done, so the answer is in place when exec returns.
            m_answer = pin;
            done(Accepted);
        },
        card);
    parts.column->addWidget(m_pad);

    setCard(card);
}

std::optional<QString> showPinNumpadDialog(
    QWidget *context, const QString &title, const QString &subtitle, const QString &errorText)
{
    return execForAnswer(new PinNumpadDialog(context, title, subtitle, errorText));
}
